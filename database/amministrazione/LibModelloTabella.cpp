#include "database/amministrazione/LibModelloTabella.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"

namespace {

bool InModifica(const TDataSet* DataSet) {
    return DataSet->State() == dsModifica || DataSet->State() == dsInserimento;
}

QVariant Testo(const QVariant& Valore, int Ruolo) {
    return Ruolo == Qt::DisplayRole || Ruolo == Qt::EditRole ? QVariant(TestoValore(Valore)) : QVariant();
}

// A value typed into the record being edited; one that does not fit its field is reported and
// leaves the field as it was.
bool ScriviCampo(TDataSet* DataSet, int Campo, const QVariant& Valore) {
    try {
        DataSet->Fields(Campo)->SetAsString(Valore.toString());
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AppException"),
                                  {QStringLiteral("Campo: ") + DataSet->Fields(Campo)->FieldName()});
        return false;
    }
}

} // namespace

TModelloTabella::TModelloTabella(TDataSet* DataSet, QStringList Etichette, QObject* Parent)
    : QAbstractTableModel(Parent), FDataSet(DataSet), FEtichette(std::move(Etichette)) {}

void TModelloTabella::Ricarica() {
    beginResetModel();
    endResetModel();
}

void TModelloTabella::RecordCambiato() {
    const int Riga = RigaCorrente();
    if (Riga >= 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(Riga, 0), index(Riga, columnCount() - 1));
}

int TModelloTabella::RigaCorrente() const {
    if (FDataSet->State() == dsInserimento)
        return FDataSet->RecordCount();
    return FDataSet->RecNo() - 1;
}

int TModelloTabella::rowCount(const QModelIndex& Parent) const {
    if (Parent.isValid())
        return 0;
    return FDataSet->RecordCount() + (FDataSet->State() == dsInserimento ? 1 : 0);
}

int TModelloTabella::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FDataSet->FieldCount();
}

QVariant TModelloTabella::data(const QModelIndex& Indice, int Ruolo) const {
    if (!Indice.isValid())
        return {};
    if (InModifica(FDataSet) && Indice.row() == RigaCorrente())
        return Testo(FDataSet->ValoreCorrente(Indice.column()), Ruolo);
    return Testo(FDataSet->ValoreRiga(Indice.row() + 1, Indice.column()), Ruolo);
}

QVariant TModelloTabella::headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo) const {
    if (Orientamento != Qt::Horizontal || Ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Sezione, Orientamento, Ruolo);
    return FEtichette.value(Sezione);
}

Qt::ItemFlags TModelloTabella::flags(const QModelIndex& Indice) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(Indice);
    if (Indice.isValid() && InModifica(FDataSet) && Indice.row() == RigaCorrente())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TModelloTabella::setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo) {
    if (Ruolo != Qt::EditRole || !(flags(Indice) & Qt::ItemIsEditable) ||
        !ScriviCampo(FDataSet, Indice.column(), Valore))
        return false;
    Q_EMIT dataChanged(Indice, Indice);
    return true;
}

TModelloRecord::TModelloRecord(TDataSet* DataSet, QStringList Etichette, QObject* Parent)
    : QAbstractTableModel(Parent), FDataSet(DataSet), FEtichette(std::move(Etichette)) {}

void TModelloRecord::Ricarica() {
    beginResetModel();
    endResetModel();
}

int TModelloRecord::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FDataSet->FieldCount();
}

int TModelloRecord::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : 1;
}

QVariant TModelloRecord::data(const QModelIndex& Indice, int Ruolo) const {
    return Indice.isValid() ? Testo(FDataSet->ValoreCorrente(Indice.row()), Ruolo) : QVariant();
}

QVariant TModelloRecord::headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo) const {
    if (Ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Sezione, Orientamento, Ruolo);
    return Orientamento == Qt::Vertical ? FEtichette.value(Sezione) : QStringLiteral("Valore");
}

Qt::ItemFlags TModelloRecord::flags(const QModelIndex& Indice) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(Indice);
    if (Indice.isValid() && InModifica(FDataSet))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TModelloRecord::setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo) {
    if (Ruolo != Qt::EditRole || !(flags(Indice) & Qt::ItemIsEditable) ||
        !ScriviCampo(FDataSet, Indice.row(), Valore))
        return false;
    Q_EMIT dataChanged(Indice, Indice);
    return true;
}
