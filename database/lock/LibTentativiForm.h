#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The pattern every "please wait, retrying" window of the program shares (lock wait, unlock wait,
// semaphore file): once the window is visible it posts itself a private event, lets pending
// messages run and only then starts its timer, so the first retry comes one interval after the
// window appears. Each tick runs one retry (never re-entered while a slow one is still running),
// counts it in "Tentativo numero: " and closes the window with the OK result on success.
// "Interrompi operazione" and the window's own close go through ConsentiChiusura, which may keep
// the window waiting; the timer is stopped while that question is asked.
//
// Tests drive a window without showing it: EseguiTentativo() is exactly one timer tick.
class TTentativiForm : public QDialog {
    Q_OBJECT
public:
    // The result of "Interrompi operazione" where the window tells it apart from a plain close.
    static constexpr int RisultatoAbort = 3;

    explicit TTentativiForm(int IntervalloMs, QWidget* Parent = nullptr);

    // One retry, as the timer runs it.
    void EseguiTentativo();
    int Count() const { return FCount; }
    bool TimerAttivo() const;
    int Intervallo() const;
    void ImpostaIntervallo(int Ms);
    QLabel* LabelInfo() const { return FLabelInfo; }
    QLabel* LabelCount() const { return FLabelCount; }
    QPushButton* ButtonAbort() const { return FButtonAbort; }

    void done(int Risultato) override;

protected:
    // True when what the window waits for has been obtained.
    virtual bool Riprova() = 0;
    // Asked when the window is about to close without success; false keeps it waiting.
    virtual bool ConsentiChiusura(int Risultato) = 0;
    // Where subclasses place their own content, between the caption and the attempts label.
    QVBoxLayout* Corpo() const { return FCorpo; }

    void showEvent(QShowEvent* Evento) override;
    void customEvent(QEvent* Evento) override;

private:
    QTimer* FTimer;
    QLabel* FLabelInfo;
    QLabel* FLabelCount;
    QPushButton* FButtonAbort;
    QVBoxLayout* FCorpo;
    int FCount = 0;
    bool FTickInCorso = false;
    bool FChiusuraInCorso = false;
};
