/*
 * Asks for an account name and password and hands back the name once the login checks pass.
 * OpenAccountLoginForm sets the proposed name, has LoadInfo build the list around it, then runs
 * the dialog and reads the name only after acceptance. Each change of the name looks up its expiry
 * and switches the password field, while the full decision is left to VerificaLoginAccount. After
 * the accounts manager closes the list is loaded again, since accounts may have changed there.
 */
#include "shell/LibAccountLoginForm.h"

#include "framework/LibControlli.h"
#include "framework/LibEccezioni.h"
#include "framework/LibInternet.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"
#include "shell/LibAccounts.h"
#include "shell/LibAccountsManagerForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAccountLoginForm::TAccountLoginForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("AccountLoginForm"));
    setWindowTitle(QStringLiteral("Accesso con account"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EditNomeAccount = NuovoControllo<QComboBox>(this, QStringLiteral("EditNomeAccount"));
    EditNomeAccount->setEditable(true);
    // With another policy, Enter in the name field could add the typed text to the list.
    EditNomeAccount->setInsertPolicy(QComboBox::NoInsert);
    EditPassword = NuovoControllo<QLineEdit>(this, QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    ButtonOk = NuovoControllo<QPushButton>(this, QStringLiteral("ButtonOk"), QStringLiteral("Conferma"));
    ButtonGestioneAccounts = NuovoControllo<QPushButton>(this, QStringLiteral("ButtonGestioneAccounts"),
                                                         QStringLiteral("Gestione accounts"));
    // Enter moves from the name to the password and confirms from there, never on a button of its own.
    for (QPushButton* b : {ButtonOk, ButtonGestioneAccounts})
        b->setAutoDefault(false);

    auto* Campi = new QFormLayout;
    Campi->addRow(QStringLiteral("Nome account"), EditNomeAccount);
    Campi->addRow(QStringLiteral("Password"), EditPassword);
    auto* Pulsanti = new QHBoxLayout;
    Pulsanti->addWidget(ButtonGestioneAccounts);
    Pulsanti->addStretch();
    Pulsanti->addWidget(ButtonOk);
    auto* Principale = new QVBoxLayout(this);
    Principale->addLayout(Campi);
    Principale->addLayout(Pulsanti);

    connect(ButtonOk, &QPushButton::clicked, this, &TAccountLoginForm::ButtonOkClick);
    connect(ButtonGestioneAccounts, &QPushButton::clicked, this,
            &TAccountLoginForm::ButtonGestioneAccountsClick);
    connect(EditNomeAccount, &QComboBox::currentTextChanged, this,
            &TAccountLoginForm::EditNomeAccountPropertiesChange);
    // lineEdit() is null until setEditable(true) has run, so this connection depends on that
    // earlier call.
    connect(EditNomeAccount->lineEdit(), &QLineEdit::returnPressed, EditPassword,
            qOverload<>(&QWidget::setFocus));
    connect(EditPassword, &QLineEdit::returnPressed, this, &TAccountLoginForm::ButtonOkClick);
}

void TAccountLoginForm::LoadInfo() {
    try {
        // Kept aside because clearing and refilling the list changes the current text; it is put
        // back even when no listed account has that name.
        const QString Proposto = EditNomeAccount->currentText();
        EditNomeAccount->clear();
        if (const std::unique_ptr<QStringList> Nomi = GetListaAccounts())
            EditNomeAccount->addItems(*Nomi);
        EditNomeAccount->setCurrentText(Proposto);
        // Called directly because the signal stays silent when the text does not change, as with
        // an empty name and no accounts.
        EditNomeAccountPropertiesChange();
        if (!Proposto.isEmpty())
            EditPassword->setFocus();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("LoadInfo"));
    }
}

// Runs while the name is being typed, so partial names are looked up too; one that matches no
// account counts as not expired. The expiry day itself is already refused: a standard account
// expiring on the 10th is blocked from the 10th.
void TAccountLoginForm::EditNomeAccountPropertiesChange() {
    const bool Scaduto = IsAccountScaduto(EditNomeAccount->currentText());
    if (Scaduto)
        EditPassword->clear();
    EditPassword->setEnabled(!Scaduto);
}

void TAccountLoginForm::ButtonOkClick() {
    const TEsitoLoginAccount Esito =
        VerificaLoginAccount(EditNomeAccount->currentText(), EditPassword->text());
    // An empty message is what marks success.
    if (Esito.Messaggio.isEmpty()) {
        accept();
        return;
    }
    ViewMessaggio({Esito.Messaggio}, {}, mtInformation);
    // A wrong password sets SuPassword; an expired, blank or unknown name brings the focus back to
    // the name.
    if (Esito.SuPassword)
        EditPassword->setFocus();
    else
        EditNomeAccount->setFocus();
}

void TAccountLoginForm::ButtonGestioneAccountsClick() {
    OpenAccountsManagerForm(false);
    LoadInfo();
}

bool TAccountLoginForm::FormKeyDown(int Tasto, Qt::KeyboardModifiers Modificatori) {
    if (Tasto != Qt::Key_F12 || Modificatori != (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    if (VerificaCodiceSblocco()) {
        OpenAccountsManagerForm(true);
        LoadInfo();
    }
    // Consumed even when the unlock check fails, so QDialog does not handle the combination.
    return true;
}

void TAccountLoginForm::keyPressEvent(QKeyEvent* Evento) {
    // FormKeyDown compares the modifiers exactly, so the keypad flag is removed first.
    if (!FormKeyDown(Evento->key(), Evento->modifiers() & ~Qt::KeypadModifier))
        QDialog::keyPressEvent(Evento);
}

QString OpenAccountLoginForm(const QString& NomeProposto, bool MostraGestione) {
    try {
        TAccountLoginForm Form;
        Form.ButtonGestioneAccounts->setVisible(MostraGestione);
        // Must come before LoadInfo, which takes the proposed name from this field.
        Form.EditNomeAccount->setCurrentText(NomeProposto);
        Form.LoadInfo();
        if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
            return {};
        // Trimmed like the name the checks look up: " admin " returns "admin".
        return Form.EditNomeAccount->currentText().trimmed();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AccountLoginForm"));
        return {};
    }
}
