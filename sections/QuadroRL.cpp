/*
 * Computes the totals of the RL mask and answers its events: capital income, other income with its
 * expenses, amateur sports payments split into bands, and receipts that enjoy a flat deduction.
 * DescrittoreQuadroRL hands the framework a descriptor whose callbacks are the functions below,
 * and ApriQuadroRL opens the section with it. The mask itself is the working store: a calculation
 * writes a total with ScriviImporto and later steps read it back with F, so the order of the
 * statements matters. The only state kept outside the mask is DataNascita, which Ripresa loads and
 * the flat deduction reads, so Calcolo relies on Ripresa having run for the current taxpayer.
 */
#include "sections/QuadroRL.h"

#include "framework/LibUtils.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>

namespace LocaliQuadroRL {
using namespace CampiRL;

namespace {

// The lists of the coded fields.
constexpr TCodiceElenco ElencoOrigineUtili[] = {
    {"1", "in caso di utili e di altri proventi equiparati di natura qualificata corrisposti da imprese residenti in Italia ovvero residenti in Stati aventi un regime fiscale non privilegiato formatisi con utili prodotti fino all’esercizio in corso al 31 dicembre 2007; "},
    {"2", "in caso di utili e di altri proventi equiparati di natura qualificata provenienti da imprese residenti o domiciliate in Stati o territori aventi un regime fiscale privilegiato. Si considerano provenienti da società residenti in Stati o territori a regime privilegiato gli utili relativi al possesso di partecipazioni dirette in tali società o di partecipazioni di controllo anche di fatto, diretto o indiretto, in altre società residenti all’estero che conseguono utili dalla partecipazione in società residenti in Stati o territori a regime privilegiato e nei limiti di tali utili (art. 47, comma 4, del TUIR, come modificato dall’art. 3, comma 1, lett. a), del d.lgs. 14 settembre 2015, n. 147); "},
    {"3", "in caso di utili e di altri proventi equiparati corrisposti da imprese residenti o domiciliate in Stati o territori aventi un regime fiscale privilegiato provenienti da partecipazioni non qualificate i cui titoli non sono negoziati in mercati regolamentati. Si ricorda che in caso di utili e di altri proventi che andrebbero indicati con il codice 3, ma per i quali è stato rilasciato parere favorevole dall’Agenzia delle Entrate a seguito di interpello proposto ai sensi dell’art. 167, comma 5, lett. b), del TUIR, tali importi dovranno essere indicati nella sezione V del quadro RM; "},
    {"4", "in caso di utili e di altri proventi che andrebbero indicati con il codice 2, ma per i quali è stato rilasciato parere favorevole dall’Agenzia delle Entrate a seguito di interpello proposto ai sensi dell’art. 167, comma 5, lett. b), del TUIR; "},
    {"5", "in caso di utile e di altri proventi equiparati corrisposti da imprese residenti in Italia ovvero residenti in Stati aventi un regime fiscale non privilegiato formatisi con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2007 e fino all’esercizio in corso al 31 dicembre 2016; "},
    {"6", "in caso di utili e di altri proventi che andrebbero indicati con il codice 2, ma per i quali è stato rilasciato parere favorevole dall’Agenzia delle Entrate a seguito di interpello proposto ai sensi dell’art. 167, comma 5 del TUIR, prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2007 e fino all’esercizio in corso al 31 dicembre 2016"},
    {"7", "in caso di utili e di altri proventi, che andrebbero indicati con il codice 2, per i quali il contribuente intenda far valere la sussistenza delle condizioni indicate nella lettera c) del comma 1 dell’art. 87 del TUIR qualora non abbia presentato l’istanza di interpello prevista dalla lettera b) del comma 5 dell’art. 167 del TUIR ovvero, avendola presentata, non abbia ricevuto risposta favorevole, formatisi con utili prodotti fino all’esercizio in corso al 31 dicembre 2007"},
    {"8", "in caso di utili e di altri proventi, che andrebbero indicati con il codice 2, per i quali il contribuente intenda far valere la sussistenza delle condizioni indicate nella lettera c) del comma 1 dell’art. 87 del TUIR qualora non abbia presentato l’istanza di interpello prevista dalla lettera b) del comma 5 dell’art, 167 del TUIR ovvero, avendola presentata, non abbia ricevuto risposta favorevole, formatisi con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2007 e fino all’esercizio in corso al 31 dicembre 2016"},
    {"9", "in caso di utili e di altri proventi equiparati corrisposti da imprese residenti in Italia ovvero residenti in Stati aventi un regime fiscale non privilegiato, formatisi con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2016"},
    {"10", "in caso di utili e di altri proventi che andrebbero indicati con il codice 2, ma per i quali è stato rilasciato parere favorevole dall’Agenzia delle entrate a seguito di interpello proposto ai sensi dell’art. 167, comma 5, lett. b) del TUIR, formatisi con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2016"},
    {"11", "in caso di utili e di altri proventi, che andrebbero indicati con il codice 2, per i quali il contribuente intenda far valere la sussistenza delle condizioni indicate nella lettera c) del comma 1 dell’art. 87 del TUIR qualora non abbia presentato l’istanza di interpello prevista dalla lettera b) del comma 5 dell’art, 167 del TUIR ovvero, avendola presentata, non abbia ricevuto risposta favorevole, formatisi con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2016"},
};

// Offered on entry to CodiceAltriCapitale. The calculations here do not look at the chosen code,
// so a change to this table alters the choices but no total.
constexpr TCodiceElenco ElencoAltriCapitale[] = {
    {"1", "in caso di interessi e di altri proventi derivanti da capitali dati a mutuo e da altri contratti (depositi e conti correnti diversi da quelli bancari e postali) compresa la differenza tra la somma percepita alla scadenza e quella data a mutuo o in deposito ovvero in conto corrente. Al riguardo, si precisa che tali interessi si presumono percepiti, salvo prova contraria, alle scadenze e nella misura pattuita e che, nel caso in cui le scadenze non risultano stabilite per iscritto, gli interessi si presumono percepiti per l’ammontare maturato nel periodo d’imposta. Se la misura degli interessi non è determinata per iscritto, gli interessi devono essere calcolati al saggio legale; "},
    {"2", "in caso di rendite perpetue dovute a titolo di corrispettivo per il trasferimento di un immobile o per la cessione di un capitale, oppure imposte quali oneri al donatario (art. 1861 c.c.) e di prestazioni annue perpetue a qualsiasi titolo dovute, anche se disposte per testamento (art. 1869 c.c.); "},
    {"3", "in caso di compensi percepiti per la prestazione di garanzie personali (fideiussioni) o reali (pegni o ipoteche) assunte in favore di terzi; "},
    {"4", "in caso di proventi derivanti da organismi d’investimento collettivo in valori mobiliari di diritto estero non conformi alla direttiva comunitaria 2009/65/CE, diversi da quelli il cui gestore sia assoggettato a forme di vigilanza nei Paesi esteri nel quale è istituito, istituiti negli Stati membri dell’Unione europea e negli Stati aderenti all’Accordo sullo Spazio economico europeo che sono inclusi nella lista di cui al decreto ministeriale 4 settembre 1996 e successive modificazioni ed integrazioni. Va utilizzato il codice 4 anche in caso di proventi derivanti da organismi d’investimento collettivo in valori mobiliari di diritto estero situati istituiti in paesi diversi da quelli appena citati; "},
    {"5", "in caso di altri interessi, esclusi quelli aventi natura compensativa, diversi da quelli sopra indicati ed ogni altro provento in misura definita derivante dall’impiego di capitale, nonché degli altri proventi derivanti da altri rapporti aventi per oggetto l’impiego del capitale esclusi i rapporti attraverso cui possono essere realizzati differenziali positivi e negativi in dipendenza di un evento incerto, nonché dei proventi derivanti da operazioni di riporto e pronti contro termine su titoli che concorrono a formare il reddito complessivo del contribuente, ovvero dei proventi derivanti dal mutuo di titoli garantito che concorrono a formare il reddito complessivo del contribuente. Con questo codice vanno, altresì, indicati gli interessi di mora e per dilazione di pagamento relativi a redditi di capitale; "},
    {"6", "in caso di proventi conseguiti in sostituzione dei redditi di capitale, anche per effetto della cessione dei relativi crediti, e delle indennità conseguite, anche in forma assicurativa, a titolo di risarcimento di danni consistenti nella perdita dei redditi stessi; "},
    {"7", "in caso di utili derivanti da contratti di associazione in partecipazione e cointeressenza di cui all’art. 44, c. 1 lett. f), del TUIR se dedotti dall’associante in base alle norme del TUIR vigenti anteriormente alla riforma dell’imposizione sul reddito delle società di cui al D.Lgs. n. 344 del 2003. "},
    {"8", "in caso di redditi derivanti dalla partecipazione a fondi immobiliari anche di diritto estero (art. 13 del d.lgs. 4 marzo 2014, n. 44) imputati per trasparenza ai partecipanti ai sensi dell’art. 32, comma 3-bis, del decreto legge 31 maggio n. 78, come modificato dall’art. 8 del decreto legge 13 maggio 2011, n. 70, e dalla partecipazione a società di investimento a capitale fisso (SICAF) che investono in beni immobili nelle misure indicate dalle disposizioni civilistiche (art. 9 del d.lgs. 4 marzo 2014, n. 44), qualora i partecipanti possiedano quote di partecipazione in misura superiore al 5 per cento del patrimonio del fondo o della società al termine del periodo d’imposta o, se inferiore, al termine del periodo di gestione del fondo. "},
    {"9", "in caso di redditi corrisposti a residenti italiani da trust e istituti aventi analogo contenuto, stabiliti in stati o territori che, con riferimento al trattamento dei redditi prodotti dal trust, si considerano a fiscalità privilegiata ai sensi dell’art. 47-bis del tuir, anche qualora i percipienti residenti non possano essere considerati beneficiari individuati ai sensi dell’art. 73 del tuir (art. 44, comma 1, lett. g-sexies, del tuir)"},
};

// These codes are also compared as literals in CalcolaRedditiDiversi, where "1" sends the amount
// to Cedolare21 and "2" to Cedolare26. A code added or renumbered here needs a matching branch
// there.
constexpr TCodiceElenco ElencoCedolare[] = {
    {"1", "Cedolare secca al 21%"},
    {"2", "Cedolare secca al 26%"},
};

// One table shared by five code fields; GestioneCampo loads it for each of them, so an entry added
// here appears in all five.
constexpr TCodiceElenco ElencoCampione[] = {
    {"5", "Corrispettivi percepiti in euro a campione d’italia"},
};

// Code "5" repeats the entry of ElencoCampione, because the self-employment field loads this table
// in place of that one and must still offer it.
constexpr TCodiceElenco ElencoLezioniPrivate[] = {
    {"5", "Corrispettivi percepiti in euro a campione d’italia"},
    {"6", "Compensi per attività di lezioni private e ripetizioni, non esercitata abitualmente, svolta dai docenti titolari di cattedre nelle scuole di ogni ordine e grado, per cui gli stessi optano per la tassazione ordinaria"},
    {"7", "Compensi per attività di lezioni private e ripetizioni, non esercitata abitualmente, svolta dai docenti titolari di cattedre nelle scuole di ogni ordine e grado, per cui gli stessi optano per la tassazione ordinaria, percepiti in euro a campione d’italia"},
};

// Kind "1" is the one that CalcolaCompensiForfetari tests for the additional deduction; kind "2"
// leaves the deduction as it is.
constexpr TCodiceElenco ElencoCompensiProtesti[] = {
    {"1", "Compensi lordi derivanti dall’attività di levata dei protesti esercitata dai segretari comunali"},
    {"2", "Indennità in denaro o in natura percepite nel periodo di imposta dai giudici onorari di pace e dai vice procuratori onorari"},
};
// The fields whose amounts may be itemized, in the order their buttons are refreshed.
const QList<int> CampiConDistinta = {101, 104, 109, 111, 1116, 113, 115, 117, 119, 124, 126,
                                     128, 108, 110, 1114, 112, 114, 116, 118, 120, 1121, 121,
                                     122, 123, 125, 127, 1128, 132, 202, 450, 451, 452};

// Tells GestioneCampo which fields to pass on to the itemization handler. It must cover every
// entry of CampiConDistinta, and it is wider than that list: 102, 105 and 130 are accepted here
// although their buttons are not refreshed by Ripresa.
bool HaDistinta(int IdMask) {
    // The range takes in both incomes and expenses from 108 to 128; the list adds the fields
    // numbered outside it.
    return (IdMask >= 108 && IdMask <= 128) ||
           QList<int>{101, 102, 104, 105, 130, 132, 202, 450, 451, 452, 1114, 1116, 1121, 1128}.contains(IdMask);
}

// The addends of TotaleRedditi. ImportoCedolare is added separately, and only when no flat tax
// code is chosen.
const QList<int> RedditiDiversi = {108, 110, 1114, 112, 114, 116, 118, 120, 121, 122, 123, 125, 127, 1128, 1121};
// The addends of TotaleSpese. SpeseCedolare is one of them, so its final value has to be written
// before this list is summed.
const QList<int> SpeseRedditiDiversi = {109, 111, 1116, 113, 115, 117, 119, SpeseCedolare, 124, 126, 128, 1129};
// The addends of TotaleCompensi, from which the flat deduction and the share of the allowance are
// then taken.
const QList<int> CompensiConDeduzione = {450, 451, 452, 4524, 4526, 4528, 4530};

// The band of amateur sports payments under final withholding ends at the law's 40,000,000 lire
// (20,658.2759... euro), which rounds to 20,658.28, not 20,658.27.
constexpr double LimiteRitenutaImposta = 20658.28;
// The two limits are widths laid one on top of the other: the first 10,000 are exempt, the next
// 20,658.28 bear the final withholding, so ordinary taxation starts above 30,658.28.
constexpr double LimiteEsente = 10000;
constexpr double AliquotaRitenutaImposta = 0.23;
// The flat deduction of section IV: 25 %, 40 % for a taxpayer born after 1989; 15 % more of the
// protest and honorary judges' receipts of kind "1".
constexpr double DeduzioneOrdinaria = 0.25;
constexpr double DeduzioneGiovani = 0.4;
constexpr double DeduzioneProtesti = 0.15;

// The birth date the ripresa found in the taxpayer's registry card; empty without a card.
QString DataNascita;

// Reads the value the mask holds now, including one written a moment earlier by the same
// calculation.
double F(int IdMask) {
    return GetMaskFloat(IdMask);
}
// Adds the current mask values of the listed fields; an empty list gives 0, and a field listed
// twice would count twice.
double Somma(const QList<int>& Campi) {
    double s = 0;
    for (const int c : Campi)
        s += F(c);
    return s;
}

void Init() {
    SetMaskVisible({IdMaskCollegamentoDistinte}, false);
}

// Prepares what the calculations and the buttons need for the taxpayer being shown.
void Ripresa() {
    // Cleared first, so that a taxpayer without a registry card does not inherit the birth date,
    // and with it the deduction rate, of the one shown before.
    DataNascita.clear();
    // A successful lookup leaves the card in the shared AUdati, so the date is copied at once into
    // this section's own variable.
    if (GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale))
        DataNascita = AUdati.Datanascita;
    AggiornaBottoniDistinte(CampiConDistinta);
}

// Totals capital income and other income. The flat tax code decides where ImportoCedolare goes.
// With 1,000 of other income, 400 in ImportoCedolare, 500 of related expenses and 300 of other
// expenses, no code gives income 1,400, expenses 400 + 300 and a net of 700; code "1" gives income
// 1,000, Cedolare21 400, expenses 300 and again a net of 700.
void CalcolaRedditiDiversi() {
    ScriviImporto(TotaleCapitale, F(Utili) + F(AltriCapitale));
    ScriviImporto(TotaleRitenuteCapitale, F(RitenuteUtili) + F(RitenuteAltriCapitale));
    // Rebuilt from the single fields at each run, so the addition made below for the ordinary case
    // does not pile up when the calculation is repeated.
    ScriviImporto(TotaleRedditi, Somma(RedditiDiversi));
    const QString cedolare = GetMaskString(CodiceCedolare);
    if (cedolare.isEmpty()) {
        // Without the flat tax the amount is ordinary income.
        ScriviImporto(TotaleRedditi, F(TotaleRedditi) + F(ImportoCedolare));
        // Both rate fields are emptied, otherwise removing the code would leave the amount under
        // the old rate as well as in the ordinary income.
        ScriviImporto(Cedolare21, 0);
        ScriviImporto(Cedolare26, 0);
    } else {
        // Expenses are not deductible against the flat tax, so any amount typed before the code
        // was chosen is wiped.
        ScriviImporto(SpeseCedolare, 0);
        if (cedolare == QLatin1String("1")) {
            // One rate field is filled and the other zeroed, so that switching from one code to
            // the other never leaves the amount in both.
            ScriviImporto(Cedolare21, F(ImportoCedolare));
            ScriviImporto(Cedolare26, 0);
        } else if (cedolare == QLatin1String("2")) {
            ScriviImporto(Cedolare21, 0);
            ScriviImporto(Cedolare26, F(ImportoCedolare));
        }
    }
    // Expenses may cancel the related income but not exceed it: 500 against an income of 400
    // becomes 400.
    if (F(ImportoCedolare) < F(SpeseCedolare))
        ScriviImporto(SpeseCedolare, F(ImportoCedolare));
    // Must follow the steps above, since the sum includes SpeseCedolare after it has been wiped or
    // capped.
    ScriviImporto(TotaleSpese, Somma(SpeseRedditiDiversi));
    // A loss is not carried: income of 1,000 with expenses of 1,300 gives 0, not -300.
    ScriviImporto(RedditoNetto, std::max(F(TotaleRedditi) - F(TotaleSpese), 0.0));
}

void CalcolaSportivi() {
    ScriviImporto(ParteEsente, std::min(F(CompensiSportivi), LimiteEsente));
    // No floor at zero is needed, because the exempt part is never larger than the payments it is
    // taken from.
    ScriviImporto(ParteRitenutaImposta, std::min(LimiteRitenutaImposta, F(CompensiSportivi) - F(ParteEsente)));
    ScriviImporto(ParteImponibile, F(CompensiSportivi) - F(ParteEsente) - F(ParteRitenutaImposta));
    // The tax due on the middle band alone: a full band of 20,658.28 gives about 4,751.40.
    ScriviImporto(RitenutaImposta, F(ParteRitenutaImposta) * AliquotaRitenutaImposta);
    // Only the withholding beyond the final tax can be set off. With 5,000 withheld and 4,751.40
    // of final tax, 248.60 remains; with less withheld than due, the result is 0.
    ScriviImporto(RitenuteScomputo, std::max(F(RitenuteOperate) - F(RitenutaImposta), 0.0));
    ScriviImporto(ImponibileCollaborazioni, std::max(F(CompensiCollaborazioni) - F(DeduzioneCollaborazioni), 0.0));
    ScriviImporto(ImponibileAltriCompensi, std::max(F(AltriCompensi) - F(DeduzioneAltriCompensi), 0.0));
    // The summary lines repeat the bands.
    const std::pair<int, int> Copie[] = {{RiepilogoRitenutaImposta, ParteRitenutaImposta},
                                         {RiepilogoImponibile, ParteImponibile},
                                         {RiepilogoRitenute, RitenuteOperate},
                                         {RiepilogoScomputo, RitenuteScomputo},
                                         {RiepilogoCollaborazioni, CompensiCollaborazioni},
                                         {RiepilogoImponibileCollaborazioni, ImponibileCollaborazioni},
                                         {RiepilogoAltriCompensi, AltriCompensi},
                                         {RiepilogoImponibileAltriCompensi, ImponibileAltriCompensi}};
    // Runs last because several sources, such as ParteImponibile and RitenuteScomputo, are
    // themselves written above; copied earlier, they would show the previous run's amounts.
    for (const auto& [copia, origine] : Copie)
        ScriviImporto(copia, F(origine));
}

// Computes the net of the receipts with a flat deduction. With total receipts of 12,000, of which
// 10,000 in CompensiForfetari at 25 % and 2,000 of protest receipts of kind "1", the deduction is
// 2,500 + 300 = 2,800 and the net 9,200, before any share of the sports allowance.
void CalcolaCompensiForfetari() {
    ScriviImporto(TotaleCompensi, Somma(CompensiConDeduzione));
    // The rate depends on the date that Ripresa loaded, not on a field of the mask.
    const double aliquota =
        IsDataSuccessiva(DataNascita, QStringLiteral("31/12/1989")) ? DeduzioneGiovani : DeduzioneOrdinaria;
    // Written afresh at each run, so the protest share added next is counted once however often
    // the calculation is repeated.
    ScriviImporto(DeduzioneForfetaria, F(CompensiForfetari) * aliquota);
    if (GetMaskString(TipoCompensiProtesti) == QLatin1String("1"))
        ScriviImporto(DeduzioneForfetaria, F(DeduzioneForfetaria) + F(CompensiProtesti) * DeduzioneProtesti);
    // Stays 0 when neither sports field holds an amount, which leaves the net untouched by the
    // allowance.
    double quotaRL = 0;
    if (F(SportiviFranchigia1) + F(SportiviFranchigia2) > 0) {
        double quotaRC = 0, quotaRE = 0;
        // The allowance is split among three sections through the reference arguments; only the RL
        // share is used here, and the other two are dropped.
        RipartisciFranchigia15000(quotaRC, quotaRL, quotaRE);
    }
    // Deduction and allowance together can bring the net down to 0 but not below it.
    ScriviImporto(RedditoNettoForfetario, std::max(F(TotaleCompensi) - F(DeduzioneForfetaria) - quotaRL, 0.0));
    // ImportoDiCui is a part of ImportoLimite, so once the whole is 0 the part and its companion
    // amount are emptied too.
    if (F(ImportoLimite) == 0) {
        ScriviImporto(ImportoDiCui, 0);
        ScriviImporto(ImportoCollegato, 0);
    }
}

void Calcolo() {
    CalcolaRedditiDiversi();
    CalcolaSportivi();
    CalcolaCompensiForfetari();
}

// On entry to a field, prepares its list or range; in the other phases, hands fields that can be
// itemized to the shared handler and returns its answer. The entry branch always returns by
// itself, so the itemization handler is not reached in that phase.
int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase == fcIngresso) {
        switch (IdMask) {
        // These totals are written by CalcolaRedditiDiversi, so a typed value would be overwritten
        // at the next calculation; entry to them answers 1 where the other fields answer 0.
        case TotaleCapitale:
        case TotaleRitenuteCapitale:
        case RedditoNetto:
            return 1;
        case CodiceUtili:
            CaricaElencoCodici(IdMask, ElencoOrigineUtili);
            break;
        case CodiceAltriCapitale:
            CaricaElencoCodici(IdMask, ElencoAltriCapitale);
            break;
        case CodiceCedolare:
            CaricaElencoCodici(IdMask, ElencoCedolare);
            break;
        case CodiceBeniEsteri:
        case CodiceAttivitaCommerciali:
        case CodiceAltriCompensi:
        case CodiceCompensiForfetari:
        case CodiceCompensiProtesti:
            CaricaElencoCodici(IdMask, ElencoCampione);
            break;
        case CodiceLavoroAutonomo:
            CaricaElencoCodici(IdMask, ElencoLezioniPrivate);
            break;
        case TipoCompensiProtesti:
            CaricaElencoCodici(IdMask, ElencoCompensiProtesti);
            break;
        case ImportoDiCui:
            // The upper bound is read again at each entry, so it follows the amount then present
            // in ImportoLimite.
            SetMaskFloatRange(ImportoDiCui, 0, F(ImportoLimite));
            break;
        default:
            break;
        }
        return 0;
    }
    if (HaDistinta(IdMask))
        return GestioneCampoDistinta(IdMask, Fase);
    return 0;
}

// Warns when a flat tax code is set without an amount. The message does not change the result,
// which is 0 in both cases.
int ControlloSalvataggio() {
    if (!GetMaskString(CodiceCedolare).isEmpty() && F(ImportoCedolare) == 0)
        ViewMessaggio({QStringLiteral("Casella cedolare secca barrata e importo assente")}, {}, mtWarning);
    return 0;
}

// Gathers the section's identifiers and callbacks. The functions are local to this unit, so the
// descriptor is the way the framework reaches them.
TDescrittoreQuadro CreaDescrittore() {
    TDescrittoreQuadro d;
    d.IdRes = 15;
    d.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.27"), {19}, 11}};
    d.NumeroDispatcher = 125;
    d.Routine.Init = Init;
    d.Routine.GestioneCampo = GestioneCampo;
    d.Routine.Ripresa = Ripresa;
    d.Routine.Calcolo = Calcolo;
    d.Routine.ControlloSalvataggio = ControlloSalvataggio;
    // Drops the birth date together with the rest of the section's state, so it does not outlive
    // the taxpayer it belongs to.
    d.AzzeraStato = [] { DataNascita.clear(); };
    return d;
}

} // namespace
} // namespace LocaliQuadroRL

const TDescrittoreQuadro& DescrittoreQuadroRL() {
    using namespace LocaliQuadroRL;
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid and every caller shares the same descriptor.
    static const TDescrittoreQuadro d = CreaDescrittore();
    return d;
}

bool ApriQuadroRL() {
    return ApriQuadro(DescrittoreQuadroRL());
}
