/*
 * Computes the section's results as a plain function of the mask's values and binds that function
 * to the mask. On a calcolo LeggiValoriRT copies the inputs into a TValoriRT, CalcolaQuadroRT
 * works through two tables, first the lines of RigheRT and then the derived formulas, and
 * CalcoloRT writes back just the fields of CampiRisultatoRT. That list is built from the same two
 * tables, so a result added to either is also written. The check of a save reads the mask anew and
 * needs no computed field.
 */
#include "sections/QuadroRT.h"

#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace LocaliQuadroRT {
namespace {

// A gain or loss of one group of lines: A - B is the realised difference (a negative one counts
// only when the marker is filled), C - D the other columns.
struct TRigaRT {
    // After the computation at most one of these two result fields is above 0: Positivo takes a
    // gain, Negativo the size of a loss.
    int Positivo;
    int Negativo;
    int A, B, C, D;
    // Null for a group without a marker: there a negative A - B is dropped whatever the mask
    // holds.
    bool TValoriRT::*Marcatore;
};

constexpr TRigaRT RigheRT[] = {
    {165, 164, 107, 108, 103, 104, &TValoriRT::Marcatore106},
    {167, 166, 118, 119, 114, 115, &TValoriRT::Marcatore117},
    {169, 168, 127, 128, 125, 126, nullptr},
    {171, 170, 133, 134, 131, 132, nullptr},
    {173, 172, 139, 140, 137, 138, nullptr},
    {175, 174, 146, 147, 144, 145, nullptr},
};

using TFormulaRT = std::function<double(const TValoriRT&)>;
struct TCampoDerivatoRT {
    int IdMask;
    TFormulaRT Formula;
};

// Never -0: a zero result shows as 0.
double AlmenoZero(double Valore) { return Valore > 0 ? Valore : 0.0; }

// The balance of lines whose first 2,000 euro are neither taxed nor a loss.
double SaldoSoglia(const TValoriRT& v) { return v[152] - v[153] + AlmenoZero(v[154] - v[155]); }
// Both sides of the balance use it: a balance of 5,000 gives 177 = 3,000 and 176 = 0, one of
// -2,500 gives 176 = 500 and 177 = 0, and one of 1,500 leaves both at 0.
constexpr double Soglia = 2000;

// In this order: each formula reads the fields set before it.
const std::vector<TCampoDerivatoRT>& CampiDerivatiRT() {
    // Moving an entry can break a later one without any error, since a formula that runs too early
    // reads the 0 left by LeggiValoriRT: 185 needs 183 and 184, 186 needs 185, and 187 and 188
    // follow from there.
    static const std::vector<TCampoDerivatoRT> Campi = {
        {176, [](const TValoriRT& v) { return AlmenoZero(-SaldoSoglia(v) - Soglia); }},
        {177, [](const TValoriRT& v) { return AlmenoZero(SaldoSoglia(v) - Soglia); }},
        {178, [](const TValoriRT& v) { return v[166] > 0 ? std::min(v[166], v[165]) : 0.0; }},
        {179, [](const TValoriRT& v) { return v[109] + v[178] + v[111]; }},
        {180, [](const TValoriRT& v) { return AlmenoZero(v[165] - v[179]); }},
        {181, [](const TValoriRT& v) { return v[180] * 0.2; }},
        {182, [](const TValoriRT& v) { return AlmenoZero(v[181] - v[112]); }},
        {183, [](const TValoriRT& v) {
             // The loss 164 is used at 0.7692 of its size, up to the gain 167. With 164 = 1,000
             // and 167 = 500, 183 becomes 500 and 203, which turns the used part back with 1.3,
             // keeps 1,000 - 650 = 350.
             const double c = v[164] * 0.7692;
             return c > 0 ? std::min(c, v[167]) : 0.0;
         }},
        {184, [](const TValoriRT& v) {
             // These three losses can only take what 183 left of the gain 167, so the difference
             // is never negative; 213 keeps the part not used.
             const double g = v[168] + v[170] + v[172];
             return g > 0 ? std::min(g, v[167] - v[183]) : 0.0;
         }},
        {185, [](const TValoriRT& v) { return v[183] + v[184] + v[120] + v[122]; }},
        {186, [](const TValoriRT& v) { return AlmenoZero(v[167] - v[185]); }},
        {187, [](const TValoriRT& v) { return v[186] * 0.26; }},
        {188, [](const TValoriRT& v) { return AlmenoZero(v[187] - v[123]); }},
        {189, [](const TValoriRT& v) { return AlmenoZero(v[169] - v[129]); }},
        {190, [](const TValoriRT& v) { return AlmenoZero(v[171] - v[135]); }},
        {191, [](const TValoriRT& v) { return AlmenoZero(v[173] - v[141]); }},
        {192, [](const TValoriRT& v) { return v[189] * 0.4; }},
        {193, [](const TValoriRT& v) { return v[190] * 0.4972; }},
        {194, [](const TValoriRT& v) { return v[191] * 0.5814; }},
        {195, [](const TValoriRT& v) { return AlmenoZero(v[175] - v[150]); }},
        {196, [](const TValoriRT& v) { return AlmenoZero(v[177] - v[160] - v[162]); }},
        {197, [](const TValoriRT& v) { return v[196] * 0.26; }},
        {198, [](const TValoriRT& v) { return AlmenoZero(v[197] - v[163]); }},
        {203, [](const TValoriRT& v) { return AlmenoZero(v[164] - v[183] * 1.3); }},
        {208, [](const TValoriRT& v) { return AlmenoZero(v[166] - v[178]); }},
        {213, [](const TValoriRT& v) { return AlmenoZero(v[168] + v[170] + v[172] - v[184]); }},
        {218, [](const TValoriRT& v) { return v[174]; }},
        {222, [](const TValoriRT& v) { return v[176]; }},
        {225, [](const TValoriRT& v) { return AlmenoZero(v[223] - v[224] - v[112] - v[123]); }},
        {228, [](const TValoriRT& v) { return AlmenoZero(v[226] - v[227] - v[163]); }},
        {229, [](const TValoriRT& v) { return v[130] + v[136] + v[142] + v[151]; }},
        {233, [](const TValoriRT& v) { return v[231] - v[232]; }},
        {239, [](const TValoriRT& v) { return v[237] - v[238]; }},
    };
    return Campi;
}

// Column 1 above column 2 of a line refuses the save.
struct TControlloRT {
    int Colonna1;
    int Colonna2;
    const char* Messaggio;
};
constexpr TControlloRT ControlliColonne[] = {
    {110, 111, "RT4 col. 1 maggiore di RT4 col. 2"},
    {121, 122, "RT14 col. 1 maggiore di RT14 col. 2"},
    {161, 162, "RT44 col. 1 maggiore di RT44 col. 2"},
};

} // namespace
} // namespace LocaliQuadroRT

const QList<int>& CampiRisultatoRT() {
    using namespace LocaliQuadroRT;
    static const QList<int> Campi = [] {
        QList<int> c;
        for (const TRigaRT& riga : RigheRT) c << riga.Positivo << riga.Negativo;
        for (const TCampoDerivatoRT& campo : CampiDerivatiRT()) c << campo.IdMask;
        return c;
    }();
    return Campi;
}

TValoriRT CalcolaQuadroRT(const TValoriRT& Valori) {
    using namespace LocaliQuadroRT;
    TValoriRT v = Valori;
    // User input and imports reach these fields: NaN or an infinity would pass every comparison
    // below unnoticed and end in the stored results.
    for (double& valore : v.Campo)
        if (!std::isfinite(valore)) valore = 0;

    // The lines come first because the derived formulas read 164 to 175.
    for (const TRigaRT& riga : RigheRT) {
        // With 107 = 1,000, 108 = 1,500, 103 = 200 and 104 = 0, x is -500. With 106 filled y is
        // -300 and 164 becomes 300; with 106 empty the -500 is ignored, y is 200 and 165 becomes
        // 200.
        const double x = v[riga.A] - v[riga.B];
        const bool marcato = riga.Marcatore && v.*riga.Marcatore;
        const double y = v[riga.C] - v[riga.D] + (x > 0 ? x : 0.0) - (x <= 0 && marcato ? -x : 0.0);
        v[riga.Positivo] = y > 0 ? y : 0.0;
        v[riga.Negativo] = y < 0 ? -y : 0.0;
    }
    for (const TCampoDerivatoRT& campo : CampiDerivatiRT()) v[campo.IdMask] = campo.Formula(v);
    return v;
}

QStringList ControlliRT(const TValoriRT& Valori) {
    using namespace LocaliQuadroRT;
    QStringList errori;
    // The fields hold cents: a difference below the cent that a stored value no longer has must
    // not refuse the save.
    for (const TControlloRT& controllo : ControlliColonne)
        if (RoundAmount(1, Valori[controllo.Colonna1]) > RoundAmount(1, Valori[controllo.Colonna2]))
            errori << QString::fromUtf8(controllo.Messaggio);
    return errori;
}

// ---- The mask ----

namespace LocaliQuadroRT {
namespace {

// The model codes the section serves, and what each leaves editable.
const QString SiglaENC = QStringLiteral("ENC");
const QString SiglaUSP = QStringLiteral("USP");
const QString SiglaZOV = QStringLiteral("ZOV");
constexpr int SezioneRTNonGestita = 15;

// Each field that a formula or a check takes from the mask must be listed, because one left out
// stays 0 in TValoriRT. No result field is among them, so a calcolo never feeds on the results of
// the one before.
const QList<int> CampiInputRT = [] {
    QList<int> c{103, 104, 107, 108, 109, 110, 111, 112, 114, 115, 118, 119, 120, 121, 122, 123};
    for (int i = 125; i <= 142; ++i) c << i;
    for (int i = 144; i <= 147; ++i) c << i;
    for (int i = 150; i <= 155; ++i) c << i;
    c << 160 << 161 << 162 << 163 << 223 << 224 << 226 << 227 << 231 << 232 << 237 << 238;
    return c;
}();

TValoriRT LeggiValoriRT() {
    TValoriRT v;
    for (int idMask : CampiInputRT) v[idMask] = GetMaskFloat(idMask);
    // Whatever is not blank counts as filled: the codes 1, 2 and 3 of field 117 have the same
    // effect on the computation.
    v.Marcatore106 = !GetMaskString(106).trimmed().isEmpty();
    v.Marcatore117 = !GetMaskString(117).trimmed().isEmpty();
    return v;
}

void DopoInitRT() {
    const QString& sigla = PrgConf.AppInfo.Sigla;
    // 191 and 194 are results of the computation: CalcoloRT still writes them under this code.
    if (sigla == SiglaUSP) EnableMaskFields({137, 138, 139, 140, 141, 142, 191, 194}, false);
    if (sigla == SiglaZOV) {
        EnableMaskFields({156, 157, 158, 159, 219, 220}, false);
        SetStatoSezioni({SezioneRTNonGestita}, csCompressa, vsNascosta, tsTitoloVisibile);
    }
}

int GestioneCampoRT(int IdMask, int, TFaseCampo Fase) {
    if (IdMask == 117 && Fase == fcIngresso) {
        // The items are loaded anew at each entry, so the list is emptied first or it would hold
        // every item twice the second time.
        ClearMaskItemsComboBox(117);
        AddMaskItemComboBox(117, QStringLiteral("1"),
                            QStringLiteral("Nel caso in cui il contribuente si sia avvalso dell’opzione per l’affrancamento "
                                           "dei plusvalori di cui all’art. 2, comma 29, del decreto-legge n. 138 del 2011"));
        AddMaskItemComboBox(117, QStringLiteral("2"),
                            QStringLiteral("Nel caso in cui il contribuente si sia avvalso dell’opzione per l’affrancamento "
                                           "dei plusvalori di cui all’art. 3, comma 15, del decreto legge n. 66 del 2014"));
        AddMaskItemComboBox(117, QStringLiteral("3"),
                            QStringLiteral("Nel caso in cui il contribuente si sia avvalso di entrambe le suddette opzioni"));
    }
    return 0;
}

void CalcoloRT() {
    const TValoriRT r = CalcolaQuadroRT(LeggiValoriRT());
    // Inputs are left untouched, even those that counted as 0 because they were not finite.
    for (int idMask : CampiRisultatoRT()) SetMaskFloat(idMask, r[idMask]);
}

// Collects every failing line before the one call to Mostra, whose value is the answer to the
// save.
int ControlloSalvataggioRT() {
    TTestiControllo testi;
    for (const QString& errore : ControlliRT(LeggiValoriRT())) testi.Errore(errore);
    return testi.Mostra();
}

TDescrittoreQuadro DescrittoreRT() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRT;
    q.Varianti = {{SiglaZOV, QStringLiteral("25.3.31"), {}, 11},
                  {SiglaENC, QStringLiteral("25.3.31"), {17}, 18},
                  {SiglaUSP, QStringLiteral("25.3.31"), {}, 14}};
    q.NumeroDispatcher = 128;
    // Another model code has no variant of this section: nothing opens.
    q.PrePassi = [] {
        const QString& sigla = PrgConf.AppInfo.Sigla;
        return sigla == SiglaZOV || sigla == SiglaENC || sigla == SiglaUSP;
    };
    q.Routine.DopoInit = DopoInitRT;
    q.Routine.GestioneCampo = GestioneCampoRT;
    q.Routine.Calcolo = CalcoloRT;
    q.Routine.ControlloSalvataggio = ControlloSalvataggioRT;
    return q;
}

} // namespace
} // namespace LocaliQuadroRT

const TDescrittoreQuadro& QuadroRT() {
    using namespace LocaliQuadroRT;
    // Built at the first call and kept for the life of the program, so the reference handed out
    // stays valid.
    static const TDescrittoreQuadro Quadro = DescrittoreRT();
    return Quadro;
}

bool ApriQuadroRT() { return ApriQuadro(QuadroRT()); }
