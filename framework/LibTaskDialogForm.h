#pragma once

// The task-dialog window of the real answerer: title, heading with icon, content, an expandable
// detail area (the request's Dettagli), custom buttons answering 100 + their position, the standard OK button (1), a
// footer and a verification check box. Escape or closing the window answers 0.

#include "platform/Risponditore.h"

#include <QDialog>
#include <QList>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TTaskDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TTaskDialogForm(const TRichiestaDialogo& Richiesta, QWidget* Parent = nullptr);

    QString Contenuto() const;
    QString Intestazione() const;
    QString PieDiPagina() const;
    // The expandable detail area: its text, whether it is open, the caption of its toggle
    // ("Più informazioni" while closed, "Meno informazioni" while open).
    QString TestoEspandibile() const;
    bool DettaglioEspanso() const;
    QString CaptionEspansione() const;
    void EspandiDettaglio(bool Espanso);
    // Custom buttons in order (answering 100 + position), the OK button (nullptr when absent).
    QList<QPushButton*> PulsantiPersonalizzati() const { return FPulsanti; }
    QPushButton* PulsanteOk() const { return FOk; }
    bool CasellaVisibile() const;
    bool CasellaSpuntata() const;
    void ImpostaCasella(bool Spuntata);

private:
    QLabel* FIntestazione = nullptr;
    QLabel* FContenuto = nullptr;
    QLabel* FPie = nullptr;
    QPushButton* FEspandi = nullptr;
    QPlainTextEdit* FDettaglio = nullptr;
    QCheckBox* FCasella = nullptr;
    QPushButton* FOk = nullptr;
    QList<QPushButton*> FPulsanti;
    QString FTestoEspandibile;
};

// The real answerer of the running program: task dialogs in this window, plain boxes and every
// other request as the platform's Qt answerer shows them.
std::unique_ptr<TRisponditore> CreaRisponditoreTaskDialog();
