/*
 * Connects the section modules to the program's routine table, so that other code can open or
 * recompute a section without including its header. RegistraServiziQuadri fills the table with
 * plain functions, with small lambdas where the signatures differ, and with two entries that pick
 * the section by its IdRes. Those two look the id up through DescrittoreScritto and pass an id it
 * does not know to the routine registered before them. A section reached both by window and by id
 * therefore needs an open entry as well as a place in the lookup table.
 */
#include "sections/ServiziQuadri.h"

#include "program/Y317Servizi.h"
#include "sections/AdAliquotaMedia.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroAC.h"
#include "sections/QuadroCE.h"
#include "sections/QuadroCP.h"
#include "sections/QuadroCR.h"
#include "sections/QuadroDIVO.h"
#include "sections/QuadroFC.h"
#include "sections/QuadroFamiliari.h"
#include "sections/QuadroFrontespizio.h"
#include "sections/QuadroLM.h"
#include "sections/QuadroNR.h"
#include "sections/QuadroRC.h"
#include "sections/QuadroRD.h"
#include "sections/QuadroRE.h"
#include "sections/QuadroRF.h"
#include "sections/QuadroRG.h"
#include "sections/QuadroRH.h"
#include "sections/QuadroRL.h"
#include "sections/QuadroRM.h"
#include "sections/QuadroRP.h"
#include "sections/QuadroRPSezIII.h"
#include "sections/QuadroRPSezIV.h"
#include "sections/QuadroPerdite.h"
#include "sections/QuadroPrevidenza.h"
#include "sections/QuadroRQ.h"
#include "sections/QuadroRR.h"
#include "sections/QuadroRS.h"
#include "sections/QuadroRT.h"
#include "sections/QuadroRU.h"
#include "sections/QuadroRV.h"
#include "sections/QuadroRW.h"
#include "sections/QuadroRX.h"
#include "sections/QuadroTR.h"

namespace {

// The sections of this library that a path may write without their windows, as their windows open
// them; the ones the general recalculation computes whole (the frontispiece, RV, RX) are not here.
const TDescrittoreQuadro* DescrittoreScritto(int IdRes) {
    using TQuadro = const TDescrittoreQuadro& (*)();
    // The table holds functions, not descriptors, so listing a section here does not build its
    // descriptor; that is left to the call in the loop below.
    static const TQuadro Quadri[] = {
        QuadroAC,        QuadroACDettaglio,      QuadroCE,        QuadroCP,          QuadroCR,
        QuadroDI,        QuadroVO,               QuadroFC,        DescrittoreQuadroFamiliari,
        QuadroLM,        QuadroNR,               MascheraPerdite, QuadroPrevidenza,  QuadroRC,
        QuadroRD,        QuadroRE,               QuadroRF,        QuadroRG,          QuadroRH,
        QuadroRHSez2,    QuadroRHSez3,           DescrittoreQuadroRL, DescrittoreQuadroRM,
        DescrittoreQuadroRP, DescrittoreQuadroRPSezIII, DescrittoreQuadroRPSezIV, QuadroRQ,
        QuadroRRSez1,    QuadroRRSez2,           QuadroRS,        QuadroRT,          QuadroRU,
        QuadroRW,        QuadroTR,
    };
    // The first match wins, so two listed sections must not share an IdRes. The pointer handed out
    // stays good only if the function returns a lasting object, as QuadroTR does with its static
    // one.
    for (const TQuadro Quadro : Quadri)
        if (Quadro().IdRes == IdRes)
            return &Quadro();
    return nullptr;
}

} // namespace

void RegistraServiziQuadri() {
    TServiziProgramma& s = ServiziProgramma();
    // The capture copies the present entry before the assignment replaces it, which keeps the
    // earlier routine as the fallback. It must therefore be registered before this function runs;
    // one assigned later would replace the lambda instead of being chained.
    s.CalcolaQuadroScritto = [Altri = s.CalcolaQuadroScritto](int IdRes) {
        if (const TDescrittoreQuadro* Quadro = DescrittoreScritto(IdRes))
            return CalcolaQuadroScritto(*Quadro);
        // An unknown id with no earlier routine counts as success, since there is nothing to
        // compute.
        return !Altri || Altri(IdRes);
    };
    // Same chaining as above. For an unknown id with no earlier routine the result is true and
    // Letti keeps what the caller put in it.
    s.QuadriLettiDalCalcolo = [Altri = s.QuadriLettiDalCalcolo](int IdRes, QList<int>& Letti) {
        if (const TDescrittoreQuadro* Quadro = DescrittoreScritto(IdRes)) {
            Letti = Quadro->QuadriLetti;
            return true;
        }
        return !Altri || Altri(IdRes, Letti);
    };
    s.ApriMascheraFamiliari = ApriMascheraFamiliari;
    s.RicalcolaMascheraFamiliari = RicalcolaMascheraFamiliari;
    // Moves the function's return value into the out parameter that the entry expects; the result
    // is true whatever Mesi holds.
    s.CalcolaMesiOltre21Anni = [](const QString& CodiceFiscale, QString& Mesi) {
        Mesi = CalcolaMesiOltre21Anni(CodiceFiscale);
        return true;
    };
    s.ApriMascheraFrontespizio = ApriMascheraFrontespizio;
    s.RicalcolaMascheraFrontespizio = RicalcolaMascheraFrontespizio;
    // Splits the optional into a result and a list. Without a value the list is emptied and false
    // is returned, so an empty list with true means that no box disagrees.
    s.CaselleQuadriDiscordanti = [](const QString& CodFisc, QStringList& Discordanti) {
        const std::optional<QStringList> d = CaselleQuadriDiscordanti(CodFisc);
        Discordanti = d.value_or(QStringList{});
        return d.has_value();
    };
    // From here on the entries are plain assignments: an earlier routine in the same place is
    // replaced, not chained.
    s.ApriQuadroAC = ApriQuadroAC;
    s.ApriQuadroACDettaglio = ApriQuadroACDettaglio;
    s.ApriQuadroCE = ApriQuadroCE;
    s.ApriQuadroCR = ApriQuadroCR;
    s.ApriQuadroDI = ApriQuadroDI;
    s.ApriQuadroFC = ApriQuadroFC;
    s.ApriQuadroVO = ApriQuadroVO;
    s.ApriQuadroLM = ApriQuadroLM;
    s.ApriQuadroNR = ApriQuadroNR;
    s.ApriQuadroRC = ApriQuadroRC;
    s.ApriQuadroRD = ApriQuadroRD;
    s.ApriQuadroRE = ApriQuadroRE;
    s.ApriQuadroRF = ApriQuadroRF;
    s.ApriQuadroRG = ApriQuadroRG;
    s.ApriQuadroRH = ApriQuadroRH;
    s.ApriQuadroRHSez2 = ApriQuadroRHSez2;
    s.ApriQuadroRHSez3 = ApriQuadroRHSez3;
    s.ApriQuadroRL = ApriQuadroRL;
    s.ApriQuadroRM = ApriQuadroRM;
    s.ApriQuadroRP = ApriQuadroRP;
    s.RicalcolaQuadroRP = RicalcolaQuadroRP;
    s.ApriQuadroRPSezIII = ApriQuadroRPSezIII;
    s.RicalcolaQuadroRPSezIII = RicalcolaQuadroRPSezIII;
    s.ApriQuadroRPSezIV = ApriQuadroRPSezIV;
    s.ApriQuadroRQ = ApriQuadroRQ;
    s.ApriMascheraPerdite = ApriMascheraPerdite;
    s.ApriQuadroRRSez1 = ApriQuadroRRSez1;
    s.ApriQuadroRRSez2 = ApriQuadroRRSez2;
    s.ApriQuadroRS = ApriQuadroRS;
    s.ApriQuadroRT = ApriQuadroRT;
    s.ApriQuadroRU = ApriQuadroRU;
    // RV and RX are missing from the lookup table, so a request by id for them goes to the earlier
    // routine; these entries are their way in from here.
    s.ApriQuadroRV = ApriQuadroRV;
    s.RicalcolaQuadroRV = RicalcolaQuadroRV;
    s.ApriQuadroRX = ApriQuadroRX;
    s.RicalcolaQuadroRX = RicalcolaQuadroRX;
    s.ApriQuadroRW = ApriQuadroRW;
    s.ApriMascheraPrevidenzaComplementare = ApriMascheraPrevidenzaComplementare;
    s.ApriQuadroTR = ApriQuadroTR;
    s.ApriQuadroCP = ApriQuadroCP;
    // A variable of its own, not a member of the routine table.
    CalcoloAliquotaMedia = CalcolaAliquotaMedia;
}
