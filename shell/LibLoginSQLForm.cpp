/*
 * Lets the user choose the database engine and server, tries the connection with the values on
 * screen and hands an accepted login back to the caller. LoginSQLServer copies the caller's
 * parameters into the window, fills the boxes through FormShow and runs it. The change handlers
 * then keep captions and enabled boxes in step with the engine, the access check box and the
 * authentication. Connetti builds a trial copy from the boxes; DBParams takes it over after a
 * connection that worked and, where needed, a confirmation. Until then DBParams still describes
 * the old login, which the confirmation relies on.
 */
#include "shell/LibLoginSQLForm.h"

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"
#include "shell/LibImpostazioni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The two values written into TDBParams::Authentication. When a login is read back, a value other
// than auWindows, compared without regard to case, is shown as the server's own authentication.
const QString AuWindows = QStringLiteral("auWindows");
const QString AuServer = QStringLiteral("auServer");

// The message of a check that failed, with the focus on the field to mend.
void Rifiuta(const QString& Messaggio, QWidget* Campo) {
    // The message comes first, so the focus lands on the field once the user is back in the
    // window. A disabled field cannot take the focus and is left alone.
    ViewMessaggioStr(Messaggio, {}, mtInformation);
    if (Campo->isEnabled())
        Campo->setFocus();
}

} // namespace

TLoginSQLForm::TLoginSQLForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("LoginSQLForm"));
    setWindowTitle(QStringLiteral("Selezione del server"));
    auto* Intestazione = new QLabel(
        QStringLiteral(
            "Indicare il database del programma: la cartella dei database SQLite di questa postazione, "
            "oppure il server PostgreSQL dell'ufficio (host, o cartella del socket locale, e porta)."),
        this);
    Intestazione->setWordWrap(true);
    LabelCausa = new QLabel(this);
    LabelCausa->setObjectName(QStringLiteral("LabelCausa"));
    LabelCausa->setWordWrap(true);
    LabelCausa->setStyleSheet(QStringLiteral("color: #b00000;"));
    LabelCausa->setVisible(false);
    EditMotore = NuovoControllo<QComboBox>(this, QStringLiteral("EditMotore"));
    // The order of the entries matters: PostgreSQL() and FormShow take index 0 for SQLite and
    // index 1 for PostgreSQL.
    EditMotore->addItems({QStringLiteral("SQLite (cartella locale)"), QStringLiteral("PostgreSQL")});
    LabelServer = new QLabel(this);
    EditServer = NuovoControllo<QLineEdit>(this, QStringLiteral("EditServer"));
    ButtonCartella =
        NuovoControllo<QPushButton>(this, QStringLiteral("ButtonCartella"), QStringLiteral("..."));
    // In a dialog a focused auto-default button answers the Enter key itself. With this off here,
    // on the test button and on the cancel button, Enter goes to "Connetti", the default button.
    ButtonCartella->setAutoDefault(false);
    LabelPorta = new QLabel(QStringLiteral("Porta:"), this);
    EditPorta = NuovoControllo<QSpinBox>(this, QStringLiteral("EditPorta"));
    // The spin box pulls a value outside this range to the nearest bound, so a stored port of 0
    // would show as 1.
    EditPorta->setRange(1, 65535);
    CheckBoxModificaLogin =
        NuovoControllo<QCheckBox>(this, QStringLiteral("CheckBoxModificaLogin"),
                                  QStringLiteral("Modifica parametri di accesso al database"));
    EditAutent = NuovoControllo<QComboBox>(this, QStringLiteral("EditAutent"));
    // Index 0 is the operating system's login and index 1 the server's own.
    // AbilitaParametriAccesso, AbilitaCredenziali and Connetti test these positions, not the
    // texts.
    EditAutent->addItems({QStringLiteral("Autenticazione del sistema operativo"),
                          QStringLiteral("Autenticazione del server")});
    EditUsername = NuovoControllo<QLineEdit>(this, QStringLiteral("EditUsername"));
    EditPassword = NuovoControllo<QLineEdit>(this, QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    CheckBoxSavePassword = NuovoControllo<QCheckBox>(this, QStringLiteral("CheckBoxSavePassword"),
                                                     QStringLiteral("Salva password"));
    ButtonConnetti =
        NuovoControllo<QPushButton>(this, QStringLiteral("ButtonConnetti"), QStringLiteral("Connetti"));
    ButtonConnetti->setDefault(true);
    ButtonTest =
        NuovoControllo<QPushButton>(this, QStringLiteral("ButtonTest"), QStringLiteral("Test connessione"));
    ButtonTest->setAutoDefault(false);
    ButtonAnnulla =
        NuovoControllo<QPushButton>(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("Annulla"));
    ButtonAnnulla->setAutoDefault(false);

    auto* RigaServer = new QHBoxLayout;
    RigaServer->addWidget(EditServer);
    RigaServer->addWidget(ButtonCartella);
    RigaServer->addWidget(LabelPorta);
    RigaServer->addWidget(EditPorta);
    auto* Campi = new QFormLayout;
    Campi->addRow(QStringLiteral("Database:"), EditMotore);
    Campi->addRow(LabelServer, RigaServer);
    Campi->addRow(QString(), CheckBoxModificaLogin);
    Campi->addRow(QStringLiteral("Autenticazione:"), EditAutent);
    Campi->addRow(QStringLiteral("Nome utente:"), EditUsername);
    Campi->addRow(QStringLiteral("Password:"), EditPassword);
    Campi->addRow(QString(), CheckBoxSavePassword);
    auto* Pulsanti = new QHBoxLayout;
    Pulsanti->addWidget(ButtonTest);
    Pulsanti->addStretch();
    Pulsanti->addWidget(ButtonConnetti);
    Pulsanti->addWidget(ButtonAnnulla);
    auto* Principale = new QVBoxLayout(this);
    Principale->addWidget(Intestazione);
    Principale->addWidget(LabelCausa);
    Principale->addLayout(Campi);
    Principale->addLayout(Pulsanti);

    // The signals are connected after every box exists and has its entries. Filling an empty combo
    // box already moves its index from -1 to 0, and a handler called then would reach widgets not
    // yet created.
    connect(EditMotore, &QComboBox::currentIndexChanged, this, &TLoginSQLForm::EditMotorePropertiesChange);
    connect(CheckBoxModificaLogin, &QCheckBox::toggled, this,
            &TLoginSQLForm::CheckBoxModificaLoginPropertiesChange);
    connect(EditAutent, &QComboBox::currentIndexChanged, this, &TLoginSQLForm::EditAutentPropertiesChange);
    connect(ButtonCartella, &QPushButton::clicked, this, &TLoginSQLForm::ButtonCartellaClick);
    connect(ButtonConnetti, &QPushButton::clicked, this, [this] { Connetti(false); });
    connect(ButtonTest, &QPushButton::clicked, this, [this] { Connetti(true); });
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

bool TLoginSQLForm::PostgreSQL() const {
    return EditMotore->currentIndex() == 1;
}

void TLoginSQLForm::FormShow() {
    // DBParams must hold the caller's login before this call, since the server name is split here
    // into engine, host or folder, and port.
    const TIndirizzoServer Indirizzo = AnalizzaNomeServer(DBParams.Server);
    {
        // The two handlers stay silent while the boxes are filled, or they would work on
        // half-filled values. The single call after the block does their work once, with the host
        // already in its box for the default user name to be derived from.
        const QSignalBlocker b1(EditMotore), b2(CheckBoxModificaLogin);
        EditMotore->setCurrentIndex(Indirizzo.Motore == mdPostgreSQL ? 1 : 0);
        EditServer->setText(Indirizzo.Host);
        EditPorta->setValue(Indirizzo.Porta);
        CheckBoxModificaLogin->setChecked(DBParams.LoginModificato);
    }
    EditMotorePropertiesChange();
    ButtonConnetti->setFocus();
}

// A folder of SQLite databases asks for no login: the access parameters are PostgreSQL's.
void TLoginSQLForm::EditMotorePropertiesChange() {
    const bool Pg = PostgreSQL();
    LabelServer->setText(Pg ? QStringLiteral("Host:") : QStringLiteral("Cartella:"));
    ButtonCartella->setVisible(!Pg);
    LabelPorta->setVisible(Pg);
    EditPorta->setVisible(Pg);
    CheckBoxModificaLogin->setEnabled(Pg);
    // The access boxes open up when both conditions hold. With SQLite chosen, a ticked check box
    // keeps its tick but has no effect, and the tick counts again on return to PostgreSQL.
    AbilitaParametriAccesso(Pg && CheckBoxModificaLogin->isChecked());
}

// Enables or disables the four access boxes and refills them to match: default credentials when
// disabled, the stored login or a blank one when enabled. The refill overwrites whatever was typed
// there before.
void TLoginSQLForm::AbilitaParametriAccesso(bool Abilita) {
    for (QWidget* w : {static_cast<QWidget*>(EditAutent), static_cast<QWidget*>(EditUsername),
                       static_cast<QWidget*>(EditPassword), static_cast<QWidget*>(CheckBoxSavePassword)})
        w->setEnabled(Abilita);
    // Without the blocker, moving the index to 1 would run EditAutentPropertiesChange, which
    // empties the name and password. What that handler would have enabled is settled by the direct
    // call to AbilitaCredenziali at the end.
    const QSignalBlocker Blocco(EditAutent);
    if (!Abilita) {
        // A folder of SQLite databases has no login to show: its boxes stay empty.
        const bool Pg = PostgreSQL();
        // Index 1 matters even while the box is disabled: Connetti reads it and so sends the
        // default user and password placed here. On index 0 it would send empty ones.
        EditAutent->setCurrentIndex(1);
        EditUsername->setText(Pg ? UtenteServerPredefinito(NomeServer()) : QString());
        EditPassword->setText(Pg ? PasswordServerPredefinita() : QString());
        return;
    }
    // A login already customised comes back as it was stored. Otherwise the boxes start from the
    // operating system's login, with no name or password.
    if (DBParams.LoginModificato) {
        EditAutent->setCurrentIndex(DBParams.Authentication.compare(AuWindows, Qt::CaseInsensitive) == 0 ? 0
                                                                                                         : 1);
        EditUsername->setText(DBParams.Username);
        EditPassword->setText(DBParams.Password);
        CheckBoxSavePassword->setChecked(DBParams.SalvaPassword);
    } else {
        EditAutent->setCurrentIndex(0);
        EditUsername->clear();
        EditPassword->clear();
    }
    // All four boxes were enabled above; this closes name, password and "Salva password" again
    // when the operating system's login is selected.
    AbilitaCredenziali();
}

// The operating system's login needs neither a name nor a password.
void TLoginSQLForm::AbilitaCredenziali() {
    const bool Server = EditAutent->currentIndex() == 1;
    for (QWidget* w : {static_cast<QWidget*>(EditUsername), static_cast<QWidget*>(EditPassword),
                       static_cast<QWidget*>(CheckBoxSavePassword)})
        w->setEnabled(Server);
}

void TLoginSQLForm::CheckBoxModificaLoginPropertiesChange() {
    AbilitaParametriAccesso(PostgreSQL() && CheckBoxModificaLogin->isChecked());
}

void TLoginSQLForm::EditAutentPropertiesChange() {
    // With the check box off the boxes hold the default credentials, which must not be emptied.
    if (!CheckBoxModificaLogin->isChecked())
        return;
    AbilitaCredenziali();
    // Changing to the server's login starts from blank credentials. Changing back leaves the typed
    // text in the disabled boxes, but Connetti ignores it on index 0.
    if (EditAutent->currentIndex() == 1) {
        EditUsername->clear();
        EditPassword->clear();
    }
}

void TLoginSQLForm::ButtonCartellaClick() {
    const QString Cartella =
        GetSelDirectory(EditServer->text().trimmed(), QStringLiteral("Cartella dei database"));
    // An empty answer means that no folder was chosen, and the one in the box stays.
    if (!Cartella.isEmpty())
        EditServer->setText(Cartella);
}

// Joins the boxes into the single server string kept in TDBParams::Server, the reverse of the
// split done in FormShow. A relative folder becomes absolute: "dati" with /home/x as the current
// folder gives /home/x/dati.
QString TLoginSQLForm::NomeServer() const {
    TIndirizzoServer Indirizzo;
    Indirizzo.Host = EditServer->text().trimmed();
    if (PostgreSQL()) {
        Indirizzo.Motore = mdPostgreSQL;
        Indirizzo.Porta = EditPorta->value();
    } else {
        // A folder is kept whole, whatever folder the program later starts in.
        Indirizzo.Host = QDir(Indirizzo.Host).absolutePath();
    }
    return ComponiNomeServer(Indirizzo);
}

// Must run before DBParams is replaced: it compares the server on screen with the old one, and
// after the replacement the two would be equal and the question would not be asked.
bool TLoginSQLForm::CheckEsisteDatabase(const QStringList& Database) {
    // The server in use already (its login asked again): nothing changes, nothing to confirm.
    if (!Database.contains(DBParams.Database, Qt::CaseInsensitive) || NomeServer() == DBParams.Server)
        return true;
    return ViewQueryMessaggioRighe(
               {QStringLiteral("Attenzione: Si sta impostando una nuova \"Istanza/Server\""),
                QStringLiteral("questo comporterà un cambiamento della base dati"),
                QStringLiteral("di tutti i programmi associati a questa installazione."), QString(),
                QStringLiteral("Continuare con l'operazione")},
               {}, mtConfirmation, {mbYes, mbNo}, mbNo) != mrNo;
}

void TLoginSQLForm::Connetti(bool SoloTest) {
    try {
        if (EditServer->text().trimmed().isEmpty()) {
            Rifiuta(QStringLiteral("Server non selezionato"), EditServer);
            return;
        }
        // For SQLite this is false whatever the check box says, so the checks on authentication
        // and user name are skipped.
        const bool Modifica = PostgreSQL() && CheckBoxModificaLogin->isChecked();
        if (Modifica && EditAutent->currentIndex() < 0) {
            Rifiuta(QStringLiteral("Autenticazione non selezionata"), EditAutent);
            return;
        }
        const bool AccessoServer = EditAutent->currentIndex() == 1;
        if (Modifica && AccessoServer && EditUsername->text().isEmpty()) {
            Rifiuta(QStringLiteral("Nome utente non inserito"), EditUsername);
            return;
        }
        // An empty password is no error of the window: a server that trusts the login asks for
        // none, and one that wants it says so in its own words.
        TDBParams Prova = DBParams;
        // The trial is a copy, so a refused connection or a "No" leaves DBParams as it was.
        // Example: PostgreSQL with the check box off gives LoginModificato false, auServer, the
        // default user and password, and SalvaPassword false.
        Prova.Server = NomeServer();
        Prova.LoginModificato = Modifica;
        Prova.Authentication = AccessoServer ? AuServer : AuWindows;
        Prova.Username = AccessoServer ? EditUsername->text() : QString();
        Prova.Password = AccessoServer ? EditPassword->text() : QString();
        Prova.SalvaPassword = Modifica && AccessoServer && CheckBoxSavePassword->isChecked();
        // Paints the window at once, because the connection attempt below holds up the event loop
        // until it returns.
        repaint();
        QString Errore;
        QStringList Database;
        // The list of databases is asked for when really connecting, as only the confirmation
        // needs it. A test passes a null pointer instead.
        if (!ProvaConnessioneServer(Prova, Errore, SoloTest ? nullptr : &Database)) {
            // The cause in the user's words; the engine's own text stays among the details.
            const TCausaConnessione Causa = CausaConnessioneRifiutata(Prova.Server, Errore);
            QStringList Righe{QStringLiteral("Impossibile connettersi al server: ") + Prova.Server};
            if (!Causa.Testo.isEmpty())
                Righe << QString() << Causa.Testo;
            // When the explained cause is the same text as the engine's error, the details stay
            // empty so that it is not shown twice.
            ViewMessaggioDettagli(Righe, Errore == Causa.Testo ? QString() : Errore, mtError);
            return;
        }
        if (SoloTest) {
            ViewMessaggioStr(QStringLiteral("Test di connessione al server: ") + Prova.Server +
                                 QStringLiteral(" avvenuta con successo"),
                             {}, mtInformation);
            return;
        }
        if (!CheckEsisteDatabase(Database))
            return;
        DBParams = Prova;
        accept();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Connetti"));
    }
}

// Params is written only after the window was accepted. A cancel or an exception returns false and
// leaves the caller's login unchanged.
bool LoginSQLServer(TDBParams& Params, const QString& Causa) {
    try {
        TLoginSQLForm Form;
        Form.DBParams = Params;
        Form.LabelCausa->setText(Causa);
        Form.LabelCausa->setVisible(!Causa.isEmpty());
        Form.FormShow();
        if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
            return false;
        Params = Form.DBParams;
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LoginSQLServer"), QStringLiteral("Server: ") + Params.Server);
        return false;
    }
}
