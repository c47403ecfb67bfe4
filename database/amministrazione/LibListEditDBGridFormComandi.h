#pragma once

// What the commands of the table maintenance window share (only their own files include this).

#include "framework/LibWaitForm.h"

#include <QString>
#include <QStringList>

class TDataSet;
class TVirtualTable;

// "Operazione completata", an empty line, "Comando: " + the command, and its parameters.
void MessaggioCompletato(const QString& Comando, const QStringList& Parametri = {});
// The name, when it can be a table's; otherwise raises.
const QString& NomeTabellaValido(const QString& NomeTabella);
// The file of the table's export, named after it with the extension, in the folder the user
// picks; empty when cancelled, and after the error "Percorso non trovato" for a folder that does
// not exist.
QString SceltaFileEsportazione(const QString& NomeTabella, const QString& Estensione);
// An existing XML or dBASE file the user picks in the legacy data folder; empty when cancelled.
QString SceltaFileXML();
QString SceltaFileDBF();
// The rows of DataSet the user ticks in the multi-select grid, in an in-memory copy with the
// Boolean column "camposelezione"; nullptr when cancelled.
TVirtualTable* SelezionaRecord(const QString& Caption, TDataSet* DataSet);
bool RecordSelezionato(TDataSet* Selezione);

// The wait window of a command, freed however the command ends.
class TAttesaComando {
public:
    explicit TAttesaComando(const QString& Testo) : FForm(CreateWaitForm(Testo)) {}
    ~TAttesaComando() { FreeWaitForm(FForm); }
    TAttesaComando(const TAttesaComando&) = delete;
    TAttesaComando& operator=(const TAttesaComando&) = delete;
    void Riga(int Numero, const QString& Testo) { SetTextWaitForm(FForm, Numero, Testo); }

private:
    TWaitForm* FForm;
};

// "Elemento: " + position + " di " + count.
QString TestoElemento(int Posizione, int Totale);
