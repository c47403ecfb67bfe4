#pragma once

// One record of the telematic supply as it is assembled: 1900 bytes addressed from 1, ending
// with "A", CR and LF; and the field writes and reads every record writer uses. Pure: no file, no
// database. A text reaches the record byte for byte up to U+00FF, typographic quotes and dashes
// as their plain forms; any other character, and a control character, has no byte in the supply
// and fails the write naming it whole, as it was typed, with its code point. The model print,
// which is no supply, prints such a character as "?" and lists it instead.

#include "framework/LibEccezioni.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

inline constexpr int LunghezzaRecord = 1900;
inline constexpr int LunghezzaCodiceVoce = 8;
inline constexpr int LunghezzaValoreVoce = 16;
inline constexpr int LunghezzaVoce = LunghezzaCodiceVoce + LunghezzaValoreVoce;
inline constexpr int VociPerRecord = 75;
inline constexpr int InizioVoci = 90;

// A value that cannot go into the supply as it stands (a character without a byte, a number or
// a date that does not fit its field): the return it belongs to is not written.
ZOV_CLASSE_ECCEZIONE(EValoreTelematico, Exception);
// The run itself cannot go on (a write that failed, a field the layout cannot hold).
ZOV_CLASSE_ECCEZIONE(EFornituraTelematica, Exception);

// The supply's byte for the character; nothing when it has none.
std::optional<char> ByteTelematico(QChar c);
// The text as supply bytes; raises EValoreTelematico naming the first character without a byte
// ("\"😀\" (U+1F600)"). With Sostituiti, such a character is written "?" and named there instead.
QByteArray CodificaTelematico(const QString& Testo, QStringList* Sostituiti = nullptr);
// Quanti characters of Testo from Da, as mid() gives them, but with a character made of two
// halves (an emoji) kept whole where the cut would part it: a refusal then names it whole.
QString TestoTagliato(const QString& Testo, qsizetype Da, qsizetype Quanti);

class TTelemBuffer {
public:
    TTelemBuffer() { PulisciBuffer(); }

    // All blanks, with the closing bytes in place.
    void PulisciBuffer();
    // Text from Start, cut to Lung; an empty text writes nothing and a shorter one leaves the
    // rest of the field as it was. Positions from 1898 on (the closing bytes) are not written.
    void ScrivoBufferA(int Start, int Lung, const QString& Dettaglio);
    // A number right-aligned with "0" on the left ("" as "0"); a longer value keeps its first
    // characters, as the layout asks. Lung of 256 or more is a fault of the caller: the run stops.
    void ScrivoBufferN(int Start, int Lung, const QString& Dettaglio);
    // The same with blanks on the left.
    void ScrivoBufferNN(int Start, int Lung, const QString& Dettaglio);
    // "1" when the text is not empty, else "0".
    void ScrivoBufferC(int Start, const QString& Dettaglio);
    // From now on a character without a byte is written "?" and named in Elenco (the model print);
    // nullptr: refused again.
    void SostituisciNonAmmessi(QStringList* Elenco) { FSostituiti = Elenco; }
    QStringList* Sostituiti() const { return FSostituiti; }

    // A positions from Da, as text.
    QString LeggoAlfa(int Da, int A) const;
    // The same positions trimmed, read as a whole number ("" reads 0). A text that is not one is
    // reported ("Errore di decodifica telematico!!: (...)") and gives the value of its leading
    // digits.
    int LeggoNum(int Da, int A) const;

    // The record's bytes.
    const char* Dati() const { return FDati.data(); }
    char* Dati() { return FDati.data(); }
    QByteArray Record() const { return QByteArray(FDati.data(), LunghezzaRecord); }

private:
    void ScriviByte(int Start, int Lung, const QByteArray& Byte);
    std::array<char, LunghezzaRecord> FDati;
    QStringList* FSostituiti = nullptr;
};

// The value of the leading digits of a trimmed text, and whether the whole text was a number.
int ValoreCifreIniziali(const QString& Testo, bool& Intero);
