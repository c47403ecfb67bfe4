// The questions asked of the current return, on both engines. Every case runs on a person's
// first return and on a further return of the same person ("…_2") side by side: each must read
// its own frontispiece and rows, and both the person's one registry card.

#include "taxpayers/LibDatiDichiarante.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "masks/LibMaskFormCampi.h"
#include "tests/support/AnagraficaTest.h"

#include <limits>

namespace {

// The two codes differ by the suffix alone, so a query that matched by prefix instead of the whole
// key would mix the rows of both returns.
const QString Reale = QStringLiteral("RSSMRA45C12F205C");
const QString Seconda = QStringLiteral("RSSMRA45C12F205C_2");

} // namespace

class TestLibDatiDichiarante : public TAnagraficaTest {
protected:
    // The person's code is the same for both returns and is set again before each case, since
    // PrgConf is global and one case below changes it. Which return is current is left to each
    // case, through Dichiarazione.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        PrgConf.CurrDich.CodFiscReale = Reale;
    }
    // Makes the return current: the person's first one or the further one.
    static void Dichiarazione(const QString& Codice) { PrgConf.CurrDich.CodFiscEsteso = Codice; }
};

TEST_P(TestLibDatiDichiarante, AFrontispieceFlagIsReadFromTheReturnsOwnRow) {
    // The two rows are ticked the opposite way: RW is read from key11 and AC from key13, so
    // reading the other return's row would reverse the answers below.
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Reale, {{"key11", ""}, {"key13", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Seconda, {{"key11", "X"}}));

    Dichiarazione(Reale);
    // The empty last argument means the current return. The second argument asks for the warning
    // when the box is not ticked; with false the answer is given silently.
    EXPECT_FALSE(CheckFlagFrontespizio(ffRW, true, {}));
    // The count is asserted fatally because front() on an empty container is undefined.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo,
              QStringLiteral("Casella \"RW\" non barrata nel frontespizio\r\n\r\n"
                             "Verificare la sezione \"Tipo dichiarazione\""));
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Icona, TIconaDialogo::Avviso);
    EXPECT_TRUE(CheckFlagFrontespizio(ffAC, true, {}));

    Dichiarazione(Seconda);
    RisponditoreTest().Azzera();
    EXPECT_TRUE(CheckFlagFrontespizio(ffRW, true, {}));
    EXPECT_FALSE(CheckFlagFrontespizio(ffAC, false, {}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    // A code given explicitly; a return without a frontispiece row; flags without a column.
    EXPECT_FALSE(CheckFlagFrontespizio(ffRW, false, Reale));
    EXPECT_FALSE(CheckFlagFrontespizio(ffVO, true, QStringLiteral("VRDLGU80A01H501X")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Casella \"VO\" non barrata nel frontespizio")));
    EXPECT_FALSE(CheckFlagFrontespizio(3, false, {}));
    EXPECT_FALSE(CheckFlagFrontespizio(8, false, {}));
}

TEST_P(TestLibDatiDichiarante, WithBothISAAndParametersTickedOnlyISACounts) {
    // key14 holds the ISA box and key15 the parameters box. The first return has both ticked, the
    // second just the parameters, and the third code in the list has no row at all.
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Reale, {{"key14", "X"}, {"key15", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Seconda, {{"key15", "X"}}));
    const struct {
        QString Codice;
        bool ISA, Parametri;
    } casi[] = {{Reale, true, false}, {Seconda, false, true}, {QStringLiteral("VRDLGU80A01H501X"), false, false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Codice.toStdString());
        Dichiarazione(c.Codice);
        RisponditoreTest().Azzera();
        // Both outputs start at the opposite of what is expected, so a function that failed to
        // write one of them would be caught.
        bool isa = !c.ISA, parametri = !c.Parametri;
        // The first argument matches no return, yet the answers follow the current one.
        CosaHoBarratoParametriOStudiFRD(QStringLiteral("ignorato"), isa, parametri);
        EXPECT_EQ(isa, c.ISA);
        EXPECT_EQ(parametri, c.Parametri);
        EXPECT_EQ(BarratoParametriOStudiFRD({}), c.ISA || c.Parametri);
        // Starting from 7 shows that the output is really set to zero and not just left alone.
        double valore = 7;
        EXPECT_EQ(CalcolaValoreDaISA(1, {}, QStringLiteral("re001001"), valore), 0.0);
        EXPECT_EQ(valore, 0.0);
        // The message is due when neither box is ticked. A return with parameters alone gets the
        // zero without it, so the dialogs are cleared at every round.
        EXPECT_EQ(DialogoMostrato(QStringLiteral("Non è stata barrata la casella \"ISA\" nel frontespizio")),
                  !c.ISA && !c.Parametri);
    }
}

TEST_P(TestLibDatiDichiarante, SumsAndValuesAreTheReturnsOwn) {
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("quadro_prova"),
                                   {{QStringLiteral("key1"), tcText, 20},
                                    {QStringLiteral("key2"), tcInteger, 0},
                                    {QStringLiteral("importo"), tcFloat, 0},
                                    {QStringLiteral("nota"), tcText, 10}}));
    // Amounts are written with a decimal comma. The first return sums 10.25 and 20 to 30.25; with
    // the second return's 100 mixed in it would be 130.25.
    for (const TValori& r : QList<TValori>{{{"key1", Reale}, {"key2", "1"}, {"importo", "10,25"}, {"nota", "PRIMA"}},
                                           {{"key1", Reale}, {"key2", "2"}, {"importo", "20"}, {"nota", "SECONDA"}},
                                           {{"key1", Seconda}, {"key2", "1"}, {"importo", "100"}, {"nota", "ALTRA"}}})
        ASSERT_NO_FATAL_FAILURE(Inserisci(QStringLiteral("quadro_prova"), r));
    QString valore;
    Dichiarazione(Reale);
    EXPECT_DOUBLE_EQ(GetSommaCampoDichiarante(QStringLiteral("quadro_prova"), QStringLiteral("importo")), 30.25);
    Dichiarazione(Seconda);
    EXPECT_DOUBLE_EQ(GetSommaCampoDichiarante(QStringLiteral("quadro_prova"), QStringLiteral("importo")), 100);
    GetValoreCampoDichiarante(QStringLiteral("quadro_prova"), QStringLiteral("nota"), valore);
    EXPECT_EQ(valore, QStringLiteral("ALTRA"));
    // A code without rows: the sum is zero and the string, still "ALTRA" from the previous read,
    // must be emptied.
    Dichiarazione(QStringLiteral("VRDLGU80A01H501X"));
    EXPECT_EQ(GetSommaCampoDichiarante(QStringLiteral("quadro_prova"), QStringLiteral("importo")), 0.0);
    GetValoreCampoDichiarante(QStringLiteral("quadro_prova"), QStringLiteral("nota"), valore);
    EXPECT_EQ(valore, QString());
    // An empty table name also gives zero, and the check below shows that no dialog reports it.
    EXPECT_EQ(GetSommaCampoDichiarante({}, QStringLiteral("importo")), 0.0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLibDatiDichiarante, TheVATArchiveIsCountedOnlyWhenItsIndexIsStored) {
    Dichiarazione(Seconda);
    // With no index stored the count is zero and silent, even though a return is current.
    EXPECT_EQ(ContaRecordIVA(), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    // The archive is reached in steps: the index names the resource file, the resource file names
    // the table, and the rows of that table are counted by key1. All three must exist before the
    // count can differ from zero.
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("IVA-2025.INF"), QStringLiteral("[90]\r\nFileRes=iva-prova.res\r\n")));
    ASSERT_NO_FATAL_FAILURE(Memorizza(QStringLiteral("iva-prova.res"),
                                      QStringLiteral("[globale]\r\nFileDBF=iva_prova\r\n\r\n[key1]\r\nPosizione=1\r\n"
                                                     "TipoCampo=A\r\nLenCampo=20\r\n")));
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("iva_prova"), {{QStringLiteral("key1"), tcText, 20}}));
    // One row for the first return and two for the second, so the counts 1 and 2 tell whose rows
    // were counted.
    for (const QString& k : {Reale, Seconda, Seconda})
        ASSERT_NO_FATAL_FAILURE(Inserisci(QStringLiteral("iva_prova"), {{"key1", k}}));
    EXPECT_EQ(ContaRecordIVA(), 2);
    Dichiarazione(Reale);
    EXPECT_EQ(ContaRecordIVA(), 1);
}

// A table or column that is not there, or a name that would change the statement, gives the
// neutral answer; nothing else runs.
TEST_P(TestLibDatiDichiarante, UnknownOrHostileNamesGiveNeutralAnswers) {
    Dichiarazione(Reale);
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Reale, {{"key11", "X"}}));
    QString valore = QStringLiteral("vecchio");
    // Recording starts after the frontispiece has been inserted, so that this insert does not
    // appear among the writes checked at the end.
    TRegistroSQL registro;
    // The first name is a table that does not exist; the second carries a further statement after
    // a real table name. Both must give zero and an empty value.
    for (const QString& tabella : QStringList{QStringLiteral("tabella_assente"),
                                              TabellaFrontespizio + QStringLiteral("; delete from ") + TabellaFrontespizio}) {
        SCOPED_TRACE(tabella.toStdString());
        EXPECT_EQ(GetSommaCampoDichiarante(tabella, QStringLiteral("key3")), 0.0);
        GetValoreCampoDichiarante(tabella, QStringLiteral("key11"), valore);
        EXPECT_EQ(valore, QString());
    }
    GetValoreCampoDichiarante(TabellaFrontespizio, QStringLiteral("colonna_assente"), valore);
    EXPECT_EQ(valore, QString());
    EXPECT_TRUE(registro.Scritture().isEmpty());
    // The row inserted at the start is still there and still ticked, so the delete carried in the
    // table name did not run.
    EXPECT_TRUE(CheckFlagFrontespizio(ffRW, false, {}));
}

// The person's card decides the foreign state for every return of that person; the return's own
// frontispiece decides whether the foreign residence was declared.
TEST_P(TestLibDatiDichiarante, NonResidenceReadsThePersonsCardAndTheReturnsFrontispiece) {
    // One card with a foreign state serves both returns, while the box for the foreign residence
    // is ticked in the first one's frontispiece only. The state makes the second return a
    // non-resident's; the ticked box makes the answer false for the first.
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}, {"st_estero", "FRANCIA"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Reale, {{"estera", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Seconda, {{"estera", ""}}));
    Dichiarazione(Seconda);
    EXPECT_TRUE(IsContribuenteNonResidente());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    Dichiarazione(Reale);
    EXPECT_FALSE(IsContribuenteNonResidente());

    // With the state removed from the card the same return, its box still empty, no longer counts
    // as a non-resident's.
    ASSERT_TRUE(EseguiSQL("update " + TabellaScheda + " set st_estero = \"\""));
    Dichiarazione(Seconda);
    EXPECT_FALSE(IsContribuenteNonResidente());
    // No card was inserted for this person, and with DisabilitaSchedaAC set the answer is false.
    PrgConf.Impostazioni.Globale.DisabilitaSchedaAC = true;
    PrgConf.CurrDich.CodFiscReale = QStringLiteral("VRDLGU80A01H501X");
    EXPECT_FALSE(IsContribuenteNonResidente());
}

// The foreign state is recognised by its code: a code the states table lacks leaves the name
// empty (the mask fills it only from the table), and the taxpayer is still a non-resident.
TEST_P(TestLibDatiDichiarante, NonResidenceIsTheStateCodeWhateverTheTableHolds) {
    // The box is left empty for all the cases, so the card alone decides the answer.
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Reale, {{"estera", ""}}));
    const struct {
        const char* Caso;
        const char* Codice;
        const char* Nome;
        bool NonResidente;
    } Casi[] = {
        {"codice senza nome", "Z999", "", true},
        {"codice e nome", "Z110", "FRANCIA", true},
        {"solo il nome, da una scheda fatta altrove", "", "FRANCIA", true},
        {"nessuno dei due", "", "", false},
    };
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}}));
    Dichiarazione(Reale);
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        // The update has no condition because the table holds a single card, rewritten at each
        // round. Both columns are set every time so that nothing remains from the case before.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaScheda + QStringLiteral(" set cod_estero = \"") +
                              QLatin1String(c.Codice) + QStringLiteral("\", st_estero = \"") + QLatin1String(c.Nome) +
                              u'"'));
        EXPECT_EQ(IsContribuenteNonResidente(), c.NonResidente);
    }
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDatiDichiarante);

// The helpers that work on the current mask.
class TestDatiDichiaranteInMaschera : public TMascheraAnagraficaTest {};

TEST_P(TestDatiDichiaranteInMaschera, TheDiCuiCheckAsksOnlyWhenTheTotalIsLess) {
    ASSERT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        // The parts, 10 and 20, add up to exactly the total of 30: equality must not raise the
        // question.
        SetMaskFloat(213, 30);
        SetMaskFloat(214, 10);
        SetMaskFloat(215, 20);
        ControllaCampoDiCui({214, 215}, 213);
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

        SetMaskFloat(213, 25);
        // The reply is queued before the check, which asks its question while it runs. The total
        // is now 25 against parts of 30; after No it stays 25, after Yes it becomes 30.
        RisponditoreTest().AccodaRisultato(101); // "&No"
        ControllaCampoDiCui({214, 215}, 213);
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo,
                  QStringLiteral("Il campo di cui è superiore\r\nLo vuoi riportare?"));
        EXPECT_EQ(GetMaskFloat(213), 25.0);
        RisponditoreTest().AccodaRisultato(100); // "&Si"
        ControllaCampoDiCui({214, 215}, 213);
        EXPECT_EQ(GetMaskFloat(213), 30.0);
    }));
}

TEST_P(TestDatiDichiaranteInMaschera, AYearListRunsDownFromTheFirstBound) {
    ASSERT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        // Reads the list back from the control itself; its entries are numbered from 1, not from
        // 0.
        const auto valori = [] {
            QStringList v;
            for (int i = 1; i <= GetMaskCountComboBox(216); ++i)
                v << GetMaskValoreComboBox(216, i, {});
            return v;
        };
        // Both bounds are included, so 2024 to 2019 gives six years. The following calls also show
        // that a new load replaces the old list: with the bounds reversed nothing is left of those
        // six.
        CaricaComboIntervallo(216, QStringLiteral("2024"), QStringLiteral("2019"));
        EXPECT_EQ(valori(), (QStringList{"2024", "2023", "2022", "2021", "2020", "2019"}));
        CaricaComboIntervallo(216, QStringLiteral("2019"), QStringLiteral("2024"));
        EXPECT_EQ(valori(), QStringList());
        // Equal bounds give one year. A bound that is not a number, as in the next call, gives an
        // empty list and no message.
        CaricaComboIntervallo(216, QStringLiteral("2024"), QStringLiteral("2024"));
        EXPECT_EQ(valori(), QStringList{"2024"});
        CaricaComboIntervallo(216, QStringLiteral("duemila"), QStringLiteral("2019"));
        EXPECT_EQ(valori(), QStringList());
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestDatiDichiaranteInMaschera);

// The 15000 exemption shared among RC, RL and RE incomes, as RC, RL and RE shares.
TEST(QuoteFranchigia15000, EachShareFollowsItsIncomeAndNeverPassesIt) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct TCaso {
        double C, L, E, RC, RL, RE;
    };
    // With a total above 15000 the shares are proportional: for 10000 and 20000 RC gets 15000 *
    // 10000 / 30000 = 5000 and RL the other 10000. Below that total each share stops at its own
    // income. Negative, NaN and infinite incomes count as zero, which leaves the whole 15000 to
    // the 20000 of RL in the last two rows.
    const TCaso casi[] = {
        {10000, 20000, 0, 5000, 10000, 0},
        // RL takes what RC leaves, but no more than its own income: 2000 of income exempts 2000.
        {3000, 2000, 0, 3000, 2000, 0},
        {6000, 0, 12000, 5000, 0, 10000},
        {4000, 4000, 4000, 4000, 4000, 4000},
        {0, 20000, 0, 0, 15000, 0},
        {0, 0, 9000, 0, 0, 9000},
        {0, 0, 0, 0, 0, 0},
        {10000, 10000, 10000, 5000, 5000, 5000},
        {1, 1, 1, 1, 1, 1},
        {2, 1, 1, 2, 1, 1}, // 7500, 3750 and what is left, 3750, but at most 1 each
        {-5000, 20000, -1, 0, 15000, 0},
        {NaN, 20000, std::numeric_limits<double>::infinity(), 0, 15000, 0},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.C << " " << c.L << " " << c.E);
        const TQuoteFranchigia15000 q = CalcolaQuoteFranchigia15000(c.C, c.L, c.E);
        // The comparison is exact, without a tolerance, so the shares must carry no rounding
        // residue. A NaN that got through would fail here, since it equals nothing.
        EXPECT_EQ(q.RC, c.RC);
        EXPECT_EQ(q.RL, c.RL);
        EXPECT_EQ(q.RE, c.RE);
    }
}
