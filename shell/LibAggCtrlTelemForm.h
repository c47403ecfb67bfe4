#pragma once

// The window "Aggiornamento controlli telematici": the list of the agency's control modules with
// what needs an update, the detail of the focused module (installed and available), and the
// commands. It only shows the work of TAggiornamentoControlli and passes the clicks to it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class TAggiornamentoControlli;
class TDataSet;
struct TDettaglioControllo;

class TAggCtrlTelemForm : public QDialog {
    Q_OBJECT
public:
    // TabellaControlli: the control table, open under its table lock for the window's life.
    explicit TAggCtrlTelemForm(TDataSet* TabellaControlli, QWidget* Parent = nullptr);

    TAggiornamentoControlli* Aggiornamento;

    QTreeWidget* TreeListTelematici; // "Codice", "Descrizione", "Da aggiornare", "Stato"
    QToolButton* ButtonVerifica;
    QToolButton* ButtonAggiorna; // "Interrompi" while an update runs
    QToolButton* ButtonApriFileControlli;
    QToolButton* ButtonApriFileIndice;
    QToolButton* ButtonElimina;
    QToolButton* ButtonOpenFolder;
    QToolButton* ButtonReset;
    QLabel* LabelStato;

    // The fields of the two detail panels, in the order of TDettaglioControllo.
    QList<QLineEdit*> CampiLocale;
    QList<QLineEdit*> CampiDisponibile;

    // While an update runs the window stays open: closing asks whether to stop the update.
    void reject() override;

protected:
    // The lists are read once the window is on screen.
    void showEvent(QShowEvent* Evento) override;

private:
    void SincronizzaElenco();
    void AggiornaRiga(int Riga);
    void TreeListTelematiciFocusedNodeChanged();
    void AggiornaDettaglio();
    bool FMostrata = false;
};
