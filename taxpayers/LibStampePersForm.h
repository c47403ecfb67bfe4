#pragma once

// The wizard "Stampe personalizzate": taxpayers, sections and fields ticked on the first page,
// the layout chosen on the second, the grid shown on the third with its exports.

#include "taxpayers/LibStampePers.h"

#include <QWizard>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QTreeWidget;

class TStampePersForm : public QWizard {
    Q_OBJECT
public:
    explicit TStampePersForm(QWidget* Parent = nullptr);

    QTableWidget* GridDich;
    QTreeWidget* cxTreeListQuadri;
    QTreeWidget* cxTreeListCampi;
    QPushButton* ButtonSelDich;
    QPushButton* ButtonDeselDich;
    QPushButton* ButtonSelQuadro;
    QPushButton* ButtonDeselQuadro;
    QPushButton* ButtonSelCampo;
    QPushButton* ButtonDeselCampo;
    QRadioButton* Verticale;
    QRadioButton* Orizzontale;
    QTableWidget* AdvStringGridEsporta;
    QLabel* StatusText;
    bool AbortElaborazione = false;
    bool ElaborazioneInCorso = false;

    // Fills the lists (run once the window is visible).
    void LoadDichiaranti();
    // Builds the export grid in the chosen layout and shows it.
    void CostruisciGriglia();
    void ButtonExcelClick();
    void ButtonEsportaClick();
    const TGriglia& Griglia() const { return FGriglia; }
    TStampePers& Stampe() { return FStampe; }

protected:
    void showEvent(QShowEvent* Evento) override;
    void reject() override;
    void accept() override;

private:
    void ViewCampi();
    void ImpostaSpunteDich(bool Valore);
    void LeggiSpunteDichiaranti();
    TAvanzamentoElementi Avanzamento();
    TStampePers FStampe;
    TGriglia FGriglia;
    bool FCaricata = false;
};
