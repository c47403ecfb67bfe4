#pragma once

// The average VAT rate of the current return, worked out from its VAT return kept in the same
// database and carried back to the field of the business section that asks for it (RE, RF, RG
// field 1115): VAT on taxable operations less VAT on sales of depreciable goods, over the
// turnover plus the operations outside VAT and outside the return, in percent.
//
// TAliquotaMedia holds the amounts and runs the computation, the reads and the saves without a
// window; TfrmAliquotaMedia shows it. The three amounts the user types are kept per tax code in
// "IVA-2025-<code>-almedia.ini" in the data folder.

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TAliquotaMedia {
public:
    // The amounts as the window shows them: two decimals after ",", no thousands separator; the
    // typed ones as typed ("." separates thousands, "," the decimals).
    QString IVAOperazioniImponibili;
    QString IVACessioniBeniAmmortizzabili;
    QString VolumeDAffari;
    QString AltreOpNoIva;
    QString AltreOpNoDich;
    QString AliquotaMedia;

    TAliquotaMedia();

    // The two sums of the current return's VAT rows and the amounts typed last time for this tax
    // code, then the rate. A sum that cannot be read stays 0 (the query's failure is shown).
    void Carica();
    // "&Calcola": the rate from the amounts; 0 when the denominator is not above 0. A text that
    // is no number counts 0.
    void Calcola();
    // "Salva e &Riporta totale": computes, keeps the amounts in the ini file and reports the rate
    // shown. A file that cannot be written is reported; the rate is reported all the same.
    void Salva();

    // The rate reported by Salva; none before it.
    std::optional<double> Riportata() const { return FRiportata; }

    // The settings file of the current tax code. Only letters, digits, "_" and "-" of the code
    // enter the name, so that no code can lead the file out of the data folder.
    static QString NomeFileIni();

private:
    std::optional<double> FRiportata;
};

class TfrmAliquotaMedia : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAliquotaMedia(TAliquotaMedia& Dati, QWidget* Parent = nullptr);

    QLabel* LblIVAOperazioniImponibili;
    QLineEdit* edtIVACessioniBeniAmmortizzabili;
    QLabel* LblVolumeDAffari;
    QLineEdit* edtAltreOpNoIva;
    QLineEdit* edtAltreOpNoDich;
    QLineEdit* edtAliquotaMedia;
    QPushButton* BtnCalcola;
    QPushButton* BtnSalva;
    QPushButton* BtnEsci;

    // The modal result of the two closing buttons.
    static constexpr int RisultatoChiusura = 2;

private:
    void Mostra();
    void Leggi();

    TAliquotaMedia& FDati;
};

// Opens the calculator on the current return and answers the rate that "Salva e &Riporta
// totale" reported in this call; none when the window was left with "&Esci", when the return
// has no VAT row (the user is told what to register first) or when the calculator failed.
std::optional<double> CalcolaAliquotaMedia();
