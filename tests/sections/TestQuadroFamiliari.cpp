// The dependants' month and deduction rules as plain values: the months a code gives, the spouse
// deduction by income band, a line's nominal amount and its share after the income coefficient,
// and the texts a user can type into months and shares; then the section's computation on stored
// elements, on both engines, beside a further return of the same person that stays untouched.

#include "sections/QuadroFamiliari.h"

#include "database/sessione/LibDB.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "program/Y317Servizi.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

namespace {

// The check letter of a code's first 15 characters, as the revenue agency computes it; "X" when
// one of them is neither a letter nor a digit.
QChar LetteraDiControllo(const QString& Quindici) {
    static const int Dispari[] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int somma = 0;
    for (int i = 0; i < Quindici.size(); ++i) {
        const QChar c = Quindici[i];
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z')))
            return u'X';
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - u'A';
        somma += i % 2 == 0 ? Dispari[v] : v;
    }
    return QChar(u'A' + somma % 26);
}

// A valid code with the given characters 7 to 9 (year and month of birth).
QString Codice(const char* Nascita) {
    const QString quindici = QStringLiteral("RSSMRA") + QLatin1String(Nascita) + QStringLiteral("10A562");
    return quindici + LetteraDiControllo(quindici);
}

} // namespace

// Months over 21 and months from birth, for the tax year 2024 of the 2025 return: the year and
// month of the code, homocode letters read as the digits they replace, anything unreadable "0".
TEST(QuadroFamiliari, MonthsFromTheCode) {
    struct TCaso {
        QString Codice;
        const char* Oltre21;
        const char* DallaNascita;
    };
    const TCaso casi[] = {
        {Codice("03C"), "10", "12"},                   // 21 in March 2024
        {Codice("03A"), "12", "12"},                   // 21 in January
        {Codice("04A"), "0", "12"},                    // not yet 21
        {Codice("85A"), "12", "12"},                   // born in 1985
        {Codice("03C").left(15), "0", "0"},            // 15 characters
        {Codice("24R"), "0", "03"},                    // born October 2024
        {Codice("24T"), "0", "01"},                    // born December 2024
        {Codice("0PC"), "10", "12"},                   // homocode of "03C"
        {Codice("NQR"), "0", "03"},                    // homocode of "24R"
        {Codice("03Z"), "12", "12"},                   // no month letter: the whole year
        {Codice("A\"B"), "0", "12"},                   // not a year
        {Codice("03C") + QStringLiteral("XXXXXXXXXXXXXX"), "0", "0"}, // 30 characters
    };
    for (const TCaso& c : casi) {
        EXPECT_EQ(CalcolaMesiOltre21Anni(c.Codice), QLatin1String(c.Oltre21)) << c.Codice.toStdString();
        EXPECT_EQ(CalcolaMesiDallaNascita(c.Codice), QLatin1String(c.DallaNascita)) << c.Codice.toStdString();
    }
}

// The spouse deduction across the income bands and months, the whole amount of the middle bands
// not in proportion to the months; no income, a negative one or months outside the year give 0.
TEST(QuadroFamiliari, SpouseDeductionByIncomeAndMonths) {
    struct TCaso {
        int Mesi;
        double Reddito;
        double Detrazione;
    };
    const TCaso casi[] = {
        {12, 29100, 700},     {6, 29100, 355},   {12, 10000, 726.663}, {12, 60000, 345},
        {12, 15000, 690},     {12, 40000, 690},  {12, 34800, 720},     {12, 80000, 0},
        {12, 80001, 0},       {12, 0, 0},        {12, -5, 0},          {12, 1e9, 0},
        {0, 20000, 0},        {13, 20000, 0},    {-5, 20000, 0},
        // The added amounts' bands: each from just above its lower end up to its upper end.
        {12, 29000, 690},     {12, 35000, 720},  {12, 35200, 700},     {12, 35300, 690},
    };
    for (const TCaso& c : casi)
        EXPECT_NEAR(CalcolaDetrazioneConiuge(c.Mesi, c.Reddito), c.Detrazione, 1e-9)
            << c.Mesi << " mesi, reddito " << c.Reddito;
}

// A line's nominal amount and its share: children by their months over 21 and share with the cut
// coefficient of the number of children over 21, code "C" taking the larger of the child's and
// the spouse's deduction; other dependants by months and share with their rounded coefficient.
TEST(QuadroFamiliari, DependantLineNominalAndShare) {
    struct TCaso {
        TRigoFamiliare Rigo;
        double Reddito;
        int FigliMag21;
        TDetrazioneRigo Atteso;
    };
    const TCaso casi[] = {
        {{QStringLiteral("F"), 12, 12, false, 100}, 50000, 2, {950, 518.13, 0}},   // q 0.5454, cut
        {{QStringLiteral("D"), 12, 6, false, 50}, 95000 - 95000 * 0.25, 1, {237.5, 59.375, 0}},
        {{QStringLiteral("F"), 12, 12, false, 0}, 50000, 1, {0, 0, 0}},            // share 0
        {{QStringLiteral("F"), 12, 12, true, 0}, 34800, 1, {950, 720, 0}},         // spouse's larger
        {{QStringLiteral("F"), 12, 12, true, 0}, 60000, 1, {950, 950 * 0.3684, 0}}, // child's larger
        {{QStringLiteral("F"), 12, 12, false, 100}, 50000, 0, {950, 0, 0}},        // none over 21
        {{QStringLiteral("A"), 12, 0, false, 50}, 40000, 0, {375, 0, 187.5}},      // q 0.5
        {{QStringLiteral("A"), 12, 0, false, 100}, 10000, 0, {750, 0, 656.25}},    // q 0.875
        {{QStringLiteral("A"), 12, 0, false, 100}, 33333, 0, {750, 0, 437.475}},   // q 0.5833375, rounded
        {{QStringLiteral("A"), 6, 0, false, 16.5}, 30000, 0, {61.875, 0, 61.875 * 0.625}},
        {{QStringLiteral("F"), 12, 12, false, 100}, 0, 1, {950, 0, 0}},            // no income
        {{QStringLiteral("F"), 12, 12, true, 0}, 0, 1, {950, 0, 0}},
        {{QStringLiteral("A"), 12, 0, false, 100}, 0, 0, {750, 0, 0}},
        {{QStringLiteral("F"), 12, 12, false, 100}, -5, 1, {950, 0, 0}},           // negative income
        {{QStringLiteral("A"), 12, 0, false, 100}, -5, 0, {750, 0, 0}},
        {{QStringLiteral("F"), 12, 12, false, 100}, 1e9, 1, {950, 0, 0}},
        {{QStringLiteral("A"), 12, 0, false, 100}, 1e9, 0, {750, 0, 0}},
        {{QStringLiteral("A"), 13, 0, false, 100}, 10000, 0, {0, 0, 0}},           // months 13
        {{QStringLiteral("F"), 12, -5, false, 100}, 10000, 1, {0, 0, 0}},
        {{QStringLiteral("A"), 12, 0, false, -5}, 10000, 0, {0, 0, 0}},            // shares out of range
        {{QStringLiteral("A"), 12, 0, false, 1e9}, 10000, 0, {0, 0, 0}},
        {{QStringLiteral("X"), 12, 12, true, 100}, 20000, 1, {0, 0, 0}},           // unknown relation
    };
    for (const TCaso& c : casi) {
        const TDetrazioneRigo d = CalcolaDetrazioneFamiliare(c.Rigo, c.Reddito, c.FigliMag21);
        const std::string caso = c.Rigo.Relazione.toStdString() + " reddito " + std::to_string(c.Reddito);
        EXPECT_NEAR(d.Nominale, c.Atteso.Nominale, 1e-9) << caso;
        EXPECT_NEAR(d.Figli, c.Atteso.Figli, 1e-9) << caso;
        EXPECT_NEAR(d.Altri, c.Atteso.Altri, 1e-9) << caso;
    }
}

// Months and shares as typed: only "0"/"00" to "12" and 0 to 100 (either decimal sign) are read.
TEST(QuadroFamiliari, MonthsAndSharesAsTyped) {
    EXPECT_EQ(LeggiMesi(u"").value_or(-1), 0);
    EXPECT_EQ(LeggiMesi(u"0").value_or(-1), 0);
    EXPECT_EQ(LeggiMesi(u"06").value_or(-1), 6);
    EXPECT_EQ(LeggiMesi(u"12").value_or(-1), 12);
    for (QStringView t : {u"13", u"abc", u"-5", u"1e9", u"012", u"+3", u"٣"})
        EXPECT_FALSE(LeggiMesi(t).has_value()) << t.toString().toStdString();
    EXPECT_EQ(LeggiPercentuale(u"").value_or(-1), 0.0);
    EXPECT_EQ(LeggiPercentuale(u"0,0").value_or(-1), 0.0);
    EXPECT_EQ(LeggiPercentuale(u"16,5").value_or(-1), 16.5);
    EXPECT_EQ(LeggiPercentuale(u"100").value_or(-1), 100.0);
    for (QStringView t : {u"abc", u"-5", u"1e9", u"100,01", u"nan", u"inf"})
        EXPECT_FALSE(LeggiPercentuale(t).has_value()) << t.toString().toStdString();
}

// The children counts over elements: each code once however many lines or elements name it, the
// lines without a code counted only among those over 21, other dependants never.
TEST(QuadroFamiliari, ChildrenCountsOverEveryElement) {
    const auto rigo = [](const char* Relazione, QString CodFisc, const char* MesiMag21) {
        TRigoElemento r;
        r.Relazione = QLatin1String(Relazione);
        r.CodFisc = std::move(CodFisc);
        r.Mesi = QStringLiteral("12");
        r.MesiMag21 = QLatin1String(MesiMag21);
        return r;
    };
    TElementoFamiliari primo, secondo;
    primo.Righi = {rigo("F", Codice("03A"), "12"), rigo("D", Codice("10A"), ""), rigo("A", Codice("60A"), "12"), {}};
    secondo.Righi = {rigo("F", Codice("03A"), "12"), rigo("F", QString(), "06"), rigo("F", QString(), "0"),
                     rigo("F", Codice("12A"), "")};
    const TConteggioFigli n = ContaFigli({primo, secondo});
    EXPECT_EQ(n.Figli, 3);      // 03A, 10A, 12A
    EXPECT_EQ(n.FigliMag21, 2); // 03A once, one line without a code
    EXPECT_EQ(ContaFigli({}).Figli, 0);
}

class TestQuadroFamiliari : public TQuadriTest {
protected:
    // The stored columns of the return's elements, in element order.
    QStringList Elementi(const QString& Key1, const QStringList& Colonne) {
        return RigheQuery(SQLSelect(Colonne) + SQLFrom(Tabella(IdResFamiliari)) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)) +
                          SQLOrderBy({QStringLiteral("key2")}));
    }
    // The same element stored for the return and for the person's further return.
    void InserisciElemento(const TValori& Valori) {
        for (const QString& key1 : {Reale, Estesa})
            ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, key1, Valori));
    }
    // The stored input columns of the return's elements.
    QStringList Tutto(const QString& Key1) {
        QStringList colonne = {"key2", "gd001001", "gd001004", "gd001005", "nfigli", "nfigliaff"};
        for (const char* rigo : {"2", "3", "4", "5"})
            for (const char* colonna : {"001", "004", "005", "a07", "b07", "008", "010"})
                colonne << QStringLiteral("gd00") + QLatin1String(rigo) + QLatin1String(colonna);
        return Elementi(Key1, colonne);
    }
    // Opens the mask on the return's first element, sets the fields as given and saves: whether
    // the save went through. Aperto: the return's rows once the mask had opened.
    bool Salva(const QList<std::pair<int, QString>>& Campi, QStringList* Aperto = nullptr) {
        bool salvato = false;
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
            if (Aperto)
                *Aperto = Tutto(Reale);
            for (const auto& [idMask, valore] : Campi)
                SetMaskString(idMask, valore);
            salvato = F.SalvaMaschera(false, true);
        });
        EXPECT_TRUE(ApriMascheraFamiliari()) << MessaggiMostrati();
        return salvato;
    }
    void SvuotaReale() {
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResFamiliari) + " where key1 = " + Letterale(Reale)));
    }
};

namespace {

// A first child born in 2010, dependent all year at 100 %, and the number of children.
const QList<std::pair<int, QString>> PrimoFiglio = {{106, "F"}, {107, Codice("10A")}, {108, "12"}, {109, "100"}, {135, "1"}};

QList<std::pair<int, QString>> Piu(QList<std::pair<int, QString>> Base, const QList<std::pair<int, QString>>& Altri) {
    return Base << Altri;
}

} // namespace

// The checks of a save, one case each on an empty return: the errors refuse it (the element
// stays as the mask opened it) and name the fault, the warnings are shown and the element stored. The further return's
// element stays as it was.
TEST_P(TestQuadroFamiliari, TheChecksBeforeSaveRefuseOnlyErrors) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, Estesa, {{"key2", "1"}, {"gd002001", "F"}, {"gd002004", Codice("11A")},
                                                                    {"gd002005", "12"}, {"gd002a07", "100"}}));
    const QStringList estesa = Tutto(Estesa);
    struct TCaso {
        const char* Nome;
        QList<std::pair<int, QString>> Campi;
        bool Salvato;
        QString Messaggio;
    };
    const QString altroFamiliare = Codice("50A");
    const TCaso casi[] = {
        {"altro familiare al 40 %", Piu(PrimoFiglio, {{113, "A"}, {114, altroFamiliare}, {115, "12"}, {116, "40"}}), false,
         "Percentuale errata per altro familiare. Nel caso in cui il familiare è a carico fra più persone, la percentuale "
         "deve essere uguale tra i soggetti che ne hanno diritto."},
        {"altro familiare al 16,5 %", Piu(PrimoFiglio, {{113, "A"}, {114, altroFamiliare}, {115, "12"}, {116, "16,5"}}), true, {}},
        {"altro familiare senza codice", Piu(PrimoFiglio, {{113, "A"}, {115, "12"}, {116, "50"}}), false,
         "Altri familiari a carico: Codice fiscale e/o percentuali assenti."},
        {"coniuge senza codice", {{103, "X"}, {105, "12"}}, false, "Casella coniuge barrata e codice fiscale assente."},
        // A code the registry card refuses (wrong check letter) is refused here too, naming its line.
        {"coniuge con codice errato", {{103, "X"}, {104, "BNCNNA77L62A944X"}, {105, "12"}}, false,
         "Rigo 1 (coniuge): Codice fiscale errato (BNCNNA77L62A944X)"},
        {"primo figlio con codice errato", Piu(PrimoFiglio, {{107, "BNCNNA77L62A944X"}}), false,
         "Rigo 2: Codice fiscale errato (BNCNNA77L62A944X)"},
        {"altro familiare con codice errato", Piu(PrimoFiglio, {{113, "A"}, {114, "BNCNNA77L62A944X"}, {115, "12"}, {116, "50"}}),
         false, "Rigo 3: Codice fiscale errato (BNCNNA77L62A944X)"},
        {"codice del dichiarante", Piu(PrimoFiglio, {{113, "A"}, {114, Reale}, {115, "12"}, {116, "50"}}), false,
         "Presenza di un familiare a carico con codice fiscale uguale a quello del dichiarante."},
        {"figlio senza primo figlio", {{113, "F"}, {114, Codice("10A")}, {115, "12"}, {116, "100"}, {135, "1"}}, false,
         "Indicato figlio a carico senza indicazione di primo figlio."},
        {"numero dei figli assente", Piu(PrimoFiglio, {{135, "0"}}), false, "Non è stato indicato il numero dei figli."},
        {"mesi 13", Piu(PrimoFiglio, {{108, "13"}}), false, "Mesi a carico assenti o colonna 10 maggiore di colonna 5."},
        {"oltre 21 più dei mesi", Piu(PrimoFiglio, {{107, Codice("00A")}, {108, "06"}, {112, "12"}}), false,
         "Mesi a carico assenti o colonna 10 maggiore di colonna 5."},
        {"figlio più vecchio non al primo rigo",
         Piu(PrimoFiglio, {{113, "F"}, {114, Codice("05A")}, {115, "12"}, {116, "100"}, {135, "2"}}), true,
         "È presente un figlio più vecchio di quello indicato nel rigo per il primo figlio."},
        {"mesi oltre 21 non coerenti", Piu(PrimoFiglio, {{112, "12"}}), true,
         "Rigo 2 : Mesi a carico 21 anni non coerenti rispetto a quanto previsto dal codice fiscale inserito."},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(SvuotaReale());
        RisponditoreTest().Azzera();
        QStringList aperto;
        EXPECT_EQ(Salva(c.Campi, &aperto), c.Salvato) << MessaggiMostrati();
        EXPECT_EQ(Tutto(Reale) == aperto, !c.Salvato) << MessaggiMostrati();
        if (!c.Messaggio.isEmpty())
            EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << MessaggiMostrati();
        else
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
    EXPECT_EQ(Tutto(Estesa), estesa);
}

// The first child's months and lines over every element of the return: 12 months on the mask and
// 6 in the stored element 2 are too many; code "C" on one of two first children's lines too.
TEST_P(TestQuadroFamiliari, TheFirstChildIsCheckedAcrossElements) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, Reale, {{"key2", "2"}, {"gd002001", "F"}, {"gd002004", Codice("10A")},
                                                                   {"gd002005", "06"}, {"gd002a07", "100"}}));
    const QStringList prima = Tutto(Reale);
    EXPECT_FALSE(Salva(PrimoFiglio));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Primo figlio (F1) con mesi a carico maggiore di 12."))) << MessaggiMostrati();
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Salva(Piu(PrimoFiglio, {{108, "06"}, {109, "0"}, {110, "C"}})));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Indicati più di un rigo primo figlio (F1) tra cui uno con detrazione a 'C'.")))
        << MessaggiMostrati();
    EXPECT_EQ(Tutto(Reale), prima);
}

// After the save, inside its transaction: foster children that the children without a code
// cannot explain roll the save back, on both engines, leaving the stored element as it was;
// a number they explain is stored.
TEST_P(TestQuadroFamiliari, IncoherentFosterChildrenRollTheSaveBack) {
    ASSERT_NO_FATAL_FAILURE(InserisciElemento({{"key2", "1"}, {"gd001001", "X"}, {"gd001004", Codice("50A")}, {"gd001005", "12"}}));
    const QStringList prima = Tutto(Reale);
    const QStringList estesa = Tutto(Estesa);
    const QList<std::pair<int, QString>> senzaCodice = {{106, "F"}, {108, "12"}, {109, "100"}, {113, "F"},
                                                         {115, "06"}, {116, "100"}, {135, "5"}};
    EXPECT_FALSE(Salva(Piu(senzaCodice, {{136, "5"}})));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Numero figli in affido incoerente con figli senza codice fiscale")))
        << MessaggiMostrati();
    EXPECT_EQ(Tutto(Reale), prima);
    RisponditoreTest().Azzera();
    EXPECT_TRUE(Salva(Piu(senzaCodice, {{136, "1"}}))) << MessaggiMostrati();
    EXPECT_EQ(Elementi(Reale, {"nfigliaff", "gd003005"}), QStringList{"1|06"});
    EXPECT_EQ(Tutto(Estesa), estesa);
}

// The same child claimed in full by two returns of the archive is pointed out with both returns;
// shared half and half it is not. A hostile code is only a value.
TEST_P(TestQuadroFamiliari, TheWeightedMonthsAcrossTheArchiveNameEveryReturn) {
    const QString altro = QStringLiteral("BNCLRA70A41F205X");
    const QString figlio = Codice("10A");
    struct TCaso {
        const char* Quota;
        bool Messaggio;
    };
    for (const TCaso& c : {TCaso{"100", true}, TCaso{"50", false}}) {
        SCOPED_TRACE(c.Quota);
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResFamiliari)));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, altro, {{"key2", "1"}, {"gd002001", "F"}, {"gd002004", figlio},
                                                                       {"gd002005", "12"}, {"gd002a07", c.Quota}}));
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Salva({{106, "F"}, {107, figlio}, {108, "12"}, {109, QLatin1String(c.Quota)}, {135, "1"}}))
            << MessaggiMostrati();
        const QString a = QStringLiteral("\r\n");
        const QString messaggio = "Attenzione" + a + a + "La media ponderata dei mesi a carico di: " + a + figlio + a +
                                  "su tutte le dichiarazioni presenti " + a + "in archivio supera i 12 mesi. " + a +
                                  "Verificare il prospetto dei familiari delle seguenti dichiarazioni: " + a + a + altro + a + Reale;
        EXPECT_EQ(DialogoMostrato(messaggio), c.Messaggio) << MessaggiMostrati();
    }
    // The code columns are indexed as the definition asks, so that no read takes the whole table.
    for (const char* colonna : {"gd002004", "gd003004", "gd004004", "gd005004"}) {
        const QString indice = Tabella(IdResFamiliari) + u'_' + QLatin1String(colonna);
        const QString catalogo = IsPostgreSQL() ? QStringLiteral("pg_indexes where indexname")
                                                : QStringLiteral("sqlite_master where type = \"index\" and name");
        EXPECT_EQ(RigheQuery("select count(*) from " + catalogo + " = " + Letterale(indice)),
                  QStringList{"1"})
            << colonna;
    }
    const std::optional<TMediaPonderata> m = LeggiMediaPonderata(QStringLiteral("A\"B' or 1=1"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->Mesi, 0);
    EXPECT_TRUE(m->Dichiarazioni.isEmpty());
}

// The reference income taken again from RN (the advance payments' record while its flag is set)
// and RS: RN1 col. 5 plus RS's ordinary income less its deducted part less RN2; the children
// counted from every element. No RN row keeps the income; the further return never reads the
// plain return's RN row.
TEST_P(TestQuadroFamiliari, TheRecomputeTakesTheIncomeFromRN) {
    ASSERT_NO_FATAL_FAILURE(InserisciElemento({{"key2", "1"}, {"gd001001", "X"}, {"gd001004", Codice("50A")},
                                               {"gd001005", "12"}, {"gd002001", "F"}, {"gd002004", Codice("03A")},
                                               {"gd002005", "12"}, {"gd002a07", "100"}, {"gd002010", "12"},
                                               {"redd_rif", "12345"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(19, Reale, {{"n1_1_12", "90000"}, {"n2", "0"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(20, Reale, {{"n1_1_12", "30000"}, {"n2", "1000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(34, Reale, {{"key2", "1"}, {"rs03710_12", "500"}, {"rs037022_23", "200"}}));
    FlagRNAcconti = true;
    EXPECT_TRUE(RicalcolaMascheraFamiliari()) << MessaggiMostrati();
    FlagRNAcconti = false;
    EXPECT_EQ(Elementi(Reale, {"redd_rif", "nfigli", "nfigli21", "dconiuge"}), QStringList{"29300|1|1|710"});
    Dichiarazione(Estesa);
    EXPECT_TRUE(RicalcolaMascheraFamiliari()) << MessaggiMostrati();
    EXPECT_EQ(Elementi(Estesa, {"redd_rif", "nfigli", "nfigli21"}), QStringList{"12345|1|1"});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// RN that cannot be read: the error is shown and the elements keep their income and deductions.
TEST_P(TestQuadroFamiliari, AFailedReadOfRNLeavesTheDeductionsAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(InserisciElemento({{"key2", "1"}, {"gd001001", "X"}, {"gd001004", Codice("50A")},
                                               {"gd001005", "12"}, {"redd_rif", "12345"}, {"dconiuge", "1"}}));
    const QStringList colonne = {"redd_rif", "dconiuge"};
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(19)));
    RicalcolaMascheraFamiliari();
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(Elementi(Reale, colonne), QStringList{"12345|1"});
}

// The field handler: a line's fields stay read-only until its relation is typed, emptying the
// relation empties the line, a code of a child born in the return's year is refused, the spouse's
// fields follow the spouse box, the reference income is typed only on the first element.
TEST_P(TestQuadroFamiliari, TheFieldsFollowTheirLinesRelation) {
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(114, QString()));
        EXPECT_TRUE(GetMaskObj(114)->ReadOnly());
        ASSERT_TRUE(V.Digita(113, QStringLiteral("F")));
        V.Esci();
        ASSERT_TRUE(V.Digita(114, Codice("25A")));
        V.Esci();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Anno di nascita uguale all'anno solare"))) << MessaggiMostrati();
        ASSERT_TRUE(V.Digita(114, Codice("10A")));
        V.Esci();
        EXPECT_EQ(GetMaskString(IdMaskNumeroFigli), QStringLiteral("1"));
        ASSERT_TRUE(V.Digita(113, QString()));
        V.Esci();
        EXPECT_EQ(GetMaskString(114), QString());
        EXPECT_EQ(GetMaskString(IdMaskNumeroFigli), QStringLiteral("0"));
        ASSERT_TRUE(V.Digita(103, QStringLiteral("X")));
        V.Esci();
        SetMaskString(104, Codice("50A"));
        ASSERT_TRUE(V.Digita(103, QString()));
        V.Esci();
        EXPECT_EQ(GetMaskString(104), QString());
        ASSERT_TRUE(V.Digita(IdMaskReddito, QStringLiteral("100")));
        EXPECT_FALSE(GetMaskObj(IdMaskReddito)->ReadOnly());
    });
    EXPECT_TRUE(ApriMascheraFamiliari()) << MessaggiMostrati();
}

// A spouse's code of the taxpayer's own sex is pointed out when the field is left; one of the other
// sex is not.
TEST_P(TestQuadroFamiliari, ASpouseOfTheSameSexIsPointedOut) {
    ASSERT_TRUE(EseguiSQL("delete from " + TabellaScheda));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}, {"sesso", "M"}}));
    const QString messaggio = QStringLiteral("Codice fiscale del coniuge e del dichiarante con lo stesso sesso.");
    TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(103, QStringLiteral("X")));
        V.Esci();
        ASSERT_TRUE(V.Digita(104, QStringLiteral("BNCLRA70A50F205G")));
        V.Esci();
        EXPECT_FALSE(DialogoMostrato(messaggio)) << MessaggiMostrati();
        ASSERT_TRUE(V.Digita(104, QStringLiteral("BNCGNN70A10F205W")));
        V.Esci();
        EXPECT_TRUE(DialogoMostrato(messaggio)) << MessaggiMostrati();
    });
    EXPECT_TRUE(ApriMascheraFamiliari()) << MessaggiMostrati();
}

// The year transfer reaches the months over 21 through the program's routine table.
TEST_P(TestQuadroFamiliari, TheYearTransferReadsTheMonthsOver21) {
    RegistraServiziQuadri();
    QString mesi;
    EXPECT_TRUE(ServiziProgramma().CalcolaMesiOltre21Anni(Codice("03C"), mesi));
    EXPECT_EQ(mesi, QStringLiteral("10"));
    RipristinaServiziProgramma();
}

// The recompute of stored elements: the spouse by the reference income (the stored amount in
// cents), a child born in the tax year limited to its months since birth, a child over 21 with
// the cut coefficient of the two children over 21 that the elements hold, another dependant by
// months and share, the spouse line of a further element cleared; the further return of the
// person keeps its rows as they were.
TEST_P(TestQuadroFamiliari, TheRecomputeStoresTheDeductionsOfEveryElement) {
    ASSERT_NO_FATAL_FAILURE(InserisciElemento({{"key2", "1"}, {"gd001001", "X"}, {"gd001005", "12"},
                                               {"gd002001", "F"}, {"gd002004", Codice("24R")},
                                               {"gd002005", "12"}, {"gd002a07", "100"},
                                               {"redd_rif", "10000"}, {"nfigli21", "0"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciElemento({{"key2", "2"}, {"gd001001", "X"}, {"gd001005", "12"},
                                               {"gd002001", "F"}, {"gd002004", Codice("03A")},
                                               {"gd002005", "12"}, {"gd002a07", "100"}, {"gd002010", "12"},
                                               {"gd003001", "A"}, {"gd003004", Codice("60A")},
                                               {"gd003005", "12"}, {"gd003a07", "100"},
                                               {"gd004001", "F"}, {"gd004004", Codice("02A")},
                                               {"gd004005", "12"}, {"gd004a07", "0"}, {"gd004010", "12"},
                                               {"redd_rif", "50000"}}));
    const QStringList colonne = {"gd001001", "gd001005", "gd002005", "det_r2", "det_r3", "dconiuge", "dfigli", "dfamiliari"};
    const QStringList prima = Elementi(Estesa, colonne);
    EXPECT_TRUE(RicalcolaMascheraFamiliari()) << MessaggiMostrati();
    EXPECT_EQ(Elementi(Reale, colonne),
              (QStringList{"X|12|03|0|0|726,66|0|0", "||12|950|750|0|518,13|281,25"}));
    EXPECT_EQ(Elementi(Estesa, colonne), prima);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The program's entry opens the shipped layout on the return's first element, computed on load,
// without a message; the copy button stays off (an element holds the one spouse line).
TEST_P(TestQuadroFamiliari, TheProgramsEntryOpensTheComputedMask) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, {{"key2", "1"}, {"gd001001", "X"}, {"gd001005", "6"},
                                                           {"redd_rif", "29100"}}));
    RegistraServiziQuadri();
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskFloat(IdMaskDetrazioneConiuge), 355);
        EXPECT_FALSE(IsBottoneAbilitato(7));
    });
    EXPECT_TRUE(ServiziProgramma().ApriMascheraFamiliari()) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    RipristinaServiziProgramma();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroFamiliari);
