#pragma once

// The element writers of quadro AC (each condominium with its suppliers, six a module, under the
// condominium's heading) and of quadro RR (the rows of section I by management code, two a
// module, with the section's heading and totals; the totals of sections II and III). The tables
// are read by the return's own key, once each; the columns read by number are pinned to the
// definitions' names by PosizioniLetteACRR.

#include "telematic/ScrittoriElementi.h"

#include <QList>

// The counters of a section whose groups of rows (a condominium's suppliers, a management code's
// rows) each start a new module: every group is placed from its own line 1, after the modules of
// the groups before it.
class TContatoriGruppi {
public:
    // Rows from here on belong to a new group.
    void NuovoGruppo();
    // The place of the group's next row in modules of L lines after line Offset.
    TPosto Avanza(int L, int Offset);
    // The line (from 1) of the last row placed within its module.
    int ContatoreRiga() const { return FRighe.ContatoreRiga(); }
    // The module of the last row placed (0 before the first).
    int ContatoreModulo() const { return FUltimo; }

private:
    TContatori FRighe;
    int FModuliPrima = 0; // the modules of the groups before the current one
    int FUltimo = 0;      // the last module placed
};

// AC: the work item file emptied, every condominium's suppliers with AC002012 above 0, lines
// 004-009, the heading in each module the condominium opens; packed into records of their own.
void ScriviQuadroAC(TCreaTelematico& w);
// One supplier (row NumeroRecord of Fornitori) as the next line of its condominium; its personal
// data from the registry (a supplier the registry lacks keeps its line empty and is reported).
void ScriviFornitoreAC(TCreaTelematico& w, TContatoriGruppi& Contatori, TSchedeAnagrafiche& Schede,
                       TRigheSezione& Fornitori, int NumeroRecord);

// RR: the rows of section I grouped by management code (r1, compared as the database compares
// text), each group from a new module.
void ScriviRigheRR(TCreaTelematico& w);
// Row NumeroRecord of Righe as the next row of its group; RR001 from the first row of each module.
void ScriviRigoRR(TCreaTelematico& w, TContatoriGruppi& Contatori, TRigheSezione& Righe, int NumeroRecord);
// RR6-RR8 over the rows of sections II and III.
void ScriviTotaliRR(TCreaTelematico& w);

// Puts the writers into their steps of the supply.
void RegistraScrittoriACRR();

// The columns these writers read by name, and those they read by number, by table.
QList<TColonneLette> ColonneLetteACRR();
QList<TPosizioniLette> PosizioniLetteACRR();
