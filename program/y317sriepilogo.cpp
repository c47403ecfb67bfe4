#include "program/y317sriepilogo.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "program/ColonneFrontespizio.h"
#include "program/MinimiF24.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibUtilsAnagrafica.h"

#include <algorithm>
#include <array>

namespace {

const QString PaginaRiepilogo = QStringLiteral("zov-2025-riepilogo.pdf");
const QString TabellaPiani = QStringLiteral("tbgen_f24_2025_rtupf");
constexpr int IdResRE = 14;
constexpr int IdResRN = 19;
constexpr int IdResRF = 27;
constexpr int IdResDebitiRiepilogo = 28;
constexpr int IdResRG = 32;
constexpr int IdResRX = 36;
constexpr int IdResRRSez1 = 37;
constexpr int IdResDebitiF24 = 86;
constexpr int IdResIVA = 91;
const QString IndiceIVA = QStringLiteral("IVA-2025.INF");

enum TAllineamento : quint8 { Sinistra = 0, Centro = 1, Destra = 2 };

// An empty value leaves its field as the base page has it.
void Scrivi(int Campo, const QString& Valore, quint8 Allineamento, int Dimensione = 10) {
    if (!Valore.isEmpty())
        EseguiServizio(&TServiziProgramma::FastScrivodatopdf, QString::number(Campo), Valore, false, Allineamento,
                       Dimensione, false, quint8(0));
}

// An amount: blank unless it is a number other than 0, right-aligned.
void ScriviImporto(int Campo, const QString& Valore, int Dimensione = 10) {
    Scrivi(Campo, ValoreNonZero(Valore), Destra, Dimensione);
}

// A section's row of the return, read whole. Nothing in it when the model does not define the
// section or the return has no row there.
class TRigaSezione {
public:
    // False when the read failed (the database layer has said why).
    bool Leggi(int IdRes, const QString& CodFisc, const QString& NomeFileInf = {}) {
        const QString Tabella = GetNomeTabellaDaIdRes(IdRes, 0, NomeFileInf);
        if (Tabella.isEmpty())
            return true;
        FRiga = TQueryAperta(
            EseguiQuery(SQLSelect({}) + SQLFrom(Tabella) + SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc))));
        if (!FRiga)
            return false;
        FRiga->First();
        return true;
    }
    bool Presente() const { return FRiga && !FRiga->IsEmpty(); }
    // The column as the program writes it: numbers with "," and no padding, dates dd/mm/yyyy. A
    // column the section's definition does not have reads as empty, as it would on a form.
    QString Testo(const QString& Colonna) const {
        const TCampo* c = Campo(Colonna);
        return c ? c->AsString().trimmed() : QString();
    }
    double Numero(const QString& Colonna) const {
        const TCampo* c = Campo(Colonna);
        return c ? ValoreImporto(c->Value()) : 0;
    }

private:
    const TCampo* Campo(const QString& Colonna) const { return Presente() ? FRiga->FindField(Colonna) : nullptr; }

    TQueryAperta FRiga;
};

void ScriviImporti(const TRigaSezione& Riga, int PrimoCampo, const QStringList& Colonne) {
    for (int i = 0; i < Colonne.size(); ++i)
        ScriviImporto(PrimoCampo + i, Riga.Testo(Colonne[i]));
}

void ScriviAnagrafica() {
    if (!GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale))
        return;
    Scrivi(1, AUdati.Codice_Fiscale, Sinistra);
    Scrivi(2, AUdati.Cognome_denominazione, Sinistra);
    Scrivi(3, AUdati.Nome, Sinistra);
    Scrivi(4, AUdati.Telefono, Sinistra);
    Scrivi(15, AUdati.Cod_regione, Centro);
    Scrivi(16, AUdati.Cod_com0101_saldo, Centro);
    Scrivi(17, AUdati.Cod_com0101_acconto, Centro);
}

bool ScriviFrontespizio(const QString& CodFisc) {
    TRigaSezione Fr;
    if (!Fr.Leggi(IdResFrontespizio, CodFisc))
        return false;
    Scrivi(5, Fr.Testo(ColonnaIntermediario), Sinistra);
    Scrivi(6, Fr.Testo(QStringLiteral("key99")), Sinistra, 8);
    for (int i = 0; i < 4; ++i)
        Scrivi(7 + i, Fr.Testo(QStringLiteral("key1") + QString::number(1 + i)), Destra);
    return true;
}

// The advances of Debiti, fields 130 to 146 in this order, each with the minimum kind the hand-over
// passes it with: one the minimum keeps out of the F24 archive is shown as not due, as the hand-over
// logs it, since no instalment of the schedule pays it.
struct TAccontoRiepilogo {
    const char* Colonna;
    quint8 Minimo;
};
constexpr TAccontoRiepilogo AccontiRiepilogo[] = {
    {"x1irpef", 0},    {"x2irpef", 0},    {"x1comun", MinimoDodiciEuro},
    {"x1ivs", 0},      {"x2ivs", 0},      {"x1_1013per", 0},
    {"x2_1013per", 0}, {"x1_cm", 0},      {"x2_cm", 0},
    {"x1cedol", MinimoDodiciEuro},        {"x2cedol", MinimoDodiciEuro},
    {"x1ivie", 0},     {"x2ivie", 0},     {"x1ivafe", 0},
    {"x2ivafe", 0},    {"x1etica", 0},    {"x2etica", 0}};
constexpr int PrimoCampoAcconti = 130;

void ScriviAcconti(const TRigaSezione& Debiti) {
    int Campo = PrimoCampoAcconti;
    for (const TAccontoRiepilogo& a : AccontiRiepilogo) {
        const QString Colonna = QLatin1String(a.Colonna);
        if (NonDovutoF24(Debiti.Numero(Colonna), a.Minimo))
            Scrivi(Campo, ValoreNonZero(Debiti.Testo(Colonna)) + QStringLiteral(" non dovuto"), Destra);
        else
            ScriviImporto(Campo, Debiti.Testo(Colonna));
        ++Campo;
    }
}

// The balances and advances; Piano becomes the return's instalment plan ("1" without a row), Rate
// the instalments chosen (at least one, as the debts are handed over to the F24 archive).
bool ScriviDebiti(const QString& CodFisc, QString& Piano, int& Rate) {
    TRigaSezione Debiti;
    if (!Debiti.Leggi(IdResDebitiRiepilogo, CodFisc))
        return false;
    Piano = Debiti.Presente() ? Debiti.Testo(QStringLiteral("flag")) : QStringLiteral("1");
    Rate = std::max(1, int(Debiti.Numero(QStringLiteral("nrate"))));
    Scrivi(11, Debiti.Testo(QStringLiteral("flag")), Destra);
    Scrivi(12, Debiti.Testo(QStringLiteral("descflag")), Sinistra);
    Scrivi(13, Debiti.Testo(QStringLiteral("nratemax")), Destra);
    Scrivi(14, Debiti.Testo(QStringLiteral("nrate")), Destra);
    ScriviAcconti(Debiti);
    ScriviImporto(148, Debiti.Testo(QStringLiteral("rrsez_1")));
    if (Debiti.Presente())
        ScriviImporto(149, FloatToStr(Debiti.Numero(QStringLiteral("rrsez_2")) + Debiti.Numero(QStringLiteral("rrsez_3"))));
    return true;
}

// The VAT advance, from the VAT return when this installation holds its definitions and table.
bool ScriviAccontoIVA(const QString& CodFisc) {
    if (!EsisteFileTabella(IndiceIVA))
        return true;
    const QString Tabella = GetNomeTabellaDaIdRes(IdResIVA, 0, IndiceIVA);
    if (Tabella.isEmpty() || !UniDB->EsisteTabella(Tabella, false))
        return true;
    TRigaSezione Iva;
    if (!Iva.Leggi(IdResIVA, CodFisc, IndiceIVA))
        return false;
    ScriviImporto(147, Iva.Testo(QStringLiteral("vrt2accont")));
    return true;
}

// RX's credits, fields 18 to 129 in this order; rx052001 is a text.
const QStringList ColonneRX = [] {
    QStringList c;
    const char* Elenco =
        "001001 001004 001005 002001 002004 002005 003001 003004 003005 004001 004004 004005 005001 005004 005005 "
        "006001 006004 006005 007001 007004 007005 008001 008004 009001 009004 010001 010004 010005 011001 011004 "
        "012001 012004 012005 013001 013004 013005 014001 014004 014005 015001 015004 015005 016001 016004 016005 "
        "017001 017004 017005 018001 018004 018005 019001 019004 020001 020004 020005 021001 021004 021005 022001 "
        "022004 025001 025004 025005 026001 026004 026005 027001 027004 027005 031001 031004 031005 033001 033004 "
        "033005 034001 034004 035001 035004 035005 036001 036004 036005 037001 037004 039001 039004 040001 040004 "
        "042005 043001 043004 051004 051005 052001 052004 052005 053004 053005 054001 054004 054005 055001 055004 "
        "055005 056001 056004 056005 057001 057004 057005";
    for (const QString& s : QString::fromLatin1(Elenco).split(u' '))
        c << QStringLiteral("rx") + s;
    return c;
}();
constexpr int CampoTestoRX = 113;

bool ScriviRX(const QString& CodFisc) {
    TRigaSezione RX;
    if (!RX.Leggi(IdResRX, CodFisc))
        return false;
    for (int i = 0; i < ColonneRX.size(); ++i) {
        const int Campo = 18 + i;
        if (Campo == CampoTestoRX)
            Scrivi(Campo, RX.Testo(ColonneRX[i]), Sinistra);
        else
            ScriviImporto(Campo, RX.Testo(ColonneRX[i]));
    }
    return true;
}

// RE, RF and RG side by side: their columns are fields 181, 184, 187 and 190 shifted by the
// section's place; key85 is a text.
bool ScriviQuadriReddito(const QString& CodFisc) {
    const std::array<int, 3> Quadri = {IdResRE, IdResRF, IdResRG};
    for (int q = 0; q < 3; ++q) {
        TRigaSezione Riga;
        if (!Riga.Leggi(Quadri[size_t(q)], CodFisc))
            return false;
        ScriviImporto(181 + q, Riga.Testo(QStringLiteral("key81")));
        ScriviImporto(184 + q, Riga.Testo(QStringLiteral("key84")));
        Scrivi(187 + q, Riga.Testo(QStringLiteral("key85")), Destra);
        ScriviImporto(190 + q, Riga.Testo(QStringLiteral("key86")));
    }
    return true;
}

bool ScriviRN(const QString& CodFisc) {
    TRigaSezione RN;
    if (!RN.Leggi(IdResRN, CodFisc))
        return false;
    ScriviImporti(RN, 154,
                  {QStringLiteral("ra_1"), QStringLiteral("rb_1"), QStringLiteral("rc_1"), QStringLiteral("rc_3"),
                   QStringLiteral("re_1"), QStringLiteral("re_2"), QStringLiteral("re_3"), QStringLiteral("rf_1"),
                   QStringLiteral("rf_3"), QStringLiteral("rg_1"), QStringLiteral("rg_2"), QStringLiteral("rg_3"),
                   QStringLiteral("rs_3"), QStringLiteral("rh_1"), QStringLiteral("rh_2"), QStringLiteral("rh_3"),
                   QStringLiteral("rt_1"), QStringLiteral("rt_3"), QStringLiteral("rl_1"), QStringLiteral("rl_3"),
                   QStringLiteral("rd_1"), QStringLiteral("rd_3"), QStringLiteral("rm_1"), QStringLiteral("rm_3"),
                   QStringLiteral("tot_red"), QStringLiteral("tot_perd"), QStringLiteral("tot_rit")});
    return true;
}

// ---- Instalment schedule ----

constexpr int RateStampate = 7;

// An amount of the schedule: two decimals, blank when 0.
QString ImportoRata(double Valore) {
    return ValoreNonZero(QString::number(Valore, 'f', 2).replace(u'.', u','));
}

// A due date of the debts as a date, whichever way the engine hands it over.
QDate DataScadenza(const QVariant& Valore) {
    return Valore.typeId() == QMetaType::QDate ? Valore.toDate() : TestoInData(TestoValore(Valore));
}

} // namespace

void StampaRRSez1() {
    // The four totals add columns of section I; one the definition does not have counts 0, and
    // never reaches the SQL.
    static const QStringList Colonne = {QStringLiteral("r2_21"),    QStringLiteral("r2_33"),
                                        QStringLiteral("r2_34_2005"), QStringLiteral("r2_18_17"),
                                        QStringLiteral("r2_32_17"), QStringLiteral("r2_19_17"),
                                        QStringLiteral("r2_33_17")};
    const TResInfo* Definizione = EsisteIdRes(IdResRRSez1) ? GetResInfo(IdResRRSez1, 0) : nullptr;
    if (!Definizione)
        return;
    // The return's own rows (a further return "…_2" has its own): one read gives whether there
    // are any, through SUM(1), and the totals.
    QStringList Espressioni = {QStringLiteral("1")};
    for (const QString& c : Colonne)
        if (Definizione->IndexOfSection(c) > 0)
            Espressioni << c;
    QList<double> s;
    if (!SommeDichiarazione(IdResRRSez1, Espressioni, s) || s.value(0) <= 0)
        return;
    const auto Somma = [&](const QString& Colonna) {
        const qsizetype i = Espressioni.indexOf(Colonna);
        return i > 0 ? s.value(i) : 0.0;
    };
    ScriviImporto(150, FloatToStr(Somma(Colonne[0]) + Somma(Colonne[1])));
    ScriviImporto(151, FloatToStr(Somma(Colonne[2])));
    ScriviImporto(152, FloatToStr(Somma(Colonne[3]) + Somma(Colonne[4])));
    ScriviImporto(153, FloatToStr(Somma(Colonne[5]) + Somma(Colonne[6])));
}

void StampaPianoRate(const QString& CodFisc, const QString& Provenienza, const QString& Piano, int RateScelte) {
    // The plans are numbered: any other code names no plan, and never reaches the SQL.
    bool Numerico = false;
    const int NumeroPiano = Piano.trimmed().toInt(&Numerico);
    if (!Numerico)
        return;
    const TQueryAperta Plan(EseguiQuery(SQLSelect({}) + SQLFrom(TabellaPiani) +
                                        SQLWhere(SQLConfrontoInt(QStringLiteral("key1"), 0, NumeroPiano))));
    if (!Plan || Plan->IsEmpty())
        return;
    Plan->First();
    std::array<QString, RateStampate> Scadenze, Tassi;
    std::array<QDate, RateStampate> Date;
    for (int r = 0; r < RateStampate; ++r) {
        const QString n = QString::number(r + 1);
        Scadenze[size_t(r)] = Plan->FieldByName(QStringLiteral("scadenza") + n)->AsString().trimmed();
        Date[size_t(r)] = TestoInData(Scadenze[size_t(r)]);
        // The first instalment bears no interest: the plans have no rate for it.
        const TCampo* Tasso = Plan->FindField(QStringLiteral("interessi") + n);
        Tassi[size_t(r)] = Tasso ? Tasso->AsString().trimmed() : QStringLiteral("0");
    }
    const bool PrimaRipetuta = Scadenze[0] == Scadenze[1];

    // One read of the return's debts; each instalment column j adds its amount, and from the
    // second on its interest, to every due date of the plan it falls on.
    QStringList Colonne;
    for (int j = 1; j <= RateStampate; ++j) {
        Colonne << QStringLiteral("scad%1").arg(j) << QStringLiteral("rata%1").arg(j);
        if (j > 1)
            Colonne << QStringLiteral("int_%1n").arg(j);
    }
    const QString TabellaDebiti = GetNomeTabellaDaIdRes(IdResDebitiF24);
    if (TabellaDebiti.isEmpty())
        return;
    const TQueryAperta Debiti(EseguiQuery(SQLSelect(Colonne) + SQLFrom(TabellaDebiti) +
                                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFisc)) +
                                          SQLAnd(SQLConfrontoStr(QStringLiteral("provenienz"), 0, Provenienza))));
    if (!Debiti)
        return;
    std::array<double, RateStampate> Capitale{}, Interessi{};
    for (Debiti->First(); !Debiti->Eof(); Debiti->Next()) {
        int c = 0;
        for (int j = 1; j <= RateStampate; ++j) {
            const QDate Scadenza = DataScadenza(Debiti->Fields(c++)->Value());
            const double Rata = ValoreImporto(Debiti->Fields(c++)->Value());
            const double Interesse = j > 1 ? ValoreImporto(Debiti->Fields(c++)->Value()) : 0;
            if (!Scadenza.isValid())
                continue;
            for (int r = 0; r < RateStampate; ++r)
                if (Date[size_t(r)] == Scadenza) {
                    Capitale[size_t(r)] += Rata;
                    Interessi[size_t(r)] += Interesse;
                }
        }
    }
    const int Prima = PrimaRipetuta ? 1 : 0;
    for (int r = Prima; r < RateStampate; ++r) {
        const size_t i = size_t(r);
        // An instalment the return did not choose has no date or rate to show, unless debts fall due then.
        if (r - Prima >= RateScelte && Capitale[i] + Interessi[i] == 0)
            continue;
        Scrivi(193 + r, Scadenze[i], Centro, 8);
        Scrivi(200 + r, ImportoRata(Capitale[i]), Destra, 8);
        if (Tassi[i] != QStringLiteral("0"))
            Scrivi(207 + r, Tassi[i] + u'%', Centro, 8);
        Scrivi(214 + r, ImportoRata(Interessi[i]), Destra, 8);
        Scrivi(221 + r, ImportoRata(Capitale[i] + Interessi[i]), Destra, 8);
    }
}

void StampaRiepilogo(const QString& CodFisc, qint32 Copia) {
    QString ElaboratoDa;
    GetElaboratoDa(true, {}, {}, 0, ElaboratoDa);
    if (!EseguiServizio(&TServiziProgramma::fastInitpagepdf, PaginaRiepilogo, ElaboratoDa, int(Copia), true))
        return;
    ScriviAnagrafica();
    QString Piano;
    int Rate = 1;
    if (!ScriviFrontespizio(CodFisc) || !ScriviDebiti(CodFisc, Piano, Rate) || !ScriviAccontoIVA(CodFisc))
        return;
    StampaRRSez1();
    if (!ScriviRX(CodFisc) || !ScriviQuadriReddito(CodFisc) || !ScriviRN(CodFisc))
        return;
    // The F24 archive keeps the debts under the person's plain code, whichever return they
    // came from.
    StampaPianoRate(PrgConf.CurrDich.CodFiscReale, QStringLiteral("1"), Piano, Rate);
    EseguiServizio(&TServiziProgramma::FastDonePagePdf, QString(), int(Copia), false);
}
