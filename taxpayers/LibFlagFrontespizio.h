#pragma once

// Every box of a return's frontispiece from one read of its row, for who asks about several boxes
// of each of many returns (the supply's steps, which read the row ahead with other returns'); one
// box alone is CheckFlagFrontespizio (LibDatiDichiarante.h).

#include <QString>
#include <QStringList>

#include <functional>

// The frontispiece columns of the boxes, in the order Valore below is asked.
QStringList ColonneFlagFrontespizio();
// Bit (1 << TFlagFrontespizio) set for each ticked box: Valore(i) is the text of the i-th column of
// ColonneFlagFrontespizio() in the return's row (empty for none).
quint32 FlagFrontespizio(const std::function<QString(int)>& Valore);
