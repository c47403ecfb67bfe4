/*
 * Computes a group of flat-rate taxes from typed amounts and carries in two ISA sums from the
 * business sections. Ripresa has to run before Calcolo, because it loads into Stato the excess of
 * RN and the event code that Calcolo uses to cap or clear fields. Calcolo works on the mask
 * itself, writing a result and reading it back for the next step, so the order of its statements
 * counts. The save check then refuses an ISA pair with one side missing.
 */
#include "sections/QuadroRQ.h"

#include "computation/Y317RN.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>

namespace LocaliQuadroRQ {
using namespace CampiRQ;

namespace {

constexpr int IdResRE = 14;
constexpr int IdResRF = 27;
constexpr int IdResRG = 32;

constexpr TCodiceElenco ElencoRate[] = {
    {"1", "Unica rata"}, {"2", "Totale rate = 2"}, {"3", "Totale rate = 3"}, {"4", "Totale rate = 4"},
    {"5", "Totale rate = 5"},
};

// What the ripresa finds for the calcolo.
struct TStatoRQ {
    // RN's IRPEF excess (n41_2); 0 when RN has no row.
    double EccedenzaIrpef = 0;
    // The frontispiece's code of exceptional events.
    QString EventiEccezionali;
} Stato;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

// The integer a code field holds; a text that is no number counts 0.
int Intero(const QString& Testo) {
    return Testo.trimmed().toInt();
}

// The sum of a column over the return's rows of the three business sections; a section the model
// does not hold adds 0.
double SommaSezioniImpresa(const QString& Colonna) {
    double somma = 0;
    for (const int idRes : {IdResRE, IdResRF, IdResRG})
        somma += GetSommaCampoDichiarante(GetNomeTabellaDaIdRes(idRes), Colonna);
    return somma;
}

void Ripresa() {
    // Cleared before the query, so that a failed read or an RN without rows cannot leave the
    // excess of an earlier pick-up in use.
    Stato.EccedenzaIrpef = 0;
    bool riuscito = false;
    const TQueryAperta q = RigheDichiarazione(IdResRNSaldo, {QStringLiteral("n41_2")}, riuscito);
    // When RN cannot be read the pick-up stops here: the event code and the two ISA fields keep
    // what they had.
    if (!riuscito)
        return;
    if (q && q->RecordCount() > 0)
        Stato.EccedenzaIrpef = ValoreImporto(GetValoreCampo(q.get(), 1, QStringLiteral("n41_2"), 0));
    GetValoreCampoDichiarante(GetNomeTabellaDaIdRes(IdResFrontespizio), QStringLiteral("eventi2002"),
                              Stato.EventiEccezionali);
    bool isa = false, parametri = false;
    CosaHoBarratoParametriOStudiFRD(PrgConf.CurrDich.CodFiscReale, isa, parametri);
    // If the taxpayer has not ticked ISA, both amounts are set to 0 rather than left, which also
    // keeps the save check satisfied.
    ScriviImporto(ColonnaISA1, isa ? SommaSezioniImpresa(QStringLiteral("key84")) : 0);
    ScriviImporto(ColonnaISA2, isa ? SommaSezioniImpresa(QStringLiteral("key86")) : 0);
}

void Calcolo() {
    ScriviImporto(Imposta19, F(Importo19) * 0.19);
    // Taken before the set-off is capped, so it can be negative; the lower bound of 0 two steps
    // below absorbs that case.
    const double disponibile = F(Imposta19) - F(Scomputo19);
    if (F(Imposta19) < F(Scomputo19))
        ScriviImporto(Scomputo19, F(Imposta19));
    // Example: 10000 gives a tax of 1900; with 400 set off, 1500 is available, so an RN excess of
    // 2000 is used for 1500 and nothing is due.
    ScriviImporto(EccedenzaIrpef, std::max(std::min(Stato.EccedenzaIrpef, disponibile), 0.0));
    ScriviImporto(Dovuta19, F(Imposta19) - F(Scomputo19) - F(EccedenzaIrpef));
    ScriviImporto(Totale20, F(Importo20b) + F(Importo20a));
    ScriviImporto(Imposta20, F(Totale20) * 0.2);
    const int rate = Intero(GetMaskString(NumeroRate));
    // A blank or zero number of instalments counts as payment in one sum, which also avoids a
    // division by zero.
    ScriviImporto(Rata20, rate > 0 ? F(Imposta20) / rate : F(Imposta20));
    // Without an event code in the frontispiece the amount for exceptional events has no ground
    // and is cleared.
    if (Intero(Stato.EventiEccezionali) == 0)
        ScriviImporto(EventiEccezionali, 0);
    ScriviImporto(Imposta10, F(Importo10) * 0.1);
    ScriviImporto(Quarto10, F(Imposta10) / 4);
    ScriviImporto(Imposta25, F(Importo25) * 25 / 100);
    if (F(Crediti25) < F(Eccedenza25))
        ScriviImporto(Eccedenza25, F(Crediti25));
    // Must follow the cap on the excess just above. A tax of 250, credits of 100, an excess of 30
    // and payments of 200 give -20, which goes to Credito25 as 20 and leaves Debito25 at 0.
    const double saldo = F(Imposta25) - F(Crediti25) + F(Eccedenza25) - F(Versamenti25);
    ScriviImporto(Debito25, saldo > 0 ? saldo : 0);
    ScriviImporto(Credito25, saldo > 0 ? 0 : -saldo);
    // The base is raised by a fifth and taken at 3 %: 10000 gives 360. It is a floor, so a higher
    // typed amount stays.
    const double minimo = F(BaseMinimo) * 1.2 * 0.03;
    if (F(ImportoMinimo) < minimo)
        ScriviImporto(ImportoMinimo, minimo);
    ScriviImporto(Imposta125, std::max(F(ImportoDifferenza) - F(DeduzioneDifferenza), 0.0) * 0.125);
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase != fcIngresso)
        return 0;
    switch (IdMask) {
    case EccedenzaIrpef:
        DisplayInfoMask(true, QStringLiteral("va indicata l’eventuale eccedenza Irpef fino a concorrenza della "
                                             "differenza tra i righi RQ2 e RQ3"));
        // The same limit that Calcolo applies, given to the field so that it holds while the user
        // types.
        SetMaskFloatRange(EccedenzaIrpef, 0, F(Imposta19) - F(Scomputo19));
        break;
    case NumeroRate:
        CaricaElencoCodici(IdMask, ElencoRate);
        break;
    case ColonnaISA2:
        SetMaskFloatRange(ColonnaISA2, 0, F(ColonnaISA1));
        break;
    default:
        break;
    }
    return 0;
}

// The two ISA columns go together: one without the other is refused.
int ControlloSalvataggio() {
    if (F(ColonnaISA1) > 0 && F(ColonnaISA2) == 0) {
        ViewMessaggioStr(QStringLiteral("RQ col.2 non compilata"), {}, mtInformation);
        return 2;
    }
    if (F(ColonnaISA1) == 0 && F(ColonnaISA2) > 0) {
        ViewMessaggioStr(QStringLiteral("RQ col.1 non compilata"), {}, mtInformation);
        return 2;
    }
    return 0;
}

TDescrittoreQuadro CreaQuadroRQ() {
    TDescrittoreQuadro q;
    q.IdRes = 23;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.4.1"), {28, 36}, 12}};
    q.NumeroDispatcher = 120;
    // Stato outlives the mask, so it is reset here to keep one return's figures from reaching the
    // next.
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.ControlloSalvataggio = ControlloSalvataggio;
    return q;
}

} // namespace
} // namespace LocaliQuadroRQ

const TDescrittoreQuadro& QuadroRQ() {
    using namespace LocaliQuadroRQ;
    static const TDescrittoreQuadro quadro = CreaQuadroRQ();
    return quadro;
}

bool ApriQuadroRQ() {
    return ApriQuadro(QuadroRQ());
}
