// The registry fixtures' common start (the model stored, the registry's tables created) is built
// by the first case of a process and kept; every later case gets its database made from the kept
// copy. A case started from it must stand where a whole set-up leaves it, or every test on it
// would run on a database the program never makes; and a case whose Prepara never looks for the
// copy must not pass on it unnoticed. On both engines.

#include "database/definizioni/LibResUtils.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/CaricamentoCartelle.h"

#include <gtest/gtest-spi.h>

class TestPartenzaConservata : public TAnagraficaTest {
protected:
    // With Completa the case builds the whole start, as a fixture without a kept one does.
    QString ChiavePartenza() const override { return FCompleta ? QString() : TAnagraficaTest::ChiavePartenza(); }
    void Prepara() override {
        if (!FSenzaPartenza)
            TAnagraficaTest::Prepara();
    }

    // Everything a case can read of its start: the database (catalogue, sequences, every row), the
    // files in the import folder, the definitions in memory, the events, the tables' names.
    QStringList Stato() {
        QStringList stato = StatoDatabase(NomeDatabase());
        const std::optional<QList<TFileCartella>> file = LeggiFileCartella(CartellaImporta);
        EXPECT_TRUE(file);
        for (const TFileCartella& f : file.value_or(QList<TFileCartella>()))
            stato << f.Nome + u' ' + f.UltimaModifica.toString(Qt::ISODateWithMs) + u' ' + QString::fromLatin1(f.Dati);
        EXPECT_TRUE(ResInfoList);
        if (ResInfoList)
            for (const auto& res : *ResInfoList)
                if (res)
                    stato << QString::number(res->IdRes) + u' ' + res->NomeFileRes + u'\n' + res->MemIniFile->Testo();
        for (const auto& [codice, parametro] : Eventi)
            stato << QStringLiteral("evento %1 %2").arg(codice).arg(parametro);
        stato << TabellaScheda + u' ' + TabellaAltriDati + u' ' + TabellaFrontespizio
              << (DefinizioniDelModelloInMemoria() ? QStringLiteral("definizioni del modello") : QString());
        // A part that cannot be read would read the same on both sides.
        EXPECT_FALSE(stato.contains(QStringLiteral("(illeggibile)")));
        return stato;
    }

    // A new start of the case on a database of its own, as the next case of the process gets it,
    // with the import folder and the events as a new case finds them.
    void Riparti(bool Completa) {
        TearDown();
        ASSERT_TRUE(RimettiFileCartella({}, CartellaImporta));
        Eventi.clear();
        FCompleta = Completa;
        SetUp();
    }

    // A new start from the kept copy: the process's first start with it builds and keeps it,
    // unless a case before this one did.
    void RipartiDallaCopia() {
        ASSERT_NO_FATAL_FAILURE(Riparti(false));
        if (!DatabaseDallaPartenza()) {
            ASSERT_NO_FATAL_FAILURE(Riparti(false));
        }
        ASSERT_TRUE(DatabaseDallaPartenza()) << "partenza non conservata";
    }

    bool FCompleta = true;
    bool FSenzaPartenza = false;
};

TEST_P(TestPartenzaConservata, UnCasoPartitoDallaCopiaStaDoveLoLasciaUnaPreparazioneCompleta) {
    ASSERT_FALSE(DatabaseDallaPartenza()) << "un caso senza partenza conservata ha avuto la copia";
    const QStringList completa = Stato();
    ASSERT_GT(completa.size(), 50);

    ASSERT_NO_FATAL_FAILURE(RipartiDallaCopia());
    EXPECT_EQ(Stato(), completa);

    // A row a case writes must not reach the next case's copy.
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("RSSMRA45C12F205C"), {{"cogn_rag_s", "ROSSI"}}));
    ASSERT_NO_FATAL_FAILURE(Riparti(false));
    ASSERT_TRUE(DatabaseDallaPartenza());
    EXPECT_EQ(Stato(), completa);
}

TEST_P(TestPartenzaConservata, UnPreparaCheNonChiedeLaPartenzaFaFallireIlCaso) {
    ASSERT_NO_FATAL_FAILURE(RipartiDallaCopia());
    FSenzaPartenza = true;
    EXPECT_NONFATAL_FAILURE(Riparti(false), "che Prepara non ha chiesto");
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestPartenzaConservata);
