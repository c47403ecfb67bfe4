#pragma once

// Beside the SQL monitor's observer of texts: while the monitor is active, every statement sent is
// also passed here with the values bound to it (none for one sent with its values written in), so
// that a measurement can send the very same statements again (nothing by default).

#include <QString>
#include <QVariantList>
#include <functional>

extern std::function<void(const QString& Testo, const QVariantList& Valori)> OsservatoreIstruzioniConValori;
