#pragma once

// The sections' test bed: the computation's (TCalcoloTest) on its own index "QUADRI-TEST.INF",
// the model's sections plus the fixtures of tests/data/sections for the tables the model does not
// ship yet (losses 4, RC 7, RN 19 and 20, CP 48; a shipped entry wins), every table created
// empty, and the itemized lists' table. The return of Reale is current, the person has
// a registry card; Estesa is a further return of the same person, whose rows
// must never be read or written for Reale. RN's recomputation is a spy that keeps the fixture's
// RN rows and counts its calls.

#include "tests/support/CalcoloTest.h"

class TQuadriTest : public TCalcoloTest {
protected:
    void Prepara() override;
    void Riordina() override;

    // Makes the return of CodFisc current (its frontispiece row must exist already).
    static void Dichiarazione(const QString& CodFisc);
    // Stores the VAT return's index "IVA-2025.INF" and creates its table of IdRes 90, empty.
    void CreaArchivioIVA();
    static QString TabellaIVA();

    int RicalcoliRN = 0;
    static inline const QString IndiceQuadri = QStringLiteral("QUADRI-TEST.INF");
};
