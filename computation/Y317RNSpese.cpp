// What quadro RN reads of quadro RP for the deductible charges and the deductions for expenses:
// the RP lines, and the renovation lists of RP sections III and IV.

#include "computation/Y317RN.h"
#include "computation/Y317RNCampi.h"

#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <QHash>

namespace LocaliY317RNSpese {
namespace {

using namespace CampiRN;

// Turns the rows of RP into deductions on the mask and into the totals of TotaliRN().RP.
// LetturaRigheRP walks the rows one by one, with TRigaRP giving access by column name and TCanoni
// gathering the rent deductions by income. LetturaRPSezIII and LetturaRPSezIV take column sums
// instead and weigh them with a rate array through SommaPesata, once for all years and once up to
// 2021. LetturaRigheRP has to run first, because it resets the structure the other two fill. All
// three return false when a read fails.
inline constexpr int IdResRP = 11;
inline constexpr int IdResRPSezIII = 71;
inline constexpr int IdResRPSezIV = 74;

// The income limits of the rent deductions (art. 16 TUIR): 15493.71 and 30987.41, compared with
// an income that has cents.
inline constexpr double LimiteCanoni1 = 15493.71;
// Both limits are inclusive: an income of exactly 15493.71 still gets the higher amounts, and
// above 30987.41 there are none.
inline constexpr double LimiteCanoni2 = 30987.41;

// The columns of the RP lines that RN reads.
const QStringList& ColonneRP() {
    // This order is both that of the query's fields and the index TRigaRP looks up, so a new
    // column only has to be added here.
    static const QStringList c = [] {
        QStringList l;
        for (const char* n :
             {"e1casella", "e1dicui_1", "e1_sp",   "e2_sp",   "e3_sp",    "e4",      "e5",      "e6",      "e73",
              "e26_cod7",  "e26_cod8",  "e26casella", "e21",  "e22",      "e23",     "e24",     "e25",     "e26",
              "e272",      "e282",      "e292",    "e302",    "e32",      "e33_3",   "e34_3",   "e34_4",   "e34_5",
              "e34_6",     "e36_3",     "e36_4",   "e36_5",   "e36_6",    "e36_7",   "e711",    "e712",    "e713",
              "e714",      "e721",      "e722",    "e82",     "e80_6",    "e80_6a",  "e80_9",   "e83_1",   "e83",
              "e91_1",     "e91_2",     "e91_3",   "e91_4",   "e4rate",   "e5rate",  "e6rate",  "e7_1",    "e8",
              "e9",        "e10",       "e11",     "e12",     "e13",      "e8_1",    "e9_1",    "e10_1",   "e11_1",
              "e12_1",     "e13_1"})
            l << QLatin1String(n);
        return l;
    }();
    return c;
}

// One row of RP as it was read: amounts and texts by column name.
class TRigaRP {
public:
    TRigaRP(const QList<double>& Valori, const QStringList& Testi) : FValori(Valori), FTesti(Testi) {}
    // A name that is not in ColonneRP() gets index -1, for which value() answers 0, or an empty
    // text in Testo, without any error. Names have to be spelled as in that list.
    double operator[](const char* Colonna) const { return FValori.value(Indice(Colonna)); }
    QString Testo(const char* Colonna) const { return FTesti.value(Indice(Colonna)); }

private:
    static int Indice(const char* Colonna) {
        static const QHash<QString, int> indici = [] {
            QHash<QString, int> h;
            for (int i = 0; i < ColonneRP().size(); ++i)
                h.insert(ColonneRP()[i], i);
            return h;
        }();
        return indici.value(QLatin1String(Colonna), -1);
    }
    // References and not copies: both lists must outlive the object. LetturaRigheRP declares them
    // in the same pass of its loop, before the row.
    const QList<double>& FValori;
    const QStringList& FTesti;
};

// Days over 365 times a percentage: the share of a year and of the holding.
double Quota(double Giorni, double Percentuale) {
    // 73 days at 50 percent give 0.2 * 0.5 = 0.1.
    return Giorni / 365 * (Percentuale / 100);
}

// The line-E71 and E72 rent deductions, by the income R0.
struct TCanoni {
    // D and G are finished amounts, for E71 and E72. L1, L2 and L3 are the rent share, the cap and
    // the floor of type 4; they are kept apart because Totale compares them as sums over the rows.
    double D = 0, G = 0, L1 = 0, L2 = 0, L3 = 0;

    void Riga(const TRigaRP& R, double R0) {
        if (!R.Testo("e712").isEmpty() && R["e713"] != 0) {
            const double q = Quota(R["e712"], R["e713"]);
            const QString tipo = R.Testo("e711");
            if (tipo == QStringLiteral("1") || tipo == QStringLiteral("2")) {
                const bool primo = tipo == QStringLiteral("1");
                // Type 1 for a full year at 50 percent gives 150 with an income of 12000, 75 with
                // 20000 and nothing with 31000.
                if (R0 <= LimiteCanoni1)
                    D += (primo ? 300 : 495.80) * q;
                else if (R0 <= LimiteCanoni2)
                    D += (primo ? 150 : 247.90) * q;
            } else if (tipo == QStringLiteral("4") && R["e714"] != 0) {
                L1 += R["e714"] * q * 0.20;
                L2 += 2000 * q;
                L3 += 991.60 * q;
            }
        }
        if (!R.Testo("e721").isEmpty() && R["e722"] != 0) {
            const double q = Quota(R["e721"], R["e722"]);
            // A full year at 100 percent gives 991.60 up to the first limit and half of it,
            // 495.80, up to the second.
            if (R0 <= LimiteCanoni1)
                G += 991.60 * q;
            else if (R0 <= LimiteCanoni2)
                G += 495.80 * q;
        }
    }

    double Totale(double R0) const {
        double d = D;
        // For a full year at 100 percent, a rent of 8000 gives 1600, one of 12000 gives 2400 and
        // is capped at 2000, one of 3000 gives 600, raised to 991.60 and rounded to 992. Above the
        // first limit type 4 gives nothing. G is not included: the caller adds it.
        if (R0 <= LimiteCanoni1)
            d += Arrotonda(std::max(L3, std::min(L1, L2)));
        return d;
    }
};

} // namespace
} // namespace LocaliY317RNSpese

bool LetturaRigheRP() {
    using namespace LocaliY317RNSpese;
    TTotaliRN& t = TotaliRN();
    TTotaliRP& rp = t.RP;
    for (const int c : {cDetrazioneCanoni, cDetrazioneE82E83, cOneriDeducibili, cRPOneriDeducibili})
        SetMaskFloat(c, 0);
    // Also clears RateSezIIIAnte2022, RateSezIVAnte2022 and the instalment totals of section III,
    // so LetturaRPSezIII and LetturaRPSezIV have to run after this point.
    rp = TTotaliRP{};
    // Uses the reference income that the mask holds at this moment, corrected with the RS amounts,
    // which RipresaLettoriRS must have stored already.
    const double r0 = GetMaskFloat(cRedditoRiferimento) + t.RS03710_12 - t.RS037022_23;
    const bool acconti = GetMaskIdRes() == IdResRNAcconti;
    double s = 0, h = 0, p = 0, cod7 = 0, cod8 = 0, e7_1 = 0;
    TCanoni canoni;
    bool primaRiga = true;
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdResRP, ColonneLette(IdResRP, ColonneRP()), riuscito);
    // A null q with riuscito true means that there are no rows: the loop is skipped and the totals
    // stay at 0.
    if (!riuscito)
        return false;
    for (q ? q->First() : void(); q && !q->Eof(); q->Next()) {
        QList<double> valori;
        QStringList testi;
        for (int i = 0; i < ColonneRP().size(); ++i) {
            const QVariant v = q->Fields(i)->Value();
            valori << ValoreImporto(v);
            testi << TestoColonna(v);
        }
        const TRigaRP r(valori, testi);
        if (primaRiga) {
            rp.e1casella = r.Testo("e1casella");
            // e1dicui_1 is taken only when the box of the first row is empty; otherwise it keeps
            // its reset value.
            if (rp.e1casella.isEmpty())
                rp.e1dicui_1 = r["e1dicui_1"];
            primaRiga = false;
        }
        // Plain assignments keep the values of the last row, while the fields written with += add
        // up over the rows.
        rp.e1_sp = r["e1_sp"];
        rp.e2_sp = r["e2_sp"];
        rp.e3_sp = r["e3_sp"];
        rp.e4 = r["e4"];
        rp.e5 = r["e5"];
        rp.e6 = r["e6"];
        h += r["e73"];
        cod7 += r["e26_cod7"];
        cod8 += r["e26_cod8"];
        s += r["e21"] + r["e22"] + r["e23"] + r["e24"] + r["e25"];
        const QString casella = r.Testo("e26casella");
        if (acconti && casella == QStringLiteral("2"))
            s += cod7;
        else if (acconti && casella == QStringLiteral("3"))
            s += cod8;
        else
            s += r["e26"];
        s += r["e272"] + r["e282"] + r["e292"] + r["e302"] + r["e32"] + r["e33_3"] + r["e36_3"] + r["e36_4"] +
             r["e36_5"] + r["e36_6"] + r["e36_7"];
        rp.e33_3 = r["e33_3"];
        rp.e34_3 = r["e34_3"];
        rp.e34_4 = r["e34_4"];
        rp.e34_5 = r["e34_5"];
        rp.e34_6 = r["e34_6"];
        rp.e36_3 = r["e36_3"];
        rp.e36_4 = r["e36_4"];
        rp.e36_5 = r["e36_5"];
        rp.e36_6 = r["e36_6"];
        rp.e36_7 = r["e36_7"];
        rp.TotaleE33E36 = rp.e33_3 + rp.e34_3 + rp.e34_4 + rp.e34_5 + rp.e36_3 + rp.e36_4 + rp.e36_5 + rp.e36_6 +
                          rp.e36_7;
        canoni.Riga(r, r0);
        // A flat 1000 for a row with e82 filled in, whatever its content.
        if (!r.Testo("e82").isEmpty())
            rp.DetrazioneE82 += 1000;
        p += r["e80_6"];
        rp.e80_6a += r["e80_6a"];
        rp.e80_9 += r["e80_9"];
        if (r.Testo("e83_1") == QStringLiteral("1"))
            rp.E83Codice1 += r["e83"];
        else if (r.Testo("e83_1") == QStringLiteral("2"))
            rp.E83Codice2 += r["e83"];
        rp.e91_1 += r["e91_1"];
        rp.e91_2 += r["e91_2"];
        rp.e91_3 += r["e91_3"];
        rp.e91_4 += r["e91_4"];
        const auto rate234 = [&](const char* Rata) {
            const QString t = r.Testo(Rata);
            return t == QStringLiteral("2") || t == QStringLiteral("3") || t == QStringLiteral("4");
        };
        // The Rate234 totals repeat the part of e4, e5 and e6 whose rate code is 2, 3 or 4; the
        // full amounts stay in their own fields.
        if (rate234("e4rate"))
            rp.E4Rate234 += r["e4"];
        if (rate234("e5rate"))
            rp.E5Rate234 += r["e5"];
        if (rate234("e6rate"))
            rp.E6Rate234 += r["e6"];
        e7_1 += r["e7_1"];
        static const char* const Righe[6][2] = {{"e8", "e8_1"},   {"e9", "e9_1"},   {"e10", "e10_1"},
                                               {"e11", "e11_1"}, {"e12", "e12_1"}, {"e13", "e13_1"}};
        for (const auto& riga : Righe) {
            // The code sits in the column paired with the charge. Charges with a code other than
            // 10 or 11 enter neither total.
            if (r.Testo(riga[1]) == QStringLiteral("10"))
                rp.E8E13Codice10 += r[riga[0]];
            else if (r.Testo(riga[1]) == QStringLiteral("11"))
                rp.E8E13Codice11 += r[riga[0]];
        }
        // s is a running total, so the write made for the last row is the one that stands. Without
        // rows the zeros set at the start remain.
        SetMaskFloat(cRPOneriDeducibili, s);
        SetMaskFloat(cOneriDeducibili, GetMaskFloat(cRPOneriDeducibili));
    }
    rp.E7Detrazione = 0.19 * e7_1;
    // Only the type 4 part inside Totale is rounded, so this sum can carry cents. 100 in e73 adds
    // 19.
    SetMaskFloat(cDetrazioneCanoni, canoni.Totale(r0) + canoni.G + 0.19 * h);
    SetMaskFloat(cDetrazioneE80, p);
    return true;
}

namespace LocaliY317RNSpese {
namespace {

// The ten "spetta" columns of section III and their rates, each product rounded to whole euro.
const char* const SpetteSezIII[] = {"spetta60", "spetta50", "spetta65", "spetta70",  "spetta75",
                                    "spetta80", "spetta85", "spetta_verde", "spetta90", "spetta110"};
// Joined by position with SpetteSezIII: the eighth rate, 0.36, belongs to spetta_verde. A column
// and its rate have to be added or moved together.
const double AliquoteSezIII[] = {0.60, 0.50, 0.65, 0.70, 0.75, 0.80, 0.85, 0.36, 0.90, 1.10};
const char* const RateSezIV[] = {"imp_rata_50", "imp_rata",    "imp_rata_2",  "imp_rata_3",   "imp_rata_4",
                                 "imp_rata_80", "imp_rata_85", "imp_rata_90", "imp_rata_110", "imp_rata_60"};
// Not the order of section III: 0.60 comes last, for imp_rata_60, and the plain imp_rata takes
// 0.55.
const double AliquoteSezIV[] = {0.50, 0.55, 0.65, 0.70, 0.75, 0.80, 0.85, 0.90, 1.10, 0.60};

QStringList Somme(const char* const* Colonne, int N) {
    QStringList s;
    for (int i = 0; i < N; ++i)
        s << QLatin1String(Colonne[i]);
    return s;
}

double SommaPesata(const QList<double>& Somme, const double* Aliquote, int N) {
    double t = 0;
    // Rounding each product can differ from rounding the total: 101 at 0.65 is 65.65, so 66, and
    // 102 at 0.75 is 76.50, so 77; together 143, where the unrounded 142.15 would give 142.
    for (int i = 0; i < N; ++i)
        t += Arrotonda(Somme.value(i) * Aliquote[i]);
    return t;
}

// The rows whose year is not after 2021.
QString FinoAl2021() {
    // The year is compared as text, which for four-digit years gives the same order as numbers.
    return QStringLiteral("anno <= \"2021\"");
}

} // namespace
} // namespace LocaliY317RNSpese

bool LetturaRPSezIII() {
    using namespace LocaliY317RNSpese;
    TTotaliRP& rp = TotaliRN().RP;
    SetMaskFloat(cDetrazioneRecupero, 0);
    SetMaskFloat(cDetrazioneSezIII, 0);
    QStringList espressioni = Somme(SpetteSezIII, 10);
    // Placed after the ten weighted columns, so that SommaPesata, stopped at 10, leaves them out;
    // they are v[10] to v[12] below.
    espressioni << QStringLiteral("rata_50") << QStringLiteral("rata_110") << QStringLiteral("rata_90");
    QList<double> v;
    if (!SommeDichiarazione(IdResRPSezIII, ColonneLette(IdResRPSezIII, espressioni), v))
        return false;
    SetMaskFloat(cDetrazioneRecupero, SommaPesata(v, AliquoteSezIII, 10));
    // Here the sum is rounded before the rate is applied, the reverse of SommaPesata: 100.60 in
    // rata_50 becomes 101 and gives 50.50, so cents can remain.
    SetMaskFloat(cDetrazioneSezIII, 0.5 * Arrotonda(v[10]) + 1.1 * Arrotonda(v[11]) + 0.9 * Arrotonda(v[12]));
    QList<double> ante;
    if (!SommeDichiarazione(IdResRPSezIII, ColonneLette(IdResRPSezIII, Somme(SpetteSezIII, 10)), ante, FinoAl2021()))
        return false;
    // Same columns and rates as cDetrazioneRecupero but only the older years, so this is a share
    // of that deduction and not an addition to it.
    rp.RateSezIIIAnte2022 = SommaPesata(ante, AliquoteSezIII, 10);
    rp.RataPcc = rp.RataArr = rp.RataGiov = rp.RataIva = 0;
    bool riuscito = true;
    // testo and importo below address these columns by position, so the order must not change
    // without them.
    const QStringList colonne = {QStringLiteral("pcc_cod"),  QStringLiteral("pcc_anno1"), QStringLiteral("pcc_rata1"),
                                 QStringLiteral("arr_nrata"), QStringLiteral("arr_rata"), QStringLiteral("giov_rata"),
                                 QStringLiteral("iva_rata")};
    const TQueryAperta q = RigheDichiarazione(IdResRPSezIII, ColonneLette(IdResRPSezIII, colonne), riuscito);
    if (!riuscito)
        return false;
    for (q ? q->First() : void(); q && !q->Eof(); q->Next()) {
        const auto testo = [&](int i) { return q->Fields(i)->Value().toString().trimmed(); };
        const auto importo = [&](int i) { return ValoreImporto(q->Fields(i)->Value()); };
        const QString codice = testo(0);
        if ((codice == QStringLiteral("2") || codice == QStringLiteral("3") || codice == QStringLiteral("4") ||
             codice == QStringLiteral("5")) &&
            testo(1) <= QStringLiteral("2021"))
            rp.RataPcc += importo(2);
        // A text comparison: "2" and "10" both sort after "1", while "1" itself and an empty value
        // do not.
        if (testo(3) > QStringLiteral("1"))
            rp.RataArr += importo(4);
        rp.RataGiov += importo(5);
        rp.RataIva += importo(6);
    }
    // Halved and rounded once, on the total: instalments of 33 and 34 make 67, then 33.50, then
    // 34.
    rp.RataArr = Arrotonda(rp.RataArr * 50 / 100);
    return true;
}

bool LetturaRPSezIV() {
    using namespace LocaliY317RNSpese;
    // Zeroed before the read, so a failure does not leave an earlier deduction on the mask.
    SetMaskFloat(cDetrazioneSezIV, 0);
    QList<double> v;
    if (!SommeDichiarazione(IdResRPSezIV, ColonneLette(IdResRPSezIV, Somme(RateSezIV, 10)), v))
        return false;
    SetMaskFloat(cDetrazioneSezIV, SommaPesata(v, AliquoteSezIV, 10));
    QList<double> ante;
    if (!SommeDichiarazione(IdResRPSezIV, ColonneLette(IdResRPSezIV, Somme(RateSezIV, 10)), ante, FinoAl2021()))
        return false;
    // Kept beside the full deduction so the part up to 2021 can be told apart, as LetturaRPSezIII
    // does for its section.
    TotaliRN().RP.RateSezIVAnte2022 = SommaPesata(ante, AliquoteSezIV, 10);
    return true;
}
