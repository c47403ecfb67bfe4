#pragma once

// The settings window "Impostazioni": the settings of the store level by level (general, user,
// application, application and user), the database backup and restore, and the server login.
// Everything it changes reaches PrgConf.Impostazioni and the settings table only through
// "Salva ed esci"; closing the window otherwise asks whether to save them.
//
// The window's settings controls are not written here one by one: each is made, placed, filled
// and read back from the setting's declaration (Impostazioni(), LibImpostazioni). The window
// keeps only its levels, its pages and what is not a setting (backup, restore, login, folders).

#include <QDialog>
#include <QHash>
#include <QVariant>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
struct TImpostazione;

class TConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfigForm(QWidget* Parent = nullptr);

    // 1 opens the window on the backup page, any other value on the general page.
    int FComando = 0;

    // The control of a setting, by the object name its declaration gives.
    template <typename T> T* Controllo(const QString& Nome) const { return findChild<T*>(Nome); }

    // Levels and actions
    QPushButton* ButtonGenerale;
    QPushButton* ButtonUtente;
    QPushButton* ButtonApplicazione;
    QPushButton* ButtonUtenteApplicazione;
    QPushButton* ButtonEsci;
    QLabel* LabelHeader;
    QTabWidget* PageControlImpostazioni;
    QWidget* TabGenerale;
    QWidget* TabBackup;
    QWidget* TabConnessione;
    QWidget* TabServiziOnline;
    QWidget* TabUtente;
    QWidget* TabF24;
    QWidget* TabApplicazioneUtente;

    // What is not a setting.
    QLabel* LabelPathBackup;
    QPushButton* ButtonBackupOra;
    QPushButton* ButtonRestoreBackup;
    QPushButton* ButtonLoginSQL;
    QLabel* LabelServer;
    QLabel* LabelDatabase;
    // The accounts manager (an administrator's login first, while one exists).
    QPushButton* ButtonAccounts;
    // "Selezione database": the window that lists and switches the office's databases.
    QPushButton* ButtonSelezioneDatabase;
    QPushButton* ButtonModificaPathDocumenti;
    QPushButton* ButtonPercorsoPathDocumenti;
    QPushButton* ButtonModificaPathTelematici;
    QPushButton* ButtonPercorsoPathTelematici;

    // Fills every control from PrgConf and shows the level "Generale" (the backup page with
    // FComando 1).
    void FormShow();
    void ButtonGeneraleClick();
    void ButtonUtenteClick();
    void ButtonApplicazioneClick();
    void ButtonUtenteApplicazioneClick();
    // "Salva ed esci".
    void ButtonEsciClick();
    void ButtonBackupOraClick();
    void ButtonRestoreBackupClick();
    void ButtonLoginSQLClick();
    void ButtonAccountsClick();
    void ButtonModificaPathDocumentiClick();
    void ButtonPercorsoPathDocumentiClick();
    void ButtonModificaPathTelematiciClick();
    void ButtonPercorsoPathTelematiciClick();
    // True, having said so and named them, when other sessions are connected to the database: a
    // database others work on is not replaced.
    bool AltreConnessioniEsistenti();
    // True when a control shows a value other than the one the window first showed.
    bool Modificata() const;
    // Closing the window: changed settings are saved, dropped or kept on screen as the user says.
    void reject() override;

private:
    // The settings' controls: made and placed, shown, read back.
    void CreaControlli();
    void MostraImpostazione(const TImpostazione& Impostazione);
    QVariant ValoreControllo(const TImpostazione& Impostazione) const;
    // The control's value as saving would take it.
    QVariant ValoreMostrato(const TImpostazione& Impostazione) const;
    // Copies into PrgConf the controls of the settings Quali chooses.
    void ApplicaControlli(const std::function<bool(const TImpostazione&)>& Quali);
    void MostraLivello(QPushButton* Pulsante, const QString& Intestazione, const QList<QWidget*>& Pagine);
    void ModificaCartella(const QString& Editor);

    // Each shown setting's value as the window first showed it, by identifier.
    QHash<QString, QVariant> FMostrati;
};

// Creates the window, shows it modally and frees it. Comando: see TConfigForm::FComando.
void OpenConfigForm(int Comando);
