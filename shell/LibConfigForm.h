#pragma once

// The settings window "Impostazioni": the settings of the store level by level (general, user,
// application, application and user), the database backup and restore, and the server login.
// Everything it changes reaches PrgConf.Impostazioni and the settings table only through
// "Salva ed esci"; closing the window otherwise discards the changes.

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfigForm(QWidget* Parent = nullptr);

    // 1 opens the window on the backup page, any other value on the general page.
    int FComando = 0;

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
    QWidget* TabUtente;
    QWidget* TabApplicazione;
    QWidget* TabF24;
    QWidget* TabApplicazioneUtente;

    // "Generale"
    QCheckBox* CheckBoxControlloTelematico;
    QCheckBox* CheckBoxViewFlagDisabilitaControlli;
    QCheckBox* CheckBoxDisabilitaControlloLimiti;
    QCheckBox* CheckBoxDatasuModelli;
    QCheckBox* CheckBoxDisabilitaSegnalazione;
    QCheckBox* CheckBoxCheckUpgradeOnStart;
    QPushButton* ButtonMappaturaDischi;

    // "Backup/Restore"; the extra folders are rows 0 to 3 (folders 1 to 4)
    QCheckBox* CheckBoxEseguiBackup;
    QLabel* LabelGiorniBackup;
    QSpinBox* EditGiorniBackup;
    QLabel* LabelGiorni;
    QCheckBox* CheckBoxBackupUscita;
    QLabel* LabelPathBackup;
    QRadioButton* RadioButtonBackupTutti;
    QRadioButton* RadioButtonBackupPredefinito;
    QCheckBox* CheckBoxBackupSupp[4];
    QSpinBox* EditGiorniBackupSupp[4];
    QLineEdit* EdiPathBackupSupp[4];
    QPushButton* ButtonBackupOra;
    QPushButton* ButtonRestoreBackup;

    // "Connessione database"
    QPushButton* ButtonLoginSQL;
    QLabel* LabelServer;
    QLabel* LabelDatabase;
    // The accounts manager (an administrator's login first, while one exists).
    QPushButton* ButtonAccounts;

    // "Utente"
    QCheckBox* CheckBoxPrintScreen;
    QCheckBox* CheckBoxBoldInput;
    QCheckBox* CheckBoxVisualizzaNews;
    QPlainTextEdit* TestoEMail;

    // "Applicazione - Utente"
    QCheckBox* CheckBoxChiediConfermaExitMaskForm;
    QLineEdit* EditPathDocumenti;
    QPushButton* ButtonModificaPathDocumenti;
    QPushButton* ButtonPercorsoPathDocumenti;
    QLineEdit* EditPathTelematici;
    QPushButton* ButtonModificaPathTelematici;
    QPushButton* ButtonPercorsoPathTelematici;

    // "F24" (model "F24" only)
    QCheckBox* CheckBoxF24AbilitaLog;
    QCheckBox* CheckBoxF24DisabilitaINPS;
    QRadioButton* RadioButtonGiorniDaConsiderare;
    QLabel* LabelGiorniDaConsiderare;
    QSpinBox* SpinEditF24GiorniDaConsiderare;
    QRadioButton* RadioButtonDataDaConsiderare;
    QLabel* LabelDataDaConsiderare;
    QDateEdit* EditF24DataDaConsiderare;
    QCheckBox* CheckBoxF24GenerazioneAutomatizzataMassiva;
    QCheckBox* CheckBoxF24GenerazioneAutomatizzataSQ;
    QCheckBox* CheckBoxF24DisabilitaAutoCompensazione;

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
    void ButtonMappaturaDischiClick();
    void ButtonModificaPathDocumentiClick();
    void ButtonPercorsoPathDocumentiClick();
    void ButtonModificaPathTelematiciClick();
    void ButtonPercorsoPathTelematiciClick();
    void RadioButtonGiorniDaConsiderareClick();
    void RadioButtonDataDaConsiderareClick();
    void CheckBoxEseguiBackupPropertiesChange();
    void CheckBoxBackupSuppPropertiesChange(int Riga);
    // True when the restore must not go on because of other connections to the database.
    bool AltreConnessioniEsistenti();

private:
    void MostraLivello(QPushButton* Pulsante, const QString& Intestazione, const QList<QWidget*>& Pagine);
    void ModificaCartella(QLineEdit* Editor);
    void AbilitaLimiteF24(bool Giorni);
    void CopiaSceltaBackupInImpostazioni();
};

// Creates the window, shows it modally and frees it. Comando: see TConfigForm::FComando.
void OpenConfigForm(int Comando);
