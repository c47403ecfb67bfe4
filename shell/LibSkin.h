#pragma once

// The program-wide skin: a few colour themes of our own under the skin numbers and names the
// user chooses in the "Tema" drop-down, kept in the user's settings.

#include <QString>

class QWidget;

// The skin name of a number; empty for the numbers without a skin (18 to 24 and beyond 32).
QString NomeSkin(int Tema);
// The ribbon's colour accent of an application number: "green", "orange" or "blue".
QString AccentoApplicazione(int IdApplicazione);

// Sets the skin: stores the number (and the name when the number has one), applies it to the
// main window and every other window, saves the settings and marks the theme's menu item.
void SetSkinGlb(int Tema);
// Applies the current skin to one window (nothing for nullptr).
void SetSkinForm(QWidget* Control, bool BloccaDisegno);
// Marks the current skin's item of the "Tema" drop-down with the check-mark image.
void SegnaTemaCorrente();

inline constexpr int ImmagineSegnoSpunta = 96;
