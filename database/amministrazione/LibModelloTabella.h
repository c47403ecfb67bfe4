#pragma once

// An open table as Qt models for the maintenance grid: its rows, and its current record as a
// vertical list of fields. Both read the dataset in place and hold no copy of its values. The
// record being edited or inserted shows what has been typed into it; it alone can be edited, and
// only while the table is in edit or insert state. A row being inserted is one more row at the
// end. After any change of the dataset's rows, position or state the owner calls Ricarica.

#include <QAbstractTableModel>
#include <QStringList>

class TDataSet;

// What both views share: the dataset, its fields' labels, and a typed value written into the
// record being edited (one that does not fit its field is reported and leaves the field as it was;
// one as the field shows it already writes nothing).
class TModelloCampi : public QAbstractTableModel {
    Q_OBJECT
public:
    void Ricarica();

    Qt::ItemFlags flags(const QModelIndex& Indice) const override;
    bool setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo = Qt::EditRole) override;

Q_SIGNALS:
    // A value typed into this model was taken into the record being edited.
    void ValoreScritto();

protected:
    TModelloCampi(TDataSet* DataSet, QStringList Etichette, QObject* Parent);
    // The field a cell shows.
    virtual int Campo(const QModelIndex& Indice) const = 0;
    // Whether a cell belongs to the record being edited or inserted.
    virtual bool InModifica(const QModelIndex& Indice) const = 0;
    bool DataSetInModifica() const;
    // The longest text of field Campo, as the table holds it (RuoloLunghezzaMassima); none when
    // the field is no text of a length.
    QVariant LunghezzaCampo(int Campo) const;

    TDataSet* FDataSet;
    QStringList FEtichette;
};

class TModelloTabella : public TModelloCampi {
    Q_OBJECT
public:
    TModelloTabella(TDataSet* DataSet, QStringList Etichette, QObject* Parent = nullptr);

    // The current record's values changed elsewhere (the record panel).
    void RecordCambiato();
    // The model row of the current record; -1 when there is none.
    int RigaCorrente() const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Indice, int Ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int Sezione, Qt::Orientation Orientamento,
                        int Ruolo = Qt::DisplayRole) const override;

protected:
    int Campo(const QModelIndex& Indice) const override { return Indice.column(); }
    bool InModifica(const QModelIndex& Indice) const override;
};

// The current record: one row per field, captioned with the field's label.
class TModelloRecord : public TModelloCampi {
    Q_OBJECT
public:
    TModelloRecord(TDataSet* DataSet, QStringList Etichette, QObject* Parent = nullptr);

    // The current record's values changed elsewhere (the grid).
    void RecordCambiato();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Indice, int Ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int Sezione, Qt::Orientation Orientamento,
                        int Ruolo = Qt::DisplayRole) const override;

protected:
    int Campo(const QModelIndex& Indice) const override { return Indice.row(); }
    bool InModifica(const QModelIndex&) const override { return DataSetInModifica(); }
};
