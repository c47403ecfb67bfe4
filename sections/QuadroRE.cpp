/*
 * Works out section RE's self-employment income: fees less costs, with limits on some costs, then
 * the partial-taxation coefficient and earlier losses. Init prepares the mask and reads the
 * frontispiece boxes into Stato, which Ripresa and GestioneCampo consult; Ripresa fetches the
 * losses; Calcolo runs through the mask fields, later sums reading what earlier lines stored. A
 * two-year arrangement found in the CP table replaces the computed difference, and RedditoRidotto
 * is applied to both figures so that the income without the arrangement is known too. One table of
 * regimes feeds both the drop-down list and CoefficienteRegimeParziale.
 */
#include "sections/QuadroRE.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibListeRFRG.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>
#include <iterator>

namespace LocaliQuadroRE {
namespace {

// Serves to look up the name of the table that DifferenzaConcordata reads.
constexpr int IdResCP = 48;

// RiempiElenco reads Codice and Descrizione by name, so this type and TRegimeParziale must both
// keep those two members.
struct TVoceElenco {
    const char* Codice;
    const char* Descrizione;
};

// Coefficiente is the share of the income that stays taxable, not the share taken off: 0.3 turns
// 10,000 into 3,000.
struct TRegimeParziale {
    const char* Codice;
    double Coefficiente;
    const char* Descrizione;
};

// Codes must stay unique, because the search for a coefficient stops at the first match. There is
// no row "3", so that code would count the income in full. The texts hold non-ASCII characters and
// must stay UTF-8, as RiempiElenco converts them with fromUtf8.
const TRegimeParziale RegimiParziali[] = {
    {"1", 0.5, "Se il reddito concorre alla formazione del reddito complessivo nella misura del 50 per cento"},
    {"2", 0.3, "Per coloro che fruiscono dell’agevolazione prevista dal comma 1 dell'articolo 16. In tal caso il reddito "
               "concorre alla formazione del reddito complessivo limitatamente al 30% del relativo ammontare"},
    {"4", 0.1, "Per coloro che fruiscono dell’agevolazione prevista dal comma 5-bis dell'articolo 16, in quanto hanno "
               "trasferito la residenza in una delle seguenti regioni: Abruzzo, Molise, Campania, Puglia, Basilicata, "
               "Calabria, Sardegna e Sicilia. In tal caso il reddito concorre alla formazione del reddito complessivo "
               "limitatamente al 10% del relativo ammontare"},
    {"5", 0.5, "Per coloro che fruiscono dell’agevolazione prevista dal comma 5-quater dell'articolo 16, in quanto "
               "possiedono la qualifica di sportivo professionista. In tal caso il reddito concorre alla formazione del "
               "reddito complessivo limitatamente al 50% del relativo ammontare"},
    {"6", 0.5, "Se si è trasferita la residenza in Italia prima del 30 aprile 2019 e, pur avendo esercitato l’opzione di "
               "cui al provvedimento del Direttore dell’Agenzia delle entrate del 3 marzo 2021 (come rettificato con "
               "l’errata corrige del 24 giugno 2021), si fruisce in dichiarazione della detassazione nella misura del 50%"},
    {"7", 0.1, "Se si è trasferita la residenza in Italia prima del 30 aprile 2019 e, pur avendo esercitato l’opzione di "
               "cui al provvedimento del Direttore dell’Agenzia delle entrate del 3 marzo 2021 (come rettificato con "
               "l’errata corrige del 24 giugno 2021), si fruisce in dichiarazione della detassazione nella misura del 10%"},
    {"8", 0.5, "Se si è trasferita la residenza in Italia a decorrere dal 2024 e si fruisce in dichiarazione del nuovo "
               "regime agevolativo previsto per i lavoratori impatriati dall’art. 5, commi 1, 2 e 3, del d.lgs. 27 "
               "dicembre 2023, n. 209. In tal caso il reddito di lavoro autonomo prodotto in Italia, entro il limite "
               "annuo di 600.000 euro, concorre alla formazione del reddito complessivo in misura del 50%"},
    {"9", 0.4, "Se si è trasferita la residenza in Italia a decorrere dal 2024 e si fruisce in dichiarazione del nuovo "
               "regime agevolativo previsto per i lavoratori impatriati dall’art. 5, comma 4, del d.lgs. 27 dicembre "
               "2023, n. 209. In tal caso il reddito di lavoro autonomo prodotto in Italia, entro il limite annuo di "
               "600.000 euro, concorre alla formazione del reddito complessivo in misura del 40%"},
};

const TVoceElenco Detassazioni[] = {
    {"1", "Per fruire in dichiarazione della detassazione nella misura del 90%"},
    {"2", "Se il lavoratore autonomo può fruire della proroga dell’agevolazione"},
};

// Fields the calcolo writes: the user does not type into them.
const QList<int> CampiCalcolati = {reTotalePlusvalenze, reTotaleCompensi, reTotaleAlberghiere,
                                   reRappresentanzaDeducibili, reTotaleFormazione, reTotaleAltreSpese,
                                   reTotaleSpese, reDifferenza, reReddito, rePerdite, reRedditoNetto};
// Amount fields with an itemized list behind them.
const QList<int> CampiConDistinta = {reSpese20, reSpese50, reAltreSpeseDocumentate, reAlberghiere,
                                     reAlberghiereAltre, reRappresentanza, reRappresentanzaAltre,
                                     reFormazioneDeducibili, reFormazione, reCertificazione};
// The losses of previous years set against this income.
const QStringList ColonnePerdite = {"util_e_07",  "util_e_xx",  "xxutil_e_2", "xxutil_e_3", "xxutil_e_4",
                                    "xxutil_e_5", "xxutil_e_6", "xxutil_e_7", "xxutil_e_x"};
// The two-year arrangement's amounts; any of them above 0 fixes the difference at cp009003.
const QStringList ColonneConcordato = {"cp002002", "cp002003", "cp009002", "cp009003", "cp009004"};

// What the section keeps between the events of one mask.
struct TStatoRE {
    // The return-type boxes of the current return's frontispiece.
    bool ISA = false;
    // Filled by the same call as ISA. When both are true, the label shows the text for this one.
    bool Parametri = false;
    // Null until Init creates the label; Ripresa sets its text through this pointer.
    TMaskLabel* Etichetta = nullptr;
} Stato;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

// Calcolo counts on a value written here being what F reads from the same field in the next
// statement.
void S(int IdMask, double Valore) {
    SetMaskFloat(IdMask, Valore);
}

void Init() {
    SetStatoSezioni({2}, csEspansa, vsVisibile, tsTitoloNascosto);
    // Hidden fields can still matter to the computation: reAlberghiereUlteriori is part of the
    // hotel total, and Calcolo writes reRedditoSenzaConcordato.
    SetMaskVisible({reCompensiNonAnnotatiDiCui, reAlberghiereUlteriori, IdMaskCollegamentoDistinte,
                    reRedditoSenzaConcordato},
                   false);
    AddMaskEditButton(reImportoDaISA, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa"));
    AddMaskEditButton(reAliquotaMedia, TastoBottoneCampo, -1,
                      QStringLiteral("Calcolo Aliquota Media (dati ripresi da dichiarazione IVA)"));
    // Created without text: Ripresa chooses the caption from the two boxes read just below.
    Stato.Etichetta = AddLabelSezione(1, 10, 65, QString(), 9, 0, -1, clBlu);
    // The boxes of the return this mask shows, whether or not a ripresa runs (manual calculation).
    CosaHoBarratoParametriOStudiFRD(PrgConf.CurrDich.CodFiscReale, Stato.ISA, Stato.Parametri);
}

void Setup() {
    // When the lookup fails AUdati is not used, and the activity code already in the field stays.
    if (GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale))
        SetMaskString(reAttivita, AUdati.Cod_attivita);
}

// The losses of previous years of this return's row (0 without one, or when it cannot be read).
double PerditePregresse() {
    double totale = 0;
    SommaPerditeDichiarazione(ColonnePerdite, totale);
    return totale;
}

void Ripresa() {
    AggiornaBottoniDistinte(CampiConDistinta);
    // A single space clears the caption of an earlier run when neither box is ticked.
    QString testo = QStringLiteral(" ");
    if (Stato.ISA)
        testo = QStringLiteral("Il dichiarante ha barrato la casella \"studi di settore\" nel frontespizio");
    if (Stato.Parametri)
        testo = QStringLiteral("Il dichiarante ha barrato la casella \"parametri\" nel frontespizio");
    SetMaskLabelCaption(Stato.Etichetta, testo);
    S(rePerdite, PerditePregresse());
}

// The difference fixed by the two-year arrangement, when the return's CP row holds amounts.
bool DifferenzaConcordata(double& Differenza) {
    // The answer is a separate flag because 0 is a possible agreed difference: with cp002002 at
    // 5,000 and cp009003 at 0 the sum is 5,000, so the result is true and the difference 0. When
    // the answer is false, Differenza is left as the caller set it.
    const QString tabella = GetNomeTabellaDaIdRes(IdResCP);
    if (tabella.isEmpty())
        return false;
    // One slot for each column, in the order of ColonneConcordato.
    QVariantList valori(ColonneConcordato.size());
    if (!GetValoreCampi(tabella, QStringLiteral("key1"), PrgConf.CurrDich.CodFiscEsteso, ColonneConcordato, valori,
                        false))
        return false;
    double somma = 0;
    for (const QVariant& v : valori)
        somma += ValoreImporto(v);
    if (somma <= 0)
        return false;
    // Index 3 is cp009003. Reordering ColonneConcordato, or inserting a column before it, would
    // pick another amount without any error.
    Differenza = ValoreImporto(valori[3]);
    return true;
}

// The income after the coefficient: what is kept out of it comes back in full, the share of the
// exemption goes.
double RedditoRidotto(double Differenza, double Coefficiente, double QuotaFranchigia) {
    // With a difference of 50,000, a coefficient of 0.5 and 10,000 kept out: (50,000 - 10,000) *
    // 0.5 + 10,000 = 30,000. An amount of 5,000 in reRedditoDieciPerCento then counts for a tenth,
    // taking off 4,500 and leaving 25,500. With a coefficient of 1 the amounts kept out cancel and
    // change nothing.
    const double esclusi = F(reEsclusoCoefficiente) + F(reEsclusoCoefficienteAltro) + F(reRedditiFranchigia);
    return (Differenza - esclusi) * Coefficiente - F(reRedditoDieciPerCento) + 0.1 * F(reRedditoDieciPerCento) +
           F(reImportoAggiunto) + esclusi - QuotaFranchigia;
}

void Calcolo() {
    S(reImportoAliquotaMedia, F(reImponibileAliquotaMedia) * F(reAliquotaMedia) / 100);
    S(reTotalePlusvalenze, F(rePlusvalenze) + F(rePlusvalenzeAltre));
    S(reTotaleCompensi, F(reCompensi) + F(reAltriProventi) + F(reTotalePlusvalenze) + F(reCompensiNonAnnotati));
    // Base of the percentage limits below. Fees in reCompensiNonAnnotati are income but do not
    // raise the limits: 52,000 in all, 2,000 of them not annotated, gives a base of 50,000.
    const double base = F(reTotaleCompensi) - F(reCompensiNonAnnotati);
    // On a base of 50,000 the limit is 1,000, and a larger expense is replaced in its own field. A
    // negative base makes the limit negative too, which the next test turns into 0.
    if (F(reAlberghiere) > 0.02 * base)
        S(reAlberghiere, 0.02 * base);
    if (F(reAlberghiere) < 0)
        S(reAlberghiere, 0);
    // The 2 % limit touches the first amount alone; the other two are added in full.
    S(reTotaleAlberghiere, F(reAlberghiere) + F(reAlberghiereAltre) + F(reAlberghiereUlteriori));
    const double rappresentanza = F(reRappresentanza) + F(reRappresentanzaAltre);
    // The smaller of the expense and 1 % of the base: with a base of 50,000 and 800 spent, 500 is
    // deductible. The result has its own field, so the expense entered stays as it is.
    S(reRappresentanzaDeducibili, 0.01 * base > rappresentanza ? rappresentanza : 0.01 * base);
    if (F(reRappresentanzaDeducibili) < 0)
        S(reRappresentanzaDeducibili, 0);
    // The deductible amount is first raised to reFormazione, then cut to 10,000. With 4,000 here
    // and 6,000 in reFormazione it becomes 6,000; with 12,000 there it ends at 10,000. The raise
    // has to come first, or it could bring the field back above the limit.
    if (F(reFormazione) > F(reFormazioneDeducibili))
        S(reFormazioneDeducibili, F(reFormazione));
    if (F(reFormazioneDeducibili) > 10000)
        S(reFormazioneDeducibili, 10000);
    // Certification costs are added after the cut, so they do not use up the 10,000.
    S(reTotaleFormazione, std::max(0.0, F(reFormazioneDeducibili) + F(reCertificazione)));
    // Only part of two of the items counts: 1,000 in reSpese50 and 1,000 in reSpese20 add 500 +
    // 200 = 700. The others are taken whole.
    S(reTotaleAltreSpese, F(reSpese50) * 0.5 + F(reSpese20) * 0.2 + F(reAltreSpeseSeconde) + F(reAltreSpese) +
                              F(reAltreSpeseTerze) + F(reAltreSpeseDocumentate));
    // The minimum works as a floor: 3,000 against 2,000 entered stores 3,000, while a higher entry
    // is kept. Both floors must be applied before the total of the costs reads these fields.
    if (F(reAmmortamentiMinimo) > F(reAmmortamenti))
        S(reAmmortamenti, F(reAmmortamentiMinimo));
    if (F(reLocazioneFinanziariaMinimo) > F(reLocazioneFinanziaria))
        S(reLocazioneFinanziaria, F(reLocazioneFinanziariaMinimo));
    S(reTotaleSpese, F(reAmmortamenti) + F(reLocazioneFinanziaria) + F(reLocazione) + F(reImmobile) +
                         F(reImmobileAltre) + F(reLavoroDipendente) + F(reCompensiTerzi) + F(reInteressi) +
                         F(reConsumi) + F(reTotaleAlberghiere) + F(reRappresentanzaDeducibili) +
                         F(reTotaleFormazione) + F(reTotaleAltreSpese) + F(reMinusvalenze));
    // Stored first so that the computed figure stands when no arrangement is found.
    S(reDifferenza, F(reTotaleCompensi) - F(reTotaleSpese));
    double concordata = 0;
    if (DifferenzaConcordata(concordata))
        S(reDifferenza, concordata);
    // A loss is not scaled down: with a negative difference the coefficient is 1 whatever the
    // regime. The sign tested is that of the agreed difference when there is one. The code is
    // trimmed because the lookup wants an exact match.
    const double coefficiente =
        F(reDifferenza) < 0 ? 1 : CoefficienteRegimeParziale(GetMaskString(reRegimeParziale).trimmed());
    double quotaRC = 0, quotaRL = 0, quotaFranchigia = 0;
    // The exemption is divided only when this section has income under it; otherwise the share
    // stays 0. Of the three results, the last is the one used here.
    if (F(reRedditiFranchigia) > 0)
        RipartisciFranchigia15000(quotaRC, quotaRL, quotaFranchigia);
    // The exemption's share is taken once, as the income without the arrangement and RL take it.
    S(reReddito, RedditoRidotto(F(reDifferenza), coefficiente, quotaFranchigia));
    S(reRedditoNetto, F(reReddito) - F(rePerdite));
    // Worked out again from the totals, because reDifferenza may now hold the agreed figure. The
    // coefficient is tested anew too, since this difference can be negative when the agreed one is
    // not.
    const double senzaConcordato = F(reTotaleCompensi) - F(reTotaleSpese);
    double redditoSenzaConcordato = RedditoRidotto(senzaConcordato, senzaConcordato < 0 ? 1 : coefficiente,
                                                   quotaFranchigia);
    // Losses bring a positive income down to 0 at most: 10,000 less 4,000 leaves 6,000, less
    // 12,000 leaves 0. An income of 0 or below is kept as it is, with no losses taken off.
    if (redditoSenzaConcordato > 0)
        redditoSenzaConcordato = F(rePerdite) < redditoSenzaConcordato ? redditoSenzaConcordato - F(rePerdite) : 0;
    S(reRedditoSenzaConcordato, redditoSenzaConcordato);
}

// Runs at each entry into the field, so the list is emptied first or its items would pile up. The
// generic parameter accepts both tables, whose element types differ.
void RiempiElenco(int IdMask, const auto& Voci) {
    ClearMaskItemsComboBox(IdMask);
    for (const auto& v : Voci)
        AddMaskItemComboBox(IdMask, QString::fromUtf8(v.Codice), QString::fromUtf8(v.Descrizione));
}

// The ISA computation again, on the button of 1113. An answer of 0 is no result: what the field
// holds stays.
void RipresaDaISA() {
    double secondo = 0;
    const double valore =
        CalcolaValoreDaISA(0, PrgConf.CurrDich.CodFiscReale, GetMaskString(reAttivita), secondo);
    if (valore == 0)
        return;
    // A negative answer is stored as 0, yet it still counts as a result, so the second value is
    // written as well.
    S(reImportoDaISA, std::max(0.0, valore));
    S(reSecondoRisultatoISA, secondo);
}

// Only a rate the calculator reported in this call reaches the field.
void AliquotaMediaDaCalcolatore() {
    // The calculator may not be set, and calling it then would fail; in that case the button does
    // nothing.
    if (!CalcoloAliquotaMedia)
        return;
    // The test is on whether a rate was returned, not on its size, so a rate of 0 is written too.
    if (const std::optional<double> aliquota = CalcoloAliquotaMedia())
        S(reAliquotaMedia, *aliquota);
}

// The order of the tests matters: calculated fields answer first, then those with an itemized
// list, and only what is left reaches the switch.
int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase == fcIngresso && CampiCalcolati.contains(IdMask))
        return 1;
    // This field is also in CampiConDistinta, so its range has to be set before the return just
    // below.
    if (IdMask == reCertificazione && Fase == fcIngresso)
        SetMaskFloatRange(reCertificazione, 0, 5000);
    if (CampiConDistinta.contains(IdMask))
        return GestioneCampoDistinta(IdMask, Fase);
    switch (IdMask) {
    case reCausaEsclusione:
        // The list is loaded on entry. The clash with the ISA box is checked on exit, once the
        // code is there, and only reported: the code stays in the field.
        if (Fase == fcIngresso)
            CaricaElencoCodici(IdMask, ListaCauseEsclusioneISA);
        else if (Fase == fcUscita && Stato.ISA && !GetMaskString(reCausaEsclusione).isEmpty())
            ViewMessaggioStr(QStringLiteral("Attenzione: presenza contemporanea di causa di\n\resclusione e di "
                                            "casella \"ISA\" barrata nel frontespizio"),
                             {}, mtInformation);
        return 0;
    case reRegimeParziale:
        if (Fase == fcIngresso)
            RiempiElenco(IdMask, RegimiParziali);
        return 0;
    case reDetassazione:
        if (Fase == fcIngresso)
            RiempiElenco(IdMask, Detassazioni);
        return 0;
    case reImportoDaISA:
        // With neither box ticked the amount has no ground to stand on, so entering the field
        // resets it to 0 and answers 1, as for a calculated field.
        if (Fase == fcIngresso && !Stato.ISA && !Stato.Parametri) {
            S(reImportoDaISA, 0);
            return 1;
        }
        if (Fase == fcBottone)
            RipresaDaISA();
        return 0;
    case reAliquotaMedia:
        if (Fase == fcBottone)
            AliquotaMediaDaCalcolatore();
        return 0;
    case rePassaggioIRAP:
        if (Fase == fcIngresso)
            DisplayInfoMask(true, QStringLiteral("Campo utile al passaggio all'IRAP"));
        return 0;
    default:
        return 0;
    }
}

TDescrittoreQuadro CreaQuadroRE() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRE;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.27"), {19, 33}, 12}};
    q.NumeroDispatcher = 114;
    // Clears both boxes and the label pointer, so that nothing read or created for one mask is
    // left for the next; Init fills them again.
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.Init = Init;
    q.Routine.Setup = Setup;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.GestioneCampo = GestioneCampo;
    return q;
}

} // namespace
} // namespace LocaliQuadroRE

// Answers 1, the whole income, for an empty or unknown code, so a caller can multiply without
// checking first: "4" gives 0.1, "3" gives 1. Spaces are not removed here.
double CoefficienteRegimeParziale(const QString& Codice) {
    using namespace LocaliQuadroRE;
    const auto r = std::find_if(std::begin(RegimiParziali), std::end(RegimiParziali),
                                [&](const TRegimeParziale& v) { return Codice == QLatin1String(v.Codice); });
    return r != std::end(RegimiParziali) ? r->Coefficiente : 1;
}

const TDescrittoreQuadro& QuadroRE() {
    using namespace LocaliQuadroRE;
    // A local static: CreaQuadroRE runs once, at the first call, and the reference handed out
    // stays valid afterwards.
    static const TDescrittoreQuadro quadro = CreaQuadroRE();
    return quadro;
}

bool ApriQuadroRE() {
    return ApriQuadro(QuadroRE());
}

bool RicalcolaQuadroRE() {
    return RicalcolaQuadro(QuadroRE());
}
