/*
 * Builds the porting window and keeps its widgets in step with two widget-free state objects, Dati
 * and Gestionale. The constructor creates the ribbon, the four tabs with their pages and the
 * status bar, then installs Mostra as the state's hook, so a running operation redraws the window
 * by calling it. Clicks go to handlers that change the state, and Mostra copies the result onto
 * the widgets; typed text, ticks and the current archive travel the other way through signals. The
 * order of creation counts: a page's index must equal its tab's position in NomiTab, and the
 * management tab links buttons made by the tax tab.
 */
#include "imports/LibTrascoFormVista.h"

#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibRibbon.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/LibInstallazione.h"
#include "imports/LibPortingFiscali.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/Risponditore.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The position of a name here is the index of its page in PageControlTrasco. The Crea... methods
// name their tabs from this list and PaginaDaTab searches it, so a new or moved entry needs the
// same change in the order in which the constructor calls them.
const QStringList NomiTab{QStringLiteral("RibbonTabInstallazione"), QStringLiteral("RibbonTabVareduz"),
                          QStringLiteral("RibbonTabGestionale"), QStringLiteral("RibbonTabAltro")};

void NonDisponibile(const QString& Comando) {
    ViewMessaggio({Comando + QStringLiteral(": non disponibile")});
}

// Makes a flat list of one-line rows. Uniform heights let Qt skip measuring each row, so a row
// must not need more height than the others. Turning the edit triggers off stops the texts from
// being edited but not the check boxes, which depend on the item's flags (see MostraArchivi).
QTreeWidget* CreaElenco(QWidget* Parent, const QString& Nome, const QStringList& Colonne) {
    auto* t = new QTreeWidget(Parent);
    t->setObjectName(Nome);
    t->setHeaderLabels(Colonne);
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->header()->setStretchLastSection(true);
    return t;
}

QLabel* CreaEtichetta(QWidget* Parent, const QString& Nome, const QString& Testo) {
    auto* l = new QLabel(Testo, Parent);
    l->setObjectName(Nome);
    return l;
}

// A page of the window: a panel whose layout holds the page's widgets top to bottom.
QVBoxLayout* CreaPagina(QStackedWidget* Pagine, const QString& Nome, const QString& Pannello) {
    auto* Pagina = new QWidget(Pagine);
    Pagina->setObjectName(Nome);
    auto* p = new QWidget(Pagina);
    p->setObjectName(Pannello);
    auto* Esterno = new QVBoxLayout(Pagina);
    Esterno->setContentsMargins(0, 0, 0, 0);
    Esterno->addWidget(p);
    // The stack gives the page the next free index, which is why pages must be created in the
    // order of NomiTab.
    Pagine->addWidget(Pagina);
    // The layout belongs to the inner panel, so callers get the panel back with parentWidget() and
    // use it as the parent of their widgets.
    return new QVBoxLayout(p);
}

// A line edit with its buttons inside at the right, each an action named after its hint.
QLineEdit* CreaEdit(QWidget* Parent, const QString& Nome, const QList<QPair<QString, QStyle::StandardPixmap>>& Pulsanti,
                    const std::function<void(int)>& Clic) {
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Nome);
    for (int i = 0; i < Pulsanti.size(); ++i) {
        QAction* a = e->addAction(e->style()->standardIcon(Pulsanti[i].second), QLineEdit::TrailingPosition);
        a->setObjectName(Nome + QStringLiteral("Pulsante") + QString::number(i));
        a->setToolTip(Pulsanti[i].first);
        // Clic is captured by copy because the connection outlives this call. Its argument is the
        // button's position in Pulsanti, counted from 0, and the handlers choose their action by
        // it.
        QObject::connect(a, &QAction::triggered, e, [Clic, i] { Clic(i); });
    }
    return e;
}

// setText does not emit textEdited, the signal the edits' handlers listen to, so text written from
// the state does not come back as if the user had typed it.
void ImpostaTesto(QLineEdit* Edit, const QString& Testo) {
    // Only a real change: setting the same text would move the cursor of the user typing.
    if (Edit->text() != Testo)
        Edit->setText(Testo);
}

} // namespace

bool FormCloseQuery(const TTrascoDati& Dati) {
    return NessunaOperazioneInCorso(Dati);
}

void ButtonInterrompiTrascoClick(TTrascoDati& Dati) {
    // The question is put only while an operation runs; a result other than mrYes leaves the flag
    // untouched and the operation going.
    if (Dati.OperazioneInCorso &&
        ViewQueryMessaggio(QStringLiteral("Interrompere l'operazione corrente?"), {}, mtConfirmation, {mbYes, mbNo},
                           mbNo, {QStringLiteral("Si"), QStringLiteral("No")}) != mrYes)
        return;
    Dati.Interrompere();
}

void ButtonOpenPortingClick() {
    ApriFile(PrgConf.Dirs.Porting);
}

void ButtonCreaDatabaseClick() {
    NonDisponibile(QStringLiteral("Crea Database"));
}

void ButtonEliminaDatabaseClick() {
    NonDisponibile(QStringLiteral("Elimina Database"));
}

// Compares without regard to case, so "ribbontabaltro" gives 3. RibbonTrascoTabChanged relies on
// -1 to leave the shown page alone.
int PaginaDaTab(const QString& NomeTab) {
    for (int i = 0; i < NomiTab.size(); ++i)
        if (NomiTab[i].compare(NomeTab, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Runs the handler and works out what happened by comparing the configuration file before and
// after. With no folder chosen, or with another operation running, the handler is still called but
// the result is empty, and the click handler then leaves the memo as it was.
QStringList AvviaInstallazione(TTrascoDati& Dati) {
    // A copy, so the lines below name the folder the run started with even if the handler changes
    // the state.
    const QString Drive = Dati.DriveInstallazione;
    if (Drive.isEmpty() || Dati.OperazioneInCorso) {
        ButtonInstallazioneClick(Dati);
        return {};
    }
    const QString Configurazione = FileServerConfig(Drive);
    // Must be read before the run: afterwards a file that was already there could not be told from
    // one just created.
    const bool Esisteva = QFileInfo::exists(Configurazione);
    ButtonInstallazioneClick(Dati);
    QStringList Memo{QStringLiteral("Installazione su: ") + Drive};
    // Three outcomes: there before the run, there only after it, or still missing. The last is how
    // a failed creation shows in the memo.
    if (Esisteva)
        Memo << QStringLiteral("File già presente, lasciato invariato: ") + Configurazione;
    else if (QFileInfo::exists(Configurazione))
        Memo << QStringLiteral("File creato: ") + Configurazione;
    else
        Memo << QStringLiteral("File non creato: ") + Configurazione;
    Memo << QStringLiteral("Non disponibile su questa piattaforma: download e avvio dell'installazione, "
                           "mappatura delle unità di rete, modifica del registro di sistema.");
    return Memo;
}

TTrascoForm::TTrascoForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("TrascoForm"));
    setWindowTitle(QStringLiteral("Porting"));
    QFont Carattere(QStringLiteral("Tahoma"));
    setFont(Carattere);
    BarManagerTrasco = new TBarManager(this);
    RibbonTrasco = new TRibbon(this, BarManagerTrasco);
    RibbonTrasco->setObjectName(QStringLiteral("RibbonTrasco"));
    PageControlTrasco = new QStackedWidget(this);
    PageControlTrasco->setObjectName(QStringLiteral("PageControlTrasco"));
    auto* Stato = new QStatusBar(this);
    Stato->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    Stato->setSizeGripEnabled(false);
    // Pannelli has the same order as the texts in Dati.Pannelli, since Mostra copies them index by
    // index. Panel 1, where the imports show their progress, takes twice the stretch of the
    // others.
    for (size_t i = 0; i < Pannelli.size(); ++i) {
        Pannelli[i] = new QLabel(Stato);
        Pannelli[i]->setObjectName(QStringLiteral("Pannello") + QString::number(i));
        Stato->addWidget(Pannelli[i], i == 1 ? 2 : 1);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(RibbonTrasco);
    l->addWidget(PageControlTrasco, 1);
    l->addWidget(Stato);

    // Keep this order. It fixes the page indexes 0 to 3, and CreaPortingGestionale links
    // ButtonInterrompiTrasco and two more buttons that CreaPortingFiscali must already have made.
    CreaInstallazione();
    CreaPortingFiscali();
    CreaPortingGestionale();
    CreaAltro();
    connect(RibbonTrasco, &TRibbon::TabChanged, this, &TTrascoForm::RibbonTrascoTabChanged);
    // Installed only now because Mostra uses the widgets without checking for null: a call before
    // the four pages exist would crash.
    Dati.Aggiorna = [this] { Mostra(); };
    FormCreate();
}

TTrascoForm::~TTrascoForm() {
    // The hook captures this form. It is dropped before the members and child widgets are
    // destroyed, so nothing can redraw a window that is being taken down.
    Dati.Aggiorna = nullptr;
}

// The object name matters beyond styling: CreaPortingGestionale finds two of these buttons again
// by name. Azione is copied into the connection and receives no argument, so a checkable button
// needs a connection of its own to learn its new state.
TBarItem* TTrascoForm::Pulsante(QObject* Gruppo, const QString& Nome, const QString& Caption, const QString& Hint,
                                const std::function<void()>& Azione) {
    TBarItem* b = AddBarButton(Gruppo, Caption, 0, -1, true, false, true, 2, Hint);
    b->setObjectName(Nome);
    connect(b, &QAction::triggered, this, [Azione] { Azione(); });
    return b;
}

void TTrascoForm::CreaInstallazione() {
    RibbonTabInstallazione = AddRibbonTab(QStringLiteral("Installazione"), true, BarManagerTrasco);
    RibbonTabInstallazione->setObjectName(NomiTab[0]);
    TRibbonToolbar* Mappatura =
        AddRibbonGroup(RibbonTabInstallazione, QStringLiteral("Selezione unità di rete univoca"), true);
    Pulsante(Mappatura, QStringLiteral("ButtonMappaUnita"), QStringLiteral("Mappa unità"),
             QStringLiteral("Mappa unità di rete univoca"), ButtonMappaUnitaClick);
    Pulsante(Mappatura, QStringLiteral("ButtonResetUnita"), QStringLiteral("Reset unità"), {},
             [this] { ButtonResetUnitaClick(Dati); });
    Pulsante(Mappatura, QStringLiteral("ButtonFixMappaturaDischi"), QStringLiteral("Fix mappatura dischi"), {},
             ButtonFixMappaturaDischiClick);
    Pulsante(Mappatura, QStringLiteral("OpenFileInfoSetupDV"), QStringLiteral("File InfoSetupDV"),
             QStringLiteral("Apri file di config"), OpenFileInfoSetupDVClick);
    Pulsante(Mappatura, QStringLiteral("OpenFileServerConfig"), QStringLiteral("File ServerConfig"), {},
             [this] { OpenFileServerConfigClick(Dati); });
    Pulsante(Mappatura, QStringLiteral("ButtonRegEdit"), QStringLiteral("Regedit"), {}, ButtonRegEditClick);
    // The action passed is empty because Pulsante does not hand on the checked state; the
    // connection below does the work.
    CheckBoxUnitaGiaPresente = Pulsante(Mappatura, QStringLiteral("CheckBoxUnitaGiaPresente"),
                                        QStringLiteral("Utilizza unità già presente"), {}, [] {});
    CheckBoxUnitaGiaPresente->setCheckable(true);
    // Uses triggered, which fires on a user's click but not on setChecked. Mostra sets this box
    // from the state at each redraw, and with toggled that would run the handler again.
    connect(CheckBoxUnitaGiaPresente, &QAction::triggered, this,
            [this](bool Spuntata) { CheckBoxUnitaGiaEsistentePropertiesChange(Dati, Spuntata); });
    TRibbonToolbar* Avvia = AddRibbonGroup(RibbonTabInstallazione, QStringLiteral("Installazione"), true);
    Pulsante(Avvia, QStringLiteral("ButtonInstallazione"), QStringLiteral("Avvia"), QStringLiteral("Avvia installazione"),
             [this] {
                 const QStringList Memo = AvviaInstallazione(Dati);
                 // No lines means the installation did not run, so the report of an earlier run
                 // stays readable.
                 if (!Memo.isEmpty())
                     MemoInstallazione->setPlainText(Memo.join(QLatin1Char('\n')));
                 // Redraws explicitly, so the label and the check box show the final state even if
                 // the handler returned without calling the hook.
                 Mostra();
             });

    QVBoxLayout* p = CreaPagina(PageControlTrasco, QStringLiteral("TabSheetInstallazione"),
                                QStringLiteral("PanelInstallazione"));
    LabelInfoInstallazione = CreaEtichetta(p->parentWidget(), QStringLiteral("LabelInfoInstallazione"), {});
    p->addWidget(LabelInfoInstallazione);
    auto* Riga = new QHBoxLayout;
    Riga->addWidget(new QLabel(QStringLiteral("Unità disponibili"), p->parentWidget()));
    ComboBoxUnitaDiRete = new QComboBox(p->parentWidget());
    ComboBoxUnitaDiRete->setObjectName(QStringLiteral("ComboBoxUnitaDiRete"));
    ComboBoxUnitaDiRete->setEnabled(false);
    Riga->addWidget(ComboBoxUnitaDiRete, 1);
    p->addLayout(Riga);
    MemoInstallazione = new QPlainTextEdit(p->parentWidget());
    MemoInstallazione->setObjectName(QStringLiteral("MemoInstallazione"));
    MemoInstallazione->setReadOnly(true);
    p->addWidget(MemoInstallazione, 1);
}

void TTrascoForm::CreaPortingFiscali() {
    RibbonTabVareduz = AddRibbonTab(QStringLiteral("Porting fiscali"), true, BarManagerTrasco);
    RibbonTabVareduz->setObjectName(NomiTab[1]);
    TRibbonToolbar* Bar = AddRibbonGroup(RibbonTabVareduz, QStringLiteral("Porting fiscali"), true);
    TBarItem* Avanzate = nullptr;
    for (const TPulsantePorting& b : PulsantiPortingFiscali()) {
        // The "Avanzate" submenu is created at the first advanced entry, so it takes that entry's
        // place in the group, and later advanced entries join the same submenu. If the table has
        // no advanced entry, no submenu appears.
        if (b.Avanzate && !Avanzate) {
            Avanzate = AddBarSubItem(Bar, QStringLiteral("Avanzate"), 0, -1, true, true, {});
            Avanzate->setObjectName(QStringLiteral("ButtonAvanzate"));
        }
        // Copied because b ends with this turn of the loop, while the click comes much later.
        const auto Esegui = b.Esegui;
        // The cast gives both branches one type: an advanced button goes under the submenu, the
        // others straight into the group.
        TBarItem* i = Pulsante(b.Avanzate ? static_cast<QObject*>(Avanzate) : Bar, b.Nome, b.Caption, b.Hint,
                               [this, Esegui] {
                                   TreeListTrascoVareduz->setFocus();
                                   Esegui(Dati);
                               });
        i->setEnabled(b.Abilitato);
    }
    // CreaPortingGestionale looks up this button and "ButtonOpenPorting" by object name to show
    // them in its own tab too. Renaming either one means changing the lookup as well.
    Pulsante(Bar, QStringLiteral("ButtonVerificaPrerequisiti"), QStringLiteral("Verifica prerequisiti"), {},
             [this] { ButtonVerificaPrerequisitiClick(Dati); });
    Pulsante(Bar, QStringLiteral("ButtonOpenPorting"), QStringLiteral("Apri cartella di porting"), {},
             ButtonOpenPortingClick);
    // Kept in a member for two uses: Mostra enables it from InterrompiAbilitato, and the
    // management tab links to it.
    ButtonInterrompiTrasco = Pulsante(Bar, QStringLiteral("ButtonInterrompiTrasco"), QStringLiteral("Interrompi"), {},
                                      [this] { ButtonInterrompiTrascoClick(Dati); });

    QVBoxLayout* p = CreaPagina(PageControlTrasco, QStringLiteral("TabSheetTrascoVareduz"),
                                QStringLiteral("PanelTrascoVareduz"));
    LabelInfoPortingVareduz = CreaEtichetta(p->parentWidget(), QStringLiteral("LabelInfoPortingVareduz"), {});
    p->addWidget(LabelInfoPortingVareduz);
    TreeListTrascoVareduz =
        CreaElenco(p->parentWidget(), QStringLiteral("TreeListTrascoVareduz"),
                   {QStringLiteral("Descrizione"), QStringLiteral("Totale"), QStringLiteral("Note")});
    p->addWidget(TreeListTrascoVareduz, 1);
}

void TTrascoForm::CreaPortingGestionale() {
    RibbonTabGestionale = AddRibbonTab(QStringLiteral("Porting gestionale"), true, BarManagerTrasco);
    RibbonTabGestionale->setObjectName(NomiTab[2]);
    TRibbonToolbar* Selezione = AddRibbonGroup(RibbonTabGestionale, QStringLiteral("Selezione"), true);
    // Buttons in this list are enabled and disabled together by Mostra, from SelezioneAbilitata.
    // The linked ones further down are left out on purpose: "Interrompi" follows its own flag and
    // has to stay usable while the others are off.
    PulsantiGestionale
        << Pulsante(Selezione, QStringLiteral("ButtonCaricaArchiviGestionale"), QStringLiteral("Carica archivi"), {},
                    [this] { Gestionale_([this] { ButtonCaricaArchiviGestionaleClick(Dati, Gestionale); }); })
        << Pulsante(Selezione, QStringLiteral("ButtonSelTutti"), QStringLiteral("Seleziona tutto"),
                    QStringLiteral("Seleziona tutti"), [this] { Gestionale_([this] { SelDeselArchivi(Gestionale, true); }); })
        << Pulsante(Selezione, QStringLiteral("ButtonDeselTutti"), QStringLiteral("Deseleziona tutti"),
                    QStringLiteral("DeselezionaTutti"),
                    [this] { Gestionale_([this] { SelDeselArchivi(Gestionale, false); }); });
    TRibbonToolbar* Porting = AddRibbonGroup(RibbonTabGestionale, QStringLiteral("Porting"), true);
    // A link shows the same action in a second tab, so its enabled state and its handler are
    // shared with the tax tab and not duplicated. findChild gives null if the button does not
    // exist yet.
    Porting->AggiungiLink(BarManagerTrasco->findChild<TBarItem*>(QStringLiteral("ButtonVerificaPrerequisiti")));
    // The export and the import go through Gestionale_ because they change the page's state. The
    // button that shows the export file calls its handler directly, with no redraw after it.
    PulsantiGestionale
        << Pulsante(Porting, QStringLiteral("ButtonAvviaEsportazione"), QStringLiteral("Avvia esportazione"), {},
                    [this] { Gestionale_([this] { ButtonAvviaEsportazioneClick(Dati, Gestionale); }); })
        << Pulsante(Porting, QStringLiteral("ButtonViewFileXls"), QStringLiteral("Visualizza file di esportazione"), {},
                    ButtonViewFileXlsClick)
        << Pulsante(Porting, QStringLiteral("ButtonAvviaImportazione"), QStringLiteral("Avvia importazione"), {},
                    [this] { Gestionale_([this] { ButtonAvviaImportazioneClick(Dati, Gestionale); }); });
    Porting->AggiungiLink(BarManagerTrasco->findChild<TBarItem*>(QStringLiteral("ButtonOpenPorting")));
    Porting->AggiungiLink(ButtonInterrompiTrasco);

    QVBoxLayout* p = CreaPagina(PageControlTrasco, QStringLiteral("TabSheetTrascoGestionale"),
                                QStringLiteral("PanelTrascoGestionale"));
    auto* Campi = new QFormLayout;
    EditServerGestionale = CreaEdit(
        p->parentWidget(), QStringLiteral("EditServerGestionale"),
        {{QStringLiteral("Modifica nome server"), QStyle::SP_FileDialogDetailedView},
         {QStringLiteral("Carica nome server preimpostato"), QStyle::SP_BrowserReload}},
        [this](int i) { Gestionale_([this, i] { EditServerGestionalePropertiesButtonClick(Dati, Gestionale, i); }); });
    // textEdited reports typing only, so the server name reaches the state at each keystroke while
    // Mostra's own writes are ignored.
    connect(EditServerGestionale, &QLineEdit::textEdited, this,
            [this](const QString& t) { EditServerGestionalePropertiesChange(Gestionale, t); });
    EditArchiviGestionale = CreaEdit(
        p->parentWidget(), QStringLiteral("EditArchiviGestionale"),
        {{QStringLiteral("Seleziona percorso dati"), QStyle::SP_DirOpenIcon},
         {QStringLiteral("Carica percorso dati preimpostato"), QStyle::SP_BrowserReload}},
        [this](int i) { Gestionale_([this, i] { EditArchiviGestionalePropertiesButtonClick(Dati, Gestionale, i); }); });
    connect(EditArchiviGestionale, &QLineEdit::textEdited, this,
            [this](const QString& t) { EditArchiviGestionalePropertiesChange(Gestionale, t); });
    Campi->addRow(QStringLiteral("Nome server:"), EditServerGestionale);
    Campi->addRow(QStringLiteral("Percorso dati:"), EditArchiviGestionale);
    p->addLayout(Campi);
    LabelInfoPortingGestionale = CreaEtichetta(p->parentWidget(), QStringLiteral("LabelInfoPortingGestionale"),
                                               QStringLiteral("Percoso dati:"));
    p->addWidget(LabelInfoPortingGestionale);
    TreeListTrascoGestionale = CreaElenco(p->parentWidget(), QStringLiteral("TreeListTrascoGestionale"),
                                          {QStringLiteral("Selezione"), QStringLiteral("Codice"), QStringLiteral("Azienda"),
                                           QStringLiteral("Modulo"), QStringLiteral("Archivio"), QStringLiteral("Elaborate")});
    // The tick is copied into the state at the moment it changes, so the routines find it there
    // without reading the list. Rows and archives are matched by position. The range check covers
    // an item that is not a top-level row (index -1) and a row beyond the end of the archives.
    connect(TreeListTrascoGestionale, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Voce) {
        const int i = TreeListTrascoGestionale->indexOfTopLevelItem(Voce);
        if (i >= 0 && i < Gestionale.Archivi.size())
            Gestionale.Archivi[i].Selezione = Voce->checkState(0) == Qt::Checked;
    });
    // The signal passes the new current item first; it is null when there is none, and the index
    // stored is then -1.
    connect(TreeListTrascoGestionale, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Voce) {
        Gestionale.ArchivioCorrente = TreeListTrascoGestionale->indexOfTopLevelItem(Voce);
    });
    p->addWidget(TreeListTrascoGestionale, 1);
}

// Mostra does not touch this page: its list and label keep what is set here.
void TTrascoForm::CreaAltro() {
    RibbonTabAltro = AddRibbonTab(QStringLiteral("Altro"), true, BarManagerTrasco);
    RibbonTabAltro->setObjectName(NomiTab[3]);
    TRibbonToolbar* Comando = AddRibbonGroup(RibbonTabAltro, QStringLiteral("Comando"), true);
    Pulsante(Comando, QStringLiteral("ButtonCreaDatabase"), QStringLiteral("Crea Database"), {}, ButtonCreaDatabaseClick);
    Pulsante(Comando, QStringLiteral("ButtonEliminaDatabase"), QStringLiteral("Elimina Database"), {},
             ButtonEliminaDatabaseClick);

    QVBoxLayout* p = CreaPagina(PageControlTrasco, QStringLiteral("TabSheetAltro"), QStringLiteral("PanelAltro"));
    TreeListAltro = CreaElenco(p->parentWidget(), QStringLiteral("TreeListAltro"),
                               {QStringLiteral("Comando"), QStringLiteral("Esito")});
    p->addWidget(TreeListAltro, 1);
    LabelAltro = CreaEtichetta(p->parentWidget(), QStringLiteral("LabelAltro"), QStringLiteral("Percoso dati:"));
    p->addWidget(LabelAltro);
}

void TTrascoForm::FormCreate() {
    AdattaFormAMainForm(this, true, true);
}

// Brings the window to its starting state. The page is set explicitly as well, so it does not
// depend on the ribbon announcing the change of tab. The management state is initialised before
// Mostra, otherwise the edits and the archive list would show the values from before.
void TTrascoForm::FormShow() {
    RibbonTrasco->SetActiveTab(RibbonTabInstallazione);
    PageControlTrasco->setCurrentIndex(0);
    InizializzaPortingGestionale(Gestionale);
    Mostra();
}

void TTrascoForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // Qt sends a show event each time the window appears, for instance after being hidden. Without
    // this test the later ones would reset the tab, the page and the management state under the
    // user.
    if (FMostrata)
        return;
    // Set before the call, so a show event arriving while FormShow runs does not start it a second
    // time.
    FMostrata = true;
    FormShow();
}

// QDialog passes its close event here and ignores the closing if the dialog is still visible
// afterwards, so leaving out the base call is enough to keep the window open.
void TTrascoForm::reject() {
    if (FormCloseQuery(Dati))
        QDialog::reject();
}

void TTrascoForm::RibbonTrascoTabChanged(TRibbonTab* Tab) {
    const int Pagina = Tab ? PaginaDaTab(Tab->objectName()) : -1;
    // With no tab, or with a name not in NomiTab, the page on show stays.
    if (Pagina >= 0)
        PageControlTrasco->setCurrentIndex(Pagina);
}

// The ticks are already in the state, put there by the list's itemChanged connection. The redraw
// afterwards is what makes the result visible: SelDeselArchivi, for one, is given only Gestionale,
// which has no part in Dati's hook.
void TTrascoForm::Gestionale_(const std::function<void()>& Routine) {
    Routine();
    Mostra();
    TreeListTrascoGestionale->setFocus();
}

// Runs in the middle of operations, at each test point, so it must not start work or ask
// questions. It writes in one direction, from state to widgets, and depends on the connections not
// reacting to these writes: textEdited and triggered ignore them, and MostraArchivi blocks its
// list's signals.
void TTrascoForm::Mostra() {
    for (size_t i = 0; i < Pannelli.size(); ++i)
        Pannelli[i]->setText(Dati.Pannelli[i]);
    LabelInfoInstallazione->setText(Dati.LabelInstallazione);
    // The box shows whether a folder is set, not what was last clicked: a tick that gave no folder
    // disappears at this redraw.
    CheckBoxUnitaGiaPresente->setChecked(!Dati.DriveInstallazione.isEmpty());
    LabelInfoPortingVareduz->setText(Dati.LabelPortingFiscali);
    ButtonInterrompiTrasco->setEnabled(Dati.InterrompiAbilitato);
    MostraRighe();
    ImpostaTesto(EditServerGestionale, Gestionale.NomeServer);
    ImpostaTesto(EditArchiviGestionale, Gestionale.PercorsoDati);
    LabelInfoPortingGestionale->setText(Gestionale.LabelInfo);
    for (TBarItem* b : PulsantiGestionale)
        b->setEnabled(Gestionale.SelezioneAbilitata);
    MostraArchivi();
}

// Updates the rows in place instead of clearing the list, so the view does not lose its position
// at each redraw. With 5 rows shown and 3 in the state, items 4 and 3 are deleted, then rows 0 to
// 2 are rewritten.
void TTrascoForm::MostraRighe() {
    QTreeWidget* t = TreeListTrascoVareduz;
    // Removed from the end, so the remaining indexes do not shift. takeTopLevelItem hands
    // ownership to the caller, hence the delete.
    while (t->topLevelItemCount() > Dati.Righe.size())
        delete t->takeTopLevelItem(t->topLevelItemCount() - 1);
    for (int i = 0; i < Dati.Righe.size(); ++i) {
        QTreeWidgetItem* v = t->topLevelItem(i);
        // An item constructed with the tree as its parent is appended at the end, which is index i
        // here because the rows before it already exist.
        if (!v)
            v = new QTreeWidgetItem(t);
        const TTrascoDati::TRigaElenco& r = Dati.Righe[i];
        v->setText(0, r.Descrizione);
        v->setText(1, r.Totale);
        v->setText(2, r.Note);
    }
    // An index outside the rows gives null, and then the selection and the scroll position stay as
    // they are.
    if (QTreeWidgetItem* v = t->topLevelItem(Dati.RigaCorrente)) {
        t->setCurrentItem(v);
        t->scrollToItem(v);
    }
}

void TTrascoForm::MostraArchivi() {
    QTreeWidget* t = TreeListTrascoGestionale;
    // Needed for the whole method. The writes below would otherwise fire itemChanged and
    // currentItemChanged; removing the current row, for example, would overwrite ArchivioCorrente
    // before the last line reads it. The tree still repaints, because its model is a separate
    // object whose signals are not blocked.
    const QSignalBlocker Blocco(t);
    while (t->topLevelItemCount() > Gestionale.Archivi.size())
        delete t->takeTopLevelItem(t->topLevelItemCount() - 1);
    for (int i = 0; i < Gestionale.Archivi.size(); ++i) {
        QTreeWidgetItem* v = t->topLevelItem(i);
        if (!v)
            v = new QTreeWidgetItem(t);
        const TArchivioGestionale& a = Gestionale.Archivi[i];
        // Without ItemIsUserCheckable the box is still drawn with its tick, but a click no longer
        // changes it. That is how the selection is frozen while SelezioneCelle is false.
        v->setFlags(Gestionale.SelezioneCelle ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable)
                                              : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        v->setCheckState(0, a.Selezione ? Qt::Checked : Qt::Unchecked);
        // Column 0 holds the tick, so text c goes to column c + 1: Azienda, at index 1, lands in
        // column 2. The order must follow the headings given in CreaPortingGestionale.
        const QStringList Testi{a.Codice, a.Azienda, a.Modulo, a.Archivio, a.Elaborate};
        for (int c = 0; c < Testi.size(); ++c)
            v->setText(c + 1, Testi[c]);
    }
    // Unlike MostraRighe, an index with no row (-1 for none) is passed on as null and leaves the
    // list without a current item, matching the state.
    t->setCurrentItem(t->topLevelItem(Gestionale.ArchivioCorrente));
}

void OpenTrascoForm() {
    try {
        // The form lives on the stack, so its state and widgets last as long as the modal run and
        // are released on the way out, also after an exception.
        TTrascoForm Form(GetMainForm());
        Form.CheckBoxUnitaGiaPresente->setChecked(false);
        Form.ComboBoxUnitaDiRete->clear();
        Form.ComboBoxUnitaDiRete->setEnabled(false);
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        // The exception is reported here and goes no further, so a failure in the porting window
        // does not reach the command that opened it.
        SegnalaEccezione(QStringLiteral("TrascoForm"));
    }
}
