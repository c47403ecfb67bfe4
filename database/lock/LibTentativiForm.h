#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;
class TTentativi;

// The window every "please wait, retrying" wait of the program shares (lock wait, unlock wait,
// semaphore file, lock time-out): it shows a wait (TTentativi) and nothing else decides here.
// Once visible it posts itself a private event, lets pending messages run and only then starts
// its timer, so the first attempt comes one interval after the window appears. Each tick runs
// one attempt of the wait; the window closes with the wait's result once it is over.
// "Interrompi operazione" and the window's own close ask the wait whether it may end; the timer
// is stopped while it asks.
class TTentativiForm : public QDialog {
    Q_OBJECT
public:
    explicit TTentativiForm(TTentativi& Attesa, QWidget* Parent = nullptr);
    ~TTentativiForm() override;

    bool TimerAttivo() const;
    QLabel* LabelInfo() const { return FLabelInfo; }
    QLabel* LabelCount() const { return FLabelCount; }
    QPushButton* ButtonAbort() const { return FButtonAbort; }

    void done(int Risultato) override;

protected:
    // Where subclasses place their own content, between the caption and the attempts label.
    QVBoxLayout* Corpo() const { return FCorpo; }
    // Shows the wait as it stands; subclasses show their own content too.
    virtual void Aggiorna();

    void showEvent(QShowEvent* Evento) override;
    void customEvent(QEvent* Evento) override;

private:
    void Tick();

    TTentativi& FAttesa;
    QTimer* FTimer;
    QLabel* FLabelInfo;
    QLabel* FLabelCount;
    QPushButton* FButtonAbort;
    QVBoxLayout* FCorpo;
};
