#include "computation/CodelineInps.h"

#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstdio>

namespace LocaliCodelineInps {
namespace {

// The check pair reads the amount part and the head in groups of 8 digits from these positions;
// the check digit weighs the first 34 characters, 35 down to 2.
constexpr int CifreGruppo = 8;
constexpr int Gruppi = 4;
constexpr int CaratteriPesati = 34;
constexpr int CifreImporto = 10;
// Amounts are held as whole euro in 64 bits: beyond this they could not be.
constexpr double ImportoMassimo = 1e18;

using TCaratteri = QVarLengthArray<char, 64>;

// The two-digit prefix of the year: the first or the second one.
const char* Prefisso(const QString& Anno, bool Primo) {
    if (Anno == u"2023")
        return Primo ? "23" : "";
    if (Anno == u"2026")
        return Primo ? "25" : "26";
    return Primo ? "24" : "25";
}

// A character outside ASCII is no digit: it goes in as one that no digit test accepts.
void Aggiungi(TCaratteri& Caratteri, const QString& Testo) {
    for (const QChar c : Testo)
        Caratteri.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
}

void Aggiungi(TCaratteri& Caratteri, const char* Testo) {
    while (*Testo)
        Caratteri.append(*Testo++);
}

bool Cifra(char C) {
    return C >= '0' && C <= '9';
}

// The sum of (v div 99) + (v mod 99) over the groups of 8 digits; -1 when a group is not a whole
// number.
qint64 SommaGruppi(const TCaratteri& F) {
    qint64 somma = 0;
    for (int g = 0; g < Gruppi; ++g) {
        const qsizetype inizio = qsizetype(g) * CifreGruppo;
        const qsizetype fine = std::min(F.size(), inizio + CifreGruppo);
        if (fine <= inizio)
            return -1;
        qint64 valore = 0;
        for (qsizetype i = inizio; i < fine; ++i) {
            if (!Cifra(F[i]))
                return -1;
            valore = valore * 10 + (F[i] - '0');
        }
        somma += valore / 99 + valore % 99;
    }
    return somma;
}

char CifraControllo(const TCaratteri& G) {
    qint64 pesata = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(G.size(), CaratteriPesati); ++i)
        if (Cifra(G[i]))
            pesata += (G[i] - '0') * (CaratteriPesati + 1 - i);
    const int resto = int(pesata % 11);
    return resto <= 1 ? '0' : char('0' + 11 - resto);
}

} // namespace
} // namespace LocaliCodelineInps

bool VerificaParametriCodelineInps(const QString& Matricola, const QString& Codice, const QString& Sede) {
    return Matricola.size() == 8 && Codice.size() == 2 && Sede.size() == 4;
}

void CalcolaCodelineInps(const QString& Matricola, const QString& Codice, const QString& Tipo, const QString& Anno,
                         const QString& Sede, bool PrimoPrefisso, double Importo, QString& Risultato) {
    using namespace LocaliCodelineInps;
    Risultato.clear();
    const char* prefisso = Prefisso(Anno, PrimoPrefisso);
    // A year without a second prefix would give a line two digits short: no line at all.
    if (!*prefisso || !(Importo >= 0 && Importo < ImportoMassimo) ||
        !VerificaParametriCodelineInps(Matricola, Codice, Sede))
        return;

    // F: the amount in whole euro (after rounding to cents) on 10 digits, the year, the office,
    // then the head that the line begins with.
    const qint64 euro = Tipo == u"6" ? 0 : qint64(RoundAmount(1, Importo));
    char cifre[24];
    const int n = std::snprintf(cifre, sizeof cifre, "%0*lld", CifreImporto, static_cast<long long>(euro));
    TCaratteri g(cifre, cifre + n);
    Aggiungi(g, Anno);
    Aggiungi(g, Sede);
    const qsizetype inizioTesta = g.size();
    Aggiungi(g, Matricola);
    Aggiungi(g, prefisso);
    g.append('1');
    Aggiungi(g, Codice);
    Aggiungi(g, Tipo);

    const qint64 somma = SommaGruppi(g);
    if (somma < 0) {
        ViewMessaggio({QStringLiteral("Errore nel calcolo del controcodice inps")}, {}, mtInformation);
        return;
    }
    const int coppia = int(somma % 99);
    g.append(char('0' + coppia / 10));
    g.append(char('0' + coppia % 10));
    g.append(CifraControllo(g));
    Risultato = QString::fromLatin1(g.constData() + inizioTesta, g.size() - inizioTesta);
}
