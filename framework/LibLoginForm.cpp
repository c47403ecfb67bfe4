/*
 * Builds three small modal dialogs and the functions that run them: a login, a liability statement
 * and a prompt for a code. Each function creates its dialog on the stack, prepares it, passes it
 * to the answerer's EseguiFinestra and takes the outcome from the dialog result, reading typed
 * fields only after Accepted. Exceptions are reported and become false or an empty text, so a
 * caller sees a failure as a cancellation. The login and the code prompt share the masked field,
 * the button row and the placement over the main window.
 */
#include "framework/LibLoginForm.h"

#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "platform/Risponditore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The pieces are joined by the compiler with nothing between them, so each one but the last must
// end with its own space or break inside a word. The constructor decodes the bytes as UTF-8, which
// the accented letters depend on.
const char* const TestoResponsabilita =
    "Ogni cura è stata posta nello sviluppo e nella verifica di questo package tuttavia: il "
    "Produttore ed il Distributore non garantiscono che il contenuto del programma soddisfi le "
    "esigenze dell'utente, nè si assumono alcuna responsabilità da danni diretti o indiretti causati "
    "dall'installazione, dall'uso improprio nonchè da errori insiti nel programma stesso neppure nel "
    "caso in cui il Produttore od il Distributore siano stati preventivamente informati che tali  "
    "danni possano verificarsi o si siano verificati. L'acquirente è pertanto responsabile della "
    "scelta dell'installazione e dell'utilizzo di questo programma, nonchè dei risultati ottenuti.";

QLineEdit* EditMascherato(const QString& Nome, QWidget* Parent) {
    auto* e = NuovoControllo<QLineEdit>(Parent, Nome);
    // Only the display is masked: text() still returns what was typed.
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// "Conferma" (default, OK) and "Annulla" (cancel, also Esc) on one row.
QHBoxLayout* RigaConfermaAnnulla(QDialog* Form, QPushButton*& Conferma, QPushButton*& Annulla) {
    // The buttons go back through the references, so the caller's members are set by this call and
    // must not be used before it.
    Conferma =
        NuovoControllo<QPushButton>(Form, QStringLiteral("ButtonConferma"), QStringLiteral("Conferma"));
    Conferma->setDefault(true);
    Annulla = NuovoControllo<QPushButton>(Form, QStringLiteral("ButtonAnnulla"), QStringLiteral("Annulla"));
    QObject::connect(Conferma, &QPushButton::clicked, Form, &QDialog::accept);
    QObject::connect(Annulla, &QPushButton::clicked, Form, &QDialog::reject);
    // The row has no parent yet: the caller has to add it to a layout, which then owns it.
    auto* Riga = new QHBoxLayout;
    Riga->addStretch();
    Riga->addWidget(Conferma);
    Riga->addWidget(Annulla);
    return Riga;
}

// Stays on top, centred on the main window.
void SopraLaFinestraPrincipale(QDialog* Form) {
    // The flags are passed together with the parent because setParent without them would turn the
    // dialog into a child drawn inside the main window. The call also hides the widget, so it has
    // to come before the dialog is run. The main window becomes the parent of a dialog that lives
    // on the stack; that works because the dialog is destroyed first and removes itself from its
    // parent.
    Form->setParent(GetMainForm(), Form->windowFlags() | Qt::Dialog | Qt::WindowStaysOnTopHint);
}

} // namespace

TLoginForm::TLoginForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Login"));
    auto* Campi = new QFormLayout;
    LabelUtente = NuovoControllo<QLabel>(this, QStringLiteral("LabelUtente"));
    EditUtente = NuovoControllo<QLineEdit>(this, QStringLiteral("EditUtente"));
    LabelPassword = NuovoControllo<QLabel>(this, QStringLiteral("LabelPassword"));
    EditPassword = EditMascherato(QStringLiteral("EditPassword"), this);
    Campi->addRow(LabelUtente, EditUtente);
    Campi->addRow(LabelPassword, EditPassword);
    CheckBoxImpostazioni = NuovoControllo<QCheckBox>(this, QStringLiteral("CheckBoxImpostazioni"),
                                                     QStringLiteral("Salva impostazioni"));
    auto* Principale = new QVBoxLayout(this);
    Principale->addLayout(Campi);
    Principale->addWidget(CheckBoxImpostazioni);
    Principale->addLayout(RigaConfermaAnnulla(this, ButtonConferma, ButtonAnnulla));
}

TResponsabilitaForm::TResponsabilitaForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("ResponsabilitaForm"));
    setWindowTitle(QStringLiteral("Responsabilità"));
    // No buttons in the title bar: the window ends through its own choices.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    LabelDichiarazione = NuovoControllo<QLabel>(this, QStringLiteral("LabelDichiarazione"),
                                                QString::fromUtf8(TestoResponsabilita));
    LabelDichiarazione->setWordWrap(true);
    RadioButtonAccetto =
        NuovoControllo<QRadioButton>(this, QStringLiteral("RadioButtonAccetto"), QStringLiteral("&Accetto"));
    RadioButtonNonAccetto = NuovoControllo<QRadioButton>(this, QStringLiteral("RadioButtonNonAccetto"),
                                                         QStringLiteral("&Non accetto"));
    ButtonChiudi =
        NuovoControllo<QPushButton>(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"));
    // The choice itself ends the window, with no confirmation step: one radio button accepts, the
    // other rejects. The signal is clicked, not toggled, so a state set by code closes nothing.
    connect(RadioButtonAccetto, &QRadioButton::clicked, this, &TResponsabilitaForm::RadioButtonAccettoClick);
    connect(RadioButtonNonAccetto, &QRadioButton::clicked, this,
            &TResponsabilitaForm::RadioButtonNonAccettoClick);
    // Closing counts as a refusal, like Esc, which QDialog also turns into a rejection.
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::reject);
    auto* Scelte = new QHBoxLayout;
    Scelte->addWidget(RadioButtonAccetto);
    Scelte->addWidget(RadioButtonNonAccetto);
    Scelte->addStretch();
    Scelte->addWidget(ButtonChiudi);
    auto* Principale = new QVBoxLayout(this);
    Principale->addWidget(LabelDichiarazione);
    Principale->addLayout(Scelte);
    resize(480, 260);
}

void TResponsabilitaForm::RadioButtonAccettoClick() {
    if (RadioButtonAccetto->isChecked())
        accept();
}

void TResponsabilitaForm::RadioButtonNonAccettoClick() {
    if (RadioButtonNonAccetto->isChecked())
        reject();
}

TImpPasswordForm::TImpPasswordForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("ImpPasswordForm"));
    setWindowTitle(QStringLiteral("Validazione"));
    GroupBoxCodice = NuovoControllo<QGroupBox>(this, QStringLiteral("GroupBoxCodice"));
    EditCodice = EditMascherato(QStringLiteral("EditCodice"), GroupBoxCodice);
    auto* Gruppo = new QVBoxLayout(GroupBoxCodice);
    Gruppo->addWidget(new QLabel(QStringLiteral("Inserire codice"), GroupBoxCodice));
    Gruppo->addWidget(EditCodice);
    auto* Principale = new QVBoxLayout(this);
    Principale->addWidget(GroupBoxCodice);
    Principale->addLayout(RigaConfermaAnnulla(this, ButtonConferma, ButtonAnnulla));
}

// Utente, Password and Salva work in both directions: they fill the fields first and are
// overwritten only on confirmation, so after a cancel they keep the caller's values. Nothing is
// checked here, and a confirmed empty user name returns true.
bool ViewLoginForm(const QString& LabelUtente, const QString& LabelPassword, QString& Utente, bool ShowSalva,
                   bool& Salva, QString& Password) {
    try {
        TLoginForm Form;
        SopraLaFinestraPrincipale(&Form);
        Form.LabelUtente->setText(LabelUtente);
        Form.LabelPassword->setText(LabelPassword);
        Form.EditUtente->setText(Utente);
        Form.EditPassword->setText(Password);
        Form.CheckBoxImpostazioni->setChecked(Salva);
        // A hidden box keeps its state, so with ShowSalva false a confirmation gives Salva back as
        // it came in.
        Form.CheckBoxImpostazioni->setVisible(ShowSalva);
        if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
            return false;
        Utente = Form.EditUtente->text();
        Password = Form.EditPassword->text();
        Salva = Form.CheckBoxImpostazioni->isChecked();
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ViewLoginForm"));
        return false;
    }
}

// With Accetta true the user must choose between the two radio buttons; with false the text is
// only displayed, with "Chiudi" as its button. That button rejects, so in the second case false
// does not mean that the user refused the terms.
bool CreaResponsabilitaForm(bool Accetta) {
    bool Accettato = false;
    try {
        TResponsabilitaForm Form;
        Form.RadioButtonAccetto->setVisible(Accetta);
        Form.RadioButtonNonAccetto->setVisible(Accetta);
        Form.ButtonChiudi->setVisible(!Accetta);
        CentraFinestra(&Form);
        Accettato = Risponditore().EseguiFinestra(Form) == QDialog::Accepted;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("CreaResponsabilitaForm"));
        return false;
    }
    // The dialog is already destroyed here, since it lived in the try block. Handling the pending
    // events lets the area it covered be redrawn before the caller goes on.
    QCoreApplication::processEvents();
    return Accettato;
}

// Shows Codice in the group title and returns what was typed against it, without checking it. An
// empty text can mean a cancel, a reported failure or a confirmation with the field left blank:
// the caller cannot tell them apart.
QString OpenImpPasswordForm(const QString& Codice) {
    try {
        TImpPasswordForm Form;
        SopraLaFinestraPrincipale(&Form);
        Form.GroupBoxCodice->setTitle(QStringLiteral("Codice identificativo: ") + Codice);
        if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
            return {};
        return Form.EditCodice->text();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ImpPasswordForm"));
        return {};
    }
}
