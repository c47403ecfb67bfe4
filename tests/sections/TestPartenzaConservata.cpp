// The fixtures' common starts (the registry's: the model stored, the registry's tables created;
// the computation's and the sections': their index loaded and their tables made on it) are built
// by the first case of a process and kept; every later case gets its database made from the kept
// copy. A case started from it must stand where a whole set-up leaves it, or every test on it would
// run on a database the program never makes; and a case whose Prepara never looks for the copy
// must not pass on it unnoticed. On both engines.

#include "database/definizioni/LibResUtils.h"
#include "tests/support/CaricamentoCartelle.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest-spi.h>

template <typename TFixture>
class TPartenzaDi : public TFixture {
protected:
    // With Completa the case builds the whole start, as a fixture without a kept one does.
    QString ChiavePartenza() const override { return FCompleta ? QString() : TFixture::ChiavePartenza(); }
    void Prepara() override {
        if (!FSenzaPartenza)
            TFixture::Prepara();
    }

    // Everything a case can read of its start: the database (catalogue, sequences, every row), the
    // files in the import folder, the definitions in memory, the events, the tables' names.
    QStringList Stato() {
        QStringList stato = StatoDatabase(this->NomeDatabase());
        const std::optional<QList<TFileCartella>> file = LeggiFileCartella(this->CartellaImporta);
        EXPECT_TRUE(file);
        for (const TFileCartella& f : file.value_or(QList<TFileCartella>()))
            stato << f.Nome + u' ' + f.UltimaModifica.toString(Qt::ISODateWithMs) + u' ' + QString::fromLatin1(f.Dati);
        EXPECT_TRUE(ResInfoList);
        if (ResInfoList)
            for (const auto& res : *ResInfoList)
                if (res)
                    stato << QString::number(res->IdRes) + u' ' + res->NomeFileRes + u'\n' + res->MemIniFile->Testo();
        for (const auto& [codice, parametro] : this->Eventi)
            stato << QStringLiteral("evento %1 %2").arg(codice).arg(parametro);
        stato << this->TabellaScheda + u' ' + this->TabellaAltriDati + u' ' + this->TabellaFrontespizio
              << (this->DefinizioniDelModelloInMemoria() ? QStringLiteral("definizioni del modello") : QString());
        // A part that cannot be read would read the same on both sides.
        EXPECT_FALSE(stato.contains(QStringLiteral("(illeggibile)")));
        return stato;
    }

    // A new start of the case on a database of its own, as the next case of the process gets it,
    // with the import folder and the events as a new case finds them.
    void Riparti(bool Completa) {
        this->TearDown();
        ASSERT_TRUE(RimettiFileCartella({}, this->CartellaImporta));
        this->Eventi.clear();
        FCompleta = Completa;
        this->SetUp();
    }
    // A new start from the kept copy: the process's first start with it builds and keeps it,
    // unless a case before this one did.
    void RipartiDallaCopia() {
        ASSERT_NO_FATAL_FAILURE(Riparti(false));
        if (!this->DatabaseDallaPartenza()) {
            ASSERT_NO_FATAL_FAILURE(Riparti(false));
        }
        ASSERT_TRUE(this->DatabaseDallaPartenza()) << "partenza non conservata";
    }

    // Fails the test when the state of a case from the copy is not the whole set-up's, naming the
    // entries each holds alone.
    static void Uguale(const QStringList& DallaCopia, const QStringList& Completa) {
        const auto soloIn = [](const QStringList& a, const QStringList& b) {
            QStringList r;
            for (const QString& s : a)
                if (!b.contains(s))
                    r << s.left(300);
            return r.join(u'\n').toStdString();
        };
        EXPECT_TRUE(DallaCopia == Completa) << "solo dalla copia:\n" << soloIn(DallaCopia, Completa)
                                            << "\nsolo completa:\n" << soloIn(Completa, DallaCopia);
    }

    void DallaCopiaComeCompleta() {
        ASSERT_FALSE(this->DatabaseDallaPartenza()) << "un caso senza partenza conservata ha avuto la copia";
        const QStringList completa = Stato();
        ASSERT_GT(completa.size(), 50);

        ASSERT_NO_FATAL_FAILURE(RipartiDallaCopia());
        Uguale(Stato(), completa);

        // A row a case writes must not reach the next case's copy.
        ASSERT_NO_FATAL_FAILURE(this->InserisciScheda(QStringLiteral("RSSMRA45C12F205X"), {{"cogn_rag_s", "ROSSI"}}));
        ASSERT_NO_FATAL_FAILURE(Riparti(false));
        ASSERT_TRUE(this->DatabaseDallaPartenza());
        Uguale(Stato(), completa);
    }

    bool FCompleta = true;
    bool FSenzaPartenza = false;
};

class TestPartenzaAnagrafica : public TPartenzaDi<TAnagraficaTest> {};
class TestPartenzaCalcolo : public TPartenzaDi<TCalcoloTest> {};
class TestPartenzaQuadri : public TPartenzaDi<TQuadriTest> {};

TEST_P(TestPartenzaAnagrafica, UnCasoPartitoDallaCopiaStaDoveLoLasciaUnaPreparazioneCompleta) {
    DallaCopiaComeCompleta();
}

TEST_P(TestPartenzaCalcolo, UnCasoPartitoDallaCopiaStaDoveLoLasciaUnaPreparazioneCompleta) {
    DallaCopiaComeCompleta();
}

TEST_P(TestPartenzaQuadri, UnCasoPartitoDallaCopiaStaDoveLoLasciaUnaPreparazioneCompleta) {
    DallaCopiaComeCompleta();
}

TEST_P(TestPartenzaAnagrafica, UnPreparaCheNonChiedeLaPartenzaFaFallireIlCaso) {
    ASSERT_NO_FATAL_FAILURE(RipartiDallaCopia());
    FSenzaPartenza = true;
    EXPECT_NONFATAL_FAILURE(Riparti(false), "che Prepara non ha chiesto");
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestPartenzaAnagrafica);
ZOV_SU_ENTRAMBI_I_MOTORI(TestPartenzaCalcolo);
ZOV_SU_ENTRAMBI_I_MOTORI(TestPartenzaQuadri);
