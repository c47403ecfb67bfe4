#pragma once

#include "database/sessione/LibDBValori.h"

#include <QString>
#include <QXmlStreamReader>
#include <functional>

// XML table files: one table (or the rows of an open dataset) per file, in the rowset format of
// the program's in-memory tables, so that files of older installations and the reference-table
// updates shipped with the program load as they are. These are the global forms of the session's
// methods; each gives false or nullptr without a connected session.
//
// Column types in the files:
//   text    dt:type "string", dt:maxLength = length       memo    dt:type "string", maxLength 2147483647
//   integer dt:type "number", rs:dbtype "currency"        date    dt:type "date"
//   float, percent, extended: dt:type "number", rs:dbtype "numeric", rs:scale 5, 3, 6
//
// A text's characters that XML cannot carry (control characters but tab and line breaks) are
// written as a private-use mark and a stand-in, which the reader turns back into them.
//
// A file is written under a temporary name and takes its own name only when complete; a table
// or dataset that cannot be written whole leaves no file and gives false.

// PerRiga, when given, sees the dataset on each row just written: a caller that needs more of the
// rows than the file takes it in the same pass, never reading them twice.
bool DataSetToXML(TDataSet* DataSet, const QString& NomeFileXML, bool EliminaSeEsiste,
                  const std::function<void(TDataSet&)>& PerRiga = {});
bool TabellaToXML(const QString& NomeTabella, const QString& NomeFileXML, bool EliminaSeEsiste);
// A new in-memory table with the file's columns and rows (close it with UnlockTabella), or
// nullptr after a message.
TVirtualTable* XMLToTabellaVirtuale(const QString& NomeFileXML,
                                    const TProgressCallBack& ProgressCallBack = {});
// While one lives, the readers of this thread hand a value they refuse, or the reason a file is
// no table file they can read, to it instead of showing a message: its caller names the file's
// place in its own words, once.
class TValoreRifiutatoXML {
public:
    TValoreRifiutatoXML();
    ~TValoreRifiutatoXML();
    TValoreRifiutatoXML(const TValoreRifiutatoXML&) = delete;
    TValoreRifiutatoXML& operator=(const TValoreRifiutatoXML&) = delete;
    // The row of the file's data (from 1) with the refused value; 0 while none was refused.
    int Riga = 0;
    QString Campo;
    QString Valore;
    // A file that cannot be read (not well formed, cut short, no columns): why, in the user's
    // words, the line of the file where the reading stopped (0 when it read to the end) and the
    // reader's own words; Motivo empty while none.
    QString Motivo;
    qint64 RigaFile = 0;
    QString Dettagli;
    static TValoreRifiutatoXML* Attivo();

private:
    TValoreRifiutatoXML* FPrecedente;
};

// Creates the table (it must not exist) and fills it with the file's rows, all or nothing.
bool XMLToTabella(const QString& NomeFileXML, const QString& NomeTabella,
                  const TProgressCallBack& ProgressCallBack = {});

// Why the reader stopped, in the user's words (its own words are its errorString()).
QString MotivoErroreXML(const QXmlStreamReader& x);
