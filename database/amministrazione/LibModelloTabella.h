#pragma once

// An open table as Qt models for the maintenance grid: its rows, and its current record as a
// vertical list of fields. Both read the dataset in place and hold no copy of its values. The
// record being edited or inserted shows what has been typed into it; it alone can be edited, and
// only while the table is in edit or insert state. A row being inserted is one more row at the
// end. After any change of the dataset's rows, position or state the owner calls Ricarica.

#include <QAbstractTableModel>
#include <QStringList>

class TDataSet;

class TModelloTabella : public QAbstractTableModel {
    Q_OBJECT
public:
    TModelloTabella(TDataSet* DataSet, QStringList Etichette, QObject* Parent = nullptr);

    void Ricarica();
    // The current record's values changed elsewhere (the record panel).
    void RecordCambiato();
    // The model row of the current record; -1 when there is none.
    int RigaCorrente() const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Indice, int Ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int Sezione, Qt::Orientation Orientamento,
                        int Ruolo = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Indice) const override;
    bool setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo = Qt::EditRole) override;

private:
    TDataSet* FDataSet;
    QStringList FEtichette;
};

// The current record: one row per field, captioned with the field's label.
class TModelloRecord : public QAbstractTableModel {
    Q_OBJECT
public:
    TModelloRecord(TDataSet* DataSet, QStringList Etichette, QObject* Parent = nullptr);

    void Ricarica();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Indice, int Ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int Sezione, Qt::Orientation Orientamento,
                        int Ruolo = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Indice) const override;
    bool setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo = Qt::EditRole) override;

private:
    TDataSet* FDataSet;
    QStringList FEtichette;
};
