// Section RC's two reduced-rate computations on their own: the performance bonuses (908 to 911)
// and the second one (2470 to 2510), from tables of cases, with the limit that follows the bonuses
// between 3,000 and 4,000 euro and the inputs that are not usable numbers. Then the mask on the
// shipped definition, on both engines, for the plain return and a further one ("_2") side by side:
// the rules of its fields by element, the days and the save, the computations moved through the
// fields, the itemized amounts, the ripresa and the Campione d'Italia abatement.

#include "sections/QuadroRC.h"
#include "sections/ServiziQuadri.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibImporti.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibFinestraDistinte.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/LibModuloQuadro.h"
#include "tests/support/MaschereTest.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

namespace {

TDatiPremiRisultato Premi(const char* Limite, double p902, double p903, double p904, double p905, double p1905,
                          bool b906 = false, bool b907 = false, bool b1908 = false) {
    return {QString::fromLatin1(Limite), p902, p903, p904, p905, p1905, b906, b907, b1908};
}

struct TCasoPremi {
    const char* Nome;
    TDatiPremiRisultato Dati;
    TRisultatoPremiRisultato Atteso;
};

void Confronta(const TRisultatoPremiRisultato& r, const TRisultatoPremiRisultato& a, const char* Nome) {
    SCOPED_TRACE(Nome);
    EXPECT_DOUBLE_EQ(r.c908, a.c908);
    EXPECT_DOUBLE_EQ(r.c909, a.c909);
    EXPECT_DOUBLE_EQ(r.c910, a.c910);
    EXPECT_DOUBLE_EQ(r.c911, a.c911);
}

} // namespace

TEST(PremiRisultato, LimiteEccedenzaSostitutivaEImposta) {
    const TCasoPremi casi[] = {
        // A1 cut to 3,000: the 500 above it are taxed in the ordinary way.
        {"limite 3000, 905 3500", Premi("1", 0, 0, 0, 3500, 0), {500, 0, 0, 0}},
        // The raised limit follows the bonuses: 3,500 all within it.
        {"limite 4000, 905 3500", Premi("2", 0, 0, 0, 3500, 0), {0, 0, 0, 0}},
        {"limite 4000, oltre 4000", Premi("2", 0, 0, 0, 4500, 0), {500, 0, 0, 0}},
        // Room F 1000: 902 500 moves to the substitute rate, 5 % of 800 less 50 withheld is credited.
        {"907, imposta a credito", Premi("1", 500, 300, 50, 2000, 0, false, true), {0, 500, 0, 10}},
        // 903 500 above the room of 200: 300 taxed in the ordinary way, 5 % of 200 still due.
        {"907, 903 oltre la capienza", Premi("1", 0, 500, 0, 2800, 0, false, true), {300, 0, 10, 0}},
        // The bonuses exceed the room and 903 comes on top of the excess.
        {"907, oltre il residuo", Premi("1", 0, 100, 0, 2500, 1000, false, true), {600, 0, 0, 0}},
        {"906", Premi("1", 0, 200, 30, 1000, 0, true), {200, 0, 0, 30}},
        {"906, oltre il residuo", Premi("1", 0, 200, 30, 3500, 500, true), {1200, 0, 0, 30}},
        // 1908: everything in the ordinary way, the withholding credited; nothing else computed.
        {"1908", Premi("1", 0, 100, 20, 2000, 0, false, true, true), {2100, 0, 0, 20}},
        {"1908, limite 4000", Premi("2", 0, 100, 20, 2000, 0, false, false, true), {2100, 0, 0, 20}},
        // No limit code: 905 is neither A1 nor A2, the whole room of 3,000 stays.
        {"nessun codice", Premi("", 400, 100, 20, 2000, 0, false, true), {0, 400, 5, 0}},
    };
    for (const TCasoPremi& c : casi) Confronta(CalcolaPremiRisultato(c.Dati), c.Atteso, c.Nome);
}

// S = 3,000.50 falls between 3,000 and 3,001: the limit must be S itself, not 0 (which left a room
// of -100 and made the whole 100 already taxed look like a taxable excess).
TEST(PremiRisultato, LimiteTraTremilaETremilaUno) {
    const TRisultatoPremiRisultato r = CalcolaPremiRisultato(Premi("2", 2900.50, 0, 0, 0, 100));
    EXPECT_DOUBLE_EQ(r.c908, 0);
    // With 907 the room R = 3,000.50 - 100 shows in 909.
    const TRisultatoPremiRisultato s = CalcolaPremiRisultato(Premi("2", 2900.50, 0, 0, 0, 100, false, true));
    EXPECT_DOUBLE_EQ(s.c909, 2900.50);
    EXPECT_DOUBLE_EQ(s.c910, 2900.50 * 0.05);
    EXPECT_DOUBLE_EQ(s.c908, 0);
}

TEST(PremiRisultato, ImportiNonUtilizzabiliDannoRisultatiFiniti) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TDatiPremiRisultato casi[] = {
        Premi("1", -1e9, -1e9, -1e9, -1e9, -1e9, true, true),
        Premi("2", 1e12, 1e12, 1e12, 1e12, 1e12, false, true),
        Premi("2", nan, inf, -inf, nan, inf, true, true),
        Premi("1", nan, nan, nan, nan, nan, false, false, true),
    };
    for (const TDatiPremiRisultato& d : casi) {
        const TRisultatoPremiRisultato r = CalcolaPremiRisultato(d);
        for (double v : {r.c908, r.c909, r.c910, r.c911}) EXPECT_TRUE(std::isfinite(v));
    }
    // Not a number counts as 0: nothing is left to tax.
    const TRisultatoPremiRisultato r = CalcolaPremiRisultato(Premi("2", nan, inf, -inf, nan, inf, false, true));
    EXPECT_DOUBLE_EQ(r.c908 + r.c909 + r.c910 + r.c911, 0);
}

namespace {

struct TCasoSeconda {
    const char* Nome;
    TDatiSecondaAgevolazione Dati;
    TRisultatoSecondaAgevolazione Atteso;
};

} // namespace

TEST(SecondaAgevolazione, QuartoDelRedditoImpostaEBox) {
    // Members: 2400, 2410, 2420, 2430, boxes 2440, 2450, 2460.
    const TCasoSeconda casi[] = {
        // M = 2,500: all of it at 5 %, the 2,500 beyond M ordinary.
        {"oltre M", {10000, 3000, 0, 0, false, true, false}, {0, 2500, 125, 0, 2500}},
        // Within M: P 3,000, 5 % = 150 less 200 withheld is credited.
        {"entro M, credito", {20000, 2000, 1000, 200, false, true, false}, {0, 2000, 0, 50, 3000}},
        // E - M above 2410: the excess goes to 2470.
        {"eccedenza", {4000, 500, 1500, 0, false, true, false}, {500, 0, 50, 0, 1000}},
        // M and G are whole euro: 2400 x 0.25 = 250.5 -> 251; 5 % of 251 = 12.55 -> 13.
        {"arrotondamenti", {1002, 0, 300, 0, false, true, false}, {49, 0, 13, 0, 251}},
        {"2440", {20000, 2000, 1000, 200, true, true, false}, {0, 2000, 1000, 200, 3000}},
        {"2440 senza 2450", {20000, 2000, 1000, 200, true, false, false}, {0, 0, 1000, 200, 0}},
        {"2460", {0, 0, 700, 35, false, false, true}, {0, 0, 700, 35, 0}},
        {"nessun box", {20000, 2000, 1000, 200, false, false, false}, {0, 0, 0, 0, 0}},
    };
    for (const TCasoSeconda& c : casi) {
        SCOPED_TRACE(c.Nome);
        const TRisultatoSecondaAgevolazione r = CalcolaSecondaAgevolazione(c.Dati);
        EXPECT_DOUBLE_EQ(r.c2470, c.Atteso.c2470);
        EXPECT_DOUBLE_EQ(r.c2480, c.Atteso.c2480);
        EXPECT_DOUBLE_EQ(r.c2490, c.Atteso.c2490);
        EXPECT_DOUBLE_EQ(r.c2500, c.Atteso.c2500);
        EXPECT_DOUBLE_EQ(r.c2510, c.Atteso.c2510);
    }
}

TEST(SecondaAgevolazione, ImportiNonUtilizzabiliDannoRisultatiFiniti) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TDatiSecondaAgevolazione casi[] = {
        {-1e9, -1e9, -1e9, -1e9, false, true, false},
        {1e12, 1e12, 1e12, 1e12, false, true, false},
        {nan, inf, -inf, nan, true, true, true},
    };
    for (const TDatiSecondaAgevolazione& d : casi) {
        const TRisultatoSecondaAgevolazione r = CalcolaSecondaAgevolazione(d);
        for (double v : {r.c2470, r.c2480, r.c2490, r.c2500, r.c2510}) EXPECT_TRUE(std::isfinite(v));
    }
}

// ---- The mask, on both engines ----

namespace {

using TCampi = QList<std::pair<int, QString>>;

} // namespace

class TestQuadroRCMaschera : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}}));
    }
    // The element Elemento of the return Key1, from the fields' values.
    static void InserisciElemento(const QString& Key1, int Elemento, const TCampi& Campi) {
        TValori valori{{QStringLiteral("key2"), QString::number(Elemento)}};
        for (const auto& [idMask, valore] : Campi)
            valori << std::pair{Colonna(IdResRC, idMask), valore};
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRC, Key1, valori));
    }
    // The stored value of a field of an element of the return Key1 ("(nessuna)" without the row).
    static QString Valore(const QString& Key1, int Elemento, int IdMask) {
        const QStringList r =
            RigheQuery(SQLSelect({Colonna(IdResRC, IdMask)}) + SQLFrom(Tabella(IdResRC)) +
                       SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1) +
                                SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 0, Elemento))));
        return r.isEmpty() ? QStringLiteral("(nessuna)") : r.first();
    }
    static QStringList Righe(const QString& Key1) {
        return RigheQuery(SQLSelect({}) + SQLFrom(Tabella(IdResRC)) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)) + SQLOrderBy({"key2"}),
                          true);
    }
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroRC();
    }
    // Focus on the field as a user gives it: the answer of the section decides whether it can be typed into.
    static bool Bloccato(TVistaMaskFormTest& V, int IdMask) {
        TMaskObj* campo = GetMaskObj(IdMask);
        V.ImpostaFocus(cmCampo, campo);
        return campo->ReadOnly();
    }
    QString Altra(const QString& Key1) const { return Key1 == Reale ? Estesa : Reale; }
};

// Each rule of the fields, in element 1 and in element 2, on each return with the other return's
// rows beside it: those rows stay as they were.
TEST_P(TestQuadroRCMaschera, TheFieldsFollowTheLineTheElementAndTheIncomeType) {
    const QList<int> soloPrimo{rcGiorniLavoro, rcGiorniPensione, rcRitenuteRegionale, rcAccontoComunale,
                               rcSaldoComunale, rcAccontoComunaleSuccessivo, rcRitenuteCertificate};
    for (const QString& chiave : {Reale, Estesa}) {
        SCOPED_TRACE(chiave.toStdString());
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRC)));
        TCampi secondo{{rcTipoRC2, "2"}, {rcRedditoRC2, "700"}};
        for (int idMask : soloPrimo)
            secondo << std::pair{idMask, QStringLiteral("40")};
        for (const QString& k : {chiave, Altra(chiave)}) {
            ASSERT_NO_FATAL_FAILURE(InserisciElemento(k, 1, {{rcContrattoRC1, "2"}, {rcRedditoRC1, "1000"},
                                                            {rcGiorniPensione, "100"}, {rcIntegrativoErogato, "300"},
                                                            {rcRitenuteIrpefLSU, "50"}}));
            ASSERT_NO_FATAL_FAILURE(InserisciElemento(k, 2, secondo));
        }
        const QStringList altra = Righe(Altra(chiave));
        Dichiarazione(chiave);
        EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
            // A pension line has no contract kind.
            ASSERT_TRUE(V.Digita(rcTipoRC1, QStringLiteral("1")));
            V.Esci();
            EXPECT_TRUE(Bloccato(V, rcContrattoRC1));
            EXPECT_EQ(GetMaskString(rcContrattoRC1).trimmed(), QString());
            // Socially useful work's amounts need such income.
            EXPECT_TRUE(Bloccato(V, rcRitenuteIrpefLSU));
            EXPECT_EQ(GetMaskFloat(rcRitenuteIrpefLSU), 0);
            // An amount makes its line's income type mandatory, and an employment type the code 2132.
            EXPECT_FALSE(GetMaskObj(rcTipoRC2)->Obbligatorio());
            EXPECT_FALSE(GetMaskObj(rcCodiceIntegrativo)->Obbligatorio());
            ASSERT_TRUE(V.Digita(rcRedditoRC2, QStringLiteral("500")));
            V.Esci();
            EXPECT_TRUE(GetMaskObj(rcTipoRC2)->Obbligatorio());
            EXPECT_FALSE(GetMaskObj(rcTipoRC3)->Obbligatorio());
            ASSERT_TRUE(V.Digita(rcTipoRC2, QStringLiteral("2")));
            V.Esci();
            EXPECT_TRUE(GetMaskObj(rcCodiceIntegrativo)->Obbligatorio());
            EXPECT_FALSE(Bloccato(V, rcContrattoRC2));
            ASSERT_TRUE(V.Digita(rcCodiceIntegrativo, QStringLiteral("2")));
            V.Esci();
            EXPECT_EQ(GetMaskFloat(rcIntegrativoErogato), 0);
            ASSERT_TRUE(V.Digita(rcRedditoRC3, QStringLiteral("250")));
            ASSERT_TRUE(V.Digita(rcTipoRC3, QStringLiteral("2")));
            V.Esci();
            EXPECT_EQ(GetMaskFloat(rcTotaleRedditi), 1750);
            EXPECT_TRUE(Bloccato(V, rcTotaleRedditi));
            for (int idMask : soloPrimo)
                EXPECT_FALSE(Bloccato(V, idMask)) << idMask;
            ASSERT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();

            V.DigitaSelezione(QStringLiteral("2"));
            ASSERT_EQ(GetMaskInteger(rcElemento), 2);
            for (int idMask : soloPrimo) {
                EXPECT_TRUE(Bloccato(V, idMask)) << idMask;
                EXPECT_EQ(GetMaskFloat(idMask), 0) << idMask;
            }
            EXPECT_FALSE(GetMaskObj(rcCodiceIntegrativo)->Obbligatorio());
            EXPECT_EQ(GetMaskFloat(rcTotaleRedditi), 0);
            ASSERT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        }));
        EXPECT_EQ(Valore(chiave, 1, rcContrattoRC1).trimmed(), QString());
        EXPECT_EQ(Valore(chiave, 1, rcIntegrativoErogato).toDouble(), 0);
        EXPECT_EQ(Valore(chiave, 1, rcTotaleRedditi).toDouble(), 1750);
        EXPECT_EQ(Valore(chiave, 2, rcGiorniLavoro).toDouble(), 0);
        EXPECT_EQ(Valore(chiave, 2, rcRitenuteCertificate).toDouble(), 0);
        EXPECT_EQ(Righe(Altra(chiave)), altra);
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
}

// Days beyond the year are pointed out when either field is left and refuse the save; missing
// pension days beside a pension are pointed out and the row saved; a full year is silent.
TEST_P(TestQuadroRCMaschera, TheDaysAndTheSaveChecks) {
    const QString oltre = QStringLiteral("La somma dei giorni di lavoro e pensione è superiore a 365");
    Dichiarazione(Estesa);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(rcGiorniLavoro, QStringLiteral("200")));
        V.Esci();
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        ASSERT_TRUE(V.Digita(rcGiorniPensione, QStringLiteral("200")));
        V.Esci();
        ASSERT_EQ(TestiDialoghi(), QStringList{oltre});
        ASSERT_TRUE(V.Digita(rcGiorniLavoro, QStringLiteral("200")));
        V.Esci();
        EXPECT_EQ(TestiDialoghi(), (QStringList{oltre, oltre}));
        // The save leaves 215 (pointed out once more), then its check refuses.
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_EQ(TestiDialoghi(), QStringList(4, oltre));
    }));
    EXPECT_TRUE(Righe(Estesa).isEmpty());

    RisponditoreTest().Azzera();
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(rcTipoRC1, QStringLiteral("1")));
        ASSERT_TRUE(V.Digita(rcRedditoRC1, QStringLiteral("1000")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Icona, TIconaDialogo::Errore);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Non è stato compilato il campo GIORNI pensione in")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("presenza di redditi da pensione")));
    EXPECT_EQ(Valore(Estesa, 1, rcRedditoRC1).toDouble(), 1000);
    EXPECT_TRUE(Righe(Reale).isEmpty());

    RisponditoreTest().Azzera();
    Dichiarazione(Reale);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(rcGiorniLavoro, QStringLiteral("365")));
        ASSERT_TRUE(V.Digita(rcGiorniPensione, QStringLiteral("0")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_EQ(Valore(Reale, 1, rcGiorniLavoro).toInt(), 365);
    EXPECT_EQ(Valore(Estesa, 1, rcGiorniLavoro).toInt(), 0);
}

// The typed values move through both 5 % computations into the result fields, and the excess
// substitute tax credited in 911 joins the withholdings in 121; stored on the current return only.
TEST_P(TestQuadroRCMaschera, TheComputationsFillTheResultsAndTheWithholdings) {
    for (const QString& chiave : {Estesa, Reale}) {
        SCOPED_TRACE(chiave.toStdString());
        Dichiarazione(chiave);
        const QStringList altra = Righe(Altra(chiave));
        EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
            // Boxes are ticked, not typed.
            SetMaskString(rcTassazioneIntegrale, QStringLiteral("X"));
            SetMaskString(rcManceOpzione, QStringLiteral("X"));
            const TCampi digitati{{rcLimitePremi, "1"},         {rcPremiSostitutiva, "100"},
                                  {rcBenefit, "2000"},          {rcRitenutePremi, "20"},
                                  {rcRitenuteCertificate, "500"}, {rcManceReddito, "10000"},
                                  {rcManceOrdinarie, "3000"}};
            for (const auto& [idMask, testo] : digitati)
                ASSERT_TRUE(V.Digita(idMask, testo)) << idMask;
            V.Esci();
            EXPECT_EQ(GetMaskFloat(rcPremiATassazioneOrdinaria), 2100);
            EXPECT_EQ(GetMaskFloat(rcSostitutivaACredito), 20);
            EXPECT_EQ(GetMaskFloat(rcRitenuteIrpef), 520);
            EXPECT_EQ(GetMaskFloat(rcManceASostitutiva), 2500);
            EXPECT_EQ(GetMaskFloat(rcManceADebito), 125);
            EXPECT_EQ(GetMaskFloat(rcManceBase), 2500);
            EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        }));
        EXPECT_EQ(Valore(chiave, 1, rcRitenuteIrpef).toDouble(), 520);
        EXPECT_EQ(Valore(chiave, 1, rcManceBase).toDouble(), 2500);
        EXPECT_EQ(Righe(Altra(chiave)), altra);
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The ripresa of element 1 takes the Campione d'Italia abatement of this return and shows the
// seven "Distinta" buttons; an itemized amount that differs from its list is pointed out and keeps
// the focus, an equal one is silent, and the button opens the list tied to the element's link.
// The next return does not show the abatement of the one before.
TEST_P(TestQuadroRCMaschera, TheRipresaTheCampioneAbatementAndTheItemizedAmounts) {
    QStringList abbattimenti;
    std::optional<double> risposta = 1200;
    ServiziProgramma().AbbattimentoReddito = [&](const QString& Codice, double& Abbattimento) {
        abbattimenti << Codice;
        if (!risposta)
            return false;
        Abbattimento = *risposta;
        return true;
    };
    const QString link = QStringLiteral("20250101120000");
    for (const QString& chiave : {Reale, Estesa}) {
        ASSERT_NO_FATAL_FAILURE(InserisciElemento(chiave, 1, {{rcTipoRC1, "3"}, {rcRedditoRC1, "900"},
                                                              {rcRitenuteIrpefLSU, "800"}, {rcGiorniLavoro, "10"},
                                                              {rcCodiceIntegrativo, "1"},
                                                              {IdMaskCollegamentoDistinte, link}}));
        ASSERT_NO_FATAL_FAILURE(InserisciElemento(chiave, 2, {{rcTipoRC1, "2"}, {rcRedditoRC1, "100"}}));
    }
    // The list of the plain return totals 800; the other return's list, under the same link, does not count.
    for (const auto& [chiave, importo] : {std::pair{Reale, "500"}, {Reale, "300"}, {Estesa, "999"}})
        ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(IdResDistinte),
                                          {{"key1", chiave}, {"key2", QString::number(rcRitenuteIrpefLSU)},
                                           {"key42", link}, {"descriz", "voce"}, {"importo", importo}}));
    QString listaAperta;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        const TDistinteForm& lista = dynamic_cast<TFinestraDistinte&>(d).Form();
        listaAperta = lista.IdRigo + QLatin1Char('|') + lista.Key42;
        return 0;
    });
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(GetMaskFloat(rcAbbattimentoCampione), 1200);
        for (int idMask : {rcRitenuteCertificate, rcRitenuteRegionale, rcAccontoComunale, rcSaldoComunale,
                           rcAccontoComunaleSuccessivo, rcRitenuteIrpefLSU, rcRitenuteRegionaleLSU}) {
            const auto& bottoni = GetMaskObj(idMask)->EditButtons;
            ASSERT_EQ(bottoni.size(), 1u) << idMask;
            EXPECT_EQ(bottoni[0]->ImageIndex,
                      idMask == rcRitenuteIrpefLSU ? ImmagineDistintaPiena : ImmagineDistintaVuota);
        }
        EXPECT_FALSE(GetMaskObj(IdMaskCollegamentoDistinte)->Visible());
        ASSERT_TRUE(V.Digita(rcRitenuteIrpefLSU, QStringLiteral("700")));
        V.Esci();
        EXPECT_EQ(F.CurrMaskObj, GetMaskObj(rcRitenuteIrpefLSU));
        ASSERT_EQ(TestiDialoghi(), QStringList{QStringLiteral(
                                       "L'importo è diverso da quanto indicato nella distinta, modificare la distinta")});
        ASSERT_TRUE(V.Digita(rcRitenuteIrpefLSU, QStringLiteral("800")));
        V.Esci();
        EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
        GetMaskObj(rcRitenuteIrpefLSU)->HandleOnEditButtonClick(0);
        EXPECT_EQ(listaAperta, QString::number(rcRitenuteIrpefLSU) + QLatin1Char('|') + link);
        ASSERT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();

        V.DigitaSelezione(QStringLiteral("2"));
        ASSERT_EQ(GetMaskInteger(rcElemento), 2);
        EXPECT_EQ(GetMaskFloat(rcAbbattimentoCampione), 0);
    }));
    EXPECT_EQ(Valore(Reale, 1, rcAbbattimentoCampione).toDouble(), 1200);
    // Only employment income's abatement is asked for.
    EXPECT_EQ(QSet<QString>(abbattimenti.begin(), abbattimenti.end()), QSet<QString>{QStringLiteral("4")});

    risposta.reset();
    Dichiarazione(Estesa);
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) { EXPECT_EQ(GetMaskFloat(rcAbbattimentoCampione), 0); }));
}

// The return program's dispatcher opens RC under its number; the shipped definition and layout
// build without a message and the mask carries the section's version and dependants.
TEST_P(TestQuadroRCMaschera, TheDispatcherOpensTheSection) {
    RegistraServiziQuadri();
    int aperta = 0;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        aperta = F.CurrIdRes;
        EXPECT_EQ(F.VersioneQuadro, QStringLiteral("25.3.26"));
        EXPECT_EQ(F.RelazioniDipendenze, (QList<int>{36, 19, 17, -IdResRC}));
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
    });
    OpenMaskByNumber(406);
    EXPECT_EQ(aperta, IdResRC);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// RC1 "Reddito" typed key by key in the section's window, over the 250 it holds: an amount in a
// shape an Italian writes is stored as meant (in whole euro, as the field keeps it); any other
// text, and an amount outside the field's limits, is refused naming the field and the text, and
// the field keeps its 250, which the next save stores without asking again.
TEST_P(TestQuadroRCMaschera, AnAmountIsTakenOnlyAsAnItalianWritesIt) {
    constexpr double Rifiutato = -1;
    constexpr double FuoriLimiti = -2;
    const std::pair<const char*, double> casi[] = {
        {"1234,56", 1235}, {"1.234,56", 1235},    {"1234", 1234},        {"1.234", 1234},
        {"2,49", 2},       {"1.234.567", 1234567}, {"2.50", Rifiutato},   {"1.5", Rifiutato},
        {"12,345,6", Rifiutato}, {"12 345", Rifiutato}, {"1,2,3", Rifiutato}, {"1e9", Rifiutato},
        {"+5", Rifiutato}, {"1234.567", Rifiutato}, {"dieci", Rifiutato}, {"99999999999", FuoriLimiti},
        {"-5", FuoriLimiti},
    };
    Dichiarazione(Estesa);
    InstallaFinestraMaskForm();
    const auto ripristina = qScopeGuard([] { TVistaMaskFormTest::Installa(); });
    bool finestra = false;
    AccodaFinestraMaskForm([&](TFinestraMaskForm& F) {
        finestra = true;
        QWidget* reddito = F.ControlloCampo(rcRedditoRC1)->Widget();
        const auto digita = [&](const QString& Testo) {
            QTest::mouseClick(reddito, Qt::LeftButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), Testo);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        };
        SetMaskString(rcTipoRC1, QStringLiteral("1"));
        for (const auto& [testo, atteso] : casi) {
            SCOPED_TRACE(testo);
            digita(QStringLiteral("250"));
            ASSERT_EQ(GetMaskFloat(rcRedditoRC1), 250);
            RisponditoreTest().Azzera();
            digita(QString::fromUtf8(testo));
            if (atteso == FuoriLimiti) {
                ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
                EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
                          QStringLiteral("Valore fuori dai limiti nel campo RC1 - Reddito: \"") +
                              QString::fromUtf8(testo) +
                              QStringLiteral("\".\r\nMin: 0,00\r\nMax: 9.999.999.999,00\r\n"
                                             "Il campo torna al valore che aveva."));
                EXPECT_EQ(QApplication::focusWidget(), reddito);
            } else if (atteso == Rifiutato) {
                ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
                // The field writes letters in capitals, as it keeps every text.
                EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
                          QStringLiteral("Importo non valido nel campo RC1 - Reddito: \"") + QString::fromUtf8(testo).toUpper() +
                              QStringLiteral("\".\r\n") + FormaImportoDigitato() +
                              QStringLiteral("\r\nIl campo torna al valore che aveva."));
                EXPECT_EQ(QApplication::focusWidget(), reddito);
            }
            const double salvato = atteso < 0 ? 250 : atteso;
            EXPECT_EQ(GetMaskFloat(rcRedditoRC1), salvato);
            RisponditoreTest().Azzera();
            EXPECT_TRUE(F.Form().SalvaMaschera(false, true)) << MessaggiMostrati();
            EXPECT_FALSE(DialogoMostrato(QStringLiteral("Nel campo"))) << MessaggiMostrati();
            EXPECT_EQ(Valore(Estesa, 1, rcRedditoRC1).toDouble(), salvato);
        }
        F.Form().SetQuadroModificato(false);
    });
    EXPECT_TRUE(ApriQuadroRC());
    EXPECT_TRUE(finestra);
}

// Input that is not as expected: a text where an amount goes counts 0; amounts far out of scale,
// as an import may write them, give finite results; days typed beyond the year are not kept.
TEST_P(TestQuadroRCMaschera, InputThatIsNotAsExpected) {
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(rcRedditoRC1, QStringLiteral("abc")));
        V.Esci();
        EXPECT_EQ(GetMaskFloat(rcTotaleRedditi), 0);
        SetMaskString(rcLimitePremi, QStringLiteral("2"));
        SetMaskString(rcOpzioneSostitutiva, QStringLiteral("X"));
        SetMaskString(rcManceOpzione, QStringLiteral("X"));
        for (const double importo : {-1e9, 1e12}) {
            for (int idMask : {rcBenefit, rcPremiOrdinari, rcPremiSostitutiva, rcManceReddito, rcManceOrdinarie})
                SetMaskFloat(idMask, importo);
            ASSERT_TRUE(V.Digita(rcRedditoRC2, QStringLiteral("1")));
            V.Esci();
            for (int idMask : {rcPremiATassazioneOrdinaria, rcPremiASostitutiva, rcSostitutivaADebito,
                               rcSostitutivaACredito, rcManceADebito, rcManceBase, rcRitenuteIrpef})
                EXPECT_TRUE(std::isfinite(GetMaskFloat(idMask))) << importo << " " << idMask;
        }
        // Days out of the field's range are refused naming the field; the focus stays in it, back
        // at the days it held, which leaving it again takes without a word.
        for (const auto& [idMask, testo] : {std::pair{rcGiorniLavoro, "999"}, {rcGiorniPensione, "-3"}}) {
            RisponditoreTest().Azzera();
            ASSERT_TRUE(V.Digita(idMask, QString::fromLatin1(testo)));
            V.Esci();
            EXPECT_EQ(F.CurrMaskObj, GetMaskObj(idMask)) << testo;
            EXPECT_TRUE(DialogoMostrato(QStringLiteral("Valore fuori dai limiti nel campo ") +
                                        GetMaskObj(idMask)->DescrizioneCampo() + QStringLiteral(": \"") +
                                        QString::fromLatin1(testo) + u'"'))
                << MessaggiMostrati();
            EXPECT_EQ(GetMaskInteger(idMask), 0) << testo;
            RisponditoreTest().Azzera();
            V.Esci();
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << testo << MessaggiMostrati();
        }
    }));
    EXPECT_TRUE(Righe(Reale).isEmpty());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRCMaschera);
