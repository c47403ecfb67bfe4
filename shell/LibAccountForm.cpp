/*
 * Shows the dialog that creates or edits a user account. OpenAccountForm sets NomeAccount, calls
 * LoadInfo to fill the fields and then runs the window. LoadInfo decides between a new and an
 * existing account and keeps that in Variazione, while CurrAccountData holds the account as
 * loaded. The change handlers fall back on CurrAccountData, and ButtonOKClick takes from it what
 * the form does not show. ButtonOKClick checks the entries, builds a fresh TAccountData and closes
 * the dialog only once SalvaAccount succeeds.
 */
#include "shell/LibAccountForm.h"

#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A new password expires after 90 days unless told otherwise.
constexpr int GiorniScadenzaPassword = 90;

QLineEdit* NuovoEdit(const QString& Nome, int Lunghezza, QWidget* Parent) {
    auto* e = NuovoControllo<QLineEdit>(Parent, Nome);
    e->setMaxLength(Lunghezza);
    return e;
}

// Only "/" and the digits can be typed into a date.
QLineEdit* NuovoEditData(const QString& Nome, QWidget* Parent) {
    QLineEdit* e = NuovoEdit(Nome, 10, Parent);
    // This limits the characters, not the date itself: "99/99/9999" can still be typed. The field
    // is the validator's parent, so both are deleted together.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]*")), e));
    return e;
}

QLineEdit* NuovoEditPassword(const QString& Nome, QWidget* Parent) {
    QLineEdit* e = NuovoEdit(Nome, LunghezzaMassimaPassword, Parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// Returned as text because the date fields and TAccountData both hold dates as text.
QString ScadenzaPasswordPredefinita() {
    return FormatoData(Oggi().addDays(GiorniScadenzaPassword));
}

} // namespace

TAccountForm::TAccountForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("AccountForm"));
    setWindowTitle(QStringLiteral("Account"));
    EditNomeAccount = NuovoEdit(QStringLiteral("EditNomeAccount"), LunghezzaMassimaNomeAccount, this);
    EditTipoAccount = NuovoControllo<QComboBox>(this, QStringLiteral("EditTipoAccount"));
    // The position in this list is saved as the account's Tipo and compared with taUtenteStandard,
    // so the order of the entries must not change without those values.
    EditTipoAccount->addItems({QStringLiteral("Amministratore"), QStringLiteral("Utente standard")});
    EditAccountScadeIl = NuovoEditData(QStringLiteral("EditAccountScadeIl"), this);
    EditPsw = NuovoEditPassword(QStringLiteral("EditPsw"), this);
    EditPswConferma = NuovoEditPassword(QStringLiteral("EditPswConferma"), this);
    LabelPswInvariata =
        NuovoControllo<QLabel>(this, QStringLiteral("LabelPswInvariata"),
                               QStringLiteral("Lasciare vuote le password per non modificarle"));
    EditShowPassword = NuovoControllo<QCheckBox>(this, QStringLiteral("EditShowPassword"),
                                                 QStringLiteral("Visualizza password"));
    EditScadenzaPassword = NuovoEditData(QStringLiteral("EditScadenzaPassword"), this);
    EditDisabilitaScadenzaPassword =
        NuovoControllo<QCheckBox>(this, QStringLiteral("EditDisabilitaScadenzaPassword"),
                                  QStringLiteral("Disabilita scadenza password"));
    EditDirittiStampa = NuovoControllo<QCheckBox>(this, QStringLiteral("EditDirittiStampa"),
                                                  QStringLiteral("Diritti di stampa:"));
    EditDescrizione = NuovoEdit(QStringLiteral("EditDescrizione"), LunghezzaMassimaDescrizioneAccount, this);
    ButtonOK = NuovoControllo<QPushButton>(this, QStringLiteral("ButtonOK"), QStringLiteral("OK"));
    // Makes Enter in a field act as a click on OK.
    ButtonOK->setDefault(true);
    ButtonAnnulla =
        NuovoControllo<QPushButton>(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("Annulla"));

    auto* Campi = new QFormLayout;
    Campi->addRow(QStringLiteral("Nome"), EditNomeAccount);
    Campi->addRow(QStringLiteral("Tipo"), EditTipoAccount);
    Campi->addRow(QStringLiteral("Scade il:"), EditAccountScadeIl);
    Campi->addRow(QStringLiteral("Password:"), EditPsw);
    Campi->addRow(QStringLiteral("Conferma password:"), EditPswConferma);
    Campi->addRow(QString(), new QLabel(QStringLiteral("Lunghezza caratteri: Min 6 Max 16"), this));
    Campi->addRow(QString(), LabelPswInvariata);
    Campi->addRow(QString(), EditShowPassword);
    Campi->addRow(QStringLiteral("Scadenza password:"), EditScadenzaPassword);
    Campi->addRow(QString(), EditDisabilitaScadenzaPassword);
    Campi->addRow(QString(), EditDirittiStampa);
    Campi->addRow(QStringLiteral("Descrizione:"), EditDescrizione);
    auto* Pulsanti = new QHBoxLayout;
    Pulsanti->addStretch();
    Pulsanti->addWidget(ButtonOK);
    Pulsanti->addWidget(ButtonAnnulla);
    // Passing this installs the layout on the dialog; the two layouts added next become its
    // children and are freed with it.
    auto* Principale = new QVBoxLayout(this);
    Principale->addLayout(Campi);
    Principale->addLayout(Pulsanti);

    // OK leads to the checks and not straight to accept, whereas Annulla closes the window without
    // any.
    connect(ButtonOK, &QPushButton::clicked, this, &TAccountForm::ButtonOKClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditShowPassword, &QCheckBox::toggled, this, &TAccountForm::CheckBoxShowPasswordPropertiesChange);
    connect(EditTipoAccount, &QComboBox::currentIndexChanged, this,
            &TAccountForm::EditTipoAccountPropertiesChange);
    // toggled and currentIndexChanged also fire when code sets the value, which is why LoadInfo
    // has to block them.
    connect(EditDisabilitaScadenzaPassword, &QCheckBox::toggled, this,
            &TAccountForm::EditDisabilitaScadenzaPasswordPropertiesChange);
}

// NomeAccount must be set before this call. If no account has that name, the form opens for a new
// one with the name already filled in.
void TAccountForm::LoadInfo() {
    try {
        // The fields are set as the account has them, without the reactions to a user's change.
        const QSignalBlocker b1(EditTipoAccount), b2(EditDisabilitaScadenzaPassword), b3(EditShowPassword);
        // Starts from an empty record, so a new account inherits nothing from an earlier load.
        CurrAccountData = TAccountData();
        Variazione = EsisteAccount(NomeAccount);
        if (Variazione) {
            if (!GetAccount(NomeAccount, CurrAccountData))
                return;
            setWindowTitle(QStringLiteral("Modifica account - ") + CurrAccountData.NomeAccount);
            // The name is what identifies the account when it is looked up and saved, so it is
            // fixed once the account exists.
            EditNomeAccount->setReadOnly(true);
        } else {
            setWindowTitle(QStringLiteral("Inserimento nuovo utente"));
            CurrAccountData.NomeAccount = NomeAccount.trimmed();
            // A new account starts as administrator, so the expiry field opens empty and disabled,
            // and the print rights ticked and locked.
            CurrAccountData.Tipo = taAmministratore;
        }
        const TAccountData& a = CurrAccountData;
        const bool Standard = a.Tipo == taUtenteStandard;
        EditNomeAccount->setText(a.NomeAccount);
        EditTipoAccount->setCurrentIndex(Standard ? 1 : 0);
        EditAccountScadeIl->setText(Standard ? a.DataScadenzaAccount : QString());
        EditAccountScadeIl->setEnabled(Standard);
        // The password fields open empty even for an existing account; leaving them so means that
        // the password is not changed.
        EditPsw->clear();
        EditPswConferma->clear();
        LabelPswInvariata->setVisible(Variazione);
        EditShowPassword->setChecked(false);
        // Called by hand because the blocker stops the checkbox from triggering it; without this,
        // fields left readable by an earlier use would stay so.
        CheckBoxShowPasswordPropertiesChange();
        const bool SenzaScadenza = a.DisabilitaScadenzaPassword != 0;
        EditDisabilitaScadenzaPassword->setChecked(SenzaScadenza);
        // Three cases: no expiry shows an empty field, an expiry without a stored date proposes
        // the default of 90 days from today, and a stored date is shown as it is.
        EditScadenzaPassword->setText(SenzaScadenza                      ? QString()
                                      : a.DataScadenzaPassword.isEmpty() ? ScadenzaPasswordPredefinita()
                                                                         : a.DataScadenzaPassword);
        EditScadenzaPassword->setEnabled(!SenzaScadenza);
        // An administrator shows the print rights as granted whatever the record says; only a
        // standard user's can be edited.
        EditDirittiStampa->setChecked(!Standard || a.DirittiDiStampa != 0);
        EditDirittiStampa->setEnabled(Standard);
        EditDescrizione->setText(a.Descrizione);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LoadInfo"));
    }
}

void TAccountForm::CheckBoxShowPasswordPropertiesChange() {
    const auto Modo = EditShowPassword->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    EditPsw->setEchoMode(Modo);
    EditPswConferma->setEchoMode(Modo);
}

// Switching to administrator ticks and locks the print rights. Switching back restores the value
// loaded with the account, not the tick the user may have set in between. The account's expiry
// date stays visible but disabled, and ButtonOKClick drops it for an administrator.
void TAccountForm::EditTipoAccountPropertiesChange() {
    const bool Standard = EditTipoAccount->currentIndex() == taUtenteStandard;
    EditAccountScadeIl->setEnabled(Standard);
    EditDirittiStampa->setEnabled(Standard);
    EditDirittiStampa->setChecked(!Standard || CurrAccountData.DirittiDiStampa != 0);
}

// Ticking the box empties the date. Clearing it brings back the loaded date, or the default if
// there was none, so a date typed before the ticking is lost.
void TAccountForm::EditDisabilitaScadenzaPasswordPropertiesChange() {
    const bool SenzaScadenza = EditDisabilitaScadenzaPassword->isChecked();
    EditScadenzaPassword->setText(SenzaScadenza ? QString()
                                  : CurrAccountData.DataScadenzaPassword.isEmpty()
                                      ? ScadenzaPasswordPredefinita()
                                      : CurrAccountData.DataScadenzaPassword);
    EditScadenzaPassword->setEnabled(!SenzaScadenza);
}

// The message comes first and the focus moves to the field to correct afterwards. This does not
// stop the caller, which has to return by itself.
void TAccountForm::Rifiuta(const QStringList& Righe, QWidget* Campo) {
    ViewMessaggio(Righe, {}, mtInformation);
    Campo->setFocus();
}

// The checks run from the top and the first failure ends the click, so the user sees one message
// at a time. Nothing is saved until all of them have passed.
void TAccountForm::ButtonOKClick() {
    const QString Nome = EditNomeAccount->text().trimmed();
    const QString Psw = EditPsw->text();
    const QString Conferma = EditPswConferma->text();
    const QString Minimo =
        QStringLiteral("Minimo ") + QString::number(LunghezzaMinimaPassword) + QStringLiteral(" caratteri");
    if (Nome.isEmpty()) {
        Rifiuta({QStringLiteral("Nome account non inserito")}, EditNomeAccount);
        return;
    }
    // An existing account keeps its password when both fields are left empty.
    const bool NuovaPassword = !Variazione || !Psw.isEmpty() || !Conferma.isEmpty();
    // Filling in just one of the two fields counts as a change: on an existing account, a
    // confirmation without a password is refused here instead of being ignored.
    if (NuovaPassword) {
        if (Psw.isEmpty()) {
            Rifiuta({QStringLiteral("Password non inserita")}, EditPsw);
            return;
        }
        if (Conferma.isEmpty()) {
            Rifiuta({QStringLiteral("Conferma password non inserita")}, EditPswConferma);
            return;
        }
        if (Psw.size() < LunghezzaMinimaPassword) {
            Rifiuta({QStringLiteral("Lunghezza password non valida."), Minimo}, EditPsw);
            return;
        }
        if (Conferma.size() < LunghezzaMinimaPassword) {
            Rifiuta({QStringLiteral("Lunghezza conferma password non valida."), Minimo}, EditPswConferma);
            return;
        }
        // Case does not count, since the password is saved in capitals further down: "Prova12" and
        // "PROVA12" are accepted as equal.
        if (Psw.toUpper() != Conferma.toUpper()) {
            Rifiuta({QStringLiteral("Password differenti")}, EditPswConferma);
            return;
        }
    }
    const bool SenzaScadenza = EditDisabilitaScadenzaPassword->isChecked();
    const QString ScadenzaPassword = EditScadenzaPassword->text().trimmed();
    if (!SenzaScadenza) {
        const QDate Data = TestoInData(ScadenzaPassword);
        // The empty text is tested first because it would otherwise end in the message for an
        // expired date.
        if (ScadenzaPassword.isEmpty()) {
            Rifiuta({QStringLiteral("Data scadenza password non assegnata")}, EditScadenzaPassword);
            return;
        }
        // Today gets a message of its own, so the earliest date accepted is tomorrow.
        if (Data.isValid() && Data == Oggi()) {
            Rifiuta({QStringLiteral("Data scadenza password non valida (Scade oggi)")}, EditScadenzaPassword);
            return;
        }
        // Text that is no valid date is refused here too, with the same message as a date in the
        // past.
        if (!Data.isValid() || Data < Oggi()) {
            Rifiuta({QStringLiteral("Data scadenza password non valida (Già scaduta)")},
                    EditScadenzaPassword);
            return;
        }
    }
    const bool Standard = EditTipoAccount->currentIndex() == taUtenteStandard;
    TAccountData a;
    a.NomeAccount = Nome;
    a.Tipo = EditTipoAccount->currentIndex();
    // Left empty when the password is not to change; SalvaAccount receives no new password in that
    // case.
    a.Password = NuovaPassword ? Psw.toUpper() : QString();
    a.DisabilitaScadenzaPassword = SenzaScadenza ? 1 : 0;
    a.DataScadenzaPassword = SenzaScadenza ? QString() : ScadenzaPassword;
    // Only a standard user keeps an account expiry and can lack the print rights; an administrator
    // is saved with no expiry and the rights set to 1.
    a.DataScadenzaAccount = Standard ? EditAccountScadeIl->text().trimmed() : QString();
    a.DirittiDiStampa = !Standard || EditDirittiStampa->isChecked() ? 1 : 0;
    a.Descrizione = EditDescrizione->text();
    // The form has no field for these two, so they are carried over from the loaded account; the
    // fresh record would otherwise save them with its defaults.
    a.Info = CurrAccountData.Info;
    a.Reserved = CurrAccountData.Reserved;
    // LoadInfo tested the name it was given, but for a new account the user may have typed another
    // since, so the final name is tested again before saving.
    if (!Variazione && EsisteAccount(Nome)) {
        Rifiuta({QStringLiteral("Impossibile completare l'operazione."),
                 QStringLiteral("Esiste già un account con questo nome")},
                EditNomeAccount);
        return;
    }
    // If saving fails the dialog stays open with the entries in place, so the user can try again
    // or cancel.
    if (SalvaAccount(a))
        accept();
}

bool OpenAccountForm(const QString& Nome, QString& NomeRisultato) {
    try {
        TAccountForm Form;
        Form.NomeAccount = Nome;
        Form.LoadInfo();
        // A cancelled dialog returns false and leaves NomeRisultato as the caller had it.
        if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
            return false;
        // Read from the field and not from Nome, because a new account's name can be changed in
        // the dialog. It is trimmed in the same way as when it was saved.
        NomeRisultato = Form.EditNomeAccount->text().trimmed();
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenAccountForm"));
        return false;
    }
}
