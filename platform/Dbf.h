#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// A reader of dBASE tables (".dbf") of earlier years, with their memo files and code page.
//
// Formats read: dBASE III (memo file ".dbt", text up to the 0x1A mark), dBASE IV (".dbt" with
// length-prefixed blocks), FoxPro and Visual FoxPro (".fpt", block size in the header). Field
// types: C character, N and F numeric, D date, L logical, M memo, I 32-bit integer. Deleted
// records are left out. The whole file is checked against its header before anything is read:
// a truncated or foreign file is refused with a message, never read past its end.

// Code pages of the text in a table (the header's language-driver byte names it).
enum TCodePageDbf { cpDbfAutomatica = 0, cpDbf437 = 437, cpDbf850 = 850, cpDbf1252 = 1252 };

struct TCampoDbf {
    QString Nome; // as stored (dBASE writes it upper case)
    char Tipo = 'C';
    int Lunghezza = 0;
    int Decimali = 0;
};

struct TTabellaDbf {
    QList<TCampoDbf> Campi;
    // One entry per record that is not deleted, one value per field: QString for C and M
    // (trailing blanks removed), double for N/F with decimals, qlonglong for N/F without decimals
    // and for I, QDate for D, bool for L; a null QVariant for a blank value.
    QList<QVariantList> Righe;
    QDate DataAggiornamento; // the header's date of the last update (invalid when absent)
    TCodePageDbf CodePage = cpDbf1252;
};

// Reads the table (and its memo file, found beside it whatever the case of its extension).
// CodePage cpDbfAutomatica takes it from the header, Windows-1252 when the header names none.
// False with the reason in Errore when the file cannot be read as a dBASE table.
bool LeggiTabellaDbf(const QString& NomeFile, TTabellaDbf& Tabella, QString& Errore,
                     TCodePageDbf CodePage = cpDbfAutomatica);

// The code page that a language-driver byte names (Windows-1252 when unknown or 0).
TCodePageDbf CodePageDaLinguaDbf(quint8 Lingua);
QString DecodificaCodePageDbf(const QByteArray& Testo, TCodePageDbf CodePage);
