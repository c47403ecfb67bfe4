/*
 * Computes the section for employment and pension income: the 5 % tax on result bonuses and on
 * tips, the totals and the checks on the days. CalcolaPremiRisultato and
 * CalcolaSecondaAgevolazione are arithmetic on plain structures, while CalcoloPremi and
 * CalcoloMance carry values between them and the mask. Calcolo runs both before the totals, since
 * one total adds a credit that the bonuses produce. The field handlers lock computed fields, empty
 * those that do not apply and load the code lists. Amounts that concern the taxpayer as a whole
 * are kept in element 1.
 */
#include "sections/QuadroRC.h"

#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/Adcalcolagiorni.h"

#include <algorithm>
#include <cmath>

namespace LocaliQuadroRC {
namespace {

// This is the limit for code 1, the floor of the raised limit for code 2, and the cap on each of
// the two benefit amounts under code 1.
constexpr double LimitePremiBase = 3000;
constexpr double LimitePremiMaggiorato = 4000;
constexpr double AliquotaSostitutiva = 0.05;

} // namespace
} // namespace LocaliQuadroRC

// Benefits use up the limit first, and the bonuses get the room that is left. What does not fit
// goes to ordinary taxation in 908. With the 5 % option, 909 takes the bonuses moved to that tax,
// and the tax due is compared with the 904 already withheld: 910 is the amount owed, 911 the
// credit.
TRisultatoPremiRisultato CalcolaPremiRisultato(const TDatiPremiRisultato& Dati) {
    using namespace LocaliQuadroRC;
    const double p902 = ImportoFinito(Dati.c902);
    const double p903 = ImportoFinito(Dati.c903);
    const double p904 = ImportoFinito(Dati.c904);
    const double p905 = ImportoFinito(Dati.c905);
    const double p1905 = ImportoFinito(Dati.c1905);
    const bool maggiorato = Dati.c901 == QLatin1String("2");
    const bool base = Dati.c901 == QLatin1String("1");

    TRisultatoPremiRisultato r;
    // Code 2 puts the benefits in a2 and b2, which are not capped one by one; code 1 puts them in
    // a1 and b1, which are. With neither code all four stay 0 and the benefits do not count.
    const double a2 = maggiorato ? p905 : 0.0;
    const double b2 = maggiorato ? p1905 : 0.0;
    double a1 = base ? p905 : 0.0;
    double b1 = base ? p1905 : 0.0;

    // Full ordinary taxation comes before any limit: bonuses and benefits go whole into 908 and
    // the tax withheld is given back whole in 911.
    if (Dati.c1908) {
        r.c908 = p903 + a1 + a2;
        r.c911 = p904;
        return r;
    }

    b1 = std::min(b1, LimitePremiBase);
    // The raised limit follows the bonuses themselves between 3,000 and 4,000 euro. Every S above
    // 3,000 counts: leaving a gap up to 3,001 made the limit 0 there and invented a taxable excess.
    const double s = maggiorato ? p902 + p903 + p905 + p1905 : 0.0;
    // Under code 1 the sum s is 0, so the clamp gives 3,000. Under code 2 a sum of 3,600 gives
    // 3,600 and one of 5,000 gives 4,000.
    const double limite = std::clamp(s, LimitePremiBase, LimitePremiMaggiorato);
    // This can go below 0: under code 2 with 5,000 in 1905 the limit is 4,000 and the remainder
    // -1,000. The test on oltre then holds even with no other benefit, and 1,000 becomes ordinary
    // income.
    const double residuo = limite - b1 - b2;

    double eccedenza = 0;
    // The part of 905 above 3,000 is set aside and added back below. Under code 1 with 3,500 in
    // 905 and 500 in 1905, 500 is set aside, the remaining 3,000 exceeds the 2,500 left by 500
    // more, and ordinari is 1,000.
    if (a1 > LimitePremiBase) {
        eccedenza = a1 - LimitePremiBase;
        a1 = LimitePremiBase;
    }
    const double totale = a1 + a2;
    const bool oltre = totale > residuo;
    const double capienza = oltre ? 0.0 : residuo - totale;
    const double ordinari = oltre ? totale - residuo + eccedenza : eccedenza;

    r.c908 = ordinari;
    if (Dati.c906) {
        r.c908 = oltre ? ordinari + p903 : p903;
        r.c911 = p904;
    }
    // Without the 5 % option there is no tax to compare, so 909 and 910 are not set.
    if (!Dati.c907) return r;

    double differenza;
    if (p903 <= capienza) {
        // Bonuses already taxed at 5 % take their room first, then ordinary ones fill the rest.
        // With no benefits, 1,500 in 902, 1,000 in 903 and 50 in 904, the room is 3,000: 909 is
        // 1,500, the tax is 5 % of 2,500 = 125, and 75 is owed.
        const double sostitutiva = std::min(capienza - p903, p902);
        r.c909 = sostitutiva;
        differenza = std::min(sostitutiva + p903, capienza) * AliquotaSostitutiva - p904;
    } else {
        // The bonuses taxed at 5 % alone exceed the room. With no benefits, 3,500 in 903 and 175
        // withheld, 500 goes to 908, the tax is 5 % of 3,000 = 150, and 25 comes back as credit.
        r.c908 = oltre ? ordinari + p903 : p903 - capienza;
        differenza = capienza * AliquotaSostitutiva - p904;
    }
    // The sign decides between debt and credit, so at most one of them comes from this difference;
    // exactly 0 sets neither.
    if (differenza > 0) r.c910 = differenza;
    if (differenza < 0) r.c911 = -differenza;
    return r;
}

// The same 5 % tax as for the bonuses, but the limit is a quarter of the income in 2400 instead of
// a fixed sum. The split between 2470 and 2480 is made only when 2450 is ticked.
TRisultatoSecondaAgevolazione CalcolaSecondaAgevolazione(const TDatiSecondaAgevolazione& Dati) {
    using namespace LocaliQuadroRC;
    const double p2410 = ImportoFinito(Dati.c2410);
    const double p2420 = ImportoFinito(Dati.c2420);
    const double p2430 = ImportoFinito(Dati.c2430);

    TRisultatoSecondaAgevolazione r;
    const double massimo = RoundAmount(0, ImportoFinito(Dati.c2400) * 0.25);
    if (Dati.c2450) {
        const double importo = p2410 + p2420;
        double agevolato;
        // Everything fits, so the amount taxed ordinarily so far, 2410, moves whole to the 5 %
        // tax.
        if (importo <= massimo) {
            agevolato = importo;
            r.c2480 = p2410;
        } else {
            agevolato = massimo;
            // This equals 2420 less the limit. With a limit of 10,000, 12,000 in 2420 and 1,000 in
            // 2410 it is 2,000, which returns to ordinary taxation. With 7,000 in 2420 and 6,000
            // in 2410 it is -3,000: there is still room for 3,000 of 2410 in 2480.
            const double eccesso = importo - massimo - p2410;
            if (eccesso >= 0)
                r.c2470 = eccesso;
            else
                r.c2480 = std::min(-eccesso, p2410);
        }
        // The tax is rounded before the withheld amount is subtracted. For 10,000 taxed at 5 % and
        // 350 withheld, 500 - 350 leaves 150 owed.
        const double differenza = RoundAmount(0, agevolato * AliquotaSostitutiva) - p2430;
        if (differenza > 0)
            r.c2490 = differenza;
        else
            r.c2500 = -differenza;
        r.c2510 = agevolato;
    }
    if (Dati.c2440 || Dati.c2460) {
        r.c2490 = p2420;
        r.c2500 = p2430;
    }
    return r;
}

// ---- The mask ----

namespace LocaliQuadroRC {
namespace {

// These codes are compared as text further down: "1" empties the contract kind and calls for
// pension days, "3" opens the socially useful work amounts, and "2", "3" or "4" make the
// integrativo code mandatory. A code changed here must be changed there too.
const TCodiceElenco TipiReddito[] = {
    {"1", "reddito di pensione"},
    {"2", "redditi di lavoro dipendente o assimilati, nonché trattamenti pensionistici integrativi (ad es. quelli "
          "corrisposti dai fondi pensione di cui al D.Lgs. n. 252 del 2005)"},
    {"3", "compensi percepiti per lavori socialmente utili in regime agevolato"},
    {"4", "redditi di lavoro dipendente prestato, in via continuativa e come oggetto esclusivo del rapporto, all’estero "
          "in zone di frontiera ed in altri Paesi limitrofi da persone residenti nel territorio dello Stato"},
    {"7", "redditi di pensione in favore dei superstiti corrisposte agli orfani"},
    {"8", "redditi di lavoro dipendente o assimilati percepiti dai lavoratori sportivi operanti nel settore del "
          "dilettantismo"},
    {"9", "redditi di lavoro dipendente dei lavoratori sportivi operanti nel settore professionistico, di età "
          "inferiore a 23 anni"},
};

// Loaded by GestioneCampo itself and not through ElenchiRC, because whether it is offered depends
// on the income type of the line.
const TCodiceElenco TipiContratto[] = {
    {"1", "contratto di lavoro è a tempo indeterminato"},
    {"2", "il contratto di lavoro è a tempo determinato"},
};

const TCodiceElenco CodiciRighe[] = {
    {"1", "redditi di fonte estera"},
    {"2", "pensione ai superstiti di fonte estera"},
    {"3", "soci cooperative artigiani"},
    {"5", "redditi prodotti in euro dai residenti a Campione d’Italia"},
    {"6", "redditi prodotti all’estero in via continuativa e come oggetto esclusivo del rapporto e determinati sulla "
          "base delle retribuzioni convenzionali definite annualmente dal Ministero del Lavoro e delle Politiche "
          "sociali"},
};

// CalcolaPremiRisultato tests for exactly these two texts.
const TCodiceElenco LimitiPremi[] = {
    {"1", "se il limite dell’importo dei premi di risultato da assoggettare ad agevolazione è pari a 3.000 euro"},
    {"2", "se il limite dell’importo dei premi di risultato da assoggettare ad agevolazione è pari a 4.000 euro"},
};

const TCodiceElenco CodiciAltriRedditi[] = {
    {"1", "Compensi corrisposti per l’attività libero professionale intramuraria svolta dal personale dipendente del "
          "Servizio Sanitario Nazionale"},
    {"5", "Redditi prodotti in euro dai residenti a Campione d’Italia, se nella CU 2025 sono compilati i punti da 765 "
          "o 766 o comunque se si hanno i requisiti per fruire di tale agevolazione"},
};

// Code "2" also has an effect in Calcolo, which then empties the amount paid by the employer.
const TCodiceElenco CodiciIntegrativo[] = {
    {"1", "se il datore di lavoro ha riconosciuto il trattamento integrativo e lo ha erogato tutto o in parte"},
    {"2", "se il datore di lavoro non ha riconosciuto il trattamento integrativo ovvero pur avendolo riconosciuto, non "
          "ha provveduto ad erogarlo neanche in parte"},
};

// The code is only offered for choice: no calculation in this section reads it.
const TCodiceElenco CasiParticolari[] = {
    {"2", "se si fruisce in dichiarazione dell’agevolazione prevista per i docenti e ricercatori, che non siano "
          "occasionalmente residenti all’estero e abbiano svolto documentata attività di ricerca o docenza all’estero "
          "presso centri di ricerca pubblici o privati o università per almeno due anni continuativi e che vengano a "
          "svolgere la loro attività in Italia e che conseguentemente divengono fiscalmente residenti nel territorio "
          "dello Stato"},
    {"4", "se si fruisce in dichiarazione dell’agevolazione, prevista per i lavoratori impatriati che consente di far "
          "concorrere i redditi di lavoro dipendente alla formazione del reddito complessivo nella misura del 50% del "
          "loro ammontare"},
    {"6", "se si fruisce in dichiarazione dell’agevolazione prevista per i lavoratori impatriati (art. 16, comma 1, del "
          "decreto legislativo 14 settembre 2015, n. 147) che consente di far concorrere il reddito da lavoro "
          "dipendente e i redditi assimilati alla formazione del reddito complessivo limitatamente al 30% del loro "
          "ammontare"},
    {"8", "se si fruisce in dichiarazione dell’agevolazione prevista per i lavoratori impatriati (art. 16, comma "
          "5-bis, del decreto legislativo 14 settembre 2015, n. 147); che hanno trasferito la residenza in una delle "
          "seguenti regioni: Abruzzo, Molise, Campania, Puglia, Basilicata, Calabria, Sardegna e Sicilia"},
    {"9", "se si è trasferita la residenza in Italia a decorrere dal 30 aprile 2019 e si fruisce in dichiarazione "
          "dell’agevolazione prevista per gli sportivi professionisti, che consente di far concorrere il reddito da "
          "lavoro dipendente e i redditi assimilati a quelli di lavoro dipendente alla formazione del reddito "
          "complessivo nella misura del 50% del loro ammontare"},
    {"10", "se sono stati superati i limiti di deducibilità dei contributi per previdenza complementare certificati "
           "in più modelli di Certificazione Unica non conguagliati. In questo caso nei righi da RC1 a RC3 va "
           "riportato il reddito di lavoro dipendente aumentato della quota di contributi dedotta in misura eccedente "
           "rispetto ai limiti previsti."},
    {"11", "se in dichiarazione si opta per la tassazione ordinaria delle somme percepite sotto forma di rendita "
           "integrativa temporanea anticipata (RITA)"},
    {"12", "se il beneficio di cui al codice ‘9’ è stato riconosciuto dal datore di lavoro. In tal caso il punto 462 "
           "della Certificazione Unica 2025 è compilato con il codice 9"},
    {"13", "se si è trasferita la residenza in Italia prima del 30 aprile 2019 e, pur avendo esercitato l’opzione di "
           "cui al provvedimento del Direttore dell’Agenzia delle entrate del 3 marzo 2021 (come rettificato con "
           "l’errata corrige del 24 giugno 2021), si fruisce in dichiarazione della detassazione nella misura del 50%"},
    {"14", "se si è trasferita la residenza in Italia prima del 30 aprile 2019 e, pur avendo esercitato l’opzione di "
           "cui al provvedimento del Direttore dell’Agenzia delle entrate del 3 marzo 2021 (come rettificato con "
           "l’errata corrige del 24 giugno 2021), si fruisce in dichiarazione della detassazione nella misura del 90%"},
    {"15", "se si è già trasferita la residenza in Italia prima del 2020 e alla data del 31 dicembre 2019 si risulta "
           "beneficiario del regime previsto per il rientro dei docenti e ricercatori e, pur avendo esercitato "
           "l’opzione di cui al provvedimento del Direttore dell’Agenzia delle entrate del 31 marzo 2022, si fruisce "
           "in dichiarazione della detassazione nella misura del 90%"},
    {"16", "se si fruisce in dichiarazione del nuovo regime agevolativo previsto per i lavoratori impatriati, che "
           "consente di far concorrere, a decorrere dal periodo d’imposta 2024, alla formazione del reddito "
           "complessivo, il reddito da lavoro dipendente, ovvero il reddito assimilato a quello di lavoro dipendente "
           "prodotto in Italia, entro il limite annuo di 600.000 euro limitatamente al 50% del loro ammontare"},
    {"17", "se si fruisce in dichiarazione del nuovo regime agevolativo previsto per i lavoratori impatriati che "
           "consente di far concorrere, a decorrere dal periodo d’imposta 2024, alla formazione del reddito "
           "complessivo, il reddito di lavoro dipendente, ovvero il reddito assimilato a quello di lavoro dipendente "
           "prodotto in Italia, entro il limite annuo di 600.000 euro limitatamente al 40% del loro ammontare"},
};

// The list each coded field shows when entered.
const std::pair<int, std::span<const TCodiceElenco>> ElenchiRC[] = {
    {rcTipoRC1, TipiReddito},       {rcTipoRC2, TipiReddito},       {rcTipoRC3, TipiReddito},
    {rcLimitePremi, LimitiPremi},   {rcCodiceRC1, CodiciRighe},     {rcCodiceRC2, CodiciRighe},
    {rcCodiceRC3, CodiciRighe},     {rcCasiParticolari, CasiParticolari}, {rcCodiceRC7, CodiciAltriRedditi},
    {rcCodiceRC8, CodiciAltriRedditi}, {rcCodiceIntegrativo, CodiciIntegrativo},
};

const int TipiRighe[] = {rcTipoRC1, rcTipoRC2, rcTipoRC3};
// GestioneCampo tests this list first and locks these fields on entry, so a field added here never
// reaches the handlers that follow.
const QList<int> CampiCalcolati = {rcQuotaFrontalieri, rcTotaleRedditi, rcTotaleRC9, rcRitenuteIrpef,
                                   rcQuotaPensioni, rcAbbattimentoCampione, rcLavoriSocialmenteUtili,
                                   rcQuotaSportivi};
// The itemized amounts, in the order their buttons are refreshed; all of them belong to element 1.
const QList<int> CampiConDistinta = {rcRitenuteCertificate, rcRitenuteRegionale, rcAccontoComunale, rcSaldoComunale,
                                     rcAccontoComunaleSuccessivo, rcRitenuteIrpefLSU, rcRitenuteRegionaleLSU};
// Of those, the ones that belong to socially useful work (income type "3").
const QList<int> CampiLSU = {rcRitenuteIrpefLSU, rcRitenuteRegionaleLSU};
const QString CodiceCampioneLavoroDipendente = QStringLiteral("4");
const QString TestoGiorniOltreAnno = QStringLiteral("La somma dei giorni di lavoro e pensione è superiore a 365");
// Bounds each of the two day fields on entry and also their sum.
constexpr int GiorniAnno = 365;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

QString Codice(int IdMask) {
    return GetMaskString(IdMask).trimmed();
}

// Whatever text is not blank counts as ticked.
bool Barrato(int IdMask) {
    return !Codice(IdMask).isEmpty();
}

bool PrimoElemento() {
    return GetMaskInteger(rcElemento) == 1;
}

// Looks at the types of the three lines and not at their amounts, so a line with a type and no
// income counts as well.
bool QualcheTipo(std::initializer_list<const char*> Tipi) {
    return std::any_of(std::begin(TipiRighe), std::end(TipiRighe), [&](int IdMask) {
        const QString tipo = Codice(IdMask);
        return std::any_of(Tipi.begin(), Tipi.end(), [&](const char* t) { return tipo == QLatin1String(t); });
    });
}

bool GiorniOltreAnno() {
    // Exactly 365 passes: 200 and 165 are accepted, 200 and 166 are not.
    return GetMaskInteger(rcGiorniLavoro) + GetMaskInteger(rcGiorniPensione) > GiorniAnno;
}

// The buttons added to the two day fields are answered in the fcBottone phase of GestioneGiorni.
void Init() {
    SetMaskVisible({IdMaskCollegamentoDistinte}, false);
    for (int idMask : {rcGiorniLavoro, rcGiorniPensione})
        AddMaskEditButton(idMask, TastoBottoneCampo, ImmagineBottone, QStringLiteral("Calcolo"));
}

// The Campione d'Italia abatement is the current return's: taken again at every load, never kept
// from another one. When it cannot be computed the field keeps what it holds.
void Ripresa() {
    if (PrimoElemento()) {
        double abbattimento = 0;
        if (ServiziProgramma().AbbattimentoReddito(CodiceCampioneLavoroDipendente, abbattimento))
            SetMaskFloat(rcAbbattimentoCampione, abbattimento);
    }
    // Outside the test on purpose of order: the buttons are refreshed whichever element is loaded,
    // after the abatement has been taken.
    AggiornaBottoniDistinte(CampiConDistinta);
}

// Carries the mask's fields into the numbered structure and back. The four results are written at
// each calculation, so that one from an earlier choice of options is replaced.
void CalcoloPremi() {
    TDatiPremiRisultato d;
    d.c901 = Codice(rcLimitePremi);
    d.c902 = F(rcPremiOrdinari);
    d.c903 = F(rcPremiSostitutiva);
    d.c904 = F(rcRitenutePremi);
    d.c905 = F(rcBenefit);
    d.c1905 = F(rcBenefitOltre);
    d.c906 = Barrato(rcOpzioneOrdinaria);
    d.c907 = Barrato(rcOpzioneSostitutiva);
    d.c1908 = Barrato(rcTassazioneIntegrale);
    const TRisultatoPremiRisultato r = CalcolaPremiRisultato(d);
    SetMaskFloat(rcPremiATassazioneOrdinaria, r.c908);
    SetMaskFloat(rcPremiASostitutiva, r.c909);
    SetMaskFloat(rcSostitutivaADebito, r.c910);
    SetMaskFloat(rcSostitutivaACredito, r.c911);
}

// Does for the tips what CalcoloPremi does for the bonuses; the two share no fields and could run
// in either order.
void CalcoloMance() {
    TDatiSecondaAgevolazione d;
    d.c2400 = F(rcManceReddito);
    d.c2410 = F(rcManceOrdinarie);
    d.c2420 = F(rcManceSostitutiva);
    d.c2430 = F(rcManceRitenute);
    d.c2440 = Barrato(rcManceCasella1);
    d.c2450 = Barrato(rcManceOpzione);
    d.c2460 = Barrato(rcManceCasella3);
    const TRisultatoSecondaAgevolazione r = CalcolaSecondaAgevolazione(d);
    SetMaskFloat(rcManceATassazioneOrdinaria, r.c2470);
    SetMaskFloat(rcManceASostitutiva, r.c2480);
    SetMaskFloat(rcManceADebito, r.c2490);
    SetMaskFloat(rcManceACredito, r.c2500);
    SetMaskFloat(rcManceBase, r.c2510);
}

void Calcolo() {
    // A line with a positive income must state its type, since the type decides which other fields
    // apply.
    SetMaskObbligatorio({rcTipoRC1}, F(rcRedditoRC1) > 0);
    SetMaskObbligatorio({rcTipoRC2}, F(rcRedditoRC2) > 0);
    SetMaskObbligatorio({rcTipoRC3}, F(rcRedditoRC3) > 0);
    CalcoloPremi();
    CalcoloMance();
    if (PrimoElemento())
        SetMaskFloat(rcTotaleRedditi, F(rcRedditoRC1) + F(rcRedditoRC2) + F(rcRedditoRC3));
    SetMaskFloat(rcTotaleRC9, F(rcRedditoRC7) + F(rcRedditoRC8));
    // The credit added here is written by CalcoloPremi, so that call has to come first; otherwise
    // the total would use the credit of the previous calculation.
    SetMaskFloat(rcRitenuteIrpef, F(rcRitenuteCertificate) + F(rcSostitutivaACredito));
    // Set again at each calculation, so the obligation also falls away when the types change or
    // another element is shown.
    SetMaskObbligatorio({rcCodiceIntegrativo}, PrimoElemento() && QualcheTipo({"2", "3", "4"}));
    if (Codice(rcCodiceIntegrativo) == QLatin1String("2"))
        SetMaskString(rcIntegrativoErogato, QString());
}

// Empties a field that does not apply here and locks it.
int SvuotaEBlocca(int IdMask) {
    // The 1 returned next is handed back by the field handlers as their own answer, which is what
    // locks the field.
    SetMaskFloat(IdMask, 0);
    return 1;
}

// Days are entered once for the taxpayer, in element 1. Leaving the field only warns about a sum
// beyond the year; the refusal is left to ControlloSalvataggio, so the user can still correct the
// other field.
int GestioneGiorni(int IdMask, TFaseCampo Fase) {
    switch (Fase) {
    case fcIngresso:
        DisplayInfoMask(true, QStringLiteral("Inserire il totale dei GIORNI rilevabile dalla CU sul primo elemento"));
        if (!PrimoElemento())
            return SvuotaEBlocca(IdMask);
        // The range holds for one field at a time: 300 and 100 are both accepted here, and their
        // sum is caught on leaving the field or on saving.
        SetMaskIntRange(IdMask, 0, GiorniAnno);
        return 0;
    case fcUscita:
        if (GiorniOltreAnno())
            ViewMessaggioStr(TestoGiorniOltreAnno, {}, mtInformation);
        return 0;
    case fcBottone:
        // The present value goes into the day calculation and its answer replaces it.
        SetMaskInteger(IdMask, CalcolaGiorni(GetMaskInteger(IdMask)));
        return 0;
    default:
        return 0;
    }
}

int GestioneDistinta(int IdMask, TFaseCampo Fase) {
    // Phases other than entry, the button among them, belong to the shared handling of itemized
    // amounts; this section only decides whether the field may be entered.
    if (Fase != fcIngresso)
        return GestioneCampoDistinta(IdMask, Fase);
    // Amounts of the taxpayer, kept in element 1; those of socially useful work only with such income.
    if (!PrimoElemento() || (CampiLSU.contains(IdMask) && !QualcheTipo({"3"})))
        return SvuotaEBlocca(IdMask);
    return 0;
}

// The groups are tested from the most specific handling to the plain code lists, and each test
// returns at once. An answer of 1 on entry locks the field, 0 leaves it open.
int GestioneCampo(int IdMask, int, TFaseCampo Fase) {
    if (CampiCalcolati.contains(IdMask))
        return Fase == fcIngresso ? 1 : 0;
    if (IdMask == rcGiorniLavoro || IdMask == rcGiorniPensione)
        return GestioneGiorni(IdMask, Fase);
    if (CampiConDistinta.contains(IdMask))
        return GestioneDistinta(IdMask, Fase);
    if (Fase != fcIngresso)
        return 0;
    // The contract kind does not apply to a pension: the line's income type is the field before it.
    if (IdMask == rcContrattoRC1 || IdMask == rcContrattoRC2 || IdMask == rcContrattoRC3) {
        // Relies on each contract field being numbered right after the type field of its line;
        // renumbering one without the other would read the wrong field.
        if (Codice(IdMask - 1) == QLatin1String("1")) {
            SetMaskString(IdMask, QString());
            return 1;
        }
        CaricaElencoCodici(IdMask, TipiContratto);
        return 0;
    }
    // A field without a list passes through the loop unchanged and stays open.
    for (const auto& [idMask, elenco] : ElenchiRC)
        if (idMask == IdMask)
            CaricaElencoCodici(IdMask, elenco);
    return 0;
}

// The missing pension days are pointed out and the row saved; only days beyond the year refuse it.
int ControlloSalvataggio() {
    if (QualcheTipo({"1"}) && GetMaskInteger(rcGiorniPensione) == 0)
        ViewMessaggio({QStringLiteral("Non è stato compilato il campo GIORNI pensione in"),
                       QStringLiteral("presenza di redditi da pensione")},
                      {}, mtError);
    if (GiorniOltreAnno()) {
        // The warning given on leaving a day field does not stop the user, so the sum is tested
        // again here, where 2 refuses the save and 0 lets it go on.
        ViewMessaggioStr(TestoGiorniOltreAnno, {}, mtInformation);
        return 2;
    }
    return 0;
}

// The routines above are local to this source, and the mask reaches them through the pointers set
// here. A new routine has no effect until it is assigned to the descriptor.
TDescrittoreQuadro CreaQuadroRC() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRC;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.26"), {36, 19, 17}, 10}};
    q.NumeroDispatcher = 406;
    q.Routine.Init = Init;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.ControlloSalvataggio = ControlloSalvataggio;
    return q;
}

} // namespace
} // namespace LocaliQuadroRC

const TDescrittoreQuadro& QuadroRC() {
    using namespace LocaliQuadroRC;
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const TDescrittoreQuadro quadro = CreaQuadroRC();
    return quadro;
}

bool ApriQuadroRC() {
    return ApriQuadro(QuadroRC());
}
