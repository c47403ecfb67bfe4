#pragma once

// "Manutenzione tabelle": the service staff's window over the tables of the current database.
// It lists them (filtered, with their row counts when asked) and offers every low-level operation
// on one table, on the whole database and on legacy dBASE tables, plus the taxpayer subsystem's
// repair windows. It opens only on a developer's workstation or after the service unlock.
//
// Each command is a routine of its own that runs without the window (questions, pickers and grids
// go through the answerer and ServiziAmministrazione()); the window passes it the table of its
// focused row and updates its list afterwards.

#include "database/amministrazione/LibFormAmministrazione.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTreeWidget;

// ---------------------------------------------------------------------------------------------
// The list of tables

// Which tables the list keeps, as the window's radio group numbers them.
enum TFiltroTabelle { ftTutte = 0, ftProgrammaCorrente = 1, ftAnnoApplicazione = 2 };

struct TInfoTabella {
    QString Nome;
    // Neither engine records when a table was made or last changed: both stay empty.
    QDateTime DataCreazione;
    QDateTime DataModifica;
    int NumeroRecord = -1; // -1 when not counted
};

// Shows how far a long command has gone: a status panel (1 to 3) and its text.
using TStatoCallBack = std::function<void(int Pannello, const QString& Testo)>;

// The tables of the current database in name order that the filter keeps: "Programma corrente"
// those a loaded definition names (without regard to case), "Anno applicazione" those whose name
// holds the year; a Testo keeps those whose name holds it (in its case). With Conta each has its
// row count. Stato hears of every fiftieth table.
QList<TInfoTabella> CaricaListaTabelle(TFiltroTabelle Filtro, const QString& Testo, bool Conta,
                                       const TStatoCallBack& Stato = {});
TInfoTabella GetInfoTabella(const QString& NomeTabella, bool Conta);

// ---------------------------------------------------------------------------------------------
// Commands on one table. Each says what went wrong itself; a question answered "No" changes
// nothing. Those that answer a Boolean say whether the table changed (the list shows it again).

void VisualizzaTabella(const QString& NomeTabella);
void ModificaTabella(const QString& NomeTabella);
bool SvuotaTabellaSelezionata(const QString& NomeTabella);
bool EliminaTabellaSelezionata(const QString& NomeTabella);
void RicreaIndiceTabella(const QString& NomeTabella);
void RebuildIndiceTabella(const QString& NomeTabella);
// The columns as "Visualizza struttura tabella" lists them: number, name, SQL type and size.
QStringList RigheStrutturaTabella(const QString& NomeTabella);
void VisualizzaStrutturaTabella(const QString& NomeTabella);
void EsportaTabellaInXML(const QString& NomeTabella);
bool ImportaTabellaDaXML(const QString& NomeTabella);
// The table named after an XML file, made from its rows; true when it was made.
bool CreaTabellaDaXML();
void EsportaStrutturaTabellaInXML(const QString& NomeTabella);
void EsportaStrutturaTabellaInExcel(const QString& NomeTabella, bool ConDati);
// The workbook of the table's chosen columns: names in row 1, SQL types in row 2 (at most 254
// columns), with ConDati the rows from row 3 with every chosen column. An old file is replaced.
bool EsportaStrutturaTabella(const QString& NomeTabella, const QString& NomeFile, bool ConDati,
                             const QStringList& NomeCampi);

// ---------------------------------------------------------------------------------------------
// Commands on the database

void EseguiBackupDatabase();
void VisualizzaHistoryBackup();
void VisualizzaHistoryRestore();
void VerificaVincoliDatabase();
void VerificaIndiciDatabase();
void RebuildIndiciDatabase();
void CompattaDatabaseCorrente();
void AggiornaDaImportaDati();
// The table of a stored definition the user picks; true when it was made.
bool CreaTabellaDaFileRes();
// The lines of "Elenco res utilizzate": the program's model files, then every loaded definition.
QStringList RigheElencoResUtilizzate();
void ElencoResUtilizzate();
void EseguiQueryUtente();
void ApriLogErrori();
void PortingDaXLS();

// Legacy dBASE tables: one shown, or the rows the user ticks appended to the table.
void VisualizzaDBF();
bool ImportaDBF(const QString& NomeTabella, const TStatoCallBack& Stato = {});

// ---------------------------------------------------------------------------------------------
// The window

class TListEditDBGridForm : public TFormAmministrazione {
    Q_OBJECT
public:
    explicit TListEditDBGridForm(QWidget* Parent = nullptr);

    QButtonGroup* RadioGroupFiltro;
    QLineEdit* EditTestoFiltro;
    QCheckBox* CheckBoxNumeroRecord;
    QCheckBox* CheckBoxSQLDebug;
    QTreeWidget* TreeListTabelle;

    // The command of a ribbon item, by its caption path ("Tabella/Altro/Svuota",
    // "Varie/Codice fiscale/Rinomina"); nullptr when there is none.
    QAction* Comando(const QString& Percorso) const;

    void BuildModificaTabelle();
    // The table of the focused row; empty when no row has the focus.
    QString TabellaSelezionata() const;

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    // A command of the ribbon, in Menu when given; a failure that escapes it is reported.
    QAction* AggiungiComando(class QMenu* Menu, const QString& Percorso, const QString& Caption,
                             std::function<void()> Azione);
    // A command on the focused row's table; without one it says so (DiDestinazione: the table
    // is where rows go).
    std::function<void()> SuTabella(std::function<void(const QString&)> Azione, bool DiDestinazione = false);
    void AggiornaRiga(const QString& NomeTabella);
    void RimuoviRiga(const QString& NomeTabella);
    void ImpostaStato(int Pannello, const QString& Testo);

    QHash<QString, QAction*> FComandi;
};

// Opens the window when the access condition holds: a developer's workstation, or the service
// unlock passed now.
void ViewModificaTabelle();
