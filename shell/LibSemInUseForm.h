#pragma once

#include "database/lock/LibTentativiForm.h"

#include <QString>

class QPlainTextEdit;

// The window in which a process waits for the semaphore file that another one holds. It retries
// once per interval (one second unless the caller says otherwise) until it gets the file or the
// user presses "Interrompi operazione"; it has no close button of its own.
class TFormSemInUse : public TTentativiForm {
    Q_OBJECT
public:
    explicit TFormSemInUse(QWidget* Parent = nullptr);

    // The text of the operation that waits, shown between two empty lines.
    void ImpostaTesto(const QString& Testo);
    const QString& Testo() const { return FTesto; }
    int Tentativo() const { return Count(); }
    QLabel* LabelHeader() const { return FLabelHeader; }
    QPlainTextEdit* MemoInfo() const { return FMemoInfo; }

protected:
    bool Riprova() override;
    bool ConsentiChiusura(int) override { return true; }

private:
    QString FTesto;
    QLabel* FLabelHeader;
    QPlainTextEdit* FMemoInfo;
};

// Shows the wait window modally; true when the semaphore file was obtained, false when the user
// interrupted or something failed. Secondi above 0 replaces the one-second interval.
bool SemInUseWF(const QString& Testo, int Secondi);
