#pragma once

// The field maps (".DEF") of the telematic supply and the formats of their items. A map lists,
// for one section table, which column goes to which field code and how its value is written, one
// line per field: "code|column|format|f4|f5|f6|" (a field not followed by "|" reads as empty).
// Lines shorter than 8 characters are skipped (still counted in the line numbers of messages).
// A map is parsed once per run; the format of an item is one pure function of the line and the
// value. The small value routines the record writers share live here too.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct TRigaMappa {
    QString Codice; // as written, not trimmed
    int Colonna = 0; // 1-based column of the table
    bool ColonnaIntera = true; // false: the column was not a whole number (reported once)
    QString Formato; // trimmed
    QString Campo4, Campo5, Campo6;
    int Riga = 0; // line number in the file, from 1
};

struct TMappa {
    QString Nome;
    std::vector<TRigaMappa> Righe;
    // "Errore nella riga con id: ..." for every column that is not a whole number.
    QStringList Errori;
};

// The text before the first "|" of Riga, which loses it and the "|"; without a "|" the result
// is empty and Riga stays as it is.
QString TrattaLinea(QString& Riga);
// The map of that name from its text (lines split on LF, a CR before it dropped).
TMappa LeggiMappa(const QString& Nome, const QString& Testo);

// An item as its format writes it: the 8-character code and the value, already aligned.
struct TVoceFormattata {
    QString Voce;
    // "NU"/"NP" kept only the integer part of a value with decimals.
    bool DecimaliTroncati = false;
};
// The item of the map line's format for Valore (the program's text: "1234,5", "dd/mm/yyyy");
// nothing when the format drops it (an empty, "0" or "0,000" value for every format except "O"
// and "FZ"; "UG" on a value other than field 4).
std::optional<TVoceFormattata> FormattaVoce(const QString& Codice, const QString& Valore, const QString& Formato,
                                            const QString& Campo4 = {}, const QString& Campo5 = {},
                                            const QString& Campo6 = {});
// The formats a map may use.
bool FormatoConosciuto(const QString& Formato);

// A map line's format looked up once, for a run that formats the line's value for every row of
// every return: what FormattaVoce reads of the format and of fields 4 to 6.
struct TRegolaFormato;
struct TFormatoVoce {
    const TRegolaFormato* Regola = nullptr; // nullptr: alphanumeric, the text as it is
    bool Sempre = false;        // "O"/"FZ": written even when empty or zero, as "NU"
    bool ZeroInQuattro = false; // "O": a "0" is written "0000"
    bool SoloCampo4 = false;    // "UG": only a value equal to field 4 is written
    bool Destra = false;        // right-aligned in the item
    bool Intero = false;        // the integer part only: decimals dropped are noted
    QString Campo4, Campo5;
};
TFormatoVoce FormatoVoce(const QString& Formato, const QString& Campo4 = {}, const QString& Campo5 = {},
                         const QString& Campo6 = {});
std::optional<TVoceFormattata> FormattaVoce(const QString& Codice, const QString& Valore, const TFormatoVoce& Formato);
// Whether the format drops the value for being empty or zero, as FormattaVoce would: most of a
// return's columns are, and are passed over without building anything.
bool VoceVuotaOmessa(const QString& Valore, const TFormatoVoce& Formato);

// The item lines ("module|item|") of one field: a value of at most 16 characters is one item of
// the format; a longer one is its first 16 characters through the format, then pieces of 15 as
// "module|code+piece|". Decimali is set when "NU"/"NP" dropped decimals.
QStringList RigheVoce(const QString& Modulo, const QString& Codice, const QString& Valore, const QString& Formato,
                      const QString& Campo4 = {}, const QString& Campo5 = {}, const QString& Campo6 = {},
                      bool* Decimali = nullptr);
QStringList RigheVoce(const QString& Modulo, const QString& Codice, const QString& Valore, const TFormatoVoce& Formato,
                      bool* Decimali = nullptr);

// Value routines.
QString AddZeri(qint64 Valore, int QuantiCaratteri);
QString __TrasformoBarrata(const QString& Valore);
QString TrasformoData(const QString& Valore);
QString TrasformoTel(const QString& Valore);
QString DammiMMAAAA(const QString& Valore);
QString TrasformoMMAAAA(const QString& Valore1, const QString& Valore2);
QString CheckDec(const QString& AStr);
QString CheckQuota(const QString& AStr);
void Telefono(const QString& NumeroUnico, QString& Prefisso, QString& Numero);
QString TrattaNumeroTelefono(const QString& Dettaglio, const QString& Cosa);
