#pragma once

// The revenue agency's receipts (".rel" files): fixed records without separators, record 1 the
// header of the whole supply, records 2 to n one per document. The fields are read as pure
// functions on the bytes, so that the receipts list, the receipts import and the sending
// product's receipts share one reading; the windows "Stato invii" and "Dettaglio ricevute" are
// views over the lists made here.
//
// Positions are 1-based byte positions within a record; a field is its bytes as Latin-1 text with
// zero bytes left out, so the zeroed header of a file too short to hold one reads empty fields.

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QLabel;
class QTreeWidget;

// Who reads a receipt: the record length depends on the reader and on the program's own supply
// code, never on the file.
enum TLettoreRicevuta { lrIntestazione, lrAcquisizione, lrProdottoInvio, lrDettaglio };

// The length of a record for that reader when the program's supply code is SiglaTel: 2002 for
// the codes of the reader's row, 2502 otherwise.
int LunghezzaRecordRicevuta(TLettoreRicevuta Lettore, const QString& SiglaTel);

// Where the header's fields lie for a program's supply code (the receipts import's variants);
// a length 0 marks a field the variant does not have.
struct TCampoRicevuta {
    int Posizione = 0;
    int Lunghezza = 0;
};
struct TLayoutIntestazione {
    TCampoRicevuta Protocollo, Esito, CodiceFornitura, DataInvio, OraInvio, DataRicevuta, NomeFile;
    // The year of the transmission date, as the header readers take it.
    TCampoRicevuta Anno;
    // Whether a receipt of this layout names a register row (F24 payments do not).
    bool Registro = true;
};
TLayoutIntestazione LayoutIntestazione(const QString& SiglaTel);

// The field at Posizione (1-based) of Lunghezza bytes of a record; the part beyond the record is
// empty.
QString LeggiCampoRecord(QByteArrayView Record, int Posizione, int Lunghezza);
inline QString LeggiCampoRecord(QByteArrayView Record, TCampoRicevuta Campo) {
    return LeggiCampoRecord(Record, Campo.Posizione, Campo.Lunghezza);
}

// The header record of a receipt read by the layout of the program's supply code: the outcome
// letter as it stands, dates as "dd/mm/yyyy" and the time as "hh:mm", the file name trimmed.
struct TIntestazioneRicevuta {
    QString Protocollo, Esito, CodiceFornitura, DataInvio, OraInvio, DataRicevuta, NomeFile;
};
TIntestazioneRicevuta IntestazioneRicevuta(QByteArrayView Record, const QString& SiglaTel);

// "yyyymmdd" as "dd/mm/yyyy" and "hhmm" as "hh:mm"; an empty field stays empty.
QString DataRicevutaTesto(const QString& AAAAMMGG);
QString OraRicevutaTesto(const QString& HHMM);
// The supply's outcome letter in the lists: "P" "ACCOLTO", "Z" "RESPINTO", any other as it is.
QString EsitoFornituraTesto(const QString& Lettera);
// A document's outcome letter in the detail: "R" "DICHIARAZIONE ACCOLTA", "Q" "DICHIARAZIONE
// RESPINTA", any other as it is.
QString EsitoDocumentoTesto(const QString& Lettera);

// The header as the three readers take it: the first 1900 bytes of a file of at least 2002
// bytes, else 1900 zero bytes. Empty optional, with the cause in Errore, when the file cannot be
// opened or read.
std::optional<QByteArray> LeggiIntestazioneRicevuta(const QString& Percorso, QString* Errore = nullptr);
// The header's field (the shared readers' buffer is a value of the caller's).
QString LeggiCampoRicevuta(const QByteArray& Intestazione, int Posizione, int Lunghezza);

// The header readers: false, with the values empty, when the file cannot be read.
// DataOra: the date at 39 as "dd/mm/yyyy", "-", the time at 47 as "hh:mm"; Esito: the letter at
// 18 as "ACCOLTO" or "RESPINTO".
bool LeggiDataOraEsitoRicevuta(const QString& Percorso, QString& DataOra, QString& Esito);
// The supply code at 28.
bool LeggiCodiceFornituraRicevuta(const QString& Percorso, QString& Codice);
// The year at 39 (at 47 for the programs of the F24 and other variants).
bool LeggiAnnoRicevuta(const QString& Percorso, QString& Anno);

// One document of a receipt (records 2 to n).
struct TDocumentoRicevuta {
    QString Esito;         // 18/1: "R" accepted, "Q" rejected
    QString Progressivo;   // 33/6: the document's number as the sending product's receipts give it
    QString CodiceFiscale; // 39/16 as it stands (padded)
    QString Nominativo;    // 247/60
    QString Numero;        // 553/6: the document's number as the receipts import takes it
};
TDocumentoRicevuta DocumentoRicevuta(QByteArrayView Record);

// The records of a receipt's bytes, as views into them: only whole records, the trailing part of a
// record left out.
QList<QByteArrayView> RecordRicevuta(const QByteArray& Dati, int Lunghezza);

// The folder of "Desktop Telematico" as this workstation's settings hold it (with '/'), without
// asking; empty when none is set.
QString GetPathSTelematico();

// One row of "Stato invii".
struct TVoceInvio {
    QString Percorso; // the file as found (opened by the detail)
    QString Nome;     // its name in upper case
    QString Esito, CodiceFornitura, DataOra;
};
// The ".rel" files of the folder, in the file system's order. Files that cannot be read are
// named in Errori ("<name>: <cause>") and left out; folders are never listed.
QList<TVoceInvio> ElencoInvii(const QString& Cartella, QStringList& Errori);

// One row of "Dettaglio ricevute": records of 2502 bytes from the second on. Empty optional, with
// the cause in Errore, when the file cannot be read.
struct TVoceDettaglio {
    QString CodiceFiscale, Nominativo, Stato;
};
std::optional<QList<TVoceDettaglio>> DettaglioRicevuta(const QString& Percorso, QString* Errore = nullptr);

// The window "Stato invii": the receipts of Desktop Telematico's folder; a double click opens a
// receipt's detail.
class TFormInvii : public QDialog {
    Q_OBJECT
public:
    explicit TFormInvii(QWidget* Parent = nullptr);

    QLabel* CxHeader;
    QLabel* LabelVersione;
    QTreeWidget* AdvListView1;
    // The receipts folder read by the last FormShow, empty without Desktop Telematico.
    QString CartellaRicevute;

    // Fills the list (reports the files it could not read).
    void FormShow();
    void AdvListView1DblClick();

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    bool FMostrata = false;
};

// The window "Dettaglio ricevute" of one receipt.
class TFormDettaglioRicevute : public QDialog {
    Q_OBJECT
public:
    explicit TFormDettaglioRicevute(QString Percorso, QWidget* Parent = nullptr);

    QLabel* CxHeader;
    QTreeWidget* AdvListView1;

    // Fills the list; false, after saying why, when the receipt cannot be read.
    bool FormShow();

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    QString FPercorso;
    bool FMostrata = false;
};

// The command "Invii" (9712).
void OpenFormInvii();
// The detail of one receipt.
void ApriDettaglioRicevute(const QString& Percorso);
