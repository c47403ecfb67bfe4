// Section RP on both engines, headless: the shipped definition and layout, the calcolo of one
// element, the checks before a save, the field handler, the leasing, and the mortgage list. The
// computations run on the return "…_2" of a person whose first return holds rows of its own: no
// case may read or change them.

#include "sections/QuadroRP.h"

#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/VistaMaskFormTest.h"

using namespace CampiRP;

namespace {

constexpr int IdResRP = 11;

} // namespace

class TestQuadroRP : public TQuadriTest {};

// The dispatcher opens RP (109) through the routine table on the section's own layout, named as the
// program names it whatever the case of the shipped file: every field placed without a message,
// the sections of the "730" model and the list key hidden.
TEST_P(TestQuadroRP, TheDispatcherOpensTheShippedLayout) {
    RegistraServiziQuadri();
    EXPECT_TRUE(ServizioDisponibile(ServiziProgramma().RicalcolaQuadroRP));
    int aperta = 0;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        aperta = F.CurrIdRes;
        EXPECT_EQ(F.VersioneQuadro, QStringLiteral("25.4.9"));
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_FALSE(IsSezioniVisibili({8}));
        EXPECT_TRUE(IsSezioniVisibili({3, 4}));
        EXPECT_TRUE(IsSezioniCompresse({3, 4}));
        EXPECT_FALSE(GetMaskObj(ChiaveDistinte)->Visible());
        EXPECT_FALSE(IsBottoneAbilitato(7));
    });
    OpenMaskByNumber(109);
    EXPECT_EQ(aperta, IdResRP);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    // The columns that RN and the mortgage list read by name.
    for (const auto& [idMask, colonna] : {std::pair{NettoFranchigia1, "e1dicui"}, {InteressiMutuoAmmessi, "e7_1"},
                                          {InteressiDistintaAmmessi, "e7"}, {CodiceRigo8, "e8_1"},
                                          {TotalePrimoGruppo, "totale"}, {TotaleSecondoGruppo, "totale_19_redd"},
                                          {DeducibileRigo26, "e26"}, {ChiaveDistinte, "key42"}})
        EXPECT_EQ(Colonna(IdResRP, idMask), QLatin1String(colonna)) << idMask;
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRP);
