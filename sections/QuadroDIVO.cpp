/*
 * Drives two sections made mostly of pick lists, each with its own descriptor and entry routine.
 * For DI the tax codes come from a table selected by the program's model code, and CalcoloDI
 * lowers the credit where the amount of the period requires it. For VO the number of the box alone
 * decides the list, through VociVO, and a box of the exclusive group is refused while another one
 * is filled. The rules themselves are functions that do not touch the mask; the routines around
 * them read and write it.
 */
#include "sections/QuadroDIVO.h"

#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"

#include <algorithm>
#include <cmath>

namespace LocaliQuadroDIVO {
namespace {

// ---- DI ----

struct TCodiciModello {
    const char* Sigla;
    const char* Codici;
};

// Codes are separated by exactly one space, also where two literals join. CodiciTributoDI splits
// at every space, so a double or trailing one would put an empty item into the list.
constexpr TCodiciModello CodiciPerModello[] = {
    {"ZOV", "1121 1123 1127 1130 1242 1683 1684 1714 1792 1795 1811 1813 1816 1822 1842 1847 1856 1857 1858 1859 "
            "3801 3844 4001 4005 4040 4041 4043 4200 4722"},
    {"USC", "1709 2114 2003 1120 1121 1123 1126 1136 1811 1813 1817 1818 1819 1820 1821 1822 1823 1836 1837 1847 "
            "1857 1858 1859 2006 2015 2020 2025 2047 2729 1678 1130 1831"},
    {"USP", "1121 1123 1126 1130 1242 1811 1813 1821 1822 1823 1836 1837 1847 4005 1857 1858 1859 4043 4041"},
    {"ENC", "1709 1242 2114 2003 1121 1123 1811 1813 1847 1857 1858 1859 2006 2020 1130 1678 4041 4043"},
};

void CaricaElenco(int IdMask, const QStringList& Voci) {
    // The list is loaded at every entry to the field; without clearing it first the items would
    // pile up.
    ClearMaskItemsComboBox(IdMask);
    for (const QString& v : Voci)
        AddMaskItemComboBox(IdMask, v, {});
}

int GestioneCampoDI(int IdMask, int, TFaseCampo Fase) {
    if (Fase != fcIngresso)
        return 0;
    switch (IdMask) {
    case CampoDI::CodiceTributo:
        CaricaElenco(IdMask, CodiciTributoDI(PrgConf.AppInfo.Sigla));
        return 0;
    case CampoDI::Anno:
        CaricaElenco(IdMask, AnniDI());
        return 0;
    case CampoDI::NonRichiesto:
        // Under the other models the field is entered normally; only "ZOV" gets the message and
        // the 1 that refuses it.
        if (PrgConf.AppInfo.Sigla != QLatin1String("ZOV"))
            return 0;
        DisplayInfoMask(true, QStringLiteral("Il campo nel modello redditi persone fisiche non è richiesto"));
        return 1;
    default:
        return 0;
    }
}

void CalcoloDI() {
    const double credito = GetMaskFloat(CampoDI::Credito);
    const double corretto = CalcolaCreditoDI(credito, GetMaskFloat(CampoDI::Importo));
    // A credit that is not finite differs from the 0 returned for it, so it is replaced here as
    // well.
    if (corretto != credito)
        SetMaskFloat(CampoDI::Credito, corretto);
}

TDescrittoreQuadro CreaQuadroDI() {
    TDescrittoreQuadro q;
    q.IdRes = IdResDI;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.20"), {}, 0}};
    q.NumeroDispatcher = 121;
    q.Routine.GestioneCampo = GestioneCampoDI;
    q.Routine.Calcolo = CalcoloDI;
    return q;
}

// ---- VO ----

constexpr TCodiceElenco SoloOpzione[] = {{"O", "Opzione"}};
constexpr TCodiceElenco OpzioneRevoca[] = {{"O", "Opzione"}, {"R", "Revoca"}};
// The capital inside each label is its code: both words begin with the same letter, which
// therefore could not tell them apart.
constexpr TCodiceElenco RinunciaRevoca[] = {{"I", "rInuncia"}, {"E", "rEvoca"}};

// The boxes that take "O" or "R", as ranges of IdMask (inclusive) and steps.
struct TIntervalloVO {
    int Primo, Ultimo, Passo;
};
// A single box is a range with equal ends. No box here is also 1402 or in ConSoloOpzione, so the
// order of the tests in VociVO does not matter; a new box belongs in one place only.
constexpr TIntervalloVO ConOpzioneRevoca[] = {
    {1401, 1401, 1},   {1403, 1407, 1},   {1409, 1427, 1},   {1429, 1429, 1},   {1431, 1438, 1},
    {1440, 1441, 1},   {11403, 11403, 1}, {11426, 11440, 1}, {11442, 11442, 1}, {14311, 14311, 1},
    {41435, 41435, 1}, {51436, 51436, 1}, {61437, 61438, 1}, {22000, 22010, 2}, {22014, 22020, 2},
    {22024, 22054, 2}};
constexpr int ConSoloOpzione[] = {1400, 11410, 22056, 61440, 1428, 1430};

bool InIntervallo(const TIntervalloVO& I, int IdMask) {
    // With {22000, 22010, 2} the box 22004 belongs to the range, while 22005 leaves a remainder of
    // 1 and does not.
    return IdMask >= I.Primo && IdMask <= I.Ultimo && (IdMask - I.Primo) % I.Passo == 0;
}

// Another box of the three already filled.
bool AltroEsclusivoCompilato(int IdMask) {
    // The box being entered is left out of the search; otherwise a filled box would block itself
    // and could not be corrected or emptied.
    return std::ranges::any_of(CampoVO::Esclusivi, [IdMask](int Altro) {
        return Altro != IdMask && !GetMaskString(Altro).trimmed().isEmpty();
    });
}

int GestioneCampoVO(int IdMask, int, TFaseCampo Fase) {
    if (Fase != fcIngresso)
        return 0;
    if (std::ranges::find(CampoVO::Esclusivi, IdMask) != std::end(CampoVO::Esclusivi) &&
        AltroEsclusivoCompilato(IdMask))
        return 1;
    const std::span<const TCodiceElenco> voci = VociVO(IdMask);
    if (!voci.empty())
        CaricaElencoCodici(IdMask, voci);
    return 0;
}

TDescrittoreQuadro CreaQuadroVO() {
    TDescrittoreQuadro q;
    q.IdRes = IdResVO;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("23.3.9"), {}, 0}};
    q.NumeroDispatcher = 900;
    q.Routine.GestioneCampo = GestioneCampoVO;
    return q;
}

} // namespace
} // namespace LocaliQuadroDIVO

QStringList CodiciTributoDI(const QString& Sigla) {
    using namespace LocaliQuadroDIVO;
    for (const TCodiciModello& m : CodiciPerModello)
        if (Sigla == QLatin1String(m.Sigla))
            return QString::fromLatin1(m.Codici).split(u' ');
    return {};
}

QStringList AnniDI() {
    return {QStringLiteral("2018"), QStringLiteral("2019"), QStringLiteral("2020"), QStringLiteral("2021"),
            QStringLiteral("2022")};
}

double CalcolaCreditoDI(double Credito, double Importo) {
    const double credito = std::isfinite(Credito) ? Credito : 0;
    const double importo = std::isfinite(Importo) ? Importo : 0;
    // A credit of 500 with an amount of 300 becomes 300. With an amount of 0 or less there is no
    // cap and the 500 stays; an infinite amount, taken as 0, does not cap either.
    return importo > 0 && importo < credito ? importo : credito;
}

// The span views constant tables, so it stays valid after the call.
std::span<const TCodiceElenco> VociVO(int IdMask) {
    using namespace LocaliQuadroDIVO;
    if (IdMask == 1402)
        return RinunciaRevoca;
    if (std::ranges::find(ConSoloOpzione, IdMask) != std::end(ConSoloOpzione))
        return SoloOpzione;
    if (std::ranges::any_of(ConOpzioneRevoca, [IdMask](const TIntervalloVO& I) { return InIntervallo(I, IdMask); }))
        return OpzioneRevoca;
    return {};
}

const TDescrittoreQuadro& QuadroDI() {
    using namespace LocaliQuadroDIVO;
    static const TDescrittoreQuadro quadro = CreaQuadroDI();
    return quadro;
}

const TDescrittoreQuadro& QuadroVO() {
    using namespace LocaliQuadroDIVO;
    static const TDescrittoreQuadro quadro = CreaQuadroVO();
    return quadro;
}

bool ApriQuadroDI() {
    return ApriQuadro(QuadroDI());
}

bool ApriQuadroVO() {
    return ApriQuadro(QuadroVO());
}
