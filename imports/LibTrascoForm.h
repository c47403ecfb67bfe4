#pragma once

// The porting files: the thirteen temporary porting tables written as fixed-width text files in
// the porting folder (which the porting utility imports), the registry table #OMN_ANA written to
// a workbook for the user's review and converted back into its text file, and the filters that
// keep only the properties of the taxpayers the user ticks.
//
// Every routine works on the porting window's state (TTrascoDati): it shows its progress there,
// calls its hook every 50 rows and stops when "Interrompi" was asked. A file is written under a
// provisional name and takes its real name only once complete: a stopped or failed run leaves no
// partial file that a later import would take for a whole one.

#include "imports/LibTrascoDati.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One column of the registry record: name, 1-based position in the text line, width.
struct TCampoOmnAna {
    QString Nome;
    int Posizione;
    int Larghezza;
};
// The 94 columns of #OMN_ANA, in order; a line is 1393 characters.
const QList<TCampoOmnAna>& CampiOmnAna();

// One porting table and the separator that follows each of its fields (empty: none).
struct TTabellaPorting {
    QString Nome;
    QString Separatore;
};
// The thirteen tables, in the order EliminaFileEsportazione walks them.
const QList<TTabellaPorting>& TabellePorting();

// The text file of a table: the porting folder + the name without "#", "_" as "-", lower case.
QString NomeFileTrasco(const QString& NomeTabella);
// Its workbook: the same name + ".xlsx".
QString NomeFileXlsTrasco(const QString& NomeTabella);

// One line of a text file: each value padded with blanks to its width (0: no declared width, the
// value as it is) and followed by the separator, then CR LF, in Windows-1252. A value longer than
// its width is cut, and its column noted in Troncate. A value holding CR or LF, or the separator,
// would break the line's layout: the line is refused and NonAmmessa names the column (0-based).
struct TRigaTrasco {
    QByteArray Testo;
    QList<int> Troncate;
    int NonAmmessa = -1;
};
TRigaTrasco CostruisciRigaTrasco(const QStringList& Valori, const QList<int>& Larghezze,
                                 const QString& Separatore);

// Deletes the thirteen text files (never the workbook); a missing file is no error.
void EliminaFileEsportazione();

// Writes the table's text file. A table that does not exist gives an empty file. False when the
// user stopped it or it failed (the message names the cause), and then no file is left; a file
// another program holds, when the user gives up waiting, is skipped with true.
bool EsportaTabellaTrascoDVToFile(TTrascoDati& Dati, const QString& NomeTabella, const QString& Separatore);

// Writes the table's workbook: row 1 the names of columns 2 to last, one record a row, every cell
// a text, DataNascita as dd/mm/yyyy; a new sheet, below its own header, at every record whose
// number is a multiple of RecordPerFoglio. False, with nothing saved, when the table is missing,
// the user stopped it or it failed.
bool EsportaTabellaTrascoDVToExcel(TTrascoDati& Dati, const QString& NomeTabella, int RecordPerFoglio = 50000);

// Converts the table's workbook (the .xlsx, or an .xls the user saved in its place: the newer of
// the two) into its text file with the #OMN_ANA layout. False, with no text file left, when the
// workbook is missing or not in the layout, the user stopped it or it failed.
bool ExcelToTrascoDV(TTrascoDati& Dati, const QString& NomeTabella);

// Keeps in #TER and #POSTER (#FAB and #POSFAB) only the properties of the taxpayers the user ticks.
// False when the table is missing, the choice is cancelled or a query fails.
bool FiltroTerreni(TTrascoDati& Dati);
bool FiltroImmobili(TTrascoDati& Dati);

// The runs: true when they ended without interruption or failure.
bool EsportaTrascoAnagraficaDVToFile(TTrascoDati& Dati);
bool EsportaTrascoF24DVToFile(TTrascoDati& Dati);
bool EsportaTrascoImmobiliDVToFile(TTrascoDati& Dati);
bool EsportaTrascoAnagraficaDVToExcel(TTrascoDati& Dati);
bool ExcelToAnagraficaGestionaleDV(TTrascoDati& Dati);
