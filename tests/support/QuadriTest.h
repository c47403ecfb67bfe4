#pragma once

// The sections' test bed: the computation's (TCalcoloTest) on its own index "QUADRI-TEST.INF",
// the model's sections plus the engine's own test section of tests/data/sections (88), every
// table created empty, and the itemized lists' table. The return of Reale is current, the person has
// a registry card; Estesa is a further return of the same person, whose rows
// must never be read or written for Reale. RN's recomputation is a spy that keeps the fixture's
// RN rows and counts its calls.

#include "tests/support/CalcoloTest.h"

#include <QStringList>

class TMaskForm;

class TQuadriTest : public TCalcoloTest {
protected:
    // The start every case builds: the registry's, the index loaded, the lists' table made.
    QString ChiavePartenza() const override { return PartenzaQuadri; }
    void Prepara() override;
    void Riordina() override;

    // Makes the return of CodFisc current (its frontispiece row must exist already).
    static void Dichiarazione(const QString& CodFisc);
    // Stores the VAT return's index "IVA-2025.INF" and creates its table of IdRes 90, empty.
    void CreaArchivioIVA();
    static QString TabellaIVA();

    // The column of the table of IdRes that field IdMask is bound to; empty when none is.
    static QString Colonna(int IdRes, int IdMask);
    // Field IdMask of the row of Key1 in the table of IdRes, as an amount (0 without a row).
    static double ValoreRiga(int IdRes, const QString& Key1, int IdMask);

    // Replaces the row of Key1 in the table of IdRes with one holding the values given by field.
    static void SostituisciRiga(int IdRes, const QString& Key1, const QList<std::pair<int, QString>>& Valori);

    // The texts of the labels on the mask's sections, in section order.
    static QStringList Etichette(TMaskForm& F);

    // What opening a mask through the section tree's number showed: the IdRes of the mask that
    // opened (-1 when none did), its section version and the layout's warnings.
    struct TMascheraAperta {
        int IdRes = -1;
        QString Versione;
        QStringList Avvisi;
    };
    static TMascheraAperta ApriDalNumero(int Numero);

    int RicalcoliRN = 0;
    static inline const QString IndiceQuadri = QStringLiteral("QUADRI-TEST.INF");
    static inline const QString PartenzaQuadri = QStringLiteral("quadri");
};
