#pragma once

// The take-over of last year's return tables by the new year: each table that the new year
// meets empty is filled from the same table of last year through a transfer map (".TRC"), a small
// text stored in the file tables that says which column of last year's row goes into which
// column of this year's. Positions change from year to year, names do not always survive.
//
// A map's line is "old>new" (1-based positions of the two tables, key1 and key2 included); an
// empty new position means the same as the old one; an empty line, or a 0 on either side, is
// ignored; when two lines name the same new position the later one wins.

#include "database/sessione/LibDBValori.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

struct TCoppiaTrasco {
    int Vecchia = 0;
    int Nuova = 0;
    friend bool operator==(const TCoppiaTrasco&, const TCoppiaTrasco&) = default;
};

// A map read and checked against the two tables' column counts.
struct TMappaTrasco {
    // In file order, each new position once (from the last line that names it).
    QList<TCoppiaTrasco> Coppie;
    // The first wrong line (from 1) and why; 0 for a valid map.
    int RigaErrata = 0;
    QString Causa;
    bool Valida() const { return RigaErrata == 0; }
};

TMappaTrasco LeggiMappaTrasco(QStringView Testo, int ColonneVecchie, int ColonneNuove);

// Valore made fit for the column: a text within the column's length, a decimal within its digits
// (rounded to its decimals), a date. A number or a date into a text column takes the program's
// text form; a text into a number or date column must read as one. Null and empty stay null.
// False, with the reason in Errore, for a value the column cannot hold.
bool ValorePerColonna(const QVariant& Valore, const TCampoDef& Colonna, QVariant& Risultato, QString& Errore);

// Copies every row of NomeTabellaOld into NomeTabellaNew through the map FileTrasferimento, in one
// transaction: a failure leaves the current table as it was (reported under "TrascoFiles"). The
// rows of a verified return are left behind, and said (SegnalaNonRiportate). With
// Accoda false the current table must hold no row (else false, unchanged). With AggiornaStato the
// row keeps last year's newstatus and ultmoddate, newstatus gains a leading "R" unless it holds
// one, and username becomes last year's followed by " VLR-" and the model code. True when rows
// were copied.
bool TrascoFiles(const QString& NomeTabellaOld, const QString& NomeTabellaNew, const QString& FileTrasferimento,
                 bool AggiornaStato, bool Accoda);

// Says which verified returns the take-over of last year's rows into Tabella left out (Chiavi);
// nothing for none.
void SegnalaNonRiportate(const QString& Tabella, const QStringList& Chiavi);
// The verified returns whose rows of last year's table Vecchia (for which Condizione holds, on the
// alias "v", when given) a take-over leaves out; a mark that cannot be read is said, and gives
// nothing: the take-over does not run.
std::optional<QStringList> NonRiportate(const QString& Vecchia, const QString& Condizione = {});

// The take-over of table IdRes when last year's definition index is stored: its map, then its
// follow-up (the status of the sections that depend on the frontispiece, last year's advances and
// credits). RW and AC details only when the user asks for them. False after a reported failure.
bool Riallineodati(int IdRes);
