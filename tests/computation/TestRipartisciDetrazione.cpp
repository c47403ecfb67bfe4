// The split of the guaranteed minimum written into the current mask's fields, through the mask
// engine's recalculation, on both engines.

#include "computation/Y317Formule.h"

#include "framework/LibGlobals.h"
#include "masks/LibMaskForm.h"
#include "tests/support/MaschereTest.h"

namespace {

// The test section's amount fields: whole euro and cents.
constexpr int IdMaskImporto = 102;
constexpr int IdMaskCentesimi = 103;

class TestRipartisciDetrazione : public TSessioneMaschereTest {
protected:
    // Recomputes the test section's row, splitting with the minimums and bases given, and gives
    // what its cents and whole-euro fields then hold.
    std::pair<double, double> Ripartisci(double MinimoLavoro, double BaseLavoro, double MinimoPensione,
                                         double BasePensione) {
        Azione = [=](const TEvento& e) {
            if (e.Msg == MSG_CALCOLO)
                RipartisciDetrazione(IdMaskCentesimi, IdMaskImporto, 20000, MinimoLavoro, BaseLavoro, MinimoPensione,
                                     BasePensione);
        };
        EXPECT_TRUE(Ricalcola(14));
        const QStringList righe = RigheQuery(QStringLiteral("select centesimi, importo from ") + Tabella(14));
        EXPECT_EQ(righe.size(), 1);
        // The values read back with the program's decimal comma.
        const QString riga = righe.value(0).replace(u',', u'.');
        return {riga.section(u'|', 0, 0).toDouble(), riga.section(u'|', 1, 1).toDouble()};
    }
};

TEST_P(TestRipartisciDetrazione, TheSplitGoesIntoTheFieldsRoundedByTheirInputType) {
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("Mario")});
    EXPECT_EQ(Ripartisci(690, 600.4, 713, 300.6), std::make_pair(600.40, 301.0));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

TEST_P(TestRipartisciDetrazione, AZeroMinimumOrNoMaskWritesNothingAndSaysNothing) {
    Riga(14, {QStringLiteral("testo"), QStringLiteral("importo"), QStringLiteral("centesimi")},
         {QStringLiteral("Mario"), 7, 8.5});
    EXPECT_EQ(Ripartisci(690, 600.4, 0, 300.6), std::make_pair(8.5, 7.0));

    ASSERT_EQ(MaskFormCorrente, nullptr);
    RipartisciDetrazione(IdMaskCentesimi, IdMaskImporto, 20000, 690, 600.4, 713, 300.6);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestRipartisciDetrazione);

} // namespace
