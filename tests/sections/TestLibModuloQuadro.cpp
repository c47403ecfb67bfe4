// The frame every section shares, on both engines, through the test bed's section 88 (amount 101,
// computed total 102, note 103, link field 999): which routine each mask event reaches and with
// what, the section's state started again for every mask, a ripresa that fails, the business
// sections' gate, the recompute entry and the model code's variant.

#include "sections/LibModuloQuadro.h"

#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskFormCampi.h"
#include "tests/support/QuadriTest.h"

#include <stdexcept>

namespace {

constexpr int IdResProva = 88;
constexpr int cpImporto = 101;
constexpr int cpTotale = 102;

// What the section of the test saw, in order.
QStringList Visti;
// The section's state: set by the ripresa, read by the calcolo.
struct TStatoProva {
    int Riprese = 0;
} StatoProva;

TDescrittoreQuadro QuadroProva() {
    TDescrittoreQuadro q;
    q.IdRes = IdResProva;
    q.Varianti = {{QStringLiteral("ZOV"), QStringLiteral("25.1.1"), {19}, 12},
                  {QStringLiteral("730"), QStringLiteral("25.7.3"), {13, 19}, 0}};
    q.NumeroDispatcher = 0;
    q.AzzeraStato = [] { StatoProva = {}; };
    TRoutineQuadro& r = q.Routine;
    r.Init = [] { Visti << QStringLiteral("init ") + MaskFormCorrente->VersioneQuadro; };
    r.Setup = [] { Visti << QStringLiteral("setup"); };
    r.Ripresa = [] {
        ++StatoProva.Riprese;
        Visti << QStringLiteral("ripresa");
    };
    r.Calcolo = [] {
        SetMaskFloat(cpTotale, GetMaskFloat(cpImporto) * 2);
        Visti << QStringLiteral("calcolo %1").arg(StatoProva.Riprese);
    };
    r.GestioneCampo = [](int IdMask, int Param, TFaseCampo Fase) {
        Visti << QStringLiteral("campo %1 %2 %3").arg(IdMask).arg(Param).arg(int(Fase));
        return IdMask == cpTotale && Fase == fcIngresso ? 1 : 0;
    };
    r.ControlloSalvataggio = [] {
        Visti << QStringLiteral("controllo");
        return GetMaskFloat(cpImporto) > 1000 ? 2 : 0;
    };
    r.DopoSalvataggio = [] {
        Visti << QStringLiteral("dopo salvataggio");
        return 0;
    };
    return q;
}

} // namespace

class TestLibModuloQuadro : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        Visti.clear();
        StatoProva = {};
        Quadro = QuadroProva();
    }
    bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadro(Quadro);
    }
    QStringList Righe(const QString& Key1) {
        return RigheQuery(SQLSelect({QStringLiteral("importo"), QStringLiteral("totale")}) + SQLFrom(Tabella(IdResProva)) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)));
    }
    TDescrittoreQuadro Quadro;
};

// A load, a field typed and left, a save: each event reaches its routine once, in the engine's
// order, with the field and the phase; the entering phase of a computed field makes it read-only.
TEST_P(TestLibModuloQuadro, EachMaskEventReachesItsRoutine) {
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(cpImporto, QStringLiteral("300")));
        V.Esci();
        EXPECT_TRUE(GetMaskObj(cpTotale)->ReadOnly());
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_EQ(Visti.value(0), QStringLiteral("init 25.1.1"));
    EXPECT_EQ(Visti.count(QStringLiteral("init 25.1.1")), 1);
    EXPECT_TRUE(Visti.contains(QStringLiteral("campo 101 0 0"))) << Visti.join(u',').toStdString();
    EXPECT_TRUE(Visti.contains(QStringLiteral("campo 101 0 1")));
    EXPECT_TRUE(Visti.contains(QStringLiteral("campo 102 0 0")));
    const qsizetype controllo = Visti.indexOf(QStringLiteral("controllo"));
    ASSERT_GE(controllo, 0);
    EXPECT_GT(Visti.indexOf(QStringLiteral("dopo salvataggio")), controllo);
    EXPECT_EQ(Righe(Reale), QStringList{QStringLiteral("300|600")});
    // The first load: defaults and setup, then ripresa and calcolo with the state the ripresa set.
    EXPECT_EQ(Visti.mid(1, 3), (QStringList{QStringLiteral("setup"), QStringLiteral("ripresa"), QStringLiteral("calcolo 1")}));
}

// Every mask of the section starts from the section's start state, whatever the last one left.
TEST_P(TestLibModuloQuadro, EachMaskStartsFromTheSectionsStartState) {
    StatoProva.Riprese = 40;
    EXPECT_TRUE(Apri({}));
    EXPECT_TRUE(Visti.contains(QStringLiteral("calcolo 1"))) << Visti.join(u',').toStdString();
    Visti.clear();
    EXPECT_TRUE(Apri({}));
    EXPECT_TRUE(Visti.contains(QStringLiteral("calcolo 1"))) << Visti.join(u',').toStdString();
}

// A ripresa that throws is reported under "doripresa" and ends there; the mask goes on with the
// calcolo and opens.
TEST_P(TestLibModuloQuadro, AThrowingRipresaIsReportedAndEnds) {
    Quadro.Routine.Ripresa = [] {
        SetMaskFloat(cpImporto, 7);
        throw std::runtime_error("lettura non riuscita");
    };
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) { EXPECT_EQ(GetMaskFloat(cpTotale), 14); }));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("doripresa"))) << MessaggiMostrati();
    EXPECT_TRUE(Visti.contains(QStringLiteral("calcolo 0")));
}

// The business sections open only for a registry card that names them; refused, nothing runs.
TEST_P(TestLibModuloQuadro, TheBusinessSectionGateOpensOnlyTheCardsSection) {
    Quadro.CodiceQuadroImpresa = QStringLiteral("RF");
    const QString messaggio = QStringLiteral(
        "Per avere accesso al quadro compilare il campo \"codice quadro impresa\" in \"altri dati anagrafici\"");
    // No card at all.
    ASSERT_TRUE(EseguiSQL("delete from " + TabellaScheda));
    EXPECT_FALSE(ApriQuadro(Quadro));
    EXPECT_TRUE(DialogoMostrato(messaggio)) << MessaggiMostrati();
    EXPECT_TRUE(Visti.isEmpty());
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_quadro", "RG"}}));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ApriQuadro(Quadro));
    EXPECT_TRUE(DialogoMostrato(messaggio)) << MessaggiMostrati();
    EXPECT_TRUE(Visti.isEmpty());
    ASSERT_TRUE(EseguiSQL("update " + GetNomeTabellaDaIdRes(500) + " set cod_quadro = \"RF\""));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(Apri({}));
    EXPECT_FALSE(DialogoMostrato(messaggio)) << MessaggiMostrati();
    EXPECT_FALSE(Visti.isEmpty());
}

// Pre-steps that fail open nothing.
TEST_P(TestLibModuloQuadro, FailedPreStepsOpenNothing) {
    Quadro.PrePassi = [] { return false; };
    EXPECT_FALSE(ApriQuadro(Quadro));
    EXPECT_TRUE(Visti.isEmpty());
}

// The recompute entry: without the return's row nothing runs and nothing is written; with it the
// row is recomputed and saved with no save check, and the other return of the person stays.
TEST_P(TestLibModuloQuadro, TheRecomputeEntrySavesWithoutTheCheck) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResProva, Estesa, {{"importo", "2000"}, {"totale", "1"}}));
    {
        TRegistroSQL registro;
        EXPECT_TRUE(RicalcolaQuadro(Quadro));
        EXPECT_TRUE(Visti.isEmpty()) << Visti.join(u',').toStdString();
        EXPECT_TRUE(registro.Scritture().isEmpty()) << registro.Scritture().join(u'\n').toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResProva, {{"importo", "2000"}, {"totale", "1"}}));
    EXPECT_TRUE(RicalcolaQuadro(Quadro)) << MessaggiMostrati();
    EXPECT_EQ(Righe(Reale), QStringList{QStringLiteral("2000|4000")});
    EXPECT_EQ(Righe(Estesa), QStringList{QStringLiteral("2000|1")});
    EXPECT_FALSE(Visti.contains(QStringLiteral("controllo")));
    // Without the version: the recompute entry's rule.
    EXPECT_EQ(Visti.value(0), QStringLiteral("init "));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The model code picks the version and the dependants; a code no variant names takes the first.
TEST_P(TestLibModuloQuadro, TheModelCodePicksTheVariant) {
    PrgConf.AppInfo.Sigla = QStringLiteral("730");
    EXPECT_EQ(Quadro.Variante().Versione, QStringLiteral("25.7.3"));
    EXPECT_EQ(Quadro.Variante().Dipendenze, (QList<int>{13, 19}));
    EXPECT_TRUE(Apri({}));
    EXPECT_EQ(Visti.value(0), QStringLiteral("init 25.7.3"));
    PrgConf.AppInfo.Sigla = QStringLiteral("ENC");
    EXPECT_EQ(Quadro.Variante().Versione, QStringLiteral("25.1.1"));
    EXPECT_EQ(Quadro.Variante().IndiceIstruzioni, 12);
}

// A save check's warnings and errors, each gathered into one message; only errors refuse.
TEST(TestiControllo, OnlyErrorsRefuseAndEachKindIsOneMessage) {
    RisponditoreTest().Azzera();
    TTestiControllo t;
    t.Avviso(QStringLiteral("primo avviso"));
    t.Avviso(QStringLiteral("secondo avviso"));
    EXPECT_EQ(t.Mostra(), 0);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, QStringLiteral("primo avviso\n\rsecondo avviso\n\r"));
    t.Errore(QStringLiteral("errore"));
    EXPECT_EQ(t.Mostra(), 2);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 3u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[2].Testo, QStringLiteral("errore\n\r"));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibModuloQuadro);
