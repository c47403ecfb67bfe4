#pragma once

#include <QDialog>
#include <functional>

class QColor;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

class TLogForm;
// The work a log window runs; it reports through the window's status, meter and text operations.
using TLogFormCallBack = std::function<void(TLogForm*)>;

// The log window: runs a piece of work as soon as it is shown and displays its progress on five
// status lines, two bars and a growing text log.
class TLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogForm(QWidget* Parent = nullptr);

    QLabel* LabelCaption; // "Dettaglio"
    QLabel* cxLabel1;     // "Stato di avanzamento"
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QProgressBar* ProgressBar1;
    QProgressBar* ProgressBar2;
    QTextEdit* RichEdit1;
    // "Chiudi": closes the window once the work has ended, as its last line asks.
    QPushButton* ButtonChiudi;

    TLogFormCallBack CallBackFunction;
    bool AutoClose = false;

    void StatusLabel1(const QString& Testo);
    void StatusLabel2(const QString& Testo);
    void StatusLabel3(const QString& Testo);
    void StatusLabel4(const QString& Testo);
    void StatusLabel5(const QString& Testo);
    // 0 hides the bar; any other value shows it and sets its position.
    void StatusMeter1(int PercentValue);
    void StatusMeter2(int PercentValue);
    // Appends one line to the text log (an empty text adds an empty line).
    void AddText(const QString& Testo);
    // Appends one line in the colour, as an item of a bulleted list or not, its first line
    // indented by Rientro pixels.
    void AddText(const QString& Testo, const QColor& Colore, bool Elenco, int Rientro);

    // Runs the work once, then clears the status lines and bars and lets "Chiudi" close the
    // window; with AutoClose the window closes with the OK result. A failure of the work is reported under "LogFormCallBack" and the
    // window stays open. Returns whether the work ended normally.
    bool EseguiLavoro();

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void Azzera();
    bool FLavoroAvviato = false;
    int FRighe = 0;
};

// The log window open now; nullptr when none.
extern TLogForm* LogForm;

// Creates the log window with its work and flag, shows it modally (the work starts once it is on
// screen) and frees it afterwards. Where nothing may be shown on screen the work runs at once and,
// without AutoClose, the window is then handed to the answerer. A failure is reported under
// "CreateLogForm".
void CreateLogForm(const TLogFormCallBack& CallBack, bool AutoClose);
