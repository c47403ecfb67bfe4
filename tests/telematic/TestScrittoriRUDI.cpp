// The writers of quadri RU, RW, NR, DI and VO on both engines: one module per row of RU and RW,
// RU's description in the print only, RW's column 5 by value, NR28 from the registry, DI twenty
// lines a module (a line that cannot be written reported, the next written), VO through its map.
// A further return "…_2" writes only its own rows.

#include "telematic/LibComandiTelematico.h"
#include "tests/telematic/ScrittoriQuadriTest.h"

#include <QRegularExpression>

namespace test_scrittori_rudi {

constexpr int VO = 79, DI = 84, RU = 89, RW = 92, NR = 39;

class TestScrittoriRUDI : public TScrittoriQuadriTest {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestScrittoriRUDI);

// A used line with 0 gives "0" in a forced-zero item, with 1500 the amount; an unused line nothing
// whatever its amount; three rows in modules 1, 2 and 3.
TEST_P(TestScrittoriRUDI, ColonnaCinqueRW) {
    ASSERT_NO_FATAL_FAILURE(Barra("key11"));
    ASSERT_NO_FATAL_FAILURE(Riga(RW, Reale, 1, {{"rw0101", "1"}, {"rw0105", "0"}, {"rw0201", "2"}, {"rw0205", "1500"},
                                                {"rw0305", "50"}, {"rw0501", "1"}, {"rw0505", "37,5"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RW, Reale, 2, {{"rw0401", "1"}, {"rw0405", "20"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RW, Reale, 3, {{"rw0101", "3"}, {"rw0105", "100"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RW, Esteso, 1, {{"rw0201", "1"}, {"rw0205", "5"}}));

    const TVoci r = Scrivi(Reale, QStringLiteral("RW#"));
    const QStringList Attese = {"1|RW001005", "1|RW002005", "1|RW005005", "2|RW004005", "3|RW001005"};
    EXPECT_EQ(r.Codici(QStringLiteral("RW")).filter(QRegularExpression(QStringLiteral("RW00[1-5]005$"))), Attese);
    EXPECT_EQ(r(1, "RW001005"), QStringLiteral("0"));
    EXPECT_EQ(r(1, "RW002005"), QStringLiteral("1500"));
    EXPECT_EQ(r(1, "RW005005"), QStringLiteral("37,5"));
    EXPECT_EQ(r(2, "RW004005"), QStringLiteral("20"));
    EXPECT_EQ(r(3, "RW001005"), QStringLiteral("100"));
    QFile f(PrgConf.Dirs.Temp + Reale + QStringLiteral(".C"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray Zero = "1|RW001005" + QByteArray(15, ' ') + "0|";
    EXPECT_TRUE(f.readAll().contains(Zero)) << "16 characters, right-aligned";

    const TVoci e = Scrivi(Esteso, QStringLiteral("RW#"));
    EXPECT_EQ(e.Codici(QStringLiteral("RW")).filter(QRegularExpression(QStringLiteral("005$"))), QStringList{"1|RW002005"});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// 21 rows: lines 1-20 in module 1, line 1 in module 2; a line whose amount cannot go into the
// supply is reported with its row and left out whole, the next written; 20 rows: one module.
TEST_P(TestScrittoriRUDI, RigheDI) {
    for (int k = 1; k <= 21; ++k)
        ASSERT_NO_FATAL_FAILURE(Riga(DI, Reale, k, {{"di001001", QStringLiteral("T%1").arg(k)}, {"di001002", "2021"},
                                                    {"di001003", k == 5 ? "-3" : QString::number(k)}, {"di001004", "10"}}));
    for (int k = 1; k <= 20; ++k)
        ASSERT_NO_FATAL_FAILURE(Riga(DI, Esteso, k, {{"di001001", QStringLiteral("E%1").arg(k)}, {"di001003", "1"}}));

    QStringList Avvisi;
    const TVoci r = ScriviConAvvisi(Reale, QStringLiteral("DI#"), Avvisi);
    for (int k = 1; k <= 20; ++k) {
        const QString Linea = QStringLiteral("1|DI%1").arg(k, 3, 10, QLatin1Char('0'));
        if (k == 5) {
            EXPECT_TRUE(r.Codici(Linea.mid(2)).filter(QStringLiteral("1|")).isEmpty()) << "left out whole";
            continue;
        }
        EXPECT_EQ(r.Valori.value(Linea + QStringLiteral("001")), QStringLiteral("T%1").arg(k));
        EXPECT_EQ(r.Valori.value(Linea + QStringLiteral("002")), QStringLiteral("2021"));
        EXPECT_EQ(r.Valori.value(Linea + QStringLiteral("003")), QString::number(k));
        EXPECT_EQ(r.Valori.value(Linea + QStringLiteral("004")), QStringLiteral("10"));
    }
    EXPECT_EQ(r(2, "DI001001"), QStringLiteral("T21"));
    EXPECT_EQ(r.Codici(QStringLiteral("DI")).filter(QRegularExpression(QStringLiteral("^2\\|"))).size(), 4);
    ASSERT_EQ(Avvisi.filter(QStringLiteral("DI005")).size(), 1) << Avvisi.join(u'\n').toStdString();
    EXPECT_TRUE(Avvisi.filter(QStringLiteral("DI005"))[0].contains(QStringLiteral("riga 5"))) << Avvisi.join(u'\n').toStdString();

    const TVoci e = Scrivi(Esteso, QStringLiteral("DI#"));
    EXPECT_EQ(e(1, "DI020001"), QStringLiteral("E20"));
    EXPECT_TRUE(e.Codici(QStringLiteral("DI")).filter(QRegularExpression(QStringLiteral("^[2-9]\\|"))).isEmpty());
    EXPECT_EQ(e.Codici(QStringLiteral("DI")).size(), 40);
}

// The print carries RU001000 in every RU module beside the map's items; the supply never does.
TEST_P(TestScrittoriRUDI, DescrizioneRUSoloInStampa) {
    for (int k = 1; k <= 2; ++k)
        ASSERT_NO_FATAL_FAILURE(Riga(RU, Reale, k, {{"ru001001", QStringLiteral("C%1").arg(k)},
                                                    {"ru001000", QStringLiteral("CREDITO D'IMPOSTA %1").arg(k)},
                                                    {"ru002001", QString::number(100 * k)}}));
    ASSERT_NO_FATAL_FAILURE(Riga(RU, Esteso, 1, {{"ru001001", "E1"}, {"ru001000", "ALTRO"}}));
    const TVoci e = Scrivi(Esteso, QStringLiteral("RU#"));
    EXPECT_EQ(e(1, "RU001000"), QStringLiteral("ALTRO"));
    EXPECT_FALSE(e.Contiene(2, "RU001000"));
    const TVoci r = Scrivi(Reale, QStringLiteral("RU#"));
    EXPECT_FALSE(r.Contiene(3, "RU001000"));
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(r(k, "RU001000"), QStringLiteral("CREDITO D'IMPOSTA %1").arg(k));
        EXPECT_EQ(r(k, "RU001001"), QStringLiteral("C%1").arg(k));
        EXPECT_EQ(r(k, "RU002001"), QString::number(100 * k));
    }

    const QString Risultato = PrgConf.Dirs.Temp + QStringLiteral("uscita.tel");
    {
        MakeZOV_2025 w(Risultato, TELEMATICO);
        w.ScrivoBufferA(1, 1, QStringLiteral("A"));
        w.ScrivoRecordHd();
        ImpostaScrittoreCorrente(&w);
        PrgConf.CurrDich.CodFiscEsteso = Reale;
        EXPECT_EQ(GeneraTelematicoupf(Reale, false, false), 0) << MessaggiMostrati();
        ImpostaScrittoreCorrente(nullptr);
        ASSERT_TRUE(w.Dealloca(true)) << w.Errore().toStdString();
    }
    QFile f(Risultato);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray Fornitura = f.readAll();
    EXPECT_FALSE(Fornitura.contains("RU001000"));
    EXPECT_EQ(Fornitura.count("RU002001"), 2);
}

// NR28 from the card of the row's tax code (the map writes the rest of the row); a code the
// registry lacks writes nothing and is reported.
TEST_P(TestScrittoriRUDI, FamiliareNR) {
    ASSERT_NO_FATAL_FAILURE(Persona(QStringLiteral("VRDLGU60A01F205X"), QStringLiteral("VERDI"), QStringLiteral("LUIGI"),
                                    QStringLiteral("01/01/1960")));
    ASSERT_NO_FATAL_FAILURE(Riga(NR, Reale, 0, {{"nr028001", "vrdlgu60a01f205x"}, {"nr001002", "RSSPLA50A01F205X"}}));
    ASSERT_NO_FATAL_FAILURE(Riga(NR, Esteso, 0, {{"nr028001", "ASSNTE00A01F205Z"}}));
    const TVoci r = Scrivi(Reale, QStringLiteral("NR#"));
    EXPECT_EQ(r(1, "NR001002"), QStringLiteral("RSSPLA50A01F205X")) << "the map's item beside the writer's";
    const struct {
        const char* Codice;
        const char* Valore;
    } Attesi[] = {{"NR028002", "VERDI"}, {"NR028003", "LUIGI"}, {"NR028004", "MILANO"}, {"NR028005", "MI"}, {"NR028006", "01011960"}};
    for (const auto& a : Attesi)
        EXPECT_EQ(r(1, a.Codice), QLatin1String(a.Valore)) << a.Codice;

    QStringList Avvisi;
    const TVoci e = ScriviConAvvisi(Esteso, QStringLiteral("NR#"), Avvisi);
    EXPECT_TRUE(e.Codici(QStringLiteral("NR028")).filter(QRegularExpression(QStringLiteral("NR02800[2-6]$"))).isEmpty());
    EXPECT_EQ(Avvisi.filter(QStringLiteral("ASSNTE00A01F205Z")).size(), 1) << Avvisi.join(u'\n').toStdString();
}

// A supply run shows at its end what the writers noted on the returns it holds.
TEST_P(TestScrittoriRUDI, AvvisiAFineFornitura) {
    ASSERT_NO_FATAL_FAILURE(Riga(NR, Reale, 0, {{"nr028001", "ASSNTE00A01F205Z"}}));
    PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
    PrgConf.CurrDich.CodFiscEsteso = PrgConf.CurrDich.CodFiscReale = Reale;
    RisponditoreTest().Azzera();
    {
        TEsecuzioneFornitura f(PrgConf.Dirs.Temp + QStringLiteral("prova.tel"), false);
        ASSERT_TRUE(f.Inizia(true)) << MessaggiMostrati();
        ASSERT_TRUE(f.ScriviDichiarazioneCorrente()) << MessaggiMostrati();
        ASSERT_TRUE(f.Concludi()) << MessaggiMostrati();
        EXPECT_EQ(f.Chiavi(), QStringList{Reale});
        f.MostraEscluse();
    }
    const QStringList Avvisi = TestiDialoghi().filter(QStringLiteral("Avvisi sulle dichiarazioni inserite"));
    ASSERT_EQ(Avvisi.size(), 1) << MessaggiMostrati();
    EXPECT_TRUE(Avvisi[0].contains(Reale + QStringLiteral(" NR028002 modulo 1: codice fiscale ASSNTE00A01F205Z")))
        << Avvisi[0].toStdString();
}

// VO through its map in module 1, only with the frontispiece's VO box.
TEST_P(TestScrittoriRUDI, QuadroVO) {
    ASSERT_NO_FATAL_FAILURE(Riga(VO, Reale, 0, {{"vo_1400", "O"}, {"vo_1401", "R"}}));
    EXPECT_TRUE(Scrivi(Reale, QStringLiteral("IV#")).Codici(QStringLiteral("VO")).isEmpty());
    ASSERT_NO_FATAL_FAILURE(Barra("key12"));
    const TVoci r = Scrivi(Reale, QStringLiteral("IV#"));
    EXPECT_EQ(r(1, "VO001001"), QStringLiteral("O"));
    EXPECT_EQ(r(1, "VO001002"), QStringLiteral("R"));
    EXPECT_TRUE(Scrivi(Esteso, QStringLiteral("IV#")).Codici(QStringLiteral("VO")).isEmpty());
}

} // namespace test_scrittori_rudi
