#include "sections/QuadroRP.h"

#include "database/definizioni/LibResUtils.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"

using namespace CampiRP;

namespace {

constexpr int IdResRP = 11;
const QString Sigla730 = QStringLiteral("730");

bool Modello730() {
    return PrgConf.AppInfo.Sigla == Sigla730;
}

// RN's five amounts as the last recompute passed them, and the return they were passed for: they
// hold for that return only, never for another one opened afterwards.
struct TValoriRN {
    QString Dichiarazione;
    double A = 0, B = 0, C = 0, D = 0, E = 0;
};
TValoriRN ValoriRN;

void Init() {
    // An element is never duplicated: its lists and its key belong to it alone.
    AbilitaBottoniMaskForm({7}, false);
    SetStatoSezioni({3, 4}, csCompressa, vsVisibile, tsTitoloVisibile);
    if (!Modello730())
        SetStatoSezioni({8}, csCompressa, vsNascosta, tsTitoloVisibile);
    SetMaskVisible({ChiaveDistinte}, false);
}

// Every model code but "730" reads the section's own layout.
bool ImpostaLayout() {
    if (!Modello730())
        SetFileMSKRes(IdResRP, FileMSKQuadroRP);
    return true;
}

TDescrittoreQuadro CreaDescrittore(bool Ricalcolo) {
    TDescrittoreQuadro d;
    d.IdRes = IdResRP;
    d.Varianti = {{QStringLiteral("ZOV"), QString::fromLatin1(Ricalcolo ? "23.3.24" : "25.4.9"), {19}, 10},
                  {Sigla730, QStringLiteral("17.1.22"), {13}, 6}};
    d.NumeroDispatcher = 109;
    d.PrePassi = ImpostaLayout;
    d.RicalcoloConVersione = true;
    d.Routine.Init = Init;
    return d;
}

const TDescrittoreQuadro& DescrittoreRicalcolo() {
    static const TDescrittoreQuadro d = CreaDescrittore(true);
    return d;
}

} // namespace

const TDescrittoreQuadro& DescrittoreQuadroRP() {
    static const TDescrittoreQuadro d = CreaDescrittore(false);
    return d;
}

bool ApriQuadroRP() {
    return ApriQuadro(DescrittoreQuadroRP());
}

bool RicalcolaQuadroRP(double A, double B, double C, double D, double E) {
    ValoriRN = {PrgConf.CurrDich.CodFiscEsteso, A, B, C, D, E};
    return ImpostaLayout() && RicalcolaQuadro(DescrittoreRicalcolo());
}
