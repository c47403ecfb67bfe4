#pragma once

// The list of a taxpayer's lands or buildings that have continuations (variations): the main
// rows above, the continuations of the focused one below; the element chosen goes back to the
// mask. TElencoVariazioniImmobili holds the queries, the captions and the choice, and runs without
// a window; TElencoVariazioniImmobiliForm shows it.

#include "database/sessione/LibDB.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class TModelloDataSet;

class TElencoVariazioniImmobili {
public:
    TElencoVariazioniImmobili(QString CodFisc, QString IdImmobile, QString NomeTabella, int IdRes);

    QString CodFisc, IdImmobile, NomeTabella;
    int IdRes;
    QStringList ListaNomeCampi, ListaNomeCampiDetail;
    TQueryAperta QMaster, QDetail;
    int Key2Result = 0;
    QString Caption;

    bool Terreni() const;
    // "idterreno" or "idfabbrica".
    QString CampoId() const;
    // The main rows with continuations; false after the message ("Tabella vuota", an unknown
    // IdRes) that closes the window without a choice.
    bool LoadTreeListMaster();
    // The continuations of the main row at RecNo Riga of QMaster.
    void AggiornaTreeListDetail(int Riga);
    // The RecNo of QMaster's row whose field holds the value (ignoring case), made current; 0
    // when none or either is empty.
    int LocateValue(const QString& NomeCampo, const QString& Valore);
    // The caption of a column: the field's description in the table definition, "Codice" and
    // "Elemento" for the keys, first letter upper case and the rest lower case.
    QString Didascalia(const QString& NomeCampo) const;
};

class TElencoVariazioniImmobiliForm : public QDialog {
    Q_OBJECT
public:
    // Shows the list that Elenco has loaded (LoadTreeListMaster true).
    explicit TElencoVariazioniImmobiliForm(TElencoVariazioniImmobili& Elenco, QWidget* Parent = nullptr);

    QTableView* TableViewMaster() const { return FMaster; }
    QTableView* TableViewDetail() const { return FDetail; }
    // Chooses the row of the view and closes with 1, as a double click does.
    void ScegliRiga(QTableView* Vista, int Riga);

private:
    void Carica();
    void MostraDetail();
    QTableView* CreaVista(QSortFilterProxyModel*& Filtro, class QVBoxLayout* Layout);
    void ColonneFiltri(QTableView* Vista, QList<QLineEdit*>& Filtri, QSortFilterProxyModel* Filtro, QWidget* Riga);
    int Key2(QTableView* Vista, int Riga) const;
    void Conferma();
    void EsportaInExcel();

    TElencoVariazioniImmobili& FElenco;
    QTableView* FMaster = nullptr;
    QTableView* FDetail = nullptr;
    QTableView* FCorrente = nullptr;
    QSortFilterProxyModel* FFiltroMaster = nullptr;
    QSortFilterProxyModel* FFiltroDetail = nullptr;
    TModelloDataSet* FModelloMaster = nullptr;
    TModelloDataSet* FModelloDetail = nullptr;
    QList<QLineEdit*> FFiltriMaster, FFiltriDetail;
    QWidget* FRigaFiltriMaster = nullptr;
    QWidget* FRigaFiltriDetail = nullptr;
};

bool OpenElencoVariazioniImmobiliForm(const QString& CodFisc, const QString& IdImmobile, const QString& NomeTabella,
                                      int& Elemento, int IdRes);
