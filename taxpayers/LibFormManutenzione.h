#pragma once

// What the maintenance windows of a taxpayer's code have in common: a row of fields and buttons
// on top, the memo that logs each run, and a status bar of two text panels that the run writes.
// TFormDueCodici is the window of two codes, an old (source) and a new (destination) one, with
// the registry card of the first shown under them: the rename and the duplicate windows.

#include "taxpayers/LibManutenzioneCodFisc.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

class TFormManutenzione : public QDialog {
    Q_OBJECT
public:
    TFormManutenzione(const QString& Caption, const QString& Nome, QWidget* Parent);

    QHBoxLayout* Barra;
    QPlainTextEdit* MemoResult;
    QStatusBar* dxRibbonStatusBar1;
    QLabel* Pannello1;
    QLabel* Pannello2;

    // The memo's lines and the panels' texts, repainted at once.
    TUscitaManutenzione Uscita();
    // A code field with its label and its edit button; Pulsante runs on a click of the button.
    QLineEdit* AggiungiCampoCodice(const QString& Etichetta, const QString& Hint,
                                   const std::function<void(QLineEdit*)>& Pulsante);
    QPushButton* AggiungiPulsante(const QString& Caption, const QString& Hint = {});
};

// The registry browse grid positioned on the field's code; a chosen card's code goes into the
// field. True when one was chosen.
bool ScegliDaAnagrafica(QLineEdit* Campo);
// The tax-code calculator; a computed code goes into the field.
void CalcolaInCampo(QLineEdit* Campo);

// The lists of the element windows: rows with a check box in the first column when Spunte.
QTreeWidget* CreaLista(QWidget* Parent, const QStringList& Colonne);
QTreeWidgetItem* AggiungiRiga(QTreeWidget* Lista, const QStringList& Testi, bool Spunta);
// Sets every row's check.
void ImpostaSpunte(QTreeWidget* Lista, bool Spuntata);
QList<QTreeWidgetItem*> RigheSpuntate(const QTreeWidget* Lista);

class TFormDueCodici : public TFormManutenzione {
    Q_OBJECT
public:
    struct TTesti {
        QString Caption, Nome, EtichettaPrimo, EtichettaSecondo, HintSecondo, Pulsante;
    };
    using TAzione = bool (TManutenzioneCodFisc::*)(const QString&, const QString&);
    TFormDueCodici(const TTesti& Testi, TAzione Azione, QWidget* Parent);

    QLineEdit* EditPrimo;
    QLineEdit* EditSecondo;
    QLabel* LabelInfoDich;
    QPushButton* ButtonElabora;

    // The button's click: the run on the two fields; a refusal puts the focus on its field.
    void Elabora();
    void AggiornaLabel();

private:
    TManutenzioneCodFisc FManutenzione;
    TAzione FAzione;
};
