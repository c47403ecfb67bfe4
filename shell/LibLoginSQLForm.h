#pragma once

// The window "Selezione del server": the database engine and server that hold the program's
// database (a folder for SQLite; host and port for PostgreSQL) and, when asked, the access
// parameters. It tries a connection with the values on screen before it accepts them, and tells
// the engine's own reason when the connection is refused. It stores nothing itself: the caller
// saves the accepted login.

#include "framework/LibGlobals.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TLoginSQLForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginSQLForm(QWidget* Parent = nullptr);

    // The working copy of the caller's login; changed only when "Connetti" succeeds.
    TDBParams DBParams;

    // Why the window opened, when a connection was refused (hidden otherwise).
    QLabel* LabelCausa;
    QComboBox* EditMotore; // 0 SQLite, 1 PostgreSQL
    QLabel* LabelServer;
    QLineEdit* EditServer; // the folder (SQLite) or the host (PostgreSQL)
    QPushButton* ButtonCartella;
    QLabel* LabelPorta;
    QSpinBox* EditPorta;
    QCheckBox* CheckBoxModificaLogin;
    QComboBox* EditAutent; // 0 the operating system's login, 1 the server's own
    QLineEdit* EditUsername;
    QLineEdit* EditPassword;
    QCheckBox* CheckBoxSavePassword;
    QPushButton* ButtonConnetti;
    QPushButton* ButtonTest;
    QPushButton* ButtonAnnulla;

    // Fills the window from DBParams.
    void FormShow();
    void AbilitaParametriAccesso(bool Abilita);
    void EditMotorePropertiesChange();
    void CheckBoxModificaLoginPropertiesChange();
    void EditAutentPropertiesChange();
    void ButtonCartellaClick();
    // Tries the connection; with SoloTest false, a working one is written into DBParams and the
    // window closes with OK.
    void Connetti(bool SoloTest);

private:
    // The question asked when the server already holds the program's database; false stops.
    bool CheckEsisteDatabase(const QStringList& Database);
    void AbilitaCredenziali();
    bool PostgreSQL() const;
    // The server name of the values on screen.
    QString NomeServer() const;
};

// Opens the window on Params; true, with the accepted login in Params, when the user connected.
// Causa: why the connection with Params failed, shown at the top of the window.
bool LoginSQLServer(TDBParams& Params, const QString& Causa = {});
