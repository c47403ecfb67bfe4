#pragma once

#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

// Writes text lines as an A4 PDF: 10-point lines from the top-left corner, as many pages as they
// need, every page signed "Stampato il: " with the given time and numbered "Pagina n di N".
// An existing file is replaced. False when the file cannot be written.
bool CreaPdfTesto(const QStringList& Righe, const QString& NomeFile, const QDateTime& Stampato);

// A fixed-pitch font of the given family (or the system's monospace font when it is missing).
QFont FontMonospazio(const QString& Famiglia = QStringLiteral("Courier New"), qreal Punti = 10);
