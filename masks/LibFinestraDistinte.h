#pragma once

// The window of an itemized list: it shows a TDistinteForm, takes each cell the user types into
// its item (Tab and Enter go on from "Elementi" to "Importo" and to the next item, a new one after
// the last) and hands it the commands; closing goes through the list's question.

#include "masks/LibDistinteForm.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class TDigitazioneRighe;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class QBoxLayout;

// The line under a list: "Totale:", the total, and beside it the words that say what it is.
QBoxLayout* RigaDelTotale(QWidget* Finestra, QLineEdit* Totale, QLabel* Didascalia);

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
    // Beside the total: it is rounded to whole euro and carried into the field.
    QLabel* LabelDidascaliaTotale;

    // TVistaDistinteForm
    void VociCambiate() override;
    void VoceCorrente(int Voce) override;
    void TotaleCambiato() override;
    bool PostaCella() override;
    void Chiudi(int Risultato) override;
    void SolaConsultazione() override;

    // Closing asks the list first.
    void done(int Risultato) override;

private:
    // A typed cell into its item; the item shown again as the list holds it.
    bool CellaDigitata(int Voce, int Colonna, const QString& Testo);
    void MostraVoce(QTreeWidgetItem* Item, const TVoceDistinta& Voce);

    TDistinteForm& FForm;
    TDigitazioneRighe* FDigitazione;
    bool FChiusuraConsentita = false;
};
