#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The file-in-use wait window: retries every Intervallo milliseconds and closes itself with the
// OK result as soon as the file is free; "Interrompi operazione" gives up.
class TFormFileInUse : public QDialog {
    Q_OBJECT
public:
    explicit TFormFileInUse(QWidget* Parent = nullptr);
    QString FileName;
    int Intervallo = 1000;
    int Tentativo = 0;
    QLabel* LabelHeader;
    QPlainTextEdit* MemoInfo;
    QLabel* LabelCount;
    QPushButton* ButtonAbort;
    QTimer* Timer;
    // One retry, as on each tick of the timer.
    void Riprova();

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    bool FInTick = false;
};
