#pragma once

// The window "Dati Società": the controls of a company's corporate data over TDatiSocieta, and
// the corporate documents made from the office's masters (shown under the model code "MOD").

#include "taxpayers/LibDatiSocieta.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TFormInfoSocieta : public QDialog {
    Q_OBJECT
public:
    explicit TFormInfoSocieta(QWidget* Parent = nullptr);

    TDatiSocieta Dati;
    QTabWidget* Pagine;
    QWidget* TabSheetInfo;
    QWidget* TabSheetStampe;
    QLineEdit* EditCF;
    QLineEdit* EditDenominazione;
    QLineEdit* EditSedeLegale;
    QLineEdit* EditSedeRea;
    QLineEdit* EditNumeroRea;
    QLineEdit* EditRegImprese;
    QLineEdit* EditRegImpreseNumero;
    QCheckBox* CheckBoxUnipersonale;
    QLineEdit* LMDCalendarEditGovernance;
    QButtonGroup* RadioGroupSottoTipoSocieta;
    QGroupBox* GroupBoxAzioniQuote;
    QTableWidget* AdvGridAzioniQuote;
    QLineEdit* LMDCalendarScadenzaMandatoAmministrazione;
    QButtonGroup* RadioGroupTipoAmministrazione;
    QGroupBox* GroupAmm1;
    QGroupBox* GroupAmm2;
    QGroupBox* GroupAmm3;
    QLineEdit* LMDCalendarEditScadenzaCollegio;
    QButtonGroup* RadioGroupControlloContabile;
    QGroupBox* GroupBoxControlloContabile;
    QLineEdit* LMDCalendarEditScadenzaControlloContabile;
    std::array<QTableWidget*, gcNumeroGriglie> GriglieCariche{};
    QButtonGroup* GruppoDocumenti;
    QLabel* Labelnomedocumento;
    QPushButton* ButtonGenera;
    QPushButton* ButtonModifica;
    QPushButton* ButtonSalva;

private:
    QWidget* CreaInfo();
    QWidget* CreaAmministrazione();
    QWidget* CreaControllo();
    QWidget* CreaStampe();
    QTableWidget* CreaGrigliaCariche(TGrigliaCariche Griglia);
    // Shows the values and the layout of Dati; the edits write back as they change.
    void Mostra();
    void LeggiGriglie();
    void CodiceCambiato(bool FocusLasciato);
    void ApriFileSocieta();
    bool FMostrando = false;
};
