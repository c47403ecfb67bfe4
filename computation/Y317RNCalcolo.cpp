// The calcolo of quadro RN: from the incomes the ripresa wrote to the tax, the credits set against
// it, the balance, the employment bonuses, the residual credits and the advances.

#include "computation/Y317RN.h"
#include "computation/Y317RNCampi.h"

#include "computation/Y317Formule.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibImporti.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>
#include <cmath>

namespace LocaliY317RNCalcolo {
namespace {

using namespace CampiRN;

// The land income of Rule A (art. 11 c. 2 TUIR), with its cents.
inline constexpr double LimiteTerreniRegolaA = 185.92;
// Compared with the pension scaled to 365 days, not with the amount received.
inline constexpr double LimitePensioneRegolaA = 7500;
// Inclusive bound on land, buildings and the three cedolare fields taken together.
inline constexpr double LimiteFondiariRegolaB = 500;

inline constexpr int IdResRL = 15;
inline constexpr int IdResRE = 14;
inline constexpr int IdResRHPartecipazioni = 25;
inline constexpr int IdResRF = 27;
inline constexpr int IdResRD = 30;
inline constexpr int IdResRG = 32;
inline constexpr int IdResFamiliari = 72;

// Amounts are euro held as doubles, so sums that agree on paper can differ in the last bits. Half
// a cent of tolerance makes 0.1 + 0.2 equal to 0.3 and still keeps 10.00 and 10.01 apart.
bool Uguale(double A, double B) {
    return std::fabs(A - B) < 0.005;
}

// Reads the fields as they stand at the call, so a caller must have written each of them first.
double Somma(std::initializer_list<int> Campi) {
    double s = 0;
    for (const int c : Campi)
        s += F(c);
    return s;
}

double ImpostaLorda(double Reddito) {
    return CalcolaImpostaLorda(365, 365, Reddito);
}

// The taxable base of the credits of codes 11 and 14: 15 % of the taxable income, of the
// arrangement's one when the arrangement applies.
double LimiteCrediti(const TTotaliRN& T) {
    // CalcoloConcordato sets ImponibileCPB only when the flag is on, so it must have run before
    // and the flag must be tested here. A taxable income of 20,000 gives a limit of 3,000.
    return 0.15 * (T.FlagConcordato ? T.ImponibileCPB : F(cRedditoImponibile));
}

// Fills the fields that CalcoloRN then uses to replace the total income and the withholdings. It
// needs the totals of incomes and withholdings already written. With 30,000 of income and 20,000
// in rc005001 the difference is 10,000, and that difference decides which of the two branches
// applies.
void CampiEsenti(const TTotaliRN& T) {
    const double lavoro = T.ValoreRC("rc005001");
    Scrivi(cEsenteComplessivo, F(cTotaleRedditi));
    Scrivi(cEsenteLavoro, lavoro);
    if (lavoro > 0)
        SetMaskString(cCasellaEsente, QStringLiteral("X"));
    Scrivi(cEsenteDifferenza, F(cEsenteComplessivo) - F(cEsenteLavoro));
    Scrivi(cEsenteAbitazione, F(cAbitazionePrincipale));
    Scrivi(cEsenteNetto, F(cEsenteDifferenza) - F(cEsenteAbitazione));
    if (F(cEsenteDifferenza) <= LimiteRedditoEsente) {
        Scrivi(cEsenteReddito, F(cEsenteNetto));
        Scrivi(cEsenteRitenute, F(cTotaleRitenute) - T.ValoreRC("rc016001"));
        Scrivi(cEsenteAltreRitenute, 0);
    } else {
        Scrivi(cEsenteReddito, F(cEsenteComplessivo));
        Scrivi(cEsenteRitenute, F(cTotaleRitenute));
        Scrivi(cEsenteAltreRitenute, T.ValoreRC("rc017001"));
    }
    // Without the tick the fields are emptied, so the tests on cEsenteReddito and cEsenteRitenute
    // in CalcoloRN fail and the ordinary amounts stand.
    if (GetMaskString(cCasellaEsente).isEmpty())
        ClearMaskFieldsRange(cEsenteComplessivo, cEsenteRitenute, false);
}

// These amounts count in the reference income but not in the taxable income, which CalcoloRN
// builds from cRedditoComplessivo alone.
double RedditiCedolari(const TTotaliRN& T) {
    return F(cCedolare21) + F(cCedolare10) + F(cCedolare26) + T.CedolareRL21 + T.CedolareRL26 + T.LM38 +
           T.RC016BaseSost_24;
}

// Works out a second total and taxable income for the arrangement and overwrites the reference
// income CalcoloRN has just written, so it must run after that write. It also needs the exempt
// amounts, the minimum income and the compensable losses in place. Without the arrangement only
// ComplessivoCPBNetto is reset.
void CalcoloConcordato(TTotaliRN& T) {
    T.ComplessivoCPBNetto = 0;
    if (!T.FlagConcordato)
        return;
    // The RE, RF, RG and RH incomes, which CalcoloRN adds to its own total, are left out here; the
    // entries of EffettiCPB are added instead.
    double positivi = F(cTerreni) + F(cFabbricati) + F(cRedditiRC) + F(cRedditoRT) + F(cRedditoRL) + F(cRedditoRD) +
                      F(cRedditoRM) + T.rl32_1_15;
    for (const double e : T.EffettiCPB)
        positivi += e;
    const double perdite = Pavimento(-T.EffettiCPB[2]) + Pavimento(-T.EffettiCPB[4]);
    double complessivo = positivi - perdite - T.AbbattimentoDifferenza;
    if (complessivo - F(cAbitazionePrincipale) - F(cEsenteReddito) <= LimiteRedditoEsente)
        complessivo -= F(cEsenteReddito);
    // The minimum income is a floor, applied after the exempt part is taken off and before the
    // RS037 adjustments, which can therefore still move the result below it.
    if (F(cRedditoMinimo) > 0 && F(cRedditoMinimo) > complessivo)
        complessivo = F(cRedditoMinimo);
    T.ComplessivoCPBNetto = complessivo - T.RS037010 + T.RS037022_23;
    // Same deductions as the ordinary taxable income, but starting from the arrangement's total.
    // It serves as the base in LimiteCrediti; the gross tax is still computed on
    // cRedditoImponibile.
    T.ImponibileCPB = Pavimento(F(cImportiAggiunti) + T.ComplessivoCPBNetto - F(cPerditeCompensabili) -
                                F(cAbitazionePrincipale) - F(cOneriDeducibili));
    Scrivi(cRedditoRiferimento, Pavimento(T.ComplessivoCPBNetto + RedditiCedolari(T)));
}

// The pension is scaled to a full year: 3,000 over 180 days counts as 6,083.33 and passes, 4,000
// counts as 8,111.11 and does not. With no pension days the scaled amount is 0, which avoids the
// division and excludes the rule. Buildings must consist of the main home alone, and the total
// income must hold nothing but land, buildings and pension.
bool RegolaA(const TTotaliRN& T) {
    const double pensione = T.RedditiPensioneRC - T.ValoreRC("rc005000_18");
    const int giorni = GetMaskInteger(cGiorniPensione);
    const double y = giorni >= 1 ? pensione * 365 / giorni : 0;
    return y > 0 && y <= LimitePensioneRegolaA && Uguale(F(cFabbricati), F(cAbitazionePrincipale)) &&
           F(cTerreni) <= LimiteTerreniRegolaA && Uguale(F(cImportiAggiunti), 0) &&
           Uguale(F(cRedditoComplessivo), F(cTerreni) + F(cFabbricati) + pensione);
}

// The cedolare fields count towards the limit, though they are not in the total income; the second
// test then excludes any total that differs from land plus buildings.
bool RegolaB() {
    return F(cTerreni) + F(cFabbricati) + F(cCedolare21) + F(cCedolare10) + F(cCedolare26) <= LimiteFondiariRegolaB &&
           Uguale(F(cRedditoComplessivo) - F(cTerreni) - F(cFabbricati), 0) && Uguale(F(cImportiAggiunti), 0);
}

// A failed read leaves the three fields as they were, so the deductions already shown still enter
// the total.
void LeggiDetrazioniFamiliari() {
    QList<double> v;
    if (!SommeDichiarazione(IdResFamiliari, ColonneLette(IdResFamiliari,
                            {QStringLiteral("dconiuge"), QStringLiteral("dfigli"), QStringLiteral("dfamiliari")}),
                            v))
        return;
    Scrivi(cDetrazioneConiuge, v[0]);
    Scrivi(cDetrazioneFigli, v[1]);
    Scrivi(cDetrazioneAltriFamiliari, v[2]);
}

// Once per ripresa: the record is stored, and the sections that read it are recomputed.
void SalvataggioDopoRipresa(TTotaliRN& T) {
    if (!T.RipresaEseguita)
        return;
    // Cleared first: the save reloads the record and runs a calcolo of its own.
    T.RipresaEseguita = false;
    SalvaMaskForm();
    EseguiServizio(&TServiziProgramma::RicalcolaMascheraFamiliari);
    // Read back only after the family section has been recomputed; otherwise the earlier amounts
    // would enter the total that DetrazioniLavoroPensione writes.
    LeggiDetrazioniFamiliari();
    // Passes the field values of this moment, so the gross tax must already be final, including
    // the zero set by RegolaA or RegolaB.
    EseguiServizio(&TServiziProgramma::RicalcolaQuadroRP, F(cTerreni), 0.0, F(cRedditoRiferimento),
                   F(cAbitazionePrincipale), F(cImpostaLorda));
    EseguiServizio(&TServiziProgramma::RicalcolaQuadroRPSezIII);
}

// Employment and pension deductions on one side and the deduction for other incomes on the other
// are alternatives: both sides are computed on R, then the smaller one is cleared. The family
// deductions are only added to the total, so they must have been read before.
void DetrazioniLavoroPensione(TTotaliRN& T, double R) {
    double minimoLavoro = 0, baseLavoro = 0, minimoPensione = 0, basePensione = 0;
    const int giorniLavoro = GetMaskInteger(cGiorniLavoro);
    Scrivi(cDetrazioneLavoro, CalcolaDetrazioneLavoroDipendente(giorniLavoro, T.FlagRCDeterminato,
                                                                T.FlagRCIndeterminato, R, minimoLavoro, baseLavoro));
    // The employment deduction is dropped when the income of types 8 and 9 is the only one of its
    // kind and rc005000_24 covers it in full: 5,000 against 5,000 leaves none, 5,001 keeps it.
    if (T.RedditiRCTipo8e9 > 0 &&
        Uguale(T.RedditiPensioneRC + T.RedditiRCTipo2 + T.RedditiRCTipo4 + T.ValoreRC("rc005001"), 0) &&
        T.RedditiRCTipo8e9 <= T.ValoreRC("rc005000_24"))
        Scrivi(cDetrazioneLavoro, 0);
    Scrivi(cDetrazionePensione, CalcolaDetrazionePensioneGiorni(GetMaskInteger(cGiorniPensione), T.Eta,
                                                                minimoPensione, R, basePensione));
    if (T.RedditiPensioneRC - T.ValoreRC("rc005000_18") <= 0)
        Scrivi(cDetrazionePensione, 0);
    // Needs the minimums and bases that the two calls above return through their reference
    // parameters, and both fields after their possible reset to 0.
    RipartisciDetrazione(cDetrazioneLavoro, cDetrazionePensione, R, minimoLavoro, baseLavoro, minimoPensione,
                         basePensione);
    if (T.AltriRedditi != 0)
        T.FlagAltriRedditi = true;
    const double altri = CalcolaDetrazioneAltriRedditi(T.FlagAltriRedditi, R);
    const double pensione = CalcolaDetrazionePensione(T.RedditiRC7RC8Barrati > 0, R);
    // Only the larger of the two amounts is kept, and the box records that it is the pension one.
    // On a tie the pension amount is taken.
    if (altri > pensione) {
        Scrivi(cDetrazioneAltriRedditi, altri);
        SetMaskString(cCasellaPensione, QString());
    } else {
        Scrivi(cDetrazioneAltriRedditi, pensione);
        SetMaskString(cCasellaPensione, pensione > 0 ? QStringLiteral("X") : QString());
    }
    // A tie keeps employment and pension. With 700 and 300 against 900 the other deduction is
    // cleared; against 1,100 the first two are.
    if (F(cDetrazioneLavoro) + F(cDetrazionePensione) >= F(cDetrazioneAltriRedditi)) {
        Scrivi(cDetrazioneAltriRedditi, 0);
        SetMaskString(cCasellaPensione, QString());
    } else {
        Scrivi(cDetrazioneLavoro, 0);
        Scrivi(cDetrazionePensione, 0);
    }
    Scrivi(cTotaleDetrazioniCarichi, Somma({cDetrazioneConiuge, cDetrazioneFigli, cDetrazioneAltriFamiliari,
                                            cDetrazioneLavoro, cDetrazionePensione, cDetrazioneAltriRedditi}));
}

// True unless the return has some income besides the main home: read only when the total income
// is 0. A read that fails answers true, as a return without incomes would.
bool RedditoZero() {
    // Any income already in the fields settles the answer without reading the database.
    if (F(cImportiAggiunti) + F(cTerreni) + F(cFabbricati) + F(cRedditiRC) + F(cRedditoRM) != 0)
        return false;
    QList<double> v;
    if (!SommeDichiarazione(IdResRL, ColonneLette(IdResRL, {QStringLiteral("l3_2"), QStringLiteral("l16_1"),
                                      QStringLiteral("l25col2"), QStringLiteral("e32")}),
                            v))
        return true;
    double s = 0;
    for (const double x : v)
        s += x;
    QVariantList riga;
    // The list is shared by the calls, so the helper empties it first; otherwise a section without
    // a row could count the amounts of the one before.
    const auto primaRiga = [&](int IdRes, const QStringList& Colonne) {
        riga.clear();
        PrimaRigaDichiarazione(IdRes, ColonneLette(IdRes, Colonne), riga);
        double t = 0;
        for (const QVariant& x : riga)
            t += ValoreImporto(x);
        return t;
    };
    s += primaRiga(IdResRF, {QStringLiteral("f25"), QStringLiteral("f38"), QStringLiteral("f44_1_08"),
                             QStringLiteral("f44_2_08"), QStringLiteral("f45_1_08"), QStringLiteral("f45_2_08")});
    s += primaRiga(IdResRD, {QStringLiteral("rd015001")});
    // RE's fees (line 2), other income (5), the amounts of line 19, and line 22 that replaces the
    // last two when filled.
    QVariantList re;
    PrimaRigaDichiarazione(IdResRE, ColonneLette(IdResRE, {QStringLiteral("re002001"), QStringLiteral("re005001"), QStringLiteral("re019001"),
                                     QStringLiteral("re022001")}),
                           re);
    // The indexes below need all four columns, so a shorter list adds nothing.
    if (re.size() == 4) {
        s += ValoreImporto(re[0]);
        if (ValoreImporto(re[3]) == 0)
            s += ValoreImporto(re[1]) + ValoreImporto(re[2]);
    }
    if (SommeDichiarazione(IdResRG, ColonneLette(IdResRG, {QStringLiteral("g11"), QStringLiteral("g24"),
                                     QStringLiteral("f44_1_08"), QStringLiteral("f45_1_08")}),
                           v))
        for (const double x : v)
            s += x;
    if (s != 0)
        return false;
    bool riuscito = true;
    // The presence of one row is enough to count as income, whatever amounts it holds.
    const TQueryAperta q = RigheDichiarazione(IdResRHPartecipazioni, {QStringLiteral("key1")}, riuscito);
    return !riuscito || !q || q->IsEmpty();
}

// Splits the deduction into what the tax can absorb after cTotaleDetrazioniCarichi and the rest,
// which CreditiImposta turns into a credit. With 1,000 of tax, 800 of earlier deductions and a
// deduction of 300, the room is 200: 200 is used and 100 is not.
void DetrazioneCanoni() {
    Scrivi(cCanoniNonFruiti, 0);
    Scrivi(cCanoniFruiti, 0);
    // The order matters: RedditoZero queries the database and is reached only when the total
    // income is 0.
    if (F(cRedditoComplessivo) != 0 || !RedditoZero()) {
        const double d = F(cImpostaLorda) - F(cTotaleDetrazioniCarichi);
        if (d <= 0) {
            Scrivi(cCanoniNonFruiti, F(cDetrazioneCanoni));
        } else if (F(cDetrazioneCanoni) <= d) {
            Scrivi(cCanoniFruiti, F(cDetrazioneCanoni));
        } else {
            Scrivi(cCanoniNonFruiti, F(cDetrazioneCanoni) - d);
            Scrivi(cCanoniFruiti, F(cDetrazioneCanoni) - F(cCanoniNonFruiti));
        }
    } else {
        // With no income the whole deduction is booked as used, so no part of it becomes a credit.
        Scrivi(cCanoniFruiti, F(cDetrazioneCanoni));
    }
}

// The health expenses in m are kept apart because neither the income coefficient nor the cut of
// 260 applies to them. The other amounts are grouped by rate, and rounding happens once, on the
// final sum.
double DetrazioneSpese(const TTotaliRN& T, double R) {
    const TTotaliRP& rp = T.RP;
    const double c = CoefficienteSpese(R);
    const double a = 0.19 * F(cRP19Limite) * c;
    const double b = 0.26 * F(cRP26Limite) * c;
    const double cc = 0.9 * F(cRP90) * c;
    // The franchise is set against the first two amounts only; when they do not exceed it they
    // count as 0, while e3_sp is added whole.
    double m = Pavimento(rp.e1_sp + rp.e2_sp - FranchigiaSpeseSanitarie) + rp.e3_sp;
    // A filled box lets only a quarter count. The division comes before e4, e5 and e6 are added,
    // so those stay whole.
    if (!rp.e1casella.isEmpty())
        m /= 4;
    m += rp.e4 + rp.e5 + rp.e6;
    // The health part is taken out of the 19 % total here and added back below, so it is counted
    // once. With 1,000 in the total and 400 in m, 114 enters x and 76 stays outside the cut.
    double x = 0.26 * F(cRP26) + 0.19 * (F(cRP19) - m) + a + cc;
    // The cut reaches only x and stops at 0: 200 becomes 0 and takes nothing from the other terms.
    if (R > 50000)
        x = Pavimento(x - 260);
    return Arrotonda(0.30 * F(cRP30) + 0.19 * m + x + b + 0.35 * F(cRP35));
}

// Full up to 120,000 and falling in a straight line to 0 at 240,000: a deduction of 1,000 at an
// income of 180,000 gives 500. The ratio is not rounded here, unlike in CoefficienteSpese.
double DetrazioneE82(const TTotaliRN& T, double R) {
    const double a = T.RP.DetrazioneE82;
    if (R <= 120000)
        return Arrotonda(a);
    if (R <= 240000)
        return Arrotonda(a * (240000 - R) / 120000);
    return 0;
}

// Shares out the tax left after the ordinary deductions. All the fields subtracted in u0 must be
// written before the call, and CalcoloRN adds the used parts to the total deductions afterwards.
// u0 can be negative, so it is floored wherever it is used.
void UlterioriDetrazioni(const TTotaliRN& T) {
    const double u0 = F(cImpostaLorda) - Somma({cTotaleDetrazioniCarichi, cCanoniFruiti, cDetrazioneOneri,
                                                cDetrazioneRecupero, cDetrazioneSezIII, cDetrazioneSezIV,
                                                cDetrazioneRC15, cDetrazioneE82E83});
    Scrivi(cUlteriore1Fruita, F(cUlteriore1) > 0 ? std::min(F(cUlteriore1), Pavimento(u0)) : 0);
    // Each further deduction takes what the earlier ones left of the tax; the rest is residual.
    const auto quota = [&](int Detrazione, int Fruita, int Residua, std::initializer_list<int> Prima) {
        // Both results are reset before the early return, so a deduction that is now 0 leaves no
        // amounts from an earlier calculation.
        Scrivi(Fruita, 0);
        Scrivi(Residua, 0);
        if (F(Detrazione) <= 0)
            return;
        // With u0 at 500 and 200 taken by the first deduction, a second one of 400 finds room for
        // 300 and leaves 100 residual.
        const double spazio = Pavimento(u0 - Somma(Prima));
        Scrivi(Fruita, std::min(F(Detrazione), spazio));
        Scrivi(Residua, F(Detrazione) - F(Fruita));
    };
    quota(cUlteriore2, cUlteriore2Fruita, cUlteriore2Residua, {cUlteriore1Fruita});
    quota(cUlteriore3, cUlteriore3Fruita, cUlteriore3Residua, {cUlteriore1Fruita, cUlteriore2Fruita});
    Scrivi(cE80_6aFruita, 0);
    Scrivi(cE80_6aResidua, 0);
    quota(cDetrazioneE80, cE80Fruita, cE80Residua, {cUlteriore1Fruita, cUlteriore2Fruita, cUlteriore3Fruita});
    // The same split as quota, written out because this amount lies in T.RP and quota reads its
    // deduction from a field. It comes last and takes what the other four left.
    if (T.RP.e80_6a > 0) {
        const double spazio =
            Pavimento(u0 - Somma({cUlteriore1Fruita, cUlteriore2Fruita, cUlteriore3Fruita, cE80Fruita}));
        Scrivi(cE80_6aFruita, std::min(T.RP.e80_6a, spazio));
        Scrivi(cE80_6aResidua, T.RP.e80_6a - F(cE80_6aFruita));
    }
}

// A credit set against what is left of the net tax: the part that fits, the rest residual.
void Ripartisci(int Credito, int Residuo, double Spazio) {
    // Overwrites the credit with the part that fits: 300 against a room of 200 leaves 200 in
    // Credito and 100 in Residuo. The full credit must therefore be written again before each
    // call, and the caller can then take F(Credito) off the room.
    Scrivi(Residuo, 0);
    if (F(Credito) > Spazio) {
        Scrivi(Residuo, Pavimento(F(Credito) - Spazio));
        Scrivi(Credito, Pavimento(Spazio));
    }
}

// Sets the credits against the net tax in a fixed order, each after the amounts already used in LM
// are taken off. The order decides which credits end up residual. It needs the final net tax and
// the split made by DetrazioneCanoni, and CalcoloBonusESaldo subtracts the parts written here.
void CreditiImposta(const TTotaliRN& T) {
    const double netta = F(cImpostaNetta);
    double cr11 = T.CreditoCR11 - T.ValoreLM("cm012a04");
    // The ceiling of 16,000 covers this credit and the part used in LM together: with 4,000 used
    // there, at most 12,000 is left here.
    cr11 = std::min(cr11, 16000 - T.ValoreLM("cm012a04"));
    cr11 = std::min(cr11, netta);
    Scrivi(cCreditoCR11, cr11);
    const double spazio1 = Pavimento(netta - F(cCreditoCR11));
    Scrivi(cCreditoCR10, Pavimento(T.CreditoCR10 - T.ValoreLM("cm12_5_11")));
    // Keeps the full amount due before the next step cuts cCreditoCR10 to the room.
    Scrivi(cCreditoCR10Spettante, F(cCreditoCR10));
    if (F(cCreditoCR10) > spazio1)
        Scrivi(cCreditoCR10, spazio1);

    for (const int c : {cCR14, cCR14Fruito, cCR14Residuo})
        Scrivi(c, 0);
    if (T.CreditoCR14Base + T.CreditoCR14Importi > 0) {
        // The cap applies to the whole base, before the division: 6,000 with a taxable income of
        // 30,000 is cut to 4,500, and the yearly third is 1,500.
        const double b = std::min(T.CreditoCR14Base, LimiteCrediti(T));
        Scrivi(cCR14Rata, b / 3);
        const double credito = b / 3 + T.CreditoCR14Importi - T.ValoreLM("cm12_9_16");
        Scrivi(cCR14, credito);
        const double spazio = netta - F(cCreditoCR11) - F(cCreditoCR10) - F(cCreditiFondi);
        if (spazio > credito) {
            Scrivi(cCR14Residuo, 0);
            Scrivi(cCR14Fruito, credito);
        } else {
            Scrivi(cCR14Residuo, credito - spazio);
            Scrivi(cCR14Fruito, spazio);
        }
    }
    const double base = netta - F(cCreditoCR11) - F(cCreditoCR10) - F(cCreditiFondi) - F(cCR14Fruito);
    Scrivi(cCR15Fruito, Pavimento(T.CreditoCR15 - T.ValoreLM("cm12_10_17")));
    Scrivi(cCR15Residuo, 0);
    if (Pavimento(base) < F(cCR15Fruito)) {
        Scrivi(cCR15Residuo, F(cCR15Fruito) - Pavimento(base));
        Scrivi(cCR15Fruito, Pavimento(base));
    }
    const double v = Pavimento(T.CreditoCR17 - T.ValoreLM("cm12_11_17"));
    const double spazio17 = Pavimento(base - F(cCR15Altro));
    Scrivi(cCR17Fruito, std::min(v, spazio17));
    Scrivi(cCR17Residuo, v <= spazio17 ? 0 : v - spazio17);
    // This credit is neither limited by the room nor taken from it; it goes whole into the
    // balance.
    Scrivi(cCanoniCredito, F(cCanoniNonFruiti));

    // From here on a single running room is used. Each block must take off what it used before the
    // next one starts, or the same tax would be covered twice.
    double spazio = base - F(cCR15Altro) - F(cAltroCredito);
    Scrivi(cCodice3, Pavimento(T.CodiceCR(3, 6) / 3 + T.CodiceCR(3, 2) - T.ValoreLM("cm12_12_20")));
    // Only the used part is written here; CalcoloResiduiCrediti derives the residual from this
    // field and cCodice3, so it has to run later.
    Scrivi(cCodice3Fruito, Pavimento(std::min(F(cCodice3), spazio)));
    spazio -= F(cCodice3Fruito) + F(cAltroCreditoAFruito);
    Scrivi(cCodice21, Pavimento(T.CodiceCR(21, 2) + T.CodiceCR(21, 6)));
    Ripartisci(cCodice21, cCodice21Residuo, spazio);
    spazio -= F(cCodice21);
    Scrivi(cCodice9, Pavimento(T.CodiceCR(9, 2) + T.CodiceCR(9, 6) - T.CodiceCR(9, 5) - T.ValoreLM("cm12_16_22")));
    Ripartisci(cCodice9, cCodice9Residuo, spazio);
    spazio -= F(cCodice9);
    Scrivi(cCodice10,
           Pavimento(T.CodiceCR(10, 2) + T.CodiceCR(10, 6) - T.CodiceCR(10, 5) - T.ValoreLM("cm12_17_22")));
    Ripartisci(cCodice10, cCodice10Residuo, spazio);
    spazio -= F(cCodice10);

    // Code 11: the share is floored only after the split, so that a room below 0 adds to the
    // residual.
    Scrivi(cCodice11Rata, std::min(0.65 * T.CodiceCR(11, 1), LimiteCrediti(T)) / 3);
    const double credito11 = Pavimento(F(cCodice11Rata) + T.CodiceCR(11, 6) / 3 - T.ValoreLM("cm12_20_23"));
    const double fruito11 = std::min(credito11, spazio);
    Scrivi(cCodice11Rata, Pavimento(F(cCodice11Rata)));
    Scrivi(cCodice11, credito11);
    Scrivi(cCodice11Fruito, Pavimento(fruito11));
    Scrivi(cCodice11Residuo, Pavimento(credito11 - fruito11));
    spazio -= F(cCodice11Fruito) + F(cAltroCreditoB) + F(cAltroCreditoC);

    // The lambda lowers the shared room, so code 15 gets only what code 14 leaves. Each third is
    // rounded on its own before the sum, so merging the three terms could change the result.
    const auto codice = [&](int Codice, double Aliquota, const char* Utilizzato, int Fruito, int Residuo) {
        double p = Arrotonda(Aliquota * T.CodiceCR(Codice, 1) / 3) + Arrotonda(Aliquota * T.CodiceCR(Codice, 3) / 3) +
                   Arrotonda(Aliquota * T.CodiceCR(Codice, 4) / 3) + T.CodiceCR(Codice, 2) +
                   T.CodiceCR(Codice, 6) / 3 - T.CodiceCR(Codice, 5);
        p = Pavimento(Pavimento(p) - T.ValoreLM(Utilizzato));
        Scrivi(Fruito, Pavimento(std::min(p, spazio)));
        Scrivi(Residuo, Pavimento(p - F(Fruito)));
        spazio -= F(Fruito);
    };
    codice(14, 0.3, "cm12_22_23", cCodice14Fruito, cCodice14Residuo);
    codice(15, 0.6, "cm12_23_23", cCodice15Fruito, cCodice15Residuo);
}

// Takes the withholdings and credits off the net tax, has the bonuses computed, then nets
// everything into one balance. It must follow CreditiImposta, whose used amounts it subtracts.
void CalcoloBonusESaldo(const TTotaliRN& T) {
    double differenza = F(cImpostaNetta) + F(cRitenuteSospese) - F(cRitenuteTotali) -
                        Somma({cCreditoCR11, cCreditoCR10, cCreditiFondi, cCR14Fruito, cCR15Altro, cAltroCredito,
                               cCanoniCredito, cCreditiImposta, cAltriCrediti, cCodice3Fruito, cAltroCreditoAFruito,
                               cCodice21, cCodice9, cCodice10, cCodice11Fruito, cAltroCreditoB, cAltroCreditoC,
                               cCodice14Fruito, cCodice15Fruito});
    // A positive rs333 replaces the computed difference and so also drives the balance and the
    // advances.
    if (T.rs333 > 0)
        differenza = T.rs333;
    Scrivi(cDifferenza, differenza);
    if (T.rs334 > 0)
        Scrivi(cImportoRU, T.rs334);
    Scrivi(cTotaleCreditiSaldo, Somma({cCreditiSaldo, cEccedenzaPrecedente, cAltriCreditiSaldo}));
    Scrivi(cTotaleAcconti, Somma({cAltriVersamenti3, cAccontiVersati, cAltriAcconti, cAccontiSospesi, cAccontiCeduti,
                                  cAltriVersamenti1, cAltriVersamenti2}));
    Scrivi(cDiCuiTR, T.TR);
    Scrivi(cImpostaDebito, 0);
    Scrivi(cImpostaCredito, 0);
    // Both bonuses must be computed before the balance, which reads their amounts to receive and
    // to give back.
    CalcoloBonusLavoro();
    CalcoloSecondoBonus();
    // cAccontiCeduti is part of cTotaleAcconti and is added back here, so it has no effect on the
    // balance.
    const double s = F(cDifferenza) - F(cImportoRU) - F(cTotaleCreditiSaldo) + F(cEccedenzaCompensata) +
                     F(cAccontiCeduti) - F(cTotaleAcconti) + F(cRestituzioneBonus) - F(cTrattenutoSostituto) +
                     F(cAltriImporti) - F(cBonusDaRicevere) + F(cBonusDaRestituire) - F(cBonus2DaRicevere) +
                     F(cBonus2DaRestituire) + T.rl32_2_15;
    // The sign picks the field and the amount is stored as positive: -120 becomes a credit of 120.
    // The other field keeps the 0 written above.
    if (s <= 0) {
        Scrivi(cImpostaCredito, -s);
    } else {
        Scrivi(cImpostaDebito, s);
        Scrivi(cRitenuteSospese, 0);
    }
    // This part cannot exceed the debt it belongs to; when the balance is a credit the debt is 0,
    // and so the part becomes 0 too.
    if (F(cDiCuiTR) > F(cImpostaDebito))
        Scrivi(cDiCuiTR, F(cImpostaDebito));
}

void Acconti(const TTotaliRN& T) {
    if (T.StatoCivile == QStringLiteral("6")) {
        for (const int c : {cPrimoAcconto, cSecondoAcconto, cAccontiReddito, cAccontiImpostaNetta, cAccontiDifferenza})
            Scrivi(c, 0);
        return;
    }
    double percPrima = 0, percSeconda = 0, prima = 0, seconda = 0;
    DeterminaPercentualiAcconto(percPrima, percSeconda);
    // The base is cDifferenza, before payments on account and bonuses, not the final debt;
    // CalcoloBonusESaldo must have written it.
    CalcolaRateAcconto(prima, seconda, 100, percPrima, percSeconda, F(cDifferenza));
    Scrivi(cPrimoAcconto, prima);
    Scrivi(cSecondoAcconto, seconda);
    Scrivi(cAccontiReddito, F(cRedditoComplessivo));
    Scrivi(cAccontiImpostaNetta, F(cImpostaNetta));
    Scrivi(cAccontiDifferenza, F(cDifferenza));
}

} // namespace
} // namespace LocaliY317RNCalcolo

// Full weight up to 120,000, then a straight fall to 0 at 240,000. The factor is rounded to four
// decimals: 150,000 gives 0.75 and 200,000 gives 0.3333.
double CoefficienteSpese(double R) {
    if (R <= 120000)
        return 1;
    if (R > 240000)
        return 0;
    const double c = (240000 - R) / 120000;
    return c > 0 ? std::round(c * 10000) / 10000 : c;
}

// The steps pass their results through the form fields and the shared totals, so each reads what
// the earlier ones wrote. The order is income, gross tax, deductions, net tax, credits, balance,
// residuals, advances; moving a step makes it work on values of the previous calculation.
void CalcoloRN() {
    using namespace LocaliY317RNCalcolo;
    TTotaliRN& t = TotaliRN();
    Scrivi(cTotaleRedditi, Somma({cTerreni, cFabbricati, cRedditiRC, cRedditoRE, cRedditoRF, cRedditoRG, cRedditoRH,
                                  cRedditoRT, cRedditoRL, cRedditoRD, cRedditoRM}) +
                               t.rl32_1_15);
    Scrivi(cTotalePerdite, F(cPerditaRE) + F(cPerditaRH));
    Scrivi(cTotaleRitenute, Somma({cRitenuteRC, cRitenuteRE, cRitenuteRF, cRitenuteRG, cRitenuteRH, cRitenuteRS,
                                   cRitenuteRT, cRitenuteRM, cRitenuteRD, cRitenuteRL}) +
                                t.EccedenzaRB011);
    if (RedditiAutomatici())
        Scrivi(cRedditoMinimoRedditi, t.RedditoMinimo);
    Scrivi(cRedditoMinimo, t.RedditoMinimo);
    double complessivo = F(cTotaleRedditi) - F(cTotalePerdite) - t.AbbattimentoDifferenza;
    // With 10,000 of income and 4,000 of losses the total is 6,000; a minimum income of 8,000
    // raises it to 8,000.
    if (t.RedditoMinimo > 0 && t.RedditoMinimo > complessivo)
        complessivo = t.RedditoMinimo;
    Scrivi(cRedditoComplessivo, complessivo - t.RS037010 + t.RS037022_23);
    // Losses beyond what the positive incomes leave over the minimum income, at most the amounts
    // added; none otherwise (a value left from an earlier load would lower the taxable income).
    const double eccedenza = F(cTotalePerdite) - (F(cTotaleRedditi) - t.RedditoMinimo);
    // With losses of 5,000, incomes of 6,000 and a minimum of 3,000, the incomes can absorb 3,000
    // and 2,000 is in excess; if only 1,500 was added, 1,500 is written.
    Scrivi(cPerditeCompensabili, eccedenza > 0 ? std::min(eccedenza, F(cImportiAggiunti)) : 0);
    CampiEsenti(t);
    // Must come before the reference and taxable incomes, which both start from
    // cRedditoComplessivo.
    if (F(cEsenteReddito) > 0)
        Scrivi(cRedditoComplessivo, F(cEsenteReddito));
    Scrivi(cRedditoRiferimento, Pavimento(F(cRedditoComplessivo) + RedditiCedolari(t)));
    CalcoloConcordato(t);
    Scrivi(cRitenuteTotali, F(cAltreRitenute) + F(cTotaleRitenute));
    if (F(cEsenteRitenute) > 0)
        Scrivi(cRitenuteTotali, F(cEsenteRitenute));
    if (F(cRitenuteSospese) > F(cRitenuteTotali))
        Scrivi(cRitenuteSospese, F(cRitenuteTotali));
    Scrivi(cRedditoImponibile, Pavimento(F(cRedditoComplessivo) + F(cImportiAggiunti) - F(cPerditeCompensabili) -
                                         F(cAbitazionePrincipale) - F(cOneriDeducibili)));
    const double sportivi = F(cCompensiSportivi);
    // The tax is computed on the three amounts together, then the tax each of the other two would
    // bear alone is taken off. The taxable income thus meets the rates reached on top of them.
    Scrivi(cImpostaLorda, ImpostaLorda(F(cRedditoImponibile) + sportivi + t.RS03710_12) - ImpostaLorda(sportivi) -
                              ImpostaLorda(t.RS03710_12) + t.RP.e80_9);
    SetMaskString(cCasellaRedditiMinimi, QString());
    // Tested before the save below, because the recalculation of RP receives the gross tax and
    // must see the 0.
    if (RegolaA(t) || RegolaB()) {
        SetMaskString(cCasellaRedditiMinimi, QStringLiteral("X"));
        Scrivi(cImpostaLorda, 0);
    }
    SalvataggioDopoRipresa(t);

    // The income that governs the deductions starts from the reference income, so it includes the
    // cedolare amounts, and leaves out the main home.
    const double r = F(cRedditoRiferimento) + t.RS03710_12 - t.RS037022_23 - F(cAbitazionePrincipale);
    DetrazioniLavoroPensione(t, r);
    DetrazioneCanoni();
    Scrivi(cDetrazioneOneri, DetrazioneSpese(t, r));
    const double rc15 = t.ValoreRC("rc015_1") + t.ValoreRC("rc015_2");
    // The ceiling of 611 includes rc015_3: with 500 and 200 the sum is 700, so only 411 is
    // deducted here.
    Scrivi(cDetrazioneRC15, Pavimento(rc15 + t.ValoreRC("rc015_3") > 611 ? 611 - t.ValoreRC("rc015_3") : rc15));
    Scrivi(cDetrazioneE82E83, DetrazioneE82(t, r) + t.RP.E83Codice1 + t.RP.E83Codice2);
    UlterioriDetrazioni(t);
    // Only the used parts of the rent and further deductions are added, so their residuals do not
    // lower the net tax.
    Scrivi(cTotaleDetrazioni, Somma({cTotaleDetrazioniCarichi, cCanoniFruiti, cDetrazioneOneri, cDetrazioneRecupero,
                                     cDetrazioneSezIII, cDetrazioneSezIV, cDetrazioneRC15, cDetrazioneE82E83,
                                     cUlteriore1Fruita, cUlteriore2Fruita, cUlteriore3Fruita, cE80Fruita,
                                     cE80_6aFruita}));
    // Granted only when the box is empty; when it is filled DetrazioneSpese counts a quarter of
    // the expenses instead.
    Scrivi(cCreditoE1, t.RP.e1casella.isEmpty() ? 0.19 * t.RP.e1dicui_1 : 0);
    Scrivi(cTotaleCrediti, Somma({cCreditoE1, cCreditoPrimaCasa, cCreditoCanoni, cCreditoMediazioni, cCreditoCodice16,
                                  cCreditoCodice17, cCreditoErogazioni, cCreditoCodice18}));
    // The floor hides any excess of deductions and credits over the tax; CalcoloResiduiCrediti
    // works it out again from the same fields.
    Scrivi(cImpostaNetta, Pavimento(F(cImpostaLorda) - F(cTotaleDetrazioni) - F(cTotaleCrediti)));
    const double e91 = t.RP.e91_1 + t.RP.e91_2 + t.RP.e91_3 + t.RP.e91_4;
    if (e91 > 0) {
        double q = 0;
        if (F(cRedditoComplessivo) > 0)
            q = (t.AbbattimentoImpostaNetta + e91) / F(cRedditoComplessivo) + t.RS037010;
        q = std::min(q, 1.0);
        // The reduction is half of the share q, so at most half of the net tax: with q at 0.4,
        // 1,000 becomes 800.
        Scrivi(cImpostaNetta, Pavimento(F(cImpostaNetta) - F(cImpostaNetta) * q * 0.5));
    }
    CreditiImposta(t);
    CalcoloBonusESaldo(t);
    CalcoloResiduiCrediti();
    Acconti(t);
}
