/*
 * Works out section RD's income: quantities typed in the mask are multiplied by fixed
 * coefficients, the two groups are totalled and compared, then proportional and flat-rate items,
 * the family share, the partial regime and earlier losses follow in one pass. The mask fields
 * carry the intermediate results, so later steps of Calcolo read what earlier ones wrote and their
 * order matters. Ripresa brings in the losses and leaves the abatement in Stato for Calcolo.
 * CreaQuadroRD hands these routines to the section framework, which opens or recomputes the
 * section through the descriptor of QuadroRD.
 */
#include "sections/QuadroRD.h"

#include "computation/y317CalcoloCampione.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibListeRFRG.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace LocaliQuadroRD {
using namespace CampiRD;

namespace {


// Quantita and Valore are IdMask numbers, not amounts: with 10 in field 1612, the row {1612, 1613,
// 56.389} puts 563.89 in field 1613. A row added to either table is both valued by ValutaGruppo
// and treated as calculated by CampoCalcolato.
struct TQuantita {
    int Quantita;
    int Valore;
    double Coefficiente;
};

// The first group: six quantities valued by their coefficients.
constexpr TQuantita PrimoGruppo[] = {
    {1612, 1613, 56.389}, {1616, 1617, 32.222}, {1620, 1621, 37.593},
    {1624, 1625, 13.426}, {1628, 1629, 11.934}, {1632, 1633, 1},
};

// The second group: 41 quantities by their per-unit amounts.
constexpr TQuantita SecondoGruppoQuantita[] = {
    {1637, 1638, 1750},  {1639, 1640, 1050},  {1641, 1642, 600},  {1643, 1644, 250},   {1645, 1646, 700},
    {1647, 1648, 20},    {1649, 1650, 200},   {1651, 1652, 300},  {1653, 1654, 29.5},  {1655, 1656, 18.5},
    {1657, 1658, 3.5},   {1659, 1660, 2.375}, {1661, 1662, 1},    {1663, 1664, 48},    {1665, 1666, 8.5},
    {1667, 1668, 20},    {1669, 1670, 32},    {1671, 1672, 10},   {1673, 1674, 14.5},  {1675, 1676, 3},
    {1678, 1679, 9.5},   {1680, 1681, 3},     {1682, 1683, 9.5},  {1684, 1685, 1},     {1686, 1687, 21.5},
    {1688, 1689, 3.375}, {1690, 1691, 25},    {1692, 1693, 115},  {1694, 1695, 230},   {1696, 1697, 36.5},
    {1698, 1699, 320},   {1700, 1701, 200},   {1702, 1703, 250},  {1704, 1705, 125},   {1706, 1707, 1300},
    {1708, 1709, 500},   {1710, 1711, 200},   {1712, 1713, 200},  {1714, 1715, 175},   {1716, 1717, 125},
    {1718, 1719, 240},
};

// The losses of previous years that RD's income absorbs.
const QStringList ColonnePerdite = {"util_d_02",  "util_d_03",  "util_d_04",  "util_d_05",  "util_d_06",
                                    "util_d_07",  "util_d_xx",  "xxutil_d_2", "xxutil_d_3", "xxutil_d_4",
                                    "xxutil_d_5", "xxutil_d_6", "xxutil_d_7", "xxutil_d_x"};

// What the ripresa finds for the calcolo: the Campione d'Italia abatement of RD. In manual
// calculation no ripresa runs and the calcolo uses the value found when this mask started.
struct TStatoRD {
    double Abbattimento = 0;
} Stato;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}

bool CampoCalcolato(int IdMask) {
    // Built at the first call and kept. The value fields are taken from the two tables, so they
    // need no listing by hand.
    static const QList<int> calcolati = [] {
        QList<int> c = {TotaleQuoteFamiliari, QuotaTitolare, TotalePrimoGruppo, TotaleSecondoGruppo, SecondoGruppo,
                        PrimoGruppoConvertito, Differenza, RedditoConvertito, Perdite};
        for (const TQuantita& q : PrimoGruppo)
            c << q.Valore;
        for (const TQuantita& q : SecondoGruppoQuantita)
            c << q.Valore;
        return c;
    }();
    return calcolati.contains(IdMask);
}

// AUdati is read only after the lookup has answered true; otherwise the activity field keeps what
// it holds.
void Setup() {
    if (GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale))
        SetMaskString(Attivita, AUdati.Cod_attivita);
}

// The losses of the return's own row (never another return's of the same person); 0 without a
// row, when the table cannot be read, and for a negative total.
double PerditePregresse() {
    double totale = 0;
    SommaPerditeDichiarazione(ColonnePerdite, totale);
    return std::max(totale, 0.0);
}

// Writes the full total of the losses again, replacing a figure that Calcolo may have lowered to
// fit the income.
void Ripresa() {
    Stato.Abbattimento = AbbattimentoReddito(QStringLiteral("12"));
    ScriviImporto(Perdite, PerditePregresse());
}

// Values the group's quantities and answers the total of the stored values.
double ValutaGruppo(std::span<const TQuantita> Gruppo) {
    double totale = 0;
    for (const TQuantita& q : Gruppo)
        totale += ScriviImporto(q.Valore, F(q.Quantita) * q.Coefficiente);
    return totale;
}

// A proportional item: the amount beyond twice the quantity, valued in proportion.
void CalcolaProporzionale(int Importo, int Quantita, int Eccedenza, int Valore, int Reddito, bool MaiNegativa) {
    // With amount 50, quantity 20 and value 300 the excess is 50 - 40 = 10 and the income 300 * 10
    // / 20 = 150. With amount 30 the excess is -10 and the income -150, or both are 0 when
    // MaiNegativa is set.
    const double eccedenza = F(Importo) - 2 * F(Quantita);
    ScriviImporto(Eccedenza, MaiNegativa ? std::max(eccedenza, 0.0) : eccedenza);
    // The excess is read back from its field, so the floor applied above counts here too. A
    // quantity of 0 gives 0 instead of a division by zero.
    ScriviImporto(Reddito, F(Quantita) > 0 ? F(Valore) * F(Eccedenza) / F(Quantita) : 0);
}

void Calcolo() {
    ScriviImporto(TotaleQuoteFamiliari, F(QuotaFamiliare1) + F(QuotaFamiliare2) + F(QuotaFamiliare3) + F(QuotaFamiliare4));
    // Percentages: family shares of 30 and 10 leave the holder 60.
    ScriviImporto(QuotaTitolare, 100 - F(TotaleQuoteFamiliari));
    ScriviImporto(TotalePrimoGruppo, ValutaGruppo(PrimoGruppo));
    ScriviImporto(TotaleSecondoGruppo, ValutaGruppo(SecondoGruppoQuantita));
    ScriviImporto(SecondoGruppo, F(TotaleSecondoGruppo));
    // The factor is about 4.242, so a first group of 1,000 becomes about 4,242 before it is
    // compared with the second.
    ScriviImporto(PrimoGruppoConvertito, F(TotalePrimoGruppo) * 219.08 / 51.64569);
    // A second group of 10,000 against 4,242 leaves 5,758; a second group smaller than the
    // converted first leaves 0.
    ScriviImporto(Differenza, std::max(F(SecondoGruppo) - F(PrimoGruppoConvertito), 0.0));
    const bool ridotto = GetMaskString(CoefficienteRidotto) == QLatin1String("X");
    // The reduced coefficient is exactly half the full one: a difference of 10,000 gives 585.32,
    // or 292.66 with the X.
    ScriviImporto(RedditoConvertito, F(Differenza) * (ridotto ? 0.029266 : 0.058532));
    CalcolaProporzionale(ImportoProporzionale, QuantitaProporzionale, EccedenzaProporzionale, ValoreProporzionale,
                         RedditoProporzionale, false);
    CalcolaProporzionale(ImportoProporzionale2, QuantitaProporzionale2, EccedenzaProporzionale2, ValoreProporzionale2,
                         RedditoProporzionale2, true);
    ScriviImporto(TotaleForfetario, F(Forfetario25b) * 0.25 + F(Forfetario15) * 0.15 + F(Forfetario25) * 0.25 +
                                        F(Forfetario5) * 0.05 + F(Forfetario25c) * 0.25 + F(Forfetario25d) * 0.25 +
                                        F(Forfetario25e) * 0.25);
    ScriviImporto(Totale, F(RedditoConvertito) + F(RedditoProporzionale) + F(RedditoProporzionale2) +
                              F(TotaleForfetario));
    ScriviImporto(TotaleNetto, F(Totale) + F(AltriImporti) - Stato.Abbattimento);
    // A net of 1,000 with 40 % for the family gives 400 and 600; a net of -1,000 gives the family
    // 0 and leaves the whole loss to the holder. Taking the holder's part by difference keeps the
    // two adding up to the net.
    ScriviImporto(RedditoFamiliari, std::max(CalcolaPercentuale(F(TotaleNetto), F(TotaleQuoteFamiliari)), 0.0));
    ScriviImporto(RedditoTitolare, F(TotaleNetto) - F(RedditoFamiliari));
    const QString regime = GetMaskString(RegimeParziale);
    // Applied after the family's part is taken out, so the holder's part alone is reduced; an
    // empty code leaves it whole.
    if (!regime.isEmpty())
        ScriviImporto(RedditoTitolare, F(RedditoTitolare) * CoefficienteRiduzioneReddito(regime));
    // Only a notice, no field changes. It comes before the next test because that one may lower
    // Perdite.
    if (F(PerditeAnniPrecedenti1) + F(PerditeAnniPrecedenti2) > F(Perdite))
        ViewMessaggio({QStringLiteral("Le perdite indicate nei di cui anni"),
                       QStringLiteral("precedenti è superiore a quello utilizzabile")},
                      {}, mtInformation);
    // Income of 1,000 against losses of 1,500: Perdite drops to 1,000 and the net income below
    // becomes 0.
    if (F(RedditoTitolare) < F(Perdite)) {
        ViewMessaggio({QStringLiteral("Verificare il prospetto perdite in quanto la perdita"),
                       QStringLiteral("indicata è superiore a quello utilizzabile")},
                      {}, mtInformation);
        ScriviImporto(Perdite, F(RedditoTitolare));
    }
    ScriviImporto(RedditoNetto, F(RedditoTitolare) - F(Perdite));
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase != fcIngresso)
        return 0;
    if (CampoCalcolato(IdMask))
        return 1;
    switch (IdMask) {
    case QuotaFamiliare1:
    case QuotaFamiliare2:
    case QuotaFamiliare3:
    case QuotaFamiliare4:
        // The total is the one the last Calcolo stored, so shares that pass the limit are reported
        // at the next entry into one of these four fields. Exactly 49 raises nothing, and the
        // answer is 0 either way.
        if (F(TotaleQuoteFamiliari) > 49)
            AvvisoLimiteQuoteFamiliari(mtError);
        break;
    case RegimeParziale:
        CaricaElencoCodici(IdMask, ListaRiduzioneReddito);
        break;
    default:
        break;
    }
    return 0;
}

TDescrittoreQuadro CreaQuadroRD() {
    TDescrittoreQuadro q;
    q.IdRes = 30;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.3.26"), {19}, 12}};
    q.NumeroDispatcher = 113;
    // Puts the abatement back to 0, so that a figure found for one return is not left for the
    // next.
    q.AzzeraStato = [] { Stato = {}; };
    q.Routine.Setup = Setup;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.GestioneCampo = GestioneCampo;
    return q;
}

} // namespace
} // namespace LocaliQuadroRD

const TDescrittoreQuadro& QuadroRD() {
    using namespace LocaliQuadroRD;
    // Built at the first call and kept until the program ends, so the reference stays valid and
    // opening and recomputing share one descriptor.
    static const TDescrittoreQuadro quadro = CreaQuadroRD();
    return quadro;
}

bool ApriQuadroRD() {
    return ApriQuadro(QuadroRD());
}

bool RicalcolaQuadroRD() {
    return RicalcolaQuadro(QuadroRD());
}
