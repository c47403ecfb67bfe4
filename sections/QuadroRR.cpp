#include "sections/QuadroRR.h"

#include "computation/CodelineInps.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Servizi.h"
#include "sections/ElenchiCodici.h"
#include "sections/LibModuloQuadro.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibDatiDichiarante.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace LocaliQuadroRR {
namespace {

// An amount as a cents field stores it.
double Cent(double Valore) {
    // The first argument selects the precision: 1 rounds to the cent here, while
    // RiduzionePonderata passes 0 for whole euro.
    return RoundAmount(1, Valore);
}

// A month "01" to "12"; anything else counts as no month.
int Mese(const QString& Testo) {
    // Text that is no number and numbers outside 1 to 12 both give 0, the value the month
    // arithmetic below treats as blank.
    bool ok = false;
    const int m = Testo.trimmed().toInt(&ok);
    return ok && m >= 1 && m <= 12 ? m : 0;
}

// ---- Figures of the contributions of craftsmen and traders, 2024 and the 2025 advances ----
constexpr double MinimaleMensile = 18415.0 / 12;
constexpr double MaternitaMensile = 0.62;
constexpr double MassimaleMensile = 7640;
constexpr double MassimaleSaldoFisso = 119650;
constexpr double ScaglioneMensile = 4584;
// The figures for the advances are for a whole year and are not scaled by the months, unlike the
// monthly ones above.
constexpr double MinimaleAcconti = 18555;
constexpr double ScaglioneAcconti = 55448;
constexpr double MassimaleAcconti = 92413;
constexpr double MassimaleAccontiFisso = 120607;

// The reduction of an amount over the reduction months by the factor, the ordinary months at the
// full amount, in whole euro. Without months to weigh (no period at all) the amount stays whole.
double RiduzionePonderata(double Importo, double Fattore, const TMesiRR& Mesi) {
    const int mesi = Mesi.Riduzione + Mesi.Ordinari;
    if (mesi <= 0)
        return Importo;
    // Example: 1200 with factor 0.5, six reduction months and six ordinary ones gives (3600 +
    // 7200) / 12 = 900. With no reduction months the amount keeps its size but is still rounded to
    // whole euro.
    return RoundAmount(0, (Importo * Fattore * Mesi.Riduzione + Importo * Mesi.Ordinari) / mesi);
}

// The factor of a reduction code: "A" halves, "C" and "D" take 35 % off; none for the others.
double FattoreRiduzione(const QString& Codice) {
    // Code "B" gives 1 here because it lowers the rates inside CalcolaRRSez1 instead; a factor for
    // it would reduce the contribution twice.
    const QString c = Codice.trimmed();
    if (c == u"A")
        return 0.5;
    if (c == u"C" || c == u"D")
        return 0.65;
    return 1;
}

void Ripartisci(double Saldo, double& Debito, double& Credito) {
    // At most one of the two comes out above zero, and the credit is stored as a positive figure:
    // -12.30 gives no debt and a credit of 12.30.
    Debito = Saldo > 0 ? Saldo : 0.0;
    Credito = Saldo < 0 ? Cent(-Saldo) : 0.0;
}

} // namespace
} // namespace LocaliQuadroRR

TMesiRR CalcolaMesiRR(const QString& Dal, const QString& Al, const QString& RiduzioneDal,
                      const QString& RiduzioneAl) {
    using namespace LocaliQuadroRR;
    TMesiRR m;
    // Both end months count, hence the added 1: from "04" to "12" is 12 - 4 + 1 = 9 months.
    const int al = Mese(Al), alRiduzione = Mese(RiduzioneAl);
    // A period whose "al" comes before its "dal" is only warned about on the field: it must not
    // make the months, and with them the minimal income, negative.
    m.Totali = std::max(al - Mese(Dal) + (al > 0 ? 1 : 0), 1);
    // Here the lower bound is 0 and not 1, since having no reduction period is the ordinary case.
    m.Riduzione = std::max(alRiduzione - Mese(RiduzioneDal) + (alRiduzione > 0 ? 1 : 0), 0);
    // A reduction period longer than the contribution period leaves no ordinary months instead of
    // a negative number of them.
    m.Ordinari = std::max(m.Totali - m.Riduzione, 0);
    return m;
}

TEsitoRRSez1 CalcolaRRSez1(const TRRSez1& Valori) {
    using namespace LocaliQuadroRR;
    TEsitoRRSez1 e;
    TRRSez1& r = e.Riga;
    // r refers to the row inside the result, so the corrections made to it below, caps included,
    // go back to the caller while the input stays unchanged.
    r = Valori;
    for (double* importo :
         {&r.Reddito, &r.RedditoSostitutivo, &r.AggiuntaMinimale, &r.DeduzioneMinimale1,
          &r.DeduzioneMinimale2, &r.CreditoDisponibile, &r.CreditoUtilizzato, &r.QuotaCreditoMinimale,
          &r.AggiuntaEccedente, &r.DeduzioneEccedente1, &r.DeduzioneEccedente2, &r.CreditoPrecedente,
          &r.CreditoCompensato, &r.AggiuntaCredito, &r.CreditoParte1, &r.CreditoParte2, &r.Acconti,
          &r.PrimoAcconto, &r.SecondoAcconto})
        *importo = ImportoFinito(*importo);

    // A plain "X" is turned into code "1"; CalcoloRR1 writes the normalised text back to its
    // field.
    if (r.AttivitaParticolare.trimmed() == u"X")
        r.AttivitaParticolare = QStringLiteral("1");
    const bool particolare = HaTesto(r.AttivitaParticolare);
    e.Mesi = CalcolaMesiRR(r.MeseDal, r.MeseAl, r.RiduzioneDal, r.RiduzioneAl);
    const TMesiRR& mesi = e.Mesi;
    // Code 1 clears the trader mark and code 2 sets it, whatever was typed; with another or a
    // blank code the mark of the row decides the rates.
    if (r.Gestione.startsWith(u'1'))
        r.Commerciante.clear();
    else if (r.Gestione.startsWith(u'2'))
        r.Commerciante = QStringLiteral("X");
    const bool commerciante = HaTesto(r.Commerciante);

    // Rates in percent; code "B" lowers them by 3 points over the reduction months.
    e.Aliquota1 = commerciante ? 24.48 : 24;
    e.Aliquota2 = commerciante ? 25.48 : 25;
    const QString riduzione = r.Riduzione.trimmed();
    if (riduzione == u"B" && mesi.Riduzione + mesi.Ordinari > 0) {
        // Weighted by months like the amounts: a craftsman with six reduction months and six
        // ordinary ones gets (21 * 6 + 24 * 6) / 12 = 22.5 instead of 24.
        const int n = mesi.Riduzione + mesi.Ordinari;
        e.Aliquota1 = ((e.Aliquota1 - 3) * mesi.Riduzione + e.Aliquota1 * mesi.Ordinari) / n;
        e.Aliquota2 = ((e.Aliquota2 - 3) * mesi.Riduzione + e.Aliquota2 * mesi.Ordinari) / n;
    }
    const double fattore = FattoreRiduzione(riduzione);

    // The minimal part.
    double minimale = mesi.Totali * MinimaleMensile;
    // A full year gives back the annual 18415, and nine months give 13811.25. The unrounded figure
    // is kept in minimale for the steps that follow.
    r.RedditoMinimale = Cent(minimale);
    r.ContributiMinimale = Cent(minimale * e.Aliquota1 / 100);
    // For a craftsman's full year 18415 at 24 % is 4419.60; code "A" over all twelve months makes
    // it 2209.80, stored as 2210.
    if (fattore != 1)
        r.ContributiMinimale = RiduzionePonderata(r.ContributiMinimale, fattore, mesi);
    // Worked out after the reduction and by months alone, so no code lowers it: twelve months give
    // 7.44.
    r.Maternita = Cent(mesi.Totali * MaternitaMensile);
    if (r.CreditoUtilizzato > r.CreditoDisponibile)
        r.CreditoUtilizzato = r.CreditoDisponibile;
    // Rounded to the cent before the split, so that a leftover fraction of a cent from the sums
    // does not show up as a debt or a credit.
    Ripartisci(Cent(r.ContributiMinimale + r.Maternita + r.AggiuntaMinimale - r.DeduzioneMinimale1 -
                    r.DeduzioneMinimale2),
               r.DebitoMinimale, r.CreditoMinimale);
    r.RestoCreditoMinimale = Cent(r.CreditoMinimale - r.QuotaCreditoMinimale);
    r.CreditoResiduo = Cent(r.CreditoDisponibile - r.CreditoUtilizzato);
    // A particular activity has no minimal part. The fields are cleared after the computation
    // above, so amounts typed there are dropped too when the row is written back.
    if (particolare) {
        for (double* campo :
             {&r.RedditoMinimale, &r.ContributiMinimale, &r.Maternita, &r.AggiuntaMinimale,
              &r.DeduzioneMinimale1, &r.DeduzioneMinimale2, &r.CreditoDisponibile, &r.CreditoUtilizzato,
              &r.DebitoMinimale, &r.CreditoMinimale, &r.QuotaCreditoMinimale, &r.RestoCreditoMinimale})
            *campo = 0;
        // The local figure must go to zero with the fields: it is subtracted from the income
        // below, and the contribution is then due from the first euro.
        minimale = 0;
    }

    // The part above the minimal.
    const double reddito = r.RedditoSostitutivo > 0 ? r.RedditoSostitutivo : r.Reddito;
    // The ceiling follows the months, 91680 for twelve, unless the fixed one is marked, which
    // applies whole even to a part of a year.
    e.Massimale = HaTesto(r.MassimaleFisso) ? MassimaleSaldoFisso : mesi.Totali * MassimaleMensile;
    e.LimiteScaglione = mesi.Totali * ScaglioneMensile;
    // The income is cut to the ceiling first and the minimal is taken off afterwards; an income
    // below the minimal gives 0, not a negative base.
    double eccedente = std::max(std::min(reddito, e.Massimale) - minimale, 0.0);
    r.RedditoEccedente = Cent(eccedente);
    r.ContributiEccedente = 0;
    if (eccedente > 0) {
        // Back to the capped income, because the bracket limit is measured from zero. Craftsman,
        // full year, income 60000: (55008 - 18415) at 24 % is 8782.32 and (60000 - 55008) at 25 %
        // is 1248, in all 10030.32.
        eccedente += minimale;
        const double primo =
            std::max((std::min(eccedente, e.LimiteScaglione) - minimale) * e.Aliquota1 / 100, 0.0);
        const double secondo = std::max((eccedente - e.LimiteScaglione) * e.Aliquota2 / 100, 0.0);
        r.ContributiEccedente = Cent(primo + secondo);
    }
    // The same weighting as for the minimal part, applied to both brackets together once they are
    // summed.
    if (fattore != 1)
        r.ContributiEccedente = RiduzionePonderata(r.ContributiEccedente, fattore, mesi);
    Ripartisci(
        Cent(r.ContributiEccedente + r.AggiuntaEccedente - r.DeduzioneEccedente1 - r.DeduzioneEccedente2),
        r.DebitoEccedente, r.CreditoEccedente);
    // An added amount that is negative can use up the credit but not take it below zero, so the
    // two parts below split a figure of 0 or more.
    const double creditoTotale = std::max(Cent(r.CreditoEccedente + r.AggiuntaCredito), 0.0);
    if (r.CreditoParte1 > creditoTotale)
        r.CreditoParte1 = creditoTotale;
    // The second part is what the first leaves. The upper bound matters when the first is
    // negative: without it the second would exceed the whole credit.
    r.CreditoParte2 = std::min(Cent(creditoTotale - r.CreditoParte1), creditoTotale);
    if (r.CreditoCompensato > r.CreditoPrecedente)
        r.CreditoCompensato = r.CreditoPrecedente;
    r.CreditoPrecedenteResiduo = Cent(r.CreditoPrecedente - r.CreditoCompensato);

    // The advances typed by the user stay as they came in, and AccontiCalcolati is not set, which
    // tells CalcoloRR1 to leave the advance label and the code lines alone.
    if (HaTesto(r.AccontiBloccati))
        return e;
    e.AccontiCalcolati = true;

    // The next year's advances, on a full year.
    double base = reddito;
    // No income means no advances. This counts as calculated, so the caller goes on and blanks the
    // advance code line.
    if (base == 0) {
        r.Acconti = r.PrimoAcconto = r.SecondoAcconto = 0;
        return e;
    }
    base = std::min(base, r.MassimaleFisso.trimmed() == u"X" ? MassimaleAccontiFisso : MassimaleAcconti);
    const bool seconde = HaTesto(r.SecondeAliquote);
    if (base > 0) {
        // The second set of rates is 0.3 points lower in each of the four cases, for example 24.18
        // % against 24.48 % for a trader. These are fractions, whereas Aliquota1 and Aliquota2 are
        // percentages.
        e.AliquotaAcconto1 = seconde ? (commerciante ? 0.2418 : 0.237) : (commerciante ? 0.2448 : 0.24);
        e.AliquotaAcconto2 = seconde ? (commerciante ? 0.2518 : 0.247) : (commerciante ? 0.2548 : 0.25);
    }
    const double minimaleAcconti = particolare ? 0 : MinimaleAcconti;
    // Craftsman with 60000: 24 % of (55448 - 18555) is 8854.32 and 25 % of (60000 - 55448) is
    // 1138, so the advances are 9992.32 in two instalments of 4996.16.
    double totale = base <= ScaglioneAcconti ? e.AliquotaAcconto1 * (base - minimaleAcconti)
                                             : e.AliquotaAcconto1 * (ScaglioneAcconti - minimaleAcconti) +
                                                   e.AliquotaAcconto2 * (base - ScaglioneAcconti);
    // An income under the annual minimal makes the first formula negative; no advance is due then.
    totale = std::max(totale, 0.0);
    r.Acconti = Cent(totale);
    r.PrimoAcconto = Cent(totale / 2);
    r.SecondoAcconto = Cent(totale / 2);
    // Code "A" halves the advances outright, without the weighting by months used for the balance,
    // since they refer to a whole year.
    if (riduzione == u"A") {
        r.Acconti = Cent(r.Acconti / 2);
        r.PrimoAcconto = Cent(r.PrimoAcconto / 2);
        r.SecondoAcconto = Cent(r.SecondoAcconto / 2);
    }
    return e;
}

// ---- Sections II and III ----

namespace LocaliQuadroRR {
namespace {

constexpr double MassimaleSez2 = 119650;
// Higher than the ceiling of the balance, so the two bases can differ: an income of 130000 gives
// 119650 for the balance and 120607 for the advances.
constexpr double MassimaleAccontiSez2 = 120607;
constexpr double FranchigiaSez3 = 5000;

bool QuotaAltraCassa(const QString& Tipo) {
    // Trimmed and put in capitals, so "5a" typed by hand is recognised too. Income with one of
    // these codes stays out of the base of section II.
    const QString t = Tipo.trimmed().toUpper();
    return t == u"5A" || t == u"5B" || t == u"5C" || t == u"5D";
}

// Section II's rates by code, in percent. "C" is INPS's 2024 rate of professionals without other
// cover, 25 % plus 0.72 % plus the 0.35 % of the 2024 budget law: 26.07, as its description says
// (26.23 was the rate of 2022 and 2023). "B" is 25 % plus 0.72 % without that share, as the
// section has always computed it.
double AliquotaSez2(const QString& Codice) {
    const QString c = Codice.trimmed();
    if (c == u"A")
        return 24;
    if (c == u"B")
        return 25.72;
    if (c == u"C")
        return 26.07;
    return 0;
}

// Section III's contributions on the whole base B and its half H by code "E" or "F".
double ContributiSez3(const QString& Codice, double Base, double Meta) {
    const QString c = Codice.trimmed();
    if (c == u"E")
        return Meta * 0.25 + Base * 0.0107;
    if (c == u"F")
        return Meta * 0.24;
    return 0;
}

} // namespace
} // namespace LocaliQuadroRR

double BaseRRSez2(const TRRSez2e3& Valori) {
    using namespace LocaliQuadroRR;
    // The sum is returned without a ceiling on purpose: CalcolaRRSez2e3 applies one ceiling for
    // the balance and another for the advances.
    double s = 0;
    for (int i = 0; i < 5; ++i)
        if (!QuotaAltraCassa(Valori.Tipo[i]))
            s += ImportoFinito(Valori.Importo[i]);
    return Cent(s);
}

TRRSez2e3 CalcolaRRSez2e3(const TRRSez2e3& Valori) {
    using namespace LocaliQuadroRR;
    TRRSez2e3 r = Valori;
    for (double* importo :
         {&r.Base, &r.Confronto, &r.Deduzione, &r.BaseAcconti, &r.PrimaRata, &r.SecondaRata, &r.Reddito3,
          &r.Deduzione3, &r.DeduzioneContributi3, &r.PrimaRata3, &r.SecondaRata3})
        *importo = ImportoFinito(*importo);
    // Taken from the five pairs of type and amount, which have to be filled in the row before the
    // call, even though a blocked base then ignores the result.
    const double s = BaseRRSez2(r);
    const bool bloccate = HaTesto(r.BasiBloccate);

    // When the bases are blocked the typed one is used as it is; the ceiling is applied to the
    // computed base alone.
    if (!bloccate)
        r.Base = std::min(s, MassimaleSez2);
    // Example: a base of 50000 with code "C" gives 13035. A blank or unknown code has rate 0 and
    // therefore no contribution.
    r.Contributi = std::max(Cent(r.Base * AliquotaSez2(r.Aliquota) / 100), 0.0);
    r.ContributiNetti = Cent(r.Contributi - r.Deduzione);
    r.CopiaConfronto = r.Confronto;
    // The balance is what remains after the deduction and then the comparison amount, and it may
    // turn into a credit at either step.
    Ripartisci(Cent(r.ContributiNetti - r.CopiaConfronto), r.Debito, r.Credito);

    // The deduction cannot exceed 5000. An income of 8000 with 6000 typed gives a base of 3000,
    // and the capped figure returns to the field.
    r.Deduzione3 = std::min(r.Deduzione3, FranchigiaSez3);
    r.Base3 = std::max(Cent(r.Reddito3 - r.Deduzione3), 0.0);
    r.MetaBase3 = Cent(r.Base3 / 2);
    // For a base of 3000 code "E" takes 25 % of half of it, 375, and 1.07 % of the whole, 32.10:
    // 407.10 in all. Code "F" would give 360.
    r.Contributi3 = Cent(ContributiSez3(r.Codice3, r.Base3, r.MetaBase3));
    Ripartisci(Cent(r.Contributi3 - r.DeduzioneContributi3), r.DebitoSez3, r.CreditoSez3);
    r.TotaleContributi = Cent(r.Contributi + r.Contributi3);
    r.TotaleDebiti = Cent(r.Debito + r.DebitoSez3);
    r.TotaleCrediti = Cent(r.Credito + r.CreditoSez3);

    if (!bloccate)
        r.BaseAcconti = s;
    // Unlike the base of the balance, this one is held within its limits even when the user typed
    // it.
    r.BaseAcconti = std::clamp(r.BaseAcconti, 0.0, MassimaleAccontiSez2);
    const QString codice = r.AliquotaAcconti.trimmed();
    // Advances are 80 % of a year's contribution: 50000 with code "A" gives 12000 and so 9600. The
    // letters are not those of AliquotaSez2: "B" is 26.07 % here, which is "C" there.
    r.Acconti = codice == u"A"   ? Cent(r.BaseAcconti * 24 / 100 * 0.8)
                : codice == u"B" ? Cent(r.BaseAcconti * 26.07 / 100 * 0.8)
                                 : 0.0;
    // The two instalments are blocked separately. The one left free is still half of the advances
    // and does not make up for a different amount typed in the other.
    if (!HaTesto(r.PrimaRataBloccata))
        r.PrimaRata = Cent(std::max(r.Acconti, 0.0) / 2);
    if (!HaTesto(r.SecondaRataBloccata))
        r.SecondaRata = Cent(std::max(r.Acconti, 0.0) / 2);

    r.BaseAcconti3 = r.Base3;
    r.MetaBaseAcconti3 = r.MetaBase3;
    // Computed on this year's base but with a code of its own. The contribution is rounded to the
    // cent before the 80 % is taken: 407.10 gives 325.68, in two instalments of 162.84.
    r.Acconti3 = Cent(Cent(ContributiSez3(r.CodiceAcconti3, r.BaseAcconti3, r.MetaBaseAcconti3)) * 0.8);
    if (!HaTesto(r.PrimaRata3Bloccata))
        r.PrimaRata3 = Cent(std::max(r.Acconti3, 0.0) / 2);
    if (!HaTesto(r.SecondaRata3Bloccata))
        r.SecondaRata3 = Cent(std::max(r.Acconti3, 0.0) / 2);
    return r;
}

QStringList ControlliRRSez2e3(double RR8Colonna1, double RR8Colonna2, double RR8Colonna3, double RR11Colonna1,
                              double RR11Colonna2, double RR11Colonna3) {
    using namespace LocaliQuadroRR;
    QStringList avvisi;
    // Cents, as stored: 30.30 is the sum of 10.10 and 20.20 even where the binary sums differ.
    if (Cent(RR8Colonna1) != Cent(RR8Colonna2 + RR8Colonna3))
        avvisi << QStringLiteral("Il rigo RR8 colonna 1 è diverso dalla somma delle colonne 2 e 3");
    if (Cent(RR11Colonna1) != Cent(RR11Colonna2 + RR11Colonna3))
        avvisi << QStringLiteral("Il rigo RR11 colonna 1 è diverso dalla somma delle colonne 2 e 3");
    return avvisi;
}

// ---- The masks ----

namespace LocaliQuadroRR {
namespace {

using namespace CampiRR1;

double F(int IdMask) {
    return GetMaskFloat(IdMask);
}
QString S(int IdMask) {
    return GetMaskString(IdMask);
}

// The fields of a section bound to the members of its row, amounts and texts.
template <typename T> struct TImportoCampo {
    int IdMask;
    double T::*Valore;
};
template <typename T> struct TTestoCampo {
    int IdMask;
    QString T::*Valore;
};

template <typename T, std::size_t NI, std::size_t NT>
T LeggiCampi(const TImportoCampo<T> (&Importi)[NI], const TTestoCampo<T> (&Testi)[NT]) {
    // Arrays are passed by reference so that their length is deduced, and a new pair in a table
    // needs no change here. Members that no table names keep the initial value of the row type.
    T v;
    for (const auto& c : Importi)
        v.*c.Valore = F(c.IdMask);
    for (const auto& c : Testi)
        v.*c.Valore = S(c.IdMask);
    return v;
}

template <typename T, std::size_t NI>
void ScriviImporti(const TImportoCampo<T> (&Importi)[NI], const T& Valori) {
    // Writes each bound amount, typed ones included, and this is how caps applied by the
    // calculation reach the user. Texts are not written; the caller does that for those that may
    // change.
    for (const auto& c : Importi)
        SetMaskFloat(c.IdMask, Valori.*c.Valore);
}

// Reading and writing both go through this table. An amount left out of it would reach
// CalcolaRRSez1 with its initial value, and its result would never appear on the mask.
const TImportoCampo<TRRSez1> ImportiRR1[] = {
    {Reddito, &TRRSez1::Reddito},
    {RedditoSostitutivo, &TRRSez1::RedditoSostitutivo},
    {RedditoMinimale, &TRRSez1::RedditoMinimale},
    {ContributiMinimale, &TRRSez1::ContributiMinimale},
    {Maternita, &TRRSez1::Maternita},
    {AggiuntaMinimale, &TRRSez1::AggiuntaMinimale},
    {DeduzioneMinimale1, &TRRSez1::DeduzioneMinimale1},
    {DeduzioneMinimale2, &TRRSez1::DeduzioneMinimale2},
    {CreditoDisponibile, &TRRSez1::CreditoDisponibile},
    {CreditoUtilizzato, &TRRSez1::CreditoUtilizzato},
    {CreditoResiduo, &TRRSez1::CreditoResiduo},
    {DebitoMinimale, &TRRSez1::DebitoMinimale},
    {CreditoMinimale, &TRRSez1::CreditoMinimale},
    {QuotaCreditoMinimale, &TRRSez1::QuotaCreditoMinimale},
    {RestoCreditoMinimale, &TRRSez1::RestoCreditoMinimale},
    {RedditoEccedente, &TRRSez1::RedditoEccedente},
    {ContributiEccedente, &TRRSez1::ContributiEccedente},
    {AggiuntaEccedente, &TRRSez1::AggiuntaEccedente},
    {DeduzioneEccedente1, &TRRSez1::DeduzioneEccedente1},
    {DeduzioneEccedente2, &TRRSez1::DeduzioneEccedente2},
    {CreditoPrecedente, &TRRSez1::CreditoPrecedente},
    {CreditoCompensato, &TRRSez1::CreditoCompensato},
    {CreditoPrecedenteResiduo, &TRRSez1::CreditoPrecedenteResiduo},
    {DebitoEccedente, &TRRSez1::DebitoEccedente},
    {CreditoEccedente, &TRRSez1::CreditoEccedente},
    {AggiuntaCredito, &TRRSez1::AggiuntaCredito},
    {CreditoParte1, &TRRSez1::CreditoParte1},
    {CreditoParte2, &TRRSez1::CreditoParte2},
    {Acconti, &TRRSez1::Acconti},
    {PrimoAcconto, &TRRSez1::PrimoAcconto},
    {SecondoAcconto, &TRRSez1::SecondoAcconto},
};
// These fields are read into the row but not written back by ScriviImporti; CalcoloRR1 returns
// AttivitaParticolare and Commerciante itself.
const TTestoCampo<TRRSez1> TestiRR1[] = {
    {Gestione, &TRRSez1::Gestione},
    {AttivitaParticolare, &TRRSez1::AttivitaParticolare},
    {Commerciante, &TRRSez1::Commerciante},
    {MeseDal, &TRRSez1::MeseDal},
    {MeseAl, &TRRSez1::MeseAl},
    {MassimaleFisso, &TRRSez1::MassimaleFisso},
    {Riduzione, &TRRSez1::Riduzione},
    {RiduzioneDal, &TRRSez1::RiduzioneDal},
    {RiduzioneAl, &TRRSez1::RiduzioneAl},
    {AccontiBloccati, &TRRSez1::AccontiBloccati},
    {SecondeAliquote, &TRRSez1::SecondeAliquote},
};

// Either code has the same effect in CalcolaRRSez1, which looks just at whether the field is
// filled: the minimal part is dropped.
constexpr TCodiceElenco ElencoAttivita[] = {
    {"1", "nel caso in cui il contribuente svolga l’attività di affittacamere"},
    {"2", "il contribuente svolga l’attività di produttore di assicurazione di terzo e quarto gruppo"},
};
// CalcolaRRSez1 handles them in three ways: "A", "C" and "D" scale the contributions by a factor,
// with "C" and "D" equal, and "B" lowers the rates.
constexpr TCodiceElenco ElencoRiduzioni[] = {
    {"A", "Art. 59, comma 15, L. 449/97. Riduzione del 50% dei contributi IVS dovuti dai pensionati "
          "ultrasessantacinquenni"},
    {"B", "Art. 1, c. 2, L. 233/90. Collaboratori di età non superiore a 21 anni"},
    {"C",
     "lavoratore in regime forfetario che aderisce alle agevolazioni previste dall’art. 1 commi 77-84 della "
     "legge 23 dicembre 2014, n. 190, per il quale è prevista una riduzione del 35% sulla contribuzione "
     "determinata ai sensi dell’art. 1 comma 111 della legge 28 dicembre 2015, n. 208."},
    {"D",
     "lavoratore in regime forfetario che aderisce alle agevolazioni previste dall’art. 1 commi 77-84 della "
     "legge 23 dicembre 2014, n. 190, per il quale è prevista una riduzione del 35% sulla contribuzione "
     "determinata ai sensi dell’art. 1 comma 111 della legge 28 dicembre 2015, n. 208, nel caso di avvenuto "
     "superamento in corso dell’anno 2024 del limite € 100.000,00 (lett. b), articolo 1, comma 54, della "
     "legge "
     "29 dicembre 2022, n. 197)."},
};
constexpr TCodiceElenco ElencoPosizioni[] = {
    {"1", "se l’iscritto è il titolare"},
    {"2", "se collaboratore dell’impresa familiare"},
    {"3", "se familiare coadiuvante o coadiutore che non partecipano all’impresa familiare"},
};

// The six labels of mask section 1 in this order, then the one of section 4.
enum TEtichettaRR1 {
    etAliquota1,
    etAliquota2,
    etMesiTotali,
    etMesiOrdinari,
    etMesiRiduzione,
    etRiserva,
    etAcconti
};
// One position for each label of mask section 1, picked by the enumerator's value, so a label
// added before etAcconti needs its entry here in the same place.
constexpr int TopEtichette[] = {480, 505, 530, 550, 570, 590};

// Lives as long as the program and is emptied by the descriptor's AzzeraStato. The label pointers
// are created through AddLabelSezione and are not released by this code.
struct TStatoRR1 {
    TMaskLabel* Etichette[7] = {};
    // The registry card's INPS data, read once for the mask's return.
    bool SchedaLetta = false;
    bool SchedaTrovata = false;
    QString MatricolaInps;
    QString SedeInps;
} Stato1;

void Etichetta(TEtichettaRR1 Quale, const QString& Testo) {
    // A label that has not been created yet is skipped, so a calculation may run before the labels
    // exist.
    if (Stato1.Etichette[Quale])
        SetMaskLabelCaption(Stato1.Etichette[Quale], Testo);
}

constexpr int IdMaskElemento = 15;

int ElementoRR() {
    // The number of the row: 1 is the taxpayer's own and the others are collaborators', a
    // distinction that RipresaRR1, CalcoloRR1 and ChiaveRipresa rely on.
    return GetMaskInteger(IdMaskElemento);
}

// The card of the return's person (its plain code: the registry keeps one card per person).
void LeggiScheda() {
    if (Stato1.SchedaLetta)
        return;
    // Set before the search, so a person without a card is not looked up again at each call;
    // SchedaTrovata tells the two outcomes apart.
    Stato1.SchedaLetta = true;
    Stato1.SchedaTrovata = GetAnagraficaUnica(PrgConf.CurrDich.CodFiscReale);
    if (Stato1.SchedaTrovata) {
        // Copied out of the shared AUdati, so the code lines do not depend on what a later
        // registry read puts there.
        Stato1.MatricolaInps = AUdati.MatricolaInps;
        Stato1.SedeInps = AUdati.SedeInps;
    }
}

void InitRR1() {
    // The label of the advances belongs to mask section 4 and is made here, outside the loop of
    // SetupRR1, which stops at etRiserva. The clicks of the two buttons come back to
    // GestioneCampoRR1 as fcBottone.
    Stato1.Etichette[etAcconti] = AddLabelSezione(4, 350, 50, QStringLiteral("*"), 11, 0, -1, clBlu);
    AddMaskEditButton(Reddito, TastoBottoneCampo, ImmagineRipresa, QStringLiteral("Ripresa"));
    AddMaskEditButton(CreditoCompensato, TastoBottoneCampo, ImmagineRipresa,
                      QStringLiteral("Ripresa utilizzo da F24 quadro Crediti (Tributi: AP o CP)"));
}

void SetupRR1() {
    // A new row starts as a full year, the case in which the monthly figures add up to the annual
    // ones.
    SetMaskString(MeseDal, QStringLiteral("01"));
    SetMaskString(MeseAl, QStringLiteral("12"));
    for (int i = etAliquota1; i <= etRiserva; ++i) {
        const QString testo = i == etRiserva ? QString() : QStringLiteral("*");
        // Labels are created the first time and afterwards just get their starting text back;
        // creating them again would stack a second set over the first.
        if (!Stato1.Etichette[i])
            Stato1.Etichette[i] = AddLabelSezione(1, 100, TopEtichette[i], testo, 9, 0, -1, clBlu);
        else
            SetMaskLabelCaption(Stato1.Etichette[i], testo);
    }
}

void RipresaRR1() {
    LeggiScheda();
    // The first row is the source of the copy below, so it has nothing to pick up. The card is
    // read before this test because all the rows need it for their code lines.
    if (ElementoRR() == 1)
        return;
    const QString condizione = SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.CurrDich.CodFiscEsteso) +
                               SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 0, 1));
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("r1"), QStringLiteral("r1_2")}) +
                                     SQLFrom(GetNomeTabellaDaIdRes(IdResRRSez1)) + SQLWhere(condizione)));
    if (!q || q->IsEmpty())
        return;
    // The management code is copied from the first row when the field is blank, so a different one
    // typed for a collaborator survives. The particular activity is copied in any case and follows
    // the first row.
    if (S(Gestione).trimmed().isEmpty())
        SetMaskString(Gestione, GetValoreCampo(q.get(), QStringLiteral("r1"), QString()).toString());
    SetMaskString(AttivitaParticolare, GetValoreCampo(q.get(), QStringLiteral("r1_2"), QString()).toString());
}

QString Percentuale(double Valore) {
    return QString::number(Valore, 'f', 4);
}

void CodeLine(int IdMask, const QString& Anno, bool PrimoPrefisso) {
    QString codeline;
    // Matricola and office come from the registry card, so this is called just after SchedaTrovata
    // has been tested; the subject code comes from the row itself.
    CalcolaCodelineInps(Stato1.MatricolaInps, S(CodiceSoggetto), QStringLiteral("6"), Anno, Stato1.SedeInps,
                        PrimoPrefisso, 0, codeline);
    SetMaskString(IdMask, codeline);
}

void CalcoloRR1() {
    if (ElementoRR() == 1)
        SetMaskString(CodiceFiscale, PrgConf.CurrDich.CodFiscReale);
    // One pass: the fields are read into a row, the row is computed, and the results and corrected
    // inputs go back to the mask. The labels then show the months and rates that were used.
    const TEsitoRRSez1 e = CalcolaRRSez1(LeggiCampi(ImportiRR1, TestiRR1));
    SetMaskString(AttivitaParticolare, e.Riga.AttivitaParticolare);
    SetMaskString(Commerciante, e.Riga.Commerciante);
    ScriviImporti(ImportiRR1, e.Riga);
    SetMaskFloat(SaldoF24, e.Riga.DebitoEccedente);
    Etichetta(etMesiTotali, QStringLiteral("Mesi totali = ") + QString::number(e.Mesi.Totali));
    Etichetta(etMesiOrdinari, QStringLiteral("Mesi ordinari = ") + QString::number(e.Mesi.Ordinari));
    Etichetta(etMesiRiduzione, QStringLiteral("Mesi riduzione = ") + QString::number(e.Mesi.Riduzione));
    Etichetta(etAliquota1, QStringLiteral("Aliquota primo scaglione = ") + Percentuale(e.Aliquota1));
    Etichetta(etAliquota2, QStringLiteral("Aliquota secondo scaglione = ") + Percentuale(e.Aliquota2));
    // Reached with blocked advances: the text about the advance rates and both code lines keep
    // their contents.
    if (!e.AccontiCalcolati)
        return;
    Etichetta(etAcconti, QStringLiteral("Aliquote utilizzate: ") + FloatToStr(e.AliquotaAcconto1 * 100) +
                             QStringLiteral("%  -  ") + FloatToStr(e.AliquotaAcconto2 * 100) +
                             QStringLiteral("% "));
    if (!Stato1.SchedaTrovata)
        return;
    CodeLine(CodelineSaldo, QStringLiteral("2024"), true);
    // Without advances the second code line is emptied, so that one from an earlier calculation
    // does not stay on the row.
    if (e.Riga.Acconti > 0)
        CodeLine(CodelineAcconti, QStringLiteral("2025"), false);
    else
        SetMaskString(CodelineAcconti, QString());
}

// ---- The income pick-up of 203 ----

// The sums of the expressions over the rows of the table of IdRes with key1 = Chiave that also
// meet Condizione. False when the read failed; all 0 when the model has no such section.
bool SommeRighe(int IdRes, const QString& Chiave, const QStringList& Espressioni, QList<double>& Risultati,
                const QString& Condizione = {}) {
    // Sized and zeroed before anything can fail, so callers can index the results even for a
    // section the model lacks, and can reuse one list for several reads.
    Risultati = QList<double>(Espressioni.size(), 0.0);
    const TResInfo* res = GetResInfo(IdRes, 0);
    if (!res)
        return true;
    QVariantList valori(Espressioni.size());
    QString dove = SQLConfrontoStr(QStringLiteral("key1"), 0, Chiave);
    // The brackets are needed because the condition may contain an OR, as the one on tipo does in
    // RedditoImpresa; without them rows with another key1 would be summed too.
    if (!Condizione.isEmpty())
        dove += SQLAnd(u'(' + Condizione + u')');
    if (!EseguiSQLSum(res->GetNomeTabella(), Espressioni, valori, dove))
        return false;
    for (int i = 0; i < valori.size(); ++i)
        Risultati[i] = ValoreImporto(valori[i]);
    return true;
}

// One of LM's two regimes as the INPS pick-ups read it: the row's mark, its income and what is
// deducted from it.
struct TRegimeLM {
    // Column names of the LM table. RedditoLM reads them in this order, three for each regime, and
    // finds them again by position.
    const char* Marca;
    const char* Reddito;
    const char* Deduzione;
};

// The advantage regime (cm6 - cm9) and the flat-rate one (line 34 - line 37), each marked for a
// business (section I) or for self-employment (sections II and III).
constexpr TRegimeLM VantaggioImpresa{"impresa", "cm6", "cm9"};
constexpr TRegimeLM ForfetarioImpresa{"lm020001", "lm034001", "lm037001"};
constexpr TRegimeLM VantaggioAutonomo{"autonomo", "cm6", "cm9"};
constexpr TRegimeLM ForfetarioAutonomo{"lm020002", "lm034001", "lm037001"};

// LM's income of the return's rows: for each regime, its income less its deduction on the first
// row carrying its mark; with SoloPositivi a regime whose income is not positive adds nothing.
// False when the read failed.
bool RedditoLM(const QString& Chiave, const TRegimeLM& Vantaggio, const TRegimeLM& Forfetario,
               bool SoloPositivi, double& Reddito) {
    Reddito = 0;
    const TResInfo* res = GetResInfo(9, 0);
    if (!res)
        return true;
    // The order sets the positions in the query: regime i has its mark at field 3 * i, its income
    // at the next and its deduction after that.
    const TRegimeLM* regimi[] = {&Vantaggio, &Forfetario};
    QStringList colonne;
    for (const TRegimeLM* r : regimi)
        colonne << QLatin1String(r->Marca) << QLatin1String(r->Reddito) << QLatin1String(r->Deduzione);
    const TQueryAperta q(EseguiQuery(SQLSelect(colonne) + SQLFrom(res->GetNomeTabella()) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Chiave)) +
                                     SQLOrderBy({QStringLiteral("key2")})));
    if (!q)
        return false;
    // One flag for each regime, since the two marks may be on different rows. Rows come in key2
    // order, so the first marked row is the one with the lowest element.
    bool trovato[2] = {false, false};
    for (q->First(); !q->Eof(); q->Next()) {
        for (int i = 0; i < 2; ++i) {
            if (trovato[i] || q->Fields(3 * i)->AsString().trimmed() != u"X")
                continue;
            trovato[i] = true;
            const double reddito = ValoreImporto(q->Fields(3 * i + 1)->Value());
            // The regime has already been marked as found, so when its income is not positive a
            // later row with the same mark is not used in its place. An income of 20000 with a
            // deduction of 3000 adds 17000.
            if (!SoloPositivi || reddito > 0)
                Reddito += reddito - ValoreImporto(q->Fields(3 * i + 2)->Value());
        }
    }
    return true;
}

void SegnalaRipresaFallita(const char* Quadro) {
    ViewMessaggioStr(QStringLiteral("Ripresa del reddito non eseguita: il quadro ") + QLatin1String(Quadro) +
                         QStringLiteral(" non è leggibile. Il valore del campo non è stato modificato."),
                     {}, mtWarning);
}

// The business income of the person of the row; none when a source could not be read (the user
// was told which).
std::optional<double> RedditoImpresa(const QString& Chiave) {
    // Sums signed parts from several sections and returns nothing at the first that cannot be
    // read, so that a partial total never reaches the income field.
    double totale = 0;
    QList<double> v;
    if (!SommeRighe(27, Chiave,
                    {QStringLiteral("f43_2"), QStringLiteral("f47_2"), QStringLiteral("f100_2_19"),
                     QStringLiteral("f100_3_19")},
                    v)) {
        SegnalaRipresaFallita("RF");
        return std::nullopt;
    }
    // The first column less the other three: 50000 with 2000, 1000 and 0 adds 47000. A loss lowers
    // the total.
    totale += v[0] - (v[1] + v[2] + v[3]);
    if (!SommeRighe(32, Chiave,
                    {QStringLiteral("g28_2"), QStringLiteral("g33_2"), QStringLiteral("g35_2_19"),
                     QStringLiteral("g35_3_19")},
                    v)) {
        SegnalaRipresaFallita("RG");
        return std::nullopt;
    }
    totale += v[0] - (v[1] + v[2] + v[3]);
    // From this table just the rows of tipo 1 or 5 are taken; the next read sums its table without
    // such a filter.
    const QString tipo = QStringLiteral("tipo");
    if (!SommeRighe(25, Chiave, {QStringLiteral("c4")}, v,
                    SQLConfrontoStr(tipo, 0, QStringLiteral("1")) +
                        SQLOr(SQLConfrontoStr(tipo, 0, QStringLiteral("5"))))) {
        SegnalaRipresaFallita("RH");
        return std::nullopt;
    }
    totale += v[0];
    if (!SommeRighe(22, Chiave, {QStringLiteral("c4")}, v)) {
        SegnalaRipresaFallita("RH");
        return std::nullopt;
    }
    totale += v[0];
    if (!SommeRighe(26, Chiave, {QStringLiteral("h12_2_19"), QStringLiteral("h12")}, v)) {
        SegnalaRipresaFallita("RH");
        return std::nullopt;
    }
    // Both columns of this table are deductions, so they are taken off the total built so far.
    totale -= v[0] + v[1];
    double lm = 0;
    // With SoloPositivi false a regime that closes at a loss lowers the total, unlike in
    // RipresaRedditoRE.
    if (!RedditoLM(Chiave, VantaggioImpresa, ForfetarioImpresa, false, lm)) {
        SegnalaRipresaFallita("LM");
        return std::nullopt;
    }
    totale += lm;
    if (!SommeRighe(34, Chiave, {QStringLiteral("rs03711_12")}, v)) {
        SegnalaRipresaFallita("RS");
        return std::nullopt;
    }
    return totale + v[0];
}

// The key whose rows the pick-up reads: the current return for the taxpayer's own row, the code of
// field 200 for a collaborator's (checked first: a code that is no tax code reads nothing).
std::optional<QString> ChiaveRipresa() {
    if (ElementoRR() == 1)
        return PrgConf.CurrDich.CodFiscEsteso;
    const QString codice = S(CodiceFiscale).trimmed().toUpper();
    // The order of the tests spares the check on the code for blank texts and for those beginning
    // with "#", which are refused at once.
    if (codice.isEmpty() || codice.startsWith(u'#') || !ControllaCodiceFiscale(codice, {}, {}, true)) {
        ViewMessaggioStr(
            QStringLiteral("Ripresa del reddito non eseguita: il codice fiscale della riga (\"") + codice +
                QStringLiteral("\") non è valido."),
            {}, mtWarning);
        return std::nullopt;
    }
    return codice;
}

void RipresaReddito() {
    const std::optional<QString> chiave = ChiaveRipresa();
    if (!chiave)
        return;
    // The field is written just when all the sources were read; in the other case the user has
    // already had the message and the old income stays.
    if (const std::optional<double> reddito = RedditoImpresa(*chiave))
        ScriviImporto(Reddito, *reddito);
}

// The part of last year's credit already used in the F24 forms under the two codes; the field is
// kept when either cannot be read.
void RipresaCompensato() {
    double ap = 0, cp = 0;
    // The second request is made just when the first succeeds, and the field is written after
    // both, so a sum with one code missing is never stored.
    if (EseguiServizio(&TServiziProgramma::RipresaTributoF24, PrgConf.CurrDich.CodFiscReale,
                       QStringLiteral("AP"), 2023, ap) &&
        EseguiServizio(&TServiziProgramma::RipresaTributoF24, PrgConf.CurrDich.CodFiscReale,
                       QStringLiteral("CP"), 2023, cp))
        ScriviImporto(CreditoCompensato, ap + cp);
}

bool SoggettoInpsValido(const QString& Testo) {
    const QString t = Testo.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const int codice = t.toInt(&ok);
    // Blank, 0 and numbers from 10 up pass; 1 to 9, negative numbers and text that is no number
    // are refused.
    return ok && (codice == 0 || codice > 9);
}

int GestioneCampoRR1(int IdMask, int, TFaseCampo Fase) {
    switch (Fase) {
    case fcIngresso:
        switch (IdMask) {
        case AttivitaParticolare:
            CaricaElencoCodici(IdMask, ElencoAttivita);
            return 0;
        case Riduzione:
            CaricaElencoCodici(IdMask, ElencoRiduzioni);
            return 0;
        case Posizione:
            CaricaElencoCodici(IdMask, ElencoPosizioni);
            return 0;
        // From here to SaldoF24 are fields filled by CalcoloRR1, answered with 1 on entry where
        // fields open to typing get 0. A new computed field should join this group.
        case CodelineSaldo:
        case CodelineAcconti:
        case RedditoMinimale:
        case ContributiMinimale:
        case Maternita:
        case DebitoMinimale:
        case CreditoMinimale:
        case RestoCreditoMinimale:
        case RedditoEccedente:
        case ContributiEccedente:
        case DebitoEccedente:
        case CreditoEccedente:
        case SaldoF24:
            return 1;
        case QuotaCreditoMinimale:
            // The upper limit is the credit of the minimal part plus what is left of the available
            // one: with 100, 50 and 20 used it is 130.
            SetMaskFloatRange(IdMask, 0, F(CreditoMinimale) + F(CreditoDisponibile) - F(CreditoUtilizzato));
            return 0;
        case AggiuntaEccedente:
            // This amount belongs to a particular activity. Without one it is reset to 0 as well
            // as closed, so that a figure typed earlier does not stay in the balance.
            if (S(AttivitaParticolare).trimmed().isEmpty()) {
                SetMaskFloat(AggiuntaEccedente, 0);
                return 1;
            }
            return 0;
        default:
            return 0;
        }
    case fcUscita:
        // These are notices given on leaving a field and do not undo the value. A blank "al" reads
        // as month 0, so it is reported when "dal" holds a month.
        if (IdMask == MeseAl && Mese(S(MeseAl)) < Mese(S(MeseDal)))
            ViewMessaggioStr(QStringLiteral("Periodo imposizione contributiva \"al\" inferiore al \"dal\""),
                             {}, mtWarning);
        else if (IdMask == RiduzioneAl && Mese(S(RiduzioneAl)) < Mese(S(RiduzioneDal)))
            ViewMessaggioStr(QStringLiteral("Periodo riduzione \"al\" inferiore al \"dal\""), {}, mtWarning);
        else if (IdMask == CodiceSoggetto && !SoggettoInpsValido(S(CodiceSoggetto)))
            ViewMessaggioStr(
                QStringLiteral("Il codice soggetto inps deve essere: \n\r10 = titolare\n\rda 11 in poi = "
                               "collaboratori"),
                {}, mtInformation);
        return 0;
    case fcBottone:
        if (IdMask == Reddito)
            RipresaReddito();
        else if (IdMask == CreditoCompensato)
            RipresaCompensato();
        return 0;
    default:
        return 0;
    }
}

int ControlloSalvataggioRR1() {
    LeggiScheda();
    // The months are recomputed from the fields with the same function as the calculation, so the
    // notice agrees with the label. It does not hold up the save: the result is 0 in either case.
    const TMesiRR mesi = CalcolaMesiRR(S(MeseDal), S(MeseAl), S(RiduzioneDal), S(RiduzioneAl));
    if (mesi.Totali > 0 && mesi.Totali < 12)
        ViewMessaggioStr(QStringLiteral("Periodo contributivo inferiore a 12 mesi"), {}, mtInformation);
    return 0;
}

TDescrittoreQuadro DescrittoreRR1() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRRSez1;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.4.4"), {28}, 11}};
    q.NumeroDispatcher = 150;
    // Clears the labels and the card data together, so that the next opening creates its own
    // labels and reads the card of its own person.
    q.AzzeraStato = [] { Stato1 = {}; };
    q.Routine.Init = InitRR1;
    q.Routine.Setup = SetupRR1;
    q.Routine.Ripresa = RipresaRR1;
    q.Routine.Calcolo = CalcoloRR1;
    q.Routine.GestioneCampo = GestioneCampoRR1;
    q.Routine.ControlloSalvataggio = ControlloSalvataggioRR1;
    return q;
}

// ---- Sections II and III ----

const TImportoCampo<TRRSez2e3> ImportiRR23[] = {
    {CampiRR23::Base, &TRRSez2e3::Base},
    {CampiRR23::Contributi, &TRRSez2e3::Contributi},
    {CampiRR23::Confronto, &TRRSez2e3::Confronto},
    {CampiRR23::Deduzione, &TRRSez2e3::Deduzione},
    {CampiRR23::ContributiNetti, &TRRSez2e3::ContributiNetti},
    {CampiRR23::CopiaConfronto, &TRRSez2e3::CopiaConfronto},
    {CampiRR23::Debito, &TRRSez2e3::Debito},
    {CampiRR23::Credito, &TRRSez2e3::Credito},
    {CampiRR23::BaseAcconti, &TRRSez2e3::BaseAcconti},
    {CampiRR23::Acconti, &TRRSez2e3::Acconti},
    {CampiRR23::PrimaRata, &TRRSez2e3::PrimaRata},
    {CampiRR23::SecondaRata, &TRRSez2e3::SecondaRata},
    {CampiRR23::Reddito3, &TRRSez2e3::Reddito3},
    {CampiRR23::Deduzione3, &TRRSez2e3::Deduzione3},
    {CampiRR23::Base3, &TRRSez2e3::Base3},
    {CampiRR23::MetaBase3, &TRRSez2e3::MetaBase3},
    {CampiRR23::Contributi3, &TRRSez2e3::Contributi3},
    {CampiRR23::DeduzioneContributi3, &TRRSez2e3::DeduzioneContributi3},
    {CampiRR23::Debito3, &TRRSez2e3::DebitoSez3},
    {CampiRR23::Credito3Col1, &TRRSez2e3::CreditoSez3},
    {CampiRR23::TotaleContributi, &TRRSez2e3::TotaleContributi},
    {CampiRR23::TotaleDebiti, &TRRSez2e3::TotaleDebiti},
    {CampiRR23::TotaleCrediti, &TRRSez2e3::TotaleCrediti},
    {CampiRR23::BaseAcconti3, &TRRSez2e3::BaseAcconti3},
    {CampiRR23::MetaBaseAcconti3, &TRRSez2e3::MetaBaseAcconti3},
    {CampiRR23::Acconti3, &TRRSez2e3::Acconti3},
    {CampiRR23::PrimaRata3, &TRRSez2e3::PrimaRata3},
    {CampiRR23::SecondaRata3, &TRRSez2e3::SecondaRata3},
};
// The five type fields are not here because they are an array in the row; LeggiRR23 reads them
// with their amounts.
const TTestoCampo<TRRSez2e3> TestiRR23[] = {
    {CampiRR23::BasiBloccate, &TRRSez2e3::BasiBloccate},
    {CampiRR23::Aliquota, &TRRSez2e3::Aliquota},
    {CampiRR23::AliquotaAcconti, &TRRSez2e3::AliquotaAcconti},
    {CampiRR23::PrimaRataBloccata, &TRRSez2e3::PrimaRataBloccata},
    {CampiRR23::SecondaRataBloccata, &TRRSez2e3::SecondaRataBloccata},
    {CampiRR23::Codice3, &TRRSez2e3::Codice3},
    {CampiRR23::CodiceAcconti3, &TRRSez2e3::CodiceAcconti3},
    {CampiRR23::PrimaRata3Bloccata, &TRRSez2e3::PrimaRata3Bloccata},
    {CampiRR23::SecondaRata3Bloccata, &TRRSez2e3::SecondaRata3Bloccata},
};

// The codes from "5A" to "5D" must match those in QuotaAltraCassa: one added here and not there
// would be counted in the contribution base.
constexpr TCodiceElenco ElencoTipiReddito[] = {
    {"1",
     "reddito da lavoro autonomo (in questo campo devono essere riportati tutti i redditi da lavoro autonomo "
     "determinati nel quadro RE– RH e/o LM)"},
    {"2", "amministratori locali di cui all’art. 1 del D.M. 25 maggio 2001 per i quali sono stati dagli enti "
          "competenti versati i contributi alla Gestione separata come quote forfetarie"},
    {"3", "parasubordinati, quindi i redditi soggetti a gestione separata e denunciati con uniemens: sono "
          "sommati i "
          "redditi percepiti e soggetti al contributo della Gestione separata di cui all’art. 50, co. 1 "
          "lett. cbis) "
          "del TUIR; le partecipazioni agli utili di cui alla lettera f) del comma 1 dell’art. 44 quando "
          "l’apporto è "
          "costituito esclusivamente dalla prestazione di lavoro Associati in partecipazione art. 53 comma 2 "
          "lett. "
          "c); i redditi derivanti da attività di lavoro autonomo non esercitate abitualmente di cui art. 67 "
          "comma 1 "
          "lett. l) diversi quali lavoro autonomo occasionale). Tali redditi concorrono alla formazione del "
          "massimale "
          "annuo"},
    {"4",
     "redditi che non sono base imponibile fiscale ma sui quali c’è obbligo contributivo previdenziale alla "
     "Gestione separata (assegno di ricerca, dottorato di ricerca, borsa di studio, compensi per i medici in "
     "formazione specialistica) tali redditi concorrono alla formazione del massimale"},
    {"5A", "quota di reddito soggetto ad altra Cassa professionale autonoma di cui ai decreti legislativi n. "
           "509/94 e "
           "n. 103/96, quale, ad esempio, Inarcassa, Cassa nazionale dei dottori commercialisti, ecc. "},
    {"5B", "quota di reddito soggetto alla gestione dello Spettacolo (ex Pals)"},
    {"5C", "quota di reddito da lavoro autonomo sulla quale sono state calcolate le somme a titolo di "
           "contribuzione "
           "previdenziale presso la gestione speciale esercenti attività commerciali ed esposte nel quadro "
           "RR sez. I"},
    {"5D", "quota di reddito soggetto ad altre forme di previdenza obbligatorie diverse dalle precedenti"},
};
// These letters are read by the advance formula in CalcolaRRSez2e3 and do not correspond to those
// of the balance, which AliquotaSez2 reads.
constexpr TCodiceElenco ElencoAliquoteAcconti[] = {
    {"A", "aliquota del 24,00% soggetti titolari di pensione o provvisti di altra tutela pensionistica "
          "obbligatoria;"},
    {"B", "aliquota del 26,07% per i non iscritti ad altra forma di previdenza obbligatoria (Liberi "
          "Professionisti)"},
};
constexpr TCodiceElenco ElencoAliquote[] = {
    {"A", "aliquota del 24,00"},
    {"B", "aliquota del 26,03"},
    {"C", "aliquota del 26,07"},
};
constexpr TCodiceElenco ElencoMotivi[] = {
    {"1", "malattia"}, {"2", "infortunio grave"}, {"3", "calamità naturale"}};
constexpr TCodiceElenco ElencoCodiciSez3[] = {
    {"E", "Soggetto privo di altra forma previdenziale obbligatoria"},
    {"F", "Se titolare di pensione diretta o di reversibilità o coperto da altra forma di previdenza "
          "obbligatoria"},
};

TRRSez2e3 LeggiRR23() {
    // The tables bind single members, so the five pairs of type and amount are filled by the loop
    // that follows. The pairs are read and never written back by the calculation.
    TRRSez2e3 v = LeggiCampi(ImportiRR23, TestiRR23);
    for (int i = 0; i < 5; ++i) {
        v.Tipo[i] = S(CampiRR23::TipoReddito[i]);
        v.Importo[i] = F(CampiRR23::ImportoReddito[i]);
    }
    return v;
}

void CalcoloRR23() {
    ScriviImporti(ImportiRR23, CalcolaRRSez2e3(LeggiRR23()));
}

// The months from the one of 707 to December, none when 707 holds no month.
void ElencoMesiFinali() {
    ClearMaskItemsComboBox(CampiRR23::MeseAl);
    bool ok = false;
    const int dal = S(CampiRR23::MeseDal).trimmed().toInt(&ok);
    // Returning after the list has been cleared leaves it empty for text that is no number or a
    // month past 12. A zero or negative number starts the list at "01".
    if (!ok || dal > 12)
        return;
    // The months are padded to two digits, the form SetupRR1 also uses: "09" in the first field
    // offers "09" to "12".
    for (int m = std::max(dal, 1); m <= 12; ++m)
        AddMaskItemComboBox(CampiRR23::MeseAl, QString::number(m).rightJustified(2, u'0'), QString());
}

// The self-employment income of RE and LM into the first pair; nothing changes when either
// section cannot be read.
void RipresaRedditoRE() {
    // Both sections are read before either field is written, so a failure of the second cannot
    // leave the type changed beside an old amount. For LM a regime without positive income is
    // passed over.
    QList<double> re;
    if (!SommeRighe(14, PrgConf.CurrDich.CodFiscEsteso, {QStringLiteral("e26_07")}, re)) {
        SegnalaRipresaFallita("RE");
        return;
    }
    double lm = 0;
    if (!RedditoLM(PrgConf.CurrDich.CodFiscEsteso, VantaggioAutonomo, ForfetarioAutonomo, true, lm)) {
        SegnalaRipresaFallita("LM");
        return;
    }
    if (re[0] > 0)
        SetMaskString(CampiRR23::TipoReddito[0], QStringLiteral("1"));
    ScriviImporto(CampiRR23::ImportoReddito[0], re[0] + lm);
}

int GestioneCampoRR23(int IdMask, int, TFaseCampo Fase) {
    // The pick-up button exists on the first of the five amounts alone, as added in the
    // descriptor's Init, so other button events fall through and do nothing.
    if (Fase == fcBottone && IdMask == CampiRR23::ImportoReddito[0]) {
        RipresaRedditoRE();
        return 0;
    }
    if (Fase != fcIngresso)
        return 0;
    switch (IdMask) {
    // Array elements can serve as case labels because they are compile-time constants; a sixth
    // type would need its own label here and a longer loop in LeggiRR23 and BaseRRSez2.
    case CampiRR23::TipoReddito[0]:
    case CampiRR23::TipoReddito[1]:
    case CampiRR23::TipoReddito[2]:
    case CampiRR23::TipoReddito[3]:
    case CampiRR23::TipoReddito[4]:
        CaricaElencoCodici(IdMask, ElencoTipiReddito);
        break;
    case CampiRR23::AliquotaAcconti:
        CaricaElencoCodici(IdMask, ElencoAliquoteAcconti);
        break;
    case CampiRR23::MeseAl:
        ElencoMesiFinali();
        break;
    case CampiRR23::Aliquota:
        CaricaElencoCodici(IdMask, ElencoAliquote);
        break;
    case CampiRR23::Motivo:
        CaricaElencoCodici(IdMask, ElencoMotivi);
        break;
    case CampiRR23::CodiceAcconti3:
    case CampiRR23::Codice3:
        CaricaElencoCodici(IdMask, ElencoCodiciSez3);
        break;
    default:
        break;
    }
    return 0;
}

int ControlloSalvataggioRR23() {
    using namespace CampiRR23;
    // Compares the first column of each of two lines with the two columns it is split into. The
    // user gets a notice for each mismatch and the save goes on.
    for (const QString& avviso : ControlliRRSez2e3(F(Credito), F(Credito2), F(Credito3), F(Credito3Col1),
                                                   F(Credito3Col2), F(Credito3Col3)))
        ViewMessaggioStr(avviso, {}, mtInformation);
    return 0;
}

TDescrittoreQuadro DescrittoreRR23() {
    TDescrittoreQuadro q;
    q.IdRes = IdResRRSez2e3;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("24.3.20"), {28, -33}, 11}};
    q.NumeroDispatcher = 151;
    // No AzzeraStato is set, because this mask keeps nothing between calls; the button is the one
    // thing it adds at start.
    q.Routine.Init = [] {
        AddMaskEditButton(CampiRR23::ImportoReddito[0], TastoBottoneCampo, ImmagineRipresa,
                          QStringLiteral("Ripresa reddito quadro RE"));
    };
    q.Routine.Calcolo = CalcoloRR23;
    q.Routine.GestioneCampo = GestioneCampoRR23;
    q.Routine.ControlloSalvataggio = ControlloSalvataggioRR23;
    return q;
}

} // namespace
} // namespace LocaliQuadroRR

const TDescrittoreQuadro& QuadroRRSez1() {
    using namespace LocaliQuadroRR;
    static const TDescrittoreQuadro quadro = DescrittoreRR1();
    return quadro;
}

const TDescrittoreQuadro& QuadroRRSez2() {
    using namespace LocaliQuadroRR;
    // One descriptor serves sections II and III, which share a mask and a row. It is built at the
    // first call, and the reference stays valid until the program ends.
    static const TDescrittoreQuadro quadro = DescrittoreRR23();
    return quadro;
}

bool ApriQuadroRRSez1() {
    return ApriQuadro(QuadroRRSez1());
}

bool ApriQuadroRRSez2() {
    return ApriQuadro(QuadroRRSez2());
}
