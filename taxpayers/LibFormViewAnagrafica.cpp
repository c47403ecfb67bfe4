/*
 * Shows one registry card read-only, with groups of fields that depend on whether it is a person's
 * or a company's. The static tables drive everything: the constructor walks Gruppi to create the
 * widgets and store them in the form's members, and LoadDati walks it again to fill them and hide
 * the groups that do not apply. ViewAUFormByCF is the way in: it checks the code, sets
 * CurrCodFisc, loads and only then shows the window. A request to edit or create a card leaves
 * through PrgConf.Temp and a message to the main window.
 */
#include "taxpayers/LibFormViewAnagrafica.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibWaitForm.h"
#include "platform/Risponditore.h"
#include "shell/LibMainForm.h"
#include "taxpayers/LibMaskAnagrafica.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <span>

namespace {

// An edit of the card, the column it shows and its caption.
struct TCampoVista {
    // A pointer to member, so that one constant table serves every instance of the form: the
    // constructor stores the new edit through it and LoadDati writes to the same edit.
    QLineEdit* TFormViewAnagrafica::*Edit;
    // Becomes the widget's object name.
    const char* Nome;
    // The column of the card's row whose text LoadDati puts in the edit.
    const char* Colonna;
    const char* Etichetta;
};

using E = TFormViewAnagrafica;

// The order of the entries is the order of the rows on screen. A new field needs its member in the
// form and one entry here; creation and loading follow from the table.
const TCampoVista InfoGenerali[] = {
    {&E::EditCodFisc, "EditCodFisc", "key1", "Codice fiscale:"},
    {&E::EditPartIva, "EditPartIva", "part_iva", "Partita I.v.a.:"},
    {&E::EditCognDenom, "EditCognDenom", "cogn_rag_s", "Cognome/Denominazione:"},
    {&E::EditNome, "EditNome", "nome", "Nome:"},
    {&E::EditDataNasc, "EditDataNasc", "datanascit", "Data di nascita:"},
    {&E::EditLuogoNasc, "EditLuogoNasc", "luogonasci", "Luogo di nascita:"},
    {&E::EditProvNasc, "EditProvNasc", "prov_nasci", "Provincia di nascita:"},
    {&E::EditSesso, "EditSesso", "sesso", "Sesso:"},
    {&E::EditTelefono, "EditTelefono", "telefono", "Telefono:"},
    {&E::EditFax, "EditFax", "fax", "Fax:"},
    {&E::EditEMail, "EditEMail", "email", "E@mail:"}};
// The four address groups repeat the same captions, so the column suffix tells them apart: _r
// here, then _la, _sl and _df. Only this one also shows the municipality code.
const TCampoVista CampiResidenza[] = {{&E::EditCodComune, "EditCodComune", "codcom", "Codice comune:"},
                                      {&E::EditCap, "EditCap", "cap_r", "C.a.p.:"},
                                      {&E::EditComune, "EditComune", "comune_r", "Comune:"},
                                      {&E::EditProv, "EditProv", "prov_r", "Provincia:"},
                                      {&E::EditIndirizzo, "EditIndirizzo", "ind_r", "Indirizzo:"}};
const TCampoVista CampiLuogoAttivita[] = {{&E::EditCapAtt, "EditCapAtt", "cap_la", "C.a.p.:"},
                                          {&E::EditComuneAtt, "EditComuneAtt", "comune_la", "Comune:"},
                                          {&E::EditProvAtt, "EditProvAtt", "prov_la", "Provincia:"},
                                          {&E::EditIndAtt, "EditIndAtt", "ind_la", "Indirizzo:"}};
const TCampoVista CampiSedeLegale[] = {{&E::EditCapLeg, "EditCapLeg", "cap_sl", "C.a.p.:"},
                                       {&E::EditComuneLeg, "EditComuneLeg", "comune_sl", "Comune:"},
                                       {&E::EditProvLeg, "EditProvLeg", "prov_sl", "Provincia:"},
                                       {&E::EditIndLeg, "EditIndLeg", "ind_sl", "Indirizzo:"}};
// Shown with the registered office on a company's card, and hidden with it on a person's.
const TCampoVista CampiDomicilioFiscale[] = {{&E::EditCapFisc, "EditCapFisc", "cap_df", "C.a.p.:"},
                                             {&E::EditComuneFisc, "EditComuneFisc", "comune_df", "Comune:"},
                                             {&E::EditProvFisc, "EditProvFisc", "prov_df", "Provincia:"},
                                             {&E::EditIndFisc, "EditIndFisc", "ind_df", "Indirizzo:"}};

// Which cards show a group: every card, a person's (first name given) or a company's.
enum TSoggettoGruppo : quint8 { sgTutti, sgPersona, sgSocieta };

// One heading with the box under it. The two are separate widgets, so they must be shown and
// hidden together.
struct TGruppoScheda {
    TSoggettoGruppo Soggetto;
    QLabel* TFormViewAnagrafica::*Intestazione;
    QGroupBox* TFormViewAnagrafica::*Gruppo;
    const char* NomeIntestazione;
    const char* NomeGruppo;
    const char* Caption;
    // A view, not a copy: it stays valid because the field tables are static and live as long as
    // the program.
    std::span<const TCampoVista> Campi;
};

// The groups as the window shows them; the captions keep their blanks.
const TGruppoScheda Gruppi[] = {{sgTutti, &E::LabelInfoGen, &E::GroupBoxInfoGen, "LabelInfoGen",
                                 "GroupBoxInfoGen", "  Informazioni generali", InfoGenerali},
                                {sgPersona, &E::LabelResidenza, &E::GroupBoxResidenza, "LabelResidenza",
                                 "GroupBoxResidenza", "  Residenza ", CampiResidenza},
                                {sgPersona, &E::LabelAttivita, &E::GroupBoxAttivita, "LabelAttivita",
                                 "GroupBoxAttivita", "  Luogo attività ", CampiLuogoAttivita},
                                {sgSocieta, &E::LabelLegale, &E::GroupBoxLegale, "LabelLegale",
                                 "GroupBoxLegale", "  Sede legale", CampiSedeLegale},
                                {sgSocieta, &E::LabelFiscale, &E::GroupBoxFiscale, "LabelFiscale",
                                 "GroupBoxFiscale", "  Domicilio fiscale ", CampiDomicilioFiscale}};

// The request to edit a card reaches the product through the main window: at once, so that the
// mask opens before the caller goes on, or once the current window has closed.
void RichiediModificaAU(const QString& CodFisc, bool Subito) {
    // The message carries no code, so this must be stored before it is sent or posted.
    PrgConf.Temp.CFModificaAU = CodFisc;
    // Without a main window nobody can be told, and the request ends with the code merely stored.
    if (!MainForm)
        return;
    // A sent message is handled before this call returns; a posted one waits in the queue until
    // the event loop takes it.
    if (Subito)
        MainForm->MessaggioPrivato(WM_MAINFORM_MODIFICA_AU);
    else
        MainForm->PostaMessaggio(WM_MAINFORM_MODIFICA_AU);
}

} // namespace

// Creates every group for both kinds of card, since the kind is known only after the row has been
// read. Until LoadDati runs, the edits are empty and no group is hidden.
TFormViewAnagrafica::TFormViewAnagrafica(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormViewAnagrafica"));
    setWindowTitle(QStringLiteral("Scheda anagrafica"));
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to the layout's size hint, so it shrinks when groups are hidden and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (const TGruppoScheda& g : Gruppi) {
        // Captions go through fromUtf8 because some have accented letters ("Luogo attività"); the
        // object names are plain ASCII.
        QLabel* intestazione = NuovaEtichetta(this, layout, QLatin1String(g.NomeIntestazione), QString::fromUtf8(g.Caption));
        ImpostaGrassetto(intestazione);
        this->*g.Intestazione = intestazione;
        auto* gruppo = NuovoControllo<QGroupBox>(this, QLatin1String(g.NomeGruppo));
        this->*g.Gruppo = gruppo;
        auto* campi = new QFormLayout(gruppo);
        for (const TCampoVista& c : g.Campi) {
            auto* edit = NuovoControllo<QLineEdit>(gruppo, QLatin1String(c.Nome));
            // The card is only viewed here; changes go through ButtonModifica to the main window.
            edit->setReadOnly(true);
            edit->setMinimumWidth(300);
            campi->addRow(QString::fromUtf8(c.Etichetta), edit);
            this->*c.Edit = edit;
        }
        layout->addWidget(gruppo);
    }
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    ButtonModifica = NuovoPulsante(this, pulsanti, QStringLiteral("ButtonModifica"), QStringLiteral("Modifica"));
    ButtonEsci = NuovoPulsante(this, pulsanti, QStringLiteral("ButtonEsci"), QStringLiteral("Esci"));
    layout->addLayout(pulsanti);
    connect(ButtonModifica, &QPushButton::clicked, this, &TFormViewAnagrafica::Modifica);
    connect(ButtonEsci, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the card of CurrCodFisc, which must be set before the call, and fills the edits. False
// means that the window should not be shown: the query gave no result, no card was found, or an
// exception was reported. When there is no table name the query is skipped and the result stays
// true.
bool TFormViewAnagrafica::LoadDati() {
    bool risultato = true;
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdResAnagraficaUnica);
        if (!tabella.isEmpty()) {
            const TQueryAperta q(EseguiQuery(SQLSelect({}) + SQLFrom(tabella) +
                                             SQLWhere(SQLConfrontoStr(CampoKey1, 0, CurrCodFisc))));
            // A query that did not open is kept apart from an empty one: only the latter means
            // that the card is missing and may be offered for creation.
            if (!q) {
                risultato = false;
            } else if (q->IsEmpty()) {
                // Stays false even if the user agrees to create the card: the main window handles
                // that request, and the caller must not open an empty card after it.
                risultato = false;
                if (ViewQueryMessaggioStr(QStringLiteral("Scheda anagrafica non trovata...la vuoi creare?"), {},
                                          mtWarning, {mbYes, mbNo}, mbYes) == mrYes)
                    RichiediModificaAU(CurrCodFisc, true);
            } else {
                // Every group is filled, including those about to be hidden, because the kind of
                // card is decided from EditNome, itself filled by this loop.
                for (const TGruppoScheda& g : Gruppi)
                    for (const TCampoVista& c : g.Campi)
                        (this->*c.Edit)
                            ->setText(GetValoreCampo(q, 1, QLatin1String(c.Colonna), QString(), true, varString)
                                          .toString());
                // The kind to hide, not the kind of the card. With "Mario" as first name it is
                // sgSocieta, so the registered office and tax domicile disappear; with an empty
                // name it is sgPersona, so residence and place of business do. It is never
                // sgTutti, which keeps the general data on every card.
                const TSoggettoGruppo altro = EditNome->text().isEmpty() ? sgPersona : sgSocieta;
                for (const TGruppoScheda& g : Gruppi) {
                    (this->*g.Intestazione)->setVisible(g.Soggetto != altro);
                    (this->*g.Gruppo)->setVisible(g.Soggetto != altro);
                }
            }
        }
        // Follows the hiding of groups, so that the window is positioned by its final size.
        adjustSize();
        PosizionaFinestra(*this);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LoadDati"), {QStringLiteral("Codice fiscale: ") + CurrCodFisc});
        risultato = false;
    }
    return risultato;
}

// The request is posted, so it only enters the queue here and reject can close this window before
// the main window acts on it.
void TFormViewAnagrafica::Modifica() {
    RichiediModificaAU(CurrCodFisc, false);
    reject();
}

// Opens the card of a code; an empty code does nothing. ShowModifica only decides whether the edit
// button is visible, so the offer to create a missing card is made either way.
void ViewAUFormByCF(const QString& CodFisc, bool ShowModifica) {
    if (CodFisc.isEmpty())
        return;
    try {
        // A code that fails the check can still be looked up, but only on an explicit Yes; No is
        // the default, and any other answer ends the call.
        if (!ControllaCodiceFiscale(CodFisc, {}, {}, true) &&
            ViewQueryMessaggioRighe({QStringLiteral("Codice fiscale/partita iva errata"), QStringLiteral("Vuoi continuare?")},
                                    {}, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
            return;
        TFormViewAnagrafica form;
        // Must be set before LoadDati, which searches by it, and it is also the code that Modifica
        // later sends.
        form.CurrCodFisc = CodFisc;
        // LoadDati has already asked or reported whatever was needed, so nothing more is shown
        // here.
        if (!form.LoadDati())
            return;
        form.ButtonModifica->setVisible(ShowModifica);
        Risponditore().EseguiFinestra(form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewAUFormByCF"), QStringLiteral("Codice fiscale: ") + CodFisc);
    }
}
