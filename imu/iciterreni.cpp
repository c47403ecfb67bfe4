/*
 * Runs the land mask of a return: it edits one parcel at a time, revalues its dominical and
 * agrarian income for IRPEF and works out its IMU with the instalments. The shared event handler
 * calls the routines listed in HandleEventTerreni, which react to entering, leaving or clicking a
 * field and to saving or deleting a parcel. CalcoloTerreni copies the screen into plain
 * structures, passes them to RivalutaRedditiTerreno and CalcoloImuTerreno, which touch no field,
 * and writes the results back. Stato carries what the events share and is filled by
 * InitMascheraTerreni, so the pick lists and the computation rely on that having run. A
 * recalculation goes through the same handler and gathers in Stato the parcels left without IMU.
 */
#include "imu/iciterreni.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "imu/PeriodiImu.h"
#include "imu/ServiziImu.h"
#include "imu/icifabbr.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/Adcalcolagiorni.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Localiiciterreni {
using namespace CampiTerreni;

namespace {

// The year for which UscitaTitolo asks the possession days when it derives them from the purchase
// and sale dates.
constexpr int AnnoImposta = 2025;
const QString X = QStringLiteral("X");

// What the open land mask keeps between its events: the return type, the rates table's name
// (read from the property archive's index once, not for every parcel recomputed), the
// main-parcel field's value when the user entered it, the parcel being deleted, the label of
// its main parcel and, in a recomputation, the parcels whose IMU could not be computed (the line
// naming each, by element).
struct TStatoTerreni {
    QString TipoDichiarazione;
    QString TabellaAliquote;
    // Set on entering the main-parcel field, before the user can change it, and handed to the exit
    // and selection routines as the earlier value.
    QString PrincipaleIngresso;
    QString IdCancellato;
    TMaskLabel* Etichetta = nullptr;
    // Keyed by element, so the lines come out in parcel order and a parcel computed twice in one
    // run still has one line.
    QMap<int, QString> NonCalcolati;
};
// There is one instance for the whole program, so two land masks cannot be open at once without
// mixing their state.
TStatoTerreni Stato;

// Whether the code is one of those listed.
bool UnoDi(const QString& Codice, std::initializer_list<const char*> Codici) {
    // The comparison is exact and case-sensitive: callers pass codes already trimmed, as a code
    // with a trailing blank would match nothing.
    return std::any_of(Codici.begin(), Codici.end(), [&](const char* c) { return Codice == QLatin1String(c); });
}

// Titles 5 and 10 have neither IRPEF days nor a share of their own.
bool TitoloSenzaGiorni(const QString& Titolo) {
    return UnoDi(Titolo, {"5", "10"});
}

// The months of one half-year, forced into 0 to 6: "8" counts as 6, "-1" as 0, and blank or
// non-numeric text as 0.
int Mesi(const QString& Testo) {
    return std::clamp(Testo.trimmed().toInt(), 0, 6);
}

// Trimmed, so that a field holding only blanks reads as empty in the tests and comparisons below.
QString S(int IdMask) {
    return GetMaskString(IdMask).trimmed();
}

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

// Decides whether the third instalment exists: the field opens, is emptied and is computed only
// for this return type.
bool EnteNonCommerciale() {
    return Stato.TipoDichiarazione == QLatin1String("ENC");
}

// The heading of the parcels of the return Key1 whose IMU cannot be computed.
QString IntestazioneTerreniNonCalcolati(const QString& Key1) {
    return QStringLiteral("IMU non calcolata per i terreni di ") + Key1 +
           QStringLiteral(" senza un \"Tipo terreno\" valido:");
}

// The line that names a parcel whose IMU cannot be computed, and why.
QString RigaTerrenoNonCalcolato(int Elemento, const QString& Comune, const QString& Difetto) {
    QString riga = QStringLiteral("Terreno n. ") + QString::number(Elemento);
    // The municipality is left out when blank, since a parcel can lack it as well as its kind.
    if (HaTesto(Comune))
        riga += QStringLiteral(", comune ") + Comune.trimmed();
    return riga + QStringLiteral(": ") + Difetto;
}

// ---- Pick lists ----

struct TTitolo {
    TCodiceElenco Voce;
    QStringList Tipi; // the return types that offer it; empty: every type
};
// Order here is the order of the pick list. A return of type 730 is offered 1 to 7 and 10, one of
// type ZOV 1 to 4 and 7 to 9, and other types just 1 to 4.
const TTitolo Titoli[] = {
    {{"1", "proprietario del terreno"}, {}},
    {{"2", "proprietario del terreno e questo è stato dato in affitto in regime legale di determinazione del "
           "canone (regime vincolistico)"},
     {}},
    {{"3", "proprietario del terreno e questo è stato dato in affitto in regime di libero mercato"}, {}},
    {{"4", "a) se si è conduttori ma non possessori del terreno; b) se si è affittuari"}, {}},
    {{"5", "socio di società semplice"}, {"730"}},
    {{"6", "partecipante dell’impresa familiare agricola diverso dal titolare"}, {"730"}},
    {{"7", "titolari dell’impresa agricola individuale non in forma di impresa familiare"}, {"730", "ZOV"}},
    {{"8", "titolari dell’impresa agricola individuale in forma di impresa familiare"}, {"ZOV"}},
    {{"9", "titolari dell’impresa agricola coniugale non gestita in forma societaria"}, {"ZOV"}},
    {{"10", "socio di società semplice, in relazione al reddito dominicale e agrario non imponibile ai fini "
            "Irpef attribuito dalla società"},
     {"730"}},
};
constexpr TCodiceElenco TipiTerreno[] = {
    {"0", "Terreno agricolo"}, {"1", "Terreno posseduto da coltivatori diretti e IAP"}, {"2", "Area fabbricabile"}};
constexpr TCodiceElenco Versamenti[] = {{"0", "Versamento in due rate"}};
constexpr TCodiceElenco Esenzioni[] = {{"1", "Esente IMU"}};
// The codes match the 0 to 6 range that Mesi accepts; they need no description, as the number is
// the value.
constexpr TCodiceElenco MesiSemestre[] = {{"0", ""}, {"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}};

void CaricaTitoli() {
    // The list is emptied first because it is filled again at each entry into the field; without
    // this the titles would pile up.
    ClearMaskItemsComboBox(Titolo);
    for (const TTitolo& t : Titoli)
        if (t.Tipi.isEmpty() || t.Tipi.contains(Stato.TipoDichiarazione))
            AddMaskItemComboBox(Titolo, QString::fromUtf8(t.Voce.Codice), QString::fromUtf8(t.Voce.Descrizione));
}

void CaricaCasiParticolari() {
    ClearMaskItemsComboBox(CasoParticolare);
    AddMaskItemComboBox(CasoParticolare, QStringLiteral("2"), QStringLiteral("Terreno con perdita di almeno il 30% del prodotto"));
    // Case 3 is withheld from this one return type; the other cases are offered to all.
    if (Stato.TipoDichiarazione != QLatin1String("USP"))
        AddMaskItemComboBox(CasoParticolare, QStringLiteral("3"), QStringLiteral("Conduzione associata"));
    AddMaskItemComboBox(CasoParticolare, QStringLiteral("4"), QStringLiteral("Terreno concesso a giovani"));
    AddMaskItemComboBox(CasoParticolare, QStringLiteral("6"), QStringLiteral("Caso 2 e 4"));
}

// ---- The rates table ----

const QString& TabellaAliquote() {
    return Stato.TabellaAliquote;
}

// Tells the shared rate routines which fields of this mask hold the municipality, the code, the
// sub-code and the IMU mark. The order must follow the structure's members.
constexpr TCampiAliquota CampiAliquotaTerreni = {Comune, CodiceAliquota, SubCodiceAliquota, SoggettoImu};
constexpr TCampiRateImu CampiRate = {Identificativo, AccontoManuale, RipresaAcconto, AccontoStato,
                                     AccontoComune,  SaldoStato,     SaldoComune};

// ---- Sections, label and the computation ----

void ImpostaSezioniTerreni() {
    // The two taxes swap roles with the program: in ICI the IMU sections are opened out and the
    // IRPEF one is shown collapsed, elsewhere the reverse. The collapsed form is applied only if
    // the section is not visible yet, so a section the user has opened is not shut again at the
    // next computation. A missing mark hides the tax's sections in both programs.
    const bool ici = PrgConf.AppInfo.Sigla == QLatin1String("ICI");
    if (!HaTesto(S(SoggettoIrpef)))
        SetStatoSezioni({2}, csCompressa, vsNascosta, tsTitoloVisibile);
    else if (!ici)
        SetStatoSezioni({2}, csEspansa, vsVisibile, tsTitoloVisibile);
    else if (!IsSezioniVisibili({2}))
        SetStatoSezioni({2}, csCompressa, vsVisibile, tsTitoloVisibile);
    if (!HaTesto(S(SoggettoImu)))
        SetStatoSezioni({6, 7}, csCompressa, vsNascosta, tsTitoloVisibile);
    else if (ici)
        SetStatoSezioni({5, 6, 7}, csEspansa, vsVisibile, tsTitoloVisibile);
    else if (!IsSezioniVisibili({5, 6, 7}))
        SetStatoSezioni({5, 6, 7}, csCompressa, vsVisibile, tsTitoloVisibile);
}

void AggiornaEtichetta() {
    AggiornaEtichettaPrincipale(TabellaTerreni(), Stato.Etichetta);
}

void RivalutaCampi() {
    // The incomes pass through a structure so that the same rules can run without a mask.
    TRedditiTerreno r;
    r.Dominicale = F(Dominicale);
    r.Agrario = F(Agrario);
    r.Canone = F(Canone);
    r.Titolo = S(Titolo);
    r.CasoParticolare = S(CasoParticolare);
    r.ColtivatoreDiretto = S(ColtivatoreDiretto);
    r = RivalutaRedditiTerreno(r);
    SetMaskFloat(DominicaleRivalutato, r.DominicaleRivalutato);
    // The entered income is written back too, not just the revalued one: under titles 2, 3 and 10
    // the calculation turns it to 0, and the two fields must agree. The rent below is written back
    // for the same reason, as it is dropped outside title 2.
    SetMaskFloat(Agrario, r.Agrario);
    SetMaskFloat(AgrarioRivalutato, r.AgrarioRivalutato);
    SetMaskFloat(Canone, r.Canone);
}

// A tax that could not be computed shows and stores no figure rather than a 0 that would read as
// nothing due; the instalments typed by hand stay the user's.
void SvuotaImuCampi() {
    QList<int> campi = {Imponibile, ImpostaStato, ImpostaComune};
    // Either mark is enough to keep the first instalment, the typed one or the one taken up by
    // RipresaAcconto. This is the same test with which CalcoloImuTerreno decides whether to
    // overwrite it.
    if (!HaTesto(S(AccontoManuale)) && !HaTesto(S(RipresaAcconto)))
        campi << AccontoStato << AccontoComune;
    if (!HaTesto(S(SaldoManuale)))
        campi << SaldoStato << SaldoComune;
    // For other return types this field is not computed, so it is not emptied either.
    if (EnteNonCommerciale() && !HaTesto(S(TerzaRataManuale)))
        campi << TerzaRataComune;
    for (const int idMask : std::as_const(campi))
        SetMaskString(idMask, QString());
}

void CalcolaImuCampi() {
    TImuTerreno i;
    i.CodiceComune = S(Comune);
    i.SoggettoImu = S(SoggettoImu);
    i.Acquisto = S(Acquisto);
    i.Cessione = S(Cessione);
    i.TipoTerreno = S(TipoTerreno);
    i.Versamento = S(Versamento);
    i.Esenzione = S(Esenzione);
    i.AccontoManuale = S(AccontoManuale);
    i.RipresaAcconto = S(RipresaAcconto);
    i.SaldoManuale = S(SaldoManuale);
    i.TerzaRataManuale = S(TerzaRataManuale);
    i.TipoDichiarazione = Stato.TipoDichiarazione;
    i.Valore = F(ValoreImu);
    i.Possesso = F(PossessoImu);
    i.MesiPrimo = S(MesiPrimo);
    i.MesiSecondo = S(MesiSecondo);
    i.AliquotaBase = F(AliquotaBase);
    i.Aliquota = F(Aliquota);
    // The instalments go in as well as come out: where a manual mark is set, the calculation keeps
    // the figure on screen and works out the rest from it.
    i.AccontoStato = F(AccontoStato);
    i.AccontoComune = F(AccontoComune);
    i.SaldoStato = F(SaldoStato);
    i.SaldoComune = F(SaldoComune);
    i.TerzaRataComune = F(TerzaRataComune);
    i = CalcoloImuTerreno(i);
    // Written before the defect is looked at, because the calculation fills in missing months even
    // when it then stops for want of a valid kind of land.
    SetMaskString(MesiPrimo, i.MesiPrimo);
    SetMaskString(MesiSecondo, i.MesiSecondo);
    if (!i.Difetto.isEmpty()) {
        SvuotaImuCampi();
        // The line is kept only in a recalculation, where no one is there to see the emptied
        // fields; while editing, ControlliTerreni reports the same defect on saving.
        if (GetMaskRicalcolo() && MaskFormCorrente)
            Stato.NonCalcolati.insert(MaskFormCorrente->CurrKey2,
                                      RigaTerrenoNonCalcolato(MaskFormCorrente->CurrKey2, i.CodiceComune, i.Difetto));
        return;
    }
    const std::pair<int, double> importi[] = {
        {Imponibile, i.Imponibile},       {AliquotaBase, i.AliquotaBase},   {Aliquota, i.Aliquota},
        {ImpostaStato, i.ImpostaStato},   {ImpostaComune, i.ImpostaComune}, {AccontoStato, i.AccontoStato},
        {AccontoComune, i.AccontoComune}, {SaldoStato, i.SaldoStato},       {SaldoComune, i.SaldoComune},
        {TerzaRataComune, i.TerzaRataComune}};
    for (const auto& [idMask, valore] : importi)
        SetMaskFloat(idMask, valore);
}

// The order matters: the rate must be in its field before CalcolaImuCampi reads it. While a parcel
// is edited the rate is not read here, since leaving the municipality, the codes, the payment or
// the exemption has already done so.
void CalcoloTerreni() {
    // A recalculation takes up the rates changed since the parcel was saved.
    if (GetMaskRicalcolo())
        LeggiAliquotaTerreni();
    ImpostaSezioniTerreni();
    RivalutaCampi();
    CalcolaImuCampi();
}

// ---- Events ----

void InitMascheraTerreni() {
    // Drops what an earlier opening left behind. It must come before the label, the return type
    // and the table name are set, or it would wipe them.
    Stato = {};
    Stato.Etichetta = AddLabelSezione(1, 575, 113, QStringLiteral(" "), 10, 0, -1, clBlu);
    AddMaskEditButton(Principale, TastoBottoneCampo, ImmagineBottone, QStringLiteral("Elenco terreni"));
    AddMaskEditButton(Giorni, TastoBottoneCampo, ImmagineBottone, QStringLiteral("Calcolo"));
    // In the ICI program these two buttons do not exist, which is why BottoneCampo finds them by
    // caption and not by a fixed position.
    if (PrgConf.AppInfo.Sigla != QLatin1String("ICI")) {
        AddMaskEditButton(Comune, TastoBottoneCampo, ImmagineBottone, QStringLiteral("Modifica comuni IMU"), true,
                          QStringLiteral("Modifica"));
        AddMaskEditButton(Comune, 0, ImmagineBottone, QStringLiteral("Aggiorna comuni IMU"), true,
                          QStringLiteral("Aggiorna"));
    }
    AddMaskEditButton(TerzaRataComune, TastoBottoneCampo, ImmagineRipresa,
                      QStringLiteral("Ripresa IMU anno precedente enti non commerciali"));
    Stato.TipoDichiarazione = GetTipoDichiarazione(PrgConf.CurrDich.CodFiscEsteso);
    Stato.TabellaAliquote = GetNomeTabellaDaIdRes(IdResAliquoteImu, 0, QString::fromLatin1(NomeFileResImmobili));
}

// Sent before the row is read: these values stay only on a new parcel.
void ImpostaDefaultTerreni() {
    // A new parcel starts subject to both taxes, wholly owned and held for twelve months as far as
    // IMU goes. The municipal rate is not set here because it depends on the municipality, which
    // is still blank.
    SetMaskString(SoggettoIrpef, X);
    SetMaskString(SoggettoImu, X);
    SetMaskFloat(PossessoImu, 100);
    SetMaskString(MesiPrimo, QStringLiteral("6"));
    SetMaskString(MesiSecondo, QStringLiteral("6"));
    SetMaskString(CodiceAliquota, QStringLiteral("1"));
    SetMaskFloat(AliquotaBase, AliquotaBaseTerreni);
}

void RipresaTerreni() {
    // An identifier is given only to a parcel that has none: continuations refer to their main
    // parcel by it, so an existing one must not change.
    if (S(Identificativo).isEmpty())
        SetMaskString(Identificativo, NuovoIdImmobile(TabellaTerreni(), PrgConf.CurrDich.CodFiscEsteso));
    if (!GetMaskRicalcolo())
        AggiornaEtichetta();
}

void UscitaPrincipale() {
    // A continuation takes the associated farming of its main parcel.
    if (UscitaImmobilePrincipale(TabellaTerreni(), Stato.PrincipaleIngresso, Stato.Etichetta))
        SetMaskString(ConduzioneAssociata, QString());
}

void UscitaDate(int IdMask) {
    TPeriodiImmobile p;
    // When the dates give no periods, the five fields below stay as the user left them.
    if (!PeriodiDaDate(IdMask, Acquisto, Cessione, p))
        return;
    SetMaskString(SoggettoIrpef, p.SoggettoIrpef);
    SetMaskString(Giorni, p.Giorni);
    SetMaskString(SoggettoImu, p.SoggettoImu);
    SetMaskString(MesiPrimo, p.MesiPrimo);
    SetMaskString(MesiSecondo, p.MesiSecondo);
    // The marks may just have changed, and they decide which sections are shown.
    ImpostaSezioniTerreni();
}

void UscitaTitolo() {
    // Switching to title 5 or 10 clears days and share at once, since both fields are then closed
    // to the user and an old value could not be removed by hand.
    if (TitoloSenzaGiorni(S(Titolo))) {
        SetMaskString(Giorni, QString());
        SetMaskFloat(Possesso, 0);
        return;
    }
    TPeriodiImmobile p;
    // Going back from title 5 to another title finds the days blank. If there are dates the field
    // is closed to typing, so the days are derived again here. The marks and months do not depend
    // on the title and are left alone.
    if (AssegnaPeriodiDaDate(S(Acquisto), S(Cessione), AnnoImposta, p))
        SetMaskString(Giorni, p.Giorni);
}

void CaricaMesi(int IdMask) {
    ClearMaskItemsComboBox(IdMask);
    // With a purchase or sale date the months follow from it, so the list stays empty and
    // IngressoCampo closes the field.
    if (!HaTesto(S(Acquisto)) && !HaTesto(S(Cessione)))
        CaricaElencoCodici(IdMask, MesiSemestre);
}

// Returns 1 to make the field read-only and 0 to let it be edited. It is asked at each entry
// because the answer depends on other fields, and it also refills the pick lists, which vary with
// the return type, the municipality and the codes.
int IngressoCampo(int IdMask) {
    const bool continuazione = HaTesto(S(Principale));
    const QString titolo = S(Titolo);
    const auto fra = [&](std::initializer_list<const char*> Titoli) { return UnoDi(titolo, Titoli); };
    switch (IdMask) {
    case Identificativo: case AliquotaBase: case Aliquota:
        return 1;
    case Principale:
        // Must be noted now, before editing, as the exit routine needs the earlier value.
        Stato.PrincipaleIngresso = S(Principale);
        return 0;
    // A continuation is the same land as its main parcel, so the fields that identify it are
    // closed and must be changed on the main parcel.
    case Comune: case Foglio: case Particella: case Sezione: case Subalterno: case ConduzioneAssociata:
        return continuazione ? 1 : 0;
    case Acquisto: case Cessione:
        DisplayInfoMask(true, QStringLiteral("Impostando la data di acquisto e/o la data di cessione verranno "
                                             "assegnati automaticamente i seguenti campi: Soggetto ad Irpef, "
                                             "Soggetto ad ICI, Giorni di possesso Irpef, Mesi primo e secondo "
                                             "semestre ICI"));
        return 0;
    case DominicaleRivalutato:
        return fra({"1", "2", "3", "7", "8", "9"}) ? 0 : 1;
    case Titolo:
        CaricaTitoli();
        return 0;
    // For titles 2, 3 and 10 the agrarian income counts as 0 in RivalutaRedditiTerreno, so a
    // figure typed here would be lost.
    case Agrario: case AgrarioRivalutato:
        return fra({"2", "3", "10"}) ? 1 : 0;
    case Giorni:
        // Days are closed when the title has none or when they derive from the dates; otherwise
        // they may go from 0 to 365.
        if (TitoloSenzaGiorni(titolo) || HaTesto(S(Acquisto)) || HaTesto(S(Cessione)))
            return 1;
        SetMaskIntRange(Giorni, 0, 365);
        return 0;
    case Possesso:
        return TitoloSenzaGiorni(titolo) ? 1 : 0;
    // Rent belongs to title 2 alone; under other titles RivalutaRedditiTerreno sets it to 0.
    case Canone:
        return titolo == QLatin1String("2") ? 0 : 1;
    case CasoParticolare:
        CaricaCasiParticolari();
        return 0;
    case MesiPrimo: case MesiSecondo:
        CaricaMesi(IdMask);
        return HaTesto(S(Acquisto)) || HaTesto(S(Cessione)) ? 1 : 0;
    case TipoTerreno:
        CaricaElencoCodici(IdMask, TipiTerreno);
        return 0;
    case Versamento:
        CaricaElencoCodici(IdMask, Versamenti);
        return 0;
    case Esenzione:
        CaricaElencoCodici(IdMask, Esenzioni);
        return 0;
    case CodiceAliquota:
        CaricaCodiciAliquotaTerreni();
        return 0;
    case SubCodiceAliquota:
        return CaricaSubCodiciAliquotaTerreni() ? 0 : 1;
    case TerzaRataComune: case TerzaRataManuale:
        return EnteNonCommerciale() ? 0 : 1;
    case RipresaAcconto:
        return HaTesto(S(SoggettoImu)) ? 0 : 1;
    default:
        return 0;
    }
}

void UscitaCampo(int IdMask) {
    switch (IdMask) {
    case Principale:
        UscitaPrincipale();
        break;
    case Comune:
        LeggiAliquotaTerreni();
        VerificaCodiciAliquotaTerreni();
        break;
    case Acquisto: case Cessione:
        UscitaDate(IdMask);
        break;
    case Titolo:
        UscitaTitolo();
        break;
    case Possesso:
        // The field just left comes first and its counterpart second; the case below is the mirror
        // image.
        AllineaPercentualiImmobile(Possesso, PossessoImu, SoggettoIrpef, SoggettoImu);
        break;
    case PossessoImu:
        AllineaPercentualiImmobile(PossessoImu, Possesso, SoggettoIrpef, SoggettoImu);
        break;
    case Versamento: case Esenzione:
        LeggiAliquotaTerreni();
        break;
    // The codes are checked first and the rate is then read with them.
    case CodiceAliquota: case SubCodiceAliquota:
        VerificaCodiciAliquotaTerreni();
        LeggiAliquotaTerreni();
        break;
    default:
        break;
    }
}

void BottoneCampo(int IdMask, int Indice) {
    switch (IdMask) {
    case Principale:
        // The sections are rearranged only after an actual choice, while the label is refreshed
        // even if the user gave up.
        if (SelezionaTerrenoPrincipale())
            ImpostaSezioniTerreni();
        AggiornaEtichetta();
        break;
    case Comune:
        if (Indice == GetMaskEditButtonIndex(Comune, QStringLiteral("Modifica")))
            EseguiServizioImu(&TServiziImu::OpenAliquoteImuForm, S(Comune));
        else if (Indice == GetMaskEditButtonIndex(Comune, QStringLiteral("Aggiorna")))
            EseguiServizioImu(&TServiziImu::AggiornaAliquoteImu, QStringList{S(Comune)});
        break;
    case Giorni:
        // The days already in the field are the starting value of the calculator, whose result
        // replaces them.
        SetMaskInteger(Giorni, CalcolaGiorni(GetMaskInteger(Giorni)));
        break;
    case TerzaRataComune:
        RipresaEncImu(TabellaTerreni(), CampiRate);
        break;
    default:
        break;
    }
}

void ClickCampo(int IdMask) {
    switch (IdMask) {
    // Ticking this mark also revalues the incomes at once; for the IMU mark only the sections
    // change, and the amounts wait for the next CalcoloTerreni.
    case SoggettoIrpef:
        ImpostaSezioniTerreni();
        RivalutaCampi();
        break;
    case SoggettoImu:
        ImpostaSezioniTerreni();
        break;
    case RipresaAcconto:
        RipresaAccontoImu(TabellaTerreni(), CampiRate);
        break;
    default:
        break;
    }
}

constexpr TRoutineCampiImmobile RoutineCampi = {IngressoCampo, UscitaCampo, BottoneCampo, ClickCampo};

int ControlliTerreni() {
    // Messages are collected and shown together at the end, so the user sees the whole list of
    // problems in one go.
    TTestiControllo t;
    if (S(Identificativo).isEmpty())
        t.Errore(QStringLiteral("Identificativo univoco obbligatorio"));
    if (S(Comune).isEmpty())
        t.Errore(QStringLiteral("Codice Catastale comune obbligatorio"));
    if (HaTesto(S(SoggettoIrpef))) {
        const QString titolo = S(Titolo);
        const QString caso = S(CasoParticolare);
        const QString incongruente = QStringLiteral("Caso particolare e titolo incongruente.");
        // One of the two incomes is enough; only a parcel with both at 0 is refused.
        if (F(Agrario) == 0 && F(Dominicale) == 0)
            t.Errore(QStringLiteral("Reddito agrario o dominicale obbligatorio."));
        if (titolo.isEmpty())
            t.Errore(QStringLiteral("Indicare il titolo."));
        if (!TitoloSenzaGiorni(titolo) && S(Giorni).isEmpty())
            t.Errore(QStringLiteral("Indicare i giorni di possesso."));
        if (!TitoloSenzaGiorni(titolo) && F(Possesso) == 0)
            t.Errore(QStringLiteral("Inserire una percentuale corretta."));
        if (titolo == QLatin1String("6") && F(Possesso) > 49)
            t.Errore(QStringLiteral("Percentuale errata con titolo utilizzo 6; il valore massimo ammesso è 49%."));
        if (titolo == QLatin1String("2") && F(Canone) == 0)
            t.Errore(QStringLiteral("Canone di affitto assente con titolo 2."));
        // The pairs refused are, for instance, title 5 with case 2, title 2 with case 3, and title
        // 1 with case 4 or 6. A blank case passes with any title.
        if ((TitoloSenzaGiorni(titolo) && caso == QLatin1String("2")) ||
            (UnoDi(titolo, {"2", "3", "5", "10"}) && caso == QLatin1String("3")) ||
            (UnoDi(titolo, {"1", "5", "6", "10"}) && UnoDi(caso, {"4", "6"})))
            t.Errore(incongruente);
        // A notice and not an error: title 6 is valid, but the figure must agree with a
        // certificate the program cannot check.
        if (titolo == QLatin1String("6"))
            t.Avviso(QStringLiteral("Con il codice 6 il reddito agrario deve essere pari al valore "
                                    "risultante dalla certificazione dell'impresa familiare. "
                                    "Dal 2012, il partecipante dell'impresa familiare che è "
                                    "anche proprietario del terreno, deve riportare, secondo "
                                    "le regole ordinarie, il reddito dominicale nell'apposito campo."));
        // Parcels sharing the same land share one year: 200 days on one and 180 on its
        // continuation make 380 and are refused.
        if (TotaleGiorniPossessoTerreno() > 365)
            t.Errore(QStringLiteral("Il totale dei giorni di possesso ai fini IRPEF è maggiore di 365."));
    }
    // The kind of parcel makes the IMU base: a parcel without one would owe no tax unseen.
    if (const QString difetto = DifettoTipoTerreno(S(SoggettoImu), S(TipoTerreno)); !difetto.isEmpty())
        t.Errore(difetto);
    return t.Mostra();
}

// The marks of the return saved: a further return of the same person has its own.
void DopoSalvataggioTerreno() {
    ScriviTraceRicalcoloImmobili(PrgConf.CurrDich.CodFiscEsteso);
}

void DopoCancellazioneTerreno() {
    // The identifier was kept in Stato before the deletion, because the row that held it is gone
    // by now; it is needed to find the continuations that still point to it.
    PulisciIdPrincipale(IdResTerreni, QStringLiteral("idcontinua"), Stato.IdCancellato, QStringLiteral("continuaz"));
    ScriviTraceRicalcoloImmobili(PrgConf.CurrDich.CodFiscEsteso);
}

qint32 HandleEventTerreni(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) {
    // Built once and kept, although it holds the address of a field of Stato: resetting Stato
    // assigns to the same object, so the address stays valid.
    static const TEventiImmobile Eventi = {IdResTerreni,
                                           false,
                                           RoutineCampi,
                                           Identificativo,
                                           &Stato.IdCancellato,
                                           InitMascheraTerreni,
                                           ControlliTerreni,
                                           DopoSalvataggioTerreno,
                                           DopoCancellazioneTerreno,
                                           ImpostaDefaultTerreni,
                                           RipresaTerreni,
                                           CalcoloTerreni};
    return GestioneEventiImmobile(Eventi, Msg, wParam, lParam);
}

TDescrittoreQuadro CreaMascheraTerreni() {
    TDescrittoreQuadro d;
    d.IdRes = IdResTerreni;
    d.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("16.2.6"), {}, 0}};
    d.NumeroDispatcher = 315;
    // Lets the holder of the descriptor clear the state of this mask without knowing its type,
    // which is private here.
    d.AzzeraStato = [] { Stato = {}; };
    return d;
}

} // namespace
} // namespace Localiiciterreni

TRedditiTerreno RivalutaRedditiTerreno(TRedditiTerreno R) {
    using namespace Localiiciterreni;
    const QString titolo = R.Titolo.trimmed();
    R.Dominicale = ImportoPositivo(R.Dominicale);
    R.Canone = ImportoPositivo(R.Canone);
    // The agrarian income is not the taxpayer's under these titles: it counts as 0 at once, so
    // that the revalued one written with it agrees.
    if (UnoDi(titolo, {"2", "3", "10"}))
        R.Agrario = 0;
    R.Agrario = ImportoPositivo(R.Agrario);
    // Without the direct-farmer mark both incomes rise by a further 30%. A dominical income of 100
    // becomes 100 x 1.8 x 1.3 = 234, with the mark 180; an agrarian income of 50 becomes 110.50,
    // with the mark 85.
    const double f = HaTesto(R.ColtivatoreDiretto) ? 1 : 1.3;
    R.DominicaleRivalutato = R.Dominicale * 1.8 * f;
    R.AgrarioRivalutato = R.Agrario * 1.7 * f;
    // Cases 4 and 6 leave the dominical income unrevalued: 100 stays 100. A blank case reads as 0
    // and does not enter.
    if (R.CasoParticolare.trimmed().toInt() >= 4)
        R.DominicaleRivalutato = R.Dominicale;
    // Comes after the case so that the title wins: title 4 gives 0 even with case 4, and title 5
    // takes the income as entered, rounded and without revaluation.
    if (titolo == QLatin1String("4"))
        R.DominicaleRivalutato = 0;
    else if (titolo == QLatin1String("5"))
        R.DominicaleRivalutato = RoundAmount(0, R.Dominicale);
    if (titolo != QLatin1String("2"))
        R.Canone = 0;
    return R;
}

TImuTerreno CalcoloImuTerreno(TImuTerreno I) {
    using namespace Localiiciterreni;
    // With no municipality there is no rate to apply, and an old one must not yield a tax.
    if (!HaTesto(I.CodiceComune))
        I.Aliquota = 0;
    // Blank months mean a full year only when no date is given; with a date a blank half-year
    // stays at 0 months.
    if (I.SoggettoImu.trimmed() == X && !HaTesto(I.Acquisto) && !HaTesto(I.Cessione)) {
        if (!HaTesto(I.MesiPrimo))
            I.MesiPrimo = QStringLiteral("6");
        if (!HaTesto(I.MesiSecondo))
            I.MesiSecondo = QStringLiteral("6");
    }
    // On a defect the structure goes back with the amounts it came with, so the caller must look
    // at Difetto before using them.
    I.Difetto = DifettoTipoTerreno(I.SoggettoImu, I.TipoTerreno);
    if (!I.Difetto.isEmpty())
        return I;
    const int primo = Mesi(I.MesiPrimo);
    const int mesi = primo + Mesi(I.MesiSecondo);
    // Stops before the division by the months further down. With no possession nothing is due, and
    // this holds for instalments typed by hand too.
    if (mesi == 0) {
        I.Imponibile = I.ImpostaStato = I.ImpostaComune = 0;
        I.AccontoStato = I.AccontoComune = I.SaldoStato = I.SaldoComune = 0;
        return I;
    }
    const QString tipo = I.TipoTerreno.trimmed();
    // A value of 100 gives a base of 100 x 1.25 x 135 = 16875 for kind 0, 9375 for kind 1 and 100
    // for kind 2, where the value is the base itself. The last branch serves a parcel not subject
    // to IMU, whose kind is not checked above.
    const double valore = ImportoPositivo(I.Valore);
    if (tipo == QLatin1String("0"))
        I.Imponibile = RoundAmount(1, valore * 1.25 * 135);
    else if (tipo == QLatin1String("1"))
        I.Imponibile = RoundAmount(1, valore * 1.25 * 75);
    else if (tipo == QLatin1String("2"))
        I.Imponibile = RoundAmount(1, valore);
    else
        I.Imponibile = 0;
    // Kept within 0 and 100 so that a mistyped share cannot tax more than the whole parcel.
    // Example: base 16875, share 50, rate 1.06 and 6 + 3 months give 0.0106 x 8437.50 x 9 / 12 =
    // 67.08.
    const double possesso = std::clamp(ImportoFinito(I.Possesso), 0.0, 100.0);
    I.Aliquota = ImportoPositivo(I.Aliquota);
    I.ImpostaStato = 0;
    // The year's tax and its first instalment are paid in cents, the balance is what is left of
    // the tax: the two instalments always add up to it.
    I.ImpostaComune =
        RoundAmount(1, std::max(I.Aliquota / 100 * (possesso / 100 * I.Imponibile) * mesi / 12 - I.ImpostaStato, 0.0));
    double accontoStato = RoundAmount(1, I.ImpostaStato / 2);
    // The first instalment follows the months of the first half-year: of 67.08 with 6 months out
    // of 9, 44.72 is due first and 22.36 remains.
    double accontoComune = RoundAmount(1, I.ImpostaComune * primo / mesi);
    // With this payment code nothing falls in the first instalment, so the whole tax moves to the
    // balance.
    if (I.Versamento.trimmed() == QLatin1String("4"))
        accontoStato = accontoComune = 0;
    if (!HaTesto(I.AccontoManuale) && !HaTesto(I.RipresaAcconto)) {
        // The municipal part is already 0 with no months in the first half-year; the test is there
        // for the State part, which is a plain half and does not look at the months.
        I.AccontoStato = primo == 0 ? 0 : accontoStato;
        I.AccontoComune = primo == 0 ? 0 : accontoComune;
    }
    // Uses the first instalment as it now stands, computed or typed: with 50 typed against a tax
    // of 67.08, the balance is 17.08.
    if (!HaTesto(I.SaldoManuale)) {
        I.SaldoStato = I.ImpostaStato - I.AccontoStato;
        I.SaldoComune = I.ImpostaComune - I.AccontoComune;
    }
    // Differs from 0 only when the other two do not cover the tax, that is with a typed balance:
    // 67.08 less 44.72 and a typed 10 leaves 12.36.
    if (I.TipoDichiarazione == QLatin1String("ENC") && !HaTesto(I.TerzaRataManuale))
        I.TerzaRataComune = I.ImpostaComune - I.AccontoComune - I.SaldoComune;
    // Differences of amounts in cents, as the binary sums leave them a trifle off.
    I.SaldoStato = RoundAmount(1, ImportoPositivo(I.SaldoStato));
    I.SaldoComune = RoundAmount(1, ImportoPositivo(I.SaldoComune));
    I.TerzaRataComune = RoundAmount(1, ImportoPositivo(I.TerzaRataComune));
    // Placed last so that an exemption overrides whatever was computed or typed above, including
    // manual instalments. The taxable base is kept, so the parcel still shows it. Kind 1 is exempt
    // in any municipality.
    if (IsTerrenoEsenteComune(I.CodiceComune, tipo) || tipo == QLatin1String("1") ||
        I.Esenzione.trimmed() == QLatin1String("1")) {
        I.AliquotaBase = I.Aliquota = I.ImpostaStato = I.ImpostaComune = 0;
        I.AccontoStato = I.AccontoComune = I.SaldoStato = I.SaldoComune = I.TerzaRataComune = 0;
    }
    return I;
}

QString DifettoTipoTerreno(const QString& SoggettoImu, const QString& Tipo) {
    using namespace Localiiciterreni;
    // A parcel outside IMU has no defect, whatever its kind. The check on saving, the computation
    // and the search over saved parcels share this function, so they judge a parcel alike.
    if (!HaTesto(SoggettoImu))
        return {};
    const QString tipo = Tipo.trimmed();
    if (tipo.isEmpty())
        return QStringLiteral("Indicare il \"Tipo terreno\" ai fini IMU.");
    if (!UnoDi(tipo, {"0", "1", "2"}))
        return QStringLiteral("\"Tipo terreno\" non valido ai fini IMU: ") + tipo + u'.';
    return {};
}

// An empty list means that no parcel is at fault, or that there is no table; no value means that
// the parcels could not be read, which a caller must not take for a good result.
std::optional<QStringList> TerreniSenzaTipoImu(const QString& Key1) {
    using namespace Localiiciterreni;
    const QString tabella = NomeTabellaImmobili(TabellaTerreni());
    if (tabella.isEmpty())
        return QStringList{};
    try {
        const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey2, QStringLiteral("codicecomu"), QStringLiteral("soggici"),
                                                    QStringLiteral("tipoterreno")}) +
                                         SQLFrom(tabella) + SQLWhere(SQLConfrontoStr(CampoKey1, 0, Key1)) +
                                         SQLOrderBy({CampoKey2})));
        if (!q)
            return std::nullopt;
        const TCampo* elemento = q->FieldByName(CampoKey2);
        const TCampo* comune = q->FieldByName(QStringLiteral("codicecomu"));
        const TCampo* soggetto = q->FieldByName(QStringLiteral("soggici"));
        const TCampo* tipo = q->FieldByName(QStringLiteral("tipoterreno"));
        QStringList righe;
        for (q->First(); !q->Eof(); q->Next())
            if (const QString difetto = DifettoTipoTerreno(soggetto->AsString(), tipo->AsString()); !difetto.isEmpty())
                righe << RigaTerrenoNonCalcolato(elemento->AsInteger(), comune->AsString(), difetto);
        // The heading is added only above actual lines, so that an empty list keeps its meaning.
        if (!righe.isEmpty())
            righe.prepend(IntestazioneTerreniNonCalcolati(Key1));
        return righe;
    } catch (const EAbort&) {
        // An abort passes through to whoever started the operation; other errors are reported here
        // with the return's key and become a missing value.
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("TerreniSenzaTipoImu"), {QStringLiteral("Codice fiscale: ") + Key1});
        return std::nullopt;
    }
}

const TDescrittoreQuadro& MascheraTerreni() {
    using namespace Localiiciterreni;
    static const TDescrittoreQuadro d = CreaMascheraTerreni();
    return d;
}

bool ApriMascheraTerreni() {
    using namespace Localiiciterreni;
    const TDescrittoreQuadro& d = MascheraTerreni();
    // Same handler as the recalculation in RicalcolaTerreni; the last argument, false here and
    // true there, tells the two apart.
    return CreateMaskForm(d.IdRes, {}, d.Variante().Versione, HandleEventTerreni, {}, 0, 0, true, false);
}

bool RicalcolaTerreni(QStringList& NonCalcolati) {
    using namespace Localiiciterreni;
    // A return without parcels opens no mask: nothing of an earlier recomputation may be said for it.
    Stato.NonCalcolati.clear();
    const bool ricalcolati =
        CreateMaskForm(MascheraTerreni().IdRes, {}, QString(), HandleEventTerreni, {}, 0, 0, true, true);
    // Takes the lines out and leaves the map empty, so that they are not reported again by a later
    // run.
    const QMap<int, QString> nonCalcolati = std::exchange(Stato.NonCalcolati, {});
    NonCalcolati.clear();
    // The map hands out its values by ascending key, so the parcels are listed by element number
    // below the heading.
    if (!nonCalcolati.isEmpty())
        NonCalcolati = QStringList{IntestazioneTerreniNonCalcolati(PrgConf.CurrDich.CodFiscEsteso)} + nonCalcolati.values();
    return ricalcolati;
}

bool RicalcolaMascheraTerreni() {
    QStringList nonCalcolati;
    const bool ricalcolati = RicalcolaTerreni(nonCalcolati);
    // A parcel left without IMU is said, never passed over as one that owes none; a batch run
    // lists it under its return.
    if (!nonCalcolati.isEmpty())
        ViewMessaggio(nonCalcolati + QStringList{QStringLiteral("Indicare il \"Tipo terreno\" nella maschera dei "
                                                                "terreni e ripetere il ricalcolo.")},
                      {}, mtWarning);
    // Tells whether the recalculation ran, not whether each parcel got its tax: true can go
    // together with the warning above.
    return ricalcolati;
}

void LeggiAliquotaTerreni() {
    using namespace Localiiciterreni;
    // Works on the fields on screen. The base rate is set even when the table is missing, while
    // the municipal rate is replaced only if a row matches municipality, code and sub-code;
    // otherwise the figure in the field stays.
    if (S(CodiceAliquota).isEmpty())
        SetMaskString(CodiceAliquota, QStringLiteral("1"));
    SetMaskFloat(AliquotaBase, AliquotaBaseTerreni);
    const QString tabella = TabellaAliquote();
    if (tabella.isEmpty())
        return;
    const TQueryAperta q = RigheAliquote(tabella, S(Comune), S(CodiceAliquota), false);
    if (q && TrovaSubCodice(q, S(SubCodiceAliquota)))
        SetMaskFloat(Aliquota, AliquotaRiga(q));
}

void VerificaCodiciAliquotaTerreni() {
    using namespace Localiiciterreni;
    VerificaCodiciAliquota(CampiAliquotaTerreni, TabellaAliquote());
}

void CaricaCodiciAliquotaTerreni() {
    using namespace Localiiciterreni;
    CaricaCodiciAliquota(CampiAliquotaTerreni, TabellaAliquote());
}

bool CaricaSubCodiciAliquotaTerreni() {
    using namespace Localiiciterreni;
    // When this is false, IngressoCampo makes the sub-code field read-only.
    return CaricaSubCodiciAliquota(CampiAliquotaTerreni, TabellaAliquote());
}

int TotaleGiorniPossessoTerreno() {
    using namespace Localiiciterreni;
    // The saved parcels are read by the column name, while the one on screen is given by its field
    // numbers, as ControlliTerreni asks for the total before the save.
    return TotaleGiorniPossessoImmobile(TabellaTerreni(), "ggpossesso", SoggettoIrpef, Giorni,
                                        QStringLiteral("TotaleGiorniPossessoTerreno"));
}

bool SelezionaTerrenoPrincipale() {
    using namespace Localiiciterreni;
    return SelezionaImmobilePrincipale(TabellaTerreni(), Stato.PrincipaleIngresso);
}
