#pragma once

#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

// Writes text lines as an A4 PDF: 10-point lines from the top-left corner, as many pages as they
// need, every page signed "Stampato il: " with the given time and numbered "Pagina n di N".
// An existing file is replaced. False when the file cannot be written.
bool CreaPdfTesto(const QStringList& Righe, const QString& NomeFile, const QDateTime& Stampato);

// The picture file (any format Qt reads) as a one-page PDF of the picture's size, at the screen's
// 96 dots per inch. The PDF appears whole or not at all; false when the picture cannot be read or
// the PDF cannot be written.
bool PelkImageToPDF(const QString& NomeFileImmagine, const QString& NomeFilePdf);

// A fixed-pitch font of the given family (or the system's monospace font when it is missing).
QFont FontMonospazio(const QString& Famiglia = QStringLiteral("Courier New"), qreal Punti = 10);
