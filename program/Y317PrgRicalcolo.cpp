// The recomputations of a return that the program runs on its own: the general chain, the IRPEF
// of the land and buildings after their data changed, and the follow-up of some masks.

#include "framework/LibGlobals.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"

namespace {

using TPasso = std::function<bool()> TServiziProgramma::*;

// Land and buildings feed RN, RN feeds the surcharges, RX and Debiti, and the frontispiece sums up.
const TPasso PassiRicalcoloGenerale[] = {
    &TServiziProgramma::RicalcolaMascheraTerreni, &TServiziProgramma::RicalcolaMascheraFabbricati,
    &TServiziProgramma::RicalcolaQuadroRN,        &TServiziProgramma::RicalcolaQuadroRV,
    &TServiziProgramma::RicalcolaQuadroRX,        &TServiziProgramma::RicalcolaQuadroDebiti,
    &TServiziProgramma::RicalcolaMascheraFrontespizio,
};

// The mark the land and building masks leave when they save rows of the return.
QString MarcaImmobiliVariati(const QString& CodFisc) {
    return CodFisc + QStringLiteral("-IMMOBILI-2025.RIC");
}

} // namespace

bool RicalcoloGenerale() {
    if (PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        return false;
    // No condition between the steps: each reports its own failure and the next still runs.
    bool riuscito = true;
    for (const TPasso passo : PassiRicalcoloGenerale)
        riuscito = EseguiServizio(passo) && riuscito;
    return riuscito;
}

bool RicalcolaIrpefSeImmobiliVariati() {
    const QString codFisc = PrgConf.CurrDich.CodFiscEsteso;
    if (codFisc.isEmpty())
        return true;
    const QString marca = MarcaImmobiliVariati(codFisc);
    if (!EsisteTraceLog(marca))
        return true;
    bool riuscito = EseguiServizio(&TServiziProgramma::RicalcolaTerreniIrpef);
    riuscito = EseguiServizio(&TServiziProgramma::RicalcolaFabbricatiIrpef) && riuscito;
    riuscito = UpdateStatusSQ(0, codFisc) && riuscito;
    riuscito = EseguiServizio(&TServiziProgramma::RicalcolaQuadroRN) && riuscito;
    riuscito = EseguiServizio(&TServiziProgramma::RicalcolaQuadroDebiti) && riuscito;
    // RN and Debiti change nothing on a verified return: the mark stays, so that their totals are
    // brought up to date once the return can be written again; a failed step is retried the same way.
    if (riuscito && !IsDichiarazioneVerificata(codFisc))
        return CancellaTraceLog(marca);
    return riuscito;
}

void RicalcolaImmobiliVariati() {
    if (PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        return;
    RicalcolaIrpefSeImmobiliVariati();
    EseguiServizio(&TServiziProgramma::RicalcolaSeImmobiliVariati, PrgConf.CurrDich.CodFiscEsteso);
}

qint32 DopoChiusuraMaschera(qint32 IdRes) {
    switch (IdRes) {
    case 7:
        EseguiServizio(&TServiziProgramma::RicalcoloQuotaEsenteRC);
        break;
    case 50:
        RicalcolaIrpefSeImmobiliVariati();
        break;
    case 51:
        RicalcolaImmobiliVariati();
        break;
    default:
        break;
    }
    return 0;
}
