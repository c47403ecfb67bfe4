#pragma once

// The table maintenance grid: one table opened whole under its table lock, in an editable grid
// with the current record beside it as a vertical list of fields. Rows are added, changed and
// removed through the window's commands; a row is written only with a key1 (when the table has
// one; without it the row is given up), and a row still being edited is written before the window
// closes.

#include "database/amministrazione/LibFormAmministrazione.h"

#include <QStringList>
#include <functional>

class QCheckBox;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;
class TModelloRecord;
class TModelloTabella;
class TDigitazioneRighe;
class TUniTable;

class TEditDbGridForm : public TFormAmministrazione {
    Q_OBJECT
public:
    // Over the open table, which the caller keeps; Etichette are the fields' labels in order.
    TEditDbGridForm(TUniTable* Tabella, QStringList Etichette, QWidget* Parent = nullptr);

    TUniTable* Tabella() const { return FTabella; }
    const QStringList& Etichette() const { return FEtichette; }

    TModelloTabella* Modello;
    QSortFilterProxyModel* FiltroGriglia;
    QTableView* cxGrid1DBTableView1;
    TModelloRecord* ModelloRecord;
    QTableView* cxDBVerticalGrid1;
    QSplitter* cxSplitter1;
    QCheckBox* cxBarEditItem1; // "Celle autodimensionate"
    QPushButton* ButtonPrimo;
    QPushButton* ButtonPrecedente;
    QPushButton* ButtonSuccessivo;
    QPushButton* ButtonUltimo;
    QPushButton* ButtonAggiungi;
    QPushButton* ButtonRimuovi;
    QPushButton* ButtonModifica;
    QPushButton* ButtonSalva;
    QPushButton* ButtonAnnulla;
    QPushButton* ButtonAggiorna;
    QPushButton* ButtonCerca;

    // Shows only the rows whose field equals the value (without regard to case) and hides the
    // record panel; nothing changes when the grid has no column for the field.
    void ImpostaFiltroGriglia(const QString& Campo, const QString& Valore);
    // Writes the record being edited or inserted; one whose key1 is empty is given up after a
    // message. False, with the record still in edit, only when the table refuses it.
    bool Salva();
    void ButtonCercaClick();
    void cxBarEditItem1PropertiesChange();
    // FormClose: a record still being edited is written first; when the table refuses it, the
    // window stays open.
    void done(int Risultato) override;

protected:
    void showEvent(QShowEvent* Evento) override;
    // FormKeyPress: the window sees the keys typed into any of its controls first.
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;

private:
    // Runs a command: a failure is reported under "AppException"; the views then show the table
    // as it is, unless the command stopped at a refused cell.
    void Esegui(const std::function<void()>& Azione);
    // The keyboard goes to the grid, into the editor of a cell of the record being edited: the cell
    // the user stands on (the column AggiornaViste kept) when it takes typing, else, or with
    // PrimaCella, the record's first cell that does. Nothing while no record is edited, or a
    // refused cell keeps it.
    void TastieraAlRecord(bool PrimaCella);
    // Writes a pending record, then moves.
    void Naviga(const std::function<void()>& Spostamento);
    // The rows, the current record, the edit state and the count shown again.
    void AggiornaViste();
    void RigaGrigliaCambiata(const class QModelIndex& Corrente);
    // Widens the record panel to its longest value, within half the window, so that a value with
    // no space to wrap at (a tax code) reads whole; it never narrows as the record changes.
    void AdattaPannelloRecord();
    bool DataSource1UpdateData();
    void DataSource1StateChange();

    TUniTable* FTabella;
    QStringList FEtichette;
    // The cells of the grid and of the record panel, each taken once by its own view.
    TDigitazioneRighe* FDigitazioneGriglia;
    TDigitazioneRighe* FDigitazioneRecord;
    // The command under way stopped at a cell refused, whose editor keeps the text typed.
    bool FCellaRifiutata = false;
    bool FAggiornamento = false;
};

// The maintenance grid on the table. Captions replace the labels of the first fields (the others
// come from the definition IdRes, or the table's own definition found by its name when IdRes is
// -1, else the field name made readable); Caption replaces "Manutenzione della
// tabella: " + the table; MostraAbbandona lets the lock wait be given up; LocateField and
// LocateValue, both given, filter the grid. False when the table is missing or locked, and when
// the window closed other than with OK.
bool ViewEditDBGridForm(const QString& NomeTabella, const QStringList& Captions = {}, int IdRes = -1,
                        const QString& Caption = {}, bool MostraAbbandona = true,
                        const QString& LocateField = {}, const QString& LocateValue = {});
