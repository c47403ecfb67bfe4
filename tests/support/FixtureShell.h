#pragma once

// Fixtures of the framework suites that stand on the database.
//
// ModelloStatoQuadri: a small return model for the suites of the compilation status and the settings: the
// frontispiece (IdRes 3) with the status texts and the verified mark, a single section (10), a
// repeated section (20) and a second single section (25), plus the general definitions of the
// repository's model (the central registry, IdRes 0). Every table is created in the test
// database; the program's folders point into a folder of the test's own.

#include "tests/support/DatabaseTest.h"

#include <QList>
#include <QPair>
#include <QString>

struct TImpostazione;

class ModelloStatoQuadri : public DatabaseTest {
protected:
    void Prepara() override;
    void Riordina() override;

    static QString Tabella(int IdRes);
    // 100 times "V" with the given letters at the given 1-based positions.
    static QString Testo(const QList<QPair<int, char>>& Lettere, int Lunghezza = 100, char Base = 'V');
    // The frontispiece row of a taxpayer with the two status texts.
    static void Frontespizio(const QString& CodFisc, const QString& StatoSQ, const QString& RelazSQ);
    static void Riga(int IdRes, const QStringList& Campi, const QVariantList& Valori);
    static QString Valore(int IdRes, const QString& CodFisc, const QString& Campo);
    static int NumeroRighe(int IdRes, const QString& CodFisc);

    TCartellaTest Cartella;
};

// The program's identity ("ZOV", user "Mario"), its folders, the settings file names and the
// semaphore file inside the test's folder, and a fixed clock (1 March 2025, 10:00).
void PreparaPrgConfImpostazioni(const TCartellaTest& Cartella);

// A value that a declared setting can hold, and keep through its store and its control, other
// than its default: two different ones (Variante 0 and 1) for each setting. Folders are made in
// Cartella; a date is a date.
QVariant ValoreDiProva(const TImpostazione& Impostazione, int Variante, const TCartellaTest& Cartella);

// The program prepared by PreparaPrgConfImpostazioni; the clock is let go at the end.
class FixtureImpostazioni : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TCartellaTest Cartella;
};

// The same on each engine's test database, with the settings table in it.
class FixtureImpostazioniDB : public DatabaseTest {
protected:
    void Prepara() override;
    void Riordina() override;
    TCartellaTest Cartella;
};

// The same with accounts written straight into the accounts table, all with the password
// "Segreto1" and one digest of it: the derivation of a digest is slow on purpose.
class FixtureAccounts : public FixtureImpostazioniDB {
public:
    static const QString& DigestProva();

protected:
    static void Riga(const QString& Nome, int Tipo, const QString& Scadenza = {});
};
