#pragma once

#include <QWidget>

class QLabel;
class QListWidget;

// The wait window: a fixed heading and nine centred lines of text that a long operation fills.
// The user cannot close it; it stays until its creator frees it with FreeWaitForm.
class TWaitForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int NumeroRighe = 9;

    explicit TWaitForm(QWidget* Parent = nullptr);

    // Line Riga (1 to 9); empty outside that range.
    QString Riga(int Riga) const;

    QLabel* cxLabel1;         // "Attendere completamento operazioni"
    QListWidget* cxTreeList1; // the nine lines

protected:
    void closeEvent(QCloseEvent* Evento) override;

private:
    friend TWaitForm* CreateWaitForm(const QString&, int, int);
    friend void FreeWaitForm(TWaitForm*& Form);
    bool FChiusuraConsentita = false;
    bool FCursoreImpostato = false;
};

// Creates and shows the wait window (caption: the program title; line 1: Testo). Left or Top not -1
// place the window there; -1 keeps that coordinate of the default, centred position. The
// hourglass cursor is shown until the window is freed. When nothing may be shown on screen
// (tests, batch mode) the window is created but not shown. Never raises: nullptr on failure.
TWaitForm* CreateWaitForm(const QString& Testo, int Left = -1, int Top = -1);

// Restores the cursor, frees the window and clears the reference; nullptr is ignored.
void FreeWaitForm(TWaitForm*& Form);

// Sets line Riga (1 to 9) and repaints; a null window or a line outside 1 to 9 is ignored.
void SetTextWaitForm(TWaitForm* Form, int Riga, const QString& Testo);

// Shared by the framework's small non-modal windows.
// Centres the window on the screen, then moves it to Left and Top where they are not -1.
void PosizionaFinestra(QWidget& Finestra, int Left = -1, int Top = -1);
// Shows the window, lets pending events run and brings it to the front; when nothing may be shown
// on screen (tests, batch mode) the window stays hidden and only its state is kept.
void MostraFinestraNonModale(QWidget& Finestra);
