#pragma once

// The window of an itemized list: it shows a TDistinteForm, takes each cell the user edits into
// its item and hands it the commands; closing goes through the list's question.

#include "masks/LibDistinteForm.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFinestraDistinte : public QDialog, public TVistaDistinteForm {
    Q_OBJECT
public:
    explicit TFinestraDistinte(TDistinteForm& Form, QWidget* Parent = nullptr);
    ~TFinestraDistinte() override;

    TDistinteForm& Form() const { return FForm; }

    QPushButton* ButtonSalva;
    QPushButton* ButtonSalvaEdEsci;
    QPushButton* ButtonNuova;
    QPushButton* ButtonElimina;
    QPushButton* ButtonEliminaTutte;
    QPushButton* ButtonExcel;
    QLabel* LabelHeader;
    QTreeWidget* TreeListDistinte; // "Elementi", "Importo"
    QLineEdit* EditTotale;

    // TVistaDistinteForm
    void VociCambiate() override;
    void VoceCorrente(int Voce) override;
    void TotaleCambiato() override;
    void PostaCella() override;
    void Chiudi(int Risultato) override;

    // Closing asks the list first.
    void done(int Risultato) override;

private:
    void CellaModificata(QTreeWidgetItem* Voce, int Colonna);

    TDistinteForm& FForm;
    bool FChiusuraConsentita = false;
};
