/*
 * Computes the taxes of section RM (IdRes 16), the incomes taxed separately or by substitute tax,
 * and drives its fields. Ripresa stores the average rate and the advance percentages in the shared
 * Stato. Calcolo then runs four steps that read amounts from the mask and write results back to
 * it, so later lines often read fields written just above them. GestioneCampo loads code lists and
 * ranges when a field is entered and checks some values when it is left. DescrittoreQuadroRM ties
 * these routines together for ApriQuadro, so Ripresa has to run before Calcolo for the rates to be
 * there.
 */
#include "sections/QuadroRM.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>

namespace LocaliQuadroRM {
using namespace CampiRM;

namespace {

// The lists of the coded fields.
constexpr TCodiceElenco ElencoIndennita[] = {
    {"A", "le indennità, compresi gli acconti e le anticipazioni, percepite per la cessazione di rapporti di agenzia delle persone fisiche"},
    {"B", "le indennità, compresi gli acconti e le anticipazioni, percepite per la cessazione da funzioni notarili"},
    {"C", "le indennità, compresi gli acconti e le anticipazioni, percepite da lavoratori subordinati sportivi, al termine dell’attività sportiva, ai sensi dell'articolo 26, comma 4, del decreto legislativo 28 febbraio 2021, n. 36, se non rientranti fra le indennità indicate nell’art. 17, comma 1, lett. a), del TUIR"},
};

constexpr TCodiceElenco ElencoAltriRedditi[] = {
    {"1", "le indennità spettanti a titolo di risarcimento, anche in forma assicurativa, dei danni consistenti nella perdita di redditi relativi a più anni"},
    {"2", "le plusvalenze realizzate mediante cessione a titolo oneroso di terreni suscettibili di utilizzazione edificatoria secondo gli strumenti urbanistici vigenti al momento della cessione"},
    {"3", "le plusvalenze e le altre somme di cui all’art. 11, commi da 5 a 8, della L. 30 dicembre 1991, n. 413, percepite a titolo di indennità di esproprio o ad altro titolo nel corso del procedimento espropriativo"},
    {"4", "i redditi compresi nelle somme o nel valore normale dei beni attribuiti alla scadenza dei contratti e dei titoli di cui alle lett. a), b), f) e g),g-bis) comma 1, dell’art. 44 del TUIR, quando non sono soggetti a ritenuta alla fonte a titolo di imposta o ad imposta sostitutiva, se il periodo di durata del contratto o del titolo è superiore a cinque anni"},
    {"5", "le indennità per la perdita dell’avviamento spettanti al conduttore in caso di cessazione della locazione di immobili urbani adibiti ad usi diversi da quello di abitazione e le indennità di avviamento delle farmacie spettanti al precedente titolare"},
    {"6", "i redditi compresi nelle somme attribuite o nel valore normale dei beni assegnati ai soci delle società indicate nell’art. 5 del TUIR, nei casi di recesso, esclusione e riduzione del capitale, o agli eredi in caso di morte del socio, e i redditi imputati ai soci in dipendenza di liquidazione, anche concorsuale, delle società stesse, se il periodo di tempo intercorso tra la costituzione della società e la comunicazione del recesso o dell’esclusione, la deliberazione di riduzione del capitale, la morte del socio o l’inizio della liquidazione, è superiore a cinque anni"},
    {"7", "le plusvalenze, compreso il valore di avviamento, realizzate mediante cessione a titolo oneroso di aziende possedute da più di cinque anni e i redditi conseguiti in dipendenza di liquidazione, anche concorsuale, di imprese commerciali esercitate da più di cinque anni"},
    {"8", "i redditi percepiti dal professionista, a seguito di cessione della clientela o di elementi immateriali, comunque, riferibile all’attività professionistica qualora tali redditi siano stati riscossi interamente entro il periodo d’imposta"},
};

constexpr TCodiceElenco ElencoOneriRimborsati[] = {
    {"1", "somme conseguite a titolo di rimborso di oneri che hanno diritto ad una detrazione"},
    {"2", "per i contributi erogati per interventi relativi al recupero del patrimonio edilizio e risparmio energetico per i quali il contribuente ha usufruito della detrazione in anni precedenti, a fronte delle spese direttamente sostenute"},
};

// CalcolaTassazioneSeparata compares the codes "8" and "9" as text to choose the flat reduction,
// so renumbering these entries means changing that test too.
constexpr TCodiceElenco ElencoEredi[] = {
    {"1", "in caso di utili e di altri proventi equiparati di natura qualificata corrisposti da imprese residenti in Italia o residenti o domiciliate in Stati o Territori a regime fiscale non privilegiato prodotti fino all’esercizio in corso al 31 dicembre 2007"},
    {"2", "in caso di utili e di altri proventi equiparati di natura qualificata provenienti da imprese o enti residenti o localizzati in Paesi o Territori a regime fiscale privilegiato"},
    {"3", "in caso di utili e di altri proventi equiparati di natura non qualificata provenienti da imprese o enti residenti o localizzati in Paesi o Territori a regime fiscale privilegiato, i cui titoli non sono negoziati in mercati regolamentati"},
    {"4", "per i soggetti di cui all’art. 11, comma 2, della legge n. 212 del 2000 in caso di utili e di altri proventi prodotti fino all’esercizio in corso al 31 dicembre 2007 che andrebbero indicati con il codice 2, per i quali sia stato dimostrato il rispetto, fin dal primo periodo di possesso della partecipazione, della condizione di cui al comma 2, lett. b, dell’art. 47-bis del Tuir e sia stato rilasciato parere favorevole dall’Agenzia delle Entrate a seguito di interpello probatorio"},
    {"5", "per gli altri redditi di capitale"},
    {"6", "per redditi di lavoro autonomo non esercitato abitualmente o derivanti dall’assunzione di obblighi di fare, non fare o permettere"},
    {"7", "per redditi derivanti da rapporti di collaborazione coordinata e continuativa, escluse le indennità di fine rapporto che non devono essere indicate nella dichiarazione dei redditi"},
    {"8", "per i redditi, già maturati in capo al defunto e percepiti nel 2024 dagli eredi o dai legatari a causa di morte degli aventi diritto, derivanti dall’utilizzazione economica di opere dell’ingegno e di invenzioni industriali e simili da parte dell’autore o inventore (brevetti, disegni e modelli ornamentali e di utilità, know-how, libri e articoli per riviste o giornali, ecc.)"},
    {"9", "per i redditi derivanti dall’attività di levata di protesti esercitata dai segretari comunali"},
    {"10", "per gli altri redditi percepiti nel 2024, ad esclusione dei redditi fondiari, d’impresa e derivanti dall’esercizio di arti e professioni e dei redditi già elencati ai precedenti codici"},
    {"11", "per gli utili e gli altri proventi equiparati corrisposti da imprese residenti in Italia o in Stati a regime fiscale non privilegiato prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2007 e fino all’esercizio in corso al 31 dicembre 2016"},
    {"12", "in caso di utili e di altri proventi, che andrebbero indicati con il codice 2, per i quali sia stato dimostrato il rispetto, fin dal primo periodo di possesso della partecipazione, della condizione di cui al comma 2, lett. b, dell’art. 47-bis del Tuir per i soggetti di cui all’art. 11, comma 2, della legge n. 212 del 2000 e sia stato rilasciato parere favorevole dall’Agenzia delle Entrate a seguito di interpello probatorio, proposto ai sensi del comma 3 del medesimo articolo, prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2007 e fino all’esercizio in corso al 31 dicembre 2016"},
    {"13", "in caso di utili e di altri proventi equiparati corrisposti da imprese residenti in Italia ovvero residenti in Stati aventi un regime fiscale non privilegiato, formatisi con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2016 e fino all’esercizio in corso al 31 dicembre 2017"},
    {"14", "per i soggetti di cui all’art. 11, comma 2, della legge n. 212 del 2000 in caso di utili e di altri proventi che andrebbero indicati con il codice 2, per i quali sia stato dimostrato il rispetto, fin dal primo periodo di possesso della partecipazione, della condizione di cui al comma 2, lett. b, dell’art. 47-bis del Tuir e sia stato rilasciato parere favorevole dall’Agenzia delle Entrate a seguito di interpello probatorio, proposto ai sensi del comma 3 del medesimo articolo, formatisi con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2016 e fino all’esercizio in corso al 31 dicembre 2017"},
    {"15", "in caso di utili e di altri proventi, che andrebbero indicati con il codice 2, per i quali il contribuente intenda far valere la sussistenza sin dal primo periodo di possesso della partecipazione, della condizione di cui al comma 2, lett. b, dell’art. 47-bis del Tuir per i soggetti di cui all’art. 11, comma 2, della legge n. 212 del 2000 qualora non abbia presentato l'istanza di interpello probatorio, prevista dal comma 3 del medesimo articolo ovvero, avendola presentata, non abbia ricevuto risposta favorevole, formatisi con utili prodotti a partire dall’esercizio successivo a quello in corso al 31 dicembre 2016 e fino all’esercizio in corso al 31 dicembre 2017"},
};

// The texts of "A" and "H" exclude the option for ordinary taxation; Uscita enforces this by
// emptying OpzioneEstero when TipoEstero holds one of the two.
constexpr TCodiceElenco ElencoEstero[] = {
    {"A", "gli interessi, premi ed altri frutti delle obbligazioni e degli altri titoli di cui all’art. 31 del D.P.R. n. 601 del 1973 e degli altri titoli con regime fiscale equiparato, emessi all’estero a decorrere dal 10 settembre 1992, nonché gli interessi, premi ed altri frutti delle obbligazioni medesime e di quelle emesse da non residenti, che vengono riconosciuti, sia in modo esplicito che implicito, nel corrispettivo di acquisto dei titoli stessi da soggetti non residenti. Per tali categorie di redditi non è prevista l’opzione per la tassazione ordinaria;"},
    {"B", "i proventi, compresa la differenza tra il valore di riscatto o di cessione delle quote o azioni ed il valore di sottoscrizione o acquisto, derivanti dalla partecipazione ad organismi di investimento collettivo in valori mobiliari di diritto estero, situati negli Stati membri della UE, conformi alle direttive comunitarie, percepiti da persone fisiche senza applicazione della ritenuta a titolo d’imposta nella misura del 26 per cento;"},
    {"C", "i proventi derivanti dalle operazioni di finanziamento in valori mobiliari di cui all’art. 7 del D.L. 8 gennaio 1996, n. 6, convertito dalla legge 6 marzo 1996, n. 110, corrisposti da soggetti non residenti, compresi i proventi derivanti da mutuo di titoli garantito divenuti esigibili a partire da 1° luglio 1998;"},
    {"D", "i proventi derivanti da operazioni di riporto, pronti contro termine su titoli e valute, divenuti esigibili a partire dal 1° luglio 1998, sempreché corrisposti da soggetti non residenti;"},
    {"E", "i proventi compresi nei capitali corrisposti in dipendenza di contratti di assicurazione sulla vita e di capitalizzazione ed i proventi relativi ai rendimenti delle rendite vitalizie aventi funzione previdenziale derivanti da contratti assicurativi stipulati con imprese di assicurazione non residenti, come previsto dall’art. 44, comma 1, lettere g-quater) e g-quinquies) del TUIR;"},
    {"F", "i proventi derivanti da depositi di denaro, di valori mobiliari e di altri titoli diversi dalle azioni e titoli similari, costituiti presso soggetti non residenti, a garanzia di finanziamenti concessi a imprese residenti, qualora i proventi stessi non siano stati percepiti per il tramite di intermediari;"},
    {"G", "gli interessi e gli altri proventi derivanti da depositi e conti correnti bancari costituiti all’estero;"},
    {"H", "gli utili di fonte estera derivanti da partecipazioni non qualificate di cui alla lettera c-bis) dell’art. 67 del Tuir assoggettati a ritenuta a titolo d’imposta del 26 per cento. La predetta ritenuta, a titolo definitivo, viene applicata anche ai proventi di fonte estera derivanti da contratti di associazione in partecipazione e cointeressenza, con un apporto diverso da opere e servizi. Per tale categoria di redditi non è possibile esercitare l’opzione per la tassazione ordinaria; "},
    {"I", "altri redditi di capitale di fonte estera che non concorrono a formare il reddito complessivo del contribuente."},
    {"J", "proventi, compresa la differenza tra il valore di riscatto o di cessione delle quote o azioni ed il valore di sottoscrizione o acquisto, derivanti dalla partecipazione ad organismi di investimento collettivo in valori mobiliari istituiti in Italia, diversi dagli OICR immobiliari, e a quelli istituiti in Lussemburgo, percepiti da persone fisiche senza applicazione della ritenuta a titolo d’imposta"},
};

constexpr TCodiceElenco ElencoCategorie[] = {
    {"1", "redditi di capitale"},
    {"2", "redditi diversi"},
    {"3", "redditi di lavoro autonomo"},
    {"4", "redditi di impresa"},
    {"5", "redditi di lavoro dipendente, redditi assimilati a quelli di lavoro dipendente assoggettati a ritenuta a titolo di imposta"},
    {"6", "indennità di fine servizio, altre indennità e prestazioni in forma di capitale"},
    {"7", "altri redditi"},
};

constexpr TCodiceElenco ElencoTassazione[] = {
    {"1", "ritenuta a titolo di imposta"},
    {"2", "imposta sostitutiva"},
    {"3", "tassazione separata"},
};

// One list serves all four fields from TipoPagamento1 to TipoPagamento4.
constexpr TCodiceElenco ElencoPagamenti[] = {
    {"A", "se si tratta di anticipazione"},
    {"B", "se si tratta di saldo"},
    {"C", "se si tratta di acconto"},
};
// The average IRPEF rate never goes below the first bracket's rate.
constexpr double AliquotaMinima = 24;

// What the ripresa finds for the calcolo: the average rate in percent and the two advance
// percentages.
struct TStatoRM {
    // A percentage and not a fraction: 28 means 28 %, so whoever multiplies by it divides by 100.
    double Aliquota = 0;
    double PercPrimoAcconto = 0;
    double PercSecondoAcconto = 0;
};
// Shared by the steps of the calcolo: CalcolaAliquotaMediaESaldo reads the rate,
// CalcolaImposteSostitutive the two percentages. It is written by Ripresa and by the descriptor's
// AzzeraStato.
TStatoRM Stato;

// Reads the mask at each call, so a step sees what an earlier ScriviImporto has left in the field.
double F(int IdMask) {
    return GetMaskFloat(IdMask);
}
// Only the value 1 counts as ticked; any other content leaves the row out of ordinary taxation.
bool Barrato(int IdMask) {
    return GetMaskInteger(IdMask) == 1;
}

// The average rate RN gives: its tax over its taxable income, in percent, rounded to cents from its
// decimal text; the floor when RN has no row, no taxable income, or cannot be read (the query's
// failure is shown), so that a failed read never taxes the amount at 0.
double LeggiAliquotaMedia() {
    // Stays 0 on each path that does not reach the division, and the maximum on return then turns
    // it into 24.
    double aliquota = 0;
    const QString tabella = GetNomeTabellaDaIdRes(IdResRN());
    if (!tabella.isEmpty()) {
        // Selects the RN row of the current return by its extended tax code; n5 is used as the tax
        // and n4 as the taxable income.
        const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("n5"), QStringLiteral("n4")}) + SQLFrom(tabella) +
                                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0,
                                                                  PrgConf.CurrDich.CodFiscEsteso))));
        // The query is tested before IsEmpty, because a failed one gives nothing to call it on.
        if (q && !q->IsEmpty()) {
            const double n5 = ValoreImporto(GetValoreCampo(q, 1, QStringLiteral("n5"), 0.0, true, varDouble));
            const double n4 = ValoreImporto(GetValoreCampo(q, 1, QStringLiteral("n4"), 0.0, true, varDouble));
            // Keeps out a zero divisor and also a negative income, which would give a meaningless
            // rate.
            if (n4 > 0)
                aliquota = RoundAmount(1, n5 / n4 * 100);
        }
    }
    // With a tax of 7,000 on 25,000 the rate is 28 and stays so; with 4,600 on 20,000 it is 23 and
    // becomes 24.
    return std::max(aliquota, AliquotaMinima);
}

// Fills Stato from outside the section. Calcolo does not refresh these values, so a change in RN
// reaches this section only when this routine runs again.
void Ripresa() {
    DeterminaPercentualiAcconto(Stato.PercPrimoAcconto, Stato.PercSecondoAcconto);
    Stato.Aliquota = LeggiAliquotaMedia();
}

// Rows of separately taxed income: each goes either to ordinary taxation (its X box) or stays
// separate; the heirs' row counts once, net of its expenses and reduction (step below).
void CalcolaTassazioneSeparata() {
    // The following column may not be lower than this one, so a smaller value is raised here.
    // Uscita only warns about it and leaves the correction to this line.
    if (F(Indennita) > F(IndennitaSuccessiva))
        ScriviImporto(IndennitaSuccessiva, F(Indennita));
    // Must come before the test on RitenuteIndennitaSuccessive below: a withholding entered only
    // in the first column is copied here, and so keeps the row out of the separate total.
    if (F(RitenuteIndennita) > F(RitenuteIndennitaSuccessive))
        ScriviImporto(RitenuteIndennitaSuccessive, F(RitenuteIndennita));
    // Running totals written to the mask at the end. A row with its box ticked adds to ordinaria;
    // the two rows of refunded expenses have no withholding and go to one total or the other by
    // their box alone.
    double ordinaria = 0, ritenute = 0, separata = 0;
    // Three outcomes: ticked, the amount and its withholding go to ordinary taxation; not ticked
    // and without withholding, the amount is taxed separately here; not ticked but with
    // withholding, it enters neither total.
    if (Barrato(OrdinariaIndennita)) {
        ordinaria += F(Indennita);
        ritenute += F(RitenuteIndennita);
    } else if (F(RitenuteIndennitaSuccessive) == 0) {
        separata += F(Indennita);
    }
    // Same three outcomes as the row above, with a single withholding field to look at.
    if (Barrato(OrdinariaAltriRedditi)) {
        ordinaria += F(AltriRedditi);
        ritenute += F(RitenuteAltriRedditi);
    } else if (F(RitenuteAltriRedditi) == 0) {
        separata += F(AltriRedditi);
    }
    (Barrato(OrdinariaOneriRimborsati) ? ordinaria : separata) += F(OneriRimborsati);
    (Barrato(OrdinariaAltriOneri) ? ordinaria : separata) += F(AltriOneriRimborsati);
    // Ordinary taxation takes the heirs' income gross: the flat reduction and the expenses count
    // only in the separate branch below.
    if (Barrato(OrdinariaEredi)) {
        ordinaria += F(RedditiEredi);
        ritenute += F(RitenuteEredi);
    }
    // The heirs' row left separate: with the flat reduction of codes 8 (25 %) and 9 (15 %).
    double eredi = 0;
    // Either a withholding or the ticked box leaves eredi at 0, so the row cannot be counted both
    // here and in ordinaria.
    if (F(RitenuteEredi) == 0 && !Barrato(OrdinariaEredi)) {
        const QString codice = GetMaskString(CodiceEredi);
        // Any other code, or none, gives no reduction.
        const double riduzione = codice == QLatin1String("8") ? 0.25 : codice == QLatin1String("9") ? 0.15 : 0;
        // The reduction is taken on the gross income, before the expenses. With income 1,000 and
        // expenses 100, code 8 leaves 1,000 - 250 - 100 = 650 and code 9 leaves 750. Expenses
        // above what remains give 0, not a negative amount that would lower the other rows.
        eredi = std::max(F(RedditiEredi) - riduzione * F(RedditiEredi) - F(SpeseEredi), 0.0);
    }
    // Written before ImpostaSeparati, which reads this total back from the mask.
    ScriviImporto(TotaleSeparati, separata + eredi + F(AltriSeparati) + F(AltriSeparatiSuccessivi));
    ScriviImporto(RitenuteSeparati, F(RitenuteAltriSeparati));
    // The deduction counts only when the reference names section RM and a row from 1 to 7; with
    // another section, or an empty or higher row, it is 0 and the tax is not reduced.
    const int rigo = GetMaskInteger(RigoRiferimento);
    const double detrazione =
        GetMaskString(QuadroRiferimento) == QLatin1String("RM") && rigo >= 1 && rigo <= 7 ? F(DetrazioneRiferimento) : 0;
    // An advance of 20 % on the total, less withholdings and deduction. On 10,000 with 500
    // withheld and 300 deducted it is 2,000 - 500 - 300 = 1,200; if 2,500 had been withheld, the
    // result would stop at 0 and the excess would not become a credit.
    ScriviImporto(ImpostaSeparati, std::max(0.2 * F(TotaleSeparati) - F(RitenuteSeparati) - detrazione, 0.0));
    // These two are written even when 0, so that unticking the last box clears the old totals.
    ScriviImporto(RedditiOrdinaria, ordinaria);
    ScriviImporto(RitenuteOrdinaria, ritenute);
}

// Each band applies its own rate to its own amount. Where a withholding or a deduction is
// subtracted the result stops at 0, except in the 15 % band, whose negative balance becomes a
// credit.
void CalcolaImposteSostitutive() {
    // Choosing ordinary taxation removes the foreign amount from this section. It has to happen
    // before the next line, which then finds 0 and gives no tax.
    if (!GetMaskString(OpzioneEstero).isEmpty())
        ScriviImporto(ImportoEstero, 0);
    // The rate is a percentage typed in the mask: 1,000 at 26 with a deduction of 100 gives 260 -
    // 100 = 160.
    ScriviImporto(ImpostaEstero, std::max(F(ImportoEstero) * F(AliquotaEstero) / 100 - F(DetrazioneEstero), 0.0));
    ScriviImporto(ImpostaLibera, F(ImportoLibero) * F(AliquotaLibera) / 100);
    ScriviImporto(Imposta20, F(Importo20) * 0.2);
    ScriviImporto(Imposta10, F(Importo10) * 10 / 100);
    ScriviImporto(Dovuto10, std::max(F(Imposta10) - F(Ritenute10), 0.0));
    ScriviImporto(ImpostaB20, F(ImportoB20) * 20 / 100);
    // This is a part of ImportoB20 and cannot exceed it, so a larger value is cut down to the
    // whole.
    if (F(ImportoB20) < F(DiCuiB20))
        ScriviImporto(DiCuiB20, F(ImportoB20));
    ScriviImporto(Imposta23, F(Importo23) * 23 / 100);
    // Cleared first, because with Esclusione15 filled the block below is skipped and results of an
    // earlier run would otherwise remain.
    for (const int c : {Imposta15, Debito15, Credito15, PrimoAcconto15, SecondoAcconto15})
        ScriviImporto(c, 0);
    if (GetMaskString(Esclusione15).isEmpty()) {
        ScriviImporto(Imposta15, F(Importo15) * 15 / 100);
        // The signed balance is first written to the debit field, and the value ScriviImporto
        // returns decides the side. A balance of -120 becomes a credit of 120 and the debit is set
        // back to 0, so the two fields are never both filled.
        const double saldo = ScriviImporto(Debito15, F(Imposta15) - F(Acconti15) + F(Eccedenza15) - F(Compensata15));
        if (saldo < 0) {
            ScriviImporto(Credito15, -saldo);
            ScriviImporto(Debito15, 0);
        } else {
            ScriviImporto(Credito15, 0);
        }
        double primo = 0, secondo = 0;
        // The advances start from the full tax of the band and not from the balance, so payments
        // already made do not lower them. The results come back in primo and secondo, with the
        // percentages Ripresa left in Stato.
        CalcolaRateAcconto(primo, secondo, 100, Stato.PercPrimoAcconto, Stato.PercSecondoAcconto, F(Imposta15));
        ScriviImporto(PrimoAcconto15, primo);
        ScriviImporto(SecondoAcconto15, secondo);
    }
    ScriviImporto(Imposta25, std::max(0.25 * F(Importo25) - F(Ritenute25), 0.0));
    // Both amounts share the single rate AliquotaDoppia, so changing it changes the two taxes and
    // their total.
    ScriviImporto(PrimaImpostaDoppia, F(PrimoImportoDoppio) * F(AliquotaDoppia) / 100);
    ScriviImporto(SecondaImpostaDoppia, F(SecondoImportoDoppio) * F(AliquotaDoppia) / 100);
    ScriviImporto(TotaleDoppio, F(PrimaImpostaDoppia) + F(SecondaImpostaDoppia));
    ScriviImporto(Imposta7, F(Importo7) * 0.07);
}

// A chain in which each line reads the one before: rate, tax, difference after withholdings, then
// the balance split into debit and credit. The lines on the 15 and 16 % bands and on the category
// do not depend on it.
void CalcolaAliquotaMediaESaldo() {
    // Without an amount the rate shows 0, although Stato always holds at least 24 after Ripresa.
    ScriviImporto(AliquotaMedia, F(ImportoAliquotaMedia) > 0 ? Stato.Aliquota : 0);
    ScriviImporto(ImpostaAliquotaMedia, F(AliquotaMedia) * F(ImportoAliquotaMedia) / 100);
    // With 10,000 at 28 % the tax is 2,800, and 2,000 withheld leaves 800. Withholdings above the
    // tax give 0 here, so they do not reach the balance as a credit.
    ScriviImporto(DifferenzaAliquotaMedia, std::max(F(ImpostaAliquotaMedia) - F(RitenuteAliquotaMedia), 0.0));
    ScriviImporto(ImpostaSaldo, F(DifferenzaAliquotaMedia));
    const double saldo = F(ImpostaSaldo) - F(CreditiSaldo) + F(EccedenzaSaldo) - F(VersamentiSaldo);
    // Only one side of the balance can hold an amount; the other is written as 0 so that it does
    // not keep an old value.
    ScriviImporto(DebitoSaldo, saldo > 0 ? saldo : 0);
    ScriviImporto(CreditoSaldo, saldo > 0 ? 0 : -saldo);
    ScriviImporto(ImpostaC15, F(ImportoC15) * 0.15);
    ScriviImporto(Imposta16, F(Importo16) * 16 / 100);
    ScriviImporto(Dovuto16, std::max(F(Imposta16) - F(Detrazione16), 0.0));
    ScriviImporto(ImpostaB16, F(ImportoB16) * 16 / 100);
    ScriviImporto(DovutoB16, std::max(F(ImpostaB16) - F(DetrazioneB16), 0.0));
    if (F(ImportoRiferimento) > 0)
        ScriviImporto(DetrazioneRiferimento, 0);
    ScriviImporto(ImpostaCategoria, F(ImportoCategoria) * F(PercentualeCategoria) / 100);
    // Unlike the 16 % bands above, an excess is kept: 1,000 at 26 % is 260, and with 300 already
    // paid the credit is 40 and the debit 0.
    const double differenza = F(ImpostaCategoria) - F(VersatoCategoria);
    ScriviImporto(DebitoCategoria, differenza > 0 ? differenza : 0);
    ScriviImporto(CreditoCategoria, differenza > 0 ? 0 : -differenza);
}

// The 20 % bands with their floor and the percentage 245, and the 17 % one.
void CalcolaBandePercentuale() {
    // Zero or empty means that no share was given and the tax is due in full, not that nothing is
    // due.
    const double percentuale = F(Percentuale);
    ScriviImporto(BaseC20, F(ImportoC20) + F(ImportoC20Bis) - F(RiduzioneC20) + F(ImportoC20Ter) + F(ImportoC20Quater));
    ScriviImporto(ImpostaC20, F(BaseC20) * 0.2);
    // The tax is never below the minimum, so the subtraction that follows cannot start negative.
    // On a base of 5,000 the tax of 1,000 rises to a minimum of 1,200, and nothing is left due.
    if (F(ImpostaC20) < F(MinimoC20))
        ScriviImporto(ImpostaC20, F(MinimoC20));
    // Only the part of the tax above the minimum is due here. With a tax of 2,000, a minimum of
    // 1,200 and 100 paid, 700 remains; a percentage of 50 makes it 350.
    double g = F(ImpostaC20) - F(MinimoC20) - F(VersatoC20);
    if (percentuale > 0)
        g = g * percentuale / 100;
    ScriviImporto(DovutoC20, std::max(g, 0.0));
    ScriviImporto(BaseD20, F(ImportoD20) + F(ImportoD20Bis) + F(ImportoD20Ter) + F(ImportoD20Quater));
    ScriviImporto(ImpostaD20, F(BaseD20) * 0.2);
    // Stopped at 0 before the percentage, while the band above does it afterwards; the result is
    // the same because the percentage applied is positive.
    const double h = std::max(F(ImpostaD20) - F(DetrazioneD20) - F(CreditiD20) - F(VersatoD20), 0.0);
    ScriviImporto(DovutoD20, percentuale > 0 ? percentuale * h / 100 : h);
    // Has to be computed again from Importo17 at each run, because the next step overwrites the
    // same field with its share. On 10,000 it is 1,700, and 850 at 50 %; starting from the field
    // itself would halve it again at each calculation.
    ScriviImporto(Imposta17, F(Importo17) * 0.17);
    if (percentuale > 0)
        ScriviImporto(Imposta17, F(Imposta17) * percentuale / 100);
}

// Safe to repeat only as long as each step derives its results from entered amounts or rewrites
// them from scratch. If Stato is still at zero, the average rate and the tax on it come out as 0.
void Calcolo() {
    CalcolaTassazioneSeparata();
    CalcolaImposteSostitutive();
    CalcolaAliquotaMediaESaldo();
    CalcolaBandePercentuale();
}

// The limits accepted by DataInizio and DataFine, as day/month/year text; the last day belongs to
// the same tax year as the 2024 in the year lists below.
const QString InizioPeriodo = QStringLiteral("01/01/1980");
const QString FinePeriodo = QStringLiteral("31/12/2024");

// Prepares a field when the user enters it: code list, year list or allowed range. Fields not
// named here need nothing and return 0.
int Ingresso(int IdMask) {
    switch (IdMask) {
    // The one field that answers 1: its content is written by the calcolo, which would replace a
    // typed value.
    case AliquotaMedia:
        return 1;
    case CodiceIndennita:
        CaricaElencoCodici(IdMask, ElencoIndennita);
        break;
    case AnnoIndennita:
    case AnnoAltriRedditi:
    case AnnoEredi:
    case AnnoAltriSeparati:
        CaricaComboIntervallo(IdMask, QStringLiteral("2024"), QStringLiteral("2000"));
        break;
    // This list stops at 2023, a year earlier than the others.
    case AnnoOneriRimborsati:
        CaricaComboIntervallo(IdMask, QStringLiteral("2023"), QStringLiteral("2000"));
        break;
    case AnnoDoppio:
        CaricaComboIntervallo(IdMask, QStringLiteral("2024"), QStringLiteral("2019"));
        break;
    case CodiceAltriRedditi:
        CaricaElencoCodici(IdMask, ElencoAltriRedditi);
        break;
    case CodiceOneriRimborsati:
        CaricaElencoCodici(IdMask, ElencoOneriRimborsati);
        break;
    case CodiceEredi:
        CaricaElencoCodici(IdMask, ElencoEredi);
        break;
    case TipoEstero:
        CaricaElencoCodici(IdMask, ElencoEstero);
        break;
    case CategoriaReddito:
        CaricaElencoCodici(IdMask, ElencoCategorie);
        break;
    case CodiceTassazione:
        CaricaElencoCodici(IdMask, ElencoTassazione);
        break;
    case TipoPagamento1:
    case TipoPagamento2:
    case TipoPagamento3:
    case TipoPagamento4:
        CaricaElencoCodici(IdMask, ElencoPagamenti);
        break;
    case DataInizio:
    case DataFine:
        SetMaskStringRange(IdMask, InizioPeriodo, FinePeriodo);
        break;
    // Whole years go here and the remaining months in the fields below: 27 months are 2 years and
    // 3 months, which is why the months stop at 11.
    case Anni1:
    case Anni2:
    case Anni3:
    case Anni4:
    case Anni5:
        SetMaskIntRange(IdMask, 0, 99);
        break;
    case Mesi1:
    case Mesi2:
    case Mesi3:
    case Mesi4:
    case Mesi5:
        SetMaskIntRange(IdMask, 0, 11);
        break;
    // The limit keeps CalcolaBandePercentuale from raising a tax above its full amount; 0 is
    // accepted and there leaves it whole.
    case Percentuale:
        SetMaskIntRange(IdMask, 0, 100);
        break;
    default:
        break;
    }
    return 0;
}

// Checks made when a field is left. The messages leave the value as typed; only the foreign option
// is changed.
void Uscita(int IdMask) {
    switch (IdMask) {
    // One check for two columns: IdMask selects the preceding column to compare with the field
    // just left.
    case IndennitaSuccessiva:
    case RitenuteIndennitaSuccessive:
        if (F(IdMask == IndennitaSuccessiva ? Indennita : RitenuteIndennita) > F(IdMask))
            ViewMessaggio({QStringLiteral("L'importo non può essere inferiore alla colonna precedente")}, {}, mtError);
        break;
    case OpzioneEstero: {
        const QString tipo = GetMaskString(TipoEstero);
        // These two kinds of income must stay under substitute tax. Left filled, the option would
        // make CalcolaImposteSostitutive set ImportoEstero to 0.
        if (tipo == QLatin1String("A") || tipo == QLatin1String("H"))
            SetMaskString(OpzioneEstero, {});
        break;
    }
    case DataFine: {
        const QString inizio = GetMaskString(DataInizio).trimmed();
        const QString fine = GetMaskString(DataFine).trimmed();
        // Compared only when both dates are present, so the first one typed raises no message;
        // equal dates are meant to pass, since the message speaks of an end before the start.
        if (!inizio.isEmpty() && !fine.isEmpty() && IsDataSuccessiva(inizio, fine))
            ViewMessaggio({QStringLiteral("Data fine inferiore a data inizio!")}, {}, mtInformation);
        break;
    }
    default:
        break;
    }
}

// The result of Ingresso is passed on to the caller, while leaving a field, like the remaining
// phases, returns 0.
int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase == fcIngresso)
        return Ingresso(IdMask);
    if (Fase == fcUscita)
        Uscita(IdMask);
    return 0;
}

// Connects the routines above to the framework. They have internal linkage, so the function
// pointers stored here are the way other code reaches them.
TDescrittoreQuadro CreaDescrittore() {
    TDescrittoreQuadro d;
    d.IdRes = 16;
    d.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.4.1"), {19}, 11}};
    d.NumeroDispatcher = 127;
    d.Routine.GestioneCampo = GestioneCampo;
    d.Routine.Ripresa = Ripresa;
    d.Routine.Calcolo = Calcolo;
    // Puts rate and percentages back to 0, so values found for one return do not stay for another;
    // Ripresa must fill them again before the next calcolo.
    d.AzzeraStato = [] { Stato = {}; };
    return d;
}

} // namespace
} // namespace LocaliQuadroRM

const TDescrittoreQuadro& DescrittoreQuadroRM() {
    using namespace LocaliQuadroRM;
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const TDescrittoreQuadro d = CreaDescrittore();
    return d;
}

bool ApriQuadroRM() {
    return ApriQuadro(DescrittoreQuadroRM());
}
