#pragma once

// Chains of code fields drawn from a general table of valid combinations (the renovation and
// energy-saving expenses of section RP): the year list, then each field's list narrowed by the
// fields before it, its value settled against the list; and the check that a whole selection is
// one of the table's rows.
//
// Field texts reach SQL only as bound values, and only when they are whole numbers: a text that is
// not one (typed into a field, or stored by an older copy) matches no row. Every column of the
// tables is text, so the values compare alike on both engines.

#include <QHash>
#include <QList>
#include <algorithm>
#include <initializer_list>
#include <QString>
#include <QStringList>
#include <utility>

// What a refresh does with a field after its list is drawn.
enum TRegolaAnello : quint8 {
    // The value settled: several items enable the field and keep a listed value; one item is set
    // and locks the field; none clears and locks it.
    raAssesta,
    // The list only; then the field is enabled, cleared when its value is not listed and locked
    // when the list is empty.
    raElenco,
    // A check box with no list: enabled when the rows allow "X" (one row "X", or both values).
    raCasella,
};

struct TAnelloCascata {
    int IdMask = 0;
    QString Colonna;
    TRegolaAnello Regola = raAssesta;
    // A stored "0" stands for no code and is listed as the empty code. (Any empty field selects
    // the tables' "0" in the queries after it.)
    bool ZeroVuoto = false;
    // The fields of the chain whose selections narrow this field's rows, besides the year.
    QList<int> Filtri;
    // Descriptions put on the codes that have one.
    const QHash<QString, QString>* Descrizioni = nullptr;
};

struct TCatenaCascata {
    QString Tabella;
    // The year field, matched against key1.
    int CampoAnno = 0;
    // Fields that narrow every query, the year list's too, with their columns (the kind of work).
    QList<std::pair<int, QString>> Base;
    // The fields whose cascade refills the year list first.
    QList<int> RipartonoDallAnno;
    // In the order they are refreshed.
    QList<TAnelloCascata> Anelli;
};

// The cascade from field IdMask of the current mask: the year list when IdMask asks for it, then
// the fields after IdMask in the chain (all of them from the year or a base field). Nothing is
// drawn while a base field is empty, or while the year is not one of the table's years. On a mask
// computed without its window a value its new list does not hold is never replaced: the field's
// list check refuses it there, as it refuses it typed in the window.
void EseguiCascata(const TCatenaCascata& Catena, int IdMask);

// True when the field's text is a whole number without sign, as the tables hold codes.
bool CodiceIntero(const QString& Testo);

// Whether the table holds a row with each column equal to its value; false when a value is not a
// whole number, and when the read fails.
bool EsisteCombinazione(const QString& Tabella, const QList<std::pair<QString, QString>>& Valori);

// A code or a year of the current mask as a number: 0 when empty, -1 when it is not a number.
int CodiceNumerico(int IdMask);
inline bool UnoDi(int Valore, std::initializer_list<int> Valori) {
    return std::find(Valori.begin(), Valori.end(), Valore) != Valori.end();
}
inline bool Compreso(int Valore, int Da, int A) {
    return Valore >= Da && Valore <= A;
}
