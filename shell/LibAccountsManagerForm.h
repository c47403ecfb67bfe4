#pragma once

// The window "Accounts Manager": the list of the accounts and the operations on them. While an
// administrator exists it opens only after an administrator's login.

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class TAccountsManagerForm : public QDialog {
    Q_OBJECT
public:
    explicit TAccountsManagerForm(QWidget* Parent = nullptr);

    QLabel* LabelHeader;
    QTreeWidget* TreeListAccount;
    QPushButton* ButtonAggiungi;
    QPushButton* ButtonModifica;
    QPushButton* ButtonRinomina;
    QPushButton* ButtonElimina;

    // Reads the accounts into the list and focuses the named one (the first when none is named).
    void AggiornaTreeListAccount(const QString& NomeFocus = {});
    void AggiungiAccount();
    void ModificaAccount();
    void RinominaAccount();
    void EliminaAccount();

private:
    QString NomeSelezionato() const;
    // The account window on the named account (a new one for no name), then the list again.
    void ApriAccount(const QString& Nome);
};

// Opens the manager; unless SenzaLogin, while an administrator exists (or their number cannot be
// read) an administrator must log in first.
void OpenAccountsManagerForm(bool SenzaLogin);
