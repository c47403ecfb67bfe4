/*
 * Works out the yearly property tax of one building, split between State and municipality and into
 * instalments, along with the taxable part of its rent and a check of that rent against a minimum.
 * The tax computation first fills in the blank fields (group, type, payment plan, months), then
 * goes from taxable base to taxes, deduction, first instalment and balance, each step using the
 * rounded amounts of the one before. Codes and categories are strings, so the small classifiers
 * that trim and normalise them decide which branch a building takes. Nothing is kept between calls
 * except compiled patterns: whatever depends on other buildings, such as deduction already used,
 * comes in through the context argument.
 */
#include "imu/CalcoloImuFabbricato.h"

#include "imu/ElenchiFabbricati.h"
#include "framework/LibImporti.h"
#include "framework/LibUtils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace LocaliCalcoloImuFabbricato {
namespace {

// Only the code is trimmed, not the list, and the match is case-sensitive. A list that holds ""
// therefore also accepts a code left blank, which the base rate lookup relies on.
bool UnoDi(const QString& Codice, std::initializer_list<const char*> Codici) {
    const QString c = Codice.trimmed();
    return std::any_of(Codici.begin(), Codici.end(), [&](const char* v) { return c == QLatin1String(v); });
}

// Months within one half of the year, so "8" counts as 6; empty or non-numeric text reads as 0.
int Mesi(const QString& Testo) {
    return std::clamp(Testo.trimmed().toInt(), 0, 6);
}

// A plan is "0" (two instalments) also when left empty, as a number would read it.
bool DueRate(const QString& Versamento) {
    return Versamento.trimmed().toInt() == 0;
}

// The highest number of each category letter.
int UltimaCategoria(QChar Lettera) {
    switch (Lettera.unicode()) {
    case 'A': return 11;
    case 'B': return 8;
    case 'C': return 7;
    case 'D': return 10;
    case 'E': return 9;
    case 'F': return 7;
    // With 0 as the highest number, an unknown letter can never pass the validity check.
    default: return 0;
    }
}

} // namespace
} // namespace LocaliCalcoloImuFabbricato

// Brings a category to letter plus number without leading zeros: "a/02" becomes "A2" and "C 6"
// becomes "C6". Text that doesn't have this shape comes back trimmed but otherwise unchanged, so a
// result is not necessarily a valid category.
QString NormalizzaCategoriaCatastale(const QString& Categoria) {
    // Most categories are stored as written on entry ("A2", "C6", "A10"): the computation reads
    // them several times for each building, so they are taken as they are.
    const auto cifra = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if ((Categoria.size() == 2 || Categoria.size() == 3) && Categoria[0] >= u'A' && Categoria[0] <= u'Z' &&
        Categoria[1] >= u'1' && Categoria[1] <= u'9' && (Categoria.size() == 2 || cifra(Categoria[2])))
        return Categoria;
    static const QRegularExpression forma(QStringLiteral("^([A-Za-z])\\s*/?\\s*0*([0-9]{1,2})$"));
    const QString t = Categoria.trimmed();
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch())
        return t;
    return m.captured(1).toUpper() + QString::number(m.captured(2).toInt());
}

// Expects the normalised form: "A/2" is refused here although it normalises to "A2". The number is
// checked against its own letter, so "A11" passes and "B11" does not.
bool IsCategoriaCatastaleValida(const QString& Categoria) {
    using namespace LocaliCalcoloImuFabbricato;
    static const QRegularExpression forma(QStringLiteral("^([A-F])([1-9][0-9]?)$"));
    const QRegularExpressionMatch m = forma.match(Categoria);
    return m.hasMatch() && m.captured(2).toInt() <= UltimaCategoria(m.captured(1).front());
}

QString GruppoDaCategoria(const QString& Categoria) {
    using namespace LocaliCalcoloImuFabbricato;
    const QString c = NormalizzaCategoriaCatastale(Categoria);
    if (c.isEmpty())
        return {};
    // The exceptions must be tested before the whole letters: "A10" would otherwise fall into
    // group 0 with the other A categories, and "D5" into group 3. Categories of letters E and F
    // match no branch and give an empty group.
    if (UnoDi(c, {"A10", "D5"}))
        return QStringLiteral("2");
    if (c == QLatin1String("C1"))
        return QStringLiteral("4");
    if (c.startsWith(u'A') || UnoDi(c, {"C2", "C6", "C7"}))
        return QStringLiteral("0");
    if (c.startsWith(u'B') || UnoDi(c, {"C3", "C4", "C5"}))
        return QStringLiteral("1");
    if (c.startsWith(u'D'))
        return QStringLiteral("3");
    return {};
}

QString TipoFabbricatoDaUtilizzo(const QString& Utilizzo) {
    using namespace LocaliCalcoloImuFabbricato;
    const QString u = Utilizzo.trimmed();
    if (u == QLatin1String("1"))
        return QStringLiteral("1");
    if (u == QLatin1String("5"))
        return QStringLiteral("2");
    if (UnoDi(u, {"3", "4"}))
        return QStringLiteral("6");
    return QStringLiteral("0");
}

// The rate is a percentage (0.76 means 0.76 %), divided by 100 where the tax is computed. For an
// unknown type the result is false and Aliquota keeps the caller's value.
bool AliquotaBaseDaTipo(const QString& Tipo, double& Aliquota) {
    using namespace LocaliCalcoloImuFabbricato;
    if (UnoDi(Tipo, {"", "0", "5", "6", "7", "8"}))
        Aliquota = 0.76;
    else if (IsTipoAbitazionePrincipale(Tipo))
        Aliquota = 0.4;
    else if (UnoDi(Tipo, {"3", "4"}))
        Aliquota = 0;
    else
        return false;
    return true;
}

bool IsTipoAbitazionePrincipale(const QString& Tipo) {
    using namespace LocaliCalcoloImuFabbricato;
    return UnoDi(Tipo, {"1", "2", "91", "92"});
}

bool IsUtilizzoLocato(const QString& Utilizzo) {
    using namespace LocaliCalcoloImuFabbricato;
    return UnoDi(Utilizzo, {"3", "4", "8", "11", "12", "14"});
}

// Settles the reduction code first, then derives the taxable rent from it. A rent of 10000 with no
// code, expenses, flat tax or business mark, outside an "ENC" return, gets code 1 and leaves 9500
// taxable.
TCanoneFabbricato CalcolaCanoneImponibile(TCanoneFabbricato C) {
    C.Canone = ImportoPositivo(C.Canone);
    C.SpeseDocumentate = ImportoPositivo(C.SpeseDocumentate);
    if (HaTesto(C.Cedolare))
        C.CodiceCanone = QStringLiteral("3");
    else if (C.Canone != 0 && C.SpeseDocumentate == 0 && !HaTesto(C.CodiceCanone) &&
             C.TipoDichiarazione != QLatin1String("ENC") && !HaTesto(C.Impresa))
        C.CodiceCanone = QStringLiteral("1");
    const QString codice = C.CodiceCanone.trimmed();
    double riduzione = 0;
    if (codice == QLatin1String("1"))
        riduzione = C.Canone * 0.05;
    else if (codice == QLatin1String("2"))
        riduzione = C.Canone * 0.25;
    // The order sets the precedence: documented expenses replace the 5 % or 25 % reduction, and
    // code 4 in turn replaces the expenses with its 35 %.
    if (C.SpeseDocumentate > 0)
        riduzione = C.SpeseDocumentate;
    if (codice == QLatin1String("4"))
        riduzione = C.Canone * 0.35;
    C.CanoneImponibile = std::max(C.Canone - riduzione, 0.0);
    // Clearing the code here also makes the next test drop the flat tax mark, since that mark
    // survives only beside code 3.
    if (C.Utilizzo.trimmed() == QLatin1String("1") && C.Canone == 0)
        C.CodiceCanone.clear();
    // The flat tax is on the whole rent.
    if (C.CodiceCanone.trimmed() != QLatin1String("3"))
        C.Cedolare.clear();
    return C;
}

double CoefficienteCongruita(const QString& Categoria) {
    if (Categoria.contains(QLatin1String("A10")) || Categoria.contains(u'D'))
        return 60;
    if (Categoria.contains(QLatin1String("C1")) || Categoria.contains(u'E'))
        return 40.8;
    return 120;
}

// Returns the message to show for the rent. It is empty when the building is neither let under use
// 3 nor under the flat tax; Attuale is handed back untouched for the return types that skip the
// check and when no minimum can be worked out.
QString CongruitaCanone(const TCongruitaCanone& C, const QString& Attuale) {
    using namespace LocaliCalcoloImuFabbricato;
    if (C.Utilizzo.trimmed() != QLatin1String("3") && !HaTesto(C.Cedolare))
        return {};
    if (UnoDi(C.TipoDichiarazione, {"730", "USC", "ENC"}))
        return Attuale;
    if (HaTesto(C.Cedolare))
        return QStringLiteral("Gli importi della cedolare secca sono riportati nel quadro Debiti");
    // 10 % of the income the category's coefficient gives for the days held, in cents: a rent of
    // exactly that minimum is congruous.
    const double minimo =
        std::round(ImportoPositivo(C.RenditaRivalutata) * CoefficienteCongruita(C.Categoria) * ImportoPositivo(C.Giorni) / 365 *
                   10) / 100;
    if (minimo <= 0)
        return Attuale;
    return ImportoFinito(C.CanoneImponibile) >= minimo
               ? QStringLiteral("Canone di locazione congruo rispetto al redd.minimo calcolato (legge 311/2004)")
               : QStringLiteral("Canone di locazione NON congruo rispetto al red.min. calcolato (legge 311/2004)");
}

// Fills blank fields and leaves typed ones alone, except for the deduction fields of types that
// have no deduction, which are emptied. Without a SoggettoImu the data come back unchanged.
TDatiImuFabbricato PreparaCalcoloImu(TDatiImuFabbricato D) {
    using namespace LocaliCalcoloImuFabbricato;
    if (!HaTesto(D.SoggettoImu))
        return D;
    if (!HaTesto(D.Gruppo) && HaTesto(D.Categoria))
        D.Gruppo = GruppoDaCategoria(D.Categoria);
    if (!HaTesto(D.Tipo))
        D.Tipo = TipoFabbricatoDaUtilizzo(D.Utilizzo);
    if (HaTesto(D.Categoria) && HaTesto(D.Tipo) && !HaTesto(D.Versamento))
        D.Versamento = QStringLiteral("0");
    // A purchase or sale date means the building may not have been held all year, so blank months
    // are then not filled with 6 and count as 0.
    const bool senzaDate = !HaTesto(D.Acquisto) && !HaTesto(D.Cessione);
    if (senzaDate && !HaTesto(D.MesiPrimo))
        D.MesiPrimo = QStringLiteral("6");
    if (senzaDate && !HaTesto(D.MesiSecondo))
        D.MesiSecondo = QStringLiteral("6");
    if (IsTipoAbitazionePrincipale(D.Tipo) || D.Tipo.trimmed() == QLatin1String("8")) {
        // Only a field left empty takes the default: 0 months or 0 % is a choice of no deduction.
        if (!HaTesto(D.MesiDetrazione))
            D.MesiDetrazione = QString::number(Mesi(D.MesiPrimo) + Mesi(D.MesiSecondo));
        if (!D.PercDetrazione)
            D.PercDetrazione = D.Possesso;
    } else {
        D.MesiDetrazione.clear();
        D.PercDetrazione.reset();
        D.Detrazione = 0;
    }
    return D;
}

bool IsCategoriaDiLusso(const QString& Categoria) {
    using namespace LocaliCalcoloImuFabbricato;
    return UnoDi(NormalizzaCategoriaCatastale(Categoria), {"A1", "A8", "A9"});
}

bool IsPertinenzaDiLusso(const QString& Categoria, const QString& Tipo, bool AbitazioneDiLusso) {
    using namespace LocaliCalcoloImuFabbricato;
    return UnoDi(NormalizzaCategoriaCatastale(Categoria), {"C2", "C6", "C7"}) && Tipo.trimmed() == QLatin1String("2") &&
           AbitazioneDiLusso;
}

bool IsAbitazionePrincipaleEsente(const TDatiImuFabbricato& D) {
    // Must come before the general rule: a "C6" of type 2 is not itself a luxury category and
    // would otherwise be exempt even when it belongs to a luxury home.
    if (IsPertinenzaDiLusso(D.Categoria, D.Tipo, D.PertinenzaDiLusso))
        return false;
    return (IsTipoAbitazionePrincipale(D.Tipo) && !IsCategoriaDiLusso(D.Categoria)) || D.Tipo.trimmed() == QLatin1String("8");
}

// The result carries the prepared data in Dati, so the caller gets back the defaults as well as
// the amounts. The context supplies the year's deduction and how much of it the other buildings
// have used.
TRisultatoImuFabbricato CalcoloImuFabbricato(const TDatiImuFabbricato& Dati, const TContestoDetrazione& Contesto) {
    using namespace LocaliCalcoloImuFabbricato;
    TRisultatoImuFabbricato r;
    r.Dati = Dati;
    TDatiImuFabbricato& d = r.Dati;
    if (!HaTesto(d.CodiceComune))
        d.Aliquota = 0;
    // Preparation has to run before type, months and plan are read below, because it may have just
    // filled them in.
    d = PreparaCalcoloImu(d);
    const QString tipo = d.Tipo.trimmed();
    const bool manuale9x = UnoDi(tipo, {"91", "92"});
    const bool conDetrazione = IsTipoAbitazionePrincipale(tipo) || tipo == QLatin1String("8");
    r.SenzaDetrazione = HaTesto(d.SoggettoImu) && !conDetrazione;
    // What the user typed stays where the flags say so.
    r.Imponibile = ImportoPositivo(d.Imponibile);
    r.Detrazione = manuale9x ? ImportoPositivo(d.Detrazione) : 0;
    r.AccontoStato = ImportoFinito(d.AccontoStato);
    r.AccontoComune = ImportoFinito(d.AccontoComune);
    r.AccontoDetrazione = ImportoFinito(d.AccontoDetrazione);
    r.SaldoStato = ImportoFinito(d.SaldoStato);
    r.SaldoComune = ImportoFinito(d.SaldoComune);
    r.SaldoDetrazione = ImportoFinito(d.SaldoDetrazione);
    r.TerzaRataStato = ImportoFinito(d.TerzaRataStato);
    r.TerzaRataComune = ImportoFinito(d.TerzaRataComune);

    const int primo = Mesi(d.MesiPrimo);
    const int mesi = primo + Mesi(d.MesiSecondo);
    // With no months held there is nothing to pay, typed amounts included. Leaving here also keeps
    // the first-half share below from dividing by zero.
    if (mesi == 0) {
        r.Imponibile = r.AccontoStato = r.AccontoComune = r.AccontoDetrazione = 0;
        r.SaldoStato = r.TerzaRataStato = r.SaldoComune = r.TerzaRataComune = r.SaldoDetrazione = 0;
        return r;
    }
    const QString riduzione = d.Riduzione.trimmed();
    // Reduction "2" keeps the typed base. Otherwise an income of 1000 with a multiplier of 160
    // gives 168000, or 84000 when reduction 1, 5 or 6 halves it.
    if (riduzione != QLatin1String("2"))
        r.Imponibile = MoltiplicatoreGruppo(d.Gruppo) * ImportoPositivo(d.Rendita) * 1.05;
    if (UnoDi(riduzione, {"1", "5", "6"}))
        r.Imponibile /= 2;
    // Base, taxes, deduction and first instalments are taken to the cent where they are made; the
    // balances are what is left of them, so that the instalments add up to the year's tax.
    r.Imponibile = RoundAmount(1, r.Imponibile);
    const double possesso = std::clamp(ImportoFinito(d.Possesso), 0.0, 100.0) / 100;
    const double periodo = mesi / 12.0;
    if (NormalizzaCategoriaCatastale(d.Categoria).startsWith(u'D'))
        r.ImpostaStato = RoundAmount(1, ImportoPositivo(d.AliquotaBase) / 100 * r.Imponibile * possesso * periodo);
    // The municipality gets what its rate yields beyond the State's share. For a D category with
    // base 100000 held all year in full, a base rate of 0.76 and a rate of 1.06 give 760 to the
    // State and 300 to the municipality. The floor at 0 covers a rate below the base rate.
    r.ImpostaComune =
        std::max(ImportoPositivo(d.Aliquota) / 100 * r.Imponibile * possesso * periodo - r.ImpostaStato, 0.0);
    // Reduction 6 appears in both lists, so it halves the base and then also takes 25 % off the
    // municipal tax.
    if (UnoDi(riduzione, {"4", "6"}))
        r.ImpostaComune -= r.ImpostaComune * 0.25;
    r.ImpostaComune = RoundAmount(1, r.ImpostaComune);

    // The first half's share of the year's tax and deduction.
    const double quotaAcconto = double(primo) / mesi;
    const bool dueRate = DueRate(d.Versamento);
    const bool esente = IsAbitazionePrincipaleEsente(d);
    double detrazioneAcconto = 0;
    if (conDetrazione) {
        // The deduction due follows its own percentage and months: 50 % of 200 for 6 months is 50.
        // The months are read without the limit of 6 because they span the whole year.
        double dovuta =
            ImportoPositivo(d.PercDetrazione.value_or(0)) / 100 * Contesto.Detrazione * d.MesiDetrazione.trimmed().toInt() / 12;
        dovuta = RoundAmount(1, ImportoPositivo(dovuta));
        if (tipo == QLatin1String("8"))
            r.Detrazione = dovuta;
        double spettante = Contesto.DetrazioneQuote + (tipo == QLatin1String("1") ? dovuta : 0);
        // The total available to the household never drops below the full deduction, and this
        // building gets at most what is still unused. With a deduction of 200, no other quotas,
        // 150 already used and 100 due, 50 is left, which the residue may cut further. Types 91
        // and 92 keep the typed amount instead.
        spettante = std::max(spettante, Contesto.Detrazione);
        dovuta = std::min(dovuta, std::max(spettante - Contesto.DetrazioneGiaUsata, 0.0));
        if (UnoDi(tipo, {"1", "2"})) {
            r.Detrazione = std::min(dovuta, Contesto.DetrazioneResidua);
            if (Contesto.DetrazioneFinoAImposta)
                r.Detrazione = r.ImpostaComune;
        }
        r.Detrazione = RoundAmount(1, r.Detrazione);
        detrazioneAcconto = dueRate ? RoundAmount(1, r.Detrazione * quotaAcconto) : 0;
    }
    const double accontoStato = RoundAmount(1, r.ImpostaStato * quotaAcconto);
    double accontoComune = dueRate && !esente ? RoundAmount(1, r.ImpostaComune * quotaAcconto) : 0;
    // The deduction can't exceed the instalment it is set against: 100 against a municipal
    // instalment of 60 uses 60 and leaves nothing to pay. The unused part passes to the balance,
    // which starts from the whole deduction less what was used here.
    detrazioneAcconto = std::min(detrazioneAcconto, accontoComune);
    accontoComune = RoundAmount(1, accontoComune - detrazioneAcconto);
    if (!HaTesto(d.AccontoManuale) && !HaTesto(d.RipresaAcconto)) {
        r.AccontoDetrazione = primo == 0 ? 0 : detrazioneAcconto;
        r.AccontoComune = primo == 0 ? 0 : accontoComune;
        r.AccontoStato = primo == 0 ? 0 : accontoStato;
    }
    if (UnoDi(tipo, {"1", "2", "8"}) && Contesto.DetrazioneFinoAImposta)
        r.Detrazione = r.ImpostaComune;
    if (!HaTesto(d.SaldoManuale)) {
        r.SaldoDetrazione = r.Detrazione - r.AccontoDetrazione;
        r.SaldoStato = r.ImpostaStato - r.AccontoStato;
    }
    // What is left of the municipal tax after the first instalment limits the balance's deduction,
    // even a typed one, and the remainder is the balance to pay.
    double resto = std::max(r.ImpostaComune - r.AccontoComune - r.AccontoDetrazione, 0.0);
    r.SaldoDetrazione = std::min(r.SaldoDetrazione, resto);
    resto -= r.SaldoDetrazione;
    if (!HaTesto(d.SaldoManuale))
        r.SaldoComune = resto;
    // A third instalment is worked out for "ENC" returns only. It is 0 when the balance was
    // computed, since that already takes all the rest; after a typed balance it collects the
    // difference: tax 300, first instalment 100 and balance 120, with no deduction, leave 80.
    if (d.TipoDichiarazione == QLatin1String("ENC")) {
        resto -= r.SaldoComune;
        if (!HaTesto(d.TerzaRataManuale)) {
            r.TerzaRataStato = r.ImpostaStato - r.AccontoStato - r.SaldoStato;
            r.TerzaRataComune = resto;
        }
    }
    // Reports the deduction actually used, which may be less than the one due when the tax is too
    // small to absorb it.
    if (!manuale9x)
        r.Detrazione = r.AccontoDetrazione + r.SaldoDetrazione;
    // Differences of amounts in cents, as the binary sums leave them a trifle off.
    for (double* v : {&r.Detrazione, &r.SaldoDetrazione, &r.SaldoStato, &r.TerzaRataStato, &r.SaldoComune,
                      &r.TerzaRataComune})
        *v = RoundAmount(1, std::max(*v, 0.0));
    // Exemption comes last so that it also wipes amounts typed by hand. The taxable base is left
    // in place.
    if (esente)
        r.ImpostaStato = r.ImpostaComune = r.Detrazione = r.AccontoDetrazione = r.SaldoDetrazione = r.AccontoStato =
            r.AccontoComune = r.SaldoStato = r.TerzaRataStato = r.SaldoComune = r.TerzaRataComune = 0;
    return r;
}
