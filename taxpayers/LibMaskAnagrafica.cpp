/*
 * Runs the registry windows of a taxpayer: the main card with names, birth data and addresses, and
 * the other data with activity, municipalities and region. The openers hand CreateMaskForm one of
 * two handlers; a handler offers each event to EventoComune first, which sends the field events on
 * to GestioneCampiAnagrafica, and then treats what is particular to its own mask. Field values are
 * read and written through mask functions that name no window, so the helpers need a mask to be
 * running. The label stack is shared too: initialisation pushes an entry, the free event pops it.
 */
#include "taxpayers/LibMaskAnagrafica.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibTrasco.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibUtils.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibLookupMaschere.h"

#include <QScopeGuard>
#include <optional>
#include <vector>

namespace {

const QString VersioneSchedaPrincipale = QStringLiteral("13.11.5");
const QString VersioneAltriDati = QStringLiteral("13.11.4");
const QString TabellaComuniAnagrafica = QStringLiteral("tbgen_cfdati15");
const QString TabellaPaesi = QStringLiteral("tbgen_paesi");
// MostraDescrizioneAttivita searches this table first and the new one only when it gives no
// description; ScegliAttivita opens one or the other according to the button.
const QString TabellaAtecoVecchia = QStringLiteral("tbgen_2007_atecofin");
const QString TabellaAtecoNuova = QStringLiteral("tbgen_ateco2025");
const QString Elenco = QStringLiteral("Elenco");
const QString ComuneMultiCap = QStringLiteral("Comune multi cap");

// The edit buttons: the keys that press them and the image they show.
constexpr quint16 TastoElenco = VK_F8;
constexpr quint16 TastoAtecoVecchi = 115; // F4
constexpr quint16 TastoAtecoNuovi = VK_F5;
constexpr int ImmaginePulsante = 0;

// The labels the callbacks write in a registry window. Masks nest (a registry mask may open
// from a lookup inside another one): each window has its own, the innermost last.
struct TEtichetteMaschera {
    // Index 0 is the label on row 1, index 1 the one on row 2. TIndirizzoComune::Etichetta uses
    // the same numbers.
    TMaskLabel* MultiCap[2] = {};       // main card: the municipalities of 111 and 142
    TMaskLabel* Nominativo = nullptr;   // other data: the card's name
    TMaskLabel* Attivita = nullptr;     // other data: the activity's description
};

// A local static, so the stack is built on first use. Pushing or popping may move or destroy
// entries: a pointer or reference to one must not be kept across the opening or closing of a
// window.
std::vector<TEtichetteMaschera>& Etichette() {
    static std::vector<TEtichetteMaschera> e;
    return e;
}

// Null when no window has pushed its labels, which callers must test. They ask again at each use
// instead of keeping the pointer, because a nested mask changes what is last.
TEtichetteMaschera* EtichetteCorrenti() {
    return Etichette().empty() ? nullptr : &Etichette().back();
}

// Takes off the last entry whoever owns it, so every push must be matched by exactly one free
// event, in reverse order of opening. The test matters because pop_back on an empty vector is
// undefined.
void ChiudiEtichette() {
    if (!Etichette().empty())
        Etichette().pop_back();
}

// The card's code: the one in the selector of a table outside the return, the current
// taxpayer's in a section of the return; a return's suffix is no part of a registry key.
QString CodiceScheda() {
    return EstraiCodFiscReale(IsIdResDiSistema(GetMaskIdRes()) ? GetMaskString(caSelettore)
                                                               : PrgConf.CurrDich.CodFiscEsteso);
}

// A person's card has a first name; a company's has none.
bool Persona() {
    // Read from the mask at each call and not stored: the same card turns from company to person
    // as soon as the first name is filled, and the choice of address fields turns with it.
    return !GetMaskString(caNome, false).isEmpty();
}

// With ConNominativo the surname and first name take part in the check; without it empty texts are
// passed in their place. Only the save of the main card uses the result; the calls on entering the
// VAT number and on leaving the first name drop it.
bool CodiceValido(bool ConNominativo) {
    return ControllaCodiceFiscale(CodiceScheda(), ConNominativo ? GetMaskString(caCognome) : QString(),
                                  ConNominativo ? GetMaskString(caNome) : QString(), false);
}

// The list is emptied first because the callers fill it at each entry into the field; without
// that, a second visit would show every item twice. The literals are read as UTF-8, which the
// accented descriptions need.
void RiempiLista(int IdMask, const QList<std::pair<const char*, const char*>>& Voci) {
    ClearMaskItemsComboBox(IdMask);
    for (const auto& [valore, descrizione] : Voci)
        AddMaskItemComboBox(IdMask, QString::fromUtf8(valore), QString::fromUtf8(descrizione));
}

void RiempiListaQuadri() {
    RiempiLista(cdQuadro, {{"RF", "Impresa in contabilità ordinaria"},
                           {"RG", "Impresa in contabilità semplificata"},
                           {"LM", "reddito dei soggetti con regime dell'mprenditoria giovanile e lavoratori in "
                                  "mobilità"}});
}

void RiempiListaLiquidazione() {
    RiempiLista(cdLiquidazione, {{"M", "Mensile"},
                                 {"T", "Trimestrale per opzione"},
                                 {"A", "Trimestrale art. 73 c.1 e 74 c.4"},
                                 {"R", "Regime agevolato art.13,14 legge 23/12/2000 n.388"}});
}

// The descriptions are empty because the value already is the full word, and that word is what
// ComponiIndirizzo puts at the start of the address line. IdMask is a parameter since both address
// rows use the same list.
void RiempiListaTipiVia(int IdMask) {
    RiempiLista(IdMask, {{"VIA", ""},        {"VIALE", ""},     {"CORSO", ""},    {"VICOLO", ""},
                         {"PIAZZA", ""},     {"PIAZZALE", ""},  {"LARGO", ""},    {"STRADA", ""},
                         {"TRAVERSA", ""},   {"CIRCONVAL.", ""}, {"SALITA", ""},  {"RAMPA", ""},
                         {"GALLERIA", ""},   {"CLIVO", ""},     {"RIVIERA", ""},  {"RIO", ""},
                         {"LUNGOMARE", ""},  {"MOLO", ""},      {"PONTE", ""},    {"CALATA", ""},
                         {"PASSAGGIO", ""}});
}

// ---------------------------------------------------------------------------------------------
// Municipalities and CAP

// The first or second address's municipality (111 or 142), with its "Comune multi cap" label.
struct TIndirizzoComune {
    // The mask field of the municipality code, by which IndirizzoDiComune finds the row.
    int CodComune;
    int Etichetta; // index into TEtichetteMaschera::MultiCap
    // The CAP field to fill when the card is a person's; CapSocieta is its counterpart for a
    // company.
    int CapPersona;
    int CapSocieta;
};

// One municipality code serves two address blocks: the first stands for a person's residence or a
// company's legal seat, the second for a person's activity address or a company's domicile.
// Persona() decides which CAP of the row is meant.
constexpr TIndirizzoComune IndirizziComune[] = {{caCodComune, 0, caCapResidenza, caCapSedeLegale},
                                                {caCodComuneDomicilio, 1, caCapAttivita, caCapDomicilio}};

// Null for a field that is no municipality code, which UscitaCampo uses as its test. The pointer
// refers to a constant table and stays valid.
const TIndirizzoComune* IndirizzoDiComune(int IdMask) {
    for (const TIndirizzoComune& i : IndirizziComune)
        if (i.CodComune == IdMask)
            return &i;
    return nullptr;
}

void MostraMultiCap(const TIndirizzoComune& Indirizzo) {
    // The caption is written in both cases, so a notice left by the previous municipality
    // disappears when the new one has no postal zones.
    if (TEtichetteMaschera* e = EtichetteCorrenti())
        SetMaskLabelCaption(e->MultiCap[Indirizzo.Etichetta],
                            Get_Zona_Postale(GetMaskString(Indirizzo.CodComune)) ? ComuneMultiCap : QString());
}

// Leaving a municipality code: its label, then the CAP of the address that applies, when empty.
void UscitaComune(const TIndirizzoComune& Indirizzo) {
    const QString comune = GetMaskString(Indirizzo.CodComune);
    if (comune.isEmpty())
        return;
    MostraMultiCap(Indirizzo);
    // Example: leaving caCodComune with a first name on the card fills caCapResidenza, without one
    // caCapSedeLegale. A CAP already present is kept, since the user may have entered the one of a
    // particular zone.
    const int cap = Persona() ? Indirizzo.CapPersona : Indirizzo.CapSocieta;
    if (GetMaskString(cap).isEmpty())
        GetValoriCampiInMaschera(TabellaComuniAnagrafica, CampoKey1, comune, {QStringLiteral("cap")}, {cap},
                                 false);
}

// A CAP, its municipality and province fields, and the municipality code of its address.
struct TCap {
    int Cap, Comune, Prov, CodComune;
};

// Each municipality code appears twice, once for the person's block and once for the company's.
// The table also tells PulsanteCampo which buttons open the municipality list, so a CAP added here
// needs its button in InitSchedaPrincipale as well.
constexpr TCap Cap[] = {{caCapResidenza, caComuneResidenza, caProvResidenza, caCodComune},
                        {caCapAttivita, caComuneAttivita, caProvAttivita, caCodComuneDomicilio},
                        {caCapSedeLegale, caComuneSedeLegale, caProvSedeLegale, caCodComune},
                        {caCapDomicilio, caComuneDomicilio, caProvDomicilio, caCodComuneDomicilio}};

const TCap* CapDi(int IdMask) {
    for (const TCap& c : Cap)
        if (c.Cap == IdMask)
            return &c;
    return nullptr;
}

// The address line made of street type, street and number, when all three are given, into the
// line of the person's or the company's address.
void ComponiIndirizzo(int Tipo, int Via, int Civico, int IndPersona, int IndSocieta) {
    const QStringList parti = {GetMaskString(Tipo), GetMaskString(Via), GetMaskString(Civico)};
    // QString() compares equal to any empty text, so a single missing part is enough to stop.
    // Stopping before the lines are cleared keeps an address that was typed directly into the
    // address line.
    if (parti.contains(QString()))
        return;
    // Both lines are emptied before one is written, so a card that changed from person to company
    // does not keep the address in the old place. Example: VIA, Roma and 12 give "VIA Roma 12" in
    // the line that applies.
    SetMaskString(IndPersona, {});
    SetMaskString(IndSocieta, {});
    SetMaskString(Persona() ? IndPersona : IndSocieta, parti.join(u' '));
}

// The fields of the other kind of taxpayer go when the card is stored: a first name cleared for a
// moment while typing must not cost the birth data and the residence.
void SvuotaCampiAltroSoggetto() {
    // The company's fields are cleared by a range of ids, the person's by name: a new field whose
    // id falls between these two constants would be emptied on every person's card.
    if (Persona())
        ClearMaskFieldsRange(caCapSedeLegale, caIndDomicilio);
    else
        SetMaskStringFields({caDataNascita, caComuneNascita, caProvNascita, caSesso, caCapResidenza,
                             caComuneResidenza, caProvResidenza, caIndResidenza},
                            {});
}

// ---------------------------------------------------------------------------------------------
// Other data

// The region follows the municipality of 01/01/2024 while none is chosen.
void RegioneDalComune() {
    // Trimmed, so a region made only of spaces counts as not chosen. A region already there is
    // left alone, even when it disagrees with the municipality; ControllaRegione deals with that
    // on saving.
    if (!GetMaskString(cdRegione).trimmed().isEmpty())
        return;
    if (const std::optional<QString> regione = RegioneComune(GetMaskString(cdComuneSaldo)))
        SetMaskString(cdRegione, *regione);
}

// On saving: the region should be that of the 2024 municipality (the user may correct it); a 2025
// municipality of another region is only pointed out. An unknown municipality names no region.
void ControllaRegione() {
    // Done first so that a missing region is filled without a question: after it, the comparison
    // below differs only when a region had been chosen before.
    RegioneDalComune();
    const QString saldo = GetMaskString(cdComuneSaldo);
    if (!saldo.isEmpty()) {
        const std::optional<QString> regione = RegioneComune(saldo);
        // Only "Yes" replaces the region; with any other answer the user's choice stays.
        if (regione && *regione != GetMaskString(cdRegione) &&
            ViewQueryMessaggioStr(QStringLiteral("Il comune al 01/01/2024 non fa parte della regione selezionata") +
                                      QStringLiteral("\n\rAggiorno il codice regione ?"),
                                  {}, mtWarning, {mbYes, mbNo}, mbYes) == mrYes)
            SetMaskString(cdRegione, *regione);
    }
    const QString acconto = GetMaskString(cdComuneAcconto);
    // Read after the question above, so the 2025 municipality is compared with the region as it
    // may just have been corrected.
    const QString regioneScelta = GetMaskString(cdRegione);
    if (acconto.isEmpty() || regioneScelta.isEmpty())
        return;
    const std::optional<QString> regione = RegioneComune(acconto);
    if (regione && *regione != regioneScelta)
        ViewMessaggio({QStringLiteral("Il comune al 01/01/2025 non fa parte della regione selezionata")}, {},
                      mtInformation);
}

void MostraDescrizioneAttivita() {
    TEtichetteMaschera* e = EtichetteCorrenti();
    // During a recalculation nothing is looked up or shown; without an entry on the stack there is
    // no label to write to.
    if (!e || GetMaskRicalcolo())
        return;
    const QString codice = GetMaskString(cdAttivita);
    QString descrizione;
    // The old table has precedence, and the new one is searched only if no description came from
    // it. An empty code skips both searches and clears the label.
    if (!codice.isEmpty())
        GetDescrizioneCodice(TabellaAtecoVecchia, codice, descrizione);
    if (!codice.isEmpty() && descrizione.isEmpty())
        GetDescrizioneCodice(TabellaAtecoNuova, codice, descrizione);
    SetMaskLabelCaption(e->Attivita, descrizione);
}

void MostraNominativo() {
    TEtichetteMaschera* e = EtichetteCorrenti();
    if (!e || GetMaskRicalcolo())
        return;
    // AUdati is read only when GetAnagraficaUnica has succeeded for this code; otherwise the label
    // is emptied, so that no other card's name remains in view.
    SetMaskLabelCaption(e->Nominativo, GetAnagraficaUnica(CodiceScheda())
                                           ? AUdati.Cognome_denominazione + u' ' + AUdati.Nome
                                           : QString());
}

void ScegliAttivita(int Indice) {
    QString codice, descrizione;
    // Index 0 stands for the old codes, whose button InitAltriDati adds first; any other index
    // opens the new table. If nothing is chosen, both the field and its label stay as they were.
    if (!SelezionaCodiceAteco(Indice == 0 ? TabellaAtecoVecchia : TabellaAtecoNuova, codice, descrizione))
        return;
    SetMaskString(cdAttivita, codice);
    // The selection has already returned the description, so the label is written directly,
    // without the search of MostraDescrizioneAttivita.
    if (TEtichetteMaschera* e = EtichetteCorrenti())
        SetMaskLabelCaption(e->Attivita, descrizione);
}

// The other data's list (event 96): every card's other data with the main card's names. The list
// starts from the other data, which need no main card, and names its columns so that no key
// column comes twice.
void ElencoAltriDati() {
    const QString principale = GetNomeTabellaDaIdRes(IdResAnagraficaUnica);
    const QString altri = GetNomeTabellaDaIdRes(IdResAnagraficaAltro);
    // The key is taken from B, the table that always has a row in this left join; A.key1 would be
    // null for other data without a main card. The captions set below follow the order of these
    // three columns.
    QStringList colonne = {QStringLiteral("B.key1"), QStringLiteral("A.cogn_rag_s"), QStringLiteral("A.nome")};
    for (const QString& c : GetListaNomeCampiRes(IdResAnagraficaAltro, 0).split(u',', Qt::SkipEmptyParts))
        if (c.trimmed().compare(CampoKey1, Qt::CaseInsensitive) != 0)
            colonne << QStringLiteral("B.") + c.trimmed();
    TGrigliaSelezione g;
    g.SQL = SQLSelect(colonne) + SQLFrom(altri + QStringLiteral(" B left join ") + principale +
                                         QStringLiteral(" A on A.key1 = B.key1")) +
            SQLOrderBy({QStringLiteral("B.key1")});
    g.Caption = Elenco;
    g.CampoChiave = CampoKey1;
    g.ValoreIniziale = CodiceScheda();
    g.Didascalie = {QStringLiteral("Codice fiscale"), QStringLiteral("Cognome"), QStringLiteral(" Nome")};
    g.IdResDidascalie = IdResAnagraficaAltro;
    QString scelta;
    // The chosen key is handed over through PrgConf.CustomKey; when the list is closed without a
    // choice, that value is not touched.
    if (ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, scelta))
        PrgConf.CustomKey.Value = scelta;
}

// ---------------------------------------------------------------------------------------------
// Mask events

void InitSchedaPrincipale() {
    TEtichetteMaschera e;
    // Rows count from 1, the array from 0. The asterisks are only a first caption: MSG_DORIPRESA
    // has MostraMultiCap write both labels.
    for (int riga = 1; riga <= 2; ++riga)
        e.MultiCap[riga - 1] = AddLabelSezioneRiga(SezioneComuniAnagrafica, 690, riga,
                                                   QStringLiteral("**************"), 9, 0, -1, clVerdeScuro);
    // The entry is pushed once its labels exist, because the vector keeps a copy: a label assigned
    // to the local variable afterwards would not reach the callbacks.
    Etichette().push_back(e);
    for (const int idMask : {caCapAttivita, caCapResidenza, caCapSedeLegale, caCapDomicilio, caCodStatoEstero})
        AddMaskEditButton(idMask, TastoElenco, ImmaginePulsante, Elenco);
}

void InitAltriDati() {
    TEtichetteMaschera e;
    e.Nominativo = AddLabelSezioneRiga(SezioneAddizionaleAltro, 275, 3, {}, 8, 0, -1, clBlu);
    // Two buttons on the same field, told apart by the index that PulsanteCampo passes to
    // ScegliAttivita; changing their order means changing the test there.
    AddMaskEditButton(cdAttivita, TastoAtecoVecchi, ImmaginePulsante, QStringLiteral("\"Vecchi\" codici ATECO"));
    AddMaskEditButton(cdAttivita, TastoAtecoNuovi, ImmaginePulsante, QStringLiteral("\"Nuovi\" codici ATECO"));
    e.Attivita = AddLabelSezione(SezioneAttivitaAltro, 180, 45, {}, 9, 0, -1, clBlu);
    Etichette().push_back(e);
    // The percentages are hidden but still part of the mask: AggiornaPercentualiAddizionali goes
    // on writing them.
    SetMaskVisible({cdAliquotaSaldo, cdAliquotaAcconto}, false);
    if (PrgConf.AppInfo.Sigla == QLatin1String("USC"))
        SetStatoSezioni({SezioneINPSAltro}, csEspansa, vsNascosta, tsTitoloVisibile);
    // Outside the condition above: this section is hidden for every model, the INPS one only for
    // USC.
    SetStatoSezioni({SezioneStudiAltro}, csEspansa, vsNascosta, tsTitoloVisibile);
}

// Entering a field: 1 makes it read-only for this visit.
qint32 IngressoCampo(int IdMask) {
    // The person's and company's groups give opposite answers from the same test, so only the
    // address fields of the taxpayer's own kind can be edited. The activity address belongs to the
    // person's group, the domicile to the company's.
    switch (IdMask) {
    case caPartitaIva:
        // Called for its check alone: whatever it returns, the field stays editable.
        CodiceValido(false);
        return 0;
    case caDataNascita: case caComuneNascita: case caProvNascita: case caSesso:
    case caCapResidenza: case caComuneResidenza: case caProvResidenza: case caIndResidenza:
    case caCapAttivita: case caComuneAttivita: case caProvAttivita: case caIndAttivita:
        return Persona() ? 0 : 1;
    case caCapSedeLegale: case caComuneSedeLegale: case caProvSedeLegale: case caIndSedeLegale:
    case caCapDomicilio: case caComuneDomicilio: case caProvDomicilio: case caIndDomicilio:
        return Persona() ? 1 : 0;
    case cdQuadro:
        RiempiListaQuadri();
        return 0;
    case cdStudi: case cdParametri:
        return 1;
    case cdLiquidazione:
        RiempiListaLiquidazione();
        return 0;
    case cdContabilitaSeparata:
        DisplayInfoMask(true, QStringLiteral(
            "I contribuenti con contabilità separate (art. 36) devono presentare il frontespizio (della "
            "dichiarazione) ed un modulo per ogni contabilità separata. I quadri VC, VD, VH, VK, VX e VO nonchè la "
            "sezione 4 del quadro VA e la sezione 2 del quadro VL vanno compilati una sola volta sul primo modulo, "
            "indicandovi i dati riepilogativi di tutte le attività. "));
        return 0;
    case caStatoEstero:
        // The state's name comes from its code only.
        if (GetMaskString(caCodStatoEstero).isEmpty())
            SetMaskString(caStatoEstero, {});
        return 1;
    case caContea: case caResEstera: case caIndEstera:
        // The foreign address needs a state code. Without one the field is emptied as it is
        // entered and locked for the visit; with one it is free.
        if (!GetMaskString(caCodStatoEstero).isEmpty())
            return 0;
        SetMaskString(IdMask, {});
        return 1;
    case caTipoVia1: case caTipoVia2:
        RiempiListaTipiVia(IdMask);
        return 0;
    // These values are worked out from the municipalities by AggiornaPercentualiAddizionali, which
    // would overwrite a typed one; the message therefore sends the user to the table.
    case cdAliquotaSaldo: case cdAliquotaAcconto:
        DisplayInfoMaskLines(true, {QStringLiteral("Per modificare la percentuale andare nell'apposito menù:"),
                                    QStringLiteral("<Archivi> "), QStringLiteral("<Tabelle generali> "),
                                    QStringLiteral("<Addizionali> ")});
        return 1;
    default:
        return 0;
    }
}

void UscitaCampo(int IdMask) {
    // The municipality and CAP fields are recognised through their tables before the switch, and
    // each ends the method: a case for one of them below would not be reached.
    if (const TIndirizzoComune* i = IndirizzoDiComune(IdMask)) {
        UscitaComune(*i);
        return;
    }
    if (const TCap* c = CapDi(IdMask)) {
        // The check also gets the town and province fields of the same address, and whether its
        // municipality has postal zones. Example: caCapDomicilio is checked together with
        // caCodComuneDomicilio.
        ControllaCapComune(c->Cap, c->Comune, c->Prov, Get_Zona_Postale(GetMaskString(c->CodComune)));
        return;
    }
    switch (IdMask) {
    case caPartitaIva:
        ControllaPartitaIva(GetMaskString(caPartitaIva), false);
        return;
    case caNome:
        CodiceValido(true);
        // The first argument follows the same distinction as CodiceScheda: the selector field in a
        // table outside the return, 0 in a section of the return, where the code is the current
        // taxpayer's.
        CompilaDatiNascitaDaCodiceFiscale(IsIdResDiSistema(GetMaskIdRes()) ? int(caSelettore) : 0, caCognome,
                                          caNome, caDataNascita, caSesso, caComuneNascita, caProvNascita);
        return;
    case caDataNascita: case caSesso: {
        // Only the check's messages matter: what it reads is not written.
        QString data = GetMaskString(caDataNascita);
        QString sesso = GetMaskString(caSesso);
        QString comune;
        ControllaCodiceFiscaleEstraiDati(CodiceScheda(), GetMaskString(caCognome), GetMaskString(caNome), data,
                                         sesso, comune);
        return;
    }
    case caCodStatoEstero: {
        const QString stato = GetMaskString(caCodStatoEstero);
        if (!stato.isEmpty())
            GetValoriCampiInMaschera(TabellaPaesi, CampoKey1, stato, {QStringLiteral("descr")},
                                     {caStatoEstero}, false);
        return;
    }
    case cdComuneSaldo: case cdComuneAcconto: case cdComuneFusione:
        AggiornaPercentualiAddizionali();
        // Only the 2024 municipality can suggest a region, and only here while none is chosen; the
        // percentages are refreshed for all three fields.
        if (IdMask == cdComuneSaldo)
            RegioneDalComune();
        return;
    default:
        return;
    }
}

void PulsanteCampo(int IdMask, int Indice) {
    // The four CAP fields share one list, opened at the present value. Only the CAP is written
    // back, and only after a choice; town and province are left to the check made on leaving the
    // field.
    if (CapDi(IdMask)) {
        TGrigliaSelezione g = GrigliaComuni(QStringLiteral("cap"));
        g.Caption = Elenco;
        g.ValoreIniziale = GetMaskString(IdMask);
        QString cap;
        if (ServiziEsterni().ViewDBGridFormBySQLDefWidth(g, cap))
            SetMaskString(IdMask, cap);
        return;
    }
    switch (IdMask) {
    case cdAttivita:
        ScegliAttivita(Indice);
        return;
    case caCodStatoEstero:
        VediTabella(TabellaPaesi, Elenco, caCodStatoEstero, 1, caStatoEstero);
        return;
    default:
        return;
    }
}

// What both callbacks do with the same event; nothing for the others.
std::optional<qint32> EventoComune(quint32 Msg, qint32 wParam, qint32 lParam) {
    // An empty result means "not mine" and lets the handler go on to its own switch, while 0 is a
    // real answer that ends the event. The two must not be confused.
    switch (Msg) {
    case MSG_ON_ENTER: case MSG_ON_EXIT: case MSG_ON_KEY_DOWN: case MSG_ON_CLICK_EDIT_BUTTON:
        // The distance from MSG_ON_ENTER becomes the event number, 0 for entering a field, so the
        // field messages and the ec constants must keep the same order and spacing. wParam carries
        // the field, lParam the index of the button.
        return GestioneCampiAnagrafica(wParam, lParam, int(Msg - MSG_ON_ENTER));
    case MSG_FREE_MASK_FORM:
        ChiudiEtichette();
        return 0;
    default:
        return std::nullopt;
    }
}

// A registry mask: no keys to recompute, no instructions or model PDF, never read-only.
bool ApriMaschera(int IdRes, const QString& Versione, qint32 (*Callback)(quint32, qint32, qint32, THandleEventParams&),
                  const QList<int>& Dipendenze = {}, const QString& ValoreSelezione = {}) {
    return CreateMaskForm(IdRes, {}, Versione, Callback, Dipendenze, 0, 0, true, false, ValoreSelezione);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Openers

bool ApriMaskAnagraficaUnica() {
    return ApriMaschera(IdResAnagraficaUnica, VersioneSchedaPrincipale, HandleEventAnagraficaUnica);
}

bool ApriMaskAnagraficaUnica99() {
    // Same handler and version as the main card, with another IdRes. The handler needs no variant,
    // since CodiceScheda looks at the open mask's IdRes to decide where the code comes from.
    return ApriMaschera(IdResAnagraficaUnicaQuadro, VersioneSchedaPrincipale, HandleEventAnagraficaUnica);
}

bool ApriMaskAnagraficaUnicaSelezione() {
    return ApriMaschera(IdResAnagraficaUnica, VersioneSchedaPrincipale, HandleEventAnagraficaUnica, {},
                        PrgConf.Temp.CFModificaAU);
}

bool ApriMaskAnagraficaAltro() {
    // In the 730 model a change of the other data makes table 13 to be recalculated.
    return ApriMaschera(IdResAnagraficaAltroQuadro, VersioneAltriDati, HandleEventAnagraficaAltro,
                        PrgConf.AppInfo.Sigla == QLatin1String("730") ? QList<int>{13} : QList<int>{});
}

bool ApriMaskAnagraficaAltro500() {
    return ApriMaschera(IdResAnagraficaAltro, VersioneAltriDati, HandleEventAnagraficaAltro);
}

QString DoveAltriDati(const QString& Campo) {
    return QStringLiteral("Compilazione \u203a Altri dati \u203a ") + Campo;
}

bool RicalcolaAnagraficaAltro() {
    // The registry keeps one card per person: a return's suffix would find no row to recompute.
    const TPrgConfCurrDich corrente = PrgConf.CurrDich;
    // Puts back the whole current taxpayer on every way out, an exception included. The guard
    // holds a reference to the copy, so the copy must be declared before it and thus be destroyed
    // after it.
    const auto ripristina = qScopeGuard([&corrente] { PrgConf.CurrDich = corrente; });
    PrgConf.CurrDich.CodFiscEsteso = EstraiCodFiscReale(corrente.CodFiscEsteso);
    // Calls CreateMaskForm directly because its two flags are the reverse of those ApriMaschera
    // passes.
    return CreateMaskForm(IdResAnagraficaAltroQuadro, {}, VersioneAltriDati, HandleEventAnagraficaAltro, {}, 0, 0,
                          false, true);
}

// ---------------------------------------------------------------------------------------------
// Callbacks

qint32 HandleEventAnagraficaUnica(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) {
    if (const std::optional<qint32> r = EventoComune(Msg, wParam, lParam))
        return *r;
    switch (Msg) {
    case MSG_INIT_MASK_FORM:
        InitSchedaPrincipale();
        return 0;
    case MSG_ON_EXIT_EDIT_EXTERNAL:
        // A wrong code is pointed out; the focus moves on all the same.
        ControllaCodiceFiscale(GetMaskString(caSelettore), {}, {}, false);
        return 0;
    case MSG_ON_SAVE_DB:
        // The check comes before the clearing: a card whose code does not pass ends the event with
        // 2 and still has all its fields.
        if (!CodiceValido(true))
            return 2;
        SvuotaCampiAltroSoggetto();
        return 0;
    case MSG_DORIPRESA:
        // Refreshes the two labels only; unlike UscitaComune it fills no CAP.
        for (const TIndirizzoComune& i : IndirizziComune)
            MostraMultiCap(i);
        return 0;
    case MSG_CALCOLO:
        // The first row feeds the residence or the legal seat, the second the activity address or
        // the domicile; ComponiIndirizzo picks one of each pair.
        ComponiIndirizzo(caTipoVia1, caVia1, caCivico1, caIndResidenza, caIndSedeLegale);
        ComponiIndirizzo(caTipoVia2, caVia2, caCivico2, caIndAttivita, caIndDomicilio);
        return 0;
    default:
        return 0;
    }
}

qint32 HandleEventAnagraficaAltro(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) {
    if (const std::optional<qint32> r = EventoComune(Msg, wParam, lParam))
        return *r;
    switch (Msg) {
    case MSG_INIT_MASK_FORM:
        InitAltriDati();
        return 0;
    case MSG_ON_SAVE_DB:
        // May change the region, after asking, or show a notice, but the answer to the event is 0
        // in each case.
        ControllaRegione();
        return 0;
    case MSG_DORIPRESA:
        AggiornaPercentualiAddizionali();
        MostraDescrizioneAttivita();
        return 0;
    case MSG_CALCOLO:
        MostraNominativo();
        return 0;
    case MSG_BEFORE_CONVALIDA_DICHIARANTE:
        ElencoAltriDati();
        // The answer is 1 whether or not a row was chosen, since ElencoAltriDati reports its
        // outcome only through PrgConf.CustomKey.
        return 1;
    default:
        return 0;
    }
}

qint32 GestioneCampiAnagrafica(int IdMask, int Param, int Evento) {
    // Only entering a field gives an answer that varies; leaving it and pressing a button give 0.
    // Param matters to the button alone, and an event without a case does nothing.
    switch (Evento) {
    case ecIngresso:
        return IngressoCampo(IdMask);
    case ecUscita:
        UscitaCampo(IdMask);
        return 0;
    case ecPulsante:
        PulsanteCampo(IdMask, Param);
        return 0;
    default:
        return 0;
    }
}

void AggiornaPercentualiAddizionali() {
    const QString saldo = GetMaskString(cdComuneSaldo);
    const QString acconto = GetMaskString(cdComuneAcconto);
    // The flag asks for the balance rate when true and the advance rate when false. With only the
    // 2024 municipality both rates come from it; with both, the balance comes from 2024 and the
    // advance from 2025; with only 2025, just the advance is written. With neither, the values
    // present stay.
    if (!saldo.isEmpty()) {
        SetMaskFloat(cdAliquotaSaldo, GetPercentualeAddizionale(saldo, true));
        // Without a 2025 municipality the advance is the 2024 municipality's.
        if (acconto.isEmpty())
            SetMaskFloat(cdAliquotaAcconto, GetPercentualeAddizionale(saldo, false));
    }
    if (!acconto.isEmpty())
        SetMaskFloat(cdAliquotaAcconto, GetPercentualeAddizionale(acconto, false));
}

void TrascoAnagraficaAltroAnnoPrecedente(int IdRes) {
    // Both ids of the other data are accepted and any other is ignored, so the caller may pass
    // whichever section it is handling. The destination table is looked up from the id received.
    if (IdRes == IdResAnagraficaAltroQuadro || IdRes == IdResAnagraficaAltro)
        Trascofileaggiungendouncampo(QString::fromLatin1(TabellaAnagraficaAltroAnnoPrecedente),
                                     GetNomeTabellaDaIdRes(IdRes));
}
