/*
 * Runs the data-entry mask for the buildings of a tax return: it opens and fills the fields,
 * computes cadastral income, rent and the IMU tax, checks the element before saving and reads the
 * municipality's rates and deductions. HandleEventFabbricati passes the mask's messages with a
 * table of callbacks to GestioneEventiImmobile, and the field callbacks branch on the field id.
 * The callbacks share Stato: a value noted on entering a field is compared on leaving it, and the
 * deduction context gathered by the lookups feeds the tax. A calculation goes in a fixed order,
 * from sections to income, rent and IMU, because each step reads fields the previous ones wrote.
 */
#include "imu/icifabbricati.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imu/ElenchiFabbricati.h"
#include "imu/PeriodiImu.h"
#include "imu/ServiziImu.h"
#include "imu/icifabbr.h"
#include "masks/LibDBGridForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "sections/LibModuloQuadro.h"
#include "shell/LibOperazioni.h"
#include "taxpayers/Adcalcolagiorni.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace Localiicifabbricati {
using namespace CampiFabbricati;

namespace {

// The mark written into the flag fields of the mask and compared with the soggici and soggirpef
// columns in the queries.
const QString X = QStringLiteral("X");

// What the open buildings mask keeps between its events: the return type, the rates table's
// name (read once, not for every building recomputed), the values of 116, 201 and 502 when the
// user entered them, the kind as the element was loaded, the building being deleted, the label of
// its main building, and the deduction context of the element on screen with what of it was read
// since the element was loaded.
struct TStatoFabbricati {
    QString TipoDichiarazione;
    QString TabellaAliquote;
    QString CategoriaIngresso;
    QString PrincipaleIngresso;
    QString TipoCaricato;
    QString IdCancellato;
    TMaskLabel* Etichetta = nullptr;
    TContestoDetrazione Contesto;
    // The two flags are independent: DeterminoAliquotaIMU already gets the municipality's
    // deduction along with the rate, so the tax often has only the other buildings left to read.
    bool DetrazioneComuneLetta = false;
    bool AltriFabbricatiLetti = false;
    // The other main homes' shares times months, from which DetrazioneQuote follows the deduction.
    double QuoteAltreAbitazioni = 0;
};
// One instance serves the whole unit, so its content belongs to the mask open at the moment.
// InitMascheraFabbricati replaces it when a mask is set up, and RipresaFabbricati clears the part
// that belongs to a single element.
TStatoFabbricati Stato;

constexpr TCampiAliquota CampiAliquotaFabbricati = {Comune, CodiceAliquota, SubCodiceAliquota, SoggettoImu};
constexpr TCampiRateImu CampiRate = {Identificativo, AccontoManuale, RipresaAcconto, AccontoStato,
                                     AccontoComune,  SaldoStato,     SaldoComune};

// The comparison is exact and case-sensitive. An empty code matches none of the lists used here,
// so an unset field counts as outside the group.
bool UnoDi(const QString& Codice, std::initializer_list<const char*> Codici) {
    return std::any_of(Codici.begin(), Codici.end(), [&](const char* c) { return Codice == QLatin1String(c); });
}

// Trimmed, so that a field holding only blanks is treated as an empty one by the tests in this
// unit.
QString S(int IdMask) {
    return GetMaskString(IdMask).trimmed();
}

// A value that is not finite is read as 0, so it can't spread through the products and
// comparisons. Where an empty field must be told from a zero, as with PercDetrazione, the text is
// tested first.
double F(int IdMask) {
    const double v = GetMaskFloat(IdMask);
    return std::isfinite(v) ? v : 0;
}

bool Irpef() {
    return HaTesto(S(SoggettoIrpef));
}

// IRPEF or business income.
bool IrpefOImpresa() {
    return Irpef() || HaTesto(S(SoggettoImpresa));
}

// A building that names a main building continues it: IngressoCampo then closes its municipality,
// address, cadastral data and IRPEF income.
bool Continuazione() {
    return HaTesto(S(Principale));
}

// The uses whose rent fields say nothing: not rented, or income of a simple company.
bool UtilizzoSenzaCanone() {
    return UnoDi(S(Utilizzo), {"1", "2", "5", "6", "9", "10", "15", "16", "17"});
}

// A subset of the uses without rent. For these two the revalued income is left as typed, while
// days and share of possession are emptied, closed to entry and not required on saving.
bool UtilizzoSocieta() {
    return UnoDi(S(Utilizzo), {"16", "17"});
}

// The buildings table is filtered by this key on CampoKey1. In the rates table the same column
// holds the municipality's code instead, so the two must not be swapped in a query.
QString ChiaveDichiarazione() {
    return PrgConf.CurrDich.CodFiscEsteso;
}

QString NomeTabellaFabbricati() {
    return NomeTabellaImmobili(TabellaFabbricati());
}

// The fields of the contract's registration, emptied together.
const QList<int> DatiContratto = {DataRegistrazione, Serie, NumeroRegistrazione, Sottonumero, Ufficio,
                                  CodiceContratto, ContrattoAltroModo, AnnoContratto};

// ---- Pick lists ----

void CaricaUtilizzi() {
    ClearMaskItemsComboBox(Utilizzo);
    // A use with an empty list of return types is offered to every return; otherwise the current
    // type has to be in the list, so Stato.TipoDichiarazione must be set before this runs.
    for (const TCodiceTipi& u : UtilizziFabbricato())
        if (u.Tipi.isEmpty() || u.Tipi.contains(Stato.TipoDichiarazione))
            AddMaskItemComboBox(Utilizzo, QString::fromUtf8(u.Voce.Codice), QString::fromUtf8(u.Voce.Descrizione));
}

void CaricaCasiImu() {
    ClearMaskItemsComboBox(CasoImu);
    // The cases depend on the use on screen as well as on the return type, so the list is rebuilt
    // each time the field is entered.
    for (const TCodiceElenco& c : CasiParticolariImu(Stato.TipoDichiarazione, S(Utilizzo)))
        AddMaskItemComboBox(CasoImu, QString::fromUtf8(c.Codice), QString::fromUtf8(c.Descrizione));
}

// Both ends are included: with Ultimo 6 the list has the seven items from 0 to 6.
void CaricaNumeri(int IdMask, int Ultimo) {
    ClearMaskItemsComboBox(IdMask);
    for (int n = 0; n <= Ultimo; ++n)
        AddMaskItemComboBox(IdMask, QString::number(n), QString());
}

void CaricaAnniContratto() {
    ClearMaskItemsComboBox(AnnoContratto);
    // Newest year first, between two constants: 2024 down to 2004 gives 21 items, whatever the
    // year of the return.
    for (int anno = 2024; anno >= 2004; --anno)
        AddMaskItemComboBox(AnnoContratto, QString::number(anno), QString());
}

// ---- Sections and label ----

void ImpostaSezioniFabbricati() {
    // The state of the sections follows from the fields alone, so this can be repeated at will. It
    // has to be called after code changes a subject mark, the use or the kind, since writing a
    // field here is not followed by a click event that would do it.
    const bool ici = PrgConf.AppInfo.Sigla == QLatin1String("ICI");
    if (HaTesto(S(RenditaDaFattori)))
        SetStatoSezioni({2}, csEspansa, vsVisibile, tsTitoloVisibile);
    else
        SetStatoSezioni({2}, csCompressa, vsNascosta, tsTitoloVisibile);
    // In the ICI program section 3 is set only when it isn't visible yet: every calculation passes
    // here, and setting it again would close a section the user has expanded. The other programs
    // expand it each time.
    if (!IrpefOImpresa())
        SetStatoSezioni({3}, csCompressa, vsNascosta, tsTitoloVisibile);
    else if (!ici)
        SetStatoSezioni({3}, csEspansa, vsVisibile, tsTitoloVisibile);
    else if (!IsSezioniVisibili({3}))
        SetStatoSezioni({3}, csCompressa, vsVisibile, tsTitoloVisibile);
    // Use 14 is the one for which DatiLocazioneCompleti asks for the contract data; business
    // income shows the section as well, although the check covers IRPEF only.
    if (IrpefOImpresa() && S(Utilizzo) == QLatin1String("14"))
        SetStatoSezioni({5}, csEspansa, vsVisibile, tsTitoloVisibile);
    else
        SetStatoSezioni({5}, csCompressa, vsNascosta, tsTitoloVisibile);
    if (PrgConf.AppInfo.Sigla == QLatin1String("ZOV"))
        SetStatoSezioni({6}, csEspansa, vsVisibile, tsTitoloVisibile);
    else
        SetStatoSezioni({6}, csCompressa, vsNascosta, tsTitoloVisibile);
    // Section 7 is not in this list: without the IMU mark it keeps the state it has.
    if (!HaTesto(S(SoggettoImu))) {
        SetStatoSezioni({8, 9, 10}, csCompressa, vsNascosta, tsTitoloVisibile);
    } else if (!ici) {
        // Written only when the sections are not already visible, so that a recalculation doesn't
        // collapse what the user opened.
        if (!IsSezioniVisibili({7, 8, 9, 10}))
            SetStatoSezioni({7, 8, 9, 10}, csCompressa, vsVisibile, tsTitoloVisibile);
    } else {
        SetStatoSezioni({7, 8, 10}, csEspansa, vsVisibile, tsTitoloVisibile);
        // Section 9 appears for the kinds that can take the deduction, the same test that
        // CalcoloImuCampi and UscitaTipo use. A change to that group has to be made in all three
        // places.
        const QString tipo = S(Tipo);
        if (IsTipoAbitazionePrincipale(tipo) || tipo == QLatin1String("8"))
            SetStatoSezioni({9}, csEspansa, vsVisibile, tsTitoloVisibile);
        else
            SetStatoSezioni({9}, csCompressa, vsNascosta, tsTitoloVisibile);
    }
    SetStatoSezioni({4}, csCompressa, vsNascosta, tsTitoloVisibile);
}

void AggiornaEtichetta() {
    AggiornaEtichettaPrincipale(TabellaFabbricati(), Stato.Etichetta);
}

// ---- Income, rent and congruity ----

void CalcolaRenditaDaFattori() {
    if (!HaTesto(S(RenditaDaFattori)))
        return;
    // Size times tariff: 5 units at 100 give 500, written as the income for both IRPEF and IMU.
    const double rendita = F(Consistenza) * F(Tariffa);
    // With a factor missing the product is 0 and the incomes already on screen stay as they are; a
    // product that overflows is dropped in the same way.
    if (rendita == 0 || !std::isfinite(rendita))
        return;
    SetMaskFloat(RenditaIrpef, rendita);
    SetMaskFloat(Rendita, rendita);
}

void CalcolaCanoneCampi() {
    // Gathers the rent fields, lets CalcolaCanoneImponibile apply the rules and writes back the
    // three values it may change. The rent code and the flat-tax option are both input and output,
    // so a choice the user made can come back altered.
    TCanoneFabbricato c;
    c.Canone = F(Canone);
    c.SpeseDocumentate = F(SpeseDocumentate);
    c.CodiceCanone = S(CodiceCanone);
    c.Cedolare = S(Cedolare);
    c.Utilizzo = S(Utilizzo);
    c.Impresa = S(SoggettoImpresa);
    c.TipoDichiarazione = Stato.TipoDichiarazione;
    c = CalcolaCanoneImponibile(c);
    SetMaskString(CodiceCanone, c.CodiceCanone);
    SetMaskFloat(CanoneImponibile, c.CanoneImponibile);
    SetMaskString(Cedolare, c.Cedolare);
}

void CongruitaCanoneCampi() {
    // Reads the revalued income and the taxable rent from the screen, so it has to run after
    // CalcolaRenditaECanone has written them.
    TCongruitaCanone c;
    c.Categoria = S(Categoria);
    c.Utilizzo = S(Utilizzo);
    c.Cedolare = S(Cedolare);
    c.TipoDichiarazione = Stato.TipoDichiarazione;
    c.RenditaRivalutata = F(RenditaRivalutata);
    c.Giorni = F(Giorni);
    c.CanoneImponibile = F(CanoneImponibile);
    // The present mark is passed along with the data, so the rule can take it into account when
    // giving the new one.
    SetMaskString(Congruita, CongruitaCanone(c, S(Congruita)));
}

void CalcolaRenditaECanone() {
    // Set before the early return below, so that removing the IRPEF mark also lifts the obligation
    // from these fields.
    SetMaskObbligatorio({RenditaIrpef, RenditaRivalutata, Utilizzo}, Irpef());
    if (!IrpefOImpresa())
        return;
    // The cadastral income is raised by 5 percent: 1000 becomes 1050. For uses 16 and 17 the value
    // typed by the user is kept.
    if (!UtilizzoSocieta())
        SetMaskFloat(RenditaRivalutata, F(RenditaIrpef) * 1.05);
    // A building that isn't let can't keep a rent from an earlier use, so the code and both
    // amounts are emptied. A let one has them recomputed from what is on screen.
    if (IsUtilizzoLocato(S(Utilizzo))) {
        CalcolaCanoneCampi();
    } else {
        SetMaskString(CodiceCanone, QString());
        SetMaskFloat(Canone, 0);
        SetMaskFloat(CanoneImponibile, 0);
    }
    // Business income takes the revaluation and the rent from this method but no congruity mark.
    if (Irpef())
        CongruitaCanoneCampi();
}

// ---- IMU ----

TDatiImuFabbricato LeggiDatiImu() {
    // A snapshot of the IMU fields as they stand. Whoever changes one of them afterwards has to
    // read again, as CalcoloImuCampi does after the rates lookup.
    TDatiImuFabbricato d;
    d.CodiceComune = S(Comune);
    d.Categoria = S(Categoria);
    d.Rendita = F(Rendita);
    d.Possesso = F(PossessoImu);
    d.AliquotaBase = F(AliquotaBase);
    d.MesiPrimo = S(MesiPrimo);
    d.MesiSecondo = S(MesiSecondo);
    d.Acquisto = S(Acquisto);
    d.Cessione = S(Cessione);
    d.SoggettoImu = S(SoggettoImu);
    d.Utilizzo = S(Utilizzo);
    d.Gruppo = S(Gruppo);
    d.Tipo = S(Tipo);
    d.Versamento = S(Versamento);
    d.Riduzione = S(Riduzione);
    d.AccontoManuale = S(AccontoManuale);
    d.RipresaAcconto = S(RipresaAcconto);
    d.SaldoManuale = S(SaldoManuale);
    d.MesiDetrazione = S(MesiDetrazione);
    // Left unset when the field is empty, so the calculation can tell "no percentage given", which
    // takes a default, from a percentage of 0.
    if (HaTesto(S(PercDetrazione)))
        d.PercDetrazione = F(PercDetrazione);
    d.Aliquota = F(Aliquota);
    d.TerzaRataManuale = S(TerzaRataManuale);
    d.TipoDichiarazione = Stato.TipoDichiarazione;
    // The amounts on screen go in together with the manual marks read above, since an instalment
    // marked as manual has its value nowhere else.
    d.Imponibile = F(Imponibile);
    d.Detrazione = F(Detrazione);
    d.AccontoStato = F(AccontoStato);
    d.AccontoComune = F(AccontoComune);
    d.AccontoDetrazione = F(AccontoDetrazione);
    d.SaldoStato = F(SaldoStato);
    d.SaldoComune = F(SaldoComune);
    d.SaldoDetrazione = F(SaldoDetrazione);
    d.TerzaRataStato = F(TerzaRataStato);
    d.TerzaRataComune = F(TerzaRataComune);
    return d;
}

// The defaults PreparaCalcoloImu gives, written where the field differs.
void ScriviPredefiniti(const TDatiImuFabbricato& D) {
    // Used twice in a calculation: before the rates lookup, which needs the default codes on
    // screen, and after it with the data the tax was really computed on.
    const std::pair<int, QString> testi[] = {{Gruppo, D.Gruppo},           {Tipo, D.Tipo},
                                             {Versamento, D.Versamento},   {MesiPrimo, D.MesiPrimo},
                                             {MesiSecondo, D.MesiSecondo}, {MesiDetrazione, D.MesiDetrazione}};
    for (const auto& [idMask, valore] : testi)
        if (S(idMask) != valore)
            SetMaskString(idMask, valore);
    // An unset percentage writes nothing. The empty field is tested apart from the number, because
    // an empty field read as 0 would look equal to a default of 0 and stay blank.
    if (D.PercDetrazione && (!HaTesto(S(PercDetrazione)) || F(PercDetrazione) != *D.PercDetrazione))
        SetMaskFloat(PercDetrazione, *D.PercDetrazione);
}

// The deduction context of the element, read the first time a kind that takes the deduction is
// computed after the element was loaded: the other buildings' rows are those saved at that
// moment, and a building without the deduction never reads them.
void LeggiContestoDetrazione() {
    // The municipality's deduction comes first: LeggiDetrazioneComune doesn't compute the residue,
    // while LeggiDetrazioniAltriFabbricati ends by deriving it from both values.
    if (!Stato.DetrazioneComuneLetta)
        LeggiDetrazioneComune();
    if (!Stato.AltriFabbricatiLetti)
        LeggiDetrazioniAltriFabbricati();
}

// Works in two passes. First the defaults are written and the rates looked up with them; then the
// fields are read again and the tax is computed on the completed data. The second part also runs
// for a building without the IMU mark, so the twelve amounts are rewritten in that case too.
void CalcoloImuCampi() {
    if (HaTesto(S(SoggettoImu))) {
        // Only a notice: the calculation goes on with an empty category.
        if (S(Categoria).isEmpty() && F(Rendita) > 0)
            ViewMessaggioStr(QStringLiteral("IMU non calcolabile: impostare la categoria catastale"), {}, mtInformation);
        // The kind the defaults give decides the base rate that the rates lookup writes.
        ScriviPredefiniti(PreparaCalcoloImu(LeggiDatiImu()));
        DeterminoAliquotaIMU();
    }
    // Read afresh because DeterminoAliquotaIMU may just have written the base rate and the
    // municipality's rate; the earlier snapshot would carry the previous ones.
    TDatiImuFabbricato d = LeggiDatiImu();
    d.PertinenzaDiLusso = IsPertinenzaDiLusso();
    // Only the kinds that take the deduction pay for the queries on the other buildings.
    if (IsTipoAbitazionePrincipale(d.Tipo) || d.Tipo == QLatin1String("8"))
        LeggiContestoDetrazione();
    const TRisultatoImuFabbricato r = CalcoloImuFabbricato(d, Stato.Contesto);
    ScriviPredefiniti(r.Dati);
    // Without a municipality no rate applies, so one left over from an earlier choice is cleared.
    if (!HaTesto(S(Comune)))
        SetMaskFloat(Aliquota, 0);
    const std::pair<int, double> importi[] = {
        {Imponibile, r.Imponibile},         {ImpostaStato, r.ImpostaStato},         {ImpostaComune, r.ImpostaComune},
        {Detrazione, r.Detrazione},         {AccontoDetrazione, r.AccontoDetrazione}, {SaldoDetrazione, r.SaldoDetrazione},
        {AccontoStato, r.AccontoStato},     {AccontoComune, r.AccontoComune},       {SaldoStato, r.SaldoStato},
        {SaldoComune, r.SaldoComune},       {TerzaRataStato, r.TerzaRataStato},     {TerzaRataComune, r.TerzaRataComune}};
    for (const auto& [idMask, valore] : importi)
        SetMaskFloat(idMask, valore);
    // Has to follow the loop above, which writes the deduction as a number: here the three fields
    // become blank instead of showing 0.
    if (r.SenzaDetrazione)
        for (const int idMask : {MesiDetrazione, PercDetrazione, Detrazione})
            SetMaskString(idMask, QString());
}

void CalcoloFabbricati() {
    // A recalculation takes up the rates changed since the building was saved; a building subject
    // to IMU reads them with its defaults, just before its tax.
    if (GetMaskRicalcolo() && !HaTesto(S(SoggettoImu)))
        DeterminoAliquotaIMU();
    ImpostaSezioniFabbricati();
    // The factors come before the rest because their product is the IRPEF income that gets
    // revalued next and the IMU income that the tax starts from.
    CalcolaRenditaDaFattori();
    CalcolaRenditaECanone();
    CalcoloImuCampi();
}

// ---- Events of the element ----

void InitMascheraFabbricati() {
    // Reset before anything else is set: the label, the return type and the table name assigned
    // below would otherwise be lost.
    Stato = {};
    // Created with a blank text; AggiornaEtichetta fills it when an element is shown.
    Stato.Etichetta = AddLabelSezione(1, 540, 113, QStringLiteral(" "), 10, 0, -1, clBlu);
    SetMaskVisibleRange(Annotazioni, Annotazioni, false);
    AddMaskEditButton(Principale, TastoBottoneCampo, ImmagineBottone, QStringLiteral("Selezione fabbricato principale"));
    AddMaskEditButton(Giorni, TastoBottoneCampo, ImmagineBottone, QStringLiteral("Calcolo"));
    AddMaskEditButton(Ufficio, TastoBottoneCampo, ImmagineBottone, QStringLiteral("Verifica ufficio su Agenzia Entrate"));
    // Two buttons share the municipality field, so each is given a name, by which BottoneCampo
    // finds out which one was pressed.
    if (PrgConf.AppInfo.Sigla != QLatin1String("ICI")) {
        AddMaskEditButton(Comune, TastoBottoneCampo, ImmagineBottone, QStringLiteral("Modifica comuni IMU"), true,
                          QStringLiteral("Modifica"));
        AddMaskEditButton(Comune, 0, ImmagineBottone, QStringLiteral("Aggiorna comuni IMU"), true,
                          QStringLiteral("Aggiorna"));
    }
    AddMaskEditButton(Imponibile, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa per immobili di tipo D"));
    AddMaskEditButton(TerzaRataComune, TastoBottoneCampo, ImmagineRipresa,
                      QStringLiteral("Ripresa IMU anno precedente enti non commerciali"));
    Stato.TipoDichiarazione = GetTipoDichiarazione(ChiaveDichiarazione());
    // May come back empty. The lookups on this table test for that and leave the fields alone.
    Stato.TabellaAliquote = GetNomeTabellaDaIdRes(IdResAliquoteImu, 0, QString::fromLatin1(NomeFileResImmobili));
}

// Sent before the row is read: these values stay only on a new building.
void ImpostaDefaultFabbricati() {
    SetMaskString(SoggettoIrpef, X);
    SetMaskString(SoggettoImu, X);
    SetMaskFloat(PossessoImu, 100);
    // Each half-year field runs from 0 to 6, so 6 and 6 stand for a full year of 12 months.
    SetMaskString(MesiPrimo, QStringLiteral("6"));
    SetMaskString(MesiSecondo, QStringLiteral("6"));
    // The same code that DeterminoAliquotaIMU falls back on when the field is empty.
    SetMaskString(CodiceAliquota, QStringLiteral("1"));
    SetMaskFloat(AliquotaBase, 0.76);
}

void RipresaFabbricati() {
    ImpostaSezioniFabbricati();
    // An element that already has an identifier keeps it, because continuation buildings refer to
    // their main building through it.
    if (S(Identificativo).isEmpty())
        SetMaskString(Identificativo, NuovoIdImmobile(TabellaFabbricati(), ChiaveDichiarazione()));
    // The recompute goes through the elements without a user looking at them, so the label is not
    // refreshed.
    if (!GetMaskRicalcolo())
        AggiornaEtichetta();
    // Each element's own context, read when its deduction is first computed.
    Stato.Contesto = {};
    Stato.DetrazioneComuneLetta = Stato.AltriFabbricatiLetti = false;
    Stato.QuoteAltreAbitazioni = 0;
    // Kept because the kind may change on screen before the save, and the marks written afterwards
    // depend on the old kind as well as the new one.
    Stato.TipoCaricato = S(Tipo);
}

void DopoSalvataggioFabbricato() {
    if (UnoDi(Stato.TipoDichiarazione, {"730", "ZOV"}) && VerificaFabbricatiADisposizione() > 0)
        ViewMessaggioStr(QStringLiteral("Presenza di fabbricati con utilizzo 2 e casi particolari IMU diverso da 1 e "
                                        "da 3 nello stesso comune dell'abitazione principale"),
                         {}, mtInformation);
    // The marks of the return saved: a further return of the same person has its own.
    ScriviTraceRicalcoloImmobili(ChiaveDichiarazione());
    // Both kinds count: a building that stops being a main home changes the deduction left for the
    // others just as one that becomes a main home does.
    if (IsTipoAbitazionePrincipale(Stato.TipoCaricato) || IsTipoAbitazionePrincipale(S(Tipo)))
        ScriviTraceVariazioneImu(ChiaveDichiarazione());
    // The element stays open after saving, so the kind just saved is the starting point for the
    // next save.
    Stato.TipoCaricato = S(Tipo);
}

void DopoCancellazioneFabbricato() {
    // Works with the identifier kept in Stato, so that buildings continuing the deleted one don't
    // go on pointing to it.
    PulisciIdPrincipale(IdResFabbricati, QStringLiteral("idcontinua"), Stato.IdCancellato, QStringLiteral("continuaz"));
    ScriviTraceRicalcoloImmobili(ChiaveDichiarazione());
    // Here the kind as loaded decides, since a kind changed on screen but not saved had no effect
    // on the return.
    if (IsTipoAbitazionePrincipale(Stato.TipoCaricato))
        ScriviTraceVariazioneImu(ChiaveDichiarazione());
}

// ---- Fields ----

void UscitaDate(int IdMask) {
    TPeriodiImmobile p;
    // When the dates give no period, the marks, days and months on screen are left untouched.
    if (!PeriodiDaDate(IdMask, Acquisto, Cessione, p))
        return;
    // IRPEF and business income exclude each other, so the mark derived from the dates goes to the
    // business field if that one is in use and to the IRPEF field otherwise.
    SetMaskString(S(SoggettoImpresa) == X ? SoggettoImpresa : SoggettoIrpef, p.SoggettoIrpef);
    SetMaskString(Giorni, p.Giorni);
    SetMaskString(SoggettoImu, p.SoggettoImu);
    SetMaskString(MesiPrimo, p.MesiPrimo);
    SetMaskString(MesiSecondo, p.MesiSecondo);
    ImpostaSezioniFabbricati();
}

void UscitaCategoria() {
    // Normalised and written back at once, because the rules that read the category expect a
    // single way of writing it. The raw text is compared, so stray blanks are corrected too.
    const QString categoria = NormalizzaCategoriaCatastale(GetMaskString(Categoria));
    if (categoria != GetMaskString(Categoria))
        SetMaskString(Categoria, categoria);
    // A category given for the first time changes nothing the user chose.
    const QString ingresso = NormalizzaCategoriaCatastale(Stato.CategoriaIngresso);
    // Both sides are normalised, so a mere difference in writing isn't reported as a change. The
    // kind is not altered: choosing it again is up to the user.
    if (!ingresso.isEmpty() && categoria != ingresso && HaTesto(S(SoggettoImu)))
        ViewMessaggioStr(QStringLiteral("È stata modificata la categoria. Verificare il \"tipo fabbricato\" ai fini IMU"),
                         {}, mtInformation);
    // Cleared so that leaving the field again without a new entry doesn't repeat the notice.
    Stato.CategoriaIngresso.clear();
}

void UscitaUtilizzo() {
    const QString utilizzo = S(Utilizzo);
    // The flat-tax option needs a let building. Rent code 3 goes with that option, so it falls
    // back to 1 when the option goes, as also happens when the user empties the option by hand.
    if (!IsUtilizzoLocato(utilizzo) && HaTesto(S(Cedolare))) {
        SetMaskString(Cedolare, QString());
        if (S(CodiceCanone) == QLatin1String("3"))
            SetMaskString(CodiceCanone, QStringLiteral("1"));
    }
    if (!UnoDi(utilizzo, {"8", "12"}) && S(CanoneCalamita) == QLatin1String("1"))
        SetMaskString(CanoneCalamita, QString());
    if (UtilizzoSocieta()) {
        SetMaskString(Giorni, QString());
        SetMaskString(Possesso, QString());
    }
    // A taxpayer not resident in the country can't have these uses in this return: the use is
    // emptied and has to be chosen again.
    if (Stato.TipoDichiarazione == QLatin1String("ZOV") && UnoDi(utilizzo, {"1", "5", "6", "11", "12"}) &&
        IsContribuenteNonResidente()) {
        SetMaskString(Utilizzo, QString());
        ViewMessaggioStr(QStringLiteral("Utilizzo non consentito per contribuente residente all'estero"), {},
                         mtInformation);
    }
    // Comes last because the use may just have been emptied, and the sections read it from the
    // screen.
    ImpostaSezioniFabbricati();
}

void UscitaTipo() {
    const QString tipo = S(Tipo);
    // A kind without the deduction must not keep months, percentage or amount from the previous
    // kind. The lookup that follows then sets the base rate for the new kind.
    if (!IsTipoAbitazionePrincipale(tipo) && tipo != QLatin1String("8"))
        for (const int idMask : {MesiDetrazione, PercDetrazione, Detrazione})
            SetMaskString(idMask, QString());
    DeterminoAliquotaIMU();
}

void VerificaEDetermina() {
    // The check goes first because it may empty a deduction code that doesn't fit the new rate
    // code, and the lookup after it reads the deduction by that code.
    VerificaCodiciAliquotaFabbricati();
    DeterminoAliquotaIMU();
}

// The book values of the return's category D buildings: the one chosen becomes the base.
void RipresaImmobiliD() {
    const QString categoria = S(Categoria);
    if (categoria.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Categoria catastale non inserita"), {}, mtError);
        return;
    }
    // The book values serve a category D building with reduction 2, a case in which IngressoCampo
    // also opens the taxable base to entry. Otherwise the button does nothing.
    if (!categoria.toUpper().startsWith(u'D') || S(Riduzione) != QLatin1String("2"))
        return;
    const QString tabella = GetNomeTabellaDaIdRes(IdResImmobiliD, 0, QString::fromLatin1(NomeFileResImmobili));
    if (tabella.isEmpty())
        return;
    const QStringList colonne = {QStringLiteral("descrizion"), QStringLiteral("totale")};
    const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey2, colonne[0], colonne[1]}) + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(CampoKey1, 0, ChiaveDichiarazione())) +
                                     SQLOrderBy({CampoKey2})));
    // The grid works on this same query, so after a choice the current row is the chosen one and
    // its total is read from there. If nothing is chosen the base stays as it was.
    if (q && ViewDBGridFormDefWidth(q, colonne, {QStringLiteral("Descrizione"), QStringLiteral("Totale")},
                                    QStringLiteral("Elenco"), CampoKey2, QString(), IdResImmobiliD))
        SetMaskFloat(Imponibile, ValoreImporto(GetValoreCampo(q, QStringLiteral("totale"), QVariant())));
}

// The agency's page of local offices, from the machine's settings: only a web address is opened.
void VerificaUfficio() {
    const QString indirizzo = ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\ServiziOnline"),
                                            QStringLiteral("PaginaUfficiAgenzia"), QString(), true)
                                  .trimmed();
    if (indirizzo.isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Indirizzo della pagina degli uffici dell'Agenzia non impostato"), {},
                         mtInformation);
        return;
    }
    // Strict mode rejects a malformed address instead of trying to repair it, so the user is told
    // about the setting.
    QUrl url(indirizzo, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    // Another scheme, such as a local file, or an address without a host ends here and isn't
    // passed on to be opened.
    if (!url.isValid() || (schema != QLatin1String("http") && schema != QLatin1String("https")) || url.host().isEmpty()) {
        ViewMessaggioStr(QStringLiteral("Indirizzo della pagina degli uffici dell'Agenzia non valido: ") + indirizzo, {},
                         mtError);
        return;
    }
    // The standard page is added only when the setting names just the site; a setting with its own
    // path is opened as written.
    if (url.path().isEmpty() || url.path() == QLatin1String("/"))
        url.setPath(QStringLiteral("/indirizzi/agenzia/uffici_locali/"));
    ApriFileConModalita(url.toString(QUrl::FullyEncoded), 1);
}

// Answers whether a field can be entered: 1 closes it, 0 opens it. It also fills the pick lists at
// this moment, because many of them depend on other fields, and notes the values that the exit
// routines compare.
int IngressoCampo(int IdMask) {
    const bool continuazione = Continuazione();
    const bool irpefOImpresa = IrpefOImpresa();
    const bool conDate = HaTesto(S(Acquisto)) || HaTesto(S(Cessione));
    const QString tipoDichiarazione = Stato.TipoDichiarazione;
    switch (IdMask) {
    // Assigned or computed by the program, so closed to the user in every case.
    case Identificativo: case AliquotaBase: case Congruita: case Aliquota:
        return 1;
    case Comune: case Indirizzo: case Sezione: case Foglio: case Numero: case Subalterno: case PartitaCatastale:
    case Classe:
        return continuazione ? 1 : 0;
    case Categoria:
        // Noted even when the field is closed, so UscitaCategoria has a value that belongs to this
        // entry.
        Stato.CategoriaIngresso = S(Categoria);
        return continuazione ? 1 : 0;
    case Imponibile: {
        const QString categoria = S(Categoria).toUpper();
        // Categories D and F with reduction 2 take a base typed by the user; elsewhere the base is
        // computed.
        return (categoria.startsWith(u'D') || categoria.startsWith(u'F')) && S(Riduzione) == QLatin1String("2") ? 0 : 1;
    }
    case MesiPrimo: case MesiSecondo:
        // Emptied before the test, so a closed field offers no choices. With a date of purchase or
        // sale the months come from UscitaDate and can't be typed.
        ClearMaskItemsComboBox(IdMask);
        if (conDate)
            return 1;
        CaricaNumeri(IdMask, 6);
        return 0;
    case Principale:
        Stato.PrincipaleIngresso = S(Principale);
        return 0;
    case Acquisto: case Cessione:
        DisplayInfoMask(true, QStringLiteral("Impostando la data di acquisto e/o la data di cessione verranno "
                                             "assegnati automaticamente i seguenti campi: Soggetto ad Irpef ( o "
                                             "Soggetto a reddito d'impresa ), Soggetto ad IMU, Giorni di possesso "
                                             "Irpef, Mesi primo e secondo semestre IMU"));
        return 0;
    case RenditaIrpef:
        return !irpefOImpresa || continuazione ? 1 : 0;
    case RenditaRivalutata:
        return irpefOImpresa ? 0 : 1;
    case Utilizzo:
        ClearMaskItemsComboBox(Utilizzo);
        if (!irpefOImpresa)
            return 1;
        CaricaUtilizzi();
        return 0;
    case Giorni:
        // With dates the days are derived from them, and uses 16 and 17 have none. Otherwise the
        // range stops at 365, the limit that the save check applies to the total as well.
        if (!irpefOImpresa || UtilizzoSocieta() || conDate)
            return 1;
        SetMaskIntRange(Giorni, 0, 365);
        return 0;
    case Possesso:
        return !irpefOImpresa || UtilizzoSocieta() ? 1 : 0;
    case CasoParticolare:
        ClearMaskItemsComboBox(CasoParticolare);
        if (!irpefOImpresa || !UnoDi(S(Utilizzo), {"3", "4", "8", "9", "11", "12", "14"}))
            return 1;
        CaricaElencoCodici(CasoParticolare, CasiParticolariCanone());
        return 0;
    case Canone: case CanoneImponibile:
        return !irpefOImpresa || UtilizzoSenzaCanone() ? 1 : 0;
    case SpeseDocumentate:
        if (!irpefOImpresa || !UnoDi(tipoDichiarazione, {"ENC", "USP"}) || UtilizzoSenzaCanone())
            return 1;
        // Documented expenses are limited to 15 percent of the rent: 10000 allows up to 1500. The
        // limit is set on entry, so it follows the rent on screen at that moment.
        SetMaskFloatRange(SpeseDocumentate, 0, RoundAmount(0, F(Canone) * 0.15));
        return 0;
    case CodiceCanone:
        ClearMaskItemsComboBox(CodiceCanone);
        if (!irpefOImpresa || UtilizzoSenzaCanone())
            return 1;
        CaricaElencoCodici(CodiceCanone, CodiciCanone());
        return 0;
    case AnnoContratto:
        CaricaAnniContratto();
        return 0;
    case Gruppo:
        ClearMaskItemsComboBox(Gruppo);
        // The multiplier group is tied to the cadastral category, so there is nothing to choose
        // until one is given.
        if (S(Categoria).isEmpty())
            return 1;
        CaricaElencoCodici(Gruppo, GruppiMoltiplicatore());
        return 0;
    case Tipo:
        CaricaElencoCodici(Tipo, TipiFabbricatoImu());
        return 0;
    case CodiceAliquota:
        CaricaCodiciAliquotaFabbricati();
        return 0;
    case SubCodiceAliquota:
        // The field is closed when loading the sub-codes reports that there are none to offer.
        return CaricaSubCodiciAliquotaFabbricati() ? 0 : 1;
    case CodiceDetrazione:
        CaricaCodiciDetrazione();
        return 0;
    case Versamento:
        CaricaElencoCodici(Versamento, ModalitaVersamento());
        return 0;
    case Riduzione:
        CaricaElencoCodici(Riduzione, RiduzioniImponibile());
        return 0;
    case MesiDetrazione:
        CaricaNumeri(MesiDetrazione, 12);
        return 0;
    case TerzaRataComune: case TerzaRataStato: case TerzaRataManuale:
        return tipoDichiarazione == QLatin1String("ENC") ? 0 : 1;
    case RipresaAcconto:
        return HaTesto(S(SoggettoImu)) ? 0 : 1;
    case Cedolare:
        ClearMaskItemsComboBox(Cedolare);
        if (!irpefOImpresa || !UnoDi(tipoDichiarazione, {"730", "ZOV"}) || UtilizzoSenzaCanone())
            return 1;
        CaricaElencoCodici(Cedolare, OpzioniCedolareSecca());
        return 0;
    case CasoImu:
        CaricaCasiImu();
        return 0;
    case AltriCasiImu:
        return UnoDi(tipoDichiarazione, {"USP", "ENC"}) ? 0 : 1;
    case CanoneCalamita:
        CaricaElencoCodici(CanoneCalamita, CanoniConcordatiCalamita());
        return 0;
    case Serie:
        CaricaElencoCodici(Serie, SerieContratto());
        return 0;
    default:
        return 0;
    }
}

void UscitaCampo(int IdMask) {
    switch (IdMask) {
    case Comune:
        VerificaEDetermina();
        break;
    case Categoria:
        UscitaCategoria();
        break;
    case PossessoImu:
        // The two possession shares are kept aligned in both directions: this call and the one for
        // Possesso pass the same fields with source and target exchanged.
        AllineaPercentualiImmobile(PossessoImu, Possesso, SoggettoIrpef, SoggettoImu);
        break;
    case Possesso:
        AllineaPercentualiImmobile(Possesso, PossessoImu, SoggettoIrpef, SoggettoImu);
        break;
    case Principale:
        UscitaImmobilePrincipale(TabellaFabbricati(), Stato.PrincipaleIngresso, Stato.Etichetta);
        break;
    case Acquisto: case Cessione:
        UscitaDate(IdMask);
        break;
    case RenditaIrpef:
        // On a new building the IRPEF income is proposed for IMU too. On a saved one the IMU
        // income isn't overwritten, and a difference between the two becomes a warning in
        // ControlliFabbricati.
        if (IsEditModeInserimento() && Irpef() && HaTesto(S(SoggettoImu)))
            SetMaskFloat(Rendita, F(RenditaIrpef));
        break;
    case Utilizzo:
        UscitaUtilizzo();
        break;
    case SpeseDocumentate:
        // Expenses claimed as documented replace the deduction given by the rent code, so the two
        // are not kept together.
        if (F(SpeseDocumentate) > 0)
            SetMaskString(CodiceCanone, QString());
        break;
    case Tipo:
        UscitaTipo();
        break;
    case CodiceAliquota: case SubCodiceAliquota: case CodiceDetrazione:
        VerificaEDetermina();
        break;
    case Cedolare:
        if (S(Cedolare).isEmpty() && S(CodiceCanone) == QLatin1String("3"))
            SetMaskString(CodiceCanone, QStringLiteral("1"));
        break;
    case CodiceContratto:
        // The contract code is an alternative to the registration details: DatiLocazioneCompleti
        // refuses a contract that has both.
        if (HaTesto(S(CodiceContratto)))
            for (const int idMask : {DataRegistrazione, Serie, NumeroRegistrazione, Sottonumero, Ufficio})
                SetMaskString(idMask, QString());
        break;
    default:
        break;
    }
}

void BottoneCampo(int IdMask, int Indice) {
    switch (IdMask) {
    case Comune:
        if (Indice == GetMaskEditButtonIndex(Comune, QStringLiteral("Modifica")))
            EseguiServizioImu(&TServiziImu::OpenAliquoteImuForm, S(Comune));
        else if (Indice == GetMaskEditButtonIndex(Comune, QStringLiteral("Aggiorna")))
            EseguiServizioImu(&TServiziImu::AggiornaAliquoteImu, QStringList{S(Comune)});
        break;
    case Imponibile:
        RipresaImmobiliD();
        break;
    case Principale:
        // A choice may change the fields that decide the sections, while the label is refreshed
        // whether or not a building was chosen.
        if (SelezionaFabbricatoPrincipale())
            ImpostaSezioniFabbricati();
        AggiornaEtichetta();
        break;
    case Giorni:
        SetMaskInteger(Giorni, CalcolaGiorni(GetMaskInteger(Giorni)));
        break;
    case Ufficio:
        VerificaUfficio();
        break;
    case TerzaRataComune:
        RipresaEncImu(TabellaFabbricati(), CampiRate);
        break;
    default:
        break;
    }
}

void ClickCampo(int IdMask) {
    switch (IdMask) {
    case RenditaDaFattori: case SoggettoImu:
        ImpostaSezioniFabbricati();
        break;
    case SoggettoIrpef:
        // The building can be subject to IRPEF or to business income, not both. The mark just
        // clicked is the one taken back, here and in the case for business income.
        if (HaTesto(S(SoggettoImpresa)) && Irpef()) {
            ViewMessaggioStr(QStringLiteral("Il fabbricato è già assoggettato al reddito d'impresa"), {}, mtError);
            SetMaskString(SoggettoIrpef, QString());
        }
        ImpostaSezioniFabbricati();
        // Recomputed at once because the IRPEF mark decides which income fields are mandatory and
        // whether the revalued income is wanted.
        CalcolaRenditaECanone();
        break;
    case SoggettoImpresa:
        if (Irpef() && HaTesto(S(SoggettoImpresa))) {
            ViewMessaggioStr(QStringLiteral("Il fabbricato è già assoggettato ad Irpef"), {}, mtError);
            SetMaskString(SoggettoImpresa, QString());
        }
        ImpostaSezioniFabbricati();
        break;
    case RipresaAcconto:
        RipresaAccontoImu(TabellaFabbricati(), CampiRate);
        break;
    case ContrattoAltroModo:
        // A contract identified in another way excludes the registration details and the contract
        // code. The contract year is not in this list and stays.
        if (HaTesto(S(ContrattoAltroModo)))
            for (const int idMask : {DataRegistrazione, Serie, NumeroRegistrazione, Sottonumero, Ufficio, CodiceContratto})
                SetMaskString(idMask, QString());
        break;
    default:
        break;
    }
}

// Positional: entry, exit, button and click, in the order the shared event handler expects.
constexpr TRoutineCampiImmobile RoutineCampi = {IngressoCampo, UscitaCampo, BottoneCampo, ClickCampo};

// ---- Save check ----

// Whether a contract field holds something typed. The year is a number column, which a row
// saved without one holds as 0: only a year counts.
bool DatoContrattoPresente(int IdMask) {
    return IdMask == AnnoContratto ? GetMaskInteger(AnnoContratto) != 0 : HaTesto(S(IdMask));
}

// Contract data kept for a building that needs none: offered to be emptied.
void VerificaDatiLocazioneNonRichiesti() {
    // Use 14 under IRPEF needs these data, and without IRPEF they are not questioned, so the offer
    // concerns IRPEF buildings with another use.
    if (!Irpef() || S(Utilizzo) == QLatin1String("14"))
        return;
    if (std::none_of(DatiContratto.begin(), DatiContratto.end(), DatoContrattoPresente))
        return;
    // The default answer is No, so the data are emptied only after an explicit Yes. The loop
    // includes the contract year.
    if (ViewQueryMessaggio(QStringLiteral("Presenza dei \"Dati relativi ai contratti di locazione\"\n\ranche se non "
                                          "richiesti per l'utilizzo del fabbricato.\n\rCancellare i dati della "
                                          "sezione\n\r\"Dati relativi ai contratti di locazione\" ?"),
                           {}, mtConfirmation, {mbYes, mbNo}, mbNo, {QStringLiteral("Si"), QStringLiteral("No")}) == mrYes)
        for (const int idMask : DatiContratto)
            SetMaskString(idMask, QString());
}

int ControlliFabbricati() {
    // Asked before the checks, so that these see the fields as the user's answer leaves them.
    VerificaDatiLocazioneNonRichiesti();
    // Errors and warnings are gathered and shown together at the end, so the user sees them all in
    // one attempt.
    TTestiControllo t;
    if (S(Identificativo).isEmpty())
        t.Errore(QStringLiteral("Identificativo univoco obbligatorio"));
    if (S(Comune).isEmpty())
        t.Errore(QStringLiteral("Codice Catastale comune obbligatorio"));
    const QString categoria = S(Categoria);
    // A 730 return can leave the category out for a building not subject to IMU; other returns
    // need it in any case.
    if ((Stato.TipoDichiarazione != QLatin1String("730") || HaTesto(S(SoggettoImu))) && categoria.isEmpty())
        t.Errore(QStringLiteral("Categoria catastale obbligatoria"));
    // The group, the multiplier and the coefficients are read from the category as written on entry.
    if (!categoria.isEmpty() && !IsCategoriaCatastaleValida(categoria))
        t.Errore(QStringLiteral("Categoria catastale non valida"));
    if (Irpef()) {
        const QString utilizzo = S(Utilizzo);
        const bool societa = UtilizzoSocieta();
        if (F(RenditaIrpef) == 0)
            t.Errore(QStringLiteral("Rendita catastale obbligatoria"));
        if (F(RenditaRivalutata) == 0)
            t.Errore(QStringLiteral("Rendita rivalutata obbligatoria"));
        // The conversion gives 0 for an empty or non-numeric use, so this catches both.
        if (utilizzo.toInt() == 0)
            t.Errore(QStringLiteral("Utilizzo obbligatorio"));
        // Special cases 4 and 7 allow a let building without a rent.
        if (IsUtilizzoLocato(utilizzo) && !UnoDi(S(CasoParticolare), {"4", "7"}) && F(Canone) == 0)
            t.Errore(QStringLiteral("Canone di locazione obbligatorio"));
        if (!societa && GetMaskInteger(Giorni) == 0)
            t.Errore(QStringLiteral("Giorni possesso obbligatori"));
        if (!societa && F(Possesso) == 0)
            t.Errore(QStringLiteral("Percentuale possesso obbligatoria"));
        // A total of exactly 365 passes: 200 and 165 days are accepted, 200 and 166 are not.
        if (TotaleGiorniPossessoFabbricato() > 365)
            t.Errore(QStringLiteral("Il totale dei giorni di possesso ai fini IRPEF è maggiore di 365."));
        if (HaTesto(S(SoggettoImu)) && F(Rendita) != F(RenditaIrpef))
            t.Avviso(QStringLiteral("Rendita ai fini redditi diversa dalla rendita ai fini IMU"));
        if (!DatiLocazioneCompleti())
            t.Errore(QStringLiteral("Dati relativi ai contratti di locazione assenti o errati"));
    }
    return t.Mostra();
}

// The callback table is built once, on the first event, and holds the address of
// Stato.IdCancellato. That stays valid because Stato is reset by assignment and never replaced by
// another object.
qint32 HandleEventFabbricati(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) {
    // A save of the recompute is no user's save: its warnings and marks belong to the recompute.
    static const TEventiImmobile Eventi = {IdResFabbricati,
                                           true,
                                           RoutineCampi,
                                           Identificativo,
                                           &Stato.IdCancellato,
                                           InitMascheraFabbricati,
                                           ControlliFabbricati,
                                           [] {
                                               // The flag is tested when the save happens, not when
                                               // the table is built, so one table serves both the
                                               // user's mask and the recompute.
                                               if (!GetMaskRicalcolo())
                                                   DopoSalvataggioFabbricato();
                                           },
                                           DopoCancellazioneFabbricato,
                                           ImpostaDefaultFabbricati,
                                           RipresaFabbricati,
                                           CalcoloFabbricati};
    return GestioneEventiImmobile(Eventi, Msg, wParam, lParam);
}

TDescrittoreQuadro CreaMascheraFabbricati() {
    TDescrittoreQuadro d;
    d.IdRes = IdResFabbricati;
    d.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("13.2.18"), {}, 0}};
    d.NumeroDispatcher = 316;
    d.AzzeraStato = [] { Stato = {}; };
    return d;
}

// The rows of the rates table of the building's municipality: its record ("C"), its rates ("A")
// and its deductions ("D"), in one reading.
struct TRigaAliquote {
    QString TipoRecord, DetrazioneMassima, CodiceAliquota, SubCodice, CodiceDetrazione;
    QString CodiceAliquotaDetrazione, SubCodiceDetrazione;
    double Aliquota = 0;
    double Detrazione = 0;
};

// False when the table could not be read (the session has reported it).
bool RigheComune(const QString& Tabella, const QString& Comune, std::vector<TRigaAliquote>& Righe) {
    // One query brings all the municipality's rows, so rate, deduction and municipal record are
    // found in memory. They are ordered by the second key and then by sub-code, and the searches
    // take the first match.
    const TQueryAperta q(EseguiQuery(
        SQLSelect({QStringLiteral("tiporec"), QStringLiteral("c_detrmax"), QStringLiteral("a_codaliq"),
                   QStringLiteral("a_subaliq"), QStringLiteral("a_aliquota"), QStringLiteral("d_coddetraz"),
                   QStringLiteral("d_codaliq"), QStringLiteral("d_subaliq"), QStringLiteral("d_detrazione")}) +
        SQLFrom(Tabella) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, Comune)) +
        SQLOrderBy({CampoKey2, QStringLiteral("a_subaliq")})));
    if (!q)
        return false;
    // A missing value becomes an empty text, and trimming makes padded codes comparable with those
    // on screen.
    const auto testo = [&](const char* Colonna) {
        return GetValoreCampo(q, QLatin1String(Colonna), QString()).toString().trimmed();
    };
    for (q->First(); !q->Eof(); q->Next()) {
        TRigaAliquote r;
        // In capitals, because the record type is later compared exactly with "A", "C" and "D".
        r.TipoRecord = testo("tiporec").toUpper();
        r.DetrazioneMassima = testo("c_detrmax");
        r.CodiceAliquota = testo("a_codaliq");
        r.SubCodice = testo("a_subaliq");
        r.CodiceDetrazione = testo("d_coddetraz");
        r.CodiceAliquotaDetrazione = testo("d_codaliq");
        r.SubCodiceDetrazione = testo("d_subaliq");
        r.Aliquota = ValoreImporto(GetValoreCampo(q, QStringLiteral("a_aliquota"), QVariant()));
        r.Detrazione = ValoreImporto(GetValoreCampo(q, QStringLiteral("d_detrazione"), QVariant()));
        Righe.push_back(r);
    }
    return true;
}

// Codes that differ only in case are the same code, whether typed by the user or stored in the
// table.
bool Uguale(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The municipality's deduction of the code of 1525 (0 without a row; a row without an amount
// counts as 0).
double DetrazioneDaRighe(const std::vector<TRigaAliquote>& Righe) {
    const QString codice = S(CodiceDetrazione);
    for (const TRigaAliquote& r : Righe)
        if (r.TipoRecord == QLatin1String("D") && Uguale(r.CodiceDetrazione, codice))
            return std::isfinite(r.Detrazione) ? std::max(r.Detrazione, 0.0) : 0;
    return 0;
}

// The deduction rows of the municipality for the rate code and sub-code on screen.
TQueryAperta RigheDetrazione(const QString& CodiceDetrazione) {
    QString sql = SQLSelect({QStringLiteral("d_coddetraz"), QStringLiteral("d_detrazione"), QStringLiteral("d_descrdetr")}) +
                  SQLFrom(Stato.TabellaAliquote) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, S(Comune))) +
                  SQLAnd(SQLConfrontoStr(QStringLiteral("tiporec"), 0, QStringLiteral("D"))) +
                  SQLAnd(SQLConfrontoStr(QStringLiteral("d_codaliq"), 0, S(CodiceAliquota)));
    const QString sub = S(SubCodiceAliquota);
    // A row without a sub-code may hold an empty text or a null, so both are accepted when the
    // field on screen is empty.
    sql += SQLAnd(sub.isEmpty() ? SQLConfrontoStr(QStringLiteral("d_subaliq"), 0, QString()) +
                                      QStringLiteral("or d_subaliq is null")
                                : SQLConfrontoStr(QStringLiteral("d_subaliq"), 0, sub));
    if (!CodiceDetrazione.isEmpty())
        sql += SQLAnd(SQLConfrontoStr(QStringLiteral("d_coddetraz"), 0, CodiceDetrazione));
    return TQueryAperta(EseguiQuery(sql + SQLOrderBy({CampoKey2})));
}

} // namespace
} // namespace Localiicifabbricati

const TDescrittoreQuadro& MascheraFabbricati() {
    using namespace Localiicifabbricati;
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid for the callers.
    static const TDescrittoreQuadro d = CreaMascheraFabbricati();
    return d;
}

bool ApriMascheraFabbricati() {
    using namespace Localiicifabbricati;
    const TDescrittoreQuadro& d = MascheraFabbricati();
    return CreateMaskForm(d.IdRes, {}, d.Variante().Versione, HandleEventFabbricati, {}, 0, 0, true, false);
}

bool RicalcolaMascheraFabbricati() {
    using namespace Localiicifabbricati;
    // Uses the same handler as the mask opened by the user, with the last argument set to true:
    // the recompute thus goes through the same calculation and checks.
    return CreateMaskForm(MascheraFabbricati().IdRes, {}, QString(), HandleEventFabbricati, {}, 0, 0, true, true);
}

void DeterminoAliquotaIMU() {
    using namespace Localiicifabbricati;
    try {
        // An empty code would find no rate row, so code 1 is put on screen before the search.
        if (S(CodiceAliquota).isEmpty())
            SetMaskString(CodiceAliquota, QStringLiteral("1"));
        // Goes in with the value on screen and may come back changed; the field is written only
        // when the kind has a base rate of its own.
        double base = F(AliquotaBase);
        if (AliquotaBaseDaTipo(S(Tipo), base))
            SetMaskFloat(AliquotaBase, base);
        if (Stato.TabellaAliquote.isEmpty())
            return;
        // A municipality without a record of its own lends nothing of another's.
        Stato.Contesto.DetrazioneFinoAImposta = false;
        std::vector<TRigaAliquote> righe;
        // After a failed reading the deduction isn't marked as read here, so
        // LeggiContestoDetrazione can still try with its own query.
        if (!RigheComune(Stato.TabellaAliquote, S(Comune), righe))
            return;
        const auto record = std::find_if(righe.begin(), righe.end(),
                                         [](const TRigaAliquote& r) { return r.TipoRecord == QLatin1String("C"); });
        // Any text in the column of the "C" record turns the option on; its content isn't
        // examined.
        if (record != righe.end())
            Stato.Contesto.DetrazioneFinoAImposta = !record->DetrazioneMassima.isEmpty();
        const QString codice = S(CodiceAliquota);
        const QString sub = S(SubCodiceAliquota);
        // Code and sub-code must both match, so an empty sub-code finds only a row without one. If
        // no row matches, the rate on screen is left as it is.
        const auto aliquota = std::find_if(righe.begin(), righe.end(), [&](const TRigaAliquote& r) {
            return r.TipoRecord == QLatin1String("A") && Uguale(r.CodiceAliquota, codice) && Uguale(r.SubCodice, sub);
        });
        if (aliquota != righe.end())
            SetMaskFloat(Aliquota, std::isfinite(aliquota->Aliquota) ? std::max(aliquota->Aliquota, 0.0) : 0);
        // The deduction comes from the rows already read and spares LeggiDetrazioneComune its
        // query. The residue must be derived again after it, since it depends on this amount.
        Stato.Contesto.Detrazione = DetrazioneDaRighe(righe);
        Stato.DetrazioneComuneLetta = true;
        CalcolaDetrazioneResidua();
    } catch (const EAbort&) {
        // An abort is a deliberate stop and has to reach the caller. Other exceptions are reported
        // and end here, leaving the mask open with what was written so far.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DeterminoAliquotaIMU"));
    }
}

void VerificaCodiciAliquotaFabbricati() {
    using namespace Localiicifabbricati;
    const QString& tabella = Stato.TabellaAliquote;
    VerificaCodiciAliquota(CampiAliquotaFabbricati, tabella);
    if (tabella.isEmpty())
        return;
    const TQueryAperta d = RigheDetrazione(QString());
    if (!d)
        return;
    // No deduction exists for this rate code and sub-code, so a code and an amount left from an
    // earlier choice are removed.
    if (d->IsEmpty()) {
        SetMaskString(CodiceDetrazione, QString());
        SetMaskString(Detrazione, QString());
    }
    // Read after the clearing above: when the code has just been emptied there is nothing left to
    // look for.
    const QString codice = S(CodiceDetrazione);
    if (codice.isEmpty())
        return;
    bool trovato = false;
    for (d->First(); !d->Eof() && !trovato; d->Next())
        trovato = Uguale(GetValoreCampo(d, QStringLiteral("d_coddetraz"), QString()).toString().trimmed(), codice);
    // The code stays on screen: the user is only told. The recompute stays silent, and so does a
    // building without the IMU mark.
    if (!trovato && !GetMaskRicalcolo() && S(SoggettoImu) == X)
        ViewMessaggioStr(QStringLiteral("Attenzione: codice detrazione assente in tabella aliquote"), {}, mtInformation);
}

void CaricaCodiciAliquotaFabbricati() {
    using namespace Localiicifabbricati;
    CaricaCodiciAliquota(CampiAliquotaFabbricati, Stato.TabellaAliquote);
}

bool CaricaSubCodiciAliquotaFabbricati() {
    using namespace Localiicifabbricati;
    return CaricaSubCodiciAliquota(CampiAliquotaFabbricati, Stato.TabellaAliquote);
}

void CaricaCodiciDetrazione() {
    using namespace Localiicifabbricati;
    ClearMaskItemsComboBox(CodiceDetrazione);
    // The rows are searched by municipality and rate code, so without either the list stays empty.
    if (Stato.TabellaAliquote.isEmpty() || S(Comune).isEmpty() || S(CodiceAliquota).isEmpty())
        return;
    const TQueryAperta q = RigheDetrazione(QString());
    if (!q)
        return;
    // Each item shows the description followed by the amount in brackets, so that deductions with
    // similar texts can be told apart.
    for (q->First(); !q->Eof(); q->Next())
        AddMaskItemComboBox(CodiceDetrazione, GetValoreCampo(q, QStringLiteral("d_coddetraz"), QString()).toString().trimmed(),
                            GetValoreCampo(q, QStringLiteral("d_descrdetr"), QString()).toString().trimmed() +
                                QStringLiteral(" (") +
                                FloatToStr(ValoreImporto(GetValoreCampo(q, QStringLiteral("d_detrazione"), QVariant()))) +
                                u')');
}

void LeggiDetrazioneComune() {
    using namespace Localiicifabbricati;
    if (Stato.TabellaAliquote.isEmpty())
        return;
    // Set to 0 first, so that a missing row or a failed query doesn't leave the amount of a
    // previous code.
    Stato.Contesto.Detrazione = 0;
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("d_detrazione")}) + SQLFrom(Stato.TabellaAliquote) +
                                     SQLWhere(SQLConfrontoStr(CampoKey1, 0, S(Comune))) +
                                     SQLAnd(SQLConfrontoStr(QStringLiteral("tiporec"), 0, QStringLiteral("D"))) +
                                     SQLAnd(SQLConfrontoStr(QStringLiteral("d_coddetraz"), 0, S(CodiceDetrazione))) +
                                     SQLOrderBy({CampoKey2})));
    if (q && !q->IsEmpty()) {
        const double d = ValoreImporto(GetValoreCampo(q, QStringLiteral("d_detrazione"), QVariant()));
        Stato.Contesto.Detrazione = std::isfinite(d) ? std::max(d, 0.0) : 0;
    }
    // Marked as read even when no row was found, so the query isn't repeated at each calculation
    // of the same element. The caller still has to bring the residue up to date.
    Stato.DetrazioneComuneLetta = true;
}

void LeggiDetrazioniAltriFabbricati() {
    using namespace Localiicifabbricati;
    // Both sums start from 0, the right value for a return with no other building subject to IMU.
    Stato.Contesto.DetrazioneGiaUsata = 0;
    Stato.QuoteAltreAbitazioni = 0;
    // Both sums over the return's other IMU buildings in one reading: the deduction their
    // instalments use (not the cooperatives' nor the units "after the first"), and the months
    // times share of the other main homes.
    const TQueryAperta q(EseguiQuery(
        QStringLiteral("select sum(case when coalesce(tipoutil, \"\") not in (\"8\", \"91\", \"92\") then "
                       "coalesce(acc1detrb, 0) + coalesce(sdodetrb, 0) else 0 end) as usata, "
                       "sum(case when tipoutil = \"1\" then coalesce(detrbperc, 0) * coalesce(detrbmesi, 0) else 0 "
                       "end) as quote ") +
        SQLFrom(NomeTabellaFabbricati()) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, ChiaveDichiarazione())) +
        SQLAnd(SQLConfrontoInt(CampoKey2, 1, MaskFormCorrente ? MaskFormCorrente->CurrKey2 : 0)) +
        SQLAnd(SQLConfrontoStr(QStringLiteral("soggici"), 0, X))));
    if (q && !q->IsEmpty()) {
        const double usata = ValoreImporto(GetValoreCampo(q, QStringLiteral("usata"), QVariant()));
        // Percentages times months, added up: another main home held at 100 percent for 6 months
        // gives 600, one at 50 percent for 12 months gives 600 as well, 1200 together.
        const double quote = ValoreImporto(GetValoreCampo(q, QStringLiteral("quote"), QVariant()));
        Stato.Contesto.DetrazioneGiaUsata = std::isfinite(usata) ? usata : 0;
        Stato.QuoteAltreAbitazioni = std::isfinite(quote) ? quote : 0;
    }
    // From here until another element is loaded the sums are reused, even if the query gave
    // nothing.
    Stato.AltriFabbricatiLetti = true;
    CalcolaDetrazioneResidua();
}

void CalcolaDetrazioneResidua() {
    using namespace Localiicifabbricati;
    TContestoDetrazione& c = Stato.Contesto;
    // What the other buildings left of the deduction: 200 less 150 used leaves 50, while 200 less
    // 250 gives 0 and not a negative amount.
    c.DetrazioneResidua = std::max(c.Detrazione - c.DetrazioneGiaUsata, 0.0);
    // Dividing by 100 and by 12 turns the sum into a fraction of a full year at full share: with a
    // deduction of 200, a sum of 600 gives 100 and a sum of 1200 gives 200.
    c.DetrazioneQuote = c.Detrazione * Stato.QuoteAltreAbitazioni / 100 / 12;
}

const TContestoDetrazione& ContestoDetrazione() {
    using namespace Localiicifabbricati;
    // A reference to the live state: it changes with the next lookup or the next element, so a
    // caller that needs the values later has to copy them.
    return Stato.Contesto;
}

bool IsPertinenzaDiLusso() {
    using namespace Localiicifabbricati;
    // The building's own category and kind are judged first, by the overload with arguments, so
    // the query below runs only for those that can qualify.
    if (!::IsPertinenzaDiLusso(S(Categoria), S(Tipo), true))
        return false;
    // The categories of the return's main homes are read as stored and normalised here: an import
    // or a port may have written "A/1" or "A01", which a comparison in the query would miss.
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("categoriac")}) + SQLFrom(NomeTabellaFabbricati()) +
                                     SQLWhere(SQLConfrontoStr(CampoKey1, 0, ChiaveDichiarazione())) +
                                     SQLAnd(SQLConfrontoStr(QStringLiteral("tipoutil"), 0, QStringLiteral("1")))));
    if (!q)
        return false;
    TCampo* categoria = q->FieldByName(QStringLiteral("categoriac"));
    // One main home of a luxury category in the return is enough.
    for (q->First(); !q->Eof(); q->Next())
        if (IsCategoriaDiLusso(categoria->AsString()))
            return true;
    return false;
}

int TotaleGiorniPossessoFabbricato() {
    using namespace Localiicifabbricati;
    // The column and the two fields tell the shared routine where this mask keeps its days.
    // ControlliFabbricati compares the result with 365.
    return TotaleGiorniPossessoImmobile(TabellaFabbricati(), "giorniposs", SoggettoIrpef, Giorni,
                                        QStringLiteral("TotaleGiorniPossessoFabbricato"));
}

int VerificaFabbricatiADisposizione() {
    using namespace Localiicifabbricati;
    const QString tabella = NomeTabellaFabbricati();
    const QString chiave = SQLWhere(SQLConfrontoStr(CampoKey1, 0, ChiaveDichiarazione())) +
                           SQLAnd(SQLConfrontoStr(QStringLiteral("soggirpef"), 0, X));
    const TQueryAperta abitazioni(EseguiQuery(QStringLiteral("select codicecomu, sum(giorniposs) as giorni ") +
                                              SQLFrom(tabella) + chiave +
                                              SQLAnd(SQLConfrontoStr(QStringLiteral("utilizzo"), 0, QStringLiteral("1"))) +
                                              QStringLiteral(" group by codicecomu")));
    // Goes on only if the main homes lie in one municipality and their days add up to exactly 365.
    // Two homes there with 200 and 165 days qualify; homes in two municipalities give two rows and
    // the answer is 0.
    if (!abitazioni || abitazioni->RecordCount() != 1 ||
        qRound(ValoreImporto(GetValoreCampo(abitazioni, QStringLiteral("giorni"), QVariant()))) != 365)
        return 0;
    const QString comune = GetValoreCampo(abitazioni, QStringLiteral("codicecomu"), QString()).toString().trimmed();
    // Counts the buildings with use 2 in that same municipality. A null IMU case is read as empty
    // and therefore counts as different from 1 and 3. Both queries see saved rows, which is why
    // the check runs after the save.
    const TQueryAperta q(EseguiQuery(
        QStringLiteral("select count(*) as n ") + SQLFrom(tabella) + chiave +
        SQLAnd(SQLConfrontoStr(QStringLiteral("codicecomu"), 0, comune)) +
        SQLAnd(SQLConfrontoStr(QStringLiteral("utilizzo"), 0, QStringLiteral("2"))) +
        SQLAnd(QStringLiteral("coalesce(esenteimu, \"\") not in (\"1\", \"3\")"))));
    return q && !q->IsEmpty() ? GetValoreCampo(q, QStringLiteral("n"), 0, true, varInteger).toInt() : 0;
}

bool DatiLocazioneCompleti() {
    using namespace Localiicifabbricati;
    // Where the contract data are not required they count as complete, even if some are filled in.
    if (!Irpef() || S(Utilizzo) != QLatin1String("14"))
        return true;
    // With Pieni true all the listed fields must be filled, with false all must be empty; a
    // mixture fails in both cases.
    const auto tutti = [](std::initializer_list<int> Campi, bool Pieni) {
        return std::all_of(Campi.begin(), Campi.end(), [Pieni](int IdMask) { return HaTesto(S(IdMask)) == Pieni; });
    };
    // Three ways to identify the contract, tried in order and exclusive: another way, the contract
    // code, or the full registration details. Choosing one requires the fields of the others to be
    // empty. The sub-number and the year are not tested, so they may be present or missing.
    if (HaTesto(S(ContrattoAltroModo)))
        return tutti({DataRegistrazione, Serie, NumeroRegistrazione, Ufficio, CodiceContratto}, false);
    if (HaTesto(S(CodiceContratto)))
        return tutti({DataRegistrazione, Serie, NumeroRegistrazione, Ufficio}, false);
    return tutti({DataRegistrazione, Serie, NumeroRegistrazione, Ufficio}, true);
}

bool SelezionaFabbricatoPrincipale() {
    using namespace Localiicifabbricati;
    return SelezionaImmobilePrincipale(TabellaFabbricati(), Stato.PrincipaleIngresso);
}
