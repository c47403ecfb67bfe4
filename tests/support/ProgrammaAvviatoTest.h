#pragma once

// The running program on each engine: a whole start on the test's data folder, a registry card and
// a return for one taxpayer, then the test's own steps inside the message loop. A start on a new
// installation takes seconds (every table made, the general tables loaded): the first test of a
// process makes it and keeps what it left, and every test then starts the program on its own copy
// of that (AvvioTest::PartiDaUnAvvio).

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "program/Y317Prg.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/AvvioTest.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/VistaMaskFormTest.h"

#include <functional>

class ProgrammaTest : public AvvioTest, public testing::WithParamInterface<TMotoreDB> {
protected:
    // The taxpayer whose card and return the program starts with: ROSSI MARIO.
    inline static const QString Reale = QStringLiteral("RSSMRA45C12F205C");

    void SetUp() override {
        AvvioTest::SetUp();
        InstallaServiziProdotto();
        if (GetParam() == mdPostgreSQL && !DatabaseTest::PostgreSQLDisponibile())
            GTEST_SKIP() << "PostgreSQL non disponibile (ZOV_PG_HOST non impostato)";
        ASSERT_NO_FATAL_FAILURE(UsaCartellaDelProcesso());
        if (GetParam() == mdPostgreSQL)
            UsaPostgreSQL();
    }
    void TearDown() override {
        RipristinaServiziEsterni();
        AvvioTest::TearDown();
    }

    // Starts the program and runs Prova in its message loop, with the return of Reale and its
    // registry card; masks are shown headless unless MaschereInFinestra.
    void NelProgramma(const std::function<void()>& Prova, bool MaschereInFinestra = false) {
        ASSERT_NO_FATAL_FAILURE(PartiDaUnAvvio());
        Registrazione.AlCiclo = [&Prova, MaschereInFinestra] {
            if (!MaschereInFinestra)
                TVistaMaskFormTest::Installa();
            const QVariantList nominativo = {Reale, QStringLiteral("ROSSI"), QStringLiteral("MARIO")};
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"}, nominativo));
            ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(3), {"key1", "cognome", "nome"}, nominativo));
            RisponditoreTest().Azzera();
            Prova();
            if (!MaschereInFinestra)
                TVistaMaskFormTest::Disinstalla();
        };
        Avvia({});
        EXPECT_TRUE(Registrazione.CicloEseguito);
    }
};
