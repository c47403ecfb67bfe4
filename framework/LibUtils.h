#pragma once

// The framework's utility unit: small stateless helpers for texts, numbers in Italian notation
// and dates in the form dd/mm/yyyy. The messages and questions shown to the user are declared in
// LibUtilsMessaggi.h, included here so that every user of the unit has them.
//
// Numbers and dates are always written with decimal ",", thousands ".", date "dd/mm/yyyy" and
// time "hh:mm:ss", whatever the machine's locale.

#include "framework/LibUtilsMessaggi.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <bitset>

// ---------------------------------------------------------------------------------------------
// Fixed formats
// ---------------------------------------------------------------------------------------------

// Makes the process's default locale use the program's formats (for the widgets); the helpers
// below never depend on the locale.
void ImpostaFormatiNumeriDate();

QString FormatoData(const QDate& Data);           // dd/mm/yyyy; empty for an invalid date
QString FormatoOra(const QTime& Ora);             // hh:mm:ss
QString FormatoDataOra(const QDateTime& DataOra); // dd/mm/yyyy hh:mm:ss
// d/m/yyyy (one or two digits for day and month, a 4-digit year); invalid date when it does not read.
QDate TestoInData(const QString& Testo);

// A double in its shortest form with decimal "," and no thousands separator ("3,14", "-2", "1E20").
QString FloatToStr(double Valore);
// Reads a number written with decimal ","; ok = false when it does not read.
double StrToFloatDef(const QString& Testo, double Default, bool* Ok = nullptr);
// The plain form nearly every amount is written in: an optional leading "-", 1 to 15 digits with
// at most one decimal "," between them, and any of Saltati (thousands dots) anywhere, passed
// over. Gives the value the text without Saltati reads as in StrToFloatDef, exactly; false for
// any other text, which is left to it.
bool NumeroSemplice(QStringView Testo, QStringView Saltati, double& Valore);

// ---------------------------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------------------------

// A set of 8-bit character codes; characters above 255 never belong to it.
class TCharSet {
public:
    TCharSet() = default;
    explicit TCharSet(QStringView Caratteri);
    bool Contiene(QChar c) const { return c.unicode() < 256 && FBit.test(c.unicode()); }
    TCharSet& Aggiungi(QChar c);

private:
    std::bitset<256> FBit;
};

QString StrZeroToEmpty(const QString& Testo);
bool IsDigitChar(QChar c);
bool IsAlphaChar(QChar c);
bool IsAlphaNumChar(QChar c);
bool IsAllDigits(const QString& Testo);
bool IsAllAlphaNumeric(const QString& Testo);
bool IsNumericStr(const QString& Testo);
int CountCharsInSet(const QString& Testo, const TCharSet& Insieme);
int PosOfCharInSet(const TCharSet& Insieme, const QString& Testo); // 1-based, 0 when none
QString RemoveCharsInSet(const QString& Testo, const TCharSet& Insieme);
QString KeepCharsInSet(const QString& Testo, const TCharSet& Insieme);
QString ReplaceChar(const QString& Testo, QChar Vecchio, QChar Nuovo);
QString TrimLeftChar(const QString& Testo, QChar c);
// True when the text holds something besides blanks: a field of spaces counts as empty.
bool HaTesto(const QString& Testo);
QString PadLeft(const QString& Testo, int Lunghezza, QChar c);
QString PadRight(const QString& Testo, int Lunghezza, QChar c);
// Replaces the first occurrence from the start until none is left (aaaa, aa -> a gives a). When
// the replacement contains the searched text that would never end: one left-to-right pass then.
QString ReplaceSubstring(const QString& Vecchio, const QString& Nuovo, const QString& Testo);
QString BoolToSiNo(bool Valore);
QString CharArrayToStr(const QByteArray& Caratteri, int Limite);
QByteArray HexToStr(const QByteArray& Testo);
QByteArray StrToHex(const QByteArray& Testo);
QString VariantToStrDef(const QVariant& Valore, const QString& Default);
int VariantToIntDef(const QVariant& Valore, int Default);

// Arrays of texts.
int IndexOfTextInArray(const QString& Testo, const QStringList& Array);
int IndexOfText(const QString& Testo, const QStringList& Array);
bool TextInArray(const QString& Testo, const QStringList& Array);
bool IsStringArrayEmpty(const QStringList& Array);
void ClearStringArray(QStringList& Array);
void ClearVariantArray(QList<QVariant>& Array);
// Fills slots 0..IndiceMassimo with the trimmed parts of the text (later slots stay empty).
void SplitTextToArray(const QString& Testo, QStringList& Array, int IndiceMassimo, const QString& Separatore);
QString JoinStringArray(const QStringList& Array, const QString& Separatore);
QString JoinVariantArray(const QList<QVariant>& Array, const QString& Separatore);
QString JoinIntegerArray(const QList<int>& Array, const QString& Separatore);

// Numbers.
QString FormatThousands(const QString& Testo);
QString FormatByteSize(quint64 Conteggio);
double TruncateDecimals(int Decimali, double Valore);
int CleanStrToIntDef(const QString& Testo, int Default);

// Dates (dd/mm/yyyy unless said otherwise).
bool IsValidDateStr(const QString& Testo);
QString NormalizzaData(const QString& Testo);
// The year of a two-digit year: up to the return year's own (25) in the 2000s, after it in the 1900s.
int AnnoDaDueCifre(int Anno);
QString DateToYYYYMMDD(const QString& Testo);
QString YYYYMMDDToDate(const QString& Testo);
bool IsDataSuccessiva(const QString& Prima, const QString& Seconda);
bool AnnoBisestile(int Anno); // Gregorian
// Day number of a date: from 1901 (from 1801 for earlier years), Gregorian leap years.
int DataToGiorni(const QString& Testo);
// Moves the date back by that many days; returns the number of days moved.
int SottraiGiorniData(QString& Data, int Giorni);

// Byte-wise scrambling with a 16-bit key; DecodificaConChiave inverts CodificaConChiave.
QByteArray CodificaConChiave(const QByteArray& Testo, quint16 Chiave);
QByteArray DecodificaConChiave(const QByteArray& Testo, quint16 Chiave);

// The fixed-width page that the printer of telematic files fills, one per process.
void CreaCollection(int Larghezza);
void LiberaCollection();
void ScriviInCollection(int Riga, int Colonna, int Lunghezza, const QString& Testo);
// Appends the first Righe lines to the file (Windows-1252, CR LF); false on failure (reported).
bool ScaricaCollection(int Righe, const QString& NomeFile);
