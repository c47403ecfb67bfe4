#pragma once

// The program's own base pages. A layout file describes them: one section per page, named by the
// page's title, and one key per field, "left;top;width;height;caption" in points from the page's
// top-left corner; a key that starts with "@" is no field but a line of text (a heading, a row's or
// a column's name) drawn left-aligned in its box. From it come the base PDF (A4 pages showing the
// titles, the captions above their fields, the texts and a light frame per field, each field a
// borderless form field named by its key) and its ".ini" of coordinates (a section per page, in page
// order, with "left;top;width;height;" per field), which the prints fill. An office may put the
// official pages with a matching ".ini" in their place. The texts are drawn and measured in the
// prints' own fonts (LibCaratteriStampa), so a page is the same on every machine.

#include <QRectF>
#include <QString>

#include <vector>

// What a base page shows, where its drawing puts it: the boxes of its fields and of its texts
// (the title, every caption and every line of text, each as wide and high as the words drawn).
struct TTestoPaginaBase {
    QString Testo;
    QRectF Riquadro;
};
struct TCampoPaginaBase {
    QString Chiave;
    QRectF Riquadro; // normalised: positive width and height
};
struct TPaginaBase {
    QString Titolo;
    std::vector<TCampoPaginaBase> Campi;
    std::vector<TTestoPaginaBase> Testi;
};
// The size of the pages, in points (A4).
QRectF RiquadroPaginaBase();

// The pages of the layout; false, with the reason in Errore, when it cannot be read, a font of the
// prints is missing, or a text is wider than its column (the title than the room to the page's right edge, a line of text
// than its box, a caption than the room from its field to the next field or text on its line or
// to the page's right edge); the reason names the layout, the page and the text.
bool LeggiPagineBase(const QString& NomeFileLayout, std::vector<TPaginaBase>& Pagine, QString& Errore);

// False, with the reason in Errore, when the pages cannot be read as above or a file cannot be
// written; then nothing is written, and the files that were there stay as they were.
bool GeneraPaginaBase(const QString& NomeFileLayout, const QString& NomeFilePdf, const QString& NomeFileIni,
                      QString& Errore);
