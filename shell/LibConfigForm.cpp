#include "shell/LibConfigForm.h"

#include "database/backup/LibBackup.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCartelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibVer.h"
#include "framework/LibWaitForm.h"
#include "shell/LibBackupGiornaliero.h"
#include "shell/LibAccountsManagerForm.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibLoginSQLForm.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"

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

// The office's XBRL balance database, backed up beside the current one.
const QString NomeDatabaseBilancio = QStringLiteral("Bilanci_XBRL");

// The restore of the current database from a server backup, behind the wait window.
bool RipristinaDatabase(const QString& NomeFile) {
    const QString Database = GetNomeDatabase();
    TWaitForm* Attesa = CreateWaitForm(QStringLiteral("Restore del database: ") + Database);
    SetTextWaitForm(Attesa, 2, QStringLiteral("Nome file di backup: ") + NomeFile);
    const bool Ok = RestoreDatabase(Database, NomeFile);
    FreeWaitForm(Attesa);
    return Ok;
}

QCheckBox* NuovaCasella(const QString& Nome, const QString& Testo, QWidget* Parent) {
    auto* c = new QCheckBox(Testo, Parent);
    c->setObjectName(Nome);
    return c;
}

QPushButton* NuovoPulsante(const QString& Nome, const QString& Testo, QWidget* Parent) {
    auto* b = new QPushButton(Testo, Parent);
    b->setObjectName(Nome);
    return b;
}

QSpinBox* NuovoSpin(const QString& Nome, int Minimo, int Massimo, QWidget* Parent) {
    auto* s = new QSpinBox(Parent);
    s->setObjectName(Nome);
    s->setRange(Minimo, Massimo);
    return s;
}

QString ConNumero(const char* Nome, int n) {
    return QLatin1String(Nome) + QString::number(n);
}

} // namespace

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
                                             QStringLiteral("Applicazione  utente"), Selezione);
    for (QPushButton* b : {ButtonGenerale, ButtonUtente, ButtonApplicazione, ButtonUtenteApplicazione}) {
        b->setCheckable(true);
        LayoutSelezione->addWidget(b);
    }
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
    auto NuovaPagina = [this](const QString& Nome, const QString& Titolo) {
        auto* p = new QWidget;
        p->setObjectName(Nome);
        PageControlImpostazioni->addTab(p, Titolo);
        return p;
    };

    // "Generale"
    TabGenerale = NuovaPagina(QStringLiteral("TabGenerale"), QStringLiteral("Generale"));
    {
        auto* l = new QVBoxLayout(TabGenerale);
        CheckBoxControlloTelematico = NuovaCasella(QStringLiteral("CheckBoxControlloTelematico"),
                                                   QStringLiteral("Controllo telematico"), TabGenerale);
        CheckBoxViewFlagDisabilitaControlli =
            NuovaCasella(QStringLiteral("CheckBoxViewFlagDisabilitaControlli"),
                         QStringLiteral("Visualizza flag \"Disabilita controlli\""), TabGenerale);
        CheckBoxDisabilitaControlloLimiti =
            NuovaCasella(QStringLiteral("CheckBoxDisabilitaControlloLimiti"),
                         QStringLiteral("Disabilita controllo limiti"), TabGenerale);
        CheckBoxDatasuModelli =
            NuovaCasella(QStringLiteral("CheckBoxDatasuModelli"),
                         QStringLiteral("Stampa data/ora sui modelli (in basso a sinistra)"), TabGenerale);
        CheckBoxDisabilitaSegnalazione =
            NuovaCasella(QStringLiteral("CheckBoxDisabilitaSegnalazione"),
                         QStringLiteral("Disabilita segnalazione scheda anagrafica mancante"), TabGenerale);
        CheckBoxCheckUpgradeOnStart =
            NuovaCasella(QStringLiteral("CheckBoxCheckUpgradeOnStart"),
                         QStringLiteral("Controllo automatico ultimo aggiornamento"), TabGenerale);
        ButtonMappaturaDischi =
            NuovoPulsante(QStringLiteral("ButtonMappaturaDischi"),
                          QStringLiteral("Abilita mappatura dischi Windows 8 o superiore"), TabGenerale);
        for (QWidget* w : {static_cast<QWidget*>(CheckBoxControlloTelematico),
                           static_cast<QWidget*>(CheckBoxViewFlagDisabilitaControlli),
                           static_cast<QWidget*>(CheckBoxDisabilitaControlloLimiti),
                           static_cast<QWidget*>(CheckBoxDatasuModelli),
                           static_cast<QWidget*>(CheckBoxDisabilitaSegnalazione),
                           static_cast<QWidget*>(CheckBoxCheckUpgradeOnStart),
                           static_cast<QWidget*>(ButtonMappaturaDischi)})
            l->addWidget(w);
        l->addStretch();
    }

    // "Backup/Restore"
    TabBackup = NuovaPagina(QStringLiteral("TabBackup"), QStringLiteral("Backup/Restore"));
    {
        auto* l = new QGridLayout(TabBackup);
        CheckBoxEseguiBackup = NuovaCasella(QStringLiteral("CheckBoxEseguiBackup"),
                                            QStringLiteral("Backup giornaliero automatico"), TabBackup);
        // The workstation's own choice, kept in its settings file: shown, never changed here.
        CheckBoxEseguiBackup->setEnabled(false);
        LabelGiorniBackup = new QLabel(QStringLiteral("Mantieni set di backup per:"), TabBackup);
        EditGiorniBackup = NuovoSpin(QStringLiteral("EditGiorniBackup"), 7, 60, TabBackup);
        LabelGiorni = new QLabel(QStringLiteral("giorni"), TabBackup);
        CheckBoxBackupUscita =
            NuovaCasella(QStringLiteral("CheckBoxBackupUscita"),
                         QStringLiteral("Esegui backup all'uscita dell'ultimo utente connesso"), TabBackup);
        LabelPathBackup = new QLabel(TabBackup);
        LabelPathBackup->setObjectName(QStringLiteral("LabelPathBackup"));
        RadioButtonBackupTutti = new QRadioButton(
            QStringLiteral("Effettua il backup di tutti i database presenti nell'istanza"), TabBackup);
        RadioButtonBackupTutti->setObjectName(QStringLiteral("RadioButtonBackupTutti"));
        RadioButtonBackupPredefinito = new QRadioButton(TabBackup);
        RadioButtonBackupPredefinito->setObjectName(QStringLiteral("RadioButtonBackupPredefinito"));
        l->addWidget(CheckBoxEseguiBackup, 0, 0, 1, 4);
        l->addWidget(LabelGiorniBackup, 1, 0);
        l->addWidget(EditGiorniBackup, 1, 1);
        l->addWidget(LabelGiorni, 1, 2);
        l->addWidget(CheckBoxBackupUscita, 2, 0, 1, 4);
        l->addWidget(LabelPathBackup, 3, 0, 1, 4);
        l->addWidget(RadioButtonBackupTutti, 4, 0, 1, 4);
        l->addWidget(RadioButtonBackupPredefinito, 5, 0, 1, 4);
        auto* Supplementari = new QGroupBox(
            QStringLiteral("Percorsi supplementari di backup (Lato server; Es. f:\\)"), TabBackup);
        auto* ls = new QGridLayout(Supplementari);
        for (int i = 0; i < 4; ++i) {
            const int n = i + 1;
            CheckBoxBackupSupp[i] =
                NuovaCasella(ConNumero("CheckBoxBackupSupp", n),
                             QStringLiteral("Mantieni set di backup per:"), Supplementari);
            EditGiorniBackupSupp[i] = NuovoSpin(ConNumero("EditGiorniBackupSupp", n), 1, 60, Supplementari);
            EditGiorniBackupSupp[i]->setValue(15);
            EdiPathBackupSupp[i] = new QLineEdit(Supplementari);
            EdiPathBackupSupp[i]->setObjectName(ConNumero("EdiPathBackupSupp", n));
            ls->addWidget(CheckBoxBackupSupp[i], i, 0);
            ls->addWidget(EditGiorniBackupSupp[i], i, 1);
            ls->addWidget(new QLabel(QStringLiteral("giorni"), Supplementari), i, 2);
            ls->addWidget(new QLabel(QStringLiteral("Percorso %1:").arg(n), Supplementari), i, 3);
            ls->addWidget(EdiPathBackupSupp[i], i, 4);
            connect(CheckBoxBackupSupp[i], &QCheckBox::toggled, this,
                    [this, i] { CheckBoxBackupSuppPropertiesChange(i); });
        }
        l->addWidget(Supplementari, 6, 0, 1, 4);
        ButtonBackupOra =
            NuovoPulsante(QStringLiteral("ButtonBackupOra"), QStringLiteral("Esegui backup ora"), TabBackup);
        ButtonRestoreBackup = NuovoPulsante(QStringLiteral("ButtonRestoreBackup"),
                                            QStringLiteral("Restore database"), TabBackup);
        l->addWidget(ButtonBackupOra, 7, 0);
        l->addWidget(ButtonRestoreBackup, 7, 1);
        l->setRowStretch(8, 1);
    }

    // "Connessione database"
    TabConnessione = NuovaPagina(QStringLiteral("TabConnessione"), QStringLiteral("Connessione database"));
    {
        auto* l = new QVBoxLayout(TabConnessione);
        ButtonLoginSQL =
            NuovoPulsante(QStringLiteral("ButtonLoginSQL"),
                          QStringLiteral("Modifica parametri di connessione al database"), TabConnessione);
        LabelServer = new QLabel(TabConnessione);
        LabelServer->setObjectName(QStringLiteral("LabelServer"));
        LabelDatabase = new QLabel(TabConnessione);
        LabelDatabase->setObjectName(QStringLiteral("LabelDatabase"));
        ButtonAccounts =
            NuovoPulsante(QStringLiteral("ButtonAccounts"), QStringLiteral("Accounts"), TabConnessione);
        l->addWidget(ButtonLoginSQL);
        l->addWidget(
            new QLabel(QStringLiteral("Informazioni sulla connessione attualmente in uso"), TabConnessione));
        l->addWidget(LabelServer);
        l->addWidget(LabelDatabase);
        l->addWidget(ButtonAccounts);
        l->addStretch();
    }

    // "Utente"
    TabUtente = NuovaPagina(QStringLiteral("TabUtente"), QStringLiteral("Utente"));
    {
        auto* l = new QVBoxLayout(TabUtente);
        CheckBoxPrintScreen = NuovaCasella(QStringLiteral("CheckBoxPrintScreen"),
                                           QStringLiteral("Print Screen interno"), TabUtente);
        CheckBoxBoldInput = NuovaCasella(QStringLiteral("CheckBoxBoldInput"),
                                         QStringLiteral("Font bold su input"), TabUtente);
        CheckBoxVisualizzaNews = NuovaCasella(QStringLiteral("CheckBoxVisualizzaNews"),
                                              QStringLiteral("Visualizza News"), TabUtente);
        CheckBoxVisualizzaNews->setToolTip(QStringLiteral("Verifica che non esistano quadri da ricalcolare"));
        TestoEMail = new QPlainTextEdit(TabUtente);
        TestoEMail->setObjectName(QStringLiteral("TestoEMail"));
        l->addWidget(CheckBoxPrintScreen);
        l->addWidget(CheckBoxBoldInput);
        l->addWidget(CheckBoxVisualizzaNews);
        l->addWidget(new QLabel(QStringLiteral("Testo messaggio predefinito EMail:"), TabUtente));
        l->addWidget(TestoEMail);
    }

    // "Applicazione" holds nothing of its own; "F24" only for that model.
    TabApplicazione = NuovaPagina(QStringLiteral("TabApplicazione"), QStringLiteral("Applicazione"));
    TabF24 = NuovaPagina(QStringLiteral("TabF24"), QStringLiteral("F24"));
    {
        auto* l = new QGridLayout(TabF24);
        CheckBoxF24AbilitaLog = NuovaCasella(QStringLiteral("CheckBoxF24AbilitaLog"),
                                             QStringLiteral("Abilita log di generazione F24"), TabF24);
        CheckBoxF24DisabilitaINPS =
            NuovaCasella(QStringLiteral("CheckBoxF24DisabilitaINPS"),
                         QStringLiteral("Disabilita compensazione crediti sezione 2 (INPS)"), TabF24);
        RadioButtonGiorniDaConsiderare = new QRadioButton(TabF24);
        RadioButtonGiorniDaConsiderare->setObjectName(QStringLiteral("RadioButtonGiorniDaConsiderare"));
        LabelGiorniDaConsiderare = new QLabel(
            QStringLiteral("Giorni da considerare come limite massimo nella generazione delle deleghe:"),
            TabF24);
        SpinEditF24GiorniDaConsiderare =
            NuovoSpin(QStringLiteral("SpinEditF24GiorniDaConsiderare"), 1, 365, TabF24);
        RadioButtonDataDaConsiderare = new QRadioButton(TabF24);
        RadioButtonDataDaConsiderare->setObjectName(QStringLiteral("RadioButtonDataDaConsiderare"));
        LabelDataDaConsiderare = new QLabel(
            QStringLiteral("Data da considerare come limite massimo nella generazione delle deleghe:"),
            TabF24);
        EditF24DataDaConsiderare = new QDateEdit(TabF24);
        EditF24DataDaConsiderare->setObjectName(QStringLiteral("EditF24DataDaConsiderare"));
        EditF24DataDaConsiderare->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        CheckBoxF24GenerazioneAutomatizzataMassiva = NuovaCasella(
            QStringLiteral("CheckBoxF24GenerazioneAutomatizzataMassiva"),
            QStringLiteral("Generazione delle compensazioni completamente automatizzate (senza intervento "
                           "dell'utente) - Menu massiva"),
            TabF24);
        CheckBoxF24GenerazioneAutomatizzataSQ = NuovaCasella(
            QStringLiteral("CheckBoxF24GenerazioneAutomatizzataSQ"),
            QStringLiteral("Generazione delle compensazioni completamente automatizzate (senza intervento "
                           "dell'utente) - Menu compilazione"),
            TabF24);
        CheckBoxF24DisabilitaAutoCompensazione = NuovaCasella(
            QStringLiteral("CheckBoxF24DisabilitaAutoCompensazione"),
            QStringLiteral(
                "Disabilita auto-compensazione (compensazione del debito in presenza di rateazione "
                "e/o maggiorazione)"),
            TabF24);
        l->addWidget(CheckBoxF24AbilitaLog, 0, 0, 1, 3);
        l->addWidget(CheckBoxF24DisabilitaINPS, 1, 0, 1, 3);
        l->addWidget(RadioButtonGiorniDaConsiderare, 2, 0);
        l->addWidget(LabelGiorniDaConsiderare, 2, 1);
        l->addWidget(SpinEditF24GiorniDaConsiderare, 2, 2);
        l->addWidget(RadioButtonDataDaConsiderare, 3, 0);
        l->addWidget(LabelDataDaConsiderare, 3, 1);
        l->addWidget(EditF24DataDaConsiderare, 3, 2);
        l->addWidget(CheckBoxF24GenerazioneAutomatizzataMassiva, 4, 0, 1, 3);
        l->addWidget(CheckBoxF24GenerazioneAutomatizzataSQ, 5, 0, 1, 3);
        l->addWidget(CheckBoxF24DisabilitaAutoCompensazione, 6, 0, 1, 3);
        l->setRowStretch(7, 1);
    }

    // "Applicazione - Utente"
    TabApplicazioneUtente =
        NuovaPagina(QStringLiteral("TabApplicazioneUtente"), QStringLiteral("Applicazione - Utente"));
    {
        auto* l = new QGridLayout(TabApplicazioneUtente);
        CheckBoxChiediConfermaExitMaskForm =
            NuovaCasella(QStringLiteral("CheckBoxChiediConfermaExitMaskForm"),
                         QStringLiteral("Chiedi conferma all'uscita del quadro"), TabApplicazioneUtente);
        auto RigaCartella = [&](int Riga, const QString& Etichetta, const QString& Nome, QLineEdit*& Editor,
                                QPushButton*& Modifica, QPushButton*& Originale) {
            Editor = new QLineEdit(TabApplicazioneUtente);
            Editor->setObjectName(QStringLiteral("EditPath") + Nome);
            Editor->setReadOnly(true);
            Modifica = NuovoPulsante(QStringLiteral("ButtonModificaPath") + Nome, QStringLiteral("Modifica"),
                                     TabApplicazioneUtente);
            Originale = NuovoPulsante(QStringLiteral("ButtonPercorsoPath") + Nome,
                                      QStringLiteral("Percorso originale"), TabApplicazioneUtente);
            l->addWidget(new QLabel(Etichetta, TabApplicazioneUtente), Riga, 0);
            l->addWidget(Editor, Riga, 1);
            l->addWidget(Modifica, Riga, 2);
            l->addWidget(Originale, Riga, 3);
        };
        l->addWidget(CheckBoxChiediConfermaExitMaskForm, 0, 0, 1, 4);
        RigaCartella(1, QStringLiteral("Percorso stampe:"), QStringLiteral("Documenti"), EditPathDocumenti,
                     ButtonModificaPathDocumenti, ButtonPercorsoPathDocumenti);
        RigaCartella(2, QStringLiteral("Percorso telematici:"), QStringLiteral("Telematici"),
                     EditPathTelematici, ButtonModificaPathTelematici, ButtonPercorsoPathTelematici);
        l->setRowStretch(3, 1);
    }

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
    connect(ButtonMappaturaDischi, &QPushButton::clicked, this, &TConfigForm::ButtonMappaturaDischiClick);
    connect(ButtonModificaPathDocumenti, &QPushButton::clicked, this,
            &TConfigForm::ButtonModificaPathDocumentiClick);
    connect(ButtonPercorsoPathDocumenti, &QPushButton::clicked, this,
            &TConfigForm::ButtonPercorsoPathDocumentiClick);
    connect(ButtonModificaPathTelematici, &QPushButton::clicked, this,
            &TConfigForm::ButtonModificaPathTelematiciClick);
    connect(ButtonPercorsoPathTelematici, &QPushButton::clicked, this,
            &TConfigForm::ButtonPercorsoPathTelematiciClick);
    connect(RadioButtonGiorniDaConsiderare, &QRadioButton::clicked, this,
            &TConfigForm::RadioButtonGiorniDaConsiderareClick);
    connect(RadioButtonDataDaConsiderare, &QRadioButton::clicked, this,
            &TConfigForm::RadioButtonDataDaConsiderareClick);
    connect(CheckBoxEseguiBackup, &QCheckBox::toggled, this,
            &TConfigForm::CheckBoxEseguiBackupPropertiesChange);
}

void TConfigForm::FormShow() {
    const auto& Imp = PrgConf.Impostazioni;
    const auto& G = Imp.Globale;
    CheckBoxControlloTelematico->setChecked(G.ControlloTelematico);
    CheckBoxViewFlagDisabilitaControlli->setChecked(Imp.VisualizzaFlagDisabilitaControlli);
    CheckBoxDisabilitaControlloLimiti->setChecked(Imp.DisabilitaControlloLimiti);
    CheckBoxDatasuModelli->setChecked(G.StampaDataSuPdf);
    CheckBoxDisabilitaSegnalazione->setChecked(G.DisabilitaSchedaAC);
    CheckBoxCheckUpgradeOnStart->setChecked(G.CheckUpgradeOnStart);

    CheckBoxEseguiBackup->setChecked(Imp.SuDisco.EseguiBackup);
    EditGiorniBackup->setValue(G.GiorniBackup);
    CheckBoxBackupUscita->setChecked(G.BackupUscita);
    LabelPathBackup->setText(QStringLiteral("Percorso di backup predefinito : "));
    const QString Database = EsisteSessioneDB() ? GetNomeDatabase() : QString();
    RadioButtonBackupPredefinito->setText(QStringLiteral("Solo database predefinito (") + Database +
                                          QStringLiteral(" - ") + NomeDatabaseBilancio + u')');
    (G.BackupDiTuttiIDatabase ? RadioButtonBackupTutti : RadioButtonBackupPredefinito)->setChecked(true);
    for (int i = 0; i < 4; ++i) {
        CheckBoxBackupSupp[i]->setChecked(G.AbilitaGiorniBackupSupp[i + 1]);
        EditGiorniBackupSupp[i]->setValue(G.GiorniBackupSupp[i + 1]);
        EdiPathBackupSupp[i]->setText(G.PathBackupSupp[i + 1]);
        CheckBoxBackupSuppPropertiesChange(i);
    }
    CheckBoxEseguiBackupPropertiesChange();

    LabelServer->setText(QStringLiteral("Nome server: ") +
                         (EsisteSessioneDB() ? UniDB->Server() : QString()));
    LabelDatabase->setText(QStringLiteral("Nome database: ") + Database);

    const auto& U = Imp.Utente;
    CheckBoxPrintScreen->setChecked(U.PrintScreen);
    CheckBoxBoldInput->setChecked(U.BoldInput);
    CheckBoxVisualizzaNews->setChecked(U.VisualizzaNews);
    TestoEMail->setPlainText(U.TestoEMail);

    CheckBoxChiediConfermaExitMaskForm->setChecked(Imp.ApplicazioneUtente.ChiediConfermaExitMaskForm);
    EditPathDocumenti->setText(PrgConf.Dirs.Documenti);
    EditPathTelematici->setText(PrgConf.Dirs.Telematici);

    auto& F = PrgConf.Impostazioni.Applicazione.F24;
    CheckBoxF24AbilitaLog->setChecked(F.AbilitaLog);
    CheckBoxF24DisabilitaINPS->setChecked(F.DisabilitaINPS);
    SpinEditF24GiorniDaConsiderare->setValue(F.GiorniDaConsiderare);
    if (!IsValidDateStr(F.DataDaConsiderare))
        F.DataDaConsiderare = FormatoData(Oggi().addDays(F.GiorniDaConsiderare));
    EditF24DataDaConsiderare->setDate(TestoInData(F.DataDaConsiderare));
    (F.ConsideraGiorni ? RadioButtonGiorniDaConsiderare : RadioButtonDataDaConsiderare)->setChecked(true);
    AbilitaLimiteF24(F.ConsideraGiorni);
    CheckBoxF24GenerazioneAutomatizzataMassiva->setChecked(F.GenerazioneAutomatizzataMassiva);
    CheckBoxF24GenerazioneAutomatizzataSQ->setChecked(F.GenerazioneAutomatizzataSQ);
    CheckBoxF24DisabilitaAutoCompensazione->setChecked(F.DisabilitaAutoCompensazione);

    ButtonGeneraleClick();
    if (FComando == 1) {
        PageControlImpostazioni->setCurrentWidget(TabBackup);
        if (EditGiorniBackupSupp[0]->isEnabled())
            EditGiorniBackupSupp[0]->setFocus();
    }
}

void TConfigForm::MostraLivello(QPushButton* Pulsante, const QString& Intestazione,
                                const QList<QWidget*>& Pagine) {
    setUpdatesEnabled(false);
    for (int i = 0; i < PageControlImpostazioni->count(); ++i)
        PageControlImpostazioni->setTabVisible(i, false);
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
                  {TabGenerale, TabBackup, TabConnessione});
}

void TConfigForm::ButtonUtenteClick() {
    MostraLivello(ButtonUtente,
                  QStringLiteral("Impostazioni valide per l'utente (") + PrgConf.AppInfo.UserName + u')',
                  {TabUtente});
}

void TConfigForm::ButtonApplicazioneClick() {
    const QString Intestazione =
        QStringLiteral("Impostazioni valide per l'applicazione (") + PrgConf.AppInfo.Titolo + u')';
    // The F24 options exist only for that model, whose page then comes first.
    if (PrgConf.AppInfo.Sigla == QLatin1String("F24"))
        MostraLivello(ButtonApplicazione, Intestazione, {TabF24, TabApplicazione});
    else
        MostraLivello(ButtonApplicazione, Intestazione, {TabApplicazione});
}

void TConfigForm::ButtonUtenteApplicazioneClick() {
    MostraLivello(ButtonUtenteApplicazione,
                  QStringLiteral("Impostazioni valide per l'applicazione e l'utente (") +
                      PrgConf.AppInfo.Titolo + QStringLiteral(" * ") + PrgConf.AppInfo.UserName + u')',
                  {TabApplicazioneUtente});
}

void TConfigForm::CopiaSceltaBackupInImpostazioni() {
    auto& G = PrgConf.Impostazioni.Globale;
    G.BackupDiTuttiIDatabase = RadioButtonBackupTutti->isChecked();
    for (int i = 0; i < 4; ++i) {
        G.AbilitaGiorniBackupSupp[i + 1] = CheckBoxBackupSupp[i]->isChecked();
        G.GiorniBackupSupp[i + 1] = EditGiorniBackupSupp[i]->value();
        G.PathBackupSupp[i + 1] = EdiPathBackupSupp[i]->text();
    }
}

void TConfigForm::ButtonEsciClick() {
    if (!EsisteTabellaImpostazioni()) {
        ViewMessaggioStr(QStringLiteral("File tabella: ") + QLatin1String(TabellaImpostazioni) +
                             QStringLiteral(" non trovato"),
                         {}, mtInformation);
        reject();
        return;
    }
    for (QLineEdit* e : {EdiPathBackupSupp[0], EdiPathBackupSupp[1], EdiPathBackupSupp[2],
                         EdiPathBackupSupp[3], EditPathDocumenti, EditPathTelematici})
        e->setText(e->text().trimmed());
    ImpostaPathTelematici(EditPathTelematici->text());
    ImpostaPathDocumenti(EditPathDocumenti->text());

    auto& Imp = PrgConf.Impostazioni;
    auto& G = Imp.Globale;
    G.ControlloTelematico = CheckBoxControlloTelematico->isChecked();
    Imp.VisualizzaFlagDisabilitaControlli = CheckBoxViewFlagDisabilitaControlli->isChecked();
    Imp.DisabilitaControlloLimiti = CheckBoxDisabilitaControlloLimiti->isChecked();
    G.StampaDataSuPdf = CheckBoxDatasuModelli->isChecked();
    G.DisabilitaSchedaAC = CheckBoxDisabilitaSegnalazione->isChecked();
    G.CheckUpgradeOnStart = CheckBoxCheckUpgradeOnStart->isChecked();
    G.GiorniBackup = EditGiorniBackup->value();
    G.BackupUscita = CheckBoxBackupUscita->isChecked();
    CopiaSceltaBackupInImpostazioni();

    auto& U = Imp.Utente;
    U.PrintScreen = CheckBoxPrintScreen->isChecked();
    U.BoldInput = CheckBoxBoldInput->isChecked();
    U.VisualizzaNews = CheckBoxVisualizzaNews->isChecked();
    U.TestoEMail = TestoEMail->toPlainText();

    Imp.ApplicazioneUtente.ChiediConfermaExitMaskForm = CheckBoxChiediConfermaExitMaskForm->isChecked();

    auto& F = Imp.Applicazione.F24;
    F.AbilitaLog = CheckBoxF24AbilitaLog->isChecked();
    F.DisabilitaINPS = CheckBoxF24DisabilitaINPS->isChecked();
    F.ConsideraGiorni = RadioButtonGiorniDaConsiderare->isChecked();
    F.GiorniDaConsiderare = SpinEditF24GiorniDaConsiderare->value();
    F.DataDaConsiderare = FormatoData(EditF24DataDaConsiderare->date());
    F.GenerazioneAutomatizzataMassiva = CheckBoxF24GenerazioneAutomatizzataMassiva->isChecked();
    F.GenerazioneAutomatizzataSQ = CheckBoxF24GenerazioneAutomatizzataSQ->isChecked();
    F.DisabilitaAutoCompensazione = CheckBoxF24DisabilitaAutoCompensazione->isChecked();

    SalvaImpostazioni();
    accept();
}

void TConfigForm::ButtonBackupOraClick() {
    CopiaSceltaBackupInImpostazioni();
    if (EseguiBackupGiornaliero(1))
        ViewMessaggioStr(QStringLiteral("Backup eseguito"), {}, mtInformation);
}

void TConfigForm::ButtonRestoreBackupClick() {
    const QString NomeFile = GetSelFile(QStringLiteral("selezione file di backup"));
    if (NomeFile.isEmpty())
        return;
    const QString Database = GetNomeDatabase();
    const QString Minuscolo = NomeFile.toLower();
    if (!Minuscolo.contains(Database.toLower()) || !Minuscolo.contains(PrgConf.DBParams.Istanza.toLower())) {
        ViewMessaggio({QStringLiteral("Nome file di backup non valido."),
                       QStringLiteral("Nome database: ") + Database,
                       QStringLiteral("Nome file di backup: ") + NomeFile},
                      {}, mtInformation);
        return;
    }
    if (ViewQueryMessaggioRighe(
            {QStringLiteral("Attenzione tutti i dati contenuti nel database(") + Database + u')',
             QStringLiteral("verranno sostituiti con i dati presenti nel file di backup (") + NomeFile + u')',
             QStringLiteral("Procedere con il ripristino del database?")},
            {}, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    if (ViewQueryMessaggioStr(QStringLiteral("Effettuare un backup del database(") + Database +
                                  QStringLiteral(") prima di procedere?"),
                              {}, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes &&
        !EseguiBackupGiornaliero(1))
        return;
    if (AltreConnessioniEsistenti())
        return;
    if (RipristinaDatabase(NomeFile))
        ViewMessaggio(
            {QStringLiteral("Restore del database(") + Database + QStringLiteral(") effettuato."),
             QStringLiteral(
                 "Per rendere effettive le impostazione, è necessario uscire e rientrare nel programma")},
            {}, mtInformation);
}

bool TConfigForm::AltreConnessioniEsistenti() {
    try {
        const auto Connessioni = GetListaUtentiConnessi();
        if (Connessioni.size() <= 1)
            return false;
        QString Elenco = QStringLiteral("Nome computer * Applicazione") + QLatin1String(CRLF);
        for (const auto& c : Connessioni) {
            const bool Questa = c.HostName.compare(PrgConf.AppInfo.NomeComputer, Qt::CaseInsensitive) == 0 &&
                                c.ProgramName.compare(PrgConf.AppInfo.ExeName, Qt::CaseInsensitive) == 0;
            if (!Questa)
                Elenco += c.HostName + QStringLiteral(" * ") + c.ProgramName + QLatin1String(CRLF);
        }
        return ViewQueryMessaggioRighe(
                   {QStringLiteral("Attenzione: sono presenti altre connessioni attive al database: ") +
                        PrgConf.DBParams.Server,
                    QString(), Elenco, QStringLiteral("Procedere comunque con il ripristino del database?")},
                   {}, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AltreConnessioniEsistenti"));
        return true;
    }
}

void TConfigForm::ButtonLoginSQLClick() {
    TDBParams Params = PrgConf.DBParams;
    if (LoginSQLServer(Params) && SalvaParametriDatabase(Params))
        ViewMessaggioStr(
            QStringLiteral(
                "Per rendere effettive le impostazione, è necessario uscire e rientrare nel programma"),
            {}, mtInformation);
}

void TConfigForm::ButtonAccountsClick() {
    OpenAccountsManagerForm(false);
}

void TConfigForm::ButtonMappaturaDischiClick() {
    EnableLinkedConnections();
}

void TConfigForm::ModificaCartella(QLineEdit* Editor) {
    const QString Scelta = GetSelDirectory(Editor->text(), QStringLiteral("Selezione directory"));
    if (!Scelta.isEmpty() && Scelta.compare(Editor->text(), Qt::CaseInsensitive) != 0)
        Editor->setText(Scelta);
}

void TConfigForm::ButtonModificaPathDocumentiClick() {
    ModificaCartella(EditPathDocumenti);
}
void TConfigForm::ButtonPercorsoPathDocumentiClick() {
    EditPathDocumenti->setText(GetPathDocumentiPredefinito());
}
void TConfigForm::ButtonModificaPathTelematiciClick() {
    ModificaCartella(EditPathTelematici);
}
void TConfigForm::ButtonPercorsoPathTelematiciClick() {
    EditPathTelematici->setText(GetPathTelematiciPredefinito());
}

void TConfigForm::AbilitaLimiteF24(bool Giorni) {
    LabelGiorniDaConsiderare->setEnabled(Giorni);
    SpinEditF24GiorniDaConsiderare->setEnabled(Giorni);
    LabelDataDaConsiderare->setEnabled(!Giorni);
    EditF24DataDaConsiderare->setEnabled(!Giorni);
}

// The limit kind of the F24 hand-over takes effect in memory at once, even without a save.
void TConfigForm::RadioButtonGiorniDaConsiderareClick() {
    PrgConf.Impostazioni.Applicazione.F24.ConsideraGiorni = true;
    AbilitaLimiteF24(true);
}

void TConfigForm::RadioButtonDataDaConsiderareClick() {
    PrgConf.Impostazioni.Applicazione.F24.ConsideraGiorni = false;
    AbilitaLimiteF24(false);
}

void TConfigForm::CheckBoxEseguiBackupPropertiesChange() {
    const bool Attivo = CheckBoxEseguiBackup->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(LabelGiorniBackup), static_cast<QWidget*>(EditGiorniBackup),
                       static_cast<QWidget*>(LabelGiorni), static_cast<QWidget*>(CheckBoxBackupUscita)})
        w->setEnabled(Attivo);
}

void TConfigForm::CheckBoxBackupSuppPropertiesChange(int Riga) {
    EditGiorniBackupSupp[Riga]->setEnabled(CheckBoxBackupSupp[Riga]->isChecked());
}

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
