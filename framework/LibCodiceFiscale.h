#pragma once

// The Italian personal tax code (codice fiscale, 16 characters) and the VAT number (partita IVA,
// 11 digits): building a code from personal data and checking a code wherever the program accepts
// one (registry masks, code windows, the taxpayer box, imports, section masks).
//
// Letters are the code units A to Z only; accented Latin letters of surnames and names count as
// their base letter (DÈ is coded as DE). Every check reports its fault through ViewMessaggio as an
// error unless silent; the answer is the same either way.

#include <QString>
#include <QStringView>

// The personal data from which a code is built, or that a code window returns.
struct TInfoCodiceFiscale {
    QString CodiceFiscale;
    QString Cognome;
    QString Nome;
    QString Sesso;           // "M" or "F"
    QString DataDiNascita;   // dd/mm/yyyy
    QString ComuneDiNascita; // the municipality's name
    QString CodiceCatastale; // a letter and three digits
    QString Provincia;
    QString Cap;
};

// The real tax code of an extended key (a further return of the same person, "<code>_<n>"): the
// text before the first "_" (the whole key without one).
QString EstraiCodFiscReale(const QString& Chiave);

// Builds a code. Surname and name must be letters only once blanks are dropped, sex must begin
// with F or M (only "M" gives a man's day), the date must be dd/mm/yyyy and the municipality a
// letter and three digits. Without Parziale the result is a whole 16-character code or empty;
// with Parziale it holds the parts that could be built (the check letter only after all 15).
QString CreaCodiceFiscale(QStringView Cognome, QStringView Nome, QStringView Sesso, QStringView DataNascita,
                          QStringView CodiceComune, bool Parziale);

// The letters A to Z of a surname or name, in upper case, accented letters as their base letter
// (DÈ gives DE); blanks, apostrophes and every other sign are dropped.
QString LettereNominativo(QStringView Testo);

// Checks a 16-character code, or for 11 characters a VAT number; surname and name, when given,
// must match the code's first six letters. An empty code and a code beginning with "#" are valid.
bool ControllaCodiceFiscale(QStringView CodFisc, QStringView Cognome, QStringView Nome, bool Silenzioso);

// Checks a code like ControllaCodiceFiscale (a longer text on its first 16 characters, always with
// messages) and reads its birth data: an empty DataNascita is filled from the code (two-digit
// years up to 25 are in the 2000s), a given one must match it. Sesso and CodiceComune are set from
// the code; on a fault they stay as far as they were set.
bool ControllaCodiceFiscaleEstraiDati(QStringView CodFisc, QStringView Cognome, QStringView Nome,
                                      QString& DataNascita, QString& Sesso, QString& CodiceComune);

// The birth data a code holds, read without checking the rest of it: the two-digit year of
// characters 7-8 (omocodia letters read as the digits they replace; -1 when either is neither) and
// the month of character 9 (1 to 12; 0 for any other character) and the day number of characters
// 10-11 as coded (women's days raised by 40; -1 when either is neither digit nor omocodia letter).
// All unset unless 16 characters.
struct TNascitaCodiceFiscale {
    int Anno = -1;
    int Mese = 0;
    int Giorno = -1;
};
TNascitaCodiceFiscale LeggiNascitaCodiceFiscale(QStringView CodFisc);

// Checks a VAT number: eleven digits, not all zero, with their check digit. Empty is valid.
bool ControllaPartitaIva(QStringView Numero, bool Silenzioso);

// Why the software producer's partita IVA (PrgConf.Copyright.PartitaIva, from the configuration
// file beside the program) cannot go in a supply: missing, or not a valid partita IVA; the text
// names the file's full path, its section and key. Empty when it can.
QString ErrorePartitaIvaProduttore();
