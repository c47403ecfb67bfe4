#pragma once

// Windows kept within the screen they are shown on.

class QWidget;

// A shown top-level window, frame included, moved and shrunk into its screen's free area. The frame
// is known only once the window is shown, so this is called then.
void EntroLoSchermo(QWidget* Finestra);

// The window as wide as its title needs beside the frame's icon and buttons, within its screen,
// so that the window manager shows the title whole.
void AllargaAlTitolo(QWidget* Finestra);

// From now on every dialog, once shown, is widened to its title (AllargaAlTitolo). Installed once
// however often it is called.
void InstallaTitoliInteri();
