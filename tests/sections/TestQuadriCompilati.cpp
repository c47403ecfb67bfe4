// The frontispiece's boxes of the sections filled in, on an employee's return made as a new user
// makes it, on the shipped model and both engines: the frontispiece saved first (or last), then
// the dependants, RC and RP typed into their masks, then "Ricalcolo" without RN, RV or RX ever
// opened. The stored boxes, the states of the computed sections, record B's positions 987-1025 and
// the boxes of the printed frontispiece all name the sections the return holds.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "program/y317selezionemodelli.h"
#include "sections/QuadroFrontespizio.h"
#include "shell/LibStatoQuadri.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/FornituraDipendenteTest.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/RecordTelematicoTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>

namespace test_quadri_compilati {

// Record B's section boxes: the frontispiece column, its position, the section it stands for.
struct TCasellaB {
    const char* Colonna;
    int Posizione;
    const char* Campo; // the printed frontispiece's field
};
const TCasellaB CaselleB[] = {
    {"qc_ra", 987, "QC_RA"},   {"qc_rb", 988, "QC_RB"},   {"qc_rc", 989, "QC_RC"},    {"qc_rd", 990, "QC_RD"},
    {"qc_re", 991, "QC_RE"},   {"qc_rf", 992, "QC_RF"},   {"qc_rg", 993, "QC_RG"},    {"qc_rh", 994, "QC_RH"},
    {"qc_rl", 997, "QC_RL"},   {"qc_rm", 998, "QC_RM"},   {"qc_rn", 999, "QC_RN"},    {"qc_rp", 1001, "QC_RP"},
    {"qc_rq", 1002, "QC_RQ"},  {"qc_rr", 1003, "QC_RR"},  {"qc_rs", 1004, "QC_RS"},   {"qc_rt", 1005, "QC_RT"},
    {"qc_ru", 1006, "QC_RU"},  {"qc_rv", 1007, "QC_RV"},  {"qc_rx", 1008, "QC_RX"},   {"qc_fam", 1011, "QC_FAM"},
    {"qc_cr", 1012, "QC_CR"},  {"qc_ce", 1013, "QC_CE"},  {"qc_rb11", 1014, "QC_RB11"}, {"qc_tr", 1015, "QC_TR"},
    {"qc_fc", 1016, "QC_FC"},  {"qc_nr", 1021, "QC_NR"},  {"qc_di", 1023, "QC_DI"},   {"qc_cp", 1024, "QC_CP"},
};

// The sections an employee with dependants, RC and RP holds once recomputed.
const QStringList Compilati = {"qc_rc", "qc_rn", "qc_rp", "qc_rv", "qc_rx", "qc_fam"};

class TestQuadriCompilati : public TFornituraDipendenteTest {
protected:
    // The frontispiece saved as it opens, the signatures the mask offers filled in; the boxes it
    // showed, by column.
    static QStringList SalvaFrontespizio() {
        QStringList spuntate;
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
            for (const TCasellaB& c : CaselleB)
                if (const int IdMask = Colonna3(c.Colonna); IdMask && GetMaskString(IdMask) == u"X")
                    spuntate << QLatin1String(c.Colonna);
            RisponditoreTest().AccodaRisultato(RispostaSi);
            EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        });
        OpenMaskByNumber(100);
        return spuntate;
    }
    // The field of the frontispiece bound to a column.
    static int Colonna3(const char* Nome) {
        const TResInfo* res = GetResInfo(3, 0);
        return res ? res->MemIniFile->ReadInteger(QLatin1String(Nome), QStringLiteral("IdMask"), 0) : 0;
    }

    // The boxes ticked in the frontispiece row, by column.
    QStringList BoxMemorizzate() const {
        QStringList colonne;
        for (const TCasellaB& c : CaselleB)
            colonne << QLatin1String(c.Colonna);
        const QStringList riga = RigheQuery(SQLSelect(colonne) + SQLFrom(Tabella(3)) +
                                            SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Reale)));
        QStringList spuntate;
        if (riga.size() != 1)
            return {QStringLiteral("<%1 righe>").arg(riga.size())};
        const QStringList valori = riga[0].split(u'|');
        for (int i = 0; i < colonne.size(); ++i)
            if (!valori.value(i).trimmed().isEmpty())
                spuntate << colonne[i];
        return spuntate;
    }
    // Positions 987-1025 of the return's record B, as the supply carries them.
    QString CaselleRecordB() {
        const QByteArray File = Fornitura();
        if (File.isEmpty())
            return QStringLiteral("<nessuna fornitura>");
        for (qsizetype p = 0; p + 1900 <= File.size(); p += 1900)
            if (File[p] == 'B')
                return QString::fromLatin1(File.mid(p + 986, 1025 - 986));
        return QStringLiteral("<nessun record B>");
    }
    // The same positions as they must be with the boxes of Colonne ticked: every box "0" or "1",
    // the last one (no section's) "0", the positions between them blank.
    static QString Attese(const QStringList& Colonne) {
        QString r(1025 - 986, u' ');
        r[1025 - 987] = u'0';
        for (const TCasellaB& c : CaselleB)
            r[c.Posizione - 987] = Colonne.contains(QLatin1String(c.Colonna)) ? u'1' : u'0';
        return r;
    }
    // The boxes of the printed frontispiece that hold "X", by column.
    static QStringList BoxStampate() {
        const QStringList Stampati = CampiStampati(QStringLiteral("FR#"));
        QStringList spuntate;
        for (const TCasellaB& c : CaselleB)
            if (Stampati.contains(QLatin1String(c.Campo) + QStringLiteral("=X")))
                spuntate << QLatin1String(c.Colonna);
        return spuntate;
    }
    // The state of each computed section in the status text.
    QString StatiCalcolati() const {
        const QString s = ReadStatusSQ(Reale);
        return s.size() < 36 ? QString() : QString(s[19 - 1]) + s[17 - 1] + s[36 - 1] + s[28 - 1];
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadriCompilati);

// The frontispiece first, as a new return starts on it: it has no section to tick yet. The sections
// typed after it are not ticked until "Ricalcolo", which ticks them with the sections it computed:
// the row, the supply and the print then name the same sections, and the computed ones are compiled
// in the section list.
TEST_P(TestQuadriCompilati, IlFrontespizioPrimaDeiQuadri) {
    EXPECT_EQ(SalvaFrontespizio(), QStringList());
    ASSERT_NO_FATAL_FAILURE(DigitaSezioni());
    EXPECT_EQ(BoxMemorizzate(), QStringList());
    const std::optional<QStringList> prima = CaselleQuadriDiscordanti(Reale);
    ASSERT_TRUE(prima);
    EXPECT_EQ(*prima, (QStringList{"RC", "Familiari a carico", "RP"}));

    ASSERT_NO_FATAL_FAILURE(RicalcoloRiuscito());
    EXPECT_EQ(BoxMemorizzate(), Compilati);
    EXPECT_EQ(StatiCalcolati(), QStringLiteral("CCCC")) << "RN, RV, RX, Debiti";
    EXPECT_EQ(CaselleQuadriDiscordanti(Reale), std::optional<QStringList>(QStringList{}));
    EXPECT_EQ(CaselleRecordB(), Attese(Compilati));
    EXPECT_EQ(BoxStampate(), Compilati);
}

// The sections typed before the frontispiece: it shows them ticked when it opens, and after
// "Ricalcolo" the computed ones too. The supply of a return never recomputed still names the
// sections it carries.
TEST_P(TestQuadriCompilati, IQuadriPrimaDelFrontespizio) {
    ASSERT_NO_FATAL_FAILURE(DigitaSezioni());
    EXPECT_EQ(CaselleRecordB(), Attese({"qc_rc", "qc_rp", "qc_fam"}));
    EXPECT_EQ(SalvaFrontespizio(), (QStringList{"qc_rc", "qc_rp", "qc_fam"}));
    ASSERT_NO_FATAL_FAILURE(RicalcoloRiuscito());
    EXPECT_EQ(BoxMemorizzate(), Compilati);
    EXPECT_EQ(CaselleRecordB(), Attese(Compilati));
    EXPECT_EQ(BoxStampate(), Compilati);

    // A box another program wrote with a code of its own ("2") keeps it while its section holds data.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Reale, {QStringLiteral("qc_rn")}, {"2"}));
    QString conCodice = Attese(Compilati);
    conCodice[999 - 987] = u'2';
    EXPECT_EQ(CaselleRecordB(), conCodice);
}

// A return with nothing to settle (no income, so no balance): "Ricalcolo" still computes RX, which
// holds only zeros. It is computed in the section list, but no box ticks it: the supply carries
// none of its items, and the stored boxes, record B and the print agree, so the return can be
// verified.
TEST_P(TestQuadriCompilati, IQuadriCalcolatiSenzaImportiNonSonoSpuntati) {
    EXPECT_EQ(SalvaFrontespizio(), QStringList());
    ApriESalva(109, [](TVistaMaskFormTest& V) { ASSERT_TRUE(V.Digita(106, QStringLiteral("1200"))); });
    ASSERT_NO_FATAL_FAILURE(RicalcoloRiuscito());
    EXPECT_EQ(StatiCalcolati().mid(1, 2), QStringLiteral("CC")) << "RV, RX";
    const QStringList spuntate = BoxMemorizzate();
    EXPECT_TRUE(spuntate.contains(QStringLiteral("qc_rp"))) << spuntate.join(u' ').toStdString();
    EXPECT_FALSE(spuntate.contains(QStringLiteral("qc_rx"))) << spuntate.join(u' ').toStdString();
    EXPECT_EQ(CaselleQuadriDiscordanti(Reale), std::optional<QStringList>(QStringList{}));
    EXPECT_EQ(CaselleRecordB(), Attese(spuntate));
    EXPECT_EQ(BoxStampate(), spuntate);
}

} // namespace test_quadri_compilati
