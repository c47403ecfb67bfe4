#pragma once

// The plain prompt for the code of a new row ("Inserimento nuovo codice"), which the mask engine
// opens when a new record of an ordinary table needs its key, and what every code prompt shares.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// A modal prompt for a code: when shown it gives its code edit the focus, then brings itself to
// the front.
class TFormCodice : public QDialog {
    Q_OBJECT
protected:
    explicit TFormCodice(QWidget* Parent);
    void showEvent(QShowEvent* Evento) override;
    // The edit that takes the focus.
    QLineEdit* FEditIniziale = nullptr;
};

class TInputCodiceForm : public TFormCodice {
    Q_OBJECT
public:
    explicit TInputCodiceForm(QWidget* Parent = nullptr);
    QLineEdit* EditCodice;        // upper case
    QPushButton* ButtonConferma;  // "Conferma", the default button
    QPushButton* ButtonExit;      // "Annulla"
};

// The prompt on Codice; true with the typed code in Codice when confirmed, false leaving it as it
// was. The window has its own caption and label: Etichetta and Caption are not used.
bool InputCodiceForm(QString& Codice, const QString& Etichetta = {}, const QString& Caption = {});
