#pragma once

// Windows kept within the screen they are shown on.

class QString;
class QWidget;

// A shown top-level window, frame included, moved and shrunk into its screen's free area. The frame
// is known only once the window is shown, so this is called then.
void EntroLoSchermo(QWidget* Finestra);

// The width a window needs for the window manager to show its whole title beside the frame's icon
// and buttons: the title in bold, as frames draw it, in the larger of the program's font and the
// desktop's title font.
int LarghezzaTitolo(const QString& Titolo);

// The window as wide as its title needs (LarghezzaTitolo), within its screen, so that the window
// manager shows the title whole; one that takes its size from its layout keeps that width when it
// lays itself out again.
void AllargaAlTitolo(QWidget* Finestra);

// From now on every dialog, once shown, is widened to its title (AllargaAlTitolo). Installed once
// however often it is called.
void InstallaTitoliInteri();
