#pragma once

// Three small modal dialogs of the framework, each created for one call and freed when it
// returns: the user name and password of an outside service ("Login"), the program's statement
// of responsibility ("Responsabilità") and the input of the service-unlock check ("Validazione").

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* Parent = nullptr);
    QLabel* LabelUtente;
    QLineEdit* EditUtente;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QCheckBox* CheckBoxImpostazioni;
    QPushButton* ButtonConferma;
    QPushButton* ButtonAnnulla;
};

class TResponsabilitaForm : public QDialog {
    Q_OBJECT
public:
    explicit TResponsabilitaForm(QWidget* Parent = nullptr);
    QLabel* LabelDichiarazione;
    QRadioButton* RadioButtonAccetto;
    QRadioButton* RadioButtonNonAccetto;
    // Shown only when there is no choice to make: the statement is only to be read.
    QPushButton* ButtonChiudi;
    void RadioButtonAccettoClick();
    void RadioButtonNonAccettoClick();
};

class TImpPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TImpPasswordForm(QWidget* Parent = nullptr);
    QGroupBox* GroupBoxCodice;
    QLineEdit* EditCodice;
    QPushButton* ButtonConferma;
    QPushButton* ButtonAnnulla;
};

// "Login" with the caller's labels and values; the box "Salva impostazioni" is shown only with
// ShowSalva. On "Conferma" the three values receive what is on screen and the result is true;
// otherwise they stay as given.
bool ViewLoginForm(const QString& LabelUtente, const QString& LabelPassword, QString& Utente, bool ShowSalva,
                   bool& Salva, QString& Password);
// "Responsabilità": with Accetta the two choices, true only for "&Accetto"; without, the
// statement to read (false).
bool CreaResponsabilitaForm(bool Accetta);
// "Validazione" showing the identification code; the text typed when "Conferma" closes it, empty
// otherwise.
QString OpenImpPasswordForm(const QString& Codice);
