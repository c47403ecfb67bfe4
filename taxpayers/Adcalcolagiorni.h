#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The days between two dates, counted for a field that asks for them (days of possession of a
// property, days of work or pension) and carried back to it.
class TFormCalcologiorni : public QDialog {
    Q_OBJECT
public:
    explicit TFormCalcologiorni(QWidget* Parent = nullptr);

    QLineEdit* Editinizio;
    QLineEdit* Editfine;
    QLabel* Label6; // "Giorni calcolati:" and the count
    QPushButton* ButtonCalcola;
    QPushButton* Button1; // "&Riporta"
    QPushButton* ButtonAnnulla;

    // "&Calcola": the days from the start date to the end date, 0 when the end comes first. A
    // missing or invalid date is reported and computes nothing.
    void Calcola();
    // "&Annulla": forgets the count and closes.
    void Annulla();

    // The count of the last "&Calcola"; none before it and after "&Annulla".
    std::optional<int> Giorni() const { return FGiorni; }

private:
    // The date of the edit, normalised in place; empty when it is missing or invalid (reported).
    QString LeggiData(QLineEdit* Edit, const QString& Nome);

    std::optional<int> FGiorni;
};

// Opens the window and returns the count computed in it when greater than 0, however the window was
// closed unless "&Annulla" came last; otherwise Default.
int CalcolaGiorni(int Default);
