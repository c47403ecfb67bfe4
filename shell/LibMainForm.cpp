/*
 * Builds the program's main window and routes its commands. Ribbon clicks, the list buttons and
 * the hidden-command shortcut become numbered messages that InviaEvento passes to DoHandleEvent,
 * which serves the common ones and then offers them to the HandleEvent hook. Work that must wait
 * for the current event goes through PostaMessaggio and comes back in MessaggioPrivato. The
 * "Compilazione" tab goes with the section panel, and the application button takes the tab's place
 * while the panel is closed. The global MainForm, created and deleted by the routines at the end,
 * is how code outside the class reaches the window, and it may be null.
 */
#include "shell/LibMainForm.h"

#include "database/amministrazione/LibListEditDBGridForm.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibCartelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibSchermo.h"
#include "framework/LibStampaPdf.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "shell/LibComandi.h"
#include "shell/LibInfoPC.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>
#include <algorithm>

// Null until CreateMainForm has finished and again after FreeMainForm. While the constructor runs
// it is still null, and while the destructor runs it still points to the window being destroyed.
TMainForm* MainForm = nullptr;

namespace {

constexpr qint32 CMD_DESKTOP_CONTROL = 50017;
constexpr qint32 CMD_ELENCO_DICHIARANTI = 50053;
constexpr qint32 CMD_DA_ANAGRAFICA_UNICA = 50054;
constexpr qint32 CMD_AGGIORNA_STATI = 50055;
constexpr qint32 CMD_RIMUOVI_FLAG = 50056;
constexpr qint32 CMD_COMPRIMI_LISTA = 50057;
// The four registry commands, 50061 to 50064, must stay consecutive and in this order:
// DoHandleEvent enables and disables them with a loop from the first to the last.
constexpr qint32 CMD_ANAGRAFICA_DICHIARANTE = 50061;
constexpr qint32 CMD_ALTRO_DICHIARANTE = 50062;
constexpr qint32 CMD_ANAGRAFICA_GRUPPO = 50063;
constexpr qint32 CMD_ALTRO_GRUPPO = 50064;
constexpr qint32 CMD_PORTING = 50104;

const char* const CaptionCompilazione = "Compilazione";

// The boxes take tax codes and names in upper case, whatever is typed: the text is changed where it
// is checked, not written again behind the key (which would leave the key's letter selected, for
// the next key to replace).
class TMaiuscole : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place and accepts whatever it is given, the empty text included: "rossi"
    // becomes "ROSSI". It checks nothing else, so the validity of a tax code is settled elsewhere.
    State validate(QString& Testo, int&) const override {
        Testo = Testo.toUpper();
        return Acceptable;
    }
};

QComboBox* CreaBoxSelezione(QWidget* Parent) {
    auto* b = new QComboBox(Parent);
    b->setEditable(true);
    // Text typed and confirmed with Enter is not added to the drop-down list, which keeps just the
    // entries the program put there.
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setMinimumWidth(200);
    // The line edit exists only once the box is editable, so this must follow setEditable. The
    // validator is a child of the line edit and is deleted with it.
    b->lineEdit()->setValidator(new TMaiuscole(b->lineEdit()));
    return b;
}

// A selection box under its caption, with its list button beside the caption: the box keeps the
// panel's whole width, so the button never covers it.
void AggiungiBoxSelezione(QVBoxLayout* Pannello, QLabel* Caption, QToolButton* Elenco, QComboBox* Box) {
    auto* riga = new QHBoxLayout;
    riga->addWidget(Caption, 1);
    riga->addWidget(Elenco);
    Pannello->addLayout(riga);
    Pannello->addWidget(Box);
}

} // namespace

// The order of the steps matters: the ribbon and the panel are created first, because the event
// filters, the hidden buttons and the section tree below use their widgets. The callbacks for
// other units are set last, when the window is complete.
TMainForm::TMainForm() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString());
    // The designed size, within the screen's free area: on a small screen no edge is cut (its
    // warning still comes at start).
    const QRect libero = screen()->availableGeometry();
    // Each side is the smaller of the two: a free area of 1280 by 680 gives 1280 by 680, one of
    // 1920 by 1040 gives 1320 by 689. As the window starts maximised, this is the size it takes
    // when restored.
    setGeometry(QRect(libero.topLeft(), QSize(1320, 689).boundedTo(libero.size())));
    setWindowState(Qt::WindowMaximized);
    // The parts shrink with the window, rather than the window growing past the screen's edges.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(242, 242, 242));
    setPalette(p);
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    RibbonFormPrincipale = this;
    CreaRibbon();
    CreaPannello();

    auto* barra = statusBar();
    barra->setObjectName(QStringLiteral("StatusBarMain"));
    // One width for each of the seven status panels; showEvent blanks the same seven. Panel 5 has
    // the stretch factor and takes the spare width, with its text on the right.
    const int larghezze[] = {100, 100, 100, 100, 199, 150, 20};
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(barra);
        l->setMinimumWidth(larghezze[i]);
        if (i == 5)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        barra->addWidget(l, i == 5 ? 1 : 0);
    }

    BarManager()->OnClickItem = [this](TBarItem* Item) { BarManagerMainFormClickItem(Item); };
    connect(Ribbon(), &TRibbon::TabChanged, this, &TMainForm::RibbonMainFormTabChanged);
    connect(Ribbon(), &TRibbon::ApplicationMenuClick, this, &TMainForm::RibbonMainFormApplicationMenuClick);
    // The Print Screen key, wherever the focus is in the program.
    auto* stampaSchermo = new QShortcut(QKeySequence(Qt::Key_Print), this);
    stampaSchermo->setContext(Qt::ApplicationShortcut);
    connect(stampaSchermo, &QShortcut::activated, this, &TMainForm::StampaSchermo);
    // This shortcut and the next keep Qt's default context, so unlike Print Screen they answer
    // while this window is the active one.
    auto* nascosto = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11), this);
    connect(nascosto, &QShortcut::activated, this, &TMainForm::ComandoNascosto);
    auto* tabelle = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), this);
    connect(tabelle, &QShortcut::activated, this, &ViewModificaTabelle);
    EditDich->installEventFilter(this);
    EditGruppo->installEventFilter(this);

    // FormCreate: the two hidden registry buttons, the box hints, the section tree.
    ButtonNuovaAU->setVisible(false);
    ButtonElencoAU->setVisible(false);
    BarAU->Ricostruisci();
    EditDich->setToolTip(
        PrgConf.CheckCFInStatoQuadri
            ? QStringLiteral("Inserire Cognome / Denominazione oppure Codice fiscale / partita iva")
            : QStringLiteral("Inserire il: ") + PrgConf.SelDich.LabelCaption);
    CaricaAlberoQuadri();
    BarRintraccioImmobili->setVisible(false);
    LabelHeader->clear();

    // Both callbacks look the window up through MainForm when they are called, so a call that
    // comes before CreateMainForm has finished does nothing.
    RicaricaLookupMainForm = [] { AggiornaLookupMainForm(); };
    // The notification is posted rather than served at once, so the code that sends it finishes
    // its own work before the window reacts. The number must be one that MessaggioPrivato knows;
    // others are dropped there.
    NotificaMainForm = [](quint32 Msg, qint32 wParam, qint32 lParam) {
        if (MainForm)
            MainForm->PostaMessaggio(Msg, wParam, lParam);
    };
}

TMainForm::~TMainForm() {
    // The callbacks are emptied first, because MainForm still points to this object during its
    // destruction and a late call would reach it.
    NotificaMainForm = nullptr;
    RicaricaLookupMainForm = nullptr;
    // The pointer is cleared only if it still names this window; another form may have taken it
    // over in the meantime.
    if (RibbonFormPrincipale == this)
        RibbonFormPrincipale = nullptr;
}

void TMainForm::CreaRibbon() {
    Ribbon()->ApplicationButton()->setText(QString::fromLatin1(CaptionCompilazione));
    Ribbon()->ApplicationButton()->setToolTip(
        QStringLiteral("Fare clic qui per aprire o inserire un nuovo dichiarante."));
    ButtonQATSito = new QToolButton(Ribbon());
    ButtonQATSito->setObjectName(QStringLiteral("ButtonQATSito"));
    ButtonQATSito->setText(QStringLiteral("Sito internet"));
    ButtonQATSito->setToolTip(QStringLiteral("Apri sito internet"));
    ButtonQATSito->setAutoRaise(true);
    // The address is read at each click, so a value set after the ribbon was built is honoured.
    // While it is empty the click does nothing.
    connect(ButtonQATSito, &QToolButton::clicked, this, [] {
        if (!PrgConf.Copyright.Sito.isEmpty())
            ApriFile(PrgConf.Copyright.Sito);
    });
    ButtonHelp = new QToolButton(Ribbon());
    ButtonHelp->setText(QStringLiteral("?"));
    ButtonHelp->setAutoRaise(true);
    connect(ButtonHelp, &QToolButton::clicked, this, &TMainForm::RibbonMainFormHelpButtonClick);
    Ribbon()->AggiungiAccessoRapido(ButtonQATSito);
    Ribbon()->AggiungiAccessoRapido(ButtonHelp);

    RibbonTabStatoQuadri = AddRibbonTab(QString::fromLatin1(CaptionCompilazione), true, BarManager());
    BarAU = AddRibbonGroup(RibbonTabStatoQuadri, QStringLiteral("Anagrafica centrale"), true);
    // This button and the next carry command 0, which BarManagerMainFormClickItem ignores. The
    // constructor hides both.
    ButtonNuovaAU = AddBarButton(BarAU, QStringLiteral("Nuova"), 0, 28, true, false, true, 2, {});
    ButtonElencoAU = AddBarButton(BarAU, QStringLiteral("Selezione"), 0, 29, true, false, true, 2, {});
    ButtonApriAnagraficaUnicaDichiarante =
        AddBarButton(BarAU, QStringLiteral("Modifica"), CMD_ANAGRAFICA_DICHIARANTE, 30, true, false, true, 2,
                     QStringLiteral("Anagrafica del dichiarante"));
    ButtonApriAnagraficaUnicaAltroDichiarante = AddBarButton(
        BarAU, QStringLiteral("Altri dati"), CMD_ALTRO_DICHIARANTE, 31, true, false, true, 2, {});
    BarGruppo = AddRibbonGroup(RibbonTabStatoQuadri, QStringLiteral("Gruppo"), true);
    ButtonApriAnagraficaUnicaGruppo = AddBarButton(BarGruppo, QStringLiteral("Modifica"),
                                                   CMD_ANAGRAFICA_GRUPPO, 30, true, false, true, 2, {});
    ButtonApriAnagraficaUnicaAltroGruppo =
        AddBarButton(BarGruppo, QStringLiteral("Altri dati"), CMD_ALTRO_GRUPPO, 31, true, false, true, 2, {});
    // Also the group that AddMainFormButton falls back on when its caller names none.
    BarAvanzate = AddRibbonGroup(RibbonTabStatoQuadri, QStringLiteral("Avanzate"), true);
    BarRintraccioImmobili =
        AddRibbonGroup(RibbonTabStatoQuadri, QStringLiteral("Rintraccio immobili"), false);
}

// Creates the header line and the three columns of the central area: selection, section list and
// the extra group. Everything is parented below one widget, which the window takes over at the
// end, so nothing here needs deleting by hand.
void TMainForm::CreaPannello() {
    auto* centro = new QWidget(this);
    auto* l = new QVBoxLayout(centro);
    l->setContentsMargins(0, 0, 0, 0);
    LabelHeader = new QLabel(centro);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    LabelHeader->setAlignment(Qt::AlignCenter);
    LabelHeader->setFixedHeight(20);
    l->addWidget(LabelHeader);

    PanelSQ = new QWidget(centro);
    PanelSQ->setObjectName(QStringLiteral("PanelSQ"));
    l->addWidget(PanelSQ, 1);
    auto* colonne = new QHBoxLayout(PanelSQ);

    auto* selezione = new QGroupBox(QStringLiteral("Selezione"), PanelSQ);
    selezione->setFixedWidth(285);
    auto* ls = new QVBoxLayout(selezione);
    LabelGruppo = new QLabel(QStringLiteral("Gruppo"), selezione);
    EditGruppo = CreaBoxSelezione(selezione);
    EditGruppo->setObjectName(QStringLiteral("EditGruppo"));
    ButtonElencoGruppi = new QToolButton(selezione);
    ButtonElencoGruppi->setText(QStringLiteral("Elenco gruppi"));
    connect(ButtonElencoGruppi, &QToolButton::clicked, this, &TMainForm::ApriGruppo);
    AggiungiBoxSelezione(ls, LabelGruppo, ButtonElencoGruppi, EditGruppo);
    LabelDichiarante = new QLabel(QStringLiteral("Dichiarante"), selezione);
    EditDich = CreaBoxSelezione(selezione);
    EditDich->setObjectName(QStringLiteral("EditDich"));
    ButtonElencoDich = new QToolButton(selezione);
    ButtonElencoDich->setText(QStringLiteral("Elenco dichiaranti"));
    connect(ButtonElencoDich, &QToolButton::clicked, this, &TMainForm::ApriDichiarante);
    AggiungiBoxSelezione(ls, LabelDichiarante, ButtonElencoDich, EditDich);
    LabelSottoDich = new QLabel(selezione);
    ls->addWidget(LabelSottoDich);
    CheckVerificata = new QCheckBox(QStringLiteral("Verificata"), selezione);
    ls->addWidget(CheckVerificata);
    ls->addWidget(new QLabel(QStringLiteral("Appunti"), selezione));
    MemoAppunti = new QPlainTextEdit(selezione);
    ls->addWidget(MemoAppunti, 1);
    colonne->addWidget(selezione);

    auto* lista = new QGroupBox(QStringLiteral("Lista modelli"), PanelSQ);
    auto* ll = new QVBoxLayout(lista);
    TreeListQuadri = new QTreeWidget(lista);
    TreeListQuadri->setObjectName(QStringLiteral("TreeListQuadri"));
    TreeListQuadri->setHeaderLabels({QStringLiteral("Dettaglio quadri"), QStringLiteral("Stato")});
    connect(TreeListQuadri, &QTreeWidget::itemDoubleClicked, this, &TMainForm::ApriQuadroDaAlbero);
    ll->addWidget(TreeListQuadri, 1);
    auto* bottoni = new QHBoxLayout;
    ButtonComprimi = new QPushButton(QStringLiteral("Comprimi lista"), lista);
    ButtonAggiornaStati = new QPushButton(QStringLiteral("Aggiornamento stati "), lista);
    ButtonRimuoviFlag = new QPushButton(QStringLiteral("Rimuovi stato da rivedere"), lista);
    // The three buttons send the same menu message as a ribbon item but do not pass through
    // BarManagerMainFormClickItem, so its check of the taxpayer is not made for them. That is why
    // DoHandleEvent validates the two status commands itself.
    for (auto [b, c] :
         {std::pair{ButtonComprimi, CMD_COMPRIMI_LISTA}, std::pair{ButtonAggiornaStati, CMD_AGGIORNA_STATI},
          std::pair{ButtonRimuoviFlag, CMD_RIMUOVI_FLAG}}) {
        bottoni->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, c] { InviaEvento(MSG_ON_MENU, c, 0); });
    }
    ll->addLayout(bottoni);
    colonne->addWidget(lista, 1);

    // showEvent disables and hides this whole group, so it takes no room in the window.
    GruppoAltro = new QGroupBox(QStringLiteral("Altro"), PanelSQ);
    auto* la = new QVBoxLayout(GruppoAltro);
    la->addWidget(new QLabel(QStringLiteral("News"), GruppoAltro));
    colonne->addWidget(GruppoAltro);
    setCentralWidget(centro);
}

// ---------------------------------------------------------------------------------------------
// Events

qint32 TMainForm::InviaEvento(quint32 Msg, qint32 wParam, qint32 lParam) {
    // Starts from blank parameters and discards them afterwards. A caller that needs what the
    // handler writes there must call DoHandleEvent with its own structure.
    THandleEventParams params{};
    return DoHandleEvent(Msg, wParam, lParam, params);
}

// Serves the window's own part of a message and then passes it to HandleEvent. Inside the switch a
// break still reaches the hook, while an early "return 0" ends the message there. The result is
// the hook's, 0 without a hook, or -1 after an exception.
qint32 TMainForm::DoHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params) {
    try {
        if (Msg == MSG_ON_MENU) {
            // Stored before the switch, so that what a command calls can read it. It keeps the
            // last menu command's value until the next one.
            LParamMenuCorrente = lParam;
            switch (wParam) {
            case CMD_DESKTOP_CONTROL:
                // The comparison uses the bare file name, so a copy started from another folder
                // counts as running too.
                if (IsProgrammaAttivo(QFileInfo(PrgConf.DesktopControl.FileName).fileName()))
                    break; // another program's window cannot be raised from here
                // The window is minimised only if the other program really started; otherwise it
                // stays in front.
                if (RunPrg(PrgConf.DesktopControl.FileName, {}, 1))
                    showMinimized();
                break;
            case CMD_ELENCO_DICHIARANTI:
                ApriDichiarante();
                break;
            case CMD_DA_ANAGRAFICA_UNICA:
                SelezionaDaAnagraficaUnica();
                break;
            case CMD_AGGIORNA_STATI:
            case CMD_RIMUOVI_FLAG:
                // A failed check moves the focus to the taxpayer box. What ends the command is the
                // test below on the current taxpayer's code, and that early return also keeps the
                // message from the hook.
                if (!ConvalidaDichiarante(true, true))
                    EditDich->setFocus();
                // Without a current taxpayer the command has nothing to work on and ends here.
                if (PrgConf.CurrDich.CodFiscEsteso.isEmpty())
                    return 0;
                ServiComandoStato(wParam,
                                  wParam == CMD_AGGIORNA_STATI ? ButtonAggiornaStati : ButtonRimuoviFlag);
                break;
            case CMD_COMPRIMI_LISTA:
                // ImmagineComprimi doubles as the state of the list: 158 means collapsed, anything
                // else expanded. From 159 a click collapses the tree, stores 158 and changes the
                // caption to "Espandi lista"; the next click does the reverse. Number and caption
                // must change together.
                if (ImmagineComprimi == 158) {
                    TreeListQuadri->expandAll();
                    ImmagineComprimi = 159;
                    ButtonComprimi->setText(QStringLiteral("Comprimi lista"));
                } else {
                    TreeListQuadri->collapseAll();
                    ImmagineComprimi = 158;
                    ButtonComprimi->setText(QStringLiteral("Espandi lista"));
                }
                break;
            case CMD_ANAGRAFICA_DICHIARANTE:
                ApriAnagraficaDichiarante();
                break;
            case CMD_ALTRO_DICHIARANTE:
                ApriAltroDichiarante();
                break;
            case CMD_ANAGRAFICA_GRUPPO:
                ApriAnagraficaGruppo();
                break;
            case CMD_ALTRO_GRUPPO:
                ApriAltroGruppo();
                break;
            case CMD_PORTING:
                // The porting window lives in the imports, above this layer: they serve the
                // command when they are part of the program.
                if (const auto Porting = ServiziEsterni().ComandiMenuComune.value(CMD_PORTING))
                    Porting();
                else
                    FunzioneNonDisponibile(QStringLiteral("Porting"));
                break;
            default:
                break;
            }
        } else if (Msg == MSG_DICHIARAZIONE_VERIFICATA) {
            // wParam 0 enables the four registry commands and any other value disables them: with
            // 1, the items 50061 to 50064 go grey.
            for (qint32 c = CMD_ANAGRAFICA_DICHIARANTE; c <= CMD_ALTRO_GRUPPO; ++c)
                EnableBarItem(BarManager(), c, wParam == 0);
        } else if (Msg == MSG_STATO_QUADRI && wParam == WPARAM_AGGIORNA_STATO_QUADRI) {
            // With the panel closed or no current taxpayer there is no state to refresh, and the
            // message stops here without reaching the hook.
            if (!PannelloSQVisibile() || PrgConf.CurrDich.CodFiscEsteso.isEmpty())
                return 0;
            AggiornaInfoSQ();
        }
        return HandleEvent ? HandleEvent(Msg, wParam, lParam, Params) : 0;
    } catch (...) {
        // The exception is reported with the message's numbers and goes no further, because most
        // callers are Qt event handlers, through which an exception must not pass.
        SegnalaEccezioneParametri(QStringLiteral("DoHandleEvent (TMainForm)"),
                                  {QLatin1String("Msg: ") + QString::number(Msg),
                                   QLatin1String("WParam: ") + QString::number(wParam),
                                   QLatin1String("LParam: ") + QString::number(lParam)});
        return -1;
    }
}

void TMainForm::ServiComandoStato(qint32 Comando, QPushButton* Bottone) {
    // The button stays disabled while the command runs, so a second click cannot start it again.
    // The local object enables it on every way out, an exception included, and its pointer stays
    // valid as long as the window lives.
    Bottone->setEnabled(false);
    struct TRiabilita {
        QPushButton* B;
        ~TRiabilita() { B->setEnabled(true); }
    } riabilita{Bottone};
    if (Comando == CMD_AGGIORNA_STATI) {
        // The two commands differ in their refresh: after the flags are removed the panel is
        // reloaded explicitly, while here UpdateStatusSQ is the only call.
        UpdateStatusSQ(0, PrgConf.CurrDich.CodFiscEsteso);
    } else {
        RimuoviFlagDaRivedereTutti(PrgConf.CurrDich.CodFiscEsteso);
        AggiornaInfoSQ();
    }
}

// Receives what PostaMessaggio queued, from the event loop and in the window's thread. Unknown
// numbers are ignored. Two of the messages are handed on to InviaEvento, so they reach the
// HandleEvent hook as well.
void TMainForm::MessaggioPrivato(quint32 Numero, qint32 wParam, qint32 lParam) {
    switch (Numero) {
    case WM_MAINFORM_MASKFORM_CHIUSA:
        MaskFormChiusa(wParam, lParam == 1);
        break;
    case WM_MAINFORM_MODIFICA_AU:
        InviaEvento(MSG_MODIFICA_AU, wParam, lParam);
        break;
    case WM_MAINFORM_DOPO_SHOW:
        // Minimising the window of the program that started this one needs that program's window
        // handle, which this platform does not give to another process: nothing to do here.
        break;
    case WM_MAINFORM_CHIUDI:
        close();
        break;
    case WM_MAINFORM_RIAPRI_PANNELLO:
        RiapriPannelloSQ(QString(), wParam != 0);
        break;
    case WM_MAINFORM_APRI_STATO_QUADRI:
        ApriStatoQuadri();
        break;
    case WM_MAINFORM_APRI_QUADRO_COMANDO:
        ApriQuadroDaLineaComando();
        break;
    case WM_MAINFORM_STATO_QUADRI:
        InviaEvento(MSG_STATO_QUADRI, wParam, lParam);
        break;
    default:
        break;
    }
}

void TMainForm::PostaMessaggio(quint32 Numero, qint32 wParam, qint32 lParam) {
    // Queued even when the caller is in the same thread, so the work starts after the current
    // event has ended. With the window as context, calls still waiting when it is destroyed are
    // dropped instead of run.
    QMetaObject::invokeMethod(
        this, [this, Numero, wParam, lParam] { MessaggioPrivato(Numero, wParam, lParam); },
        Qt::QueuedConnection);
}

void TMainForm::BarManagerMainFormClickItem(TBarItem* Item) {
    const qint32 comando = GetBarItemData(Item);
    // An item without a command of its own, such as the two hidden registry buttons, does nothing.
    if (comando == 0)
        return;
    // True when another tab is active and the panel is closed: the command then runs without a
    // taxpayer. In the other cases the taxpayer is validated first, and a failure sends the focus
    // to its box and stops the command.
    const bool senzaPannello = Ribbon()->ActiveTab() != RibbonTabStatoQuadri && !PannelloSQVisibile();
    if (!senzaPannello && !ConvalidaDichiarante(false, true)) {
        EditDich->setFocus();
        return;
    }
    // Outside "Compilazione" the command runs with its tab's groups in sight, disabled: a dialog it
    // opens ("Generazione", "Stampa modelli") has the ribbon as the user left it behind it, not a
    // tab without groups, and no second command starts meanwhile.
    const QPointer<TRibbon> ribbon = Ribbon();
    // The command may destroy the window, hence the guarded pointer tested again before enabling.
    // DoHandleEvent lets no exception out, so the line that enables the ribbon is reached after a
    // failed command too.
    if (senzaPannello)
        ribbon->setEnabled(false);
    InviaEvento(MSG_ON_MENU, comando, Item->Tag);
    if (senzaPannello && ribbon)
        ribbon->setEnabled(true);
}

void TMainForm::RibbonMainFormTabChanged(TRibbonTab* Tab) {
    // Acts only when tab and panel disagree. Entering "Compilazione" with the panel closed opens
    // it, and leaving with it open closes it; in the other two combinations there is nothing to
    // do.
    if (Tab == RibbonTabStatoQuadri && !PannelloSQVisibile()) {
        RibbonTabStatoQuadri->SetVisibile(true);
        Ribbon()->ApplicationButton()->setVisible(false);
        Ribbon()->update();
        // Posted, so that the ribbon finishes changing tab before the panel is opened.
        PostaMessaggio(WM_MAINFORM_APRI_STATO_QUADRI);
    } else if (Tab != RibbonTabStatoQuadri && PannelloSQVisibile()) {
        // Read before the panel is closed, so that it records whether a taxpayer was current at
        // the moment the user left the tab.
        FRiprendiDichiarante = !PrgConf.CurrDich.CodFiscEsteso.isEmpty();
        ChiudiPannelloSQ();
        RibbonTabStatoQuadri->SetVisibile(false);
        Ribbon()->ApplicationButton()->setVisible(true);
    }
}

void TMainForm::RibbonMainFormApplicationMenuClick() {
    // The tab is hidden while the panel is closed, so it is shown before being activated. If the
    // ribbon refuses the change, the steps below put tab and button back.
    RibbonTabStatoQuadri->SetVisibile(true);
    if (Ribbon()->SetActiveTab(RibbonTabStatoQuadri))
        return;
    RibbonTabStatoQuadri->SetVisibile(false);
    Ribbon()->ApplicationButton()->setVisible(true);
    // The "Compilazione" tab has just been hidden again, so the search for the first visible tab
    // cannot pick it.
    for (TRibbonTab* t : Ribbon()->Tabs())
        if (t->Visibile()) {
            Ribbon()->SetActiveTab(t);
            break;
        }
}

void TMainForm::RibbonMainFormHelpButtonClick() {
    ViewMessaggio({QStringLiteral("Versione programma: ") + PrgConf.AppInfo.Build + QStringLiteral(" del ") +
                       PrgConf.AppInfo.UltimaModifica,
                   QString(), QStringLiteral("Versione libreria: ") + QString::fromLatin1(DataLibreria)},
                  {}, mtInformation);
}

void TMainForm::ComandoNascosto() {
    QString testo;
    const int r = ViewInputMessaggio(QStringLiteral("Inserire codice comando"), PrgConf.AppInfo.Titolo, testo,
                                     0, {}, 2, {2, 3}, 2, {}, {});
    bool ok = false;
    const int codice = testo.trimmed().toInt(&ok);
    // Needs the answer 1 and a whole number other than 0: " 120 " sends 120, while "12a" or an
    // empty text sends nothing. DoHandleEvent has no case for this message, so it goes straight to
    // the HandleEvent hook.
    if (r == 1 && ok && codice != 0)
        InviaEvento(MSG_COMANDO_NASCOSTO, codice, 0);
}

// ---------------------------------------------------------------------------------------------
// Form events

QString TMainForm::StampaSchermo() {
    // The result is the path of the PDF, or an empty string when the user's setting is off, the
    // conversion fails or an exception was reported.
    if (!PrgConf.Impostazioni.Utente.PrintScreen)
        return {};
    try {
        // Pending events are served and the window repainted before the capture, so that the
        // picture does not show a menu or dialog that is just closing.
        QCoreApplication::processEvents();
        repaint();
        QImage schermo;
        CatturaDesktop(schermo);
        const QString base = CartellaTemp() + FormattaDataOraCompatta(false, Adesso());
        const QString immagine = base + QStringLiteral(".bmp");
        // A null image is not even saved. The exception raised here is caught a few lines below
        // and shown to the user, so it does not leave the method.
        if (schermo.isNull() || !schermo.save(immagine, "BMP"))
            RaiseEccezione(QStringLiteral("Impossibile salvare l'immagine dello schermo: ") + immagine,
                           QStringLiteral("PrintScreen"));
        const QString pdf = base + QStringLiteral(".pdf");
        if (PelkImageToPDF(immagine, pdf)) {
            ApriDocumentoSalvato(pdf);
            return pdf;
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("PrintScreen"));
    }
    return {};
}

void TMainForm::AdattaAlloSchermo() {
    // A maximised or full-screen window takes its size from the system; only a normal one has to
    // be fitted to the screen.
    if (!isMaximized() && !isFullScreen())
        EntroLoSchermo(this);
}

void TMainForm::showEvent(QShowEvent* Event) {
    TRibbonForm::showEvent(Event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Without this return, coming back to the program would reset the selection and
    // close the panel.
    if (Event->spontaneous())
        return;
    AdattaAlloSchermo();
    PostaMessaggio(WM_MAINFORM_DOPO_SHOW);
    for (int i = 0; i < 7; ++i)
        SetTextStatusBar(i, QString());
    LabelSottoDich->clear();
    PrgConf.Impostazioni.Utente.VisualizzaNews = false;
    GruppoAltro->setEnabled(false);
    GruppoAltro->setVisible(false);
    // Must follow the loop above, which blanks every status panel, this one included.
    SetTextStatusBar(5, QStringLiteral("Nome utente: ") + PrgConf.AppInfo.UserName, 150);
    CheckVerificata->setVisible(PrgConf.GestioneVerificata);
    ButtonElencoGruppi->setToolTip(PrgConf.SelGruppo.HintEditButton);
    ButtonElencoDich->setToolTip(PrgConf.SelDich.HintEditButton);
    InitSelezioneGruppo();
    InitSelezioneDichiarante();
    // Read after the two selections have been initialised, so it reflects the taxpayer text they
    // start with; blanks alone do not count.
    FRiprendiDichiarante = !PrgConf.SelDich.EditTextValue.trimmed().isEmpty();
    // Sets the state that RibbonMainFormTabChanged expects for a closed panel: the tab hidden and
    // the application button shown. The three must agree, or the next tab change would take the
    // wrong branch.
    NascondiPannelloSQ();
    RibbonTabStatoQuadri->SetVisibile(false);
    Ribbon()->ApplicationButton()->setVisible(true);
    SetViewListaRes(0, QStringLiteral("key1,part_iva,cogn_rag_s,nome"), 0, {}, {});
    AggiornaLookupAnagraficaDichiarante();
}

void TMainForm::closeEvent(QCloseEvent* Event) {
    // From here on the program closes: a server out of reach is told once, at the end.
    if (UniDB)
        UniDB->IniziaChiusura();
    // The panel is closed while the database session object is still in place and before the last
    // selection is recorded.
    ChiudiPannelloSQ();
    PrgConf.Impostazioni.ApplicazioneUtente.UltimoCF = EditDich->currentText().trimmed();
    // Without group selection the box has no meaning, so the group remembered from an earlier
    // session is kept.
    if (PrgConf.SelGruppo.Visibile)
        PrgConf.Impostazioni.ApplicazioneUtente.UltimoGruppo = EditGruppo->currentText().trimmed();
    Event->accept();
    // A window can receive more than one close event; the flag makes sure that Chiusa is emitted
    // once.
    if (!FChiusa) {
        FChiusa = true;
        Q_EMIT Chiusa();
    }
}

bool TMainForm::eventFilter(QObject* Oggetto, QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        // F7 and F8 count only without modifiers, so combinations such as Ctrl+F8 keep their usual
        // effect. The event is passed on to the base class in every case, even after a list was
        // opened.
        if (k->modifiers() == Qt::NoModifier) {
            if (Oggetto == EditDich && k->key() == Qt::Key_F7)
                SelezionaDaAnagraficaUnica();
            else if (Oggetto == EditDich && k->key() == Qt::Key_F8)
                ApriDichiarante();
            else if (Oggetto == EditGruppo && k->key() == Qt::Key_F8)
                ApriGruppo();
        }
    }
    return TRibbonForm::eventFilter(Oggetto, Event);
}

// ---------------------------------------------------------------------------------------------
// Unit routines

void CreateMainForm() {
    // A second call keeps the existing window.
    if (MainForm)
        return;
    MainForm = new TMainForm();
    MainForm->setWindowTitle(QString());
}

void FreeMainForm() {
    // Deleting a null pointer has no effect, so a repeated call does nothing. The pointer is
    // cleared afterwards so that the routines below find no window.
    delete MainForm;
    MainForm = nullptr;
}

void AggiornaLookupMainForm() {
    if (MainForm)
        MainForm->AggiornaLookupAnagraficaDichiarante();
}

bool RicaricaAlberoQuadri() {
    // False when there is no window, as well as when the tree could not be loaded.
    return MainForm && MainForm->CaricaAlberoQuadri();
}

// Adds a button for other units, which may pass a null Bar to get the "Avanzate" group.
// AddBarButton takes its flags in another order than this function does: enabled, small, then no
// separator, with the hint last.
TBarItem* AddMainFormButton(TRibbonToolbar* Bar, const QString& Caption, qint32 Comando, const QString& Hint,
                            int ImageIndex, bool SenzaSeparatore, bool Abilitato, bool Piccolo,
                            quint8 GlyphLayout) {
    if (!Bar && MainForm)
        Bar = MainForm->BarAvanzate;
    return AddBarButton(Bar, Caption, Comando, ImageIndex, Abilitato, Piccolo, SenzaSeparatore, GlyphLayout,
                        Hint);
}
