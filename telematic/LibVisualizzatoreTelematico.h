#pragma once

// "Visualizzatore": a read-only window that shows any supply file record by record and position
// by position. Record B field by field on "Record B", the detail records' items one a row (the
// record's header, the item's code and value), as the listing prints them, on
// "Record C-D-E-F-G-H-I-M", every other record one position per column on "Altro".
//
// Opening a file makes one pass over it that notes which record goes on which page; the grids ask
// for a record only when a row of it comes into view, and keep the last few hundred read, so a
// large supply opens at once and costs little memory.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <deque>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

// The three pages, in the order of the window's tabs.
enum TPaginaTelematico { ptRecordB, ptDettaglio, ptAltro };

// The page of a record by its type: "B", one of "CDEFGHIM", anything else.
TPaginaTelematico PaginaRecord(char Tipo);
// The columns of a page, their titles, and the bytes (1-based position, length) of each; a column
// without bytes reads {0, 0}. The detail page's code and value are those of its first item: the
// other items' lie 24 bytes apart each (PosizioneVoce).
int ColonnePagina(TPaginaTelematico Pagina);
QString TitoloColonna(TPaginaTelematico Pagina, int Colonna);
std::pair<int, int> PosizioneColonna(TPaginaTelematico Pagina, int Colonna);
// The bytes of column Colonna of a detail record's item Voce (1 to 75; 0: a record without items,
// whose code and value are empty).
std::pair<int, int> PosizioneVoce(int Colonna, int Voce);

// The detail page's rows: one per item of a record, in file order (a record without items has one).
// A row holds the record number (from 0) and the item's number.
constexpr int BitVoce = 7;
inline qint64 RigaVoce(qint64 Record, int Voce) { return Record << BitVoce | Voce; }
inline qint64 RecordDellaRiga(qint64 Riga) { return Riga >> BitVoce; }
inline int VoceDellaRiga(qint64 Riga) { return int(Riga & ((1 << BitVoce) - 1)); }

// Which records of a supply go on which page: record numbers (from 0) in file order, and on the
// detail page its rows (RigaVoce).
struct TIndiceFornitura {
    qint64 NumeroRecord = 0;
    std::array<QVector<qint64>, 3> Pagine;
};
// Reads the file once, only its records' first bytes kept. Avanzamento (may be empty) hears the
// records done and their number now and then. False, with the cause in Errore, when the file
// cannot be read; a size that is not a multiple of 1900 gives Errore
// "Lunghezza record non conforme alle specifiche Ministeriali".
bool IndicizzaFornitura(QFile& File, TIndiceFornitura& Indice, QString& Errore,
                        const std::function<void(qint64, qint64)>& Avanzamento = {});

// The records of an open supply read on demand, the last few hundred kept.
class TLettoreFornitura {
public:
    explicit TLettoreFornitura(const QString& Percorso);
    QFile& File() { return FFile; }
    // Record Numero (from 0); a record that can no longer be read (the file shrank) is empty.
    QByteArray Record(qint64 Numero);

    static constexpr int RecordTenuti = 512;

private:
    QFile FFile;
    QHash<qint64, QByteArray> FTenuti;
    std::deque<qint64> FOrdine;
};

// One page's grid: a row per record (per item on the detail page), a column per field or position.
class TModelloPaginaTelematico : public QAbstractTableModel {
    Q_OBJECT
public:
    TModelloPaginaTelematico(TPaginaTelematico Pagina, QObject* Parent = nullptr);

    // The records of the page from that reader (nullptr: none).
    void Imposta(std::shared_ptr<TLettoreFornitura> Lettore, QVector<qint64> Righe);
    TPaginaTelematico Pagina() const { return FPagina; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Indice, int Ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int Sezione, Qt::Orientation Orientamento,
                        int Ruolo = Qt::DisplayRole) const override;

private:
    TPaginaTelematico FPagina;
    std::shared_ptr<TLettoreFornitura> FLettore;
    QVector<qint64> FRighe;
};

class TDisplayTelematicoForm : public QDialog {
    Q_OBJECT
public:
    explicit TDisplayTelematicoForm(QWidget* Parent = nullptr);

    QGroupBox* Panel1;
    QGroupBox* Panel2;
    QGroupBox* Panel3;
    QLabel* CxHeader1;
    QLabel* LabelInfo;
    QPushButton* ButtonSeleziona;
    QTabWidget* JvPageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QTableView* RecordTipoB;
    QTableView* Record_C;
    QTableView* Record_z;
    // The file shown.
    QString NomeComodo;

    // Sets the grids' font, row height and column widths (once).
    void FormShow();
    // Asks a file and shows it; a cancelled choice changes nothing.
    void ButtonSelezionaClick();
    // Shows NomeComodo; false, after saying why, when it cannot (the grids keep what they held).
    bool ElaboroFileTelematico();

    TModelloPaginaTelematico* Modello(TPaginaTelematico Pagina) const { return FModelli[Pagina]; }

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    std::array<TModelloPaginaTelematico*, 3> FModelli{};
    bool FGriglieImpostate = false;
};

// The command "Visualizzatore" (9703).
void OpenDisplayTelematicoForm();
