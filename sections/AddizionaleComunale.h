#pragma once

// The municipal surcharge on IRPEF: the municipality's single rate or brackets, read from the
// general tables of the surcharge, and the exemption the municipality grants (a variant by code,
// then the rule of a single municipality). Twice per return: the balance on the 2024 rates and
// the advance on the rates of 2025 when they were published in time, else on those of 2024.
//
// The reading and the computation are apart: the rates of one municipality are read once into a
// value, the surcharge is a plain function of that value and of the return's figures.

#include <QList>
#include <QString>
#include <optional>

struct TAUdati;

inline constexpr char TabellaAddizionaliComunali[] = "tbgen_2025_addiz2024";
inline constexpr char TabellaScaglioniComunali[] = "tbgen_2025_addiz2024_sca";

struct TScaglioneComunale {
    double Minimo = 0;
    double Massimo = 0;
    double Aliquota = 0; // percent
};

// One municipality's decision for one year.
struct TTariffaComunale {
    QString Anno;              // "2024" or "2025"
    bool Scaglioni = false;    // flagmultialiquota other than 0
    double Aliquota = 0;       // the single rate, percent
    QString CodEsenzione;      // codesenzione: "0" none, else a variant
    double LimiteEsenzione = 0;
    double LimiteTerreni = 0;
    bool PrimaCasa = false;    // flagprimacasa = 1
    QList<TScaglioneComunale> ListaScaglioni; // in ascending key2
};

// What the exemptions and the surcharge read of the return.
struct TDatiAddizionaleComunale {
    double TI = 0;     // taxable income (RV 101, or 323 for the advance)
    double TOT = 0;    // overall income (RN n1_4)
    double FT = 0;     // incomes under flat taxes
    double RC016 = 0;
    double LM38 = 0;
    double E = 0;      // employment income of RC
    double P = 0;      // pensions of RC
    double U = 0;      // type-4 income of RC
    double Uc = 0;     // U up to the frontier workers' franchise
    double O9 = 0;     // RC line 9
    double D5 = 0;     // RC rc005000_24
    double L9 = 0;     // RN l9
    double A = 0;      // land income
    double B = 0;      // buildings income
    double H = 0;      // main-residence income
    double Q = 0;      // RL l14_1 + l15_1
    std::optional<int> Eta; // none when the birth date is unknown: no age exemption then
    QString REL;       // the relief code chosen in RV ("1", "2", "3" or empty)
    bool Concordato = false;
    double AltIncome = 0;
    double CPB = 0;
};

inline const QString TestoAliquotaOrdinaria = QStringLiteral("Aliquota ordinaria");
inline const QString TestoScaglioni = QStringLiteral("Scaglioni");
inline const QString TestoEsenzione = QStringLiteral("Applicata esenzione");

// A cadastral code as the tables key it: a capital letter and three digits.
bool CodiceCatastaleValido(const QString& Codice);

// The municipality of the surcharge on the card: the balance's (the municipality it merged into
// when it merged), for the advance the advance's when the card names one.
QString ComuneAddizionale(const TAUdati& Scheda, bool Saldo);

// The rates of the municipality: the balance's of 2024; the advance's of 2025 when published by
// 20/12/2024, else of 2024. Two statements, the keys bound. None when a table is missing, a read
// fails or the municipality has no row: a warning names the municipality (logged in batch mode).
std::optional<TTariffaComunale> LeggiTariffaComunale(const QString& Comune, bool Saldo);
// Both, for a return whose balance and advance go to the same municipality: its rows read once,
// and its brackets once when both take the same year.
struct TTariffeComunali {
    std::optional<TTariffaComunale> Saldo;
    std::optional<TTariffaComunale> Acconto;
};
TTariffeComunali LeggiTariffeComunali(const QString& Comune);

// The surcharge over the brackets: the part of x in each bracket at its rate; nothing up to the
// first bracket's lower bound; the last bracket is open.
double ComputeBracketSurcharge(const QList<TScaglioneComunale>& Scaglioni, double x);

// The surcharge of the municipality on its rates, after its exemption; Testo says which
// ("Aliquota ordinaria", "Scaglioni" or "Applicata esenzione"), Aliquota is the single rate (0
// with brackets or an exemption). Amounts are compared in cents.
double CalcolaSuTariffa(const QString& Comune, const TTariffaComunale& Tariffa, const TDatiAddizionaleComunale& Dati,
                        QString& Testo, double& Aliquota);

// The rates read and the surcharge computed; 0 with an empty Testo when the rates cannot be read.
double ComputeMunicipalSurcharge(const QString& Comune, bool Saldo, const TDatiAddizionaleComunale& Dati,
                                 QString& Testo, double& Aliquota);
