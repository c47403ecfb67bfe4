#pragma once

// The window of the browse grid: it shows a TDBGridForm and hands it what the user does (the
// search bar, the status boxes, the row chosen, the export and registry buttons).

#include "masks/LibDBGridForm.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFinestraDBGrid : public QDialog, public TVistaDBGridForm {
    Q_OBJECT
public:
    explicit TFinestraDBGrid(TDBGridForm& Form, QWidget* Parent = nullptr);
    ~TFinestraDBGrid() override;

    TDBGridForm& Form() const { return FForm; }

    QGroupBox* BarRicerca;
    QComboBox* EditColonna;
    QLineEdit* EditTesto;
    QPushButton* ButtonCerca;
    QGroupBox* BarEsporta;
    QPushButton* EsportaExcel;
    QPushButton* EsportaInXML;
    QGroupBox* BarFiltro;
    QList<QCheckBox*> CaselleStato; // in the order of the grid's boxes
    QGroupBox* BarAnagUnica;
    QPushButton* ButtonNuovaAU;
    QLabel* LabelHeader;
    QLabel* LabelSubHeader;
    TTabellaDataSet* TableView;
    QList<QToolButton*> Navigatore; // "Primo" ... "Ultimo"
    QLabel* LabelElementi;
    QPushButton* ButtonOk;
    QPushButton* ButtonAnnulla;

    // TVistaDBGridForm
    void RigheCambiate() override;
    void RigaCorrenteCambiata() override;
    void RicercaCambiata() override;
    void Chiudi(int Risultato) override;

protected:
    void showEvent(QShowEvent* Evento) override;
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;

private:
    void Naviga(int Passo);
    void ScegliSeRigaDati(const QModelIndex& Indice);

    TDBGridForm& FForm;
    TModelloDataSet* FModello;
    int FColonnaOrdine = -1;
    Qt::SortOrder FVersoOrdine = Qt::AscendingOrder;
};
