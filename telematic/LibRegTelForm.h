#pragma once

// The register window ("Registro telematico"): the model code's register rows in a tree list that
// the user may correct, save, export to a workbook and, when the sending product is installed,
// hand to it. The rows live in TModelloRegistroTelematico, which loads, checks and saves them
// without any widget; the view only copies edits into it.

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QVariant>
#include <functional>
#include <vector>

class QLabel;
class TDigitazioneRighe;
class QProgressBar;
class QPushButton;
class QTreeView;
class QWidget;

// Columns of the list, in order.
enum TColonnaRegistro : int {
    crSelezione,
    crNomeFile,
    crIntermediario,
    crDataCreazione,
    crStatoControllo,
    crDataInvio,
    crDataRicevuta,
    crKey1,
    crKey2,
    crProtocollo,
    crEsito,
    crNumeroColonne
};

class TModelloRegistroTelematico : public QAbstractTableModel {
public:
    // Progress of a long load or save: the text for the status bar and the percentage.
    using TAvanzamento = std::function<void(const QString& Testo, int Percentuale)>;

    explicit TModelloRegistroTelematico(QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Indice, int Ruolo = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Indice, const QVariant& Valore, int Ruolo = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& Indice) const override;
    QVariant headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo = Qt::DisplayRole) const override;

    // The register's rows of the model code (ignoring case), read under the register's lock. False
    // when the register cannot be read (the list is then empty).
    bool Carica(const TAvanzamento& Avanzamento = {});
    // Writes the eight editable columns of every row back to the row it was loaded from; a row
    // changed or removed since, or one the database refuses (said with its cause), is named in a
    // message, keeps what was typed and leaves the list changed, and the others are saved. The
    // number of rows saved; -1 when the register could not be opened.
    int Salva(const TAvanzamento& Avanzamento = {});
    // The file names of the rows the last save did not write.
    const QStringList& NonSalvate() const { return FNonSalvate; }
    // Ticks or clears every row.
    void SelDeselTutti(bool Valore);
    int Selezionate() const;
    // The ticked rows' file names, in list order.
    QStringList FileSelezionati() const;

    // The lists of "Stato controllo" and "Esito dell'invio".
    QStringList StatiControllo() const;
    static QStringList Esiti();
    // "ESPORTATO IN SENDORA" is offered when the sending product is installed.
    void SetProdottoInstallato(bool Valore) { FProdottoInstallato = Valore; }

    // Sending and receipt dates before this one are refused.
    QDate MinDate = QDate(2025, 1, 1);
    // Takes Testo (trimmed) into the cell: why it is refused, empty when taken. A date column takes
    // an empty text or a date "dd/mm/yyyy", not before MinDate for the sending and receipt dates.
    QString Imposta(int Riga, int Colonna, const QString& Testo);
    // Whether a cell changed since the rows were read or since every row was saved.
    bool Modificato() const { return FModificato; }

private:
    // Salva's writes, in one save the user asked for.
    int ScriviRighe(const TAvanzamento& Avanzamento);

    struct TRiga {
        bool Selezionata = false;
        QString Testi[crNumeroColonne];
        QString Identita; // the register columns as read, to find the row again
    };
    std::vector<TRiga> FRighe;
    QStringList FDidascalie;
    // The longest text of each column, as the register's table holds it; 0 for none.
    int FLunghezze[crNumeroColonne] = {};
    QStringList FNonSalvate;
    bool FProdottoInstallato = false;
    bool FModificato = false;
};

// The list is typed as the program's other lists are (TDigitazioneRighe): Tab and Enter go on to
// the row's next cell, a value is refused as the cell is left, naming row, column, value and why,
// and closing the window asks before unsaved corrections are dropped.
class TRegTelForm : public QDialog {
public:
    // ProdottoInstallato: the sending product's column, button and selection bar are shown.
    explicit TRegTelForm(bool ProdottoInstallato, QWidget* Parent = nullptr);

    void LoadRegistroTelematico();
    // The cell being typed, then every row, saved: "Operazione completata" with the rows saved
    // only when every one was written; false when one was not.
    bool Salva();
    void EsportaLista();
    void SelDeselTutti(bool Valore);
    void ButtonSendoraClick();

    TModelloRegistroTelematico* Modello() const { return FModello; }
    QTreeView* TreeListReg = nullptr;
    QPushButton* ButtonSalva = nullptr;
    QPushButton* ButtonEsporta = nullptr;
    QPushButton* ButtonSendora = nullptr;
    QWidget* BarSelezione = nullptr;
    QLabel* PannelloTesto = nullptr;
    QProgressBar* cxProgressBar1 = nullptr;

    // Closes only once the cell being typed is taken and unsaved corrections were saved or let go.
    void done(int Risultato) override;

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    void Avanzamento(const QString& Testo, int Percentuale);
    void AggiornaButtonSendora();
    // The text typed into a cell, taken by the list or refused with a message.
    bool CellaDigitata(int Riga, int Colonna, const QString& Testo);
    // The columns as wide as their widest text, of every row (not only those in sight).
    void AdattaColonne(int Prima, int Ultima);
    // The cell being typed taken and unsaved corrections saved or dropped, as the user says,
    // before the list is closed or read again: false when they stay.
    bool CorrezioniRisolte();
    TModelloRegistroTelematico* FModello;
    TDigitazioneRighe* FDigitazione = nullptr;
    bool FCaricato = false;
};

// Command 9702: the register window, modal. False when it could not be shown (reported).
bool RegistroTelematico();
