/*
 * Gathers the balances and advances of the current taxpayer's return and fills the debts mask with
 * them. HandleEventDebiti receives the mask's messages: MSG_DORIPRESA reads the return's tables
 * into the shared Valori, and MSG_CALCOLO writes those values to the mask and derives totals and
 * instalments from them, so the first has to come before the second. Later steps of the
 * calculation read back fields that earlier ones wrote. An advance whose forcing field is filled
 * keeps the user's amount. ScriviSaldiDebiti bypasses the mask and writes balances straight to the
 * table.
 */
#include "computation/DEBITI.h"

#include "computation/EF24Nomi.h"
#include "computation/icicalcoloirpef.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibImporti.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibLookupMaschere.h"

#include <algorithm>
#include <cmath>

namespace LocaliDEBITI {
using namespace CampiDebiti;

namespace {

// The tables the ripresa reads, by number: Somme adds up columns over all of a table's rows, while
// PrimaRiga takes only the first row.
constexpr int IdResLM = 9;
constexpr int IdResRV = 17;
constexpr int IdResRN = 19;
constexpr int IdResRNAcconti = 20;
constexpr int IdResRQ = 23;
constexpr int IdResRR23 = 33;
constexpr int IdResRR1 = 37;
constexpr int IdResRW = 92;

// The plans of the balances' instalments of this year's returns.
const QString TabellaPianiRate = QStringLiteral("tbgen_f24_2025_rtupf");

// 116 appears here as a key and below as an image; the two are separate arguments of
// AddMaskEditButton and can change independently.
constexpr quint16 TastoBottone = 116;
constexpr int ImmagineTabella = 119;
constexpr int ImmagineRipresaCredito = 116;

// The values of the last ripresa, which the calculation that follows it reads.
TValoriDebiti Valori;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}
// A forcing field holds a value: the amount beside it is the user's.
bool Forzato(int IdMask) {
    // Blanks alone do not count as a forcing, but any other text does, not just the letters
    // offered in the lists.
    return !GetMaskString(IdMask).trimmed().isEmpty();
}

// The sums of the columns over the return's rows of IdRes; all 0 when they cannot be read.
QList<double> Somme(int IdRes, const QStringList& Colonne) {
    QList<double> r;
    // The whole list is replaced on failure, so callers can index it by column position without
    // checking its size.
    if (!SommeDichiarazione(IdRes, Colonne, r))
        r = QList<double>(Colonne.size(), 0.0);
    return r;
}

// The columns of the return's first row of IdRes; nothing without a row or when it cannot be read.
QVariantList PrimaRiga(int IdRes, const QStringList& Colonne) {
    bool riuscito = true;
    const TQueryAperta q = RigheDichiarazione(IdRes, Colonne, riuscito);
    QVariantList v;
    // A failed read and a table without rows look the same to the caller: an empty list. The
    // values are copied out because the query ends with this function.
    if (!q || q->IsEmpty())
        return v;
    q->First();
    for (int i = 0; i < Colonne.size(); ++i)
        v << q->Fields(i)->Value();
    return v;
}

double LeggiBaseForfetario() {
    // The first element: the elements are kept packed from 1.
    const QStringList colonne = {QStringLiteral("lm038001"), QStringLiteral("lm039001"), QStringLiteral("cm4"),
                                 QStringLiteral("cm5"),      QStringLiteral("cm5_16"),   QStringLiteral("cm7_1"),
                                 QStringLiteral("cm9"),      QStringLiteral("cm12"),     QStringLiteral("cm14")};
    const QVariantList v = PrimaRiga(IdResLM, colonne);
    if (v.isEmpty())
        return 0;
    TRigaLMForfetario r;
    // The pointers follow the order of colonne, and the loop pairs them by index: a column added
    // to one list needs its field at the same place in the other.
    double* campi[] = {&r.lm038001, &r.lm039001, &r.cm4, &r.cm5, &r.cm5_16, &r.cm7_1, &r.cm9, &r.cm12, &r.cm14};
    for (int i = 0; i < colonne.size(); ++i)
        *campi[i] = ValoreImporto(v[i]);
    return BaseAccontoForfetario(r);
}

// The two IRPEF advances of RN: of its advance-payment record when that has a row.
void LeggiAccontiRN(TValoriDebiti& V) {
    const QStringList colonne = {QStringLiteral("n61_1_14"), QStringLiteral("n61_2_14")};
    // Both advances come from the same row. Once the advance-payment record has one, RN is not
    // consulted, even if the amounts there are 0; with no row in either, V stays as it was.
    QVariantList v = PrimaRiga(IdResRNAcconti, colonne);
    if (v.isEmpty())
        v = PrimaRiga(IdResRN, colonne);
    if (v.isEmpty())
        return;
    V.Acconto1Irpef = ValoreImporto(v[0]);
    V.Acconto2Irpef = ValoreImporto(v[1]);
}

// The two instalments of an advance on Base with the return's percentages, whole euro.
std::pair<double, double> Rate(double Base, double PercPrima, double PercSeconda) {
    double prima = 0, seconda = 0;
    CalcolaRateAcconto(prima, seconda, 100, PercPrima, PercSeconda, Base);
    return {prima, seconda};
}

void ScriviSeNonForzato(int Forzatura, int IdMask, double Valore) {
    if (!Forzato(Forzatura))
        SetMaskFloat(IdMask, Valore);
}

// Each instalment has its own forcing field, so one can be the user's while the other is
// recalculated. The second is not adjusted to a forced first.
void ScriviRate(double Base, double PercPrima, double PercSeconda, int Forza1, int Campo1, int Forza2, int Campo2) {
    const auto [prima, seconda] = Rate(Base, PercPrima, PercSeconda);
    ScriviSeNonForzato(Forza1, Campo1, prima);
    ScriviSeNonForzato(Forza2, Campo2, seconda);
}

// The plan, its number of instalments and the values gathered, before the totals that read them:
// a recalculation never saves totals of the values of the previous one.
void ScriviValoriRaccolti(const TValoriDebiti& V) {
    // None of these fields has a forcing, so each calculation overwrites them. CalcolaCedolare
    // reads the Cedolare amounts back from the mask and must run after this.
    const std::pair<int, double> campi[] = {
        {SaldoRR1, V.SaldoRR1},       {SaldoRR2, V.SaldoRR2},       {SaldoRR3, V.SaldoRR3},
        {Cedolare21, V.Cedolare21},   {Cedolare10, V.Cedolare10},   {Cedolare26, V.Cedolare26},
        {CedolareRL, V.CedolareRL},   {IntegrazioneIVA, V.ISA ? V.IntegrazioneIVA : 0},
        {Acconto1RR1, V.Acconto1RR1}, {Acconto2RR1, V.Acconto2RR1}, {Acconto1RR2, V.Acconto1RR2},
        {Acconto2RR2, V.Acconto2RR2}, {Acconto1RR3, V.Acconto1RR3}, {Acconto2RR3, V.Acconto2RR3},
        {SaldoIrpef, V.SaldoIrpef},   {SaldoRegionale, V.SaldoRegionale}, {SaldoComunale, V.SaldoComunale}};
    for (const auto& [campo, valore] : campi)
        SetMaskFloat(campo, valore);
}

// An unknown plan leaves the description and the number as they are.
void LeggiPiano() {
    GetValoriCampiInMaschera(TabellaPianiRate, QStringLiteral("key1"), GetMaskInteger(PianoRate),
                             {QStringLiteral("descrizion"), QStringLiteral("numerorate")},
                             {DescrizionePiano, MassimoRate}, false);
}

void CalcolaPiano() {
    // The default goes in before LeggiPiano, which looks up whatever plan the mask holds.
    if (GetMaskInteger(PianoRate) == 0)
        SetMaskInteger(PianoRate, 1);
    // The plan's description and its number of instalments belong to the plan: the row keeps them
    // for the summary print also when the plan was set here or never left in the window.
    LeggiPiano();
    // The cap comes before the minimum: 7 instalments on a plan of 6 become 6, and a plan whose
    // maximum is 0 first gives 0, which the next check raises to 1.
    if (GetMaskInteger(NumeroRate) > GetMaskInteger(MassimoRate))
        SetMaskInteger(NumeroRate, GetMaskInteger(MassimoRate));
    if (GetMaskInteger(NumeroRate) <= 0)
        SetMaskInteger(NumeroRate, 1);
}

void CalcolaCedolare() {
    // Each step reads fields set by the one before, so the order matters.
    SetMaskFloat(CedolareFabbricati, F(Cedolare21) + F(Cedolare10) + F(Cedolare26));
    SetMaskFloat(CedolareTotale, F(CedolareRL) + F(CedolareFabbricati));
    // An excess larger than the total stops at 0 here, and what is left of it does not enter the
    // credit below.
    SetMaskFloat(CedolareDovuta, std::max(F(CedolareTotale) - F(CedolareEccedenzaRN), 0.0));
    // With 150 due, 30 of earlier credit and 200 of advances paid, v is -80: the balance becomes 0
    // and the credit 80. At most one of the two is above 0.
    const double v = F(CedolareDovuta) - F(CedolareCreditoPrecedente) + F(CedolareCompensato) -
                     F(CedolareAccontiVersati) - F(CedolareScomputo) + F(CedolareDebito);
    SetMaskFloat(CedolareSaldo, v > 0 ? v : 0);
    SetMaskFloat(CedolareCredito, v > 0 ? 0 : -v);
}

void CaricaElenco(int IdMask, std::initializer_list<std::pair<const char*, const char*>> Voci) {
    // Lists are filled at every entry into a field, so without clearing them first the items would
    // pile up.
    ClearMaskItemsComboBox(IdMask);
    for (const auto& [valore, testo] : Voci)
        AddMaskItemComboBox(IdMask, QString::fromUtf8(valore), QString::fromUtf8(testo));
}

int IngressoCampo(int IdMask) {
    switch (IdMask) {
    case NumeroRate:
        // Rebuilt at each entry because the maximum changes with the plan; a maximum of 0 leaves
        // the list empty.
        ClearMaskItemsComboBox(NumeroRate);
        for (int i = 1; i <= GetMaskInteger(MassimoRate); ++i)
            AddMaskItemComboBox(NumeroRate, QString::number(i), {});
        return 0;
    case ForzaAcconto1Irpef:
    case ForzaAcconto2Irpef:
    case ForzaAcconto1Cedolare:
    case ForzaAcconto2Cedolare:
        CaricaElenco(IdMask, {{"F", "Forzatura dell'acconto calcolato"}});
        return 0;
    case OpzioneForfetario:
        CaricaElenco(IdMask, {{"X", "Acconto da non versare"},
                              {"F", "Forzatura dell'acconto calcolato"},
                              {"2", "Acconto con CT 1790 e 1791 (nel caso di adesione al regime forfetario)"},
                              {"3", "Forzatura dell'acconto calcolato e versa con con CT 1790 e 1791 (nel caso di "
                                    "adesione al regime forfetario)"}});
        return 0;
    // LeggiPiano, ScriviValoriRaccolti or CalcoloDebiti write these fields without looking at a
    // forcing, so an amount typed into one would be lost at the next calculation. They are told
    // apart by the answer 1.
    case DescrizionePiano:
    case MassimoRate:
    case SaldoRR1:
    case SaldoRR2:
    case IntegrazioneIVA:
    case Acconto1RR1:
    case Acconto2RR1:
    case Acconto1RR2:
    case Acconto2RR2:
    case Acconto1CedolareCalcolato:
    case Acconto2CedolareCalcolato:
    case SaldoIrpef:
    case SaldoRegionale:
    case SaldoComunale:
        return 1;
    default:
        return 0;
    }
}

int UscitaCampo(int IdMask) {
    // Leaving the plan refreshes its description and maximum at once, but the chosen number of
    // instalments is capped only by the next calculation.
    if (IdMask == PianoRate)
        LeggiPiano();
    return 0;
}

int BottoneCampo(int IdMask) {
    // The two fields handled here are those that Init gives a button.
    if (IdMask == PianoRate)
        SelezionaPianoRate(TabellaPianiRate, PianoRate, DescrizionePiano, MassimoRate);
    else if (IdMask == CedolareCreditoPrecedente)
        RiprendiCreditoAP();
    return 0;
}

int ControlloSalvataggio() {
    // CalcolaPiano turns an empty plan into 1, so this stops a plan emptied after the last
    // calculation.
    if (GetMaskInteger(PianoRate) != 0)
        return 0;
    ViewMessaggio({QStringLiteral("Il piano di rateizzazione è obbligatorio.")}, {}, mtError);
    SetFocusMaskObj(PianoRate);
    return 2;
}

void Init() {
    AddMaskEditButton(PianoRate, TastoBottone, ImmagineTabella, QStringLiteral("Tabella"));
    AddMaskEditButton(CedolareCreditoPrecedente, TastoBottone, ImmagineRipresaCredito,
                      QStringLiteral("Ripresa credito anno precedente"));
}

} // namespace
} // namespace LocaliDEBITI

double BaseAccontoForfetario(const TRigaLMForfetario& R) {
    // Without a positive cm5_16 the base is 15% of lm038001, not rounded here: 1000 gives 150. The
    // negated test also sends a value that is not a number this way.
    if (!(R.cm5_16 > 0))
        return R.lm038001 * 0.15;
    // With cm4 10000, cm5 3000, cm5_16 2000, cm7_1 1500, cm9 500, lm039001 600, cm12 100 and cm14
    // 50: d is 1000, e 9000, f 1500, g 7500, h 7000 * 0.05 = 350, and the result 350 + 600 - 100 -
    // 50 = 800.
    const double d = R.cm5 - R.cm5_16;
    const double e = std::max(R.cm4 - d, 0.0);
    // cm7_1 is held between 0 and e, so g cannot fall below 0: 12000 against an e of 9000 counts
    // as 9000.
    const double f = std::max(R.cm7_1 > 0 && R.cm7_1 > e ? e : R.cm7_1, 0.0);
    const double g = e > 0 ? e - f : 0;
    const double h = std::max((g - R.cm9) * 0.05, 0.0);
    // Only h is kept from going negative. The result itself can be below 0 when cm12 and cm14
    // exceed the rest.
    return RoundAmount(0, h + R.lm039001 - R.cm12 - R.cm14);
}

// Collects everything into a structure and leaves the mask alone; writing is left to
// CalcoloDebiti. The taxpayer is the current one in PrgConf.
TValoriDebiti RipresaDebiti() {
    using namespace LocaliDEBITI;
    TValoriDebiti v;
    bool parametri = false;
    CosaHoBarratoParametriOStudiFRD(PrgConf.CurrDich.CodFiscEsteso, v.ISA, parametri);

    // The advance still to pay (RV17 column 8): what the employer withheld of the advance due is
    // paid already, and paying it again through F24 would pay it twice.
    const QList<double> rv = Somme(IdResRV, {QStringLiteral("v17_8"), QStringLiteral("v7"), QStringLiteral("v8"),
                                             QStringLiteral("v15"), QStringLiteral("v16")});
    // The indexes follow the order of the column names above, so a column inserted in the middle
    // shifts all those after it.
    v.AccontoComunale = rv[0];
    // The difference keeps its sign: 120 against 150 gives -30, and the mask receives it like
    // that.
    v.SaldoRegionale = rv[1] - rv[2];
    v.SaldoComunale = rv[3] - rv[4];
    const QList<double> rn = Somme(IdResRN, {QStringLiteral("n40"), QStringLiteral("n41_2")});
    v.SaldoIrpef = rn[0] - rn[1];
    const QList<double> rr23 = Somme(IdResRR23, {QStringLiteral("r10"), QStringLiteral("primarata"),
                                                 QStringLiteral("secondarat"), QStringLiteral("rr010001"),
                                                 QStringLiteral("s3_rata1"), QStringLiteral("s3_rata2")});
    v.SaldoRR2 = rr23[0];
    v.Acconto1RR2 = rr23[1];
    v.Acconto2RR2 = rr23[2];
    v.SaldoRR3 = rr23[3];
    v.Acconto1RR3 = rr23[4];
    v.Acconto2RR3 = rr23[5];
    const QList<double> rr1 =
        Somme(IdResRR1, {QStringLiteral("r2_32"), QStringLiteral("r2_primara"), QStringLiteral("r2_seconda")});
    v.SaldoRR1 = rr1[0];
    v.Acconto1RR1 = rr1[1];
    v.Acconto2RR1 = rr1[2];

    v.BaseForfetario = LeggiBaseForfetario();

    TImpFab fabbricati;
    // When Run fails the three amounts keep their initial values and the rest of the ripresa goes
    // on.
    if (fabbricati.Run()) {
        // The class gives taxable amounts, turned into tax here at each rate: 1000 at 21% is 210.
        v.Cedolare21 = fabbricati.Imponibile_Cedolare21 * 0.21;
        v.Cedolare10 = fabbricati.Imponibile_Cedolare10 * 0.10;
        v.Cedolare26 = fabbricati.Imponibile_Cedolare26 * 0.26;
    }
    double rl21 = 0, rl26 = 0;
    recuperoCedolareRL10(rl21, rl26);
    v.CedolareRL = rl21 * 0.21 + rl26 * 0.26;

    // RQ: the ethics tax's base and the VAT integration of ISA, in one read.
    const QList<double> rq = Somme(IdResRQ, {QStringLiteral("q21_2_10"), QStringLiteral("q80_2_15")});
    v.BaseEtica = rq[0];
    const QList<double> rw = Somme(IdResRW, {QStringLiteral("rw0601"), QStringLiteral("rw0701")});
    v.BaseIVAFE = rw[0];
    v.BaseIVIE = rw[1];
    LeggiAccontiRN(v);
    // The sum was read together with the ethics base, but it counts only when ISA is set.
    v.IntegrazioneIVA = v.ISA ? rq[1] : 0;
    return v;
}

void CalcoloDebiti(const TValoriDebiti& V) {
    using namespace LocaliDEBITI;
    // The plan and the gathered values go first, then the totals that read them from the mask, and
    // last the instalments that need CedolareDovuta.
    CalcolaPiano();
    ScriviValoriRaccolti(V);
    CalcolaCedolare();
    ScriviSeNonForzato(ForzaAcconto1Irpef, Acconto1Irpef, V.Acconto1Irpef);
    ScriviSeNonForzato(ForzaAcconto2Irpef, Acconto2Irpef, V.Acconto2Irpef);
    ScriviSeNonForzato(ForzaAccontoComunale, AccontoComunale, V.AccontoComunale);

    // 40 and 60 are starting values, handed to DeterminaPercentualiAcconto before any instalment
    // is worked out.
    double perc1 = 40, perc2 = 60;
    DeterminaPercentualiAcconto(perc1, perc2);
    // F and 3 leave the user's two amounts alone, X writes 0 in both, and anything else, 2 and
    // blank included, writes the calculated instalments. Trimming and upper case make a typed "x"
    // count as X.
    const QString opzione = GetMaskString(OpzioneForfetario).trimmed().toUpper();
    if (opzione != QLatin1String("F") && opzione != QLatin1String("3")) {
        const auto [prima, seconda] = Rate(V.BaseForfetario, perc1, perc2);
        const bool nessuno = opzione == QLatin1String("X");
        SetMaskFloat(Acconto1Forfetario, nessuno ? 0 : prima);
        SetMaskFloat(Acconto2Forfetario, nessuno ? 0 : seconda);
    }

    // The base is read from the mask, where CalcolaCedolare has just put it, and not from V.
    const auto [prima, seconda] = Rate(F(CedolareDovuta), perc1, perc2);
    // The calculated instalments are stored even under a forcing, so the mask shows them beside
    // the amounts the user chose.
    SetMaskFloat(Acconto1CedolareCalcolato, prima);
    SetMaskFloat(Acconto2CedolareCalcolato, seconda);
    ScriviSeNonForzato(ForzaAcconto1Cedolare, Acconto1Cedolare, F(Acconto1CedolareCalcolato));
    ScriviSeNonForzato(ForzaAcconto2Cedolare, Acconto2Cedolare, F(Acconto2CedolareCalcolato));

    ScriviRate(V.BaseIVIE, perc1, perc2, ForzaAcconto1IVIE, Acconto1IVIE, ForzaAcconto2IVIE, Acconto2IVIE);
    ScriviRate(V.BaseIVAFE, perc1, perc2, ForzaAcconto1IVAFE, Acconto1IVAFE, ForzaAcconto2IVAFE, Acconto2IVAFE);
    ScriviRate(V.BaseEtica, perc1, perc2, ForzaAcconto1Etica, Acconto1Etica, ForzaAcconto2Etica, Acconto2Etica);
}

void RiprendiCreditoAP() {
    using namespace LocaliDEBITI;
    try {
        // Without last year's table file there is nothing to take over, and the field stays as it
        // is without a message.
        if (NomeFileResAnnoPrecedente.isEmpty() || !EsisteFileTabella(NomeFileResAnnoPrecedente))
            return;
        const QString tabella = GetNomeTabellaDaIdRes(IdResDebiti, 0, NomeFileResAnnoPrecedente);
        // The name comes from last year's index: a table name only when it is a plain identifier.
        if (!NomeIdentificatoreValido(tabella) || !UniDB || !UniDB->EsisteTabella(tabella, false))
            return;
        QVariantList v(1);
        // The credit is replaced only when a row of the taxpayer is found, so a failed lookup does
        // not wipe an amount already typed.
        if (GetValoreCampi(tabella, QStringLiteral("key1"), PrgConf.CurrDich.CodFiscEsteso,
                           {QStringLiteral("rb011012")}, v, true))
            SetMaskFloat(CedolareCreditoPrecedente, ValoreImporto(v[0]));
    } catch (const EAbort&) {
        // EAbort goes on to the caller, while other exceptions are reported here and end with the
        // field unchanged.
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("RiprendiCreditoAP"));
    }
}

qint32 HandleEventDebiti(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params) {
    using namespace LocaliDEBITI;
    Q_UNUSED(lParam);
    Q_UNUSED(Params);
    switch (Msg) {
    case MSG_INIT_MASK_FORM:
        // Valori outlives the mask, so it is emptied at opening: otherwise a calculation before
        // the first ripresa would use the amounts of the return opened earlier.
        Valori = {};
        Init();
        return 0;
    case MSG_ON_ENTER:
        return IngressoCampo(wParam);
    case MSG_ON_EXIT:
        return UscitaCampo(wParam);
    case MSG_ON_CLICK_EDIT_BUTTON:
        return BottoneCampo(wParam);
    case MSG_ON_SAVE_DB:
        return ControlloSalvataggio();
    case MSG_DORIPRESA:
        try {
            Valori = RipresaDebiti();
        } catch (const EAbort&) {
            throw;
        } catch (...) {
            // After a failed ripresa the old values are dropped too, so the calculation that
            // follows cannot mix them into this return.
            Valori = {};
            SegnalaEccezione(QStringLiteral("doripresa"));
        }
        return 0;
    case MSG_CALCOLO:
        CalcoloDebiti(Valori);
        return 0;
    default:
        return 0;
    }
}

bool ApriQuadroDebiti() {
    return CreateMaskForm(IdResDebiti, {}, QStringLiteral("25.4.8"), HandleEventDebiti, {-IdResDebiti}, 10, 1, true,
                          false);
}

// Uses the same table and handler as ApriQuadroDebiti, so both go through the same ripresa and
// calculation code.
bool RicalcolaQuadroDebiti() {
    return CreateMaskForm(IdResDebiti, {}, {}, HandleEventDebiti, {-IdResDebiti}, 0, 0, false, true);
}

bool ScriviSaldiDebiti(const QList<TSaldoDebiti>& Saldi) {
    // A model without this table is no failure: there is nothing to write, and the answer is true.
    const TResInfo* res = EsisteIdRes(IdResDebiti) ? GetResInfo(IdResDebiti, 0) : nullptr;
    if (!res)
        return true;
    QStringList colonne;
    QVariantList valori;
    // Columns the table does not have are passed over, and a balance that is infinite or not a
    // number goes in as 0. Names and values are added in pairs, so the two lists stay aligned.
    for (const TSaldoDebiti& s : Saldi)
        if (res->IndexOfSection(s.Colonna) > 0) {
            colonne << s.Colonna;
            valori << (std::isfinite(s.Saldo) ? s.Saldo : 0.0);
        }
    if (colonne.isEmpty())
        return true;
    constexpr quint8 ModificaOAggiungi = 2;
    return SetValoreCampo(res->GetNomeTabella(), {QStringLiteral("key1")}, {PrgConf.CurrDich.CodFiscEsteso}, colonne,
                          valori, ModificaOAggiungi);
}
