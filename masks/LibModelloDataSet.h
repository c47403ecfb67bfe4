#pragma once

// The rows of a dataset as a Qt table model, for the grids of the browse and selection windows.
// The model holds no copy of the rows: it reads the rows the dataset's filter lets through in
// place, by row number, without moving the dataset. What it keeps is the order in which the view
// shows them (the order of a column the user clicked, and the groups of a grouping column, each
// opened by a row of its own) and the columns with their captions and widths.

#include <QAbstractTableModel>
#include <QChar>
#include <QGroupBox>
#include <QLayout>
#include <QTableView>
#include <QList>
#include <QString>
#include <functional>

class TDataSet;

// One column of a grid.
struct TColonnaGriglia {
    QString NomeCampo;
    int Campo = -1;     // index of the dataset's field
    QString Caption;    // the header as shown
    int Larghezza = 20; // display width in characters
    int Pixel = 0;      // a fixed width in pixels instead (0: from the characters)
    QChar LetteraStato; // a status column: its letter (C, E, G, R, S, V), else null
    bool Centrata = false;
    bool Selezione = false; // the check box of the selection grid, the only editable column
};

class TModelloDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    TModelloDataSet(TDataSet* DataSet, QList<TColonnaGriglia> Colonne, QObject* Parent = nullptr);

    TDataSet* DataSet() const { return FDataSet; }
    const QList<TColonnaGriglia>& Colonne() const { return FColonne; }

    // The dataset's rows have changed (filter, values): the order is made again.
    void Ricarica();
    // Rows grouped by the field (-1: no groups); groups follow the order of their values.
    void ImpostaRaggruppamento(int Campo, const QString& Caption);
    bool RigaDiGruppo(int Riga) const;
    // The dataset row number (1-based) a view row shows, 0 for a group row or none.
    int Numero(int Riga) const;
    // The view row that shows the dataset row number, -1 when none does.
    int Riga(int Numero) const;

    // The check box of a row was changed by the user: the model does not write the dataset.
    std::function<void(int Numero, bool Spuntata)> OnSpunta;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Indice, int Ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Indice) const override;
    bool setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo = Qt::EditRole) override;
    void sort(int Colonna, Qt::SortOrder Ordine = Qt::AscendingOrder) override;

private:
    void CostruisciOrdine();

    TDataSet* FDataSet;
    QList<TColonnaGriglia> FColonne;
    // A view row: a dataset row number, or minus the first row number of the group it opens.
    QList<int> FOrdine;
    QList<int> FRighe; // the view row of each dataset row number (index Numero - 1)
    int FColonnaOrdine = -1;
    Qt::SortOrder FVersoOrdine = Qt::AscendingOrder;
    int FCampoGruppo = -1;
    QString FCaptionGruppo;
};

// The table that shows the model: "Nessun dato da visualizzare" when no row is shown, group rows
// spanning the width, the columns' widths (characters, or fixed pixels), and the dataset's current
// row kept selected.
class TTabellaDataSet : public QTableView {
    Q_OBJECT
public:
    explicit TTabellaDataSet(QWidget* Parent = nullptr);
    TModelloDataSet* Modello() const { return FModello; }
    void ImpostaModello(TModelloDataSet* Modello);
    // Condivise: the columns share the view's width (status columns keep their pixels).
    void ApplicaLarghezze(bool Condivise);
    // The dataset's rows changed: read again, the current row selected.
    void Ricarica();
    // Selects the view row of the dataset's current row.
    void MostraRigaCorrente();
    // The dataset row number (1-based) of the current view row, 0 for none or a group row.
    int NumeroCorrente() const;

    QString TestoVuoto = QStringLiteral("Nessun dato da visualizzare");

protected:
    void paintEvent(QPaintEvent* Evento) override;
    // Shown, the titles are measured in the font they are drawn in: no column of its own width
    // stays narrower than its title.
    void showEvent(QShowEvent* Evento) override;

private:
    void ImpostaSpan();
    TModelloDataSet* FModello = nullptr;
};

// Compares two values of one column as the grid orders them: nulls first, texts ignoring case,
// numbers and dates by value.
int ConfrontaValoriGriglia(const QVariant& A, const QVariant& B);

// A captioned bar of commands of a grid window (a group of its ribbon), added to Riga.
QGroupBox* AggiungiBarra(QWidget* Parent, QLayout* Riga, const QString& Caption, const QString& Nome = {});
// Puts the widget into the bar and gives it back.
template <typename T> T* InBarra(QGroupBox* Barra, T* Widget) {
    Barra->layout()->addWidget(Widget);
    return Widget;
}
