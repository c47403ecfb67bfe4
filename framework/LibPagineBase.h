#pragma once

// The program's own base pages. A layout file describes them: one section per page, named by the
// page's title, and one key per field, "left;top;width;height;caption" in points from the page's
// top-left corner. From it come the base PDF (A4 pages showing the titles, the captions and a
// light frame per field, each field a borderless form field named by its key) and its ".ini" of
// coordinates (a section per page, in page order, with "left;top;width;height;" per key), which
// the prints fill. An office may put the official pages with a matching ".ini" in their place.

#include <QString>

// False, with the reason in Errore, when the layout cannot be read or a file cannot be written;
// nothing is left half written.
bool GeneraPaginaBase(const QString& NomeFileLayout, const QString& NomeFilePdf, const QString& NomeFileIni,
                      QString& Errore);
