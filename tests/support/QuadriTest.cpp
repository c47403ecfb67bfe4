#include "tests/support/QuadriTest.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "masks/LibDistinteForm.h"
#include "program/Y317Servizi.h"
#include "shell/LibStatoQuadri.h"

void TQuadriTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
    ASSERT_NO_FATAL_FAILURE(CaricaIndiceConFixture(QStringLiteral("sections/"), IndiceQuadri));
    ASSERT_TRUE(UniDB->CreaTabella(IdResDistinte, {}, {}, false, true)) << MessaggiMostrati();
    ServiziProgramma().RicalcolaQuadroRN = [this] {
        ++RicalcoliRN;
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    RisponditoreTest().Azzera();
}

void TQuadriTest::Riordina() {
    RipristinaServiziProgramma();
    TCalcoloTest::Riordina();
}

void TQuadriTest::Dichiarazione(const QString& CodFisc) {
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    PrgConf.CurrDich.CodFiscReale = EstraiCodFiscReale(CodFisc);
}

void TQuadriTest::CreaArchivioIVA() {
    const QString indice = QStringLiteral("IVA-2025.INF");
    const auto res = CreaResInfo(QStringLiteral("iva-2025-ve.res"), 90, indice);
    ASSERT_TRUE(res) << MessaggiMostrati();
    ASSERT_TRUE(UniDB->CreaTabella(res->GetNomeTabella(), UniDB->GetListaCampiTabella(*res->MemIniFile)))
        << MessaggiMostrati();
}

QString TQuadriTest::TabellaIVA() {
    return GetNomeTabellaDaIdRes(90, 0, QStringLiteral("IVA-2025.INF"));
}
