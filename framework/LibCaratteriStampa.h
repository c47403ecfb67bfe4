#pragma once

// The fonts of the pages the program draws itself: the base pages, the text reports, the grid and
// list prints. A family name alone ("Helvetica", "Courier New") is answered by whatever the
// machine's font configuration puts in its place, so one page would be measured, laid out and
// embedded differently from one machine to the next. These fonts are read instead from the files
// that Debian's fonts-dejavu-core installs (DejaVu Sans, its bold, DejaVu Sans Mono), measured by
// their design whatever hinting the machine prefers, and no other font stands in for a character
// they lack. The filler of the model's fields keeps the standard PDF fonts, whose measures the PDF
// layer carries itself.

#include <QFont>
#include <QString>

enum class TCarattereStampa { Testo, Monospazio };

// The font at that size in points, bold when asked. Errore is empty when the font is ready; else
// it names the missing or unreadable file and the package that brings it, and the font must not
// be used: the print stops with that message.
QFont CarattereStampa(TCarattereStampa Tipo, qreal Punti, bool Grassetto, QString& Errore);

// The folder of the fonts' files: Debian's folder of fonts-dejavu-core, unless a test names another
// (an empty name goes back to Debian's).
QString CartellaCaratteriStampa();
void ImpostaCartellaCaratteriStampa(const QString& Cartella);
