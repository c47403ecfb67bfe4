#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// A small window that asks the user to wait while a long operation runs on the main thread: a
// line of text over a busy bar. The bar moves whenever the caller lets pending events run; it has
// no timer thread of its own, since a widget cannot be repainted from another thread. Only
// CloseAttendereForm ends it.
class TadattendereForm : public QDialog {
    Q_OBJECT
public:
    explicit TadattendereForm(QWidget* Parent = nullptr);

    QLabel* Label1; // "... attendere il completamento dell'operazione ...." unless given a text
    QProgressBar* ProgressBar1;

    void reject() override {}

protected:
    void closeEvent(QCloseEvent* Evento) override;
};

// Opens the window (caption: the program title) with the text, keeping the default text when it
// is empty, and paints it at once so that it shows before the caller's work begins. An earlier
// window still open is closed first: there is one at a time. When nothing may be shown on screen
// (tests, batch mode) the window is made but stays hidden.
void OpenAttendereForm(const QString& Testo);
// Closes and frees the window; nothing when none is open.
void CloseAttendereForm();
// The open window, nullptr when none.
TadattendereForm* AttendereForm();
