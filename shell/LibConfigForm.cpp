/*
 * Shows the program's settings in one dialog, building most of the editors from the table that
 * Impostazioni() returns. The constructor makes the pages and their grids, CreaControlli then
 * places one control for each entry that has one, and FormShow copies the stored values into the
 * controls. What the controls show at that moment is kept in FMostrati, against which Modificata
 * later finds changes. Values travel back through ApplicaControlli, and SalvaImpostazioni stores
 * them when the user leaves by "Salva ed esci". Controls are found by object name, so the names in
 * the table and those given here must agree. The backup, restore and connection buttons act at
 * once, apart from that save.
 */
#include "shell/LibConfigForm.h"

#include "database/backup/LibBackup.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibWaitForm.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"
#include "shell/LibAccountsManagerForm.h"
#include "shell/LibBackupGiornaliero.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibLoginSQLForm.h"
#include "shell/LibMenuComune.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The restore of the current database from a server backup, behind the wait window; said once done.
bool RipristinaDatabase(const QString& NomeFile) {
    const QString Database = GetNomeDatabase();
    TWaitForm* Attesa = CreateWaitForm(QStringLiteral("Ripristino del database: ") + Database);
    SetTextWaitForm(Attesa, 2, QStringLiteral("Nome file di backup: ") + NomeFile);
    // The restored database is connected again before the restore is said: its data are in use.
    const bool Ok = RestoreDatabase(Database, NomeFile,
                                    {QStringLiteral("Ripristino del database (") + Database + QStringLiteral(") eseguito."),
                                     QStringLiteral("I dati ripristinati sono già in uso.")});
    // The wait window is closed before the result is returned, on failure as on success.
    FreeWaitForm(Attesa);
    return Ok;
}

// The object name is set along with the text because the window finds its widgets by name. The
// parent owns the button, so nobody has to delete it.
QPushButton* NuovoPulsante(const QString& Nome, const QString& Testo, QWidget* Parent) {
    auto* b = new QPushButton(Testo, Parent);
    b->setObjectName(Nome);
    return b;
}

// The table also holds settings with nothing to show. Each loop over it asks this first: without
// the test CreaControlli would reach its common steps with no widget made, and the other loops
// would look for a control that was not created.
bool HaControllo(const TImpostazione& Impostazione) {
    return Impostazione.Controllo.Forma != TFormaControllo::Nessuno;
}

} // namespace

// The order matters here: pages and group boxes first, with their names and grids, then
// CreaControlli, which looks them up, then the signals. No stored value is read into the controls
// yet; FormShow does that and has to be called before the window runs.
TConfigForm::TConfigForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("Impostazioni"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* Principale = new QVBoxLayout(this);

    // The bar: level buttons and the one action.
    auto* Barra = new QHBoxLayout;
    auto* Selezione = new QGroupBox(QStringLiteral("Selezione"), this);
    auto* LayoutSelezione = new QHBoxLayout(Selezione);
    ButtonGenerale = NuovoPulsante(QStringLiteral("ButtonGenerale"), QStringLiteral("Generale"), Selezione);
    ButtonUtente = NuovoPulsante(QStringLiteral("ButtonUtente"), QStringLiteral("Utente"), Selezione);
    ButtonApplicazione =
        NuovoPulsante(QStringLiteral("ButtonApplicazione"), QStringLiteral("Applicazione"), Selezione);
    ButtonUtenteApplicazione = NuovoPulsante(QStringLiteral("ButtonUtenteApplicazione"),
                                             QStringLiteral("Applicazione utente"), Selezione);
    // Checkable, so that the pressed button tells which level is open; MostraLivello keeps exactly
    // one of them down.
    for (QPushButton* b : {ButtonGenerale, ButtonUtente, ButtonApplicazione, ButtonUtenteApplicazione}) {
        b->setCheckable(true);
        LayoutSelezione->addWidget(b);
    }
    // Only the F24 model has settings of the application level: elsewhere the level would be empty.
    ButtonApplicazione->setHidden(PrgConf.AppInfo.Sigla != QLatin1String("F24"));
    auto* Azioni = new QGroupBox(QStringLiteral("Azioni"), this);
    auto* LayoutAzioni = new QHBoxLayout(Azioni);
    ButtonEsci = NuovoPulsante(QStringLiteral("ButtonEsci"), QStringLiteral("Salva ed esci"), Azioni);
    LayoutAzioni->addWidget(ButtonEsci);
    Barra->addWidget(Selezione);
    Barra->addWidget(Azioni);
    Barra->addStretch();
    Principale->addLayout(Barra);

    LabelHeader = new QLabel(this);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    LabelHeader->setAlignment(Qt::AlignCenter);
    Principale->addWidget(LabelHeader);

    PageControlImpostazioni = new QTabWidget(this);
    PageControlImpostazioni->setObjectName(QStringLiteral("PageControlImpostazioni"));
    Principale->addWidget(PageControlImpostazioni);
    // The tab widget becomes the owner of the page. The object name given here is what a setting's
    // Contenitore must hold for its control to land on the page.
    auto NuovaPagina = [this](const QString& Nome, const QString& Titolo) {
        auto* p = new QWidget;
        p->setObjectName(Nome);
        PageControlImpostazioni->addTab(p, Titolo);
        return p;
    };

    // The pages; the settings' controls take their places in their grids (CreaControlli).
    TabGenerale = NuovaPagina(QStringLiteral("TabGenerale"), QStringLiteral("Generale"));
    {
        // No button to enable the mapping of network drives: this system has no drive letters.
        auto* l = new QGridLayout(TabGenerale);
        // Under the row of the tax code of who prepares the returns (row 6).
        l->setRowStretch(7, 1);
    }

    TabBackup = NuovaPagina(QStringLiteral("TabBackup"), QStringLiteral("Backup e ripristino"));
    {
        // The fixed widgets take rows 3, 6 and 7 of a grid that the settings' controls share. A
        // setting placed on this page needs a row apart from these, or two widgets would overlap
        // in the same cell.
        auto* l = new QGridLayout(TabBackup);
        LabelPathBackup = new QLabel(TabBackup);
        LabelPathBackup->setObjectName(QStringLiteral("LabelPathBackup"));
        l->addWidget(LabelPathBackup, 3, 0, 1, 4);
        auto* Supplementari = new QGroupBox(
            QStringLiteral("Percorsi supplementari di backup (Lato server; Es. /mnt/backup)"), TabBackup);
        Supplementari->setObjectName(QStringLiteral("GruppoBackupSupplementari"));
        // Created with the box as parent, the grid becomes the box's layout, which is where
        // CreaControlli looks for it. The variable is not needed afterwards.
        new QGridLayout(Supplementari);
        l->addWidget(Supplementari, 6, 0, 1, 4);
        ButtonBackupOra =
            NuovoPulsante(QStringLiteral("ButtonBackupOra"), QStringLiteral("Esegui backup ora"), TabBackup);
        ButtonRestoreBackup = NuovoPulsante(QStringLiteral("ButtonRestoreBackup"),
                                            QStringLiteral("Ripristina database"), TabBackup);
        l->addWidget(ButtonBackupOra, 7, 0);
        l->addWidget(ButtonRestoreBackup, 7, 1);
        l->setRowStretch(8, 1);
    }

    TabConnessione = NuovaPagina(QStringLiteral("TabConnessione"), QStringLiteral("Connessione database"));
    {
        // A vertical layout, unlike the grids of the other pages: a setting cannot name this page
        // as its container, since CreaControlli needs a grid there.
        auto* l = new QVBoxLayout(TabConnessione);
        ButtonLoginSQL =
            NuovoPulsante(QStringLiteral("ButtonLoginSQL"),
                          QStringLiteral("Modifica parametri di connessione al database"), TabConnessione);
        LabelServer = new QLabel(TabConnessione);
        LabelServer->setObjectName(QStringLiteral("LabelServer"));
        LabelDatabase = new QLabel(TabConnessione);
        LabelDatabase->setObjectName(QStringLiteral("LabelDatabase"));
        ButtonAccounts =
            NuovoPulsante(QStringLiteral("ButtonAccounts"), QStringLiteral("Account"), TabConnessione);
        ButtonSelezioneDatabase = NuovoPulsante(QStringLiteral("ButtonSelezioneDatabase"),
                                                QStringLiteral("Selezione database"), TabConnessione);
        l->addWidget(ButtonLoginSQL);
        l->addWidget(ButtonSelezioneDatabase);
        l->addWidget(
            new QLabel(QStringLiteral("Informazioni sulla connessione attualmente in uso"), TabConnessione));
        l->addWidget(LabelServer);
        l->addWidget(LabelDatabase);
        l->addWidget(ButtonAccounts);
        l->addStretch();
    }

    TabServiziOnline = NuovaPagina(QStringLiteral("TabServiziOnline"), QStringLiteral("Servizi online"));
    {
        // The page itself is a vertical list of groups; settings go into the grid of a group
        // inside it, not straight onto the page.
        auto* l = new QVBoxLayout(TabServiziOnline);
        auto* AliquoteImu = new QGroupBox(QStringLiteral("Servizio aliquote IMU"), TabServiziOnline);
        AliquoteImu->setObjectName(QStringLiteral("GruppoAliquoteImu"));
        new QGridLayout(AliquoteImu);
        l->addWidget(AliquoteImu);
        l->addStretch();
    }

    TabUtente = NuovaPagina(QStringLiteral("TabUtente"), QStringLiteral("Utente"));
    new QGridLayout(TabUtente);

    // The application level's only page, for the F24 model.
    TabF24 = NuovaPagina(QStringLiteral("TabF24"), QStringLiteral("F24"));
    (new QGridLayout(TabF24))->setRowStretch(7, 1);

    TabApplicazioneUtente =
        NuovaPagina(QStringLiteral("TabApplicazioneUtente"), QStringLiteral("Applicazione - Utente"));
    {
        auto* l = new QGridLayout(TabApplicazioneUtente);
        // The buttons beside the folder editors of rows 1 and 2.
        auto Pulsanti = [&](int Riga, const QString& Nome, QPushButton*& Modifica, QPushButton*& Originale) {
            // The column numbers assume that the folder editor of the same row ends before column
            // 2: caption in column 0, editor in column 1, then these two buttons. The name is
            // completed from Nome, for example "ButtonModificaPath" and "Documenti".
            Modifica = NuovoPulsante(QStringLiteral("ButtonModificaPath") + Nome, QStringLiteral("Modifica"),
                                     TabApplicazioneUtente);
            Originale = NuovoPulsante(QStringLiteral("ButtonPercorsoPath") + Nome,
                                      QStringLiteral("Percorso originale"), TabApplicazioneUtente);
            l->addWidget(Modifica, Riga, 2);
            l->addWidget(Originale, Riga, 3);
        };
        Pulsanti(1, QStringLiteral("Documenti"), ButtonModificaPathDocumenti, ButtonPercorsoPathDocumenti);
        Pulsanti(2, QStringLiteral("Telematici"), ButtonModificaPathTelematici, ButtonPercorsoPathTelematici);
        l->setRowStretch(3, 1);
    }
    // Not before this point: every container must already exist with its grid. The buttons
    // connected below do not depend on the settings' controls until they are clicked.
    CreaControlli();

    connect(ButtonGenerale, &QPushButton::clicked, this, &TConfigForm::ButtonGeneraleClick);
    connect(ButtonUtente, &QPushButton::clicked, this, &TConfigForm::ButtonUtenteClick);
    connect(ButtonApplicazione, &QPushButton::clicked, this, &TConfigForm::ButtonApplicazioneClick);
    connect(ButtonUtenteApplicazione, &QPushButton::clicked, this,
            &TConfigForm::ButtonUtenteApplicazioneClick);
    connect(ButtonEsci, &QPushButton::clicked, this, &TConfigForm::ButtonEsciClick);
    connect(ButtonBackupOra, &QPushButton::clicked, this, &TConfigForm::ButtonBackupOraClick);
    connect(ButtonRestoreBackup, &QPushButton::clicked, this, &TConfigForm::ButtonRestoreBackupClick);
    connect(ButtonLoginSQL, &QPushButton::clicked, this, &TConfigForm::ButtonLoginSQLClick);
    connect(ButtonAccounts, &QPushButton::clicked, this, &TConfigForm::ButtonAccountsClick);
    // The office's other databases, as the common menu opens them.
    connect(ButtonSelezioneDatabase, &QPushButton::clicked, this, [] { EseguiComandoMenuComune(9206); });
    connect(ButtonModificaPathDocumenti, &QPushButton::clicked, this,
            &TConfigForm::ButtonModificaPathDocumentiClick);
    connect(ButtonPercorsoPathDocumenti, &QPushButton::clicked, this,
            &TConfigForm::ButtonPercorsoPathDocumentiClick);
    connect(ButtonModificaPathTelematici, &QPushButton::clicked, this,
            &TConfigForm::ButtonModificaPathTelematiciClick);
    connect(ButtonPercorsoPathTelematici, &QPushButton::clicked, this,
            &TConfigForm::ButtonPercorsoPathTelematiciClick);
}

// Goes through the table once to create and place the controls, and notes which of them depend on
// a tick. A second pass makes those links, when each box can be found whatever its position in the
// table.
void TConfigForm::CreaControlli() {
    // The controls and labels that a tick enables, by the name of the box that ticks.
    QList<QPair<QString, QList<QWidget*>>> abilitati;
    for (const TImpostazione& d : Impostazioni()) {
        const TControlloImpostazione& c = d.Controllo;
        if (!HaControllo(d))
            continue;
        // The container is searched by name at any depth, so a group box inside a page serves as
        // well as a page. Neither the search nor the cast is checked: a new entry must name an
        // existing container whose layout is a grid.
        QWidget* contenitore = findChild<QWidget*>(c.Contenitore);
        auto* griglia = qobject_cast<QGridLayout*>(contenitore->layout());
        // Collects the captions and the control of this setting, so that a tick can grey them out
        // together.
        QList<QWidget*> parti;
        auto etichetta = [&](const QString& Testo) {
            auto* l = new QLabel(Testo, contenitore);
            parti << l;
            return l;
        };
        // Local copies, because a caption moves the control from the cell the table gives: one row
        // down for a memo, one column right for a single-line editor.
        int riga = c.Riga;
        int colonna = c.Colonna;
        QWidget* w = nullptr;
        switch (c.Forma) {
        case TFormaControllo::Casella:
            w = new QCheckBox(c.Didascalia, contenitore);
            break;
        // A yes/no setting shown as two radio buttons. The one for "true" goes on as the setting's
        // control and is placed below at its row; the one for "false" is placed here, a row
        // further down. With Riga 2 they stand in rows 2 and 3. The button group keeps them
        // exclusive of each other and apart from other pairs in the same container.
        case TFormaControllo::Scelta: {
            auto* vero = new QRadioButton(c.Didascalia, contenitore);
            auto* falso = new QRadioButton(c.DidascaliaFalso, contenitore);
            falso->setObjectName(c.NomeFalso);
            auto* coppia = new QButtonGroup(contenitore);
            coppia->addButton(vero);
            coppia->addButton(falso);
            griglia->addWidget(falso, riga + 1, colonna, 1, c.Colonne);
            w = vero;
            break;
        }
        case TFormaControllo::Memo:
            // The caption takes the whole width and the row then advances, so with Riga 4 the
            // caption is in row 4 and the memo in row 5.
            griglia->addWidget(etichetta(c.Didascalia), riga++, colonna, 1, c.Colonne);
            w = new QPlainTextEdit(contenitore);
            break;
        case TFormaControllo::Numero:
        case TFormaControllo::Riga:
        case TFormaControllo::Cartella:
        case TFormaControllo::Data:
            // With a caption the editor shifts by one column: for Colonna 0 the caption is in
            // column 0 and the editor in column 1. Without one the editor starts at Colonna
            // itself.
            if (!c.Didascalia.isEmpty())
                griglia->addWidget(etichetta(c.Didascalia), riga, colonna++);
            if (c.Forma == TFormaControllo::Numero) {
                auto* spin = new QSpinBox(contenitore);
                // The range comes before the value: a new QSpinBox accepts 0 to 99, so a default
                // of 365 set first would be cut to 99.
                spin->setRange(c.Minimo, c.Massimo);
                spin->setValue(d.Predefinito.toInt());
                w = spin;
            } else if (c.Forma == TFormaControllo::Data) {
                auto* data = new QDateEdit(contenitore);
                data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
                w = data;
            } else {
                auto* editor = new QLineEdit(contenitore);
                // A folder cannot be typed, only picked or reset through the buttons beside it;
                // code can still change the text of a read-only editor.
                editor->setReadOnly(c.Forma == TFormaControllo::Cartella);
                if (c.Segreto)
                    editor->setEchoMode(QLineEdit::Password);
                w = editor;
            }
            break;
        case TFormaControllo::Nessuno:
            break;
        }
        // The common part for all forms. The name given here is the key by which
        // MostraImpostazione and ValoreControllo find the control again.
        w->setObjectName(c.Nome);
        w->setToolTip(c.Suggerimento);
        w->setEnabled(!c.SoloLettura);
        griglia->addWidget(w, riga, colonna, 1, c.Colonne);
        parti << w;
        // The text that follows the control, such as a unit, goes in the first column after it: an
        // editor in column 1 that spans 2 columns has it in column 3. It is added to the parts
        // too, so it greys out with the control.
        if (!c.Dopo.isEmpty())
            griglia->addWidget(etichetta(c.Dopo), riga, colonna + c.Colonne);
        if (!c.AbilitataDa.isEmpty())
            abilitati.append({c.AbilitataDa, parti});
        if (c.Immediata) {
            // Only a choice takes effect at once in this window: the radio button of "true" tells.
            auto* scelta = qobject_cast<QAbstractButton*>(w);
            // The entry is captured by reference and used whenever the button is toggled, so the
            // table must stay in place as long as the window lives. The signal also comes when
            // FormShow changes the button, and then the value just read is set again.
            connect(scelta, &QAbstractButton::toggled, this, [this, &d] { d.Imposta(ValoreControllo(d)); });
        }
    }
    // Once every control exists: a box may be declared after what it enables.
    for (const auto& [nome, parti] : abilitati) {
        // The name must be that of a check box or a radio button created above; a setting with
        // another form has no tick to follow.
        auto* interruttore = findChild<QAbstractButton*>(nome);
        // The list is captured by copy, since the local one is gone when the signal arrives. The
        // widgets themselves belong to the window.
        auto abilita = [parti](bool Attivo) {
            for (QWidget* p : parti)
                p->setEnabled(Attivo);
        };
        connect(interruttore, &QAbstractButton::toggled, this, abilita);
        // Applied once by hand, because toggled comes only on a change: a box that starts unticked
        // and stays so would otherwise leave its dependants enabled.
        abilita(interruttore->isChecked());
    }
}

// Stored value to control, the reverse of ValoreControllo: the two switches must treat each form
// alike, or a setting would change merely by being shown and saved.
void TConfigForm::MostraImpostazione(const TImpostazione& d) {
    const TControlloImpostazione& c = d.Controllo;
    const QVariant valore = d.Valore();
    switch (c.Forma) {
    case TFormaControllo::Casella:
        Controllo<QCheckBox>(c.Nome)->setChecked(valore.toBool());
        break;
    case TFormaControllo::Scelta:
        // Checks the button that matches the value instead of unchecking the other: in an
        // exclusive group the checked button cannot be cleared directly, it gives way when its
        // partner is checked.
        Controllo<QRadioButton>(valore.toBool() ? c.Nome : c.NomeFalso)->setChecked(true);
        break;
    case TFormaControllo::Numero:
        Controllo<QSpinBox>(c.Nome)->setValue(valore.toInt());
        break;
    case TFormaControllo::Riga:
    case TFormaControllo::Cartella:
        Controllo<QLineEdit>(c.Nome)->setText(valore.toString());
        break;
    case TFormaControllo::Memo:
        Controllo<QPlainTextEdit>(c.Nome)->setPlainText(valore.toString());
        break;
    case TFormaControllo::Data:
        // QDateEdit ignores an invalid date and keeps the one it had, so an unreadable text does
        // not leave the editor empty.
        Controllo<QDateEdit>(c.Nome)->setDate(TestoInData(valore.toString()));
        break;
    case TFormaControllo::Nessuno:
        break;
    }
}

// Reads the control without touching the setting. The type follows the form: bool, int or text,
// with dates turned back into text by FormatoData.
QVariant TConfigForm::ValoreControllo(const TImpostazione& d) const {
    const TControlloImpostazione& c = d.Controllo;
    switch (c.Forma) {
    case TFormaControllo::Casella:
        return Controllo<QCheckBox>(c.Nome)->isChecked();
    case TFormaControllo::Scelta:
        // The "true" button alone is enough, as its partner holds the opposite state.
        return Controllo<QRadioButton>(c.Nome)->isChecked();
    case TFormaControllo::Numero:
        return Controllo<QSpinBox>(c.Nome)->value();
    case TFormaControllo::Riga:
    case TFormaControllo::Cartella:
        return Controllo<QLineEdit>(c.Nome)->text();
    case TFormaControllo::Memo:
        return Controllo<QPlainTextEdit>(c.Nome)->toPlainText();
    case TFormaControllo::Data:
        return FormatoData(Controllo<QDateEdit>(c.Nome)->date());
    case TFormaControllo::Nessuno:
        break;
    }
    // With no control to ask, the stored value stands for the answer, so applying it changes
    // nothing.
    return d.Valore();
}

// Passes to Imposta the settings that Quali accepts, leaving out those without a control and the
// read-only ones. Saving is a separate step: ButtonEsciClick calls SalvaImpostazioni after this,
// ButtonBackupOraClick does not.
void TConfigForm::ApplicaControlli(const std::function<bool(const TImpostazione&)>& Quali) {
    for (const TImpostazione& d : Impostazioni()) {
        if (!HaControllo(d) || d.Controllo.SoloLettura || !Quali(d))
            continue;
        // A folder or a path counts without the blanks around it, in the editor too; a password
        // is taken as typed.
        auto* editor = d.Controllo.Segreto ? nullptr : Controllo<QLineEdit>(d.Controllo.Nome);
        if (editor)
            editor->setText(editor->text().trimmed());
        d.Imposta(ValoreControllo(d));
    }
}

// Fills the window, so it runs after construction and before the dialog is opened. A missing or
// invalid F24 date is first replaced with today plus GiorniDaConsiderare: with 30 days, 10 March
// gives 9 April. Coming before the controls are read, the replacement is not taken for a change by
// the user.
void TConfigForm::FormShow() {
    auto& F = PrgConf.Impostazioni.Applicazione.F24;
    if (!IsValidDateStr(F.DataDaConsiderare))
        F.DataDaConsiderare = FormatoData(Oggi().addDays(F.GiorniDaConsiderare));
    // What the window shows at first is what a change is measured against: a control may show a
    // stored value that lies outside its range as the nearest one it can take.
    FMostrati.clear();
    for (const TImpostazione& d : Impostazioni())
        if (HaControllo(d)) {
            MostraImpostazione(d);
            // Read back from the control, not from the setting. With a range of 1 to 365 a stored
            // 500 shows as 365; 365 is what gets noted, and closing the window untouched asks
            // nothing.
            FMostrati.insert(d.Identificativo, ValoreMostrato(d));
        }

    LabelPathBackup->setText(QStringLiteral("Percorso di backup predefinito: ") + GetDirectoryBackup());
    // The window also opens without a database session; the name is then left empty instead of
    // being asked for.
    const QString Database = EsisteSessioneDB() ? GetNomeDatabase() : QString();
    Controllo<QRadioButton>(QStringLiteral("RadioButtonBackupPredefinito"))
        ->setText(QStringLiteral("Solo database predefinito (") + Database + u')');
    LabelServer->setText(QStringLiteral("Nome server: ") +
                         (EsisteSessioneDB() ? UniDB->Server() : QString()));
    LabelDatabase->setText(QStringLiteral("Nome database: ") + Database);

    // The general level is always the first shown. It must come before the backup page is
    // selected, because MostraLivello hides all tabs and then picks the first of its own.
    ButtonGeneraleClick();
    // The caller can ask for the backup page directly with command 1; the cursor then goes to the
    // first extra folder's days, if that editor is enabled.
    if (FComando == 1) {
        PageControlImpostazioni->setCurrentWidget(TabBackup);
        auto* giorni = Controllo<QSpinBox>(QStringLiteral("EditGiorniBackupSupp1"));
        if (giorni->isEnabled())
            giorni->setFocus();
    }
}

// Switches level by hiding every tab and showing again only those listed. Pagine needs at least
// one page, since its first becomes the current one, and each must already be a tab.
void TConfigForm::MostraLivello(QPushButton* Pulsante, const QString& Intestazione,
                                const QList<QWidget*>& Pagine) {
    // Painting is held while the tabs go and come back, so the steps in between are not seen.
    setUpdatesEnabled(false);
    for (int i = 0; i < PageControlImpostazioni->count(); ++i)
        PageControlImpostazioni->setTabVisible(i, false);
    // Also needed for the clicked button: a checkable button flips by itself, so a second click on
    // the open level would leave it raised.
    for (QPushButton* b : {ButtonGenerale, ButtonUtente, ButtonApplicazione, ButtonUtenteApplicazione})
        b->setChecked(b == Pulsante);
    LabelHeader->setText(Intestazione);
    for (QWidget* p : Pagine)
        PageControlImpostazioni->setTabVisible(PageControlImpostazioni->indexOf(p), true);
    PageControlImpostazioni->setCurrentWidget(Pagine.front());
    setUpdatesEnabled(true);
}

void TConfigForm::ButtonGeneraleClick() {
    MostraLivello(ButtonGenerale,
                  QStringLiteral("Impostazioni valide per tutte le applicazioni e per tutti gli utenti"),
                  {TabGenerale, TabBackup, TabConnessione, TabServiziOnline});
}

void TConfigForm::ButtonUtenteClick() {
    MostraLivello(ButtonUtente,
                  QStringLiteral("Impostazioni valide per l'utente (") + PrgConf.AppInfo.UserName + u')',
                  {TabUtente});
}

void TConfigForm::ButtonApplicazioneClick() {
    const QString Intestazione =
        QStringLiteral("Impostazioni valide per l'applicazione (") + PrgConf.AppInfo.Titolo + u')';
    MostraLivello(ButtonApplicazione, Intestazione, {TabF24});
}

void TConfigForm::ButtonUtenteApplicazioneClick() {
    MostraLivello(ButtonUtenteApplicazione,
                  QStringLiteral("Impostazioni valide per l'applicazione e l'utente (") +
                      PrgConf.AppInfo.Titolo + QStringLiteral(" * ") + PrgConf.AppInfo.UserName + u')',
                  {TabApplicazioneUtente});
}

// Compares the controls with what FormShow noted, not with the stored settings. Read-only entries
// are left out, as ApplicaControlli never writes them. A value typed and then put back counts as
// no change.
bool TConfigForm::Modificata() const {
    for (const TImpostazione& d : Impostazioni()) {
        if (!HaControllo(d) || d.Controllo.SoloLettura)
            continue;
        if (ValoreMostrato(d) != FMostrati.value(d.Identificativo))
            return true;
    }
    return false;
}

// The form in which values are both noted and compared: "/mnt/backup " and "/mnt/backup" are equal
// here, while a password differs by a single blank.
QVariant TConfigForm::ValoreMostrato(const TImpostazione& d) const {
    const QVariant v = ValoreControllo(d);
    // Blanks around a folder or a path are dropped on saving: they change nothing.
    return v.typeId() == QMetaType::QString && !d.Controllo.Segreto ? QVariant(v.toString().trimmed()) : v;
}

// QDialog comes here for Esc and for the close box alike, so both get the question. Without
// changes the window closes at once.
void TConfigForm::reject() {
    // Closing the window otherwise than by "Salva ed esci" would drop the changes unseen.
    if (Modificata()) {
        const int r =
            ViewQueryMessaggioStr(QStringLiteral("Salvare le impostazioni modificate prima di uscire?"), {},
                                  mtConfirmation, {mbYes, mbNo, mbCancel}, mbCancel);
        if (r == mrYes) {
            // The save decides what follows: it closes the window itself, or leaves it open if the
            // database refuses.
            ButtonEsciClick();
            return;
        }
        // A question closed without an answer keeps the window, as "Annulla" does.
        if (r != mrNo)
            return;
    }
    QDialog::reject();
}

// The settings table is checked before anything is applied, so when it is missing the settings
// keep their values and the window closes after the message.
void TConfigForm::ButtonEsciClick() {
    if (!EsisteTabellaImpostazioni()) {
        ViewMessaggioStr(QStringLiteral("File tabella: ") + QLatin1String(TabellaImpostazioni) +
                             QStringLiteral(" non trovato"),
                         {}, mtInformation);
        // The base class is called directly: this window's own reject would find the changes still
        // there, ask again and, on "yes", come back here.
        QDialog::reject();
        return;
    }
    ApplicaControlli([](const TImpostazione&) { return true; });
    // A save the database refused has been said: the window stays, with what was typed, to be saved
    // again.
    if (!SalvaImpostazioni())
        return;
    accept();
}

// Applies just the settings that concern the backup; the other pages keep their pending edits.
// FMostrati is not renewed, so what was changed here still raises the question on closing.
void TConfigForm::ButtonBackupOraClick() {
    // The backup runs with the choice of databases and the extra folders as the window shows them.
    ApplicaControlli([](const TImpostazione& d) {
        return d.Identificativo == QLatin1String("BackupDiTuttiIDatabase") ||
               d.Controllo.Contenitore == QLatin1String("GruppoBackupSupplementari");
    });
    // The message appears only on success; nothing is said here about a failed backup.
    if (EseguiBackupGiornaliero(1))
        ViewMessaggio({QStringLiteral("Backup eseguito nella cartella ") + GetDirectoryBackup()}, {},
                      mtInformation);
}

// Each step can stop the restore before any data are replaced: other connections, no file chosen,
// a file that does not pass the check, a refused confirmation, a failed preliminary backup.
// RipristinaDatabase comes last for that reason.
void TConfigForm::ButtonRestoreBackupClick() {
    // A database others work on cannot be replaced: that is said before anything is asked.
    if (AltreConnessioniEsistenti())
        return;
    // Where the backups are written, showing only the program's backup files.
    const QString NomeFile =
        GetSelFileFilter(QStringLiteral("File di backup|backup_*.bak"),
                         QStringLiteral("selezione file di backup"), GetDirectoryBackup());
    if (NomeFile.isEmpty())
        return;
    // The file is checked before the confirmation, so the user is not asked to accept a restore
    // that could not take place. An empty Motivo means that the file passed.
    const QString Database = GetNomeDatabase();
    if (const TFileBackupNonValido NonValido = MotivoFileBackupNonValido(NomeFile);
        !NonValido.Motivo.isEmpty()) {
        // A file cut short or damaged is a fault to be told as one; a name is only the wrong choice.
        if (NonValido.Illeggibile)
            ViewMessaggio({QStringLiteral("Il file di backup è incompleto o danneggiato: il database non può "
                                          "esserne ripristinato."),
                           QStringLiteral("Nome file di backup: ") + NomeFile, NonValido.Motivo},
                          {}, mtError);
        else
            ViewMessaggio({QStringLiteral("Nome file di backup non valido."),
                           QStringLiteral("Nome database: ") + Database,
                           QStringLiteral("Nome file di backup: ") + NomeFile, NonValido.Motivo},
                          {}, mtInformation);
        return;
    }
    // The confirmation defaults to "no" because it replaces all the data; the offer of a backup
    // that follows defaults to "yes". If that backup is accepted but fails, the restore is
    // abandoned with the present data intact.
    if (ViewQueryMessaggioRighe(
            {QStringLiteral("Attenzione: tutti i dati contenuti nel database (") + Database + u')',
             QStringLiteral("verranno sostituiti con i dati presenti nel file di backup (") + NomeFile + u')',
             QStringLiteral("Procedere con il ripristino del database?")},
            {}, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    if (ViewQueryMessaggioStr(QStringLiteral("Effettuare un backup del database (") + Database +
                                  QStringLiteral(") prima di procedere?"),
                              {}, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes &&
        !EseguiBackupGiornaliero(1))
        return;
    RipristinaDatabase(NomeFile);
}

// True means that the restore must not go on, and the reason has been reported. The list is
// expected to include this very session, so one entry counts as nobody else.
bool TConfigForm::AltreConnessioniEsistenti() {
    try {
        const auto Connessioni = GetListaUtentiRimasti();
        QString Elenco;
        for (const auto& c : Connessioni) {
            // Computer and program must both match, whatever the case of the letters. With PC1
            // running this window and PC2 connected, only PC2 is listed; with two sessions from
            // PC1 the list stays empty although there are two connections, the case handled below.
            const bool Questa = c.HostName.compare(PrgConf.AppInfo.NomeComputer, Qt::CaseInsensitive) == 0 &&
                                c.ProgramName.compare(PrgConf.AppInfo.ExeName, Qt::CaseInsensitive) == 0;
            if (!Questa)
                Elenco += c.HostName + QStringLiteral(" * ") + c.ProgramName + QLatin1String(CRLF);
        }
        if (Connessioni.size() <= 1)
            return false;
        // Only this program of this workstation: another of its sessions holds the database.
        if (Elenco.isEmpty())
            Elenco = PrgConf.AppInfo.NomeComputer + QStringLiteral(" * ") + PrgConf.AppInfo.ExeName +
                     QStringLiteral(" (un'altra sessione di questa postazione)") + QLatin1String(CRLF);
        ViewMessaggio({QStringLiteral("Impossibile ripristinare il database (") + GetNomeDatabase() +
                           QStringLiteral(") mentre altre postazioni vi sono collegate al server ") +
                           PrgConf.DBParams.Server + u':',
                       QString(), QStringLiteral("Nome computer * Applicazione") + QLatin1String(CRLF) + Elenco,
                       QStringLiteral("Chiudere il programma sulle altre postazioni e ripetere il ripristino.")},
                      {}, mtWarning);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AltreConnessioniEsistenti"));
        // If the connections cannot be read the answer is still "others exist": not knowing blocks
        // the restore.
        return true;
    }
}

void TConfigForm::ButtonLoginSQLClick() {
    // Works on a copy, so giving up the login or failing to save leaves the parameters in use as
    // they were. The message comes only after both steps succeed.
    TDBParams Params = PrgConf.DBParams;
    if (LoginSQLServer(Params) && SalvaParametriDatabase(Params))
        ViewMessaggioStr(
            QStringLiteral(
                "Per rendere effettive le impostazioni, è necessario uscire e rientrare nel programma"),
            {}, mtInformation);
}

void TConfigForm::ButtonAccountsClick() {
    OpenAccountsManagerForm(false);
}


// Changes only the text of the editor; the setting follows when the window is saved. An empty
// answer from the folder selection leaves the present folder.
void TConfigForm::ModificaCartella(const QString& Editor) {
    auto* editor = Controllo<QLineEdit>(Editor);
    const QString Scelta = GetSelDirectory(editor->text(), QStringLiteral("Selezione directory"));
    if (!Scelta.isEmpty() && Scelta.compare(editor->text(), Qt::CaseInsensitive) != 0)
        editor->setText(Scelta);
}

void TConfigForm::ButtonModificaPathDocumentiClick() {
    ModificaCartella(QStringLiteral("EditPathDocumenti"));
}
void TConfigForm::ButtonPercorsoPathDocumentiClick() {
    // Only the editor goes back to the default folder, so leaving without saving keeps the stored
    // one.
    Controllo<QLineEdit>(QStringLiteral("EditPathDocumenti"))->setText(GetPathDocumentiPredefinito());
}
void TConfigForm::ButtonModificaPathTelematiciClick() {
    ModificaCartella(QStringLiteral("EditPathTelematici"));
}
void TConfigForm::ButtonPercorsoPathTelematiciClick() {
    Controllo<QLineEdit>(QStringLiteral("EditPathTelematici"))->setText(GetPathTelematiciPredefinito());
}

// FComando is set before FormShow, which reads it to choose the first page, and FormShow runs
// before the dialog opens so that the controls are already filled. An exception from any of these
// steps is reported here and does not reach the caller.
void OpenConfigForm(int Comando) {
    try {
        TConfigForm Form;
        Form.FComando = Comando;
        Form.FormShow();
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenConfigForm"));
    }
}
