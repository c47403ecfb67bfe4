#pragma once

// The window "Account": one account, new or existing, with its checks before it is saved.

#include "shell/LibAccounts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TAccountForm : public QDialog {
    Q_OBJECT
public:
    explicit TAccountForm(QWidget* Parent = nullptr);

    TAccountData CurrAccountData;
    QString NomeAccount; // the account being edited; empty for a new one
    bool Variazione = false;

    QLineEdit* EditNomeAccount;
    QComboBox* EditTipoAccount;
    QLineEdit* EditAccountScadeIl;
    QLineEdit* EditPsw;
    QLineEdit* EditPswConferma;
    // Editing an existing account: the stored password cannot be shown, and empty fields keep it.
    QLabel* LabelPswInvariata;
    QCheckBox* EditShowPassword;
    QLineEdit* EditScadenzaPassword;
    QCheckBox* EditDisabilitaScadenzaPassword;
    QCheckBox* EditDirittiStampa;
    QLineEdit* EditDescrizione;
    QPushButton* ButtonOK;
    QPushButton* ButtonAnnulla;

    // Fills the window from the account named NomeAccount, or for a new one.
    void LoadInfo();
    void ButtonOKClick();
    void CheckBoxShowPasswordPropertiesChange();
    void EditTipoAccountPropertiesChange();
    void EditDisabilitaScadenzaPasswordPropertiesChange();

private:
    // The first check of "OK" that fails: its message shown and its field focused.
    void Rifiuta(const QStringList& Righe, QWidget* Campo);
};

// Edits the named account, or a new one when the name is empty or not yet used. True, with the
// name typed in NomeRisultato, unless the window was cancelled.
bool OpenAccountForm(const QString& Nome, QString& NomeRisultato);
