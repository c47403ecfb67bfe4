// The buildings' own computations as tables of cases: the IMU 2025 with its shared main-home
// deduction, the rent that counts, its congruity with the minimum income, the category as
// written on entry and the defaults of a building.

#include "imu/CalcoloImuFabbricato.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TDatiImuFabbricato Fabbricato(const char* Categoria, double Rendita, const char* Tipo, double Aliquota) {
    TDatiImuFabbricato d;
    d.CodiceComune = QStringLiteral("F205");
    d.Categoria = QString::fromLatin1(Categoria);
    d.Rendita = Rendita;
    d.Possesso = 100;
    d.AliquotaBase = 0.76;
    d.SoggettoImu = QStringLiteral("X");
    d.Utilizzo = QStringLiteral("2");
    d.Tipo = QString::fromLatin1(Tipo);
    d.Aliquota = Aliquota;
    d.MesiPrimo = QStringLiteral("6");
    d.MesiSecondo = QStringLiteral("6");
    d.TipoDichiarazione = QStringLiteral("ZOV");
    return d;
}

TContestoDetrazione Contesto(double Detrazione, double GiaUsata = 0, double Quote = 0) {
    TContestoDetrazione c;
    c.Detrazione = Detrazione;
    c.DetrazioneGiaUsata = GiaUsata;
    c.DetrazioneQuote = Quote;
    c.DetrazioneResidua = std::max(Detrazione - GiaUsata, 0.0);
    return c;
}

// Every amount the computation writes, in field order.
std::vector<double> Importi(const TRisultatoImuFabbricato& R) {
    return {R.Imponibile,       R.ImpostaStato, R.ImpostaComune, R.Detrazione,  R.AccontoDetrazione,
            R.SaldoDetrazione,  R.AccontoStato, R.AccontoComune, R.SaldoStato,  R.SaldoComune,
            R.TerzaRataStato,   R.TerzaRataComune};
}

} // namespace

// The table of the shown cases: group and base by category, the State share of group D, the
// municipal tax by months, the first instalment as the first half's share, the main home's
// deduction and its exemption.
TEST(CalcoloImuFabbricato, BaseTaxDeductionAndInstalmentsByCase) {
    TDatiImuFabbricato a2 = Fabbricato("A2", 1000, "", 1.06);
    TDatiImuFabbricato semestre = a2;
    semestre.MesiSecondo = QStringLiteral("0");
    TDatiImuFabbricato d1 = Fabbricato("D1", 1000, "", 1.06);
    TDatiImuFabbricato a1 = Fabbricato("A1", 1250, "1", 0.6);
    a1.Utilizzo = QStringLiteral("1");
    // Variations of one field each on the cases above.
    const auto con = [](TDatiImuFabbricato D, auto Cambia) {
        Cambia(D);
        return D;
    };
    const TDatiImuFabbricato oltreSemestre = con(a2, [](auto& D) { D.MesiPrimo = QStringLiteral("9"); });
    const TDatiImuFabbricato centesimi = con(a2, [](auto& D) { D.Rendita = 1000.5; });
    const TDatiImuFabbricato senzaComune = con(a2, [](auto& D) { D.CodiceComune.clear(); });
    const TDatiImuFabbricato d1Meta = con(d1, [](auto& D) { D.Possesso = 50; });
    const TDatiImuFabbricato d1Oltre = con(d1, [](auto& D) { D.Possesso = 250; });
    const TDatiImuFabbricato d1Ridotta = con(d1, [](auto& D) { D.Aliquota = 0.5; });
    const TDatiImuFabbricato d1Semestre = con(d1, [](auto& D) { D.MesiSecondo = QStringLiteral("0"); });
    const TDatiImuFabbricato a1Semestre = con(a1, [](auto& D) { D.MesiSecondo = QStringLiteral("0"); });
    const TDatiImuFabbricato pertinenza = con(Fabbricato("C6", 100, "2", 0.6), [](auto& D) { D.PertinenzaDiLusso = true; });
    const struct {
        const char* Caso;
        TDatiImuFabbricato Dati;
        TContestoDetrazione Contesto;
        double Imponibile, Stato, Comune, Detrazione, AccontoDetrazione, AccontoStato, AccontoComune, SaldoDetrazione,
            SaldoComune;
    } casi[] = {
        {"A2 at disposal", a2, {}, 168000, 0, 1780.80, 0, 0, 0, 890.40, 0, 890.40},
        {"first half only", semestre, {}, 168000, 0, 890.40, 0, 0, 0, 890.40, 0, 0},
        // Every amount in cents: the half cent goes to the first instalment, the balance is the rest.
        {"income in cents", centesimi, {}, 168084, 0, 1781.69, 0, 0, 0, 890.85, 0, 890.84},
        {"months past a half count as six", oltreSemestre, {}, 168000, 0, 1780.80, 0, 0, 0, 890.40, 0, 890.40},
        {"no municipality, no municipal rate", senzaComune, {}, 168000, 0, 0, 0, 0, 0, 0, 0, 0},
        {"group D", d1, {}, 68250, 518.70, 204.75, 0, 0, 259.35, 102.38, 0, 102.37},
        {"group D, half share", d1Meta, {}, 68250, 259.35, 102.38, 0, 0, 129.68, 51.19, 0, 51.19},
        {"group D, a share past the whole is the whole", d1Oltre, {}, 68250, 518.70, 204.75, 0, 0, 259.35, 102.38, 0,
         102.37},
        {"group D, municipal rate below the State's", d1Ridotta, {}, 68250, 518.70, 0, 0, 0, 259.35, 0, 0, 0},
        {"group D, first half only", d1Semestre, {}, 68250, 259.35, 102.38, 0, 0, 259.35, 102.38, 0, 0},
        {"A1 main home", a1, Contesto(200), 210000, 0, 1260, 200, 100, 0, 530, 100, 530},
        {"A1 main home, deduction used elsewhere", a1, Contesto(200, 200), 210000, 0, 1260, 0, 0, 0, 630, 0, 630},
        // Six months of deduction, all in the first instalment with the tax of the half.
        {"A1 main home, first half only", a1Semestre, Contesto(200), 210000, 0, 630, 100, 100, 0, 530, 0, 0},
        // 160 x 105 x 0.6 % = 100.80: the deduction takes the whole tax and no more.
        {"luxury appurtenance, deduction above its tax", pertinenza, Contesto(200), 16800, 0, 100.8, 100.8, 50.4, 0, 0,
         50.4, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        const TRisultatoImuFabbricato r = CalcoloImuFabbricato(c.Dati, c.Contesto);
        EXPECT_NEAR(r.Imponibile, c.Imponibile, 1e-9);
        EXPECT_NEAR(r.ImpostaStato, c.Stato, 1e-9);
        EXPECT_NEAR(r.ImpostaComune, c.Comune, 1e-9);
        EXPECT_NEAR(r.Detrazione, c.Detrazione, 1e-9);
        EXPECT_NEAR(r.AccontoDetrazione, c.AccontoDetrazione, 1e-9);
        EXPECT_NEAR(r.AccontoStato, c.AccontoStato, 1e-9);
        EXPECT_NEAR(r.AccontoComune, c.AccontoComune, 1e-9);
        EXPECT_NEAR(r.SaldoDetrazione, c.SaldoDetrazione, 1e-9);
        EXPECT_NEAR(r.SaldoComune, c.SaldoComune, 1e-9);
        EXPECT_NEAR(r.SaldoStato, c.Stato - c.AccontoStato, 1e-9);
    }
    // The base is the revalued income times the multiplier of the category's group.
    const struct {
        const char* Categoria;
        double Imponibile;
    } basi[] = {{"A2", 160 * 1050}, {"B1", 140 * 1050}, {"A10", 80 * 1050}, {"D1", 65 * 1050}, {"C1", 55 * 1050}};
    for (const auto& b : basi)
        EXPECT_NEAR(CalcoloImuFabbricato(Fabbricato(b.Categoria, 1000, "", 1.06), {}).Imponibile, b.Imponibile, 1e-9)
            << b.Categoria;
    // The defaults: group of the category, kind of the use, two instalments.
    const TRisultatoImuFabbricato r = CalcoloImuFabbricato(a2, {});
    EXPECT_EQ(r.Dati.Gruppo, QStringLiteral("0"));
    EXPECT_EQ(r.Dati.Tipo, QStringLiteral("0"));
    EXPECT_EQ(r.Dati.Versamento, QStringLiteral("0"));
    EXPECT_TRUE(r.SenzaDetrazione);
}

// Whatever the income, the share and the months, each amount is a whole number of cents, and the
// instalments with the deduction in them add up to the year's tax, the State's and the
// municipality's alike.
TEST(CalcoloImuFabbricato, TheInstalmentsAreCentsThatAddUpToTheTax) {
    const auto centesimi = [](double v) { return std::llround(v * 100); };
    for (const char* categoria : {"A2", "D1", "A1"})
        for (const double rendita : {1000.5, 777.77, 1234.56})
            for (const double possesso : {100.0, 33.33})
                for (const char* primo : {"2", "5", "6"}) {
                    const char* tipo = categoria == QLatin1String("A1") ? "1" : "";
                    TDatiImuFabbricato d = Fabbricato(categoria, rendita, tipo, 1.06);
                    d.Possesso = possesso;
                    d.MesiPrimo = QString::fromLatin1(primo);
                    const TRisultatoImuFabbricato r = CalcoloImuFabbricato(d, Contesto(200));
                    SCOPED_TRACE(testing::Message() << categoria << " " << rendita << " " << possesso << "% " << primo);
                    for (const double v : Importi(r))
                        EXPECT_DOUBLE_EQ(v, centesimi(v) / 100.0);
                    EXPECT_EQ(centesimi(r.AccontoStato) + centesimi(r.SaldoStato), centesimi(r.ImpostaStato));
                    EXPECT_EQ(centesimi(r.AccontoComune) + centesimi(r.AccontoDetrazione) + centesimi(r.SaldoComune) +
                                  centesimi(r.SaldoDetrazione),
                              centesimi(r.ImpostaComune));
                }
}

// A main home of an ordinary category pays nothing, nor its appurtenance; an appurtenance of a
// luxury home (A1, A8, A9) does, and so does the luxury home itself.
TEST(CalcoloImuFabbricato, MainHomesAreExemptUnlessLuxury) {
    TDatiImuFabbricato a2 = Fabbricato("A2", 1000, "1", 0.6);
    TDatiImuFabbricato c6 = Fabbricato("C6", 100, "2", 0.6);
    TDatiImuFabbricato cooperativa = Fabbricato("A3", 800, "8", 0.6);
    for (const TDatiImuFabbricato& d : {a2, c6, cooperativa}) {
        SCOPED_TRACE(d.Categoria.toStdString());
        EXPECT_TRUE(IsAbitazionePrincipaleEsente(d));
        const TRisultatoImuFabbricato r = CalcoloImuFabbricato(d, Contesto(200));
        const std::vector<double> importi = Importi(r);
        EXPECT_TRUE(std::all_of(importi.begin() + 1, importi.end(), [](double v) { return v == 0; }));
    }
    c6.PertinenzaDiLusso = true;
    EXPECT_FALSE(IsAbitazionePrincipaleEsente(c6));
    EXPECT_GT(CalcoloImuFabbricato(c6, Contesto(200)).ImpostaComune, 0);
    for (const char* lusso : {"A1", "A8", "A9"})
        EXPECT_FALSE(IsAbitazionePrincipaleEsente(Fabbricato(lusso, 1000, "1", 0.6))) << lusso;
    const struct {
        const char* Categoria;
        const char* Tipo;
        bool Lusso;
    } pertinenze[] = {{"C2", "2", true}, {"C6", "2", true}, {"C7", "2", true}, {"C6", "1", false}, {"C1", "2", false}};
    for (const auto& p : pertinenze) {
        EXPECT_EQ(IsPertinenzaDiLusso(QString::fromLatin1(p.Categoria), QString::fromLatin1(p.Tipo), true), p.Lusso)
            << p.Categoria << " " << p.Tipo;
        EXPECT_FALSE(IsPertinenzaDiLusso(QString::fromLatin1(p.Categoria), QString::fromLatin1(p.Tipo), false));
    }
}

// A category stored as an import or a port wrote it ("A/1", "A01", " a9 ") is the category it
// names: a luxury main home pays, and so does the appurtenance of one; the group follows too.
TEST(CalcoloImuFabbricato, CategoriesAreReadInAnyStoredForm) {
    const double dovuta = CalcoloImuFabbricato(Fabbricato("A1", 1000, "1", 0.6), Contesto(0)).ImpostaComune;
    ASSERT_NEAR(dovuta, 1008, 1e-9);
    for (const char* lusso : {"A/1", "A01", " a1 ", "a/8", "A08", "A 9", "A/09"}) {
        SCOPED_TRACE(lusso);
        const TDatiImuFabbricato d = Fabbricato(lusso, 1000, "1", 0.6);
        EXPECT_TRUE(IsCategoriaDiLusso(d.Categoria));
        EXPECT_FALSE(IsAbitazionePrincipaleEsente(d));
        EXPECT_NEAR(CalcoloImuFabbricato(d, Contesto(0)).ImpostaComune, dovuta, 1e-9);
    }
    for (const char* pertinenza : {"C/6", "c06", "C/2", "C 7"}) {
        SCOPED_TRACE(pertinenza);
        TDatiImuFabbricato d = Fabbricato(pertinenza, 100, "2", 0.6);
        EXPECT_TRUE(IsPertinenzaDiLusso(d.Categoria, d.Tipo, true));
        d.PertinenzaDiLusso = true;
        EXPECT_FALSE(IsAbitazionePrincipaleEsente(d));
    }
    EXPECT_FALSE(IsCategoriaDiLusso(QStringLiteral("A/10")));
    EXPECT_TRUE(IsAbitazionePrincipaleEsente(Fabbricato("A/2", 1000, "1", 0.6)));
    EXPECT_EQ(GruppoDaCategoria(QStringLiteral("A/10")), QStringLiteral("2"));
    EXPECT_EQ(GruppoDaCategoria(QStringLiteral("d/05")), QStringLiteral("2"));
    EXPECT_EQ(GruppoDaCategoria(QStringLiteral("C/1")), QStringLiteral("4"));
    // The State's share of group D by the category as stored.
    EXPECT_NEAR(CalcoloImuFabbricato(Fabbricato("d/1", 1000, "", 1.06), {}).ImpostaStato, 518.70, 1e-9);
}

// Months or share of the deduction chosen as 0 give no deduction; only an empty field takes the
// months held and the IMU share.
TEST(CalcoloImuFabbricato, ADeductionOfNoMonthsOrNoShareIsNone) {
    TDatiImuFabbricato mesi = Fabbricato("A1", 1000, "1", 0.6);
    mesi.MesiDetrazione = QStringLiteral("0");
    TDatiImuFabbricato quota = Fabbricato("A1", 1000, "1", 0.6);
    quota.PercDetrazione = 0;
    for (const TDatiImuFabbricato& d : {mesi, quota}) {
        const TRisultatoImuFabbricato r = CalcoloImuFabbricato(d, Contesto(200));
        EXPECT_EQ(r.Detrazione, 0);
        EXPECT_NEAR(r.AccontoComune, 504, 1e-9);
        EXPECT_NEAR(r.SaldoComune, 504, 1e-9);
        EXPECT_EQ(r.Dati.MesiDetrazione, d.MesiDetrazione.isEmpty() ? QStringLiteral("12") : QStringLiteral("0"));
        EXPECT_EQ(r.Dati.PercDetrazione, d.PercDetrazione ? 0.0 : 100.0);
    }
    const TRisultatoImuFabbricato vuoti = CalcoloImuFabbricato(Fabbricato("A1", 1000, "1", 0.6), Contesto(200));
    EXPECT_NEAR(vuoti.Detrazione, 200, 1e-9);
    EXPECT_NEAR(vuoti.AccontoComune, 404, 1e-9);
    EXPECT_NEAR(vuoti.SaldoComune, 404, 1e-9);
}

TEST(CalcoloImuFabbricato, ReductionsPlanAndNoMonths) {
    const TRisultatoImuFabbricato intero = CalcoloImuFabbricato(Fabbricato("A2", 1000, "0", 1.06), {});
    for (const char* riduzione : {"1", "5", "6"}) {
        TDatiImuFabbricato d = Fabbricato("A2", 1000, "0", 1.06);
        d.Riduzione = QString::fromLatin1(riduzione);
        EXPECT_DOUBLE_EQ(CalcoloImuFabbricato(d, {}).Imponibile, intero.Imponibile / 2) << riduzione;
    }
    for (const char* riduzione : {"4", "6"}) {
        TDatiImuFabbricato d = Fabbricato("A2", 1000, "0", 1.06);
        d.Riduzione = QString::fromLatin1(riduzione);
        const double attesa = (QLatin1String(riduzione) == QLatin1String("6") ? intero.ImpostaComune / 2 : intero.ImpostaComune) * 0.75;
        EXPECT_NEAR(CalcoloImuFabbricato(d, {}).ImpostaComune, attesa, 1e-9) << riduzione;
    }
    // Reduction "2": the base typed (or taken from the book values) stays.
    TDatiImuFabbricato tipoD = Fabbricato("D7", 1000, "0", 1.06);
    tipoD.Riduzione = QStringLiteral("2");
    tipoD.Imponibile = 50000;
    EXPECT_EQ(CalcoloImuFabbricato(tipoD, {}).Imponibile, 50000);

    // Another plan: no municipal first instalment, no deduction in it; the State's half stays.
    TDatiImuFabbricato piano = Fabbricato("D1", 1000, "0", 1.06);
    piano.Versamento = QStringLiteral("1");
    TRisultatoImuFabbricato r = CalcoloImuFabbricato(piano, {});
    EXPECT_EQ(r.AccontoComune, 0);
    EXPECT_EQ(r.AccontoDetrazione, 0);
    EXPECT_NEAR(r.AccontoStato, r.ImpostaStato / 2, 1e-9);
    EXPECT_NEAR(r.SaldoComune, r.ImpostaComune, 1e-9);

    // No month: base, taxes, deduction and instalments 0, whatever was there before.
    TDatiImuFabbricato nessuno = Fabbricato("A1", 1250, "1", 0.6);
    nessuno.MesiPrimo = nessuno.MesiSecondo = QStringLiteral("0");
    nessuno.Imponibile = nessuno.AccontoComune = nessuno.SaldoComune = nessuno.Detrazione = 999;
    r = CalcoloImuFabbricato(nessuno, Contesto(200));
    for (const double v : Importi(r))
        EXPECT_EQ(v, 0);
}

// The deduction of the municipality is shared by the return's main homes: what the others use
// is taken off, the units "after the first" (91, 92) keep the one typed, a deduction up to the tax
// takes the whole tax.
TEST(CalcoloImuFabbricato, TheDeductionIsSharedAmongMainHomes) {
    TDatiImuFabbricato a1 = Fabbricato("A1", 1250, "1", 0.6);
    EXPECT_NEAR(CalcoloImuFabbricato(a1, Contesto(200, 150)).Detrazione, 50, 1e-9);
    a1.MesiDetrazione = QStringLiteral("6");
    a1.PercDetrazione = 50;
    EXPECT_NEAR(CalcoloImuFabbricato(a1, Contesto(200)).Detrazione, 50, 1e-9);

    TDatiImuFabbricato successiva = Fabbricato("A1", 1250, "91", 0.6);
    successiva.Detrazione = 80;
    const TRisultatoImuFabbricato r91 = CalcoloImuFabbricato(successiva, Contesto(200));
    EXPECT_EQ(r91.Detrazione, 80);
    EXPECT_NEAR(r91.AccontoDetrazione, 40, 1e-9);

    TContestoDetrazione finoAImposta = Contesto(200);
    finoAImposta.DetrazioneFinoAImposta = true;
    const TRisultatoImuFabbricato r = CalcoloImuFabbricato(Fabbricato("A1", 1250, "1", 0.6), finoAImposta);
    EXPECT_NEAR(r.Detrazione, 1260, 1e-9);
    EXPECT_EQ(r.AccontoComune, 0);
    EXPECT_EQ(r.SaldoComune, 0);

    // Another kind has no deduction: its months and share are emptied.
    const TRisultatoImuFabbricato altro = CalcoloImuFabbricato(Fabbricato("A2", 1000, "6", 1.06), Contesto(200));
    EXPECT_TRUE(altro.SenzaDetrazione);
    EXPECT_EQ(altro.Detrazione, 0);
    EXPECT_TRUE(altro.Dati.MesiDetrazione.isEmpty());
}

TEST(CalcoloImuFabbricato, NonCommercialBodiesAndHandEnteredInstalments) {
    TDatiImuFabbricato enc = Fabbricato("D1", 1000, "0", 1.06);
    enc.TipoDichiarazione = QStringLiteral("ENC");
    enc.SaldoManuale = QStringLiteral("X");
    enc.SaldoStato = 100;
    enc.SaldoComune = 50;
    const TRisultatoImuFabbricato r = CalcoloImuFabbricato(enc, {});
    EXPECT_EQ(r.SaldoComune, 50);
    EXPECT_NEAR(r.TerzaRataStato, 518.70 - 259.35 - 100, 1e-9);
    EXPECT_NEAR(r.TerzaRataComune, 52.37, 1e-9); // 204.75 - 102.38 - 50

    // A first instalment typed, or taken from last year, stays; the balance is the rest.
    for (const bool ripresa : {false, true}) {
        TDatiImuFabbricato manuale = Fabbricato("A2", 1000, "0", 1.06);
        (ripresa ? manuale.RipresaAcconto : manuale.AccontoManuale) = QStringLiteral("X");
        manuale.AccontoComune = 1000;
        const TRisultatoImuFabbricato m = CalcoloImuFabbricato(manuale, {});
        EXPECT_EQ(m.AccontoComune, 1000) << ripresa;
        EXPECT_NEAR(m.SaldoComune, 780.80, 1e-9) << ripresa;
    }
}

TEST(CalcoloImuFabbricato, HostileAmountsGiveFiniteResults) {
    for (const double v : {-1.0, 1e12, std::numeric_limits<double>::infinity(), std::nan("")}) {
        TDatiImuFabbricato d = Fabbricato("A1", v, "1", v);
        d.Possesso = v;
        d.PercDetrazione = v;
        TContestoDetrazione c = Contesto(200);
        for (const double x : Importi(CalcoloImuFabbricato(d, c))) {
            EXPECT_TRUE(std::isfinite(x)) << v;
            EXPECT_GE(x, 0) << v;
        }
    }
}

// Defaults of a building subject to IMU: group from the category, kind from the use, six months
// each half without dates, the deduction months and share of a main home.
TEST(PreparaCalcoloImu, FillsWhatIsEmpty) {
    const struct {
        const char* Categoria;
        const char* Gruppo;
    } gruppi[] = {{"A2", "0"}, {"A10", "2"}, {"C2", "0"}, {"C6", "0"}, {"C7", "0"}, {"B1", "1"},
                  {"C3", "1"}, {"C4", "1"}, {"C5", "1"}, {"D5", "2"}, {"D1", "3"}, {"C1", "4"},
                  {"Z9", ""},  {"", ""}};
    for (const auto& g : gruppi)
        EXPECT_EQ(GruppoDaCategoria(QString::fromLatin1(g.Categoria)), QString::fromLatin1(g.Gruppo)) << g.Categoria;
    const struct {
        const char* Utilizzo;
        const char* Tipo;
    } tipi[] = {{"1", "1"}, {"5", "2"}, {"3", "6"}, {"4", "6"}, {"2", "0"}, {"9", "0"}, {"", "0"}};
    for (const auto& t : tipi)
        EXPECT_EQ(TipoFabbricatoDaUtilizzo(QString::fromLatin1(t.Utilizzo)), QString::fromLatin1(t.Tipo)) << t.Utilizzo;

    TDatiImuFabbricato d = Fabbricato("A2", 1000, "", 1.06);
    d.Utilizzo = QStringLiteral("1");
    d.MesiPrimo = d.MesiSecondo = QString();
    d.Possesso = 50;
    d = PreparaCalcoloImu(d);
    EXPECT_EQ(d.Tipo, QStringLiteral("1"));
    EXPECT_EQ(d.MesiPrimo, QStringLiteral("6"));
    EXPECT_EQ(d.MesiDetrazione, QStringLiteral("12"));
    EXPECT_EQ(d.PercDetrazione, 50);
    // With a date the months are the dates' own, and a building not subject to IMU gets nothing.
    TDatiImuFabbricato conData = Fabbricato("A2", 1000, "", 1.06);
    conData.MesiPrimo = QString();
    conData.Acquisto = QStringLiteral("01/09/2025");
    EXPECT_TRUE(PreparaCalcoloImu(conData).MesiPrimo.isEmpty());
    TDatiImuFabbricato esclusa = Fabbricato("A2", 1000, "", 1.06);
    esclusa.SoggettoImu.clear();
    EXPECT_TRUE(PreparaCalcoloImu(esclusa).Gruppo.isEmpty());

    // The base rate of each kind; a kind of no rule leaves the rate as it is.
    const struct {
        const char* Tipo;
        double Base;
    } basi[] = {{"", 0.76},  {"0", 0.76}, {"5", 0.76},  {"6", 0.76},  {"7", 0.76}, {"8", 0.76},
                {"1", 0.4},  {"2", 0.4},  {"91", 0.4},  {"92", 0.4},  {"3", 0},    {"4", 0}};
    for (const auto& b : basi) {
        double base = 9;
        EXPECT_TRUE(AliquotaBaseDaTipo(QString::fromLatin1(b.Tipo), base)) << b.Tipo;
        EXPECT_EQ(base, b.Base) << b.Tipo;
    }
    double base = 9;
    EXPECT_FALSE(AliquotaBaseDaTipo(QStringLiteral("9"), base));
    EXPECT_EQ(base, 9);
}

TEST(NormalizzaCategoriaCatastale, WritesTheCategoryOneWay) {
    const struct {
        const char* Scritta;
        const char* Normale;
        bool Valida;
    } casi[] = {{"c/6", "C6", true},   {"C06", "C6", true}, {" C6 ", "C6", true},  {"A/10", "A10", true},
                {"a 1", "A1", true},   {"A12", "A12", false}, {"Z9", "Z9", false}, {"A/", "A/", false},
                {"D10", "D10", true},  {"F/7", "F7", true}, {"", "", false},
                {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false}};
    for (const auto& c : casi) {
        const QString n = NormalizzaCategoriaCatastale(QString::fromLatin1(c.Scritta));
        EXPECT_EQ(n, QString::fromLatin1(c.Normale)) << c.Scritta;
        EXPECT_EQ(IsCategoriaCatastaleValida(n), c.Valida) << c.Scritta;
    }
}

// The rent that counts: the code's share, the documented expenses of the types that may claim
// them, the whole rent under the flat tax.
TEST(CalcolaCanoneImponibile, TheCodeDecidesWhatCounts) {
    const auto canone = [](const char* Codice, double Spese = 0, const char* Tipo = "ZOV", const char* Cedolare = "") {
        TCanoneFabbricato c;
        c.Canone = 10000;
        c.CodiceCanone = QString::fromLatin1(Codice);
        c.SpeseDocumentate = Spese;
        c.TipoDichiarazione = QString::fromLatin1(Tipo);
        c.Cedolare = QString::fromLatin1(Cedolare);
        c.Utilizzo = QStringLiteral("3");
        return CalcolaCanoneImponibile(c);
    };
    EXPECT_DOUBLE_EQ(canone("1").CanoneImponibile, 9500);
    EXPECT_DOUBLE_EQ(canone("2").CanoneImponibile, 7500);
    EXPECT_DOUBLE_EQ(canone("4").CanoneImponibile, 6500);
    EXPECT_DOUBLE_EQ(canone("3").CanoneImponibile, 10000);
    EXPECT_DOUBLE_EQ(canone("1", 800, "ENC").CanoneImponibile, 9200);
    EXPECT_DOUBLE_EQ(canone("4", 800, "ENC").CanoneImponibile, 6500);
    // No code: "1" for this model, none for a non-commercial body.
    EXPECT_EQ(canone("").CodiceCanone, QStringLiteral("1"));
    EXPECT_TRUE(canone("", 0, "ENC").CodiceCanone.isEmpty());
    // Nor for a building of a business income: its whole rent counts.
    TCanoneFabbricato impresa;
    impresa.Canone = 10000;
    impresa.Impresa = QStringLiteral("X");
    impresa.Utilizzo = QStringLiteral("3");
    impresa.TipoDichiarazione = QStringLiteral("ZOV");
    impresa = CalcolaCanoneImponibile(impresa);
    EXPECT_TRUE(impresa.CodiceCanone.isEmpty());
    EXPECT_EQ(impresa.CanoneImponibile, 10000);
    const TCanoneFabbricato cedolare = canone("1", 0, "ZOV", "2");
    EXPECT_EQ(cedolare.CodiceCanone, QStringLiteral("3"));
    EXPECT_EQ(cedolare.CanoneImponibile, 10000);
    EXPECT_EQ(cedolare.Cedolare, QStringLiteral("2"));
    // The flat tax needs the whole rent: a main home without rent has no code, and so no flat tax.
    TCanoneFabbricato senza;
    senza.Cedolare = QStringLiteral("1");
    senza.Utilizzo = QStringLiteral("1");
    senza.TipoDichiarazione = QStringLiteral("ZOV");
    senza = CalcolaCanoneImponibile(senza);
    EXPECT_TRUE(senza.CodiceCanone.isEmpty());
    EXPECT_TRUE(senza.Cedolare.isEmpty());
    for (const double v : {-1.0, 1e12, std::nan("")}) {
        TCanoneFabbricato c;
        c.Canone = v;
        c.Utilizzo = QStringLiteral("3");
        const double r = CalcolaCanoneImponibile(c).CanoneImponibile;
        EXPECT_TRUE(std::isfinite(r) && r >= 0) << v;
    }
}

// The minimum of law 311/2004 is 10 % of the income the category's coefficient gives: 1050 x 120
// x 365 / 365 x 0.1 = 12600 for an A3, so 12600 is congruous and 12599.99 is not.
TEST(CongruitaCanone, TheRentAgainstTheMinimumIncome) {
    const QString congruo = QStringLiteral("Canone di locazione congruo rispetto al redd.minimo calcolato (legge 311/2004)");
    const QString nonCongruo = QStringLiteral("Canone di locazione NON congruo rispetto al red.min. calcolato (legge 311/2004)");
    TCongruitaCanone c;
    c.Categoria = QStringLiteral("A3");
    c.Utilizzo = QStringLiteral("3");
    c.TipoDichiarazione = QStringLiteral("ZOV");
    c.RenditaRivalutata = 1050;
    c.Giorni = 365;
    c.CanoneImponibile = 12600;
    EXPECT_EQ(CongruitaCanone(c, {}), congruo);
    c.CanoneImponibile = 12599.99;
    EXPECT_EQ(CongruitaCanone(c, {}), nonCongruo);
    c.Cedolare = QStringLiteral("1");
    EXPECT_EQ(CongruitaCanone(c, {}), QStringLiteral("Gli importi della cedolare secca sono riportati nel quadro Debiti"));
    c.Cedolare.clear();
    for (const char* tipo : {"730", "USC", "ENC"}) {
        c.TipoDichiarazione = QString::fromLatin1(tipo);
        EXPECT_EQ(CongruitaCanone(c, QStringLiteral("prima")), QStringLiteral("prima")) << tipo;
    }
    c.TipoDichiarazione = QStringLiteral("ZOV");
    c.Utilizzo = QStringLiteral("2");
    EXPECT_TRUE(CongruitaCanone(c, QStringLiteral("prima")).isEmpty());
    c.Utilizzo = QStringLiteral("3");
    // Held 200 days: 1050 x 120 x 200 / 365 x 0.1 = 6904.1096, so 6904.10 is not enough.
    c.Giorni = 200;
    c.CanoneImponibile = 6904.10;
    EXPECT_EQ(CongruitaCanone(c, {}), nonCongruo);
    c.CanoneImponibile = 6904.11;
    EXPECT_EQ(CongruitaCanone(c, {}), congruo);
    c.RenditaRivalutata = 0;
    EXPECT_EQ(CongruitaCanone(c, QStringLiteral("prima")), QStringLiteral("prima"));

    EXPECT_EQ(CoefficienteCongruita(QStringLiteral("A10")), 60);
    EXPECT_EQ(CoefficienteCongruita(QStringLiteral("D1")), 60);
    EXPECT_EQ(CoefficienteCongruita(QStringLiteral("C1")), 40.8);
    EXPECT_EQ(CoefficienteCongruita(QStringLiteral("E1")), 40.8);
    EXPECT_EQ(CoefficienteCongruita(QStringLiteral("A3")), 120);
}
