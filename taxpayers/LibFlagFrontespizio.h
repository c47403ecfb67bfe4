#pragma once

// Every box of a return's frontispiece with one read, for who asks about several boxes of each of
// many returns (the supply's steps); one box alone is CheckFlagFrontespizio (LibDatiDichiarante.h).

#include <QString>

// The boxes of the frontispiece of CodFisc: bit (1 << TFlagFrontespizio) set for each ticked box.
// None for a return without a frontispiece or a read that failed (the database layer said why).
quint32 FlagFrontespizio(const QString& CodFisc);
