/*
 * Fills and computes the LM section: it gathers losses and credits from the return's other
 * sections, works out the taxes of two regimes and nets them into one debit or credit.
 * CreaQuadroLM gives the section framework four routines. Ripresa reads the tables, writes the
 * losses to the mask and keeps the credits, age and events in Stato; Calcolo copies the mask into
 * a TValoriLM, passes it to CalcolaLM with that kept state and writes back the amounts that
 * changed. CalcolaLM touches neither mask nor database, so credits in the result are as fresh as
 * the last complete Ripresa. Last year's advance and excess come in only when the user presses
 * their buttons.
 */
#include "sections/QuadroLM.h"

#include "computation/Y317RN.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibLookupMaschere.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace LocaliQuadroLM {
using namespace CampoLM;

namespace {

constexpr int IdResPerdite = 4;
constexpr int IdResCE = 10;
constexpr int IdResRL = 15;
constexpr int IdResRH3 = 26;
constexpr int IdResRF = 27;
constexpr int IdResDebiti = 28;
constexpr int IdResRG = 32;
constexpr int IdResRS = 34;
constexpr int IdResRX = 36;
constexpr int IdResCR = 42;
// The age is taken at this year, not at today's date, so the factor chosen by FattoreEta does not
// shift while the return is being worked on.
constexpr int AnnoRedditi = 2024;
// Revenue above this leaves the advantage regime.
constexpr double LimiteRicavi = 30000;
// The CR11 credit of the regime is capped at this amount.
constexpr double LimiteCreditoCR11 = 16000;
// The arrangement keeps at least this income.
constexpr double MinimoConcordato = 2000;
constexpr quint16 TastoCodiciAliquote = 119;
// The lookup, the browse button and the "not found" warning share this name, so the user is always
// pointed to the table that was searched.
const QString TabellaCoefficienti = QStringLiteral("tbgen_2025_pf_lm");

// The further credits the user types, each counted once in the total.
constexpr std::array CreditiIndicati{1142, 1143, 1144, 1202, 1204, 1206, 1208, 1210, 1212, 1218, 1220, 1222, 1224, 1226};

// Offered when the user enters a coefficient field. The list does not bind the calculation, which
// takes whatever whole number the field holds.
constexpr TCodiceElenco ElencoCoefficienti[] = {{"40", ""}, {"54", ""}, {"62", ""}, {"67", ""}, {"78", ""}, {"86", ""}};
constexpr TCodiceElenco ElencoTipi[] = {{"1", "Impresa"}, {"2", "Lavoro autonomo"}};
constexpr TCodiceElenco ElencoEventi[] = {{"1", "Maternità"}};
constexpr TCodiceElenco ElencoCessazione[] = {
    {"1", "Il contribuente ha modificato l’attività svolta nel corso del periodo concordatario rispetto a quella "
          "esercitata nel periodo d’imposta precedente il periodo stesso"},
    {"2", "Il contribuente ha cessato l’attività"},
    {"3", "Il contribuente ha superato il limite dei ricavi di 150.000 euro"},
    {"4", "Il contribuente si è trovato in presenza di circostanze eccezionali, elencate nell’art. 4 del decreto del "
          "Ministro dell’economia e delle finanze del 15 luglio 2024, che hanno comportato, nell’anno d’imposta 2024, "
          "la riduzione del reddito imponibile in misura eccedente il 30% rispetto a quelle oggetto di concordato "
          "(art. 30 del decreto)"},
};
constexpr TCodiceElenco ElencoDecadenza[] = {
    {"1", "A seguito di accertamento, nei periodi di imposta oggetto del concordato o in quello precedente, risulta "
          "l’esistenza di attività non dichiarate o l’inesistenza o l’indeducibilità di passività dichiarate, per un "
          "importo superiore al 30 per cento dei ricavi dichiarati, ovvero risultano commesse altre violazioni di non "
          "lieve entità"},
    {"2", "A seguito di modifica o integrazione della dichiarazione dei redditi ai sensi dell’art. 2, comma 8, del "
          "d.P.R. n. 322 del 1998, i dati e le informazioni dichiarate dal contribuente determinano una quantificazione "
          "diversa dei redditi o del valore della produzione netta rispetto a quelli in base ai quali è avvenuta "
          "l’accettazione della proposta di concordato"},
    {"3", "Sono indicati, nella dichiarazione dei redditi, dati non corrispondenti a quelli comunicati ai fini della "
          "definizione della proposta di concordato"},
    {"4", "Ricorre una delle ipotesi di cui all’art. 11 del decreto CPB ovvero vengono meno i requisiti di cui "
          "all’art. 10, comma 2, del medesimo decreto"},
    {"5", "È omesso il versamento delle somme dovute a seguito delle attività di cui all’art. 12, comma 2, decreto "
          "CPB"},
};

// The losses of previous years that go to the flat-rate regime, and the columns the ripresa
// copies into the fields (in field order).
const QStringList ColonnePerditeForfetario = {
    QStringLiteral("util_cm_02"), QStringLiteral("util_cm_03"), QStringLiteral("util_cm_04"),
    QStringLiteral("util_cm_05"), QStringLiteral("util_cm_06"), QStringLiteral("util_cm_07"),
    QStringLiteral("util_cm_xx"), QStringLiteral("xxutil_c_2"), QStringLiteral("xxutil_c_3"),
    QStringLiteral("xxutil_c_4"), QStringLiteral("xxutil_c_5"), QStringLiteral("xxutil_c_6"),
    QStringLiteral("xxutil_c_7"), QStringLiteral("xxutil_c_x"), QStringLiteral("util_m_07"),
    QStringLiteral("util_m_xx")};
// LeggiPerdite and Ripresa walk this table with the same index, and TLettureLM::Perdite takes its
// size from it, so a new pair here is read and written without further changes.
constexpr std::pair<const char*, int> ColonnePerditeCampi[] = {
    {"xxrf_i_02", Perdite02}, {"xxrf_i_03", Perdite03}, {"xxrf_i_04", Perdite04}, {"xxrf_i_05", Perdite05},
    {"xxrf_i_06", Perdite06}, {"xxrf_i_07", Perdite07}, {"xxrf_i_xx", PerditeIllimitate}};

// What the ripresa found; kept until the next one.
struct TStatoLM {
    // Replaced as a whole, and only after every table has been read. Calcolo uses it at each
    // recomputation; AzzeraStato empties it.
    TRipresaLM Ripresa;
} Stato;

// Rounds to zero decimals, that is to whole euros.
double Euro(double Valore) {
    return RoundAmount(0, ImportoFinito(Valore));
}
// Tests the text, not the amount: a field holding "0" counts as filled, one holding only spaces
// does not.
bool Pieno(int IdMask) {
    return !GetMaskString(IdMask).trimmed().isEmpty();
}

// ---- Ripresa ----

// What the sources hold, read in full before anything is written.
struct TLettureLM {
    // Empty when the personal record cannot be read or gives no positive age. This does not stop
    // the ripresa: it becomes -1 in the kept state and 0 in the calculation.
    std::optional<int> Eta;
    // The losses row: the flat-rate total and the columns of the fields.
    bool RigaPerdite = false;
    double TotalePerdite = 0;
    std::array<double, std::size(ColonnePerditeCampi)> Perdite{};
    TCreditiLM Crediti;
    int Eventi = 0;
};

// False means only that the query failed. A return with no losses row is a success and leaves the
// zeros of TLettureLM, so Ripresa then clears the loss fields. Both groups of columns are fetched
// in one query, and only the first row is used.
bool LeggiPerdite(TLettureLM& L) {
    QStringList colonne = ColonnePerditeForfetario;
    for (const auto& [colonna, idMask] : ColonnePerditeCampi)
        colonne << QLatin1String(colonna);
    bool riuscito = false;
    const TQueryAperta q = RigheDichiarazione(IdResPerdite, colonne, riuscito);
    if (!riuscito)
        return false;
    if (!q || q->IsEmpty())
        return true;
    q->First();
    L.RigaPerdite = true;
    for (const QString& c : ColonnePerditeForfetario)
        L.TotalePerdite += ValoreImporto(q->FieldByName(c)->Value());
    for (std::size_t i = 0; i < std::size(ColonnePerditeCampi); ++i)
        L.Perdite[i] = ValoreImporto(q->FieldByName(QLatin1String(ColonnePerditeCampi[i].first))->Value());
    return true;
}

// The sums of the columns over the return's rows of one source; false when it cannot be read.
bool Somme(int IdRes, const QStringList& Colonne, QList<double>& Valori) {
    return SommeDichiarazione(IdRes, Colonne, Valori);
}

// The sums come back in the order of the column names, and the formulas below address them by
// position: cr[3] is "cr11_5_10", rn[3] is "n28_10". New columns therefore belong at the end of a
// list. The chain stops at the first table that cannot be read, before C has been touched.
bool LeggiCrediti(TCreditiLM& C) {
    QList<double> cr, rn, ce, rh, rf, rg, rl, rs;
    const bool letti =
        Somme(IdResCR,
              {QStringLiteral("cr7_1"), QStringLiteral("cr7_2"), QStringLiteral("cr7_3"), QStringLiteral("cr11_5_10"),
               QStringLiteral("cr10_5_10"), QStringLiteral("cr10_5_11"), QStringLiteral("cr12_4_11"),
               QStringLiteral("cr12_5_11"), QStringLiteral("cr8_1")},
              cr) &&
        Somme(IdResRNSaldo,
              {QStringLiteral("n23"), QStringLiteral("n28_2"), QStringLiteral("n29_1"), QStringLiteral("n28_10"),
               QStringLiteral("n29_10"), QStringLiteral("n24_3_11"), QStringLiteral("n24_4_11"),
               QStringLiteral("n24_4_16"), QStringLiteral("n29_2")},
              rn) &&
        Somme(IdResCE, {QStringLiteral("ce026001")}, ce) &&
        Somme(IdResRH3, {QStringLiteral("h22"), QStringLiteral("h20_1"), QStringLiteral("h20")}, rh) &&
        Somme(IdResRF, {QStringLiteral("f55_2q_06"), QStringLiteral("f61_2q_05")}, rf) &&
        Somme(IdResRG, {QStringLiteral("f61_2q_06"), QStringLiteral("f61_2q_05")}, rg) &&
        Somme(IdResRL, {QStringLiteral("l4_08_6"), QStringLiteral("l4_08_5"), QStringLiteral("l4_08_9")}, rl) &&
        Somme(IdResRS,
              {QStringLiteral("rs19_10"), QStringLiteral("rs19_11"), QStringLiteral("rs20_10"),
               QStringLiteral("rs20_11")},
              rs);
    if (!letti)
        return false;
    double c16[6] = {}, c17[6] = {};
    recuperoCR31(16, c16[0], c16[1], c16[2], c16[3], c16[4], c16[5]);
    recuperoCR31(17, c17[0], c17[1], c17[2], c17[3], c17[4], c17[5]);
    // Each credit is what the source sections hold less the part taken by RN, and never below
    // zero. With 500 in the source and 700 in RN the result is 0; a -200 would eat into the other
    // credits in the total.
    const auto positivo = [](double v) { return std::max(ImportoFinito(v), 0.0); };
    C.A = positivo(cr[0] + cr[1] - cr[2] - rn[0]);
    C.B = positivo(ce[0] + rh[0] + rf[0] + rg[0] + rl[0] - rn[1]);
    // RF's own imputed credits (f61_2q_05) where the section's rule named B's column again: the
    // same source RN takes for its collected credits.
    C.C = positivo(rh[1] + rf[1] + rg[1] + rl[1] - rn[2]);
    // The same as capping the credit first and then removing RN's part. With 20000 in CR and 5000
    // in RN, the smaller of 15000 and 11000 gives 11000.
    C.D = positivo(std::min(cr[3] - rn[3], LimiteCreditoCR11 - rn[3]));
    C.E = positivo(cr[4] + cr[5] - rn[4]);
    C.F = positivo(cr[6] - cr[7] - rn[5]);
    C.G = positivo(c16[0] - c16[1] - rn[6]);
    C.H = positivo(c17[0] + c17[1] - c17[4] - rn[7]);
    C.I = positivo(cr[8] + rh[2] + rl[2] + rs[0] + rs[1] + rs[2] + rs[3] - rn[8]);
    return true;
}

// No row, a blank or a text that is not a number all give 0, which leaves EventiEccezionali
// untouched in the calculation.
bool LeggiEventi(int& Eventi) {
    QVariantList v;
    if (!PrimaRigaDichiarazione(IdResFrontespizio, {QStringLiteral("eventi2002")}, v))
        return false;
    Eventi = v.isEmpty() ? 0 : v.front().toString().trimmed().toInt();
    return true;
}

// AUdati is consulted only after the record of this taxpayer has been loaded. An age of zero or
// less is treated as unknown, as a missing birth date would be.
std::optional<int> EtaContribuente() {
    if (!GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale))
        return std::nullopt;
    const int eta = CalcolaEta(AUdati.Datanascita.trimmed(), AnnoRedditi);
    return eta > 0 ? std::optional<int>(eta) : std::nullopt;
}

// The age matters only to these amounts, so without any of them Ripresa does not bother the user
// about a missing birth date.
bool ConUlterioreImporto() {
    for (int k = 0; k < NumeroAttivita; ++k)
        if (GetMaskFloat(UlterioreImporto(k)) != 0)
            return true;
    return false;
}

// Reads every source first: a source that cannot be read leaves the section as it was (the
// database layer has said which table and why), and the calcolo works on the last ripresa's
// credits.
void Ripresa() {
    TLettureLM l;
    // Read outside the condition below because a missing age has a fallback, while a missing table
    // does not.
    l.Eta = EtaContribuente();
    if (!LeggiPerdite(l) || !LeggiCrediti(l.Crediti) || !LeggiEventi(l.Eventi))
        return;
    Stato.Ripresa = {l.Crediti, l.Eta.value_or(-1), l.Eventi};
    // One filled box of the three is enough. The total is written on each ripresa because Calcolo
    // may have cut the field down to the income; without a box it goes back to 0.
    const bool perditeAlForfetario = Pieno(PerditeForfetario1) || Pieno(PerditeForfetario2) || Pieno(PerditeForfetario3);
    ScriviImporto(PerditeForfetario, perditeAlForfetario ? l.TotalePerdite : 0);
    for (std::size_t i = 0; i < std::size(ColonnePerditeCampi); ++i)
        ScriviImporto(ColonnePerditeCampi[i].second, l.Perdite[i]);
    if (!l.Eta && ConUlterioreImporto())
        ViewMessaggioStr(QStringLiteral("Quadro LM: data di nascita del contribuente non indicata nell'anagrafica "
                                        "centrale: l'ulteriore importo delle attività è calcolato con il fattore 0,6"),
                         {}, mtInformation);
}

// ---- Calcolo ----

void ImpostaSezioni() {
    // Changes only how the sections are folded: both stay visible with their titles, whatever the
    // amounts. It runs at each Calcolo, so the folding follows what the user types.
    SetStatoSezioni({2}, GetMaskFloat(Ricavi) > 0 ? csCompressa : csEspansa, vsVisibile, tsTitoloVisibile);
    const bool forfetario = Pieno(PerditeForfetario1) || Pieno(PerditeForfetario2);
    SetStatoSezioni({1}, forfetario ? csCompressa : csEspansa, vsVisibile, tsTitoloVisibile);
}

// Takes one snapshot of the fields the calculation needs, so CalcolaLM works on consistent values
// and Calcolo can tell afterwards what changed.
TValoriLM LeggiMaschera() {
    TValoriLM v;
    for (const int id : CampiImportoLM())
        v[id] = GetMaskFloat(id);
    for (const int id : CampiTestoLM())
        if (Pieno(id))
            v.Compilati.insert(id);
    // Coefficients are kept as text in the mask and converted here. A blank or a text such as
    // "67,5" is not a whole number and becomes 0, so the revenue of that activity yields no
    // income.
    for (int k = 0; k < NumeroAttivita; ++k)
        v[Coefficiente(k)] = GetMaskString(Coefficiente(k)).trimmed().toInt();
    return v;
}

void Calcolo() {
    ImpostaSezioni();
    const TValoriLM prima = LeggiMaschera();
    const TValoriLM dopo = CalcolaLM(prima, Stato.Ripresa);
    // The only tick the calculation can change: it is removed when Impresa is ticked too.
    if (prima.Compilato(Autonomo) && !dopo.Compilato(Autonomo))
        SetMaskString(Autonomo, QString());
    // Coefficients are among the values but not in CampiImportoLM, so they are never written back
    // as amounts. An entry created during the calculation is compared with 0, which is what the
    // snapshot answers for a field it lacks; unchanged fields are not rewritten.
    for (const auto& [idMask, valore] : dopo.Importi)
        if (CampiImportoLM().count(idMask) && valore != prima[idMask])
            SetMaskFloat(idMask, valore);
}

// ---- Field handler ----

// The coefficient of the activity code just typed goes into the next field.
void CercaCoefficiente(int IdMask) {
    // A blank code or a failed query leaves the coefficient field as it is. A code with no match
    // also leaves it, but with a warning, so a coefficient typed by hand survives.
    const QString codice = GetMaskString(IdMask).trimmed();
    if (codice.isEmpty())
        return;
    int coefficiente = 0;
    if (!CoefficienteAttivita(codice, coefficiente))
        return;
    if (coefficiente == 0) {
        ViewMessaggio({QStringLiteral("Codice attività non trovato nella tabella dei coefficienti di redditività: ") +
                           codice,
                       QStringLiteral("Tabella: ") + TabellaCoefficienti},
                      {}, mtWarning);
        return;
    }
    // The coefficient's identifier is the code's plus one, the same layout IsCoefficiente relies
    // on.
    SetMaskString(IdMask + 1, QString::number(coefficiente));
}

// The code fields of the activities lie 5 identifiers apart. Starting from the first code, +5 is
// the next activity's code, while +1 is a coefficient and is rejected by the remainder test.
bool IsCodiceForfetario(int IdMask) {
    return IdMask >= CodiceForfetario(0) && IdMask <= CodiceForfetario(NumeroAttivita - 1) &&
           (IdMask - CodiceForfetario(0)) % 5 == 0;
}
bool IsCoefficiente(int IdMask) {
    return IsCodiceForfetario(IdMask - 1);
}
// Here the step between activities is 50, unlike the codes' 5.
bool IsTipoAttivita(int IdMask) {
    return IdMask >= TipoAttivita(0) && IdMask <= TipoAttivita(NumeroAttivita - 1) &&
           (IdMask - TipoAttivita(0)) % 50 == 0;
}

// Shows a notice on amounts that come from the losses table and loads the code list on coded
// fields. The notice case answers 1, the others 0, and GestioneCampo passes the answer on.
int Ingresso(int IdMask) {
    switch (IdMask) {
    case TotaleDedotto:
    case PerditeIllimitate:
    case Perdite02:
    case Perdite03:
    case Perdite04:
        DisplayInfoMask(true, QStringLiteral("Importo riportato dal prospetto perdite"));
        return 1;
    case CausaCessazione:
        CaricaElencoCodici(IdMask, ElencoCessazione);
        return 0;
    case CausaDecadenza:
        CaricaElencoCodici(IdMask, ElencoDecadenza);
        return 0;
    default:
        break;
    }
    // The event fields are the multiples of 10 in this range; the identifiers between them belong
    // to other fields and fall through to the later tests.
    if (IdMask >= Evento1 && IdMask <= Evento6 && IdMask % 10 == 0)
        CaricaElencoCodici(IdMask, ElencoEventi);
    else if (IsCoefficiente(IdMask))
        CaricaElencoCodici(IdMask, ElencoCoefficienti);
    else if (IsTipoAttivita(IdMask))
        CaricaElencoCodici(IdMask, ElencoTipi);
    return 0;
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    switch (Fase) {
    case fcIngresso:
        return Ingresso(IdMask);
    case fcUscita:
        // Informs without blocking: the value stays and the answer is 0 either way. Exactly 30000
        // gives no message, 30001 does.
        if (IdMask == Ricavi && GetMaskFloat(Ricavi) > LimiteRicavi)
            ViewMessaggio({QStringLiteral("Attenzione il quadro è riservato ai contribuenti che hanno conseguito ricavi "
                                          "ovvero hanno percepito compensi, ragguagliati ad anno, non superiori a "
                                          "30.000 euro;"),
                           QStringLiteral("N.B. fare riferimento alla normativa nel caso di superamento")},
                          {}, mtInformation);
        else if (IsCodiceForfetario(IdMask))
            CercaCoefficiente(IdMask);
        return 0;
    // The two amount buttons replace what the field holds, with 0 too when last year's archive has
    // nothing to give.
    case fcBottone:
        if (IsCodiceForfetario(IdMask))
            VediTabella(TabellaCoefficienti, QStringLiteral("Elenco"), IdMask, 1, 0);
        else if (IdMask == EccedenzaPrecedente)
            ScriviImporto(EccedenzaPrecedente, RiprendoEccedenzaCM());
        else if (IdMask == Acconti)
            ScriviImporto(Acconti, RiprendoAccontoCM());
        return 0;
    default:
        return 0;
    }
}

// Each button added here has its branch under fcBottone in GestioneCampo; one added without a
// branch would do nothing when pressed.
void Init() {
    AddMaskEditButton(Acconti, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa acconto"));
    AddMaskEditButton(EccedenzaPrecedente, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa eccedenza"));
    for (int k = 0; k < NumeroAttivita; ++k)
        AddMaskEditButton(CodiceForfetario(k), TastoCodiciAliquote, ImmagineBottone, QStringLiteral("Codici Aliquote"));
}

// The column of the return's own row in last year's table of IdRes; 0 when last year's archive,
// the table or the row is missing or cannot be read.
double RiprendiAnnoPrecedente(int IdRes, const QStringList& Colonne, const QString& Funzione) {
    // Whatever fails inside is reported under the caller's name and becomes 0, so opening an old
    // archive cannot interrupt work on the mask. A result of 0 thus does not tell "no amount" from
    // "not readable".
    try {
        if (NomeFileResAnnoPrecedente.isEmpty() || !EsisteFileTabella(NomeFileResAnnoPrecedente))
            return 0;
        const QString tabella = GetNomeTabellaDaIdRes(IdRes, 0, NomeFileResAnnoPrecedente);
        if (tabella.isEmpty() || !UniDB || !UniDB->EsisteTabella(tabella, false))
            return 0;
        const TQueryAperta q(EseguiQuery(SQLSelect(Colonne) + SQLFrom(tabella) +
                                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0,
                                                                  PrgConf.CurrDich.CodFiscEsteso))));
        if (!q || q->IsEmpty())
            return 0;
        q->First();
        double totale = 0;
        // The columns are added together: 100 in "x1_cm" and 150 in "x2_cm" come back as 250.
        for (const QString& c : Colonne)
            totale += ValoreImporto(q->FieldByName(c)->Value());
        return ImportoFinito(totale);
    } catch (...) {
        SegnalaEccezione(Funzione);
        return 0;
    }
}

TDescrittoreQuadro CreaQuadroLM() {
    TDescrittoreQuadro q;
    q.IdRes = IdResLM;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.2"), {IdResRNSaldo, IdResRX}, 12}};
    q.NumeroDispatcher = 137;
    q.CodiceQuadroImpresa = QStringLiteral("LM");
    // Without this, credits read for one return would still be in memory when the state is meant
    // to start afresh.
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.Init = Init;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    return q;
}

} // namespace
} // namespace LocaliQuadroLM

// Reading a field that was never stored gives 0 and adds no entry, so a constant snapshot can be
// queried for any field.
double TValoriLM::operator[](int IdMask) const {
    const auto i = Importi.find(IdMask);
    return i == Importi.end() ? 0 : ImportoFinito(i->second);
}

// Decides both what LeggiMaschera reads and what Calcolo may write. An amount used in CalcolaLM
// but absent here would be read as 0, and its result would never reach the mask. Coefficients are
// left out because they are handled as text.
const std::set<int>& CampiImportoLM() {
    using namespace LocaliQuadroLM;
    static const std::set<int> campi = [] {
        std::set<int> c = {Ricavi,          Costi,           Differenza,      Componente1,     Componente2,
                           Componente3,     Componente4,     Dedotto,         Reddito,         PerditeDisponibili,
                           PerditeUtilizzate, RedditoNetto,  Dedotto1,        Dedotto2,        TotaleDedotto,
                           Imponibile,      ImpostaVantaggio, CreditoEstero,  CreditoFondi,    CreditoSocieta,
                           CreditoCR11,     AltriCrediti,    CreditoCR10,     CreditoCR12,     CreditoCodice16,
                           CreditoCodice17, TotaleCrediti,   ImpostaNetta,    ImportoDedotto,  EccedenzaPrecedente,
                           ImportoAggiunto, EventiEccezionali, Acconti,       Debito,          Credito,
                           Perdita,         PerditeResidue,  RedditoLordo,    Contributi,      ContributiUtilizzati,
                           RedditoNettoForfetario, PerditeForfetario, ImponibileForfetario, ImpostaConcordato,
                           ImpostaForfetario, RedditoConcordato, RedditoConfronto, Incremento, RedditoRilevante,
                           SenzaConcordato};
        c.insert(CreditiIndicati.begin(), CreditiIndicati.end());
        for (int k = 0; k < NumeroAttivita; ++k)
            c.insert({RicaviForfetario(k), UlterioreImporto(k), RedditoForfetario(k)});
        return c;
    }();
    return campi;
}

// Only whether these are filled matters to CalcolaLM. The loss boxes are missing on purpose of
// use: Ripresa and ImpostaSezioni read them straight from the mask.
const std::set<int>& CampiTestoLM() {
    using namespace LocaliQuadroLM;
    static const std::set<int> campi = {Impresa, Autonomo, AliquoteRidotte, SenzaConcordatoIndicato};
    return campi;
}

// The higher factor starts at 35 itself: an amount of 1000 counts 600 at 34 and 750 at 35.
double FattoreEta(int Eta) {
    return Eta < 35 ? 0.6 : 0.75;
}

// Works on a copy, in an order that matters: first the 5% regime, then the income of each
// activity, the arrangement, the deductions, and last the credits and balance that join both
// regimes. For one activity, coefficient 78 on revenue of 20000 gives 15600; a further amount of
// 1000 at age 30 adds 600, for 16200.
TValoriLM CalcolaLM(const TValoriLM& Valori, const TRipresaLM& Ripresa) {
    using namespace LocaliQuadroLM;
    TValoriLM v = Valori;
    for (auto& [idMask, valore] : v.Importi)
        valore = ImportoFinito(valore);
    // Each result as its field stores it, so that the later steps read the stored value.
    const auto scrivi = [&v](int IdMask, double Valore) { v[IdMask] = Euro(Valore); };

    // The two ticks exclude each other, and Impresa wins when both are present.
    if (v.Compilato(Impresa))
        v.Compilati.erase(Autonomo);
    scrivi(Differenza, std::max(v[Ricavi] - v[Costi], 0.0));
    // Dedotto is raised to the sum of its components but not lowered to it: with components of
    // 500, a typed 400 becomes 500 and a typed 800 stays.
    const double componenti = v[Componente1] + v[Componente2] + v[Componente3] + v[Componente4];
    if (componenti > v[Dedotto])
        scrivi(Dedotto, componenti);
    scrivi(Reddito, v[Differenza] - v[Dedotto]);
    // Losses are used only up to the income: with 5000 available and an income of 3000, 3000 are
    // used and the net is 0. A negative income would make the used amount negative, hence the
    // floor at 0 when it is written.
    double usate = v[PerditeDisponibili];
    if (v[Reddito] < usate && v[PerditeDisponibili] > 0)
        usate = v[Reddito];
    scrivi(PerditeUtilizzate, std::max(usate, 0.0));
    scrivi(RedditoNetto, v[Reddito] > 0 ? v[Reddito] - v[PerditeUtilizzate] : 0);
    scrivi(TotaleDedotto, v[Dedotto1] + v[Dedotto2]);
    // May go below zero when the deductions exceed the net income; only the tax on the next line
    // is held at 0.
    scrivi(Imponibile, v[RedditoNetto] - v[TotaleDedotto]);
    scrivi(ImpostaVantaggio, std::max(v[Imponibile] * 0.05, 0.0));

    // An unknown age counts as 0, the factor of the youngest: the ripresa has said so.
    for (int k = 0; k < NumeroAttivita; ++k)
        scrivi(RedditoForfetario(k), std::trunc(v[Coefficiente(k)]) * v[RicaviForfetario(k)] / 100 +
                                         v[UlterioreImporto(k)] * FattoreEta(std::max(Ripresa.Eta, 0)));

    // The part of the arranged income above the comparison income, taxed separately below. With
    // 20000 against 15000 it is 5000; with 15000 against 20000 it is 0.
    scrivi(Incremento, std::max(v[RedditoConcordato] - v[RedditoConfronto], 0.0));
    // The increase counts towards the 2000 floor. With 1500 arranged and 1000 for comparison, the
    // increase is 500 and the floor left is 1500; the remaining income of 1000 is then raised to
    // 1500, so the two parts together make 2000.
    const double minimo = std::max(MinimoConcordato - v[Incremento], 0.0);
    if (v[RedditoConcordato] != 0 || v[RedditoConfronto] != 0 || v[Incremento] != 0) {
        const double rilevante = v[RedditoConcordato] - v[Incremento];
        scrivi(RedditoRilevante, rilevante >= minimo ? rilevante : minimo);
    }
    // Adds the incomes already rounded, so the total agrees with the rows shown on the mask.
    double lordo = 0;
    for (int k = 0; k < NumeroAttivita; ++k)
        lordo += v[RedditoForfetario(k)];
    scrivi(RedditoLordo, lordo);

    // A RedditoRilevante already on the mask is enough by itself to choose the arrangement's
    // branch.
    const bool concordato = v[RedditoConcordato] != 0 || v[RedditoConfronto] != 0 || v[Incremento] != 0 ||
                            v[RedditoRilevante] != 0;
    double senzaConcordato = 0;
    if (!concordato) {
        // Contributions cannot exceed the income: 12000 against 10000 uses 10000, and the 2000
        // left over end up in PerditeResidue. The losses are then cut to the net income in the
        // same way, so the taxable amount does not go negative.
        scrivi(ContributiUtilizzati, std::min(v[Contributi], v[RedditoLordo]));
        scrivi(RedditoNettoForfetario, std::max(v[RedditoLordo] - v[ContributiUtilizzati], 0.0));
        if (v[RedditoNettoForfetario] < v[PerditeForfetario])
            scrivi(PerditeForfetario, v[RedditoNettoForfetario]);
    } else {
        // Contributions and losses may lower the income only down to the floor. With a relevant
        // income of 10000, a floor of 2000 and contributions of 3000, the net is 7000; losses of
        // 6000 are then cut to 5000, leaving 2000 taxable.
        scrivi(ContributiUtilizzati, std::min(v[Contributi], v[RedditoRilevante] - minimo));
        scrivi(RedditoNettoForfetario, std::max(v[RedditoRilevante] - v[ContributiUtilizzati], 0.0));
        // A parallel figure: what the gross income would leave after the same contributions if the
        // arrangement did not apply. It stays 0 in the other branch.
        senzaConcordato = std::max(v[RedditoLordo] - v[ContributiUtilizzati], 0.0);
        if (v[PerditeForfetario] > v[RedditoNettoForfetario] - minimo)
            scrivi(PerditeForfetario, v[RedditoNettoForfetario] - minimo);
        // When the net income is below the floor the cap above is negative, and a negative loss
        // would increase the taxable income.
        scrivi(PerditeForfetario, std::max(v[PerditeForfetario], 0.0));
    }
    scrivi(ImponibileForfetario, v[RedditoNettoForfetario] - v[PerditeForfetario]);
    // A figure the user has marked as indicated is kept; otherwise it is recomputed with the
    // losses as just capped, so this must follow both branches.
    if (!v.Compilato(SenzaConcordatoIndicato))
        scrivi(SenzaConcordato, std::max(senzaConcordato - v[PerditeForfetario], 0.0));
    // The tick lowers both rates: an increase of 5000 pays 150 instead of 500, a taxable income of
    // 20000 pays 1000 instead of 3000. ImpostaConcordato is not part of ImpostaNetta below.
    const bool ridotte = v.Compilato(AliquoteRidotte);
    scrivi(ImpostaConcordato, v[Incremento] * (ridotte ? 0.03 : 0.1));
    scrivi(ImpostaForfetario, v[ImponibileForfetario] * (ridotte ? 0.05 : 0.15));

    const TCreditiLM& c = Ripresa.Crediti;
    const std::pair<int, double> crediti[] = {{CreditoEstero, c.A}, {CreditoFondi, c.B},    {CreditoSocieta, c.C},
                                              {CreditoCR11, c.D},   {AltriCrediti, c.I},    {CreditoCR10, c.E},
                                              {CreditoCR12, c.F},   {CreditoCodice16, c.G}, {CreditoCodice17, c.H}};
    double totale = 0;
    for (const auto& [idMask, credito] : crediti) {
        scrivi(idMask, credito);
        // Adds the stored value, not the credit as read: two credits of 10.4 count 10 each and
        // total 20, as the mask shows, and not 21.
        totale += v[idMask];
    }
    for (const int idMask : CreditiIndicati)
        totale += v[idMask];
    scrivi(TotaleCrediti, totale);
    // Not held at zero: credits above the tax make it negative, and the excess passes into the
    // balance and from there to Credito.
    scrivi(ImpostaNetta, v[ImpostaVantaggio] + v[ImpostaForfetario] - v[TotaleCrediti] - v[ImportoDedotto]);
    // With a net tax of 2500, a previous excess of 400 and advances of 2600 the balance is -500,
    // so Debito is 0 and Credito 500. At most one of the two is ever above zero.
    const double saldo = v[ImpostaNetta] - v[EccedenzaPrecedente] + v[ImportoAggiunto] - v[Acconti];
    scrivi(Debito, saldo > 0 ? saldo : 0);
    scrivi(Credito, saldo > 0 ? 0 : -saldo);
    if (Ripresa.Eventi > 0)
        scrivi(EventiEccezionali, 0);
    // The counterpart of Differenza: costs above revenue appear here, while Differenza stays at 0.
    scrivi(Perdita, std::max(v[Costi] - v[Ricavi], 0.0));
    // Joins what was left unused on both sides: 5000 of losses with 3000 used and 12000 of
    // contributions with 10000 used leave 4000.
    scrivi(PerditeResidue,
           std::max((v[PerditeDisponibili] - v[PerditeUtilizzate]) + (v[Contributi] - v[ContributiUtilizzati]), 0.0));
    return v;
}

// The result tells whether the question could be answered, not whether a coefficient exists: false
// only for a failed query, true with 0 for a malformed code or one without a match.
// CercaCoefficiente warns only in the second case.
bool CoefficienteAttivita(const QString& Codice, int& Coefficiente) {
    using namespace LocaliQuadroLM;
    Coefficiente = 0;
    // Two digits, then up to two groups of a dot and one or two digits: "47.81.01" passes, "4781"
    // does not. It also ensures that the loop below yields at least the two-digit prefix, so the
    // query is never left without a condition.
    static const QRegularExpression formato(QStringLiteral("^\\d{2}(\\.\\d{1,2}){0,2}$"));
    const QString codice = Codice.trimmed();
    if (!formato.match(codice).hasMatch())
        return true;
    // The code and each shorter prefix that is still a code ("47.81.01", "47.81.0", "47.81", ...).
    QString condizione;
    for (QString prefisso = codice; prefisso.size() >= 2; prefisso.chop(1)) {
        // Cutting "47.81" twice leaves "47.", which is not a code.
        if (prefisso.endsWith(u'.'))
            continue;
        const QString confronto = SQLConfrontoStr(QStringLiteral("key1"), 0, prefisso);
        condizione += condizione.isEmpty() ? SQLWhere(confronto) : SQLOr(confronto);
    }
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key1"), QStringLiteral("aliquota")}) +
                                     SQLFrom(TabellaCoefficienti) + condizione));
    if (!q)
        return false;
    qsizetype lunghezza = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString chiave = q->FieldByName(QStringLiteral("key1"))->AsString().trimmed();
        // The most specific key wins whatever order the rows arrive in: with "47" and "47.81" both
        // present, "47.81" gives the coefficient. Two different keys of equal length cannot both
        // match, as both are prefixes of one code.
        if (chiave.size() > lunghezza) {
            lunghezza = chiave.size();
            Coefficiente = q->FieldByName(QStringLiteral("aliquota"))->AsInteger();
        }
    }
    return true;
}

const TDescrittoreQuadro& QuadroLM() {
    using namespace LocaliQuadroLM;
    // Built at the first call and kept for the whole run, so the reference stays valid and opening
    // and recalculation share one descriptor.
    static const TDescrittoreQuadro quadro = CreaQuadroLM();
    return quadro;
}

bool ApriQuadroLM() {
    return ApriQuadro(QuadroLM());
}

bool RicalcolaQuadroLM() {
    return RicalcolaQuadro(QuadroLM());
}

double RiprendoAccontoCM() {
    using namespace LocaliQuadroLM;
    // Both advance columns of last year's debts row, added together.
    return RiprendiAnnoPrecedente(IdResDebiti, {QStringLiteral("x1_cm"), QStringLiteral("x2_cm")},
                                  QStringLiteral("RiprendoAccontoCM"));
}

double RiprendoEccedenzaCM() {
    using namespace LocaliQuadroLM;
    return RiprendiAnnoPrecedente(IdResRX, {QStringLiteral("rx031005")}, QStringLiteral("RiprendoEccedenzaCM"));
}
