/*
 * Works out the deductible part of the complementary pension contributions and the part beyond the
 * year's limit. Calcolo reads the amounts and the position code from the mask, passes them to
 * CalcolaPrevidenza, which touches no mask, and writes back what changed. Ripresa supplies the
 * total income on which the 12 % share is taken. CreaQuadroPrevidenza ties these routines to the
 * descriptor that the opening function uses.
 */
#include "sections/QuadroPrevidenza.h"

#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>
#include <cmath>

namespace LocaliQuadroPrevidenza {
using namespace CampoPrevidenza;

namespace {

// The share of the total income that limits the deduction, unless 199 is filled.
constexpr double QuotaReddito = 0.12;

constexpr TCodiceElenco ElencoCodici[] = {
    {"1", "per i soggetti iscritti entro il 28 aprile 1993 alle forme pensionistiche complementari che risultano "
          "istituite alla data di entrata in vigore della legge n. 421 del 1992 (cosiddetti vecchi iscritti a "
          "vecchi fondi"},
    {"2", "per i soggetti iscritti alle forme pensionistiche per le quali è stato accertato lo squilibrio "
          "finanziario ed approvato il piano di riequilibrio da parte del Ministero del Lavoro e della Previdenza "
          "Sociale"},
    {"3", "per i soggetti per i quali non sia stato istituito un fondo di previdenza negoziale (ad esempio fondi "
          "pensione previsti da contratti collettivi nazionali di lavoro) o, sebbene istituito, non sia ancora "
          "operante dopo 2 anni. Indicare il codice 3 anche..."},
    {"4", "per i lavoratori dipendenti che in presenza di un fondo negoziale non hanno ritenuto di aderirvi, ovvero "
          "in caso di fondo negoziale istituito ma non operativo nel biennio"},
};

// Calcolo reads these from the mask and CalcolaPrevidenza clears their non-finite values. An input
// left out here would count as 0, because looking up a missing key adds it to the map with 0.
constexpr int Importi[] = {PrimiCinqueAnni, Versati, Esclusi, QuotaTFR, LimitePosizione, RedditoComplessivo,
                           RedditiLavoro, AltriRedditi, Limite, NelLimite, OltrePrimiCinqueAnni, Ulteriore,
                           AltriRedditiRiporto, TotaleRedditi, Deducibile, LimiteAnno, NelLimiteAnno, Eccedenza,
                           EccedenzaPrimiCinqueAnni};

// An empty code is treated like 3 and 4: the fixed limit applies, and twice the TFR share can cap
// 212.
bool CodiceOrdinario(int Codice) {
    return Codice == 0 || Codice == 3 || Codice == 4;
}

// The code of the position: 0 when empty, -1 when the text is not a number.
int CodicePosizione() {
    const QString testo = GetMaskString(Codice).trimmed();
    if (testo.isEmpty())
        return 0;
    bool numero = false;
    // Text such as "3a" becomes -1, which matches no case of CalcolaPrevidenza, so 209 keeps the
    // value read from the mask.
    const int codice = testo.toInt(&numero);
    return numero ? codice : -1;
}

void Ripresa() {
    ScriviImporto(RedditoComplessivo, recuperoN1_1_12());
}

void Calcolo() {
    TImportiPrevidenza prima;
    for (const int id : Importi)
        prima[id] = GetMaskFloat(id);
    const TImportiPrevidenza dopo =
        CalcolaPrevidenza(prima, CodicePosizione(), !GetMaskString(SenzaLimiteReddito).trimmed().isEmpty());
    // CalcolaPrevidenza works on a copy, so prima still holds the mask's values and unchanged
    // fields are not written again.
    for (const auto& [idMask, valore] : dopo)
        if (valore != prima[idMask])
            SetMaskFloat(idMask, valore);
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase != fcIngresso)
        return 0;
    if (IdMask == Codice)
        CaricaElencoCodici(IdMask, ElencoCodici);
    // Answering 1 locks the field. The range test relies on the computed amounts being numbered
    // consecutively from 208 to 219; 206 is locked because Ripresa supplies it.
    return IdMask == RedditoComplessivo || (IdMask >= AltriRedditi && IdMask <= EccedenzaPrimiCinqueAnni) ? 1 : 0;
}

TDescrittoreQuadro CreaQuadroPrevidenza() {
    TDescrittoreQuadro q;
    q.IdRes = IdResPrevidenza;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("5.4.8"), {11}, 10}};
    q.NumeroDispatcher = 412;
    q.PrePassi = RicalcolaRNPrima;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    return q;
}

} // namespace
} // namespace LocaliQuadroPrevidenza

TImportiPrevidenza CalcolaPrevidenza(TImportiPrevidenza V, int Codice, bool SenzaLimiteReddito) {
    using namespace LocaliQuadroPrevidenza;
    for (const int id : Importi)
        V[id] = std::isfinite(V[id]) ? V[id] : 0;
    // With an income of 30,000 and 600 in 203, p is 3,600 - 600 = 3,000. The floor keeps a large
    // 203 from giving a negative limit.
    const double p = std::max(V[RedditoComplessivo] * QuotaReddito - V[Esclusi], 0.0);
    const auto limite = [&](double Base) {
        const double l = std::max(Base - V[Esclusi], 0.0);
        return SenzaLimiteReddito ? l : std::min(l, p);
    };
    // Without this, 202 less 201 would be negative in the split below.
    if (V[PrimiCinqueAnni] > V[Versati])
        V[Versati] = V[PrimiCinqueAnni];
    V[AltriRedditi] = V[RedditoComplessivo] - V[RedditiLavoro];
    if (CodiceOrdinario(Codice))
        V[Limite] = limite(LimitePrevidenza);
    else if (Codice == 1)
        V[Limite] = limite(V[LimitePosizione] >= LimitePrevidenza ? V[LimitePosizione] : LimitePrevidenza);
    else if (Codice == 2)
        V[Limite] = V[Versati];
    // Continuing with p = 3,000, an empty code, 4,000 paid and 1,500 in 201: 209 is 3,000, 210 is
    // 3,000 and 211 is min(2,500, 3,000) = 2,500.
    V[NelLimite] = std::min(V[Versati], V[Limite]);
    V[OltrePrimiCinqueAnni] = std::min(V[Versati] - V[PrimiCinqueAnni], V[NelLimite]);
    // Earned income is the starting cap. A TFR share of 1,500 lowers it to 3,000 before 203 is
    // subtracted, while code 4 with no share allows nothing.
    double ulteriore = V[RedditiLavoro] - V[Esclusi];
    if (V[QuotaTFR] > 0 && CodiceOrdinario(Codice))
        ulteriore = std::min(V[RedditiLavoro], 2 * V[QuotaTFR]) - V[Esclusi];
    else if (V[QuotaTFR] == 0 && Codice == 4)
        ulteriore = 0;
    V[Ulteriore] = std::max(ulteriore, 0.0);
    V[AltriRedditiRiporto] = V[AltriRedditi];
    V[TotaleRedditi] = V[AltriRedditiRiporto] + V[Ulteriore];
    V[Deducibile] = SenzaLimiteReddito ? std::min(V[NelLimite], V[RedditoComplessivo])
                                       : std::min(V[OltrePrimiCinqueAnni], V[TotaleRedditi]);
    // The income share p applies here even when 199 is filled, unlike in 209.
    V[LimiteAnno] = std::min(std::max(LimitePrevidenza - V[Esclusi], 0.0), p);
    V[NelLimiteAnno] = std::min(V[NelLimite], V[LimiteAnno]);
    // In the example 217 is 3,000 and 215 is 2,500, if 214 is no lower, so 500 is in excess and
    // all of it falls within the 1,500 of 201.
    V[Eccedenza] = std::max(V[NelLimiteAnno] - V[Deducibile], 0.0);
    V[EccedenzaPrimiCinqueAnni] = std::min(V[Eccedenza], V[PrimiCinqueAnni]);
    return V;
}

const TDescrittoreQuadro& QuadroPrevidenza() {
    using namespace LocaliQuadroPrevidenza;
    static const TDescrittoreQuadro quadro = CreaQuadroPrevidenza();
    return quadro;
}

bool ApriMascheraPrevidenzaComplementare() {
    return ApriQuadro(QuadroPrevidenza());
}
