/*
 * Totals the income and losses from participations, kept in two lists (25 and 22), into a third
 * mask (26). RipresaTotali reads both lists once and sums them in two ways: plainly, and with the
 * separate amounts of special rows in place of their quotas. PassoSemplice runs first and sets
 * aside the figures without special rows; PassoDettagliato then overwrites the common fields, and
 * CalcoloTotali completes them through RegolaTotali. Besides the mask fields, only
 * Stato.ImportoSpeciale is carried from one event to the next.
 */
#include "sections/QuadroRH.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "shell/LibOperazioni.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <optional>
#include <utility>

namespace LocaliQuadroRH {
using namespace CampiRH;

namespace {

constexpr int IdResPartecipazioni = 25;
constexpr int IdResPartecipazioni2 = 22;
// The losses of previous years, read by LeggiPerdite.
constexpr int IdResPerdite = 4;
const QString Versione = QStringLiteral("22.2.25");
constexpr quint8 IndiceIstruzioni = 11;

// The totals depend on these codes too. SommaRigaLista1 groups 1 with 5, 2 with 7, and 3, 4, 6 and
// 8 together, while CalcoloPartecipazioni treats 5 and above as sums received on leaving.
// Renumbering an entry means changing those tests as well.
constexpr TCodiceElenco TipiPartecipazione[] = {
    {"1", "Società di persone e assimilate esercenti attività d’impresa, azienda coniugale, imprese familiari in "
          "contabilità semplificata, in contabilità ordinaria e/o di GEIE"},
    {"2", "Associazioni fra artisti e professionisti"},
    {"3", "Società semplici che producono reddito di lavoro autonomo soggetto a contribuzione INPS"},
    {"4", "Società semplici diverse da quelle di cui al punto 3"},
    {"5", "nel caso in cui la società di persone ed assimilate esercenti attività d’impresa, azienda coniugale, "
          "imprese familiari, in contabilità semplificata, in contabilità ordinaria o GEIE abbia attribuito al "
          "socio dichiarante, in sede di recesso, di esclusione, di riscatto e di riduzione del capitale "
          "esuberante o di liquidazione, anche concorsuale, una somma superiore al prezzo pagato per l’acquisto "
          "delle quote di patrimonio"},
    {"6", "nel caso in cui la società semplice partecipata, esercente attività di lavoro autonomo soggetta a "
          "contribuzione INPS, abbia attribuito al socio dichiarante, in sede di recesso, di esclusione, di "
          "riscatto e di riduzione del capitale esuberante o di liquidazione, anche concorsuale, una somma "
          "superiore al prezzo pagato per l’acquisto della quota di patrimonio"},
    {"7", "nel caso in cui l’associazione partecipata abbia attribuito al socio dichiarante, in sede di recesso, "
          "di esclusione, di riscatto e di riduzione del capitale esuberante o di liquidazione, anche "
          "concorsuale, una somma superiore al prezzo pagato per l’acquisto della quota di patrimonio"},
    {"8", "nel caso in cui la società semplice partecipata, diversa da quelle di cui al punto 6, abbia attribuito "
          "al socio dichiarante, in sede di recesso, di esclusione, di riscatto e di riduzione del capitale "
          "esuberante o di liquidazione, anche concorsuale, una somma superiore al prezzo pagato per l’acquisto "
          "della quota di patrimonio"},
};

// Whichever of these codes a row carries, RigaLetta marks the row as special; the percentages in
// the texts are for the user and are not applied here.
constexpr TCodiceElenco CodiciAgevolazione[] = {
    {"1", "se è stato imputato reddito derivante dall’attività di ricerca, per il quale il ricercatore intende "
          "avvalersi dell’agevolazione prevista dall’art. 3 del D.L. 269 del 2003, dall’art. 17, comma 1, del "
          "D.L. n. 185 del 2008 e dall’art. 44 del D.L. n. 78 del 2010. In tal caso nella colonna 4 va riportato "
          "il 10 per cento della quota di reddito imputata;"},
    {"3", "se è stato imputato reddito nei confronti dei soggetti rientrati in italia, qualora gli stessi, "
          "possedendone i relativi requisiti, intendano avvalersi dei benefici previsti dall’art. 16 del decreto "
          "legislativo 14 settembre 2015, n. 147. In tal caso nella colonna 4 va riportato il 50 per cento del "
          "reddito imputato al lavoratore"},
    {"4", "se è stato imputato reddito nei confronti dei soggetti rientrati in italia, qualora gli stessi, "
          "possedendone i relativi requisiti, intendano avvalersi dei benefici previsti dall’art. 16 del decreto "
          "legislativo 14 settembre 2015, n. 147 e hanno trasferito la residenza in italia a decorrere dal 30 "
          "aprile 2019. In tal caso nella colonna 4 va riportato il 30 per cento del reddito imputato al "
          "lavoratore"},
    {"5", "se è stato imputato reddito nei confronti dei soggetti rientrati in italia, qualora gli stessi, "
          "possedendone i relativi requisiti, intendano avvalersi dei benefici previsti dal comma 5- bis "
          "dell’art. 16 del decreto legislativo 14 settembre 2015, n. 147 e hanno trasferito la residenza in "
          "italia a decorrere dal 30 aprile 2019 in una delle seguenti regioni: abruzzo, molise, campania, "
          "puglia, basilicata, calabria, sardegna e sicilia. In tal caso nella colonna 4 va riportato il 10 per "
          "cento del reddito imputato al lavoratore"},
    {"6", "se è stato imputato reddito nei confronti dei soggetti rientrati in italia, qualora gli stessi, "
          "possedendone i relativi requisiti, intendano avvalersi dei benefici previsti dal comma 5- quater "
          "dell’art. 16 del decreto legislativo 14 settembre 2015, n. 147 poiché si possiede la qualifica di "
          "sportivo professionista e hanno trasferito la residenza in italia a decorrere dal 30 aprile 2019. In "
          "tal caso nella colonna 4 va riportato il 50 per cento del reddito imputato al lavoratore"},
};

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

// Hands back the result of ScriviImporto, which RegolaTotali tests right after writing Reddito.
double S(int IdMask, double Valore) {
    return ScriviImporto(IdMask, Valore);
}

bool Vuoto(int IdMask) {
    return GetMaskString(IdMask).isEmpty();
}

// ---- Lists of participations (25 and 22) ----

int GestioneCampoPartecipazioni(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase != fcIngresso)
        return 0;
    // The choices are loaded when the user enters the field, and the 0 returned leaves it
    // editable.
    if (IdMask == TipoPartecipazione)
        CaricaElencoCodici(IdMask, TipiPartecipazione);
    else if (IdMask == CodiceAgevolazione)
        CaricaElencoCodici(IdMask, CodiciAgevolazione);
    return 0;
}

void TipoPredefinito() {
    // A row without a type would match none of the type tests in SommaRigaLista1, and its quota
    // would reach no income total.
    SetMaskString(TipoPartecipazione, QStringLiteral("1"));
}

// A positive share has no loss to tell apart; the sums received on leaving (types 5 to 8) have no
// quota; associations of professionals have no minimum income.
void CalcoloPartecipazioni() {
    // A zero share leaves the mark alone; the sums look at it only for a quota below zero.
    if (F(QuotaReddito) > 0)
        SetMaskString(PerditaAParte, {});
    const int tipo = GetMaskInteger(TipoPartecipazione);
    if (tipo >= 5) {
        SetMaskString(CasellaRP, {});
        SetMaskString(Quota, {});
    }
    if (tipo == 2)
        SetMaskString(RedditoMinimo, {});
}

// ---- Totals (26) ----

// One row of either list, with the columns the totals read.
struct TRigaPartecipazione {
    bool Lista2 = false;
    QString Tipo;
    // The signed amount of column c4: income above zero, a loss below zero.
    double Quota = 0;
    bool PerditaAParte = false;
    // c13 of list 25 and c13 of list 22 go to different totals, unlike c8, c9, c10 and c12, which
    // are added across the lists.
    double C8 = 0, C9 = 0, C10 = 0, C11 = 0, C12 = 0, C13 = 0, C14 = 0;
    // The amounts of a row told apart: c14, c15, c16 of list 25, c15, c16, c17 of list 22.
    double Speciale1 = 0, Speciale2 = 0, Speciale3 = 0;
    // Set by RigaLetta; only the detailed pass acts on it.
    bool Speciale = false;
};

// What the totals keep between their events: the special rows' minimum incomes found by the
// detailed pass, read by the calcolo.
struct TStatoTotali {
    // Written by PassoDettagliato and read by CalcoloTotali. While it is 0, the rule works as if
    // there were no special rows.
    double ImportoSpeciale = 0;
} Stato;

// Null and blank both become an empty string, so isEmpty and the comparisons with codes need no
// further case.
QString Testo(const QVariant& V) {
    return V.isNull() ? QString() : V.toString().trimmed();
}

// One row of a list from the current record of its read, columns in the order SommaLista asks.
TRigaPartecipazione RigaLetta(TDataSet& Q, bool Lista2) {
    const auto v = [&](int i) { return ValoreImporto(Q.Fields(i)->Valore()); };
    const auto testo = [&](int i) { return Testo(Q.Fields(i)->Valore()); };
    TRigaPartecipazione r;
    r.Lista2 = Lista2;
    r.Quota = v(0);
    r.PerditaAParte = testo(1) == QLatin1String("X");
    r.C8 = v(2);
    r.C9 = v(3);
    r.C10 = v(4);
    // List 22 has c11 and c14 where list 25 has none, and no type; the rest is in the same order.
    int colonna = 5;
    // From here positions shift with the list. In list 25, 5 to 7 are c12, c13 and c13a, 8 to 10
    // the separate amounts and 11 the type. In list 22, 5 to 8 are c11 to c14, 9 is c14a and 10 to
    // 12 the separate amounts. A column added to SommaLista must be read here at the same place.
    if (Lista2)
        r.C11 = v(colonna++);
    r.C12 = v(colonna++);
    r.C13 = v(colonna++);
    if (Lista2)
        r.C14 = v(colonna++);
    const QString agevolazione = testo(colonna++);
    r.Speciale1 = v(colonna++);
    r.Speciale2 = v(colonna++);
    r.Speciale3 = v(colonna++);
    if (!Lista2)
        r.Tipo = testo(colonna);
    // A code alone is enough, even with all three amounts at zero; the detailed pass then replaces
    // the row's quota with zeros.
    r.Speciale = !agevolazione.isEmpty() || r.Speciale1 != 0 || r.Speciale2 != 0 || r.Speciale3 != 0;
    return r;
}

// Exact comparison, so an empty type belongs to no group.
bool TipoTra(const QString& Tipo, std::initializer_list<const char*> Tipi) {
    for (const char* t : Tipi)
        if (Tipo == QLatin1String(t))
            return true;
    return false;
}

// The sums of one pass over both lists. The plain pass counts every row as ordinary; the detailed
// one takes the amounts of the rows told apart in their place.
struct TSomme {
    double C8 = 0, Redditi = 0, Perdite = 0, Tipo27 = 0, Tipo3468 = 0;
    // These two keep the minus sign of the losses marked to be told apart, while ordinary losses
    // enter Perdite with the sign turned.
    double Associazioni = 0, AltrePerdite = 0;
    double C9 = 0, C10 = 0, C11 = 0, C12 = 0, C13Lista1 = 0, C13Lista2 = 0, C14Lista2 = 0;
    // The A sums come from types 2 and 7, the B sums from types 3, 4, 6 and 8. Speciale gathers
    // the third amount of special rows from both lists.
    double A14 = 0, A15 = 0, A16 = 0, B14 = 0, B16 = 0, Speciale = 0;
};

void SommaRigaLista1(const TRigaPartecipazione& R, bool Dettaglio, TSomme& S) {
    const QString& t = R.Tipo;
    const double s = R.Quota;
    // A special row's quota is not added here: its separate amounts take its place, so the row is
    // not counted twice.
    if (Dettaglio && R.Speciale) {
        if (TipoTra(t, {"1", "5"}) && R.Speciale1 > 0)
            S.Redditi += R.Speciale1;
        if (t == QLatin1String("1"))
            S.Perdite += R.Speciale2;
        S.Speciale += R.Speciale3;
        if (TipoTra(t, {"2", "7"})) {
            S.A14 += R.Speciale1;
            S.A15 += R.Speciale2;
            S.A16 += R.Speciale3;
        } else if (TipoTra(t, {"3", "4", "6", "8"})) {
            S.B14 += R.Speciale1;
            S.B16 += R.Speciale3;
        }
    } else {
        // Type 1 rows of 10000 and -4000 give Redditi 10000 and Perdite 4000. For type 5 only a
        // positive quota counts.
        if (TipoTra(t, {"1", "5"}) && s > 0)
            S.Redditi += s;
        if (t == QLatin1String("1") && s < 0)
            S.Perdite += -s;
        // Associations are added with their sign, so 5000 and -1000 give 4000; the group below
        // takes positive quotas only.
        if (TipoTra(t, {"2", "7"}))
            S.Tipo27 += s;
        if (TipoTra(t, {"3", "4", "6", "8"}) && s > 0)
            S.Tipo3468 += s;
    }
    // This runs in both passes and for special rows too. It records the loss a second time, for
    // the separate fields, without removing it from the sums above.
    if (R.PerditaAParte && s < 0)
        (t == QLatin1String("2") ? S.Associazioni : S.AltrePerdite) += s;
    S.C8 += R.C8;
    S.C9 += R.C9;
    S.C10 += R.C10;
    S.C12 += R.C12;
    S.C13Lista1 += R.C13;
}

void SommaRigaLista2(const TRigaPartecipazione& R, bool Dettaglio, TSomme& S) {
    const double s = R.Quota;
    if (Dettaglio && R.Speciale) {
        // List 22 has no type, so its special amounts go straight to income, losses and minimum
        // income.
        S.Redditi += R.Speciale1;
        S.Perdite += R.Speciale2;
        S.Speciale += R.Speciale3;
    } else if (s <= 0) {
        S.Perdite += -s;
    } else {
        S.Redditi += s;
    }
    if (R.PerditaAParte && s < 0)
        S.AltrePerdite += s;
    S.C8 += R.C8;
    S.C9 += R.C9;
    S.C10 += R.C10;
    S.C11 += R.C11;
    S.C12 += R.C12;
    S.C13Lista2 += R.C13;
    S.C14Lista2 += R.C14;
}

// The sums of both passes, taken row by row as the lists are read: the rows are not kept.
struct TSommePassi {
    TSomme Semplice, Dettagliata;

    // Each row goes into both sums at once, so the two passes always rest on the same reading of
    // the lists.
    void Aggiungi(const TRigaPartecipazione& R) {
        const auto somma = R.Lista2 ? SommaRigaLista2 : SommaRigaLista1;
        somma(R, false, Semplice);
        somma(R, true, Dettagliata);
    }
};

// The rows of one list, read in one statement, added to both passes; false when the query failed.
bool SommaLista(int IdRes, TSommePassi& Somme) {
    const bool lista2 = IdRes == IdResPartecipazioni2;
    const QStringList colonne =
        lista2 ? QStringList{"c4", "c5", "c8", "c9", "c10", "c11", "c12", "c13", "c14", "c14a", "c15", "c16", "c17"}
               : QStringList{"c4", "c5", "c8", "c9", "c10", "c12", "c13", "c13a", "c14", "c15", "c16", "tipo"};
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdRes, colonne, riuscito);
    // No open query but riuscito still true means nothing to add, which is not a failure: the
    // caller goes on with zero sums.
    if (!q)
        return riuscito;
    for (q->First(); !q->Eof(); q->Next())
        Somme.Aggiungi(RigaLetta(*q, lista2));
    return true;
}

// The losses of previous years of the return's own row (never another return's of the same
// person): the ones used against the income, the ones set against RH15. Empty when the return has
// no row.
struct TPerditeRH {
    // Tells a failed read from a return without a losses row: Lette is false in the first case; in
    // the second it is true and Importi stays empty.
    bool Lette = false;
    std::optional<std::pair<double, double>> Importi;
};

TPerditeRH LeggiPerdite() {
    TPerditeRH p;
    QVariantList v;
    p.Lette = PrimaRigaDichiarazione(IdResPerdite, {"util_hh_07", "xxutil_h_7", "util_h_07", "util_h_xx"}, v);
    // The first pair of columns adds up to the losses used against the income, the second pair to
    // those set against RH15.
    if (p.Lette && v.size() == 4)
        p.Importi = std::pair{ValoreImporto(v[0]) + ValoreImporto(v[1]), ValoreImporto(v[2]) + ValoreImporto(v[3])};
    return p;
}

// The first writes of a pass; false when the losses could not be read and the pass ends there.
bool ScriviTotali(const TSomme& Somme, const TPerditeRH& Perdite) {
    S(TotaleRedditoMinimo, Somme.C8);
    S(TotaleRedditi, Somme.Redditi);
    S(TotalePerdite, Somme.Perdite);
    S(PerditeAssociazioniAParte, Somme.Associazioni);
    S(AltrePerditeAParte, Somme.AltrePerdite);
    // Cleared before the losses are looked at, so figures of an earlier run do not survive when
    // there is no row or the read failed.
    S(PerditePregresse, 0);
    S(PerditePiene, 0);
    if (!Perdite.Lette)
        return false;
    // Without a losses row RH16 is not written here; RegolaTotali still keeps it within RH15.
    if (Perdite.Importi) {
        S(PerditePregresse, Perdite.Importi->first);
        S(RH16, Perdite.Importi->second);
    }
    return true;
}

// These columns are summed alike for ordinary and special rows, so both passes write the same
// values.
void ScriviAltreSomme(const TSomme& Somme) {
    S(TotaleC13, Somme.C13Lista1);
    S(TotaleC9, Somme.C9);
    S(TotaleC10, Somme.C10);
    S(TotaleC11, Somme.C11);
    S(TotaleC12, Somme.C12);
    S(TotaleC13Lista2, Somme.C13Lista2);
    S(TotaleC14Lista2, Somme.C14Lista2);
}

// The larger of the two; the first when they are equal.
double MaggioreOPrimo(double A, double B) {
    return A >= B ? A : B;
}

// The totals rule, with the special rows' minimum incomes E. During the ripresa it also fills the
// amounts without the special rows while the user has not locked them (1370).
void RegolaTotali(double E, bool InRipresa) {
    // Example with E = 0, minimum 2000, income 20000, losses 5000: Reddito is 15000. Previous
    // losses of 3000 leave a Differenza of 12000. The limited losses stop at 9600, the lower of
    // 80% (9600) and 12000 - 2000. Full losses of 1000 are cut to 12000 - 9600 - 2000 = 400, and
    // the net income is 2000, exactly the minimum.
    const double reddito = F(TotaleRedditoMinimo) + E > F(TotaleRedditi) - F(TotalePerdite)
                               ? F(TotaleRedditoMinimo) + E
                               : F(TotaleRedditi) - F(TotalePerdite);
    // Losses above the income already give 0 when the minimum is 0; this catches a minimum that is
    // itself negative.
    if (S(Reddito, reddito) < 0)
        S(Reddito, 0);
    if (F(PerditeAParte) < 0)
        S(PerditeAParte, -F(PerditeAParte));
    if (F(AltrePerditeAParte) < 0)
        S(AltrePerditeAParte, -F(AltrePerditeAParte));
    // Previous losses may bring the income down to the minimum but not below it.
    if (F(PerditePregresse) > F(Reddito) - F(TotaleRedditoMinimo))
        S(PerditePregresse, F(Reddito) - F(TotaleRedditoMinimo));
    // Comes after the cap, because the cap itself can be negative.
    if (F(PerditePregresse) < 0)
        S(PerditePregresse, 0);
    S(Differenza, F(Reddito) - F(PerditePregresse));
    // Two limits apply and the lower one wins: 80% of the difference, and what lies above the
    // minimum income.
    double limite = 0.8 * F(Differenza);
    if (F(Differenza) - F(TotaleRedditoMinimo) < limite)
        limite = F(Differenza) - F(TotaleRedditoMinimo);
    if (F(PerditeLimitate) > limite)
        S(PerditeLimitate, limite);
    // Depends on PerditeLimitate already being capped: the full losses get only the room that the
    // limited ones leave above the minimum.
    if (F(PerditePiene) > F(Differenza) - F(PerditeLimitate) - F(TotaleRedditoMinimo))
        S(PerditePiene, F(Differenza) - F(PerditeLimitate) - F(TotaleRedditoMinimo));
    const double r = F(Differenza) - F(PerditeLimitate) - F(PerditePiene);
    const double minimo = F(TotaleRedditoMinimo) + E;
    // The caps above protect TotaleRedditoMinimo alone; E enters again here. With a minimum of
    // 2000, E of 1500 and r of 3000, the net income is 3500.
    S(RedditoNetto, minimo == 0 ? r : MaggioreOPrimo(minimo, r));
    const bool senzaSpeciali = InRipresa && Vuoto(BloccoSenzaSpeciali);
    if (senzaSpeciali)
        S(RedditoNettoSenzaSpeciali, F(RedditoNetto));
    // Done before the comparison, so that with nothing to offset RH16 is cleared without showing
    // the message.
    if (F(RH15) <= 0)
        S(RH16, 0);
    // RH16 of 5000 against RH15 of 4000 shows the message and becomes 4000, leaving RH17 at 0.
    if (F(RH16) > F(RH15) && F(RH15) > 0) {
        ViewMessaggio({QStringLiteral("Verificare il prospetto perdite in quanto il valore di RH16"),
                       QStringLiteral("è incongruente con i valore di RH15")},
                      {}, mtError);
        S(RH16, F(RH15));
    }
    S(RH17, F(RH15) - F(RH16));
    if (senzaSpeciali)
        S(RH17SenzaSpeciali, F(RH17));
    // The net income is copied only when 136 is filled and box 137 is empty; otherwise 138 keeps
    // its value.
    if (!Vuoto(Codice136) && Vuoto(Casella137))
        S(Importo138, F(RedditoNetto));
}

// Step 1 and 2: the plain pass and the totals without the special rows.
void PassoSemplice(const TSomme& s, const TPerditeRH& Perdite) {
    if (!ScriviTotali(s, Perdite))
        return;
    // RH15 has to be in the mask before RegolaTotali, which derives RH16 and RH17 from it.
    S(RH15, s.Tipo27);
    S(RedditiSocietaSemplici, s.Tipo3468);
    if (Vuoto(BloccoSenzaSpeciali))
        S(SocietaSempliciSenzaSpeciali, F(RedditiSocietaSemplici));
    ScriviAltreSomme(s);
    // E is 0 because the special rows were counted as ordinary. This is the only call with
    // InRipresa true, so the amounts without special rows are taken before the detailed pass
    // overwrites the totals.
    RegolaTotali(0, true);
}

// Step 3: the detailed pass, whose totals the calcolo then completes with the special amount.
void PassoDettagliato(const TSomme& s, const TPerditeRH& Perdite) {
    // Stored before the early return, so the calcolo uses this run's amount even when the losses
    // could not be read.
    Stato.ImportoSpeciale = s.Speciale;
    if (!ScriviTotali(s, Perdite))
        return;
    // The third amounts act as a floor: 4000 + 10000 - 3000 = 11000 against 12000 gives 12000. The
    // next line does the same for simple partnerships, with no loss to subtract.
    S(RH15, MaggioreOPrimo(s.Tipo27 + s.A14 - s.A15, s.A16));
    S(RedditiSocietaSemplici, MaggioreOPrimo(s.Tipo3468 + s.B14, s.B16));
    ScriviAltreSomme(s);
}

// Both lists and the losses are read once for the two passes.
void RipresaTotali() {
    try {
        TSommePassi somme;
        // Both lists must be read before anything is written. If either fails, the mask and Stato
        // keep what they had, rather than totals of half the rows.
        if (!SommaLista(IdResPartecipazioni, somme) || !SommaLista(IdResPartecipazioni2, somme))
            return;
        const TPerditeRH perdite = LeggiPerdite();
        PassoSemplice(somme.Semplice, perdite);
        PassoDettagliato(somme.Dettagliata, perdite);
    } catch (const EAbort&) {
        // An abort passes on to the caller; other exceptions are reported below and stop here.
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ripresadah1ah3"), {QStringLiteral("Versione quadro: ") + Versione});
    }
}

void CalcoloTotali() {
    // Passing false leaves the amounts without special rows as the ripresa wrote them, while the
    // other totals follow what the user types.
    RegolaTotali(Stato.ImportoSpeciale, false);
}

int GestioneCampoTotali(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    // The fields that answer 1 on entry, as their values come from the passes. PerditeLimitate and
    // PerditePiene are not among them: they can be typed, and RegolaTotali then caps them.
    static const QList<int> calcolati = {TotaleRedditoMinimo, TotaleRedditi, TotalePerdite, Reddito,
                                         PerditePregresse, Differenza, RH15, RH16, RH17, TotaleC9, TotaleC10,
                                         TotaleC11, TotaleC12, TotaleC13Lista2, TotaleC14Lista2,
                                         PerditeAssociazioniAParte, RedditiSocietaSemplici, TotaleC13};
    return Fase == fcIngresso && calcolati.contains(IdMask) ? 1 : 0;
}

// ---- Descriptors ----

TDescrittoreQuadro Descrittore(int IdRes, QList<int> Dipendenze, int NumeroDispatcher) {
    // What the three masks have in common; the callers add only their own routines.
    TDescrittoreQuadro q;
    q.IdRes = IdRes;
    q.Varianti = {{QStringLiteral("ZOV"), Versione, std::move(Dipendenze), IndiceIstruzioni}};
    q.NumeroDispatcher = NumeroDispatcher;
    return q;
}

// Section RS of another return added rows here and asked for the elements to be numbered again.
bool RicompattaSeSegnato() {
    const QString key1 = PrgConf.CurrDich.CodFiscEsteso;
    const QString marca = MarcaRicompattaRH(key1);
    // The table is renumbered only if the mark exists, and the mark is removed only if that
    // succeeded, so a failed attempt is repeated at the next opening.
    if (EsisteTraceLog(marca) && RicompattaElementi(GetNomeTabellaDaIdRes(IdResPartecipazioni), key1))
        CancellaTraceLog(marca);
    // True in every case: a failed renumbering does not stop the mask from opening.
    return true;
}

TDescrittoreQuadro CreaQuadroRH() {
    TDescrittoreQuadro q = Descrittore(IdResPartecipazioni, {26, 19, 37}, 117);
    q.PrePassi = RicompattaSeSegnato;
    q.Routine.Init = TipoPredefinito;
    q.Routine.Setup = TipoPredefinito;
    q.Routine.GestioneCampo = GestioneCampoPartecipazioni;
    q.Routine.Calcolo = CalcoloPartecipazioni;
    return q;
}

// No default type and no calcolo here, because both deal with the type, which list 22 does not
// have.
TDescrittoreQuadro CreaQuadroRHSez2() {
    TDescrittoreQuadro q = Descrittore(IdResPartecipazioni2, {26, 19, 37}, 317);
    q.Routine.GestioneCampo = GestioneCampoPartecipazioni;
    return q;
}

TDescrittoreQuadro CreaQuadroRHSez3() {
    TDescrittoreQuadro q = Descrittore(26, {-26, 19, 37}, 217);
    // Clears the special amount, so that one return's figure does not enter the totals of another.
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.GestioneCampo = GestioneCampoTotali;
    q.Routine.Ripresa = RipresaTotali;
    // The calcolo relies on what the ripresa stored: PassoDettagliato leaves its totals open for
    // it to complete.
    q.Routine.Calcolo = CalcoloTotali;
    return q;
}

} // namespace
} // namespace LocaliQuadroRH

// Whoever sets the mark and RicompattaSeSegnato must both build it here, or the request to
// renumber would not be found. The key ABC gives ABC.RH.
QString MarcaRicompattaRH(const QString& Key1) {
    return Key1 + QStringLiteral(".RH");
}

const TDescrittoreQuadro& QuadroRH() {
    using namespace LocaliQuadroRH;
    // Built on first use and then shared, so callers may keep the reference.
    static const TDescrittoreQuadro q = CreaQuadroRH();
    return q;
}

const TDescrittoreQuadro& QuadroRHSez2() {
    using namespace LocaliQuadroRH;
    static const TDescrittoreQuadro q = CreaQuadroRHSez2();
    return q;
}

const TDescrittoreQuadro& QuadroRHSez3() {
    using namespace LocaliQuadroRH;
    static const TDescrittoreQuadro q = CreaQuadroRHSez3();
    return q;
}

bool ApriQuadroRH() {
    return ApriQuadro(QuadroRH());
}

bool ApriQuadroRHSez2() {
    return ApriQuadro(QuadroRHSez2());
}

bool ApriQuadroRHSez3() {
    return ApriQuadro(QuadroRHSez3());
}

// Works on the totals mask; the two lists are only its input.
bool RicalcolaQuadroRHSez3() {
    return RicalcolaQuadro(QuadroRHSez3());
}
