#pragma once

#include "framework/LibRidisegno.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window: header, title, description, a bar from 0 to 100 and a footer. A window
// created as interruptible also offers "Interrompi": the question "Ripredere l'esecuzione?" then
// lets the user go on ("Riprendi") or stop ("Fine"), which sets InterrompiOperazione for the loop
// to check through ProgressFormInterrotta. While the work runs an interruptible window keeps the
// input of the other windows (Modalita), so that no other command starts meanwhile.
class TProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit TProgressForm(bool Interrompibile, Qt::WindowModality Modalita = Qt::ApplicationModal,
                           QWidget* Parent = nullptr);

    QLabel* LabelHeader;
    QLabel* LabelTitolo;
    QLabel* LabelDescr;
    QProgressBar* ProgressBar;
    QLabel* LabelFooter;
    QPushButton* ButtonInterrompi; // only in an interruptible window

    bool Interrompibile() const { return FInterrompibile; }
    bool InterrompiOperazione = false;

    // The "Interrompi" button: asks whether to go on and sets InterrompiOperazione on "Fine".
    void ChiediInterruzione();

    // How the setters' changes are drawn.
    TRidisegnoCadenzato Ridisegno{*this};

private:
    bool FInterrompibile;
};

// Creates and shows the progress window: caption the program title, header Header (the default
// "Attendere completamento operazioni" when empty), title, description and footer empty, bar at 0.
// Modalita: what an interruptible window keeps from the others (a window kept so cannot even be
// closed: Qt::NonModal where its caller keeps their commands itself and takes their close).
// On failure reports under "CreateProgressForm" and returns nullptr.
TProgressForm* CreateProgressForm(const QString& Header = {}, bool Interrompibile = false,
                                  Qt::WindowModality Modalita = Qt::ApplicationModal);
// Frees the window and clears the reference; nullptr is ignored.
void FreeProgressForm(TProgressForm*& Form);

// Setters: a null window is ignored. A caption or a title is drawn at once, as are the first
// state and a bar that reaches its end; other changes at most every
// TRidisegnoCadenzato::IntervalloMs, the latest state always.
void SetProgressFormCaption(TProgressForm* Form, const QString& Testo);
void SetProgressFormTitolo(TProgressForm* Form, const QString& Testo);
// Description and bar position (0 to 100).
void SetProgressFormDescr(TProgressForm* Form, const QString& Testo, int Position);
// Footer; the bar position too when Position is 0 or more.
void SetProgressFormFooter(TProgressForm* Form, const QString& Testo, int Position = -1);

// For loops over many items: lets pending events run (so that "Interrompi" can be pressed) and
// answers whether the user chose to stop. False for a null window.
bool ProgressFormInterrotta(TProgressForm* Form);
