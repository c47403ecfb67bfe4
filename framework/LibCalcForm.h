#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The calculator that the data-entry masks open on an amount field: the user builds an expression
// on the keypad or types it, evaluates it and carries the result back ("Riporta").
class TCalcForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalcForm(QWidget* Parent = nullptr);

    QLineEdit* edtExpression;
    QLabel* EditResult;
    QPushButton* BitBtn1; // "Riporta"

    // The keypad button with that caption ("7", "+", "=", "Cancella", "Riporta", ...).
    QPushButton* Tasto(const QString& Caption) const;

    // "=" and Enter: evaluates and shows the value reached in the program's number format.
    void Calcola();
    // "Cancella": empties the expression and the result.
    void Cancella();
    // "Riporta": evaluates when there is no valid result yet and closes with OK; an expression
    // that does not evaluate keeps the window open with the cursor where the error is, so that a
    // half-evaluated value never reaches the field.
    void Riporta();

    // The result shown came from an expression that evaluated without error.
    bool RisultatoValido() const { return FRisultatoValido; }

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void AggiungiTesto(const QString& Testo);
    QList<QPushButton*> FTasti;
    bool FRisultatoValido = false;
};

// Opens the calculator on Valore (a number in the program's format; 0 or not a number gives an
// empty expression), with "Riporta" only when Riporta is true. Result is the carried-back value in
// the program's number format, or empty when the window was closed otherwise.
void OpenCalcForm(const QString& Valore, bool Riporta, QString& Result);
