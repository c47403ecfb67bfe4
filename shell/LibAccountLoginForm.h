#pragma once

// The window "Account login": an account name and its password, checked against the accounts.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TAccountLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TAccountLoginForm(QWidget* Parent = nullptr);

    QComboBox* EditNomeAccount; // the accounts, free text allowed
    QLineEdit* EditPassword;
    QPushButton* ButtonOk;
    QPushButton* ButtonGestioneAccounts;

    // The list of names, and the focus on the password when a name is proposed.
    void LoadInfo();
    // Accepts the window when the login checks pass; otherwise tells why.
    void ButtonOkClick();
    void ButtonGestioneAccountsClick();
    // An expired account cannot type a password.
    void EditNomeAccountPropertiesChange();
    // Ctrl+Shift+F12 (exactly these modifiers) runs the service-unlock check and, when it passes,
    // opens the accounts manager without a login. True when the key was consumed.
    bool FormKeyDown(int Tasto, Qt::KeyboardModifiers Modificatori);

protected:
    void keyPressEvent(QKeyEvent* Evento) override;
};

// The account login with the proposed name; MostraGestione shows "Gestione accounts". The name
// that logged in, empty when the window was cancelled.
QString OpenAccountLoginForm(const QString& NomeProposto, bool MostraGestione);
