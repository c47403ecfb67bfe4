/*
 * Works out the foreign tax credit from the amounts in the mask and brings in figures already held
 * elsewhere in the return. Calcolo copies the listed fields into a map, CalcolaCE caps and
 * computes on its own copy, and only the changed values go back to the mask. The lines of both
 * parts are computed before the totals, which read their results. GestioneCampo answers the field
 * events: it loads pick lists, limits entry and starts the retrieval of a year's figures. The
 * descriptor hands these routines to the section engine.
 */
#include "sections/QuadroCE.h"

#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "sections/QuadroCR.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>
#include <cmath>

namespace LocaliQuadroCE {
using namespace CampoCE;

namespace {

// The mask field with the element number, compared with column key2 to leave the current element
// out of the stored sums.
constexpr int Elemento = 15;
constexpr int OperatoreDiverso = 1;
// The first bound is the later year: the range is passed from 2024 down to 2011.
const QString PrimoAnno = QStringLiteral("2024");
const QString UltimoAnno = QStringLiteral("2011");
// The fields whose pick list is the years.
constexpr int CampiAnno[] = {102, 202, 302, 602, 702, 802, Anno4, Anno5};
// The coded purpose of a line.
constexpr int CampiFinalita[] = {1113, 1213, 1313, 1613, 1713, 1813};
constexpr TCodiceElenco ElencoFinalita[] = {
    {"1", "se il rigo è compilato ai fini della determinazione del credito d’imposta indiretto"},
    {"2", "se il rigo è compilato ai fini della determinazione di entrambi i crediti (credito d’imposta ex art. "
          "165, comma 1, del TUIR e credito d’imposta indiretto)."},
};
// Each detail check field, its nine amounts and the amount that goes with it empty.
struct TDettaglio {
    // A filled check field goes with Alternativo, an empty one with the nine amounts starting at
    // Primo; GestioneCampo keeps the two sides exclusive.
    int Controllo;
    int Primo;
    int Alternativo;
};
constexpr TDettaglio Dettagli[] = {{Dettaglio1, 1200, 1605}, {Dettaglio2, 2200, 2605}};

template <std::size_t N>
bool Contiene(const int (&Elenco)[N], int IdMask) {
    return std::find(std::begin(Elenco), std::end(Elenco), IdMask) != std::end(Elenco);
}

// Indexing the map creates a missing field with value 0, so absent amounts count as 0; this is
// also why V cannot be const.
double Somma(TValoriCE& V, int Primo, int Quanti) {
    double s = 0;
    for (int i = 0; i < Quanti; ++i)
        s += V[Primo + i];
    return s;
}

// The caps come before the values that use them. With field 3 at 10000, 4 at 3000, 5 at 40000, 6
// at 10000, and 8 and 9 at 400, field 10 is 10000 * 0.25 = 2500 and field 11 is min(3000, 2500 -
// 400) = 2100; with 500 already used, the rest is 1600.
void CalcolaRigoPrimaSezione(TValoriCE& V, int k) {
    const auto c = [k](int n) { return Rigo(k, n); };
    V[c(10)] = 0;
    V[c(6)] = std::min(V[c(6)], V[c(5)]);
    // Without a positive field 5 the share stays at the 0 set above, which avoids the division and
    // drops the old value. The ratio stops at 1, so the share cannot exceed field 6.
    if (V[c(5)] > 0)
        V[c(10)] = RoundAmount(0, V[c(6)] * std::min(V[c(3)] / V[c(5)], 1.0));
    V[c(7)] = std::min(V[c(7)], V[c(5)]);
    V[c(9)] = std::min(V[c(9)], V[c(8)]);
    V[c(11)] = std::max(std::min(V[c(4)], V[c(10)] - V[c(9)]), 0.0);
    V[Residuo(k)] = std::max(V[c(11)] - V[Utilizzato(k)], 0.0);
    V[c(12)] = std::min(V[c(12)], V[c(4)]);
}

void CalcolaRigoSecondaSezione(TValoriCE& V, int b) {
    // References into a std::map stay valid when later lookups insert other keys, so b8 and b9 can
    // be held across them.
    double& b8 = V[b + 8];
    double& b9 = V[b + 9];
    b8 = 0;
    b9 = 0;
    const double b3 = V[b + 3], b4 = V[b + 4], b5 = V[b + 5], b6 = V[b + 6], b7 = V[b + 7];
    if (b3 >= 0 && b5 > 0) {
        // With b3 20000, b5 50000 and b7 10000 the share b7 * r is 4000. If b4 is 3000, b8 is 1000
        // and b9 equals b6; if b4 is 5000 and b6 is 500, b8 is 0 and b9 is 1500.
        const double r = std::min(1.0, b3 / b5);
        b8 = std::max(b7 * r - b4, 0.0);
        b9 = b4 - b7 * r > 0 ? RoundAmount(0, b6 + b4 - b7 * r) : b6;
    } else if (b3 < 0) {
        if (b5 > 0)
            b8 = b3 / b5 * b7;
        b9 = b4;
    }
    // A negative b8 arises only from a negative b3: -10000 over 50000 on a b7 of 10000 gives
    // -2000, which goes to field 14 with its sign and without the comparison below.
    if (b8 < 0) {
        V[b + 14] = b8;
        return;
    }
    // The difference lands on one side only. With b8 at 1000, a field 11 of 600 gives 400 in field
    // 14 and 0 in 16; a field 11 of 1500 gives 0 and 500. Field 16 later reduces the total credit.
    const double w = b8 - V[b + 11];
    V[b + 14] = w > 0 ? w : 0;
    V[b + 16] = w > 0 ? 0 : -w;
}

// ---- Mask ----

void Init() {
    for (int k = 1; k <= 3; ++k)
        AddMaskEditButton(Rigo(k, 6), TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa"));
}

// The amount fields of the calcolo.
const QList<int>& CampiCalcolo() {
    // Built once. Every amount CalcolaCE reads or writes has to be listed: an input left out would
    // count as 0, and a result left out would be compared with 0 instead of the field's content.
    static const QList<int> campi = [] {
        QList<int> c;
        for (int k = 1; k <= 3; ++k) {
            for (int n = 3; n <= 12; ++n)
                c << Rigo(k, n);
            c << Utilizzato(k) << Residuo(k);
        }
        for (const int b : {600, 700, 800})
            for (int n = 3; n <= 16; ++n)
                c << b + n;
        for (const int base : {1200, 1300, 2200, 2300})
            for (int i = 0; i < 9; ++i)
                c << base + i;
        c << 404 << 504 << 904 << 1004 << 1601 << 1602 << 1603 << 2601 << 2602 << 2603 << TotaleCE4CE5
          << TotaleAltri << TotaleSezioneII << CreditoTotale;
        return c;
    }();
    return campi;
}

void Calcolo() {
    TValoriCE v;
    for (const int id : CampiCalcolo())
        v[id] = GetMaskFloat(id);
    const TValoriCE r = CalcolaCE(v);
    // The result also holds inputs that were capped, such as field 6 of a line, so a typed value
    // above its limit is replaced in the mask.
    for (const auto& [idMask, valore] : r)
        if (valore != v[idMask])
            SetMaskFloat(idMask, valore);
    // Field 3 is mandatory only while the line has a year; text that is not a number converts to 0
    // and lifts the obligation.
    for (int k = 1; k <= 3; ++k)
        SetMaskObbligatorio({Rigo(k, 3)}, GetMaskString(Rigo(k, 2)).trimmed().toInt() > 0);
}

void RiprendiIrpef(int k) {
    // A figure still at -1 after the call leaves its field untouched, so what the user typed is
    // kept.
    double x = -1, y = -1, z = -1;
    recuperavaloriirpef(GetMaskString(Rigo(k, 2)).trimmed(), x, y, z);
    const std::pair<int, double> valori[] = {{Rigo(k, 5), x}, {Rigo(k, 6), y}, {Rigo(k, 7), z}};
    for (const auto& [idMask, valore] : valori)
        if (valore != -1)
            SetMaskFloat(idMask, valore);
}

// Fills the two fields after the year, 402 and 403 for year field 401. With c07 at 5000 and s08 at
// 1200 the second gets 3800; it never goes below 0.
void RiprendiAnno(int IdMask) {
    double s11 = 0, c07 = 0, s08 = 0;
    RecuperaDaSezioneUno(GetMaskString(IdMask).trimmed(), s11, c07, s08);
    SetMaskFloat(IdMask + 1, s11);
    SetMaskFloat(IdMask + 2, std::max(c07 - s08, 0.0));
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (Fase == fcIngresso) {
        if (Contiene(CampiAnno, IdMask))
            CaricaComboIntervallo(IdMask, PrimoAnno, UltimoAnno);
        else if (Contiene(CampiFinalita, IdMask))
            CaricaElencoCodici(IdMask, ElencoFinalita);
        else if (IdMask == 104 || IdMask == 204 || IdMask == 304)
            SetMaskFloatRange(IdMask, 0, CalcolaImposta43(GetMaskFloat(IdMask - 1)));
        // On entry the result is 1 for the side the check field rules out and 0 for the other, so
        // the answer follows the check's current content.
        for (const TDettaglio& d : Dettagli) {
            const bool controllato = !GetMaskString(d.Controllo).trimmed().isEmpty();
            if (IdMask >= d.Primo && IdMask < d.Primo + 9)
                return controllato ? 1 : 0;
            if (IdMask == d.Alternativo)
                return controllato ? 0 : 1;
        }
        return 0;
    }
    if (Fase == fcUscita && (IdMask == Anno4 || IdMask == Anno5))
        RiprendiAnno(IdMask);
    else if (Fase == fcBottone && (IdMask == 106 || IdMask == 206 || IdMask == 306))
        RiprendiIrpef(IdMask / 100);
    else if (Fase == fcClick)
        for (const TDettaglio& d : Dettagli)
            if (IdMask == d.Controllo) {
                // The click clears the side that no longer applies, so its old amounts do not stay
                // in the totals.
                if (!GetMaskString(d.Controllo).trimmed().isEmpty())
                    for (int i = 0; i < 9; ++i)
                        SetMaskFloat(d.Primo + i, 0);
                else
                    SetMaskFloat(d.Alternativo, 0);
            }
    return 0;
}

TDescrittoreQuadro CreaQuadroCE() {
    TDescrittoreQuadro q;
    q.IdRes = IdResCE;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("22.2.25"), {19}, 12}};
    q.NumeroDispatcher = 405;
    q.Routine.Init = Init;
    q.Routine.GestioneCampo = GestioneCampo;
    q.Routine.Calcolo = Calcolo;
    return q;
}

} // namespace
} // namespace LocaliQuadroCE

TValoriCE CalcolaCE(const TValoriCE& Valori) {
    using namespace LocaliQuadroCE;
    TValoriCE v = Valori;
    // This comes first because a single NaN or infinity would spread through the sums into the
    // final credit.
    for (auto& [idMask, valore] : v)
        valore = ImportoFinito(valore);
    for (int k = 1; k <= 3; ++k)
        CalcolaRigoPrimaSezione(v, k);
    for (const int b : {600, 700, 800})
        CalcolaRigoSecondaSezione(v, b);
    v[TotaleCE4CE5] = v[404] + v[504];
    v[TotaleAltri] = v[904] + v[1004] + v[1603] + v[2603];
    v[TotaleSezioneII] = v[616] + v[716] + v[816];
    v[1601] = Somma(v, 1200, 9);
    v[1602] = Somma(v, 1300, 9);
    v[2601] = Somma(v, 2200, 9);
    v[2602] = Somma(v, 2300, 9);
    // There is no floor at 0: 500 and 400 less 250 give 650, but a larger third total makes the
    // credit negative.
    v[CreditoTotale] = v[TotaleCE4CE5] + v[TotaleAltri] - v[TotaleSezioneII];
    return v;
}

bool RecuperaDaSezioneUno(const QString& Anno, double& S11, double& C07, double& S08) {
    using namespace LocaliQuadroCE;
    S11 = C07 = S08 = 0;
    try {
        QStringList espressioni;
        const auto colonna = [](int k, int n) -> QString {
            return QStringLiteral("ce") + QString::number(k).rightJustified(3, u'0') +
                   QString::number(n).rightJustified(3, u'0');
        };
        for (int k = 1; k <= 3; ++k)
            for (const int n : {11, 7, 8})
                espressioni << QStringLiteral("case when ") + colonna(k, 2) + QStringLiteral(" = ") + Letterale(Anno) +
                                   QStringLiteral(" then ") + colonna(k, n) + QStringLiteral(" else 0 end");
        QList<double> s;
        // The current element is left out because its lines are read from the mask afterwards;
        // including it would count them twice and use stored values instead of those on screen.
        const bool letto = SommeDichiarazione(
            IdResCE, espressioni, s, SQLConfrontoInt(QStringLiteral("key2"), OperatoreDiverso, GetMaskInteger(Elemento)));
        if (!letto)
            return false;
        // Fields 11 and 8 add up over the lines, while C07 keeps the first non-zero value, as it
        // is one figure for the year and not a share of it.
        for (int k = 0; k < 3; ++k) {
            S11 += s[k * 3];
            if (C07 == 0)
                C07 = s[k * 3 + 1];
            S08 += s[k * 3 + 2];
        }
        for (int k = 1; k <= 3; ++k) {
            // The year is compared as text and only the mask side is trimmed here, so callers pass
            // it already trimmed.
            if (GetMaskString(Rigo(k, 2)).trimmed() != Anno)
                continue;
            S11 += GetMaskFloat(Rigo(k, 11));
            if (C07 == 0)
                C07 = GetMaskFloat(Rigo(k, 7));
            S08 += GetMaskFloat(Rigo(k, 8));
        }
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RecuperaDaSezioneUno"), {QStringLiteral("Anno: ") + Anno});
        return false;
    }
}

const TDescrittoreQuadro& QuadroCE() {
    using namespace LocaliQuadroCE;
    // Built at the first call and shared from then on, so the returned reference stays valid until
    // the program ends.
    static const TDescrittoreQuadro quadro = CreaQuadroCE();
    return quadro;
}

bool ApriQuadroCE() {
    return ApriQuadro(QuadroCE());
}
