#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TiPelkQuickPDF;

// The program-wide PDF engine: created for one job and released after it. Nil when creation
// failed, or after the release.
TiPelkQuickPDF* InizializzaLibreriaPDF();
void RilasciaLibreriaPDF();
TiPelkQuickPDF* LibreriaPDF();

// Loads the file into the engine as a new, selected document: its id, 0 when the engine is nil or
// the file cannot be read.
int CaricaDocumentoPDF(TiPelkQuickPDF* Engine, const QString& NomeFile, const QString& Password);
// Saves the document of the program-wide engine under the name (an existing file is replaced only
// by a complete one); false when the document is not there or the file cannot be written.
bool SalvaDocumentoPDF(int IdDocumento, const QString& NomeFile);
// The files' pages, in list order, into one output file; a single file is copied as it is. False,
// with a message naming the output and the cause, when the merge or copy fails (the sources are
// then kept); an empty list answers false without a message. With EliminaSorgenti the sources go
// after a success.
bool UnisciPDF(const QStringList& Files, const QString& NomeFileOutput, bool EliminaSorgenti);
// Signs every page of the engine's document: Testo (empty: "Stampato il: " and now) in small
// type at the bottom left, "Pagina n di N" at the top right.
void StampaPiePaginaReport(TiPelkQuickPDF* Engine, int IdDocumento, const QString& Testo);
// The lines (already formatted, fixed-width columns included) as a PDF report in Courier on A4
// pages of the program-wide engine, every page signed by StampaPiePaginaReport. An existing file
// of that name goes first; a failure reaches only the exception log, so callers that need the
// file check that it exists.
void CreaFileDiReport(const QStringList& Righe, const QString& NomeFilePdf);

// Writes text lines as an A4 PDF: 10-point lines from the top-left corner, as many pages as they
// need, every page signed "Stampato il: " with the given time and numbered "Pagina n di N".
// An existing file is replaced. False when the file cannot be written, or when a font of the prints
// is missing (said, naming its package; nothing is written).
bool CreaPdfTesto(const QStringList& Righe, const QString& NomeFile, const QDateTime& Stampato);
// The lines of a text file (byte-order mark or Windows-1252) as a new PDF in a monospaced font of
// that size, long lines wrapped (ACapo) or cut at the margin, with "Pagina n  del: <time>" on
// every page when asked, opened afterwards when asked. False, after saying why, when the text
// file is missing, a font of the prints is missing or the PDF cannot be written.
bool ConvertTextFileToPDF(const QString& NomeFileTesto, const QString& NomeFilePDF, int Dimensione, bool ACapo,
                          bool Apri, bool NumeriPagina);

// The picture file (any format Qt reads) as a one-page PDF of the picture's size, at the screen's
// 96 dots per inch. The PDF appears whole or not at all; false when the picture cannot be read or
// the PDF cannot be written.
bool PelkImageToPDF(const QString& NomeFileImmagine, const QString& NomeFilePdf);

// A fixed-pitch font of the given family (or the system's monospace font when it is missing), for
// the screen; the PDFs drawn here use the prints' own fonts (LibCaratteriStampa).
QFont FontMonospazio(const QString& Famiglia = QStringLiteral("Courier New"), qreal Punti = 10);

// A data-entry window printed as it looks on screen: the widgets to draw, the PDF to write, the
// document information, and the texts of the report (title above the content, footnote below it)
// and of every page's header and footer (left, centre, right). An empty right header shows
// "n di N", an empty right footer the print date and time.
struct TExportPDFOptions {
    QList<QWidget*> Component;
    QString NomeFilePDF;
    // Carried for the caller, which opens the PDF once written.
    bool ApriPDFDopoEsportazione = false;
    QString Author;
    QString Creator;
    QString Title;
    QString Subject;
    QString Keywords;
    QString TextReportTitle;
    QString TextReportFooterTitle;
    QString TextHeaderCenter;
    QString TextHeaderLeft;
    QString TextHeaderRight;
    QString TextFooterCenter;
    QString TextFooterLeft;
    QString TextFooterRight;
    // Containers and controls drawn without their window background.
    bool Transparents = false;
};

// Draws the widgets as they paint on screen, one under the other, on A4 pages scaled to the page's
// width: a widget that does not fit in what is left of a page starts a new one, and one taller
// than a page is cut across pages. Avanzamento, when set, is told the index of each widget before
// it is drawn. An existing file is replaced. An empty list writes nothing; false when the file
// cannot be written or a font of the prints is missing (logged under "ExportComponentToPDF").
bool ExportComponentToPDF(const TExportPDFOptions& Opzioni, const QDateTime& Stampato,
                          const std::function<void(int Indice)>& Avanzamento = {});
