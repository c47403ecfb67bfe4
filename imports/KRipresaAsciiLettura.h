#pragma once

// Reading of the ASCII exchange files and of their registry companions, without any database.
//
// An exchange file carries one or more taxpayers as text: a taxpayer begins at a "[3]" header
// (the frontispiece) followed by the line of its tax code; each table row is a header "[n]" (the
// table's IdRes, no blanks, no leading zeros) and its lines "name=value". The companions ".aun"
// (IdRes 0) and ".au2" (IdRes 500) hold one section "[IdRes]" per registry card. The files are
// Windows-1252 text; empty lines mean nothing anywhere.
//
// The file is decoded once into numbered lines; everything below works on those lines, so that
// a message can name the line it is about.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QByteArray;

// A non-empty line of the file and its number (from 1). Troncata: the file's last line, with no
// line break after it, as a file cut short in the middle of a line ends.
struct TRigaAscii {
    int Numero = 0;
    QString Testo;
    bool Troncata = false;
};
using TRigheAscii = QList<TRigaAscii>;

// The lines of the bytes: Windows-1252, CR LF or LF, empty lines left out (a last line without
// its line break marked Troncata). Raises ECausaNota
// naming the file for bytes that are no such text (a NUL byte, or UTF-8 with accented letters,
// which would be stored garbled).
TRigheAscii RigheAscii(const QByteArray& Dati, const QString& NomeFile);
// The same for the file's bytes (LeggiFileIntero); raises ECausaNota naming the file and the cause
// when it cannot be read.
TRigheAscii LeggiFileAscii(const QString& NomeFile);

// n for a line that is exactly "[n]"; -1 for any other line.
int IdResIntestazione(const QString& Riga);
// Name and value of a field line: the text before and after its first "=" (a line without one is
// all name).
QString NomeRigaCampo(const QString& Riga);
QString ValoreRigaCampo(const QString& Riga);
// The value of the first line whose name (trimmed) is Nome, ignoring case; null when none.
QString ValoreCampoAscii(const TRigheAscii& Righe, const QString& Nome);

// One taxpayer of the file: its tax code (upper case) and its lines from its "[3]" header on.
struct TBloccoDichiarante {
    QString CodFisc;
    int Riga = 0; // the line of its first "[3]" header
    TRigheAscii Righe;
};
// The taxpayers in file order. A "[3]" header followed by the code of the taxpayer at hand
// continues its block. A line before the first "[3]" raises ECausaNota naming it, unless the file
// begins with "[#]" (marked imported by ModificaAscii: its first taxpayer is passed over).
QList<TBloccoDichiarante> BlocchiDichiaranti(const TRigheAscii& Righe);

// One row of a table: the line of its header and its field lines.
struct TElementoAscii {
    int IdRes = 0;
    int Riga = 0;
    TRigheAscii Campi;
};
// The rows of table IdRes in the block: only its first run of consecutive "[IdRes]" sections; a
// section of the same table after one of another table is not read.
QList<TElementoAscii> ElementiTabella(const TRigheAscii& Blocco, int IdRes);

// The sections "[IdRes]" of a registry file, each running to the next "[IdRes]" header.
QList<TElementoAscii> SezioniRegistro(const TRigheAscii& Righe, int IdRes);

// ---- The same readings over plain line lists, as the rest of the program takes them ----

// The value of the line named NomeCampo (ignoring case); DefaultValue when List is null, has no
// such line or its value is empty.
QString GetCampoTxt(const QStringList* List, const QString& NomeCampo, const QString& DefaultValue);
// The tax code after every "[3]" header of the file, in file order, duplicates kept.
QStringList ListCFfromFile(const QString& FileName);
// The lines of the block of tax code CF, headers included; empty when it is not in the file.
QStringList ListRESfromFile(const QString& FileName, const QString& CF);
// The first run of "[Numres]" sections of the block, with the number of its headers in NumOfEle;
// empty when the block has none. Cursore is set to 0 for ListExctractFinal.
std::optional<QStringList> ListExctractRes(const QStringList& List, int Numres, int& NumOfEle, int& Cursore);
// The next "[Numres]" section from Cursore on, which moves to the line that ends it.
std::optional<QStringList> ListExctractFinal(const QStringList& List, int Numres, int& Cursore);
// The k-th (from 0) "[IdRes]" section of a registry file; empty when there are fewer.
QStringList ListCFfromAU(const QString& FileName, int IdRes, int k);
