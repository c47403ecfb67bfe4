#include "tests/support/CalcoloTest.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"

void TCalcoloTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
    ASSERT_TRUE(CopiaFileModello(PercorsoDatiTest(QStringLiteral("computation/")), CartellaImporta));
    ASSERT_TRUE(CreaTabelleDiSistema()) << MessaggiMostrati();
    // The model's index, completed with the fixtures of the sections it does not hold yet.
    const auto modello = FileTabellaToMemIni(QStringLiteral("ZOV-2025.INF"));
    const auto fixture = FileTabellaToMemIni(IndiceCalcolo);
    ASSERT_TRUE(modello && fixture);
    TIniFile indice = *modello;
    for (const QString& idRes : fixture->ReadSections())
        if (!indice.SectionExists(idRes))
            indice.WriteString(idRes, QStringLiteral("FileRes"), fixture->ReadString(idRes, QStringLiteral("FileRes")));
    ASSERT_NO_FATAL_FAILURE(Memorizza(IndiceCalcolo, indice.Testo()));
    FreeResInfoList();
    ASSERT_TRUE(CreaResInfoList(IndiceCalcolo)) << MessaggiMostrati();
    for (const QString& idRes : indice.ReadSections())
        if (!UniDB->EsisteTabella(Tabella(idRes.toInt()), false))
            ASSERT_TRUE(UniDB->CreaTabella(idRes.toInt(), {}, {}, false, true)) << MessaggiMostrati();
    ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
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

void TCalcoloTest::InserisciRiga(int IdRes, const QString& Key1, const TValori& Valori) {
    Inserisci(Tabella(IdRes), TValori{{QStringLiteral("key1"), Key1}} + Valori);
}
