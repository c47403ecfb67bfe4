// Section RM on both engines, headless. The computations run on the return "…_2" of a person whose
// first return has RN and RM rows of its own: the rate must come from the further return's RN row,
// and the first return's RM row must stay as it was.

#include "sections/QuadroRM.h"

#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "masks/LibMaskFormCampi.h"
#include "framework/LibImporti.h"
#include "masks/LibMaskObjs.h"
#include "sections/LibModuloQuadro.h"
#include "platform/IniFile.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/QuadriTest.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <array>

using namespace CampiRM;

namespace {

constexpr int IdResRM = 16;

} // namespace

class TestQuadroRM : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        // The first return: a rate of 40 % and an RM row that nothing may recompute.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Reale, {{"n4", "10000"}, {"n5", "4000"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRM, Reale, {{Colonna(IdResRM, ImportoAliquotaMedia), "100"}}));
        Dichiarazione(Estesa);
    }
    void PrimaIntatta() {
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResRM, Reale, ImportoAliquotaMedia), 100);
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResRM, Reale, AliquotaMedia), 0);
    }
    void RigaRN(const char* N4, const char* N5) {
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRNSaldo) + " where key1 = \"" + Estesa + "\""));
        if (N4) {
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRNSaldo, Estesa, {{"n4", N4}, {"n5", N5}}));
        }
    }
    // Stores the further return's row with the values by field and recomputes it.
    void Ricalcola(const QList<std::pair<int, QString>>& Valori) {
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResRM, Estesa, Valori));
        ASSERT_TRUE(RicalcolaQuadro(DescrittoreQuadroRM())) << MessaggiMostrati();
    }
    double Letto(int IdMask) { return ValoreRiga(IdResRM, Estesa, IdMask); }
};

// The average rate is RN's tax over its taxable income, rounded to cents from its decimal text,
// never below 24; it applies only when there is an amount to tax.
TEST_P(TestQuadroRM, TheAverageRateComesFromRNWithItsFloor) {
    struct TCaso {
        const char* N4; // nullptr: no RN row
        const char* N5;
        const char* Importo;
        const char* Ritenute;
        double Aliquota, Imposta, Differenza;
    };
    const TCaso casi[] = {
        {"20000", "5000", "10000", "0", 25, 2500, 2500},
        {"20000", "5000", "10000", "1000", 25, 2500, 1500},
        {"20000", "4000", "10000", "0", 24, 2400, 2400},
        {"20000", "5123", "10000", "0", 25.62, 2562, 2562},
        {nullptr, nullptr, "10000", "0", 24, 2400, 2400},
        {"0", "5000", "10000", "0", 24, 2400, 2400},
        {"20000", "5000", "0", "100", 0, 0, 0},
        {"20000", "5000", "10000", "3000", 25, 2500, 0},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(std::string(c.N5 ? c.N5 : "senza RN") + " " + c.Importo);
        ASSERT_NO_FATAL_FAILURE(RigaRN(c.N4, c.N5));
        ASSERT_NO_FATAL_FAILURE(Ricalcola({{ImportoAliquotaMedia, c.Importo}, {RitenuteAliquotaMedia, c.Ritenute}}));
        EXPECT_DOUBLE_EQ(Letto(AliquotaMedia), c.Aliquota);
        EXPECT_DOUBLE_EQ(Letto(ImpostaAliquotaMedia), c.Imposta);
        EXPECT_DOUBLE_EQ(Letto(DifferenzaAliquotaMedia), c.Differenza);
        EXPECT_DOUBLE_EQ(Letto(ImpostaSaldo), c.Differenza);
        EXPECT_DOUBLE_EQ(Letto(DebitoSaldo), c.Differenza);
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    PrimaIntatta();
}

// RN that cannot be read is reported, and the amount is taxed at the floor, never at 0.
TEST_P(TestQuadroRM, AFailedRNReadShowsTheErrorAndTakesTheFloor) {
    ASSERT_TRUE(UniDB->EliminaTabella(Tabella(IdResRNSaldo)));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{ImportoAliquotaMedia, "10000"}}));
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
    EXPECT_DOUBLE_EQ(Letto(AliquotaMedia), 24);
    EXPECT_DOUBLE_EQ(Letto(ImpostaAliquotaMedia), 2400);
    PrimaIntatta();
}

// The 15 % band and its advance instalments of 40 % and 60 %: none below 52, the second alone when
// the first would not exceed 103; a text in 165 switches the block off.
TEST_P(TestQuadroRM, TheFifteenPercentBandAndItsInstalments) {
    struct TCaso {
        const char* Importo;
        const char* Esclusione;
        double Imposta, Primo, Secondo;
    };
    const TCaso casi[] = {
        {"2000", "", 300, 120, 180},
        {"1000", "", 150, 0, 150},
        {"300", "", 45, 0, 0},
        {"2000", "X", 0, 0, 0},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(std::string(c.Importo) + c.Esclusione);
        ASSERT_NO_FATAL_FAILURE(
            Ricalcola({{Importo15, c.Importo}, {Esclusione15, c.Esclusione}, {Acconti15, "400"}}));
        EXPECT_DOUBLE_EQ(Letto(Imposta15), c.Imposta);
        EXPECT_DOUBLE_EQ(Letto(Debito15), 0);
        EXPECT_DOUBLE_EQ(Letto(Credito15), *c.Esclusione ? 0 : 400 - c.Imposta);
        EXPECT_DOUBLE_EQ(Letto(PrimoAcconto15), c.Primo);
        EXPECT_DOUBLE_EQ(Letto(SecondoAcconto15), c.Secondo);
    }
    PrimaIntatta();
}

// A rate typed with decimals keeps them: 1000 at 12,5 % is 125 in each of the four lines that
// apply a typed rate or percentage, never 130.
TEST_P(TestQuadroRM, TypedRatesKeepTheirDecimals) {
    const std::pair<std::array<int, 3>, const char*> righe[] = {
        {{AliquotaEstero, ImportoEstero, ImpostaEstero}, "estero"},
        {{AliquotaLibera, ImportoLibero, ImpostaLibera}, "libera"},
        {{AliquotaDoppia, PrimoImportoDoppio, PrimaImpostaDoppia}, "doppia"},
        {{PercentualeCategoria, ImportoCategoria, ImpostaCategoria}, "categoria"},
    };
    for (const auto& [campi, nome] : righe) {
        SCOPED_TRACE(nome);
        ASSERT_NO_FATAL_FAILURE(Ricalcola({{campi[0], "12,5"}, {campi[1], "1000"}}));
        EXPECT_DOUBLE_EQ(Letto(campi[0]), 12.5);
        EXPECT_DOUBLE_EQ(Letto(campi[2]), 125);
    }
    PrimaIntatta();
}

// Under ISA the two instalments are 50 % each: an activity code of the return's RE row found in
// the ISA table; the same code on the first return's RE row leaves this return at 40 % and 60 %.
TEST_P(TestQuadroRM, AnISAActivityCodeHalvesTheInstalments) {
    constexpr int IdResRE = 14;
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_2025_isa"), "key1:A:6;descr:A:250\n461100;Intermediari\n"));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRE, Reale, {{"codiceatti", "461100"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{Importo15, "2000"}}));
    EXPECT_DOUBLE_EQ(Letto(PrimoAcconto15), 120);
    EXPECT_DOUBLE_EQ(Letto(SecondoAcconto15), 180);
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRE, Estesa, {{"codiceatti", "461100"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{Importo15, "2000"}}));
    EXPECT_DOUBLE_EQ(Letto(Imposta15), 300);
    EXPECT_DOUBLE_EQ(Letto(PrimoAcconto15), 150);
    EXPECT_DOUBLE_EQ(Letto(SecondoAcconto15), 150);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    PrimaIntatta();
}

// Rows sent to ordinary taxation leave the separate total; the heirs' row counts once, net of its
// expenses and of the reduction of its code.
TEST_P(TestQuadroRM, SeparatelyTaxedRowsCountOnce) {
    struct TCaso {
        QList<std::pair<int, QString>> Valori;
        double Separati, Ordinaria, Ritenute;
    };
    const TCaso casi[] = {
        {{{CodiceEredi, "8"}, {RedditiEredi, "1000"}, {SpeseEredi, "100"}}, 650, 0, 0},
        {{{CodiceEredi, "9"}, {RedditiEredi, "1000"}, {SpeseEredi, "100"}}, 750, 0, 0},
        {{{CodiceEredi, "1"}, {RedditiEredi, "1000"}, {SpeseEredi, "100"}}, 900, 0, 0},
        {{{CodiceEredi, "8"}, {RedditiEredi, "1000"}, {RitenuteEredi, "50"}}, 0, 0, 0},
        {{{RedditiEredi, "1000"}, {RitenuteEredi, "50"}, {OrdinariaEredi, "X"}}, 0, 1000, 50},
        {{{OneriRimborsati, "500"}, {OrdinariaOneriRimborsati, "X"}, {AltriOneriRimborsati, "300"}}, 300, 500, 0},
        {{{Indennita, "2000"}, {RitenuteIndennita, "100"}}, 0, 0, 0},
        {{{Indennita, "2000"}}, 2000, 0, 0},
        {{{Indennita, "2000"}, {RitenuteIndennita, "100"}, {OrdinariaIndennita, "X"}}, 0, 2000, 100},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Separati);
        ASSERT_NO_FATAL_FAILURE(Ricalcola(c.Valori));
        EXPECT_DOUBLE_EQ(Letto(TotaleSeparati), c.Separati);
        EXPECT_DOUBLE_EQ(Letto(RedditiOrdinaria), c.Ordinaria);
        EXPECT_DOUBLE_EQ(Letto(RitenuteOrdinaria), c.Ritenute);
        EXPECT_DOUBLE_EQ(Letto(ImpostaSeparati), RoundAmount(0, c.Separati * 0.2));
    }
    // The next column is raised to the amount.
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{Indennita, "200"}, {IndennitaSuccessiva, "100"}}));
    EXPECT_DOUBLE_EQ(Letto(IndennitaSuccessiva), 200);
    PrimaIntatta();
}

// In the window: the rate is read-only, a column below the previous one is pointed out and the
// next calcolo raises it, the heirs' codes offer their list.
TEST_P(TestQuadroRM, TheWindowPointsOutAColumnBelowThePreviousOne) {
    ASSERT_NO_FATAL_FAILURE(RigaRN("20000", "5000"));
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(Indennita, QStringLiteral("200")));
        V.Esci();
        ASSERT_TRUE(V.Digita(IndennitaSuccessiva, QStringLiteral("100")));
        V.Esci();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("L'importo non può essere inferiore alla colonna precedente")));
        EXPECT_DOUBLE_EQ(GetMaskFloat(IndennitaSuccessiva), 200);
        V.Digita(CodiceEredi, {});
        EXPECT_EQ(GetMaskCountComboBox(CodiceEredi), 15);
        ASSERT_TRUE(V.Digita(ImportoAliquotaMedia, QStringLiteral("1000")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(AliquotaMedia), 25);
        V.Digita(AliquotaMedia, QStringLiteral("1"));
        EXPECT_TRUE(GetMaskObj(AliquotaMedia)->ReadOnly());
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriQuadroRM());
    EXPECT_DOUBLE_EQ(Letto(ImpostaAliquotaMedia), 250);
    PrimaIntatta();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRM);

// Every rate or percentage a user types in a section of the shipped model keeps its decimals: its
// input type is one of the decimal ones, never a whole-euro amount or an integer. Codes chosen from
// a list (text columns) keep the list's own values.
TEST(DefinizioniQuadri, RatesAndPercentagesKeepTheirDecimals) {
    static const QRegularExpression ruolo(QStringLiteral("aliquota|percentual|perc\\.|\\(%\\)|\\s%$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression importo(QStringLiteral("importo|codice|scaglioni"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The input types that keep decimals: cents, signed cents, 0-100 with decimals, free decimals.
    static const QSet<int> decimali = {2, 3, 6, 16, 26};
    // RM 245 is the percentage the section's own field handler bounds as a whole number (0 to 100).
    static const QSet<QString> intere = {QStringLiteral("zov-2025-rm.res/rm027005")};
    const QStringList file = QDir(PercorsoSorgenti("/model")).entryList({QStringLiteral("zov-2025-*.res")}, QDir::Files);
    ASSERT_FALSE(file.isEmpty());
    int controllati = 0;
    for (const QString& nome : file) {
        TIniFile ini;
        ASSERT_TRUE(ini.CaricaDaFile(PercorsoSorgenti("/model/") + nome)) << nome.toStdString();
        for (const QString& colonna : ini.ReadSections()) {
            const QString descrizione = ini.ReadString(colonna, QStringLiteral("Descrizione")).trimmed();
            if (ini.ReadString(colonna, QStringLiteral("TipoCampo")) == u"A" || !descrizione.contains(ruolo) ||
                descrizione.contains(importo) || intere.contains(nome + u'/' + colonna))
                continue;
            ++controllati;
            EXPECT_TRUE(decimali.contains(ini.ReadInteger(colonna, QStringLiteral("TipoInput"), 0)))
                << nome.toStdString() << " " << colonna.toStdString() << " " << descrizione.toStdString();
        }
    }
    // The rates of RM, RP, RV, RE, RF, RG and RH at least.
    EXPECT_GE(controllati, 15);
}
