#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// What qpdf's own check finds in the file: it is read whole, written out again and every page's
// contents decoded, with no warning. Empty when the file is sound.
QString ControlloQpdf(const QString& NomeFile);

// The text of a PDF as poppler's pdftotext reads it, laid out; empty when the tool is missing.
QString TestoPdf(const QString& NomeFile);

// One word of a page as pdftotext -bbox finds it: its text and its box in points from the page's
// top-left corner.
struct TParolaPdf {
    int Pagina = 0; // 1-based
    QString Testo;
    QRectF Riquadro;
};
// Every word of every page, in reading order; empty when the tool is missing or the file
// unreadable.
QList<TParolaPdf> ParolePdf(const QString& NomeFile);
// The words of the page that lie inside the rectangle (with half a point of tolerance), joined by
// blanks.
QString TestoNelRiquadro(const QList<TParolaPdf>& Parole, int Pagina, const QRectF& Riquadro);
// The words of the page equal to Testo.
QList<TParolaPdf> ParoleUguali(const QList<TParolaPdf>& Parole, int Pagina, const QString& Testo);
// The names of the form fields of the file, in the order qpdf lists them, with their page and their
// box as the page's annotation gives it (points from the page's bottom-left corner).
struct TCampoPdf {
    QString Nome;
    int Pagina = 0;
    QRectF Riquadro;
};
QList<TCampoPdf> CampiPdf(const QString& NomeFile);
// The page count of the file, -1 when it cannot be read.
int PaginePdf(const QString& NomeFile);
// The fonts the pages of the file use (their base names, without a subset's prefix), sorted.
QStringList CaratteriPdf(const QString& NomeFile);
// The decoded content streams of a page, as text.
QString ContenutoPagina(const QString& NomeFile, int Pagina);

// A PDF of blank A4 pages made with Qt's writer, each page carrying its title (as a base page of
// our own before its fields are added).
void CreaPdfPagine(const QString& NomeFile, const QStringList& Titoli);
