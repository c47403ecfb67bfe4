// The exchange file's window on the shipped model: a file without registry cards has each return
// computed in the transaction that writes it, a file with cards has its returns computed after
// them. Either way an employee's return comes out with the same figures. From the accounting
// folder, a return brought in by an earlier start and passed over is computed all the same.

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAscii.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/DipendenteTest.h"
#include "tests/support/ImportazioniTest.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QScopeGuard>

namespace test_calcolo_con_la_scrittura {

constexpr int IdResFrontespizio = 3, IdResRC = 7;

class TestCalcoloConLaScrittura : public TDipendenteTest {
protected:
    // The return of CodFisc with an employee's year (type, income, days, withholdings and
    // surcharges), written as Nome in the test's folder, with a registry card of Scheda beside it
    // when given.
    QString File(const QString& Nome, const QString& CodFisc, const QString& Scheda = {}) {
        QStringList righe = {"[3]", "key1=" + CodFisc, "cognome=ROSSI", "nome=MARIO", "[7]", "key1=" + CodFisc, "key2=1"};
        for (const auto& [idMask, valore] : {std::pair{101, "2"}, {103, "30000"}, {115, "365"}, {1121, "6000"},
                                             {122, "380"}, {123, "150"}, {124, "40"}})
            righe << Colonna(IdResRC, idMask) + u'=' + QLatin1String(valore);
        const QString base = Cartella.Percorso(Nome);
        ScriviFileTest(base + ".ZOV", TestoAscii(righe));
        if (!Scheda.isEmpty())
            ScriviFileTest(base + ".aun", TestoAscii({"[0]", "key1=" + Scheda, "cogn_rag_s=BIANCHI"}));
        return base + ".ZOV";
    }
    // Every column of the return's row of IdRes but its keys and the run's stamps, as "name=value".
    static QStringList Figure(int IdRes, const QString& CodFisc) {
        const QStringList righe =
            RigheQuery("select * from " + Tabella(IdRes) + " where key1 = \"" + CodFisc + "\"", true);
        if (righe.size() != 1)
            return righe;
        QStringList figure;
        for (const QString& f : righe.front().split(u'|'))
            if (!QStringList{"key1", "key3", "ultmoddate", "username"}.contains(f.section(u'=', 0, 0).toLower()))
                figure << f;
        return figure;
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestCalcoloConLaScrittura);

TEST_P(TestCalcoloConLaScrittura, ConOSenzaSchedeLaDichiarazioneHaLeStesseFigure) {
    const QString conScrittura = QStringLiteral("RSSMRA80A01H501U"), dopoLeSchede = QStringLiteral("VRDGPP85M10F205V");
    for (const auto& [codice, scheda] : {std::pair{conScrittura, QString()}, {dopoLeSchede, QStringLiteral("BNCLRA50A41F205A")}}) {
        RisponditoreTest().Azzera();
        TRipresaAscii ripresa;
        EXPECT_TRUE(ripresa.Importa(File(codice, codice, scheda))) << MessaggiMostrati();
    }
    EXPECT_EQ(Figure(IdResFrontespizio, dopoLeSchede).filter("firmadich=X").size(), 1)
        << Figure(IdResFrontespizio, dopoLeSchede).join(u'\n').toStdString();
    for (const int idRes : {IdResFrontespizio, IdResRC})
        EXPECT_EQ(Figure(idRes, conScrittura), Figure(idRes, dopoLeSchede)) << idRes;
    EXPECT_EQ(ReadStatusSQ(conScrittura), ReadStatusSQ(dopoLeSchede));
    EXPECT_EQ(ReadRelazioniQuadri(conScrittura), ReadRelazioniQuadri(dopoLeSchede));
}

// A start brings in from the accounting folder a return with its registry card, whose computation
// follows the cards, and leaves the files whole (their rewrite stopped), the return recorded as in.
// The next start passes the return over and computes it again, as a start ended between the write
// and the computation would have.
TEST_P(TestCalcoloConLaScrittura, UnaDichiarazioneGiaImportataECalcolataDalProssimoAvvio) {
    const QString verificata = QStringLiteral("NREDNC70A01F205D"), codice = QStringLiteral("VRDGPP85M10F205V");
    ASSERT_NO_FATAL_FAILURE(CreaTabelleMancanti({IdResFileImportati}));
    PrgConf.Dirs.Ombrisca = Cartella.Percorso(QStringLiteral("ombrisca/"));
    ASSERT_TRUE(QDir().mkpath(PrgConf.Dirs.Ombrisca));
    // The verified return the file also brings, with its card, keeps both files in the folder.
    ASSERT_TRUE(InsertValoreCampo(Tabella(IdResFrontespizio), {"key1", "cognome"}, {verificata, "VERIFICATA"}));
    ASSERT_TRUE(SetDichiarazioneVerificata(verificata, true, false));
    const QString f = File(QStringLiteral("ombrisca/scambio"), codice, codice);
    const QString aun = Cartella.Percorso(QStringLiteral("ombrisca/scambio.aun"));
    const QByteArray schedaVerificata = TestoAscii({"[0]", "key1=" + verificata, "cogn_rag_s=VERIFICATA"});
    ScriviFileTest(f, TestoAscii({"[3]", "key1=" + verificata}) + LeggiFileTest(f));
    ScriviFileTest(aun, LeggiFileTest(aun) + schedaVerificata);
    // The sections computed, each with its return.
    QStringList calcolati;
    const auto calcola = ServiziProgramma().CalcolaQuadroScritto;
    ServiziProgramma().CalcolaQuadroScritto = [&](int IdRes) {
        calcolati << PrgConf.CurrDich.CodFiscEsteso + u'/' + QString::number(IdRes);
        return calcola(IdRes);
    };
    const auto ripristina = qScopeGuard([&] {
        ServiziProgramma().CalcolaQuadroScritto = calcola;
        PassoFileIntero = {};
    });
    PassoFileIntero = [](const char* Passo) {
        if (QByteArray(Passo) == "aperto")
            throw ECausaNota({QStringLiteral("fermato")});
    };
    ImportazioneFromContabilita();
    PassoFileIntero = {};
    ASSERT_EQ(calcolati, QStringList{codice + "/7"}) << MessaggiMostrati();
    calcolati.clear();
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ImportazioneFromContabilita()) << "the verified one stays: said";
    EXPECT_TRUE(DialogoMostrato("Dichiaranti già importati da questo file: 1")) << MessaggiMostrati();
    EXPECT_EQ(calcolati, QStringList{codice + "/7"});
    EXPECT_EQ(LeggiFileTest(f), TestoAscii({"[3]", "key1=" + verificata}));
    EXPECT_EQ(LeggiFileTest(aun), schedaVerificata);
}

} // namespace test_calcolo_con_la_scrittura
