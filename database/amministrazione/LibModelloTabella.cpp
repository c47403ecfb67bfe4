/*
 * Presents one TDataSet to Qt views in two shapes: a grid with a row per record, and a
 * single-column form with a row per field of the current record. Both read the data set on demand
 * and keep no copy, so it must outlive them, and whoever moves or changes it must call
 * RecordCambiato or Ricarica for the views to follow. Edits from either shape go through the
 * shared setData, which writes into the current record's field and emits signals but does not post
 * the record.
 */
#include "database/amministrazione/LibModelloTabella.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibDigitazioneRighe.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"

namespace {

// Display and editing get the same text, so an editor opens on exactly what setData later compares
// against. Other roles get an empty variant.
QVariant Testo(const QVariant& Valore, int Ruolo) {
    return Ruolo == Qt::DisplayRole || Ruolo == Qt::EditRole ? QVariant(TestoValore(Valore)) : QVariant();
}

// Decides which fields setData reads as typed numbers; the others are handed their text unchanged.
bool ColonnaNumerica(const TCampo& Campo) {
    switch (Campo.DataType()) {
    case tdIntero:
    case tdFloat:
    case tdBCD:
    case tdFMTBcd:
        return true;
    default:
        return false;
    }
}

} // namespace

TModelloCampi::TModelloCampi(TDataSet* DataSet, QStringList Etichette, QObject* Parent)
    : QAbstractTableModel(Parent), FDataSet(DataSet), FEtichette(std::move(Etichette)) {}

// The row count comes straight from the data set with no insert or remove signals, so a full reset
// is how views learn of it. A reset also drops their selection and current cell.
void TModelloCampi::Ricarica() {
    beginResetModel();
    endResetModel();
}

// An empty variant means no limit to report: position out of range, field not a string, or size
// not positive.
QVariant TModelloCampi::LunghezzaCampo(int Campo) const {
    const TCampo* campo = Campo >= 0 && Campo < FDataSet->FieldCount() ? FDataSet->Fields(Campo) : nullptr;
    return campo && campo->DataType() == tdStringa && campo->Size() > 0 ? QVariant(campo->Size()) : QVariant();
}

bool TModelloCampi::DataSetInModifica() const {
    return FDataSet->State() == dsModifica || FDataSet->State() == dsInserimento;
}

Qt::ItemFlags TModelloCampi::flags(const QModelIndex& Indice) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(Indice);
    if (Indice.isValid() && InModifica(Indice))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TModelloCampi::setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo) {
    if (Ruolo != Qt::EditRole || !(flags(Indice) & Qt::ItemIsEditable))
        return false;
    const int n = Campo(Indice);
    TCampo* campo = FDataSet->Fields(n);
    const QString testo = Valore.toString();
    // A cell left as it was shown (an editor opened and left, in either view) changes nothing: the
    // other view, where the same value may be being typed, is not shown it again.
    if (testo == TestoValore(FDataSet->ValoreCorrente(n)))
        return true;
    // A number is read as an Italian types it ("1.234,56"): the field's own reading takes "." for
    // a decimal point, which made "1.234" into one and a bit.
    double numero = 0;
    // Decimals are accepted except for tdIntero. A refused text returns before the field is
    // touched.
    if (ColonnaNumerica(*campo) && !LeggiImportoDigitato(testo, numero, campo->DataType() != tdIntero)) {
        ViewMessaggio({QStringLiteral("Valore non valido nel campo ") + FEtichette.value(n, campo->FieldName()) +
                           QStringLiteral(": \"") + testo + QStringLiteral("\"."),
                       FormaImportoDigitato(campo->DataType() != tdIntero),
                       QStringLiteral("Il campo resta com'era.")},
                      {}, mtWarning);
        return false;
    }
    try {
        // A blank numeric cell goes in as text, because numero would otherwise store a zero where
        // the user cleared the value.
        if (ColonnaNumerica(*campo) && !testo.trimmed().isEmpty())
            campo->SetValue(numero);
        else
            campo->SetAsString(testo);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("AppException"),
                                  {QStringLiteral("Campo: ") + FDataSet->Fields(n)->FieldName()});
        return false;
    }
    // Reached only after a successful write. The first signal covers this model's cell alone;
    // ValoreScritto lets a listener refresh the other shape.
    Q_EMIT dataChanged(Indice, Indice);
    Q_EMIT ValoreScritto();
    return true;
}

TModelloTabella::TModelloTabella(TDataSet* DataSet, QStringList Etichette, QObject* Parent)
    : TModelloCampi(DataSet, std::move(Etichette), Parent) {}

// The guards avoid building invalid indexes when there is no current record (RecNo 0 gives row -1)
// or no field.
void TModelloTabella::RecordCambiato() {
    const int Riga = RigaCorrente();
    if (Riga >= 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(Riga, 0), index(Riga, columnCount() - 1));
}

// RecNo counts from 1 and model rows from 0, so record 3 is row 2. A record being inserted is
// shown after the stored ones: with 10 records it is row 10.
int TModelloTabella::RigaCorrente() const {
    if (FDataSet->State() == dsInserimento)
        return FDataSet->RecordCount();
    return FDataSet->RecNo() - 1;
}

bool TModelloTabella::InModifica(const QModelIndex& Indice) const {
    return DataSetInModifica() && Indice.row() == RigaCorrente();
}

// Adds the row for the record being inserted, which RecordCount does not include: 10 records give
// 11 rows. Valid parents have no children, as the model is flat.
int TModelloTabella::rowCount(const QModelIndex& Parent) const {
    if (Parent.isValid())
        return 0;
    return FDataSet->RecordCount() + (FDataSet->State() == dsInserimento ? 1 : 0);
}

int TModelloTabella::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FDataSet->FieldCount();
}

// The row being edited shows its unsaved values; during an insertion it has no stored row to read.
// The others are read by number, counted from 1, hence the + 1.
QVariant TModelloTabella::data(const QModelIndex& Indice, int Ruolo) const {
    if (!Indice.isValid())
        return {};
    if (InModifica(Indice))
        return Testo(FDataSet->ValoreCorrente(Indice.column()), Ruolo);
    return Testo(FDataSet->ValoreRiga(Indice.row() + 1, Indice.column()), Ruolo);
}

// A column is one field here, so its maximum length is asked of the header. A missing label gives
// an empty heading.
QVariant TModelloTabella::headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo) const {
    if (Orientamento == Qt::Horizontal && Ruolo == RuoloLunghezzaMassima)
        return LunghezzaCampo(Sezione);
    if (Orientamento != Qt::Horizontal || Ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Sezione, Orientamento, Ruolo);
    return FEtichette.value(Sezione);
}

TModelloRecord::TModelloRecord(TDataSet* DataSet, QStringList Etichette, QObject* Parent)
    : TModelloCampi(DataSet, std::move(Etichette), Parent) {}

void TModelloRecord::RecordCambiato() {
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

int TModelloRecord::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FDataSet->FieldCount();
}

int TModelloRecord::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : 1;
}

// Always reads the current record, so moving the data set changes every row at once.
QVariant TModelloRecord::data(const QModelIndex& Indice, int Ruolo) const {
    if (!Indice.isValid())
        return {};
    // Each row is a field of its own length.
    if (Ruolo == RuoloLunghezzaMassima)
        return LunghezzaCampo(Indice.row());
    return Testo(FDataSet->ValoreCorrente(Indice.row()), Ruolo);
}

QVariant TModelloRecord::headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo) const {
    if (Ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Sezione, Orientamento, Ruolo);
    return Orientamento == Qt::Vertical ? FEtichette.value(Sezione) : QStringLiteral("Valore");
}
