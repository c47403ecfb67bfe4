/*
 * Builds the database state a computation test starts from and writes rows into it. Prepara loads
 * the index first and, only when the database is not a copy of the kept start, installs the
 * archives' tables and closes the start. Rows then go through InserisciRiga, which takes its table
 * name from Tabella and its default key from the current return.
 */
#include "tests/support/CalcoloTest.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"

#include <algorithm>

void TCalcoloTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
    // The model's index, completed with the fixtures of the sections it does not hold yet.
    ASSERT_NO_FATAL_FAILURE(CaricaIndiceConFixture(QStringLiteral("computation/"), IndiceCalcolo));
    // A database made from the kept start holds the tables already.
    if (!DatabaseDallaPartenza()) {
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        ASSERT_TRUE(InstallaTabelleF24()) << MessaggiMostrati();
        ASSERT_NO_FATAL_FAILURE(FinePartenza(PartenzaCalcolo));
    }
    ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
    RisponditoreTest().Azzera();
}

QString TCalcoloTest::Tabella(int IdRes) {
    if (IdRes == IdResTerreni || IdRes == IdResFabbricati)
        return GetNomeTabellaDaIdRes(IdRes, 0, QString::fromLatin1(NomeFileResImmobili));
    return GetNomeTabellaDaIdRes(IdRes);
}

void TCalcoloTest::InserisciRiga(int IdRes, const TValori& Valori) {
    InserisciRiga(IdRes, PrgConf.CurrDich.CodFiscEsteso, Valori);
}

// Valori must not name key1 itself: the two lists are joined without looking for repeats.
void TCalcoloTest::InserisciRiga(int IdRes, const QString& Key1, const TValori& Valori) {
    Inserisci(Tabella(IdRes), TValori{{QStringLiteral("key1"), Key1}} + Valori);
}

TAnagraficaTest::TValori TCalcoloTest::Con(TValori Predefiniti, const TValori& Valori) {
    for (const auto& v : Valori) {
        // Searched afresh for each value, since an append may move the list. Defaults a=1, b=2
        // with values b=5, c=7 give a=1, b=5, c=7.
        const auto i = std::find_if(Predefiniti.begin(), Predefiniti.end(), [&](const auto& p) { return p.first == v.first; });
        if (i != Predefiniti.end())
            i->second = v.second;
        else
            Predefiniti << v;
    }
    return Predefiniti;
}
