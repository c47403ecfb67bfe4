// Section LM: its calcolo from tables of cases (the advantage regime, the flat-rate activities at
// the age factor, the two-year arrangement, the credits counted once and the balance), then on the
// shipped definition and layout, on both engines, for the return "…_2" of a person whose first
// return has credits, losses and last year's rows of its own: the credits and losses of the
// ripresa, the gate of the registry's section code, the revenue warning, the coefficients of the
// activity codes and last year's advances and excess.

#include "sections/QuadroLM.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

using namespace CampoLM;

namespace {

using TCoppie = std::initializer_list<std::pair<int, double>>;

TValoriLM Valori(TCoppie Importi, std::initializer_list<int> Compilati = {}) {
    TValoriLM v;
    for (const auto& [idMask, valore] : Importi) v[idMask] = valore;
    v.Compilati.insert(Compilati.begin(), Compilati.end());
    return v;
}

TRipresaLM Ripresa(int Eta = 40, TCreditiLM Crediti = {}, int Eventi = 0) {
    return {Crediti, Eta, Eventi};
}

struct TCasoLM {
    const char* Nome;
    TValoriLM Dati;
    TRipresaLM Ripresa;
    TCoppie Attesi;
};

} // namespace

TEST(CalcoloLM, RegimiConcordatoCreditiESaldo) {
    TCreditiLM crediti;
    crediti.D = 16000;
    crediti.I = 300;
    const TCasoLM casi[] = {
        // The further amount at 0.6 below 35 years, at 0.75 from 35.
        {"34 anni", Valori({{Coefficiente(0), 78}, {RicaviForfetario(0), 10000}, {UlterioreImporto(0), 1000}}),
         Ripresa(34), {{RedditoForfetario(0), 8400}, {RedditoLordo, 8400}}},
        {"35 anni", Valori({{Coefficiente(0), 78}, {RicaviForfetario(0), 10000}, {UlterioreImporto(0), 1000}}),
         Ripresa(35), {{RedditoForfetario(0), 8550}}},
        // An unknown age takes the further amount at 0.6, whatever the stored income.
        {"età ignota", Valori({{Coefficiente(0), 78}, {RicaviForfetario(0), 10000}, {UlterioreImporto(0), 1000},
                               {RedditoForfetario(0), 123}, {Coefficiente(1), 40}, {RicaviForfetario(1), 1000}}),
         Ripresa(-1), {{RedditoForfetario(0), 8400}, {RedditoForfetario(1), 400}, {RedditoLordo, 8800}}},
        {"concordato", Valori({{RedditoConcordato, 3000}, {RedditoConfronto, 2500}}), Ripresa(),
         {{Incremento, 500}, {RedditoRilevante, 2500}, {ImpostaConcordato, 50}}},
        {"concordato ridotto", Valori({{RedditoConcordato, 3000}, {RedditoConfronto, 2500}}, {AliquoteRidotte}),
         Ripresa(), {{ImpostaConcordato, 15}}},
        {"concordato minimo", Valori({{RedditoConcordato, 1000}, {RedditoConfronto, 1000}}), Ripresa(),
         {{Incremento, 0}, {RedditoRilevante, 2000}}},
        // With the arrangement the income kept less the floor bounds the losses; 3630 is what the
        // activities gave, less the losses.
        {"concordato e perdite",
         Valori({{RedditoConcordato, 3000}, {RedditoConfronto, 2500}, {Coefficiente(0), 100},
                 {RicaviForfetario(0), 5000}, {PerditeForfetario, 4000}}),
         Ripresa(), {{RedditoNettoForfetario, 2500}, {PerditeForfetario, 1000}, {ImponibileForfetario, 1500},
                     {SenzaConcordato, 4000}, {ImpostaForfetario, 225}}},
        // The floor of 1500 (2000 less the increment of 500) stays out of reach of the
        // contributions and of the losses.
        {"concordato e contributi", Valori({{RedditoConcordato, 3000}, {RedditoConfronto, 2500}, {Contributi, 2000}}),
         Ripresa(), {{ContributiUtilizzati, 1000}, {RedditoNettoForfetario, 1500}}},
        {"concordato e perdite sotto il reddito",
         Valori({{RedditoConcordato, 3000}, {RedditoConfronto, 2500}, {PerditeForfetario, 2000}}), Ripresa(),
         {{PerditeForfetario, 1000}, {ImponibileForfetario, 1500}}},
        // Only the coefficient's integer part counts.
        {"coefficiente con decimali", Valori({{Coefficiente(0), 78.9}, {RicaviForfetario(0), 10000}}), Ripresa(40),
         {{RedditoForfetario(0), 7800}}},
        {"3630 indicato", Valori({{RedditoConcordato, 3000}, {SenzaConcordato, 77}}, {SenzaConcordatoIndicato}),
         Ripresa(), {{SenzaConcordato, 77}}},
        {"costi oltre i ricavi", Valori({{Ricavi, 20000}, {Costi, 25000}}), Ripresa(),
         {{Differenza, 0}, {Perdita, 5000}, {ImpostaVantaggio, 0}}},
        {"perdite al forfetario", Valori({{Coefficiente(0), 40}, {RicaviForfetario(0), 7500}, {PerditeForfetario, 4000}}),
         Ripresa(), {{RedditoNettoForfetario, 3000}, {PerditeForfetario, 3000}, {ImponibileForfetario, 0}}},
        {"contributi", Valori({{Coefficiente(0), 40}, {RicaviForfetario(0), 10000}, {Contributi, 5000}}), Ripresa(),
         {{ContributiUtilizzati, 4000}, {RedditoNettoForfetario, 0}, {PerditeResidue, 1000}}},
        // The advantage regime: the deduction at least its components, the losses up to the income.
        {"vantaggio",
         Valori({{Ricavi, 30000}, {Costi, 10000}, {Componente1, 500}, {Componente2, 500}, {Dedotto, 200},
                 {PerditeDisponibili, 25000}}),
         Ripresa(), {{Differenza, 20000}, {Dedotto, 1000}, {Reddito, 19000}, {PerditeUtilizzate, 19000},
                     {RedditoNetto, 0}, {PerditeResidue, 6000}}},
        {"vantaggio senza perdite", Valori({{Ricavi, 30000}, {Costi, 10000}, {Dedotto1, 1000}}), Ripresa(),
         {{PerditeUtilizzate, 0}, {RedditoNetto, 20000}, {TotaleDedotto, 1000}, {Imponibile, 19000},
          {ImpostaVantaggio, 950}}},
        // D and I have fields of their own and the total counts each credit once.
        {"crediti", Valori({{1142, 100}}), Ripresa(40, crediti),
         {{CreditoCR11, 16000}, {AltriCrediti, 300}, {TotaleCrediti, 16400}}},
        {"saldo a debito",
         Valori({{Ricavi, 30000}, {Costi, 10000}, {ImportoDedotto, 50}, {EccedenzaPrecedente, 100},
                 {ImportoAggiunto, 20}, {Acconti, 300}}),
         Ripresa(), {{ImpostaNetta, 950}, {Debito, 570}, {Credito, 0}}},
        {"saldo a credito", Valori({{Ricavi, 30000}, {Costi, 10000}, {Acconti, 1050}}), Ripresa(),
         {{Debito, 0}, {Credito, 50}}},
        {"eventi eccezionali", Valori({{EventiEccezionali, 55}}), Ripresa(40, {}, 1), {{EventiEccezionali, 0}}},
        {"nessun evento", Valori({{EventiEccezionali, 55}}), Ripresa(40, {}, 0), {{EventiEccezionali, 55}}},
    };
    for (const TCasoLM& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TValoriLM r = CalcolaLM(c.Dati, c.Ripresa);
        for (const auto& [idMask, atteso] : c.Attesi) EXPECT_DOUBLE_EQ(r[idMask], atteso) << idMask;
    }
}

TEST(CalcoloLM, MarchiEValoriNonUtilizzabili) {
    TValoriLM v = Valori({{Ricavi, std::numeric_limits<double>::quiet_NaN()},
                          {Costi, std::numeric_limits<double>::infinity()},
                          {RedditoConcordato, -1e9},
                          {Coefficiente(0), 86},
                          {RicaviForfetario(0), 1e12}},
                         {Impresa, Autonomo});
    const TValoriLM r = CalcolaLM(v, Ripresa());
    for (const auto& [idMask, valore] : r.Importi) EXPECT_TRUE(std::isfinite(valore)) << idMask;
    EXPECT_EQ(r.Compilati.count(Autonomo), 0u);
    EXPECT_EQ(r.Compilati.count(Impresa), 1u);
    EXPECT_DOUBLE_EQ(r[RedditoForfetario(0)], 860000000000);
    EXPECT_DOUBLE_EQ(r[Incremento], 0);
    EXPECT_DOUBLE_EQ(r[RedditoRilevante], 2000);
}

class TestQuadroLM : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_quadro", "LM"}}));
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2025_pf_lm")));
        // The first return's rows, which the further return must never read.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCR, Reale, {{"cr8_1", "999"}, {"cr11_5_10", "999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Reale, {{"util_cm_02", "999"}, {"xxrf_i_02", "999"}}));
        ASSERT_TRUE(EseguiSQL("update " + TabellaFrontespizio + " set eventi2002 = \"1\""));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
        NomeFileResAnnoPrecedente = QStringLiteral("zov-2024.inf");
    }
    void Nascita(const char* Data) {
        ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0)));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"datanascit", Data}}));
    }
    void Ricalcola(const QList<std::pair<int, QString>>& Valori) {
        ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResLM, Estesa, QList<std::pair<int, QString>>{{15, "1"}} + Valori));
        ASSERT_TRUE(RicalcolaQuadroLM()) << MessaggiMostrati();
    }
    double Letto(int IdMask) { return ValoreRiga(IdResLM, Estesa, IdMask); }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroLM();
    }

    static constexpr int IdResPerdite = 4;
    static constexpr int IdResCR = 42;
    static constexpr int IdResRF = 27;
};

// The credits of the ripresa, the losses that go to the flat-rate regime and the exceptional
// events, each of the further return's own rows.
TEST_P(TestQuadroLM, LaRipresaLeggeCreditiPerditeEdEventi) {
    ASSERT_NO_FATAL_FAILURE(Nascita("01/01/1990"));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCR, Estesa, {{"cr11_5_10", "20000"}, {"cr8_1", "300"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRF, Estesa, {{"key2", "1"}, {"f55_2q_06", "400"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerdite, Estesa, {{"util_cm_02", "4000"}, {"xxrf_i_02", "7"}}));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{PerditeForfetario1, "X"},
                                       {CodiceForfetario(0), "47.81.01"},
                                       {Coefficiente(0), "40"},
                                       {RicaviForfetario(0), "7500"},
                                       {EventiEccezionali, "55"}}));
    const std::pair<int, double> attesi[] = {
        {CreditoCR11, 16000}, {AltriCrediti, 300},   {TotaleCrediti, 16700}, {CreditoFondi, 400},
        {CreditoSocieta, 0},  {RedditoLordo, 3000},  {PerditeForfetario, 3000}, {ImponibileForfetario, 0},
        {Perdite02, 7},       {EventiEccezionali, 55}, {Credito, 16700},
    };
    for (const auto& [idMask, valore] : attesi) EXPECT_DOUBLE_EQ(Letto(idMask), valore) << idMask;

    // Without a mark the losses stay with the advantage regime; the events code of the further
    // return's own frontispiece clears 1126.
    ASSERT_TRUE(EseguiSQL("update " + TabellaFrontespizio + " set eventi2002 = \"1\" where key1 = \"" + Estesa + "\""));
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{RicaviForfetario(0), "7500"}, {Coefficiente(0), "40"}, {EventiEccezionali, "55"}}));
    EXPECT_DOUBLE_EQ(Letto(PerditeForfetario), 0);
    EXPECT_DOUBLE_EQ(Letto(EventiEccezionali), 0);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

// A registry card without a birth date takes the further amount at 0.6 and says that the birth
// date is missing; with the date the age factor applies.
TEST_P(TestQuadroLM, LEtaDecideLUlterioreImporto) {
    const QList<std::pair<int, QString>> valori = {{Coefficiente(0), "78"},
                                                   {RicaviForfetario(0), "10000"},
                                                   {UlterioreImporto(0), "1000"},
                                                   {RedditoForfetario(0), "5"}};
    ASSERT_NO_FATAL_FAILURE(Ricalcola(valori));
    EXPECT_DOUBLE_EQ(Letto(RedditoForfetario(0)), 8400);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Quadro LM: data di nascita del contribuente non indicata nell'anagrafica "
                                               "centrale: l'ulteriore importo delle attività è calcolato con il fattore 0,6")))
        << MessaggiMostrati();
    for (const auto& [data, reddito] : {std::pair{"01/01/1990", 8400.0}, std::pair{"31/12/1989", 8550.0}}) {
        ASSERT_NO_FATAL_FAILURE(Nascita(data));
        ASSERT_NO_FATAL_FAILURE(Ricalcola(valori));
        EXPECT_DOUBLE_EQ(Letto(RedditoForfetario(0)), reddito) << data;
    }
}

// A source that cannot be read leaves the section as it was and names the table.
TEST_P(TestQuadroLM, UnaFonteIlleggibileNonScriveNulla) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResCR, Estesa, {{"cr8_1", "300"}}));
    ASSERT_TRUE(EseguiSQL("drop table " + Tabella(IdResCR)));
    RisponditoreTest().Azzera();
    ASSERT_NO_FATAL_FAILURE(SostituisciRiga(IdResLM, Estesa, {{15, "1"}, {PerditeForfetario, "77"}, {AltriCrediti, "9"}}));
    RicalcolaQuadroLM();
    EXPECT_DOUBLE_EQ(Letto(PerditeForfetario), 77);
    EXPECT_TRUE(DialogoMostrato(Tabella(IdResCR))) << MessaggiMostrati();
}

// Another section code on the card: the message, nothing opens; the recompute still runs.
TEST_P(TestQuadroLM, IlCodiceQuadroImpresaApreLaSezione) {
    ASSERT_TRUE(EseguiSQL("update " + TabellaAltriDati + " set cod_quadro = \"RF\""));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Apri({}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral(
        "Per avere accesso al quadro compilare il campo \"codice quadro impresa\" in \"altri dati anagrafici\"")))
        << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(Ricalcola({{Ricavi, "20000"}, {Costi, "25000"}}));
    EXPECT_DOUBLE_EQ(Letto(Perdita), 5000);

    // With "LM" the shipped layout opens without a warning.
    ASSERT_TRUE(EseguiSQL("update " + TabellaAltriDati + " set cod_quadro = \"LM\""));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
    }));
}

// Revenue above 30000 is pointed out on leaving the field, 30000 is not; the typed value stays.
TEST_P(TestQuadroLM, IRicaviOltreIlLimite) {
    for (const auto& [ricavi, avviso] : {std::pair{"30000", false}, std::pair{"30001", true}}) {
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Apri([ricavi](TMaskForm&, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(Ricavi, QString::fromLatin1(ricavi)));
            V.Esci();
            EXPECT_DOUBLE_EQ(GetMaskFloat(Ricavi), QString::fromLatin1(ricavi).toDouble());
        }));
        const QStringList dialoghi = TestiDialoghi();
        EXPECT_EQ(dialoghi.size(), avviso ? 1 : 0) << MessaggiMostrati();
        if (avviso) {
            EXPECT_TRUE(dialoghi.front().contains(QStringLiteral("non superiori a 30.000 euro;")));
            EXPECT_TRUE(dialoghi.front().contains(QStringLiteral("N.B. fare riferimento alla normativa")));
        }
    }
}

// An activity code finds the coefficient of its longest prefix in the shipped table.
TEST_P(TestQuadroLM, ICoefficientiDeiCodiciAttivita) {
    const std::pair<const char*, int> casi[] = {
        {"47.81.01", 40}, {"47.82.09", 54}, {"46.19", 62}, {"46.21", 40}, {"68.20.01", 86},
        {"71.12", 78},    {"01.11", 67},    {"99999", 0},  {"47.8", 0},   {"A\"B", 0}, {"", 0},
    };
    for (const auto& [codice, atteso] : casi) {
        int coefficiente = -1;
        EXPECT_TRUE(CoefficienteAttivita(QString::fromUtf8(codice), coefficiente)) << codice;
        EXPECT_EQ(coefficiente, atteso) << codice;
    }
    // Typed in the mask: the coefficient goes into the next field; an unknown code is pointed out.
    RisponditoreTest().Azzera();
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(CodiceForfetario(1), QStringLiteral("47.82.09")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Coefficiente(1)).trimmed(), QStringLiteral("54"));
        ASSERT_TRUE(V.Digita(CodiceForfetario(2), QStringLiteral("99999")));
        V.Esci();
        EXPECT_TRUE(GetMaskString(Coefficiente(2)).trimmed().isEmpty());
    }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice attività non trovato"))) << MessaggiMostrati();
}

// Last year's advances and excess of the further return's own rows; nothing without last year's
// archive.
TEST_P(TestQuadroLM, AccontiEdEccedenzaDellAnnoPrecedente) {
    EXPECT_DOUBLE_EQ(RiprendoAccontoCM(), 0);
    EXPECT_DOUBLE_EQ(RiprendoEccedenzaCM(), 0);
    Memorizza(QStringLiteral("zov-2024.inf"),
              QStringLiteral("[28]\nFileRes=zov-2024-debiti.res\n\n[36]\nFileRes=zov-2024-rx.res\n"));
    Memorizza(QStringLiteral("zov-2024-debiti.res"),
              QStringLiteral("[globale]\nFileDBF=zov_2024_debiti\n\n[key1]\nPosizione=1\nTipoCampo=A\nLenCampo=20\n\n"
                             "[x1_cm]\nPosizione=2\nTipoCampo=N\nIdMask=101\n\n"
                             "[x2_cm]\nPosizione=3\nTipoCampo=N\nIdMask=102\n"));
    Memorizza(QStringLiteral("zov-2024-rx.res"),
              QStringLiteral("[globale]\nFileDBF=zov_2024_rx\n\n[key1]\nPosizione=1\nTipoCampo=A\nLenCampo=20\n\n"
                             "[rx031005]\nPosizione=2\nTipoCampo=N\nIdMask=101\n"));
    // The archive without its tables yet.
    EXPECT_DOUBLE_EQ(RiprendoAccontoCM(), 0);
    ASSERT_TRUE(EseguiSQL("create table zov_2024_debiti (key1 varchar(20), x1_cm numeric(15,2), x2_cm numeric(15,2))"));
    ASSERT_TRUE(EseguiSQL("create table zov_2024_rx (key1 varchar(20), rx031005 numeric(15,2))"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_debiti values (\"" + Reale + "\", 900, 900)"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_rx values (\"" + Reale + "\", 900)"));
    EXPECT_DOUBLE_EQ(RiprendoAccontoCM(), 0);
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_debiti values (\"" + Estesa + "\", 100, 150)"));
    ASSERT_TRUE(EseguiSQL("insert into zov_2024_rx values (\"" + Estesa + "\", 70)"));
    EXPECT_DOUBLE_EQ(RiprendoAccontoCM(), 250);
    EXPECT_DOUBLE_EQ(RiprendoEccedenzaCM(), 70);
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroLM);
