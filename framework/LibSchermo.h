#pragma once

// Windows kept within the screen they are shown on.

class QWidget;

// A shown top-level window, frame included, moved and shrunk into its screen's free area. The frame
// is known only once the window is shown, so this is called then.
void EntroLoSchermo(QWidget* Finestra);
