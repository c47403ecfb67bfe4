// The ripresa of quadro RN: the other sections' incomes, withholdings and credits pulled into the
// record and into the working totals, one keyed read per step, in a fixed order.

#include "computation/Y317RN.h"
#include "computation/Y317RNCampi.h"

#include "computation/Y317Formule.h"
#include "computation/icicalcoloirpef.h"
#include "computation/y317CalcoloCampione.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <optional>

namespace LocaliY317RNRipresa {
namespace {

using namespace CampiRN;

// Refreshes the current record from the other sections of the return. doripresa resets the shared
// TotaliRN() and runs the readers in order; they put their amounts on the mask, in those totals,
// or in a local TRaccolti that ChiusuraRipresa writes at the end. The order matters: several steps
// add to a mask field that an earlier one set, or subtract LM values that RipresaLM has stored.
// Income fields go through ScriviReddito and AggiungiReddito, which do nothing unless
// RedditiAutomatici() is true. From RipresaDebiti on, a failed read stops the run; before that,
// RiprendiCreditoPrecedente takes the previous year's amounts.
enum TIdResFonte : int {
    IdResFrontespizio = 3,
    IdResRC = 7,
    IdResLM = 9,
    IdResCE = 10,
    IdResRP = 11,
    IdResRE = 14,
    IdResRL = 15,
    IdResRM = 16,
    IdResRHPartecipazioni = 25,
    IdResRHTotali = 26,
    IdResRF = 27,
    IdResDebiti = 28,
    IdResRD = 30,
    IdResRG = 32,
    IdResRS = 34,
    IdResRX = 36,
    IdResTR = 38,
    IdResCR = 42,
    IdResRT = 73,
    IdResRU = 89,
};

// Amounts gathered by several steps and written only at the end of the ripresa.
struct TRaccolti {
    // Ends in cCreditiImposta and, with T.ImportoCE added, in cImportiAggiunti.
    double T179 = 0;
    // Can go down as well as up: RipresaLM subtracts cm12_4 from it, while the other steps add.
    // Ends in cAltriCrediti.
    double T180 = 0;
    double T1190 = 0;
    double T190 = 0;
    // RipresaLM assigns it (minus cm14) and RipresaSommeRS then adds to it, so swapping those two
    // steps would lose the RS part. Ends in cRitenuteRS.
    double T1114 = 0;
};

// A write of an income field, which the user's own incomes on the advance-payment record keep out.
void ScriviReddito(int IdMask, double Valore) {
    // Only the mask write is held back: the callers still add their amounts to the working totals.
    if (RedditiAutomatici())
        SetMaskFloat(IdMask, Valore);
}

void AggiungiReddito(int IdMask, double Valore) {
    // Adds to what the mask already holds, so a second pass over the same rows without a clear in
    // between would count them twice.
    if (RedditiAutomatici())
        SetMaskFloat(IdMask, F(IdMask) + Valore);
}

// The columns to sum (the sums are taken by the reader).
QStringList Somme(std::initializer_list<const char*> Colonne) {
    // Gives the same list as Colonne below; the two names only show at the call whether the
    // columns are summed or read from rows.
    QStringList s;
    for (const char* c : Colonne)
        s << QLatin1String(c);
    return s;
}

QStringList Colonne(std::initializer_list<const char*> Nomi) {
    QStringList s;
    for (const char* c : Nomi)
        s << QLatin1String(c);
    return s;
}

// The sums over the return's rows of IdRes: all 0 without rows. False when the read failed.
bool LeggiSomme(int IdRes, const QStringList& Espressioni, QList<double>& Valori, const QString& Condizione = {}) {
    // Valori follows the order of Espressioni and the callers index it by position, so a column
    // inserted in the middle of a list shifts the later indexes.
    return SommeDichiarazione(IdRes, ColonneLette(IdRes, Espressioni), Valori, Condizione);
}

// The columns of the return's first row of IdRes as amounts (all 0 without a row), and as they
// were read in Testi.
bool LeggiPrimaRiga(int IdRes, const QStringList& Nomi, QList<double>& Valori, QVariantList* Testi = nullptr) {
    QVariantList v;
    if (!PrimaRigaDichiarazione(IdRes, ColonneLette(IdRes, Nomi), v))
        return false;
    // Sized from Nomi and not from the row, so without a row there is still one 0 per column and
    // callers can index the list without a check. Testi takes the row as it came, so its size has
    // to be tested.
    Valori = QList<double>(Nomi.size(), 0.0);
    for (int i = 0; i < v.size() && i < Nomi.size(); ++i)
        Valori[i] = ValoreImporto(v[i]);
    if (Testi)
        *Testi = v;
    return true;
}

// Every row of the return of IdRes, each handed to Riga as its amounts and its texts.
template <typename F> bool PerOgniRiga(int IdRes, const QStringList& Nomi, F&& Riga) {
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdRes, ColonneLette(IdRes, Nomi), riuscito);
    // No query can mean no rows or a failed read; riuscito, set by RigheDichiarazione, tells the
    // two apart.
    if (!q)
        return riuscito;
    for (q->First(); !q->Eof(); q->Next()) {
        QList<double> valori;
        QStringList testi;
        for (int i = 0; i < Nomi.size(); ++i) {
            // Amounts and texts share the index of Nomi, so the handler can test the text of one
            // column and take the amount of another.
            const QVariant v = q->Fields(i)->Value();
            valori << ValoreImporto(v);
            testi << TestoColonna(v);
        }
        Riga(valori, testi);
    }
    return true;
}

// The smaller of the two; the second when they are equal.
double Minore(double A, double B) {
    return A < B ? A : B;
}

// ---- Steps 1 to 14: always run ----

// The sum of a column of the arrangement's effects; 0 when the section's definition has no such
// column (not every section of the model carries the arrangement yet).
double EffettoCPB(int IdRes, const char* Colonna) {
    const TResInfo* res = GetResInfo(IdRes, 0);
    QList<double> v;
    // The definition is looked up before the read, so a section without the column is not queried.
    // A failed read also gives 0 and does not stop the ripresa.
    if (!res || res->IndexOfSection(QLatin1String(Colonna)) < 0 || !LeggiSomme(IdRes, Somme({Colonna}), v))
        return 0;
    return v[0];
}

void LeggiConcordato(TTotaliRN& T) {
    T.FlagConcordato = EsisteConcordatoPreventivo();
    T.EffettiCPB = {};
    if (!T.FlagConcordato)
        return;
    // Filled by position: RF, RG, RE, then h14, h17 and h18 of RH. The order has to follow the
    // members of EffettiCPB.
    T.EffettiCPB = {EffettoCPB(IdResRF, "f101_eff_cpb"),     EffettoCPB(IdResRG, "g36_eff_cpb"),
                    EffettoCPB(IdResRE, "e25_eff_cpb"),      EffettoCPB(IdResRHTotali, "h14_eff_cpb"),
                    EffettoCPB(IdResRHTotali, "h17_eff_cpb"), EffettoCPB(IdResRHTotali, "h18_eff_cpb")};
}

void LeggiEta(TTotaliRN& T) {
    T.Eta = 0;
    // A recalculation without a window says nothing about a missing card.
    const QScopedValueRollback silenzio(PrgConf.Impostazioni.Globale.DisabilitaSchedaAC,
                                        PrgConf.Impostazioni.Globale.DisabilitaSchedaAC || GetMaskRicalcolo());
    bool trovata = false;
    const TAUdati dati = LeggiAnagraficaUnica(PrgConf.CurrDich.CodFiscReale, trovata);
    // The year is fixed here, so the age does not follow the system clock. Without a card it stays
    // 0.
    if (trovata)
        T.Eta = CalcolaEta(dati.Datanascita, 2024);
}

void LeggiCampione(TTotaliRN& T) {
    TTabCampione campione;
    // When this returns false the two reductions keep the values that the reset in doripresa gave
    // them.
    if (LetturaRedditiCampione(campione)) {
        T.AbbattimentoDifferenza = AbbattimentoDifferenza(campione);
        T.AbbattimentoImpostaNetta = AbbattimentoImpostaNetta(campione);
    }
    T.LM38 = recuperoLM38();
    T.RC016BaseSost_24 = recuperoRC016BaseSost_24();
}

void RipresaTerreni() {
    TImpTer terreni;
    terreni.Run();
    // The advance-payment record takes its own dominicale and agrario amounts; the NonSoggetto and
    // IAP amounts are the same for both records.
    const bool acconti = GetMaskIdRes() == IdResRNAcconti;
    double a = 0, b = 0, c = 0;
    CalcolaImponibileTerreniIAP(a, b, c, acconti ? terreni.Imp_DominicaleAcconti : terreni.Imp_Dominicale,
                                acconti ? terreni.Imp_AgrarioAcconti : terreni.Imp_Agrario,
                                terreni.Imp_DominicaleNonSoggetto + terreni.Imp_AgrarioNonSoggetto,
                                terreni.Imp_DominicaleIAP, terreni.Imp_AgrarioIAP);
    ScriviReddito(cTerreni, a + b);
    // A plain write that starts this field. RipresaFabbricati, RipresaRH and RipresaRL add to it
    // later, so they must run after this step or their parts are lost.
    Scrivi(cFondiariNonImponibili, c);
}

void RipresaFabbricati() {
    TImpFab fabbricati;
    fabbricati.Run();
    // The main home is included here and also written by itself on the next line: 1000 and 400
    // leave 1400 and 400 in the two fields, which must not be added together.
    ScriviReddito(cFabbricati, fabbricati.Imponibile_Fabbricati + fabbricati.Imponibile_AbitPrinc);
    Scrivi(cAbitazionePrincipale, fabbricati.Imponibile_AbitPrinc);
    Scrivi(cCedolare21, fabbricati.Imponibile_Cedolare21);
    Scrivi(cCedolare10, fabbricati.Imponibile_Cedolare10);
    Scrivi(cCedolare26, fabbricati.Imponibile_Cedolare26);
    Scrivi(cFondiariNonImponibili, F(cFondiariNonImponibili) + fabbricati.Imponibile_NonSoggetto);
    Scrivi(cAbitPrincNonSoggetta, fabbricati.Imponibile_AbitPrincNonSogg);
}

bool RipresaDebiti(TTotaliRN& T) {
    QList<double> v;
    if (!LeggiPrimaRiga(IdResDebiti, Colonne({"rb011003_18", "rb011004_18"}), v))
        return false;
    // Only an excess of rb011004_18 over rb011003_18 counts: 500 against 300 gives 200, 300
    // against 500 gives 0.
    T.EccedenzaRB011 = Pavimento(v[1] - v[0]);
    return true;
}

bool RipresaPartecipazioni(TTotaliRN& T) {
    return PerOgniRiga(IdResRHPartecipazioni, Colonne({"c4", "c7"}), [&](const QList<double>& v, const QStringList& t) {
        // The mark in c7 selects the row: an unmarked one counts neither in the total nor in the
        // flag.
        if (t[1] != QStringLiteral("X"))
            return;
        T.AltriRedditi += v[0];
        T.FlagAltriRedditi = true;
    });
}

bool RipresaRigheRC(TTotaliRN& T) {
    static const char* const Righe[3][3] = {{"rc001001", "rc001002", "rc001003"},
                                           {"rc002001", "rc002002", "rc002003"},
                                           {"rc003001", "rc003002", "rc003003"}};
    static const char* const Somme014[] = {"rc014_3_19", "rc014_4_21", "rc014_6_21", "rc014_5_25",
                                           "rc014_6_25", "rc014_8_25"};
    // The list is flat and the row handler indexes it by position: 0 to 8 are the three lines with
    // type, contract and amount, 9 to 12 the mark and amount of RC7 and RC8, 13 to 18 the rc014
    // amounts.
    QStringList nomi;
    for (const auto& r : Righe)
        nomi << QLatin1String(r[0]) << QLatin1String(r[1]) << QLatin1String(r[2]);
    nomi << Colonne({"rc007001", "rc007002", "rc008001", "rc008002"});
    for (const char* c : Somme014)
        nomi << QLatin1String(c);
    return PerOgniRiga(IdResRC, nomi, [&](const QList<double>& v, const QStringList& t) {
        for (int r = 0; r < 3; ++r) {
            // An empty or non-numeric type becomes 0 and matches no branch, so its amount enters
            // none of these totals.
            const double tipo = t[r * 3].toDouble();
            const double importo = v[r * 3 + 2];
            if (tipo == 1 || tipo == 7)
                T.RedditiPensioneRC += importo;
            else if (tipo == 2)
                T.RedditiRCTipo2 += importo;
            else if (tipo == 4)
                T.RedditiRCTipo4 += importo;
            else if (tipo == 8 || tipo == 9)
                T.RedditiRCTipo8e9 += importo;
            const QString contratto = t[r * 3 + 1];
            if (contratto == QStringLiteral("1"))
                T.FlagRCIndeterminato = true;
            // Compared as a number, so "2" and "02" both count, while the code 1 above has to
            // match as text. An empty contract sets neither flag.
            bool numero = false;
            if (contratto.toDouble(&numero) == 2 && numero)
                T.FlagRCDeterminato = true;
        }
        // These names are not among the ones RipresaSommeRC assigns, so its later writes to T.RC
        // leave these sums intact.
        for (int i = 0; i < 6; ++i)
            T.RC[QLatin1String(Somme014[i])] += v[13 + i];
        for (int riga = 0; riga < 2; ++riga) {
            // For riga 0 the mark is column 9 and the amount column 10; for riga 1 they are 11 and
            // 12. A marked line goes to a total of its own instead of AltriRedditi, so its amount
            // is not in both.
            const double importo = v[10 + riga * 2];
            if (t[9 + riga * 2] == QStringLiteral("X"))
                T.RedditiRC7RC8Barrati += importo;
            else
                T.AltriRedditi += importo;
        }
    });
}

// ---- Steps 15 to 35: a read that fails ends the ripresa ----

bool RipresaSommeRC(TTotaliRN& T) {
    static const char* const Nomi[] = {"rc005002", "rc009001",    "rc010001",    "rc016001",   "rc005001",
                                       "rc017001", "rc006001",    "rc006002",    "rc005000",   "rc005000_18",
                                       "rc010006_19", "rc015_1",  "rc015_2",     "rc015_3",    "rc005000_16",
                                       "rc004003", "rc005000_24", "rc016003_24"};
    QStringList espressioni;
    for (const char* c : Nomi)
        espressioni << QLatin1String(c);
    QList<double> v;
    if (!LeggiSomme(IdResRC, espressioni, v))
        return false;
    // Stored by column name, so the formulas below do not depend on the order of Nomi.
    for (int i = 0; i < espressioni.size(); ++i)
        T.RC[QLatin1String(Nomi[i])] = v[i];
    const bool acconti = GetMaskIdRes() == IdResRNAcconti;
    // rc005000 joins the income on the advance-payment record only.
    ScriviReddito(cRedditiRC, T.ValoreRC("rc005002") + T.ValoreRC("rc009001") + (acconti ? T.ValoreRC("rc005000") : 0));
    ScriviReddito(cRitenuteRC, T.ValoreRC("rc010001") + T.ValoreRC("rc016001") + T.ValoreRC("rc010006_19"));
    // Days beyond a year are a year; a sum that is not a day count is none.
    const auto giorni = [](double g) { return std::isfinite(g) ? int(std::clamp(g, 0.0, 365.0)) : 0; };
    // 400 days give 365, -5 give 0 and 180.7 give 180, as the cast drops the fraction. The day
    // counts are written even when the user supplies his own incomes.
    SetMaskInteger(cGiorniLavoro, giorni(T.ValoreRC("rc006001")));
    SetMaskInteger(cGiorniPensione, giorni(T.ValoreRC("rc006002")));
    return true;
}

bool RipresaRE(TTotaliRN& T) {
    QList<double> v;
    if (!LeggiSomme(IdResRE, Somme({"e26_07", "e25rit"}), v))
        return false;
    // One column carries both signs: -1200 goes to cPerditaRE as 1200, while AltriRedditi below
    // takes it as -1200 and so is reduced by the loss. Only one of the two fields is written in a
    // run.
    if (v[0] > 0)
        ScriviReddito(cRedditoRE, v[0]);
    else
        ScriviReddito(cPerditaRE, -v[0]);
    T.AltriRedditi += v[0];
    ScriviReddito(cRitenuteRE, v[1]);
    return true;
}

bool RipresaRF(TTotaliRN& T, TRaccolti& R) {
    // Starts cCreditiFondi from 0. RipresaRG, RipresaRH, RipresaLM, RipresaRL and RipresaCE add to
    // it afterwards, so this step has to come before them.
    Scrivi(cCreditiFondi, 0);
    QList<double> v;
    if (!LeggiPrimaRiga(IdResRF, Colonne({"f52_2", "f61_4q_05", "f61_2q_05", "f61_3q_05", "f61_5q_05", "f61_6q_05",
                                          "f55_2q_06", "f44_3_08", "f43_2"}),
                        v))
        return false;
    ScriviReddito(cRedditoRF, v[0]);
    ScriviReddito(cRitenuteRF, v[1]);
    R.T179 += v[2];
    R.T180 += v[3];
    R.T1190 += v[4];
    R.T190 += v[5];
    Scrivi(cCreditiFondi, v[6]);
    // The minimum income counts only when both amounts are above 0: 800 and 500 add 500, 800 and 0
    // add nothing.
    const double minimo = Minore(v[7], v[8]);
    if (minimo > 0)
        T.RedditoMinimo += minimo;
    return true;
}

bool RipresaRG(TTotaliRN& T, TRaccolti& R) {
    return PerOgniRiga(IdResRG,
                       Colonne({"g36_2", "f61_4q_05", "f61_2q_05", "f61_3q_05", "f61_5q_05", "f61_6q_05", "f61_2q_06",
                                "f46_1_08", "f44_3_08", "g11", "g24", "g28_2"}),
                       [&](const QList<double>& v, const QStringList&) {
                           // Profits and losses are gathered separately row by row: starting from
                           // 0, rows of 1000 and -300 leave 1000 in cRedditoRG and 300 in
                           // cPerditaRG, not a net 700.
                           if (v[0] > 0)
                               AggiungiReddito(cRedditoRG, v[0]);
                           else
                               AggiungiReddito(cPerditaRG, -v[0]);
                           // f46_1_08 is added to the loss whatever the sign of the row's g36_2.
                           AggiungiReddito(cPerditaRG, v[7]);
                           T.AltriRedditi += v[9] + v[10];
                           AggiungiReddito(cRitenuteRG, v[1]);
                           R.T179 += v[2];
                           R.T180 += v[3];
                           R.T1190 += v[4];
                           R.T190 += v[5];
                           Scrivi(cCreditiFondi, F(cCreditiFondi) + v[6]);
                           const double minimo = Minore(v[8], v[11]);
                           if (minimo > 0)
                               T.RedditoMinimo += minimo;
                       });
}

bool RipresaRH(TTotaliRN& T, TRaccolti& R) {
    QList<double> v;
    if (!LeggiPrimaRiga(IdResRHTotali, Colonne({"h18", "h19", "h20_1", "h20", "h22", "h24", "h25", "h14_2", "h17",
                                                "h7_1_08", "h18_2_13"}),
                        v))
        return false;
    const double h18 = v[0], h17 = v[8], h14_2 = v[7];
    if (v[10] > 0)
        Scrivi(cFondiariNonImponibili, F(cFondiariNonImponibili) + v[10]);
    // Each part is floored by itself, so a negative one does not reduce the others: h14_2 500, h18
    // -200 and h17 -300 give an income of 500, and the loss below takes the 300 of h17.
    ScriviReddito(cRedditoRH, Pavimento(h14_2) + Pavimento(h18) + Pavimento(h17));
    ScriviReddito(cPerditaRH, h17 < 0 ? -h17 : 0);
    ScriviReddito(cRitenuteRH, v[1]);
    R.T179 += v[2];
    R.T180 += v[3];
    Scrivi(cCreditiFondi, F(cCreditiFondi) + v[4]);
    R.T1190 += v[5];
    R.T190 += v[6];
    T.RedditoMinimo += v[9];
    return true;
}

bool RipresaRT() {
    QList<double> v;
    if (!LeggiSomme(IdResRT, Somme({"rt82_1", "rt82_2", "rt82_3", "rt86", "rt113"}), v))
        return false;
    ScriviReddito(cRedditoRT, v[0] + v[1] + v[2] + v[3]);
    ScriviReddito(cRitenuteRT, v[4]);
    return true;
}

bool RipresaLM(TTotaliRN& T, TRaccolti& R) {
    static const char* const Conservate[] = {"cm12_1",     "cm12_4",     "cm12_5_11",  "cm012a04",   "cm12_6_11",
                                             "cm12_7_16",  "cm12_8_16",  "cm12_9_16",  "cm12_10_17", "cm12_11_17",
                                             "cm12_12_20", "cm12_14_21", "cm12_15_22", "cm12_16_22", "cm12_17_22",
                                             "cm12_20_23", "cm12_21_23", "cm12_22_23", "cm12_23_23", "cm12_24_23"};
    // The three columns used directly come first; the kept ones follow from index 3, hence v[3 +
    // i] below.
    QStringList nomi = Colonne({"cm12_2", "cm12_3", "cm14"});
    for (const char* c : Conservate)
        nomi << QLatin1String(c);
    QList<double> v;
    if (!LeggiPrimaRiga(IdResLM, nomi, v))
        return false;
    Scrivi(cCreditiFondi, F(cCreditiFondi) + v[0]);
    R.T179 += v[1];
    R.T1114 = -v[2];
    // RipresaCreditiPerCodice and RipresaSommeCR subtract some of these through ValoreLM, so they
    // have to run after this step.
    for (int i = 0; i < int(std::size(Conservate)); ++i)
        T.LM[QLatin1String(Conservate[i])] = v[3 + i];
    R.T180 -= T.ValoreLM("cm12_4");
    return true;
}

bool RipresaRL(TTotaliRN& T, TRaccolti& R) {
    // These two totals have a reader of their own and are fetched before the sums, so they are set
    // even if the read below fails.
    recuperoCedolareRL10(T.CedolareRL21, T.CedolareRL26);
    QList<double> v;
    if (!LeggiSomme(IdResRL,
                    Somme({"l3_2", "l3_3", "l17_1", "l18_1", "l25col2", "l26col2", "e34", "e35", "l25col1", "l13_1",
                           "l14_1", "l15_1", "l4_08_2", "l4_08_7", "l4_08_5", "l4_08_6", "l4_08_9", "l4_08_8",
                           "l4_08_10", "l12_2_14", "rl32_1_15", "rl32_2_15"}),
                    v))
        return false;
    T.rl32_1_15 = v[20];
    T.rl32_2_15 = v[21];
    // Incomes and withholdings go in pairs: each income at an even index used here has its
    // withholding at the next odd one in the line below (0 and 1, 12 and 13, and so on). Change
    // the two sums together.
    ScriviReddito(cRedditoRL, v[0] + v[12] + v[2] + v[4] + v[6]);
    ScriviReddito(cRitenuteRL, v[1] + v[13] + v[3] + v[5] + v[7]);
    T.AltriRedditi += v[6] + v[9] + v[10] + v[11];
    Scrivi(cCompensiSportivi, v[8]);
    R.T179 += v[14];
    Scrivi(cCreditiFondi, F(cCreditiFondi) + v[15]);
    R.T180 += v[16];
    R.T1190 += v[17];
    R.T190 += v[18];
    Scrivi(cRedditiEsentiRL, v[19]);
    // The amount of cRedditiEsentiRL counts in this running total too, on top of what the land,
    // buildings and RH steps left there.
    Scrivi(cFondiariNonImponibili, F(cFondiariNonImponibili) + v[19]);
    return true;
}

bool RipresaRD(TTotaliRN& T) {
    QList<double> v;
    if (!LeggiSomme(IdResRD, Somme({"rd017001", "rd018001"}), v))
        return false;
    ScriviReddito(cRedditoRD, v[0]);
    T.AltriRedditi += v[0];
    ScriviReddito(cRitenuteRD, v[1]);
    return true;
}

bool RipresaRM() {
    QList<double> v;
    if (!LeggiSomme(IdResRM, Somme({"rm022001", "rm022002", "rm081003"}), v))
        return false;
    ScriviReddito(cRedditoRM, v[0]);
    ScriviReddito(cRitenuteRM, v[1] + v[2]);
    return true;
}

bool RipresaLettoriRS(TTotaliRN& T) {
    // These must be set before RipresaSpeseRP, because LetturaRigheRP corrects the income for the
    // rent limits with RS03710_12 and RS037022_23. The step returns true in every case, so it
    // never ends the ripresa.
    T.RS03710_12 = recuperoRS03710_12();
    T.RS037010 = recuperoRS037010();
    T.RS037022_23 = recuperoRS037022_23();
    return true;
}

bool RipresaTotaliRP() {
    // Zeroed before the read so that a failure does not leave earlier figures on the mask. The
    // order matches the columns summed below, as the two lists are joined by index.
    static const int Campi[] = {cRP19, cRP19Limite, cRP26, cRP26Limite, cRP30, cRP35, cRP90};
    for (const int c : Campi)
        Scrivi(c, 0);
    QList<double> v;
    if (!LeggiSomme(IdResRP, Somme({"totale", "totale_19_redd", "totale_26", "totale_26_redd", "totale_30",
                                    "totale_35", "totale_90"}),
                    v))
        return false;
    for (int i = 0; i < int(std::size(Campi)); ++i)
        Scrivi(Campi[i], v[i]);
    return true;
}

bool RipresaSpeseRP() {
    // Each reader leaves its own values at 0 after a failed read; the ripresa goes on only when
    // all three could read.
    const bool righe = LetturaRigheRP();
    // All three readers are called before their results are joined: a direct && between the calls
    // would skip the later ones after a failure and leave their old values in place.
    // LetturaRigheRP goes first because it resets the whole RP structure that the other two then
    // fill.
    const bool sezIII = LetturaRPSezIII();
    const bool sezIV = LetturaRPSezIV();
    return righe && sezIII && sezIV;
}

bool RipresaCreditiPerCodice(TTotaliRN& T, TRaccolti& R) {
    T.CR.clear();
    // All the codes are fetched in one go, since RipresaSommeCR, which runs next, needs 17 and 18.
    for (const int codice : {16, 2, 3, 21, 9, 10, 11, 14, 15, 17, 18}) {
        TSommeCR& s = T.CR[codice];
        recuperoCR31(codice, s[0], s[1], s[2], s[3], s[4], s[5]);
    }
    // What is left of the credit, never below 0: 100 - 30 - 80 gives 0 and not -10.
    Scrivi(cCreditoCodice16, Pavimento(T.CodiceCR(16, 1) - T.CodiceCR(16, 5) - T.ValoreLM("cm12_7_16")));
    R.T180 += T.CodiceCR(2, 1);
    return true;
}

bool RipresaSommeCR(TTotaliRN& T, TRaccolti& R) {
    Scrivi(cCreditoPrimaCasa, 0);
    Scrivi(cCreditoCanoni, 0);
    QList<double> v;
    if (!LeggiSomme(IdResCR,
                    Somme({"cr7saldo05", "cr9saldo05", "cr8_1", "cr10_5_10", "cr11_5_10", "cr10_5_11", "cr12_4_11",
                           "cr12_5_11", "cr14_15", "cr14_2_16", "cr14_3_16", "cr14_15", "cr14_1_16", "cr14_4_17",
                           "cr15_2_18", "cr17_1_17", "cr17_2_17", "cr13_1", "cr13_2", "cr13_3", "cr13_4",
                           "cr12_4_12"}),
                    v))
        return false;
    Scrivi(cCreditoPrimaCasa, Pavimento(v[0] - T.ValoreLM("cm12_1")));
    Scrivi(cCreditoCanoni, v[1]);
    R.T180 += v[2];
    T.CreditoCR10 = v[3] + v[5];
    T.CreditoCR11 = v[4];
    // cr14_1_16 is a multiplier and not an amount: 2 gives 13000.
    T.CreditoCR14Base = v[12] * 6500;
    // Only cr14_15 is taken for a third, the other columns in full: 900 in it adds 300.
    T.CreditoCR14Importi = v[9] + v[10] + v[13] + v[11] / 3;
    T.CreditoCR15 = v[14];
    T.CreditoCR17 = v[15] - v[16];
    Scrivi(cCreditoMediazioni, v[6] + v[21] - v[7] - T.ValoreLM("cm12_6_11"));
    // The code sums come from RipresaCreditiPerCodice and the cm12 amounts from RipresaLM; run
    // before them, this step would not find the current values.
    Scrivi(cCreditoCodice17, Pavimento(T.CodiceCR(17, 1) + T.CodiceCR(17, 5) - T.CodiceCR(17, 6) -
                                      T.ValoreLM("cm12_8_16")));
    Scrivi(cCreditoCodice18, Pavimento(T.CodiceCR(18, 1) + T.CodiceCR(18, 2) - T.CodiceCR(18, 6) -
                                      T.ValoreLM("cm12_14_21")));
    Scrivi(cCreditoErogazioni, Pavimento(v[17] + v[18] - v[19] - v[20] - T.ValoreLM("cm12_15_22")));
    return true;
}

bool RipresaCE(TTotaliRN& T) {
    QList<double> v;
    if (!LeggiSomme(IdResCE, Somme({"ce026001"}), v))
        return false;
    Scrivi(cCreditiFondi, F(cCreditiFondi) + v[0]);
    QVariantList testi;
    if (!LeggiPrimaRiga(IdResCE, Colonne({"ce001004", "ce001015_17", "ce002004", "ce002015_17", "ce003004",
                                          "ce003015_17"}),
                        v, &testi))
        return false;
    T.ImportoCE = 0;
    // An amount counts only when the column paired with it is filled in. The test is made on the
    // text, because in v a blank could not be told from a 0. Without a CE row testi is empty and
    // the loop does not start.
    for (int i = 0; i < 3 && !testi.isEmpty(); ++i)
        if (!testi[i * 2 + 1].toString().trimmed().isEmpty())
            T.ImportoCE += v[i * 2];
    return true;
}

bool RipresaSommeRS(TTotaliRN& T, TRaccolti& R) {
    QList<double> v;
    if (!LeggiSomme(IdResRS, Somme({"rs19_10", "rs19_11", "rs20_10", "rs20_11", "rs35_2_11", "rs40_14", "rs333",
                                    "rs334"}),
                    v))
        return false;
    R.T180 += v[0] + v[1] + v[2] + v[3];
    // Adds to the value that RipresaLM assigned.
    R.T1114 += v[4] + v[5];
    T.rs333 = v[6];
    T.rs334 = v[7];
    return true;
}

bool RipresaRU() {
    Scrivi(cImportoRU, 0);
    QList<double> v;
    if (!LeggiSomme(IdResRU, Somme({"totaleirpe"}), v))
        return false;
    Scrivi(cImportoRU, Pavimento(v[0]));
    return true;
}

bool RipresaTR(TTotaliRN& T) {
    QList<double> v;
    if (!LeggiSomme(IdResTR, Somme({"tr004003"}), v))
        return false;
    T.TR = v[0];
    return true;
}

void ChiusuraRipresa(TTotaliRN& T, const TRaccolti& R) {
    // Reached only when every step succeeded: after a failure the flag is not set here and the
    // collected amounts do not reach the mask.
    T.RipresaEseguita = true;
    Scrivi(cImportiAggiunti, R.T179 + T.ImportoCE);
    Scrivi(cCreditiImposta, R.T179);
    Scrivi(cAltriCrediti, R.T180);
    Scrivi(cAltriCreditiSaldo, R.T1190);
    Scrivi(cAltriAcconti, R.T190);
    Scrivi(cRitenuteRS, R.T1114);
}

// A previous year's table of IdRes, when its index is stored and the table exists.
QString TabellaAnnoPrecedente(int IdRes) {
    const QString tabella = GetNomeTabellaResEsterna(IdRes, 0, NomeFileResAnnoPrecedente);
    // The name goes into the SQL text as it stands, so it has to be a valid identifier. The tests
    // run left to right, so UniDB is checked before it is used.
    if (tabella.isEmpty() || !NomeIdentificatoreValido(tabella) || !UniDB || !UniDB->EsisteTabella(tabella, false))
        return {};
    return tabella;
}

// The columns of the current return's row in a previous year's table, summed: 0 without the
// table or the row, nothing when the read failed (the database layer has said why).
std::optional<double> SommaAnnoPrecedente(int IdRes, const QStringList& Nomi) {
    const QString tabella = TabellaAnnoPrecedente(IdRes);
    // A missing table is an answer of 0 and not a failure; callers that need to tell the two apart
    // call TabellaAnnoPrecedente themselves.
    if (tabella.isEmpty())
        return 0.0;
    const TQueryAperta q(EseguiQuery(SQLSelect(Nomi) + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(CampoKey1, 0, PrgConf.CurrDich.CodFiscEsteso))));
    if (!q)
        return std::nullopt;
    double somma = 0;
    if (!q->IsEmpty())
        for (int i = 0; i < Nomi.size(); ++i)
            somma += ValoreImporto(q->Fields(i)->Value());
    return somma;
}

} // namespace
} // namespace LocaliY317RNRipresa

void RiprendiCreditoPrecedente() {
    using namespace LocaliY317RNRipresa;
    try {
        // Outside the state tested by IsEditModeInserimento() the two fields keep what they hold,
        // so figures already on the record are not replaced.
        if (NomeFileResAnnoPrecedente.isEmpty() || !EsisteFileTabella(NomeFileResAnnoPrecedente) ||
            !IsEditModeInserimento())
            return;
        const std::optional<double> rx = SommaAnnoPrecedente(IdResRX, Colonne({"rx001005", "rx005005"}));
        // After a failed read the fields are left alone, so an error is not stored as a credit of
        // 0.
        if (!rx)
            return;
        Scrivi(cEccedenzaPrecedente, *rx + recuperoDI(QStringLiteral("4001")));
        // Tested separately because SommaAnnoPrecedente would answer 0 for a missing table, and
        // that 0 would overwrite cAccontiVersati. A table without a row for this taxpayer does
        // write 0.
        if (TabellaAnnoPrecedente(LocaliY317RNRipresa::IdResDebiti).isEmpty())
            return;
        const std::optional<double> acconti = SommaAnnoPrecedente(
            LocaliY317RNRipresa::IdResDebiti, Colonne({"x1irpef", "x2irpef", "magg_cpb", "magg_cpb_forf"}));
        if (acconti)
            Scrivi(cAccontiVersati, *acconti);
    } catch (const EAbort&) {
        // An abort has to reach the caller. Other exceptions are reported and end here, so trouble
        // with last year's data does not stop doripresa.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RiprendiCreditoPrecedente"));
    }
}

bool doripresa() {
    using namespace LocaliY317RNRipresa;
    TTotaliRN& t = TotaliRN();
    // t refers to the shared totals. The steps add to them with +=, so without this reset a second
    // run would count everything twice.
    t = TTotaliRN{};
    LeggiConcordato(t);
    {
        QString stato;
        GetValoreCampoDichiarante(GetNomeTabellaDaIdRes(LocaliY317RNRipresa::IdResFrontespizio), QStringLiteral("statociv"), stato);
        t.StatoCivile = stato.trimmed();
    }
    LeggiEta(t);
    // Has to come before RiprendiCreditoPrecedente and the section steps, or it would wipe what
    // they write in this range. With the user's own incomes the range is left as it is.
    if (RedditiAutomatici())
        ClearMaskFieldsRange(cTerreni, cRedditoMinimoRedditi, false);
    RiprendiCreditoPrecedente();
    LeggiCampione(t);
    RipresaTerreni();
    RipresaFabbricati();
    EseguiServizio(&TServiziProgramma::ScrivoRiferimentoAffitto, 9);
    // Runs before RipresaDebiti, the first of the steps below, reads that section.
    EseguiServizio(&TServiziProgramma::RicalcolaQuadroDebiti);
    // Reads that fail leave a record half refreshed: the rest is skipped and the record is not
    // saved.
    TRaccolti r;
    // The order is part of the calculation: RF before the other steps that add to cCreditiFondi,
    // LM before the CR and RS sums, the RS readers before the RP expenses. Before moving a step,
    // check which totals and mask fields it reads.
    const std::function<bool()> passi[] = {
        [&] { return RipresaDebiti(t); },       [&] { return RipresaPartecipazioni(t); },
        [&] { return RipresaRigheRC(t); },      [&] { return RipresaSommeRC(t); },
        [&] { return RipresaRE(t); },           [&] { return RipresaRF(t, r); },
        [&] { return RipresaRG(t, r); },        [&] { return RipresaRH(t, r); },
        [&] { return RipresaRT(); },            [&] { return RipresaLM(t, r); },
        [&] { return RipresaRL(t, r); },        [&] { return RipresaRD(t); },
        [&] { return RipresaRM(); },            [&] { return RipresaLettoriRS(t); },
        [&] { return RipresaTotaliRP(); },      [&] { return RipresaSpeseRP(); },
        [&] { return RipresaCreditiPerCodice(t, r); }, [&] { return RipresaSommeCR(t, r); },
        [&] { return RipresaCE(t); },           [&] { return RipresaSommeRS(t, r); },
        [&] { return RipresaRU(); },            [&] { return RipresaTR(t); },
    };
    for (const auto& passo : passi)
        if (!passo())
            return false;
    ChiusuraRipresa(t, r);
    return true;
}
