// The program's own functions on every SQLite handle, so that SQLite answers as PostgreSQL does:
// text that compares, matches and sorts without regard to case over the whole of Unicode (the
// engine's own NOCASE and LIKE fold only ASCII), dates that compare as dates whether written
// "yyyy-mm-dd" or "yyyy/mm/dd", and decimals rounded to their column's scale.

#include "database/dialetti/LibDBDialettoSQLite.h"

#include <QChar>
#include <cmath>
#include <sqlite3.h>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------------
// Text without regard to case: UTF-8 read one code point at a time, each folded as QString's
// case-insensitive comparison folds it.

// The next code point of s (length n) from i, which moves past it. A byte that does not start a
// well-formed sequence stands for itself, apart from every real character.
char32_t Prossimo(const unsigned char* s, int n, int& i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    const int Lunghezza = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
    if (Lunghezza == 0 || i + Lunghezza > n) {
        ++i;
        return 0x110000 + c;
    }
    char32_t u = c & (0x7f >> Lunghezza);
    for (int k = 1; k < Lunghezza; ++k) {
        if ((s[i + k] & 0xc0) != 0x80) {
            ++i;
            return 0x110000 + c;
        }
        u = (u << 6) | (s[i + k] & 0x3f);
    }
    i += Lunghezza;
    return u;
}

char32_t Piegato(char32_t u) {
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? u + 32 : u;
    return u > 0x10ffff ? u : QChar::toCaseFolded(u);
}

int ConfrontaTesti(void*, int n1, const void* a, int n2, const void* b) {
    const auto* s1 = static_cast<const unsigned char*>(a);
    const auto* s2 = static_cast<const unsigned char*>(b);
    int i = 0, j = 0;
    while (i < n1 && j < n2) {
        // Two ASCII characters, as keys and codes mostly are, compared here a byte at a time.
        if (const unsigned char x = s1[i], y = s2[j]; (x | y) < 0x80) {
            if (x != y && Piegato(x) != Piegato(y))
                return Piegato(x) < Piegato(y) ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const char32_t c1 = Piegato(Prossimo(s1, n1, i));
        const char32_t c2 = Piegato(Prossimo(s2, n2, j));
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
    }
    return (i < n1) - (j < n2);
}

// ---------------------------------------------------------------------------------------------
// LIKE without regard to case: "%" any run of characters, "_" one character; a character after
// the escape stands for itself. Without an ESCAPE clause the escape is "\", as PostgreSQL has it.

constexpr char32_t NessunaFuga = 0xffffffff;

enum TElementoModello : char32_t { emSequenza = 0xfffffffe, emCarattere = 0xfffffffd };

void Like(sqlite3_context* Contesto, int Argomenti, sqlite3_value** Valori) {
    const auto* Modello = sqlite3_value_text(Valori[0]);
    const auto* Testo = sqlite3_value_text(Valori[1]);
    char32_t Fuga = u'\\';
    if (Argomenti == 3) {
        const auto* f = sqlite3_value_text(Valori[2]);
        if (!f) {
            sqlite3_result_null(Contesto);
            return;
        }
        const int n = sqlite3_value_bytes(Valori[2]);
        int i = 0;
        Fuga = n == 0 ? NessunaFuga : Prossimo(f, n, i);
        if (i != n) {
            sqlite3_result_error(Contesto, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    if (!Modello || !Testo) {
        sqlite3_result_null(Contesto);
        return;
    }
    const int nm = sqlite3_value_bytes(Valori[0]);
    const int nt = sqlite3_value_bytes(Valori[1]);
    // The pattern as folded characters and wildcards; the text as folded characters.
    std::u32string p, t;
    p.reserve(nm);
    t.reserve(nt);
    for (int i = 0; i < nm;) {
        const char32_t c = Prossimo(Modello, nm, i);
        if (c == Fuga) {
            if (i >= nm) {
                sqlite3_result_error(Contesto, "LIKE pattern must not end with escape character", -1);
                return;
            }
            p += Piegato(Prossimo(Modello, nm, i));
        } else if (c == u'%') {
            if (p.empty() || p.back() != emSequenza)
                p += emSequenza;
        } else {
            p += c == u'_' ? char32_t(emCarattere) : Piegato(c);
        }
    }
    for (int i = 0; i < nt;)
        t += Piegato(Prossimo(Testo, nt, i));
    // Greedy match that goes back to the last "%" when a character does not fit.
    size_t ip = 0, it = 0, Stella = std::u32string::npos, Ripresa = 0;
    while (it < t.size()) {
        if (ip < p.size() && p[ip] == emSequenza) {
            Stella = ip++;
            Ripresa = it;
        } else if (ip < p.size() && (p[ip] == emCarattere || p[ip] == t[it])) {
            ++ip;
            ++it;
        } else if (Stella != std::u32string::npos) {
            ip = Stella + 1;
            it = ++Ripresa;
        } else {
            sqlite3_result_int(Contesto, 0);
            return;
        }
    }
    while (ip < p.size() && p[ip] == emSequenza)
        ++ip;
    sqlite3_result_int(Contesto, ip == p.size());
}

// ---------------------------------------------------------------------------------------------
// Dates: "yyyy/mm/dd", the program's way of writing a date in SQL, is the same date as the ISO
// "yyyy-mm-dd" SQLite keeps.

bool FormaData(const unsigned char* s, int n) {
    if (n < 10 || (s[4] != '-' && s[4] != '/') || s[7] != s[4])
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// A date written "yyyy/mm/dd" kept as "yyyy-mm-dd", as a date bound by the program is; any other
// value goes on unchanged.
void DataIso(sqlite3_context* Contesto, int, sqlite3_value** Valori) {
    const auto* t = sqlite3_value_text(Valori[0]);
    const int n = sqlite3_value_bytes(Valori[0]);
    if (sqlite3_value_type(Valori[0]) != SQLITE_TEXT || !t || !FormaData(t, n) || t[4] != '/') {
        sqlite3_result_value(Contesto, Valori[0]);
        return;
    }
    std::string Iso(reinterpret_cast<const char*>(t), size_t(n));
    Iso[4] = Iso[7] = '-';
    sqlite3_result_text(Contesto, Iso.c_str(), int(Iso.size()), SQLITE_TRANSIENT);
}

int ConfrontaDate(void*, int n1, const void* a, int n2, const void* b) {
    const auto* s1 = static_cast<const unsigned char*>(a);
    const auto* s2 = static_cast<const unsigned char*>(b);
    const bool d1 = FormaData(s1, n1), d2 = FormaData(s2, n2);
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        unsigned char c1 = s1[i], c2 = s2[i];
        if (i == 4 || i == 7) {
            if (d1)
                c1 = '-';
            if (d2)
                c2 = '-';
        }
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
    }
    return (n1 > n) - (n2 > n);
}

// ---------------------------------------------------------------------------------------------
// Decimals: a value rounded half away from zero to the column's scale, as the digits it was
// written with (15 significant, as PostgreSQL receives a bound value) say.

constexpr double Potenze10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

void ArrotondaScala(sqlite3_context* Contesto, int, sqlite3_value** Valori) {
    const int Scala = sqlite3_value_int(Valori[1]);
    // A number written as text is read as the number (as the column would store it); any other
    // text goes on unchanged, for the column's check to refuse.
    if (sqlite3_value_numeric_type(Valori[0]) != SQLITE_FLOAT || Scala < 0 || Scala > 15) {
        sqlite3_result_value(Contesto, Valori[0]);
        return;
    }
    const double x = sqlite3_value_double(Valori[0]);
    const double p = Potenze10[Scala];
    const double y = x * p;
    // Beyond 2^52 a double has no digit below the scale left to round.
    if (!std::isfinite(y) || std::fabs(y) >= 4503599627370496.0) {
        sqlite3_result_double(Contesto, x);
        return;
    }
    const double Intero = std::trunc(y);
    const double Frazione = std::fabs(y - Intero);
    // Half-way between two steps the binary value and its decimal digits may fall on either side:
    // the digits decide.
    if (std::fabs(Frazione - 0.5) < 1e-9 + 2e-15 * std::fabs(y)) {
        sqlite3_result_double(Contesto, TestoDecimale(x, Scala).toDouble());
        return;
    }
    const double n = Frazione > 0.5 ? Intero + std::copysign(1.0, y) : Intero;
    // A whole number of steps divided by an exact power of ten: the double nearest the decimal.
    sqlite3_result_double(Contesto, n / p + 0.0);
}

} // namespace

const char* const TDialettoSQLite::CollazioneTesto = "zov_testo";
const char* const TDialettoSQLite::CollazioneData = "zov_data";
const char* const TDialettoSQLite::FunzioneScala = "zov_scala";
const char* const TDialettoSQLite::FunzioneDataIso = "zov_data_iso";

bool TDialettoSQLite::RegistraFunzioni(sqlite3* h) {
    constexpr int Deterministica = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_collation_v2(h, CollazioneTesto, SQLITE_UTF8, nullptr, ConfrontaTesti, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_collation_v2(h, CollazioneData, SQLITE_UTF8, nullptr, ConfrontaDate, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function_v2(h, "like", 2, Deterministica, nullptr, Like, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "like", 3, Deterministica, nullptr, Like, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, FunzioneScala, 2, Deterministica, nullptr, ArrotondaScala, nullptr,
                                      nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, FunzioneDataIso, 1, Deterministica, nullptr, DataIso, nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
}
