// The recomputations of a return that the program runs on its own: the general chain, the IRPEF
// of the land and buildings after their data changed, and the follow-up of some masks.

#include "database/definizioni/LibResUtils.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"

namespace {

using TPasso = std::function<bool()> TServiziProgramma::*;

struct TPassoRicalcolo {
    TPasso Passo;
    // The section the step recomputes, named by its title when it fails.
    int IdRes;
};

// Land and buildings feed RN, RN feeds the surcharges, RX and Debiti, and the frontispiece sums up.
const TPassoRicalcolo PassiRicalcoloGenerale[] = {
    {&TServiziProgramma::RicalcolaMascheraTerreni, 50}, {&TServiziProgramma::RicalcolaMascheraFabbricati, 51},
    {&TServiziProgramma::RicalcolaQuadroRN, 19},        {&TServiziProgramma::RicalcolaQuadroRV, 17},
    {&TServiziProgramma::RicalcolaQuadroRX, 36},        {&TServiziProgramma::RicalcolaQuadroDebiti, 28},
    {&TServiziProgramma::RicalcolaMascheraFrontespizio, 3},
};

// The mark the land and building masks leave when they save rows of the return.
QString MarcaImmobiliVariati(const QString& CodFisc) {
    return CodFisc + QStringLiteral("-IMMOBILI-2025.RIC");
}

QString Titolo(int IdRes) {
    const QString titolo = ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("Titolo"), {});
    return titolo.isEmpty() ? QString::number(IdRes) : titolo;
}

// The titles of the sections of the return still marked to be recalculated.
QStringList QuadriDaRicalcolare(const QString& CodFisc) {
    const QString marche = ReadRelazioniQuadri(CodFisc);
    QStringList titoli;
    for (int i = 0; i < marche.size(); ++i)
        if (marche[i] == u'R')
            titoli << Titolo(i + 1);
    return titoli;
}

// The titles of the sections the steps recomputed, and of those whose step failed.
struct TEsitoRicalcolo {
    QStringList Ricalcolati, Falliti;
};

// Every step, with no condition between them: each reports its own failure and the next still
// runs. A step recomputes the rows its section holds for the return, so a section without rows
// (no land, no buildings) was left as it was; the sections recomputed are listed only when asked.
TEsitoRicalcolo EseguiPassiRicalcolo(const QString& CodFisc, bool ElencaRicalcolati) {
    TEsitoRicalcolo esito;
    for (const TPassoRicalcolo& p : PassiRicalcoloGenerale)
        if (!EseguiServizio(p.Passo))
            esito.Falliti << Titolo(p.IdRes);
        else if (ElencaRicalcolati && RigheDichiarante(CodFisc, p.IdRes).value_or(0) > 0)
            esito.Ricalcolati << Titolo(p.IdRes);
    return esito;
}

} // namespace

bool RicalcoloGenerale() {
    if (PrgConf.CurrDich.CodFiscEsteso.isEmpty())
        return false;
    return EseguiPassiRicalcolo(PrgConf.CurrDich.CodFiscEsteso, false).Falliti.isEmpty();
}

std::optional<QStringList> QuadriCalcolatiMancanti(const QString& CodFisc) {
    // RX carries the balances of RN and RV to the F24 hand-over and to the supply.
    constexpr int IdResRN = 19, IdResRX = 36;
    if (!EsisteIdRes(IdResRN) || !EsisteIdRes(IdResRX))
        return QStringList{};
    const std::optional<int> rn = RigheDichiarante(CodFisc, IdResRN);
    if (!rn)
        return std::nullopt;
    if (*rn == 0)
        return QStringList{};
    const std::optional<int> rx = RigheDichiarante(CodFisc, IdResRX);
    if (!rx)
        return std::nullopt;
    return *rx == 0 ? QStringList{Titolo(IdResRX)} : QStringList{};
}

void ComandoRicalcolo() {
    const QString codFisc = PrgConf.CurrDich.CodFiscEsteso;
    if (codFisc.isEmpty()) {
        ViewMessaggio({PrgConf.SelDich.LabelCaption + QStringLiteral(" non selezionato"),
                       QStringLiteral("Selezionare la dichiarazione da ricalcolare.")},
                      {}, mtInformation);
        return;
    }
    // A verified return is read only: its sections are loaded and left as they are.
    const bool verificata = IsDichiarazioneVerificata(codFisc);
    const TEsitoRicalcolo esito = EseguiPassiRicalcolo(codFisc, !verificata);
    QStringList righe = {QStringLiteral("Ricalcolo terminato.")};
    if (verificata)
        righe << QStringLiteral("La dichiarazione è verificata: nessun quadro è stato modificato.");
    else if (!esito.Ricalcolati.isEmpty())
        righe << QStringLiteral("Quadri ricalcolati:") << esito.Ricalcolati;
    else if (esito.Falliti.isEmpty())
        righe << QStringLiteral("Nessun quadro ricalcolato: la dichiarazione non ha quadri da calcolare.");
    if (!esito.Falliti.isEmpty())
        righe << QStringLiteral("Non è stato possibile ricalcolare:") << esito.Falliti;
    // The sections a step could not bring up to date; after a clean run there are none.
    const QStringList marcati = QuadriDaRicalcolare(codFisc);
    if (!marcati.isEmpty())
        righe << QStringLiteral("Quadri ancora da ricalcolare:") << marcati;
    ViewMessaggio(righe, {}, esito.Falliti.isEmpty() ? mtInformation : mtWarning);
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
