#pragma once

// The element writers' fixture with the tables of the sections AC to VO, the municipalities, a
// frontispiece row for the further return "…_2" too, and registry cards made in one call. A return
// written through a writer of the test's own also hands back the run's report.

#include "tests/telematic/ScrittoriTest.h"

class TScrittoriQuadriTest : public TScrittoriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TScrittoriTest::Prepara());
        for (const int IdRes : {7, 15, 16, 22, 25, 26, 33, 34, 37, 39, 42, 79, 84, 89, 92, 95, 96})
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << IdRes << MessaggiMostrati();
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), ComuniDiProva));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Esteso, {}));
        RisponditoreTest().Azzera();
    }

    // Ticks the frontispiece box (key11 RW, key12 VO, key13 AC) of both returns.
    static void Barra(const char* Colonna) {
        ASSERT_TRUE(UniDB->EseguiSQL(QStringLiteral("update ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" set ") +
                                     QLatin1String(Colonna) + QStringLiteral(" = 'X'")))
            << MessaggiMostrati();
    }
    // A person's card: surname, name, sex, birth date, place and province.
    static void Persona(const QString& CodFisc, const QString& Cognome, const QString& Nome = QStringLiteral("ANNA"),
                        const QString& Nascita = QStringLiteral("02/03/1970")) {
        InserisciScheda(CodFisc, {{"cogn_rag_s", Cognome}, {"nome", Nome}, {"sesso", "F"}, {"datanascit", Nascita},
                                  {"luogonasci", "MILANO"}, {"prov_nasci", "MI"}});
    }

    // The return written with the sections through a print writer of the test's own; the run's
    // report in Avvisi.
    TVoci ScriviConAvvisi(const QString& Chiave, const QString& Sezioni, QStringList& Avvisi,
                          TargetTelematico Target = STAMPA) {
        MakeZOV_2025 w(QString(), Target);
        const TVoci v = Scrivi(Chiave, Sezioni, nullptr, &w);
        Avvisi = w.Avvisi();
        return v;
    }
};
