/*
 * Derives the balance of each tax line from sums stored by other sections, then splits each credit
 * between refund and offset. The table Righi drives both halves: the ripresa reads the columns it
 * names and fills the due and credit fields, and the recompute walks the same lines to cap refunds
 * and work out offsets. Ripresa and Calcolo only move values between mask or database and the
 * plain functions RipresaRX and CalcolaRX, which hold the arithmetic. The descriptor hands these
 * routines to the section framework, and LetturaFallita carries a failed read from the ripresa
 * back to RicalcolaQuadroRX.
 */
#include "sections/QuadroRX.h"

#include "computation/Y317RN.h"
#include "database/sessione/LibDB.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "framework/LibImporti.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>

namespace LocaliQuadroRX {
using namespace CampoRX;

namespace {

// One entry per line, and the reading, the ripresa and the recompute all loop over it, so a new
// line needs no code of its own. A field number of 0 means the line lacks that field; Credito and
// Rimborso must be real fields, because RegolaRigo uses them without a test. Termini holds up to
// seven terms, and the slots left out default to frNessuna, which the loops skip. A trailing -1
// makes the term count as a subtraction.
constexpr TRigoRX Righi[] = {
    {1, 103, 104, 105, 106, 107, true,
     {{frRN, "n40"}, {frRN, "n40_1_14", -1}, {frRN, "n41_2", -1}, {frRQ, "q4"}}, "4001"},
    {2, 108, 109, 110, 111, 112, true, {{frRV, "v7"}, {frRV, "v8", -1}}, "3801"},
    {3, 113, 114, 115, 116, 117, true, {{frRV, "v15"}, {frRV, "v16", -1}}, "3844"},
    {4, 118, 119, 120, 121, 122, true, {{frDebiti, "rb011011"}, {frDebiti, "rb011012", -1}}, "1842"},
    {5, 123, 124, 0, 125, 126, false, {{frRC, "rc004010"}}},
    {6, 127, 128, 0, 129, 130, false, {{frRC, "rc016010_24"}}},
    {7, 131, 132, 0, 133, 134, false, {{frX7, ""}}},
    {8, 135, 136, 0, 137, 0, false, {{frRM, "rm032003"}}},
    {9, 138, 139, 0, 140, 0, false, {{frRM, "rm033002"}}},
    {10, 141, 142, 0, 143, 144, false, {{frRM, "rm091038"}}},
    {11, 145, 146, 0, 147, 0, false, {{frRM, "rm038004"}}},
    {12, 148, 149, 0, 150, 151, false, {{frRM, "rm021003"}, {frRM, "rm091020"}, {frRM, "rm091036"}}},
    {13, 152, 153, 0, 154, 155, false, {{frRM, "rm039006"}}},
    {14, 156, 157, 0, 158, 159, false, {{frRM, "rm034005"}}},
    {15, 160, 161, 162, 163, 164, true, {{frRM, "rm062005"}, {frRM, "rm062006", -1}}, "4722"},
    {16, 165, 166, 167, 168, 169, true, {{frRM, "rm082007"}, {frX16, "", -1}, {frRM, "rm036002"}}, "4040"},
    {17, 170, 171, 0, 172, 173, false, {{frRM, "rm035003"}}},
    {18, 174, 175, 176, 177, 178, true, {{frRM, "rm037008"}, {frRM, "rm037009", -1}}},
    {19, 179, 180, 0, 181, 0, false, {{frRM, "rm054004"}}},
    {20, 182, 183, 184, 185, 186, true, {{frRT, "rt64"}, {frRT, "rt74"}, {frRT, "rt111_3", -1}}, "1130"},
    {21, 187, 188, 189, 190, 191, true, {{frRT, "rt90"}, {frRT, "rt112_3", -1}}},
    {22, 192, 193, 0, 194, 0, false, {{frRM, "rm063003"}}},
    {25, 195, 196, 197, 198, 199, true, {{frRW, "rw0705"}, {frRW, "rw0706", -1}}, "4041"},
    {26, 200, 201, 202, 203, 204, true, {{frRW, "rw0605"}, {frRW, "rw0606", -1}}, "4043"},
    {27, 205, 206, 207, 208, 209, true, {{frRW, "rw0805"}, {frRW, "rw0806", -1}}},
    {31, 210, 211, 212, 213, 214, true, {{frLM, "cm15"}, {frLM, "cm16", -1}}, "1795"},
    {33, 215, 216, 0, 217, 218, false, {{frRQ, "q29_2"}}},
    {34, 219, 220, 0, 221, 0, false, {{frRQ, "q5"}}},
    {35, 222, 223, 0, 224, 225, false, {{frRQ, "q9_2"}}},
    {36, 226, 227, 228, 229, 230, true, {{frRQ, "q21_5_10"}, {frRQ, "q21_6_10", -1}}, "4005"},
    {37, 231, 232, 0, 233, 0, false, {{frCP, "cp00105a"}, {frCP, "cp00205a"}, {frLM, "lm039001"}}},
    {39, 234, 235, 0, 236, 0, false,
     {{frCP, "cp001005"}, {frCP, "cp002005"}, {frCP, "cp003002"}, {frCP, "cp004002"}, {frCP, "cp005002"},
      {frRS, "rs00610a", -1}, {frRS, "rs00710a", -1}},
     nullptr, true},
    {40, 237, 238, 0, 239, 0, false, {{frRQ, "q98_2"}}},
    {43, 242, 243, 244, 245, 0, false, {{frRQ, "q106_5"}}},
};

// The offsets of the first three lines (IRPEF and the two surcharges) are subject to the minimum.
constexpr int CompensazioniConMinimo[] = {107, 112, 117};

// The section of each source of the ripresa.
int IdResFonte(TFonteRX Fonte) {
    // The two filtered sums share RM's section number, so LeggiFonti gathers them into the same
    // statement as RM's ordinary columns.
    switch (Fonte) {
    case frRN: return IdResRNSaldo;
    case frRQ: return 23;
    case frRV: return 17;
    case frDebiti: return 28;
    case frRC: return 7;
    case frRM:
    case frX7:
    case frX16: return 16;
    case frRT: return 73;
    case frRW: return 92;
    case frLM: return 9;
    case frCP: return 48;
    case frRS: return 34;
    case frNessuna: break;
    }
    return 0;
}

// ---- Ripresa ----

// RM's two filtered sums, as expressions of the same read as its columns. RX7 takes line RM31's
// credits where nothing was paid on that line: an amount left empty is stored as 0.
const QString EspressioneX7 = QStringLiteral("case when coalesce(rm031007, 0) = 0 then rm031008 else 0 end");
const QString EspressioneX16 =
    QStringLiteral("case when coalesce(rm082003, \"\") <> \"3\" then rm082008 else 0 end");

// Reads every source once (each section's columns in one statement, DI in one); false, with the
// database layer's message naming the table, when any cannot be read.
bool LeggiFonti(TFontiRX& Fonti) {
    // Grouped by section number, with two parallel lists: expression i belongs to source i, and
    // the sums come back in that same order. Both lists must therefore grow together, which is
    // what aggiungi ensures.
    std::map<int, std::pair<QStringList, QList<TFonteRX>>> letture;
    const auto aggiungi = [&letture](TFonteRX Fonte, const QString& Espressione) {
        auto& [espressioni, fonti] = letture[IdResFonte(Fonte)];
        espressioni << Espressione;
        fonti << Fonte;
    };
    QSet<QString> viste;
    QStringList codici;
    for (const TRigoRX& r : Righi) {
        for (const TTermineRX& t : r.Termini) {
            if (t.Fonte == frNessuna)
                continue;
            // A column named by several lines is requested once; its sum is then looked up by each
            // line that needs it.
            const QString chiave = QString::number(t.Fonte) + u':' + QLatin1String(t.Colonna);
            if (viste.contains(chiave))
                continue;
            viste.insert(chiave);
            aggiungi(t.Fonte, t.Fonte == frX7    ? EspressioneX7
                              : t.Fonte == frX16 ? EspressioneX16
                                                 : QLatin1String(t.Colonna));
        }
        if (r.CodiceDI)
            codici << QLatin1String(r.CodiceDI);
    }
    aggiungi(frLM, QStringLiteral("cm11"));
    for (const auto& [idRes, lettura] : letture) {
        const auto& [espressioni, fonti] = lettura;
        QList<double> somme;
        if (!SommeDichiarazione(idRes, espressioni, somme))
            return false;
        for (int i = 0; i < espressioni.size(); ++i) {
            // A filtered sum is stored without its SQL text, because the lookup only knows the
            // column given in the table. Ordinary columns are lower-cased here and again in
            // TFontiRX::Somma, and the two must keep matching.
            const bool filtrata = fonti[i] == frX7 || fonti[i] == frX16;
            Fonti.Somme[{fonti[i], filtrata ? QString() : espressioni[i].toLower()}] = somme[i];
        }
    }
    Fonti.LMVantaggio = Fonti.Somma(frLM, "cm11");
    Fonti.LMConcordato = Fonti.Somma(frLM, "lm039001");
    return ImportiDI(codici, Fonti.DI);
}

// Set by a ripresa that could not read its sources; the recompute entry then answers false.
bool LetturaFallita = false;

// Only the first element takes amounts from the other sections. All sources are read before
// anything is written, so a failed read leaves the mask's values as they were and is reported
// through LetturaFallita alone.
void Ripresa() {
    if (GetMaskInteger(Elemento) > 1)
        return;
    TFontiRX fonti;
    if (!LeggiFonti(fonti)) {
        LetturaFallita = true;
        return;
    }
    const TRipresaRX r = RipresaRX(fonti);
    for (const auto& [idMask, valore] : r.Importi)
        ScriviImporto(idMask, valore);
    SetMaskString(RegimeVantaggio, r.RegimeVantaggio ? QStringLiteral("X") : QString());
    SetMaskString(RegimeForfetarioCPB, r.RegimeForfetarioCPB ? QStringLiteral("X") : QString());
}

// ---- Calcolo ----

// Every amount field the recompute reads or writes.
const QList<int>& CampiCalcolo() {
    static const QList<int> campi = [] {
        QList<int> c;
        for (const TRigoRX& r : Righi)
            for (const int id : {r.Credito, r.Eccedenza, r.Rimborso, r.Compensazione})
                if (id)
                    c << id;
        // The four fields of a carried row have consecutive numbers, which RegolaRiportato also
        // relies on.
        for (const int riga : Riportati)
            c << riga << riga + 1 << riga + 2 << riga + 3;
        // The fields 279 to 291 are contiguous and are all amounts except 284, the year.
        for (int id = UlterioreDisponibile; id <= Totale; ++id)
            if (id != Anno)
                c << id;
        return c;
    }();
    return campi;
}

// Reads the fields into a map, computes on a copy and writes back only those that changed. A field
// that CalcolaRX uses must also be listed in CampiCalcolo, or it would enter the arithmetic as 0.
void Calcolo() {
    TValoriRX v;
    for (const int id : CampiCalcolo())
        v[id] = GetMaskFloat(id);
    const TValoriRX r = CalcolaRX(v);
    for (const auto& [idMask, valore] : r)
        if (valore != v[idMask])
            SetMaskFloat(idMask, valore);
}

int GestioneCampo(int IdMask, int Param, TFaseCampo Fase) {
    Q_UNUSED(Param);
    if (IdMask == Anno && Fase == fcIngresso)
        CaricaComboIntervallo(Anno, QStringLiteral("2023"), QStringLiteral("2018"));
    return 0;
}

TDescrittoreQuadro CreaQuadroRX() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRX;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.4.8"), {-IdResRX}, 10}};
    q.NumeroDispatcher = 408;
    q.Calcolato = true;
    // The flag outlives a single ripresa, so the descriptor supplies the way to clear it.
    q.AzzeraStato = [] { LetturaFallita = false; };
    q.Routine.Ripresa = Ripresa;
    q.Routine.Calcolo = Calcolo;
    q.Routine.GestioneCampo = GestioneCampo;
    return q;
}

// The available credit of a line, its refund capped at it and the rest offset.
void RegolaRigo(TValoriRX& V, const TRigoRX& R) {
    // With a credit of 100, an excess of 20 and a refund of 150, the refund drops to 120 and the
    // offset is 0; with a refund of 30 the offset is 90. The tests for field 0 keep V[0] from
    // being created in the map, from where Calcolo could pass it on to the mask.
    const double disponibile = V[R.Credito] + (R.Eccedenza ? V[R.Eccedenza] : 0);
    if (V[R.Rimborso] > disponibile)
        V[R.Rimborso] = disponibile;
    if (R.Compensazione)
        V[R.Compensazione] = disponibile - V[R.Rimborso];
}

// A carried row: used within carried, refund within the rest, the rest of that left.
void RegolaRiportato(TValoriRX& V, int Riga, bool SoloResiduo) {
    // References into a std::map stay valid when later lookups insert other keys.
    double& riportato = V[Riga];
    double& utilizzato = V[Riga + 1];
    double& rimborso = V[Riga + 2];
    // The used amount is settled first because the refund's limit depends on it: carried 50, used
    // 45 and refund 10 give a refund of 5 and nothing left. The second pass skips the caps, since
    // the minimum can only have lowered the refund to 0; here the 5 is dropped and the row is left
    // with 5.
    if (!SoloResiduo) {
        if (riportato < utilizzato)
            utilizzato = riportato;
        if (rimborso > riportato - utilizzato)
            rimborso = riportato - utilizzato;
    }
    V[Riga + 3] = riportato - utilizzato - rimborso;
}

// The limit itself is included: 12 becomes 0, while 12.01 stays.
void Minimo(TValoriRX& V, int IdMask) {
    if (V[IdMask] <= MinimoRX)
        V[IdMask] = 0;
}

} // namespace
} // namespace LocaliQuadroRX

// The span points at a table with static storage, so it stays valid for the whole run.
std::span<const TRigoRX> RighiRX() {
    using namespace LocaliQuadroRX;
    return Righi;
}

// A column that LeggiFonti did not collect gives 0, not an error.
double TFontiRX::Somma(TFonteRX Fonte, const char* Colonna) const {
    const auto i = Somme.find({Fonte, QString::fromLatin1(Colonna).toLower()});
    return i == Somme.end() ? 0 : ImportoFinito(i->second);
}

TRipresaRX RipresaRX(const TFontiRX& Fonti) {
    using namespace LocaliQuadroRX;
    TRipresaRX r;
    for (const TRigoRX& rigo : Righi) {
        double importo = 0;
        for (const TTermineRX& t : rigo.Termini)
            if (t.Fonte != frNessuna)
                importo += t.Segno * Fonti.Somma(t.Fonte, t.Colonna);
        if (rigo.CodiceDI)
            importo -= ImportoFinito(Fonti.DI.value(QLatin1String(rigo.CodiceDI)));
        if (rigo.NonNegativo)
            importo = std::max(importo, 0.0);
        if (rigo.Saldo) {
            // Both fields are written whatever the sign, so an amount from an earlier ripresa
            // cannot linger on the opposite side.
            r.Importi[rigo.Debito] = importo > 0 ? importo : 0;
            r.Importi[rigo.Credito] = importo > 0 ? 0 : -importo;
        } else {
            r.Importi[rigo.Debito] = importo;
        }
    }
    r.RegimeVantaggio = Fonti.LMVantaggio > 0;
    r.RegimeForfetarioCPB = Fonti.LMConcordato > 0;
    return r;
}

TValoriRX CalcolaRX(const TValoriRX& Valori) {
    using namespace LocaliQuadroRX;
    TValoriRX v = Valori;
    for (auto& [idMask, valore] : v)
        valore = ImportoFinito(valore);
    for (const TRigoRX& r : Righi)
        RegolaRigo(v, r);
    for (const int riga : Riportati)
        RegolaRiportato(v, riga, false);
    // Available 100, less 20, plus 5 gives 85; a refund of 90 is cut to 85 and nothing is left.
    const double disponibile = v[UlterioreDisponibile] - v[UlterioreMeno] + v[UlteriorePiu];
    if (v[UlterioreRimborso] > disponibile)
        v[UlterioreRimborso] = disponibile;
    v[UlterioreResiduo] = disponibile - v[UlterioreRimborso];
    double totale = v[Aggiunti[0]] + v[Aggiunti[1]] + v[Aggiunti[2]];
    if (v[Sottratti[0]] - v[Sottratti[1]] - v[Sottratti[2]] > 0)
        totale -= v[Sottratti[0]] + v[Sottratti[1]] + v[Sottratti[2]];
    v[Totale] = std::max(totale, 0.0);

    // A refund within the minimum is not made: the amount stays available to offset, so the
    // offsets and the rows' rest are worked out again before the minimum of the first three
    // lines' offsets.
    for (const TRigoRX& r : Righi)
        Minimo(v, r.Rimborso);
    for (const int riga : Riportati)
        Minimo(v, riga + 2);
    // A line with a credit of 100 and a refund of 10 had an offset of 90; with the refund now at
    // 0, this pass brings the offset to 100.
    for (const TRigoRX& r : Righi)
        RegolaRigo(v, r);
    for (const int riga : Riportati)
        RegolaRiportato(v, riga, true);
    // Must come last, as RegolaRigo recomputes the offset from scratch and would restore an amount
    // zeroed earlier.
    for (const int id : CompensazioniConMinimo)
        Minimo(v, id);
    return v;
}

const TDescrittoreQuadro& QuadroRX() {
    using namespace LocaliQuadroRX;
    // Built at the first call and shared afterwards, so the returned reference stays valid.
    static const TDescrittoreQuadro quadro = CreaQuadroRX();
    return quadro;
}

bool ApriQuadroRX() {
    return ApriQuadro(QuadroRX());
}

bool RicalcolaQuadroRX() {
    using namespace LocaliQuadroRX;
    // Cleared first because Ripresa only ever sets it. It is tested again at the end because
    // Ripresa returns nothing, so a failed read has no other way to reach the result.
    LetturaFallita = false;
    // A new return is computed without its RX having been opened first: the balances that the F24
    // hand-over and the supply take from it would be missing.
    const bool riuscito = AggiungiRigaDichiarazione(IdResRX) && RicalcolaQuadro(QuadroRX());
    return riuscito && !LetturaFallita;
}
