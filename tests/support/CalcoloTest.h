#pragma once

// The computation's test bed: the repository's model with the property archive's tables and the
// F24 archive's taxpayers and credits made (InstallaTabelleImmobili, InstallaTabelleF24), and
// under the index "CALCOLO-TEST.INF" the model's own sections plus the fixtures of
// tests/data/computation for the sections the model does not ship yet (a shipped entry wins),
// every table of the index created empty. The return of Reale is current; Estesa is
// a further return of the same person, whose rows must never be read or written for Reale.

#include "tests/support/AnagraficaTest.h"

#include <QString>

class TCalcoloTest : public TAnagraficaTest {
protected:
    // The start every case builds: the registry's, the index loaded, the archives' tables made.
    QString ChiavePartenza() const override { return PartenzaCalcolo; }
    void Prepara() override;

    // The table of IdRes in the test's index; of the property archive for 50 and 51.
    static QString Tabella(int IdRes);
    // Adds a row of the current return (key1 Reale) or of another key to the table of IdRes.
    static void InserisciRiga(int IdRes, const TValori& Valori);
    static void InserisciRiga(int IdRes, const QString& Key1, const TValori& Valori);
    // The defaults of a row with the test's own values in their place or after them.
    static TValori Con(TValori Predefiniti, const TValori& Valori);

    const QString Reale = QStringLiteral("RSSMRA45C12F205C");
    const QString Estesa = QStringLiteral("RSSMRA45C12F205C_2");
    static inline const QString IndiceCalcolo = QStringLiteral("CALCOLO-TEST.INF");
    static inline const QString PartenzaCalcolo = QStringLiteral("calcolo");
};
