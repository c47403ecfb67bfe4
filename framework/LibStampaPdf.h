#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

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

// What a component's print carries besides the component: the title above it on the first page,
// and on every page the left header and footer texts, the print date and "n di N".
struct TExportPDFOptions {
    QString Titolo;
    QString IntestazioneSinistra;
    QString PiePaginaSinistra;
};

// Draws the widgets as they paint on screen, one under the other, on A4 pages scaled to the page's
// width: a widget that does not fit in what is left of a page starts a new one, and one taller
// than a page is cut across pages. Avanzamento, when set, is told the index of each widget before
// it is drawn. An existing file is replaced. False when the file cannot be written.
bool ExportComponentToPDF(const QList<QWidget*>& Componenti, const QString& NomeFile,
                          const TExportPDFOptions& Opzioni, const QDateTime& Stampato,
                          const std::function<void(int Indice)>& Avanzamento = {});
