#pragma once

// Deletion of many taxpayers at once, from the common menu: their returns (9303) or their
// central-registry cards (9304). TCancellazioneDichiaranti holds the list and runs the deletion
// without any widget; the two windows show it and step its loop from a timer, so that the
// "Interrompi" click is seen between two taxpayers.
//
// A return is deleted whole: its rows in every table of the return, the property tables
// included, in one transaction under the taxpayer's key lock. A taxpayer that cannot be deleted
// (another workstation holds it, a statement fails) stays, and the closing message counts and
// names it.

#include "imports/LibElencoSelezione.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

enum class TTipoCancellazione { Dichiarazioni, AnagraficaUnica };

// The tables that hold a return's rows: those of the loaded definitions but the registry and the
// other general ones, and the property tables; each exists and has key1.
QStringList TabelleDichiarazione();
// Deletes the return CodFisc (its own key: "<code>_<n>" is another return) from the Tabelle;
// nothing on success, else the cause.
std::optional<QString> EliminaDichiarazione(const QString& CodFisc, const QStringList& Tabelle);
// Deletes the central-registry card of CodFisc (IdRes 0 only), under the table's lock.
std::optional<QString> EliminaAnagraficaUnica(const QString& CodFisc);

class TCancellazioneDichiaranti {
public:
    explicit TCancellazioneDichiaranti(TTipoCancellazione Tipo) : FTipo(Tipo) {}

    TElencoSelezione Elenco;
    // The status text of the row at hand ("Codice fiscale: ...", empty to hide it) and the progress.
    std::function<void(const QString& Stato, int Percentuale)> Avanzamento;

    TTipoCancellazione Tipo() const { return FTipo; }
    // Loads the list: every taxpayer, none checked. False when it cannot be read (said).
    bool BuildForm();
    // The click of "Elimina": checks that a row is checked and asks the confirmation; true when
    // the run starts.
    bool Avvia();
    // Deletes the next checked taxpayer; false when the run is over (done or stopped).
    bool Passo();
    // Ends the run: reloads the list and says the outcome. True when the run was interrupted.
    bool Termina();
    int Eliminati() const { return FEliminati; }
    int NonEliminati() const { return int(FFalliti.size()); }

private:
    TTipoCancellazione FTipo;
    int FEliminati = 0;
    QStringList FFalliti;
    QStringList FTabelle; // of a run of return deletions
};

// The window of both deletions.
class TDeleteDichForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeleteDichForm(TTipoCancellazione Tipo = TTipoCancellazione::Dichiarazioni, QWidget* Parent = nullptr);

    QTreeWidget* cxTreeList1 = nullptr;
    QPushButton* ButtonSelTutti = nullptr;
    QPushButton* ButtonDeselTutti = nullptr;
    QPushButton* ButtonElimina = nullptr;
    QLabel* Pannello[3] = {};
    QProgressBar* cxProgressBar1 = nullptr;
    TCancellazioneDichiaranti& Cancellazione() { return FCancellazione; }

    void BuildForm();
    void ButtonSelTuttiClick();
    void ButtonDeselTuttiClick();
    void ButtonEliminaClick();

protected:
    void showEvent(QShowEvent* Evento) override;
    void reject() override;

private:
    void MostraElenco();
    void Contatori();
    void Passo();
    void Esecuzione(bool Attiva);

    TCancellazioneDichiaranti FCancellazione;
    QTimer* FTimer = nullptr;
    bool FCaricato = false;
};

// The registry deletion is the same window on the central registry.
class TDeleteAnagUnicaForm : public TDeleteDichForm {
    Q_OBJECT
public:
    explicit TDeleteAnagUnicaForm(QWidget* Parent = nullptr)
        : TDeleteDichForm(TTipoCancellazione::AnagraficaUnica, Parent) {}
};

// Common menu 9303 and 9304: while an administrator exists, only an administrator's login opens
// them ("Operazione riservata agli amministratori").
void CreateDeleteDichForm();
void CreateDeleteAnagUnicaForm();
