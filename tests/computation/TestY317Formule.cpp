// The IRPEF formulas against figures worked by hand from the law (the case file), against a
// transcription of the law in exact decimal arithmetic, and against the shapes the law gives them.

#include "computation/Y317Formule.h"

#include "tests/framework/OracoloPython.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QHash>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <array>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinito = std::numeric_limits<double>::infinity();

// One routine of the case file: its arguments in, its results out, and how close they must come.
struct TRoutineCaso {
    std::function<QList<double>(const QList<double>&)> Calcola;
    // Zero selects exact equality in the case test; a positive value is the largest distance
    // allowed for each result of the routine.
    double Tolleranza;
};

// The table is built once and returned by reference, so an iterator from one call can be compared
// with cend() from another. A routine becomes usable in the case file by gaining an entry here
// that unpacks its arguments in the order of the file's columns.
const QHash<QString, TRoutineCaso>& RoutineCasi() {
    static const QHash<QString, TRoutineCaso> routine{
        {QStringLiteral("CalcolaImpostaLorda"),
         {[](const QList<double>& a) { return QList<double>{CalcolaImpostaLorda(int(a[0]), int(a[1]), a[2])}; }, 0}},
        {QStringLiteral("CalcolaDetrazioneLavoroDipendente"),
         {[](const QList<double>& a) {
              // Starting at -1 makes an output that the routine leaves untouched show up as a
              // wrong figure instead of passing for a real 0.
              double minimo = -1, base = -1;
              // The third parameter is fixed to false here and the second comes from the case,
              // whereas the other tests of this file pass false and true.
              const double d = CalcolaDetrazioneLavoroDipendente(int(a[0]), a[1] != 0, false, a[2], minimo, base);
              return QList<double>{d, minimo, base};
          },
          0.0005}},
        {QStringLiteral("CalcolaDetrazionePensioneGiorni"),
         {[](const QList<double>& a) {
              double minimo = -1, base = -1;
              // The outputs surround the income here, minimo before it and base after it, while
              // the employment routine takes both at the end.
              const double d = CalcolaDetrazionePensioneGiorni(int(a[0]), 70, minimo, a[1], base);
              return QList<double>{d, minimo, base};
          },
          0.0005}},
        {QStringLiteral("CalcolaDetrazionePensione"),
         {[](const QList<double>& a) { return QList<double>{CalcolaDetrazionePensione(a[0] != 0, a[1])}; }, 0.0005}},
        {QStringLiteral("CalcolaDetrazioneAltriRedditi"),
         {[](const QList<double>& a) { return QList<double>{CalcolaDetrazioneAltriRedditi(a[0] != 0, a[1])}; },
          0.0005}},
        {QStringLiteral("CalcolaImponibileTerreniIAP"),
         {[](const QList<double>& a) {
              double dominicale = -1, agrario = -1, esente = -1;
              // The case line starts with the two land incomes, which the routine takes last; the
              // three further amounts follow them in the file but go in ahead of them.
              CalcolaImponibileTerreniIAP(dominicale, agrario, esente, a[2], a[3], a[4], a[0], a[1]);
              return QList<double>{dominicale, agrario, esente};
          },
          0}},
    };
    return routine;
}

// Splits a semicolon-separated field and reads each number with a decimal point, whatever the
// locale. An unreadable or empty number fails the test but still adds a 0, so the later figures
// keep their positions.
QList<double> Numeri(QStringView Testo) {
    QList<double> numeri;
    for (QStringView n : Testo.split(u';')) {
        bool ok = false;
        numeri << n.toDouble(&ok);
        EXPECT_TRUE(ok) << n.toString().toStdString();
    }
    return numeri;
}

TEST(FormuleIrpef, TheLawsFiguresOfTheCaseFile) {
    const QString testo = QString::fromUtf8(LeggiFileTest(PercorsoDatiTest(QStringLiteral("computation/CasiFormuleIrpef.tsv"))));
    int casi = 0;
    // The lines and their fields are views into testo, which must stay alive and unchanged through
    // the loop.
    for (QStringView riga : QStringView(testo).split(u'\n', Qt::SkipEmptyParts)) {
        if (riga.startsWith(u'#'))
            continue;
        SCOPED_TRACE(riga.toString().toStdString());
        const QList<QStringView> campi = riga.split(u'\t');
        // The fields are the routine's name, its arguments, the expected results and the law they
        // come from.
        ASSERT_EQ(campi.size(), 4);
        ASSERT_FALSE(campi[3].trimmed().isEmpty()) << "every figure names its law";
        const auto routine = RoutineCasi().constFind(campi[0].toString());
        // Stops before an unknown name makes the loop dereference the end iterator.
        ASSERT_NE(routine, RoutineCasi().cend());
        const QList<double> attesi = Numeri(campi[2]);
        const QList<double> risultati = routine->Calcola(Numeri(campi[1]));
        // Must stop the test on a mismatch, because the loop below indexes both lists by the
        // length of attesi.
        ASSERT_EQ(risultati.size(), attesi.size());
        for (qsizetype i = 0; i < attesi.size(); ++i) {
            if (routine->Tolleranza == 0)
                EXPECT_EQ(risultati[i], attesi[i]) << "result " << i;
            else
                EXPECT_NEAR(risultati[i], attesi[i], routine->Tolleranza) << "result " << i;
        }
        ++casi;
    }
    // Keeps an emptied or truncated case file from passing with nothing compared.
    EXPECT_GE(casi, 50);
}

// The oracle's incomes: 0 to 120000 by 7 cents, then its random ones.
constexpr qint64 PassoCentesimi = 7;
constexpr qint64 MassimoCentesimi = 12000000;
// The digests are taken over blocks of this many incomes, so the size must agree with the
// oracle's; otherwise the digests differ even where the results are equal.
constexpr qsizetype RedditiPerBlocco = 10000;
const char* const CartellaOracolo = "/tests/data/computation/";

// The results at one income as the oracle writes them: the tax to the cent, the deductions of a
// whole year to four decimals, which they hold exactly.
QByteArray TestoRisultati(double R) {
    // Both calls inside the snprintf write these two, in an unspecified order. That does no harm
    // because neither is printed.
    double minimo = 0, base = 0;
    char testo[160];
    const int n = std::snprintf(testo, sizeof testo, "%.2f|%.4f|%.4f|%.4f|%.4f\n", CalcolaImpostaLorda(365, 365, R),
                                CalcolaDetrazioneLavoroDipendente(365, false, true, R, minimo, base),
                                CalcolaDetrazionePensioneGiorni(365, 70, minimo, R, base),
                                CalcolaDetrazionePensione(true, R), CalcolaDetrazioneAltriRedditi(true, R));
    // n is the length snprintf needed, not what it stored, so a line must stay shorter than the
    // buffer. The closing newline is part of the text that is hashed.
    return QByteArray(testo, n);
}

// Counts in whole cents and divides once, so no error builds up and each income is the double
// nearest to its decimal figure. As 7 and 100 share no factor, 100 steps in a row pass through
// every cent ending.
QList<double> RedditiScansione() {
    QList<double> redditi;
    for (qint64 c = 0; c <= MassimoCentesimi; c += PassoCentesimi)
        redditi << double(c) / 100;
    return redditi;
}

// The first incomes of the block whose results differ from the oracle's, as "income: ours / its".
QStringList DifferenzeBlocco(const QList<double>& Redditi, qsizetype Blocco) {
    // motivo starts with one empty string so that the oracle can write its reason into motivo[0]
    // and the list can be returned as the message.
    QStringList righe, motivo{QString()}, differenze;
    if (EseguiOracolo(QStringLiteral("OracoloFormuleIrpef.py"), {QString::number(Blocco)}, righe, motivo[0],
                      CartellaOracolo) != TEsitoOracolo::Eseguito)
        return motivo;
    for (qsizetype i = 0; i < righe.size() && differenze.size() < 10; ++i) {
        const qsizetype n = Blocco * RedditiPerBlocco + i;
        const QString nostro = QString::fromLatin1(TestoRisultati(Redditi.value(n))).trimmed();
        const QString suo = righe[i].section(u'\t', 1);
        // value() yields 0 past the end of the list, so the bounds check is what reports an oracle
        // line that has no income of ours.
        if (n >= Redditi.size() || nostro != suo)
            differenze << righe[i].section(u'\t', 0, 0) + QStringLiteral(": ") + nostro + QStringLiteral(" / ") + suo;
    }
    return differenze;
}

// Run without arguments, the oracle gives its random incomes and one SHA-256 digest per block, so
// the results themselves need not be passed over. A block is run again, line by line, only when
// its digest differs.
TEST(FormuleIrpef, EveryIncomeBy7CentsAndTenThousandRandomOnesEqualTheLawInExactDecimals) {
    QStringList righe;
    QString motivo;
    const TEsitoOracolo esito =
        EseguiOracolo(QStringLiteral("OracoloFormuleIrpef.py"), {}, righe, motivo, CartellaOracolo);
    // An oracle that cannot be had skips the test, while one that ran and failed is an error.
    if (esito == TEsitoOracolo::NonDisponibile)
        GTEST_SKIP() << motivo.toStdString();
    ASSERT_EQ(esito, TEsitoOracolo::Eseguito) << motivo.toStdString();

    QList<double> redditi = RedditiScansione();
    QList<QByteArray> impronte;
    // R lines carry an income in their second field, B lines a digest in their third. The order of
    // both matters: random incomes are appended after the scan, and a digest's position is its
    // block number.
    for (const QString& riga : righe) {
        const QStringList campi = riga.split(u'\t');
        if (campi.value(0) == u"R")
            redditi << campi.value(1).toDouble();
        else if (campi.value(0) == u"B")
            impronte << campi.value(2).toLatin1();
    }
    ASSERT_EQ(redditi.size(), RedditiScansione().size() + 10000);
    // Division rounded up, for a last block that is not full: 1714286 scanned incomes and 10000
    // random ones make 1724286, hence 173 blocks, the last of 4286.
    ASSERT_EQ(impronte.size(), (redditi.size() + RedditiPerBlocco - 1) / RedditiPerBlocco);
    int blocchiDiversi = 0;
    for (qsizetype b = 0; b < impronte.size(); ++b) {
        QCryptographicHash impronta(QCryptographicHash::Sha256);
        for (qsizetype i = b * RedditiPerBlocco; i < std::min(redditi.size(), (b + 1) * RedditiPerBlocco); ++i)
            impronta.addData(TestoRisultati(redditi[i]));
        if (impronta.result().toHex() != impronte[b]) {
            // Each differing block starts the oracle again, which is why the test gives up after
            // three.
            ADD_FAILURE() << "block " << b << ":\n" << DifferenzeBlocco(redditi, b).join(u'\n').toStdString();
            if (++blocchiDiversi == 3)
                return;
        }
    }
}

// The law's steps, where a deduction may jump between neighbouring incomes.
bool Gradino(double Prima, double Dopo, std::initializer_list<double> Gradini) {
    // An income equal to the step still lies below it: going from 25000.00 to 25000.07 crosses
    // 25000, going from 24999.93 to 25000.00 does not.
    for (const double g : Gradini)
        if (Prima <= g && Dopo > g)
            return true;
    return false;
}

TEST(FormuleIrpef, TheTaxRisesByItsRatesAndTheDeductionsMoveSmoothlyBetweenTheLawsSteps) {
    const QList<double> redditi = RedditiScansione();
    double minimo = 0, base = 0;
    const auto detrazioni = [&](double R) {
        // The order of these four must match that of gradini below, whose empty third list allows
        // CalcolaDetrazionePensione no jump at all.
        return std::array<double, 4>{CalcolaDetrazioneLavoroDipendente(365, false, true, R, minimo, base),
                                     CalcolaDetrazionePensioneGiorni(365, 70, minimo, R, base),
                                     CalcolaDetrazionePensione(true, R), CalcolaDetrazioneAltriRedditi(true, R)};
    };
    const std::initializer_list<double> gradini[] = {
        {15000, 25000, 35000}, {25000, 29000}, {}, {11000, 17000}};
    double impostaPrima = 0;
    std::array<double, 4> detrazioniPrima = detrazioni(0);
    int errori = 0;
    for (qsizetype i = 1; i < redditi.size() && errori < 20; ++i) {
        const double r = redditi[i];
        const double imposta = CalcolaImpostaLorda(365, 365, r);
        // The rate of the next euro, not of the last one: at exactly 28000 it is already 35 %.
        const double aliquota = r < 28000 ? 0.23 : r < 50000 ? 0.35 : 0.43;
        // True when the euro from r to r + 1 lies within one band. At 27999 it ends on the edge
        // and counts; at 27999.50 it would be taxed at two rates, so the rate check is left out.
        const bool nellaFascia = (r < 28000) == (r + 1 <= 28000) && (r < 50000) == (r + 1 <= 50000);
        const double perEuro = CalcolaImpostaLorda(365, 365, r + 1) - imposta;
        const std::array<double, 4> d = detrazioni(r);
        // The tax may not fall, nor pass the top rate on the whole income by more than half a
        // cent. The slope is allowed a cent because it is the difference of two taxes, each
        // rounded to the cent.
        bool ok = imposta >= impostaPrima && imposta <= 0.43 * r + 0.005 &&
                  (!nellaFascia || std::fabs(perEuro - aliquota) <= 0.0100001);
        // A deduction must not be negative, must be 0 above 50000, and may move by at most 0.2
        // between neighbouring incomes unless one of its own steps lies between them.
        for (size_t k = 0; k < d.size(); ++k)
            ok = ok && d[k] >= 0 && (r <= 50000 || d[k] == 0) &&
                 (std::fabs(d[k] - detrazioniPrima[k]) <= 0.2 || Gradino(redditi[i - 1], r, gradini[k]));
        if (!ok) {
            ++errori;
            ADD_FAILURE() << r << ": tax " << imposta << " after " << impostaPrima << ", " << perEuro
                          << " a euro; deductions " << d[0] << " " << d[1] << " " << d[2] << " " << d[3];
        }
        impostaPrima = imposta;
        detrazioniPrima = d;
    }
}

// Over D days a deduction is its whole-year value without the fixed addition, scaled by D / 365,
// plus the addition; the first bands scale the base and keep their minimum apart.
TEST(FormuleIrpef, ADeductionOverDaysIsTheYearsScaledWithTheAdditionWhole) {
    // The fixed seed repeats the same cases at each run, so a failure can be reproduced.
    std::mt19937_64 caso(20240101);
    // Gives incomes from 0.00001 to 60000, finer than a cent and reaching beyond 50000, where the
    // deductions end.
    std::uniform_int_distribution<qint64> centomillesimi(1, 6000000000);
    std::uniform_int_distribution<int> giorni(1, 365);
    for (int n = 0; n < 10000; ++n) {
        const double r = double(centomillesimi(caso)) / 100000;
        const int d = giorni(caso);
        SCOPED_TRACE(testing::Message() << r << " over " << d);
        double minimo = 0, base = 0;
        const double lavoro = CalcolaDetrazioneLavoroDipendente(d, false, true, r, minimo, base);
        const double lavoroAnno = CalcolaDetrazioneLavoroDipendente(365, false, true, r, minimo, base);
        // The addition is taken off before scaling and put back whole: a yearly 1065 over 73 days,
        // a fifth of the year, gives 1000 / 5 + 65 = 265.
        const double aggiuntaLavoro = r > 25000 && r <= 35000 ? 65 : 0;
        if (r > 15000)
            ASSERT_NEAR(lavoro, (lavoroAnno - aggiuntaLavoro) * d / 365 + aggiuntaLavoro, 1e-9);
        else {
            // Repeated because the whole-year call has overwritten base with its own value.
            CalcolaDetrazioneLavoroDipendente(d, false, true, r, minimo, base);
            ASSERT_NEAR(base, 1955.0 * d / 365, 1e-9);
            // The minimum of 690 is not scaled: 128 days give a base of 685.59 and so 690, 129
            // days give 690.95, which stands.
            ASSERT_EQ(lavoro, std::max(base, 690.0));
        }
        const double pensione = CalcolaDetrazionePensioneGiorni(d, 70, minimo, r, base);
        const double pensioneAnno = CalcolaDetrazionePensioneGiorni(365, 70, minimo, r, base);
        const double aggiuntaPensione = r > 25000 && r <= 29000 ? 50 : 0;
        if (r > 8500)
            ASSERT_NEAR(pensione, (pensioneAnno - aggiuntaPensione) * d / 365 + aggiuntaPensione, 1e-9);
        else {
            CalcolaDetrazionePensioneGiorni(d, 70, minimo, r, base);
            ASSERT_NEAR(base, 1955.0 * d / 365, 1e-9);
            // Here 713 is the floor: 133 days give a base of 712.37 and so 713, 134 days give
            // 717.73.
            ASSERT_EQ(pensione, std::max(base, 713.0));
        }
    }
}

TEST(FormuleIrpef, IAPLandIsSplitWholeAndItsExemptPartNeverPasses12500) {
    std::mt19937_64 caso(20240101);
    std::uniform_int_distribution<int> reddito(0, 40000);
    for (int n = 0; n < 10000; ++n) {
        // Land incomes come in whole euro.
        const double d = reddito(caso), a = reddito(caso);
        SCOPED_TRACE(testing::Message() << d << " " << a);
        double dominicale = -1, agrario = -1, esente = -1;
        CalcolaImponibileTerreniIAP(dominicale, agrario, esente, 0, 0, 0, d, a);
        ASSERT_NEAR(dominicale + agrario + esente, d + a, 1e-9);
        ASSERT_LE(esente, 12500);
        ASSERT_GE(dominicale, 0);
        ASSERT_GE(agrario, 0);
        // Only this part is required to be in whole euro; as the sum must still hold, whatever its
        // rounding moves has to land in the other two.
        ASSERT_EQ(dominicale, std::round(dominicale));
    }
}

TEST(FormuleIrpef, BadNumbersGiveZeroNeverNaN) {
    double minimo = -1, base = -1;
    for (const double r : {NaN, Infinito, -Infinito}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(CalcolaImpostaLorda(365, 365, r), 0);
        EXPECT_EQ(CalcolaDetrazioneLavoroDipendente(365, false, true, r, minimo, base), 0);
        // One comparison covers both outputs: on the first pass untouched values would add up to
        // -2, and a NaN in either would make the sum unequal to 0.
        EXPECT_EQ(minimo + base, 0);
        EXPECT_EQ(CalcolaDetrazionePensioneGiorni(365, 70, minimo, r, base), 0);
        EXPECT_EQ(minimo + base, 0);
        EXPECT_EQ(CalcolaDetrazionePensione(true, r), 0);
        EXPECT_EQ(CalcolaDetrazioneAltriRedditi(true, r), 0);
        double dominicale = -1, agrario = -1, esente = -1;
        // The amounts that are not finite count as 0, so the 6000 of the last argument remains,
        // below 12500 and therefore wholly exempt.
        CalcolaImponibileTerreniIAP(dominicale, agrario, esente, r, r, r, r, 6000);
        EXPECT_EQ(dominicale, 0);
        EXPECT_EQ(agrario, 0);
        EXPECT_EQ(esente, 6000);
    }
    // Negative days count as none.
    EXPECT_EQ(CalcolaImpostaLorda(-5, 365, 20000), 0);
    // 8000 lies in the first band, where 690 is otherwise the floor; with no days even the minimum
    // is not granted.
    EXPECT_EQ(CalcolaDetrazioneLavoroDipendente(-5, false, true, 8000, minimo, base), 0);
    EXPECT_EQ(minimo + base, 0);
    EXPECT_EQ(CalcolaDetrazionePensioneGiorni(-5, 70, minimo, 8000, base), 0);
    EXPECT_EQ(minimo + base, 0);
    // A negative income is no income: the first band.
    EXPECT_EQ(CalcolaDetrazioneLavoroDipendente(365, false, true, -100, minimo, base), 1955);
    EXPECT_EQ(CalcolaDetrazionePensioneGiorni(365, 70, minimo, -100, base), 1955);
}

TEST(FormuleIrpef, HugeIncomesStayExact) {
    // 14140 + 43 % of (1e12 - 50000).
    EXPECT_EQ(CalcolaImpostaLorda(365, 365, 1e12), 429999992640.0);
    double minimo = -1, base = -1;
    EXPECT_EQ(CalcolaDetrazioneLavoroDipendente(365, false, true, 1e12, minimo, base), 0);
    EXPECT_EQ(CalcolaDetrazionePensioneGiorni(365, 70, minimo, 1e12, base), 0);
    // 1e300 fits no integer type, so the routine must reach its 0 without converting such an
    // income to whole cents.
    EXPECT_EQ(CalcolaDetrazioneAltriRedditi(true, 1e300), 0);
}

// The larger minimum is compared with the sum of the bases. 713 exceeds 500 + 150, so it goes
// whole to the pension and employment gets 0; against 600 + 300 it does not, and each side keeps
// its base.
TEST(FormuleIrpef, TheLargerMinimumIsGrantedOnceAndOnlyWhenItBeatsBothBases) {
    struct TCaso {
        double MinimoLavoro, BaseLavoro, MinimoPensione, BasePensione;
        // Empty when no split is expected: a minimum that is zero, negative or NaN gives none.
        std::optional<TDetrazioniRipartite> Atteso;
    };
    const TCaso casi[] = {
        {690, 500, 713, 150, TDetrazioniRipartite{0, 713}},
        {690, 600, 713, 300, TDetrazioniRipartite{600, 300}},
        {1380, 500, 713, 150, TDetrazioniRipartite{1380, 0}},
        {713, 300, 713, 300, TDetrazioniRipartite{713, 0}}, // equal: the employment one
        {690, 400, 713, 313, TDetrazioniRipartite{400, 313}}, // the minimum only equals the bases
        {690, 500, 0, 150, std::nullopt},
        {0, 500, 713, 150, std::nullopt},
        {-690, 500, 713, 150, std::nullopt},
        {NaN, 500, 713, 150, std::nullopt},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.MinimoLavoro << " " << c.BaseLavoro << " " << c.MinimoPensione << " "
                                        << c.BasePensione);
        const auto r = RipartisciDetrazioneImporti(c.MinimoLavoro, c.BaseLavoro, c.MinimoPensione, c.BasePensione);
        // Must stop on a mismatch, since the block below reads c.Atteso after testing only r.
        ASSERT_EQ(r.has_value(), c.Atteso.has_value());
        if (r) {
            EXPECT_EQ(r->Lavoro, c.Atteso->Lavoro);
            EXPECT_EQ(r->Pensione, c.Atteso->Pensione);
        }
    }
}

} // namespace
