#pragma once

// Fixtures of the framework suites that stand on the database.
//
// ModelloStatoQuadri: a small return model for the suites of the compilation status and the settings: the
// frontispiece (IdRes 3) with the status texts and the verified mark, a single section (10), a
// repeated section (20) and a second single section (25), plus the general definitions of the
// repository's model (the central registry, IdRes 0). Every table is created in the test
// database; the program's folders point into a folder of the test's own.

#include "tests/support/DatabaseTest.h"

#include <QHash>
#include <QList>
#include <functional>
#include <QPair>
#include <QString>
#include <QVariant>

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

// The taxpayer panel's return model on ModelloStatoQuadri: three people in the central registry,
// two of them with a return (Rossi in group "G1"), the section file "test-sq.msk" (FileSezioni),
// and a product that records its events.
inline const QString Rossi = QStringLiteral("RSSMRA80A01H501U");
inline const QString Verdi = QStringLiteral("VRDGPP85M10F205V");
inline const QString Bianchi = QStringLiteral("BNCLCU90E45L219J"); // in the registry, not in the returns
// Name3 is missing on purpose; "EL" has no table, "XX" cannot be opened, Q10 appears twice.
inline constexpr const char* FileSezioni = "[Gruppo A]\r\n"
                                           "Name1=FR\r\nDescr1=Frontespizio\r\nValue1=100\r\nIdRes1=3\r\n"
                                           "Name2=Q10\r\nDescr2=Quadro dieci\r\nValue2=110\r\nIdRes2=10\r\n"
                                           "Name4=Q20\r\nDescr4=Quadro venti\r\nValue4=120\r\nIdRes4=20\r\n"
                                           "[Gruppo B]\r\n"
                                           "Name1=EL\r\nDescr1=Elenco\r\nValue1=111\r\n"
                                           "Name2=XX\r\nDescr2=Solo stato\r\nIdRes2=25\r\n"
                                           "Name3=Q10\r\nDescr3=Quadro dieci di nuovo\r\nValue3=130\r\nIdRes3=10\r\n";

class ModelloSelezione : public ModelloStatoQuadri {
protected:
    void Prepara() override;
    void Riordina() override;

    // The product: records every event, answers from Risposte, runs SuEvento.
    qint32 Prodotto(quint32 Msg, qint32 wParam, qint32 lParam);
    // The product creates the return of a new taxpayer (event 70) under the key as typed.
    void ProdottoCreaIlNuovo();

    QList<quint32> Eventi;
    QPair<qint32, qint32> UltimiParametri;
    QHash<quint32, qint32> Risposte;
    std::function<void(quint32)> SuEvento;
};

// The program's identity ("ZOV", user "Mario"), its folders, the settings file names and the
// semaphore file inside the test's folder, and a fixed clock (1 March 2025, 10:00).
void PreparaPrgConfImpostazioni(const TCartellaTest& Cartella);

// A value that a declared setting can hold, and keep through its store and its control, other
// than its default: two different ones (Variante 0 and 1) for each setting. Folders are made in
// Cartella; a date is a date.
QVariant ValoreDiProva(const TImpostazione& Impostazione, int Variante, const TCartellaTest& Cartella);

// Passwords a user can type (no control character) whose scrambled bytes, all together, take
// every value 0-255.
QStringList PasswordConOgniByteCifrato();

// Saves in the settings the login to Server of Utente with Password, as "Salva password" does.
bool SalvaLoginConPassword(const QString& Server, const QString& Utente, const QString& Password);

// The settings live in the program's globals, not in a test's database or folder: a fixture that
// sets them keeps the values it found and puts them back, so that what its test set never decides
// a later test of the same program (the registry's, read from the test's own files, excepted).
class TImpostazioniTrovate {
public:
    void Conserva();
    void Ripristina() const;

private:
    QList<QVariant> FValori;
};

// The program prepared by PreparaPrgConfImpostazioni; the clock is let go at the end.
class FixtureImpostazioni : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TCartellaTest Cartella;

private:
    TImpostazioniTrovate Trovate;
};

// The same on each engine's test database, with the settings table in it.
class FixtureImpostazioniDB : public DatabaseTest {
protected:
    void Prepara() override;
    void Riordina() override;
    TCartellaTest Cartella;

private:
    TImpostazioniTrovate Trovate;
};

// The same with accounts written straight into the accounts table, all with the password
// "Segreto1" and one digest of it: the derivation of a digest is slow on purpose.
class FixtureAccounts : public FixtureImpostazioniDB {
public:
    static const QString& DigestProva();

protected:
    static void Riga(const QString& Nome, int Tipo, const QString& Scadenza = {});
};
