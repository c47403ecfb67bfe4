/*
 * Lists the accounts in a window and lets the user add, modify, rename and delete them, leaving
 * storage and its checks to the routines of LibAccounts. OpenAccountsManagerForm is the gate: it
 * asks for a login when one is needed, fills the list and then runs the window. The operations on
 * an existing account start from the name in the selected row, which is the account's key. After a
 * change the whole list is read again from the table, so the rows are never patched in place.
 */
#include "shell/LibAccountsManagerForm.h"

#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Risponditore.h"
#include "shell/LibAccountForm.h"
#include "shell/LibAccountLoginForm.h"
#include "shell/LibAccounts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A type other than 0 and 1 gets a text of its own, so a row with an unexpected value is still
// listed and does not pass for one of the two known types.
QString TestoTipo(int Tipo) {
    switch (Tipo) {
    case taAmministratore:
        return QStringLiteral("Amministratore");
    case taUtenteStandard:
        return QStringLiteral("Utente standard");
    default:
        return QStringLiteral("Non assegnato");
    }
}

QString TestoScadenza(const QString& Data) {
    return Data.isEmpty() ? QStringLiteral("Nessuna scadenza") : Data;
}

void NomeGiaUsato() {
    ViewMessaggio({QStringLiteral("Impossibile completare l'operazione."),
                   QStringLiteral("Esiste già un account con questo nome")},
                  {}, mtInformation);
}

} // namespace

// Only builds the controls: the list stays empty until AggiornaTreeListAccount is called.
TAccountsManagerForm::TAccountsManagerForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("AccountsManagerForm"));
    setWindowTitle(QStringLiteral("Gestione account"));
    auto* Gruppo = new QGroupBox(QStringLiteral("Account"), this);
    auto* Barra = new QHBoxLayout(Gruppo);
    ButtonAggiungi =
        NuovoPulsante(Gruppo, Barra, QStringLiteral("ButtonAggiungi"), QStringLiteral("Aggiungi"));
    ButtonModifica =
        NuovoPulsante(Gruppo, Barra, QStringLiteral("ButtonModifica"), QStringLiteral("Modifica"));
    ButtonRinomina =
        NuovoPulsante(Gruppo, Barra, QStringLiteral("ButtonRinomina"), QStringLiteral("Rinomina"));
    ButtonElimina = NuovoPulsante(Gruppo, Barra, QStringLiteral("ButtonElimina"), QStringLiteral("Elimina"));
    LabelHeader = NuovoControllo<QLabel>(this, QStringLiteral("LabelHeader"));
    TreeListAccount = NuovoControllo<QTreeWidget>(this, QStringLiteral("TreeListAccount"));
    TreeListAccount->setRootIsDecorated(false);
    TreeListAccount->setHeaderLabels({QStringLiteral("Nome account"), QStringLiteral("Tipo"),
                                      QStringLiteral("Descrizione"), QStringLiteral("L'account scade il"),
                                      QStringLiteral("Scadenza password"),
                                      QStringLiteral("Diritti di stampa")});
    auto* Principale = new QVBoxLayout(this);
    // The stretch after the group keeps the buttons together at one side instead of letting the
    // group fill the whole width.
    auto* RigaGruppo = new QHBoxLayout;
    RigaGruppo->addWidget(Gruppo);
    RigaGruppo->addStretch();
    Principale->addLayout(RigaGruppo);
    Principale->addWidget(LabelHeader);
    Principale->addWidget(TreeListAccount);

    connect(ButtonAggiungi, &QPushButton::clicked, this, &TAccountsManagerForm::AggiungiAccount);
    connect(ButtonModifica, &QPushButton::clicked, this, &TAccountsManagerForm::ModificaAccount);
    connect(ButtonRinomina, &QPushButton::clicked, this, &TAccountsManagerForm::RinominaAccount);
    connect(ButtonElimina, &QPushButton::clicked, this, &TAccountsManagerForm::EliminaAccount);
    // The slot takes none of the signal's arguments: it works on the current item, which the
    // double click has just selected.
    connect(TreeListAccount, &QTreeWidget::itemDoubleClicked, this, &TAccountsManagerForm::ModificaAccount);
}

// Column 0 must remain the account name, because the operations use this text as the key. Empty
// when no row is current, which the callers take as nothing to do.
QString TAccountsManagerForm::NomeSelezionato() const {
    const QTreeWidgetItem* Voce = TreeListAccount->currentItem();
    return Voce ? Voce->text(0) : QString();
}

void TAccountsManagerForm::AggiornaTreeListAccount(const QString& NomeFocus) {
    try {
        TreeListAccount->clear();
        QList<TAccountData> Elenco;
        GetElencoAccounts(Elenco);
        // Each item is added to the tree by its constructor and belongs to it; clear() above
        // deletes the previous ones, so no item pointer may be kept across a refresh.
        for (const TAccountData& a : Elenco)
            new QTreeWidgetItem(TreeListAccount,
                                {a.NomeAccount, TestoTipo(a.Tipo), a.Descrizione,
                                 TestoScadenza(a.DataScadenzaAccount), TestoScadenza(a.DataScadenzaPassword),
                                 a.DirittiDiStampa != 0 ? QStringLiteral("Si") : QStringLiteral("No")});
        LabelHeader->setText(QStringLiteral(" Elenco accounts (") + QString::number(Elenco.size()) + u')');
        TreeListAccount->setFocus();
        // The first row is the fallback when no name is given or none matches. With an empty list
        // it is null, and no row becomes current.
        QTreeWidgetItem* Focus = TreeListAccount->topLevelItem(0);
        for (int i = 0; !NomeFocus.isEmpty() && i < TreeListAccount->topLevelItemCount(); ++i)
            if (TreeListAccount->topLevelItem(i)->text(0).compare(NomeFocus.trimmed(), Qt::CaseInsensitive) ==
                0)
                Focus = TreeListAccount->topLevelItem(i);
        TreeListAccount->setCurrentItem(Focus);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaTreeListAccount"));
    }
}

// For a new account the name to focus is the one the window leaves in Risultato; if that is empty
// the first row is selected.
void TAccountsManagerForm::ApriAccount(const QString& Nome) {
    QString Risultato;
    OpenAccountForm(Nome, Risultato);
    AggiornaTreeListAccount(Nome.isEmpty() ? Risultato : Nome);
}

void TAccountsManagerForm::AggiungiAccount() {
    ApriAccount(QString());
}

void TAccountsManagerForm::ModificaAccount() {
    if (!NomeSelezionato().isEmpty())
        ApriAccount(NomeSelezionato());
}

void TAccountsManagerForm::RinominaAccount() {
    const QString Vecchio = NomeSelezionato();
    if (Vecchio.isEmpty())
        return;
    QString Nuovo;
    if (ViewInputMessaggio(QStringLiteral("Rinomina account da \"") + Vecchio + QStringLiteral("\" a"),
                           QString(), Nuovo, 0, {}, mtConfirmation, {2, 3}, 2, {}, {}) != mrOk)
        return;
    Nuovo = Nuovo.trimmed();
    // A change of case alone is refused: "Mario" to "MARIO" would otherwise be found by
    // EsisteAccount below and reported as a name already in use.
    if (Nuovo.isEmpty() || Nuovo.compare(Vecchio, Qt::CaseInsensitive) == 0) {
        ViewMessaggio({QStringLiteral("Nuovo nome account non valido")}, {}, mtInformation);
        return;
    }
    // Asked before renaming so that the user gets this precise message and the table is not
    // touched.
    if (EsisteAccount(Nuovo)) {
        NomeGiaUsato();
        return;
    }
    // The leading :: is needed, since inside the class the plain name means this method, which
    // takes no arguments. After a refusal the list and its selection stay as they were.
    if (::RinominaAccount(Vecchio, Nuovo))
        AggiornaTreeListAccount(Nuovo);
}

void TAccountsManagerForm::EliminaAccount() {
    const QString Nome = NomeSelezionato();
    if (Nome.isEmpty())
        return;
    // Only "Conferma" deletes: a question closed without an answer is no consent.
    if (ViewQueryMessaggioRigheEtichette(
            {QStringLiteral("Procedere con la rimozione dell'account: ") + Nome + u'?'}, {}, mtWarning,
            {mbOK, mbCancel}, mbOK, {QStringLiteral("Conferma"), QStringLiteral("Annulla")}) != mrOk)
        return;
    // The list is read again whatever the outcome, so that it shows what the table really holds.
    CancellaAccount(Nome);
    AggiornaTreeListAccount();
}

void OpenAccountsManagerForm(bool SenzaLogin) {
    try {
        // Exactly 0 is tested: with 2 administrators, or with -1 for a failed count, the login is
        // asked.
        if (!SenzaLogin && GetNumeroAmministratori() != 0) {
            const QString Nome =
                OpenAccountLoginForm(PrgConf.Impostazioni.ApplicazioneUtente.NomeAccount, false);
            if (Nome.isEmpty())
                return;
            // The login alone is not enough, because a standard user has a name to log in with
            // too; -1, no such account, is refused here as well.
            if (GetTipoAccount(Nome) != taAmministratore) {
                ViewMessaggio(
                    {QStringLiteral("Per accedere alla gestione account è necessario avere i diritti di "
                                    "amministratore")},
                    {}, mtInformation);
                return;
            }
        }
        TAccountsManagerForm Form(GetMainForm());
        AdattaFormAMainForm(&Form, true, true);
        Form.AggiornaTreeListAccount();
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("OpenAccountsManagerForm"));
    }
}
