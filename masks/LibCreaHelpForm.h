#pragma once

// The field-help editor ("Crea help campo"): the help title and text of one field, edited before
// the mask window writes them into the help file.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TCreaHelpForm : public QDialog {
    Q_OBJECT
public:
    explicit TCreaHelpForm(QWidget* Parent = nullptr);

    QLineEdit* EditHelpCaption;  // "Titolo:"
    QPlainTextEdit* EditHelpText; // "Testo:"
    QPushButton* ButtonSalva;
    QPushButton* ButtonEsci;
};

// Shows the editor on the two texts. "Salva" copies the edited texts back (line breaks as CR LF)
// and answers true; "Esci" answers false and leaves them as they were. A failure is reported
// under "ApriCreaHelpForm" and answers false.
bool ApriCreaHelpForm(QString& Caption, QString& Testo);
