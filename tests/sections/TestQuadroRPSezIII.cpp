// Section RP III on both engines: the shipped definition and tables, the computation of an element
// recomputed and read back as stored, the cascade of the codes on a small table, the field
// handler's cadastral block, the checks before and after a save. The return worked on is "…_2" of
// a person whose first return holds an element of its own: no case may read or change it.

#include "sections/QuadroRPSezIII.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/CascataCodici.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QSet>

using namespace CampiRPSezIII;

namespace {

constexpr int IdResRPSezIII = 71;
using TCampi = QList<std::pair<int, QString>>;

} // namespace

class TestQuadroRPSezIII : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2025_eseziii")));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        // The first return's element: same property number, with its data.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRPSezIII, Reale,
                                              {{"key2", "1"}, {"anno", "2024"}, {"nimmobile", "1"},
                                               {"dc_nimmob", "1"}, {"spetta50", "777"}}));
        Dichiarazione(Estesa);
        RisponditoreTest().Azzera();
    }
    void PrimaIntatta() {
        EXPECT_EQ(RigheQuery("select key2, nimmobile, dc_nimmob from " + Tabella(IdResRPSezIII) +
                             " where key1 = " + Letterale(Reale)),
                  QStringList({QStringLiteral("1|1|1")}));
    }
    double Letto(int IdMask, int Elemento = 1) {
        const TQueryAperta q(EseguiQuery(SQLSelect({Colonna(IdResRPSezIII, IdMask)}) + SQLFrom(Tabella(IdResRPSezIII)) +
                                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Estesa) +
                                                  SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 0, Elemento)))));
        return q && !q->IsEmpty() ? ValoreImporto(GetValoreCampo(q, 1, 1, 0.0)) : -1;
    }
    void Elemento(int Numero, const TCampi& Campi) {
        TValori riga = {{"key2", QString::number(Numero)}};
        for (const auto& [idMask, valore] : Campi)
            riga << std::pair{Colonna(IdResRPSezIII, idMask), valore};
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRPSezIII, Estesa, riga));
    }
    void Svuota() {
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRPSezIII) + " where key1 = " + Letterale(Estesa)));
    }
    QStringList Righe() {
        return RigheTabella(Tabella(IdResRPSezIII) + " where key1 = " + Letterale(Estesa), "key2");
    }
    void InMaschera(const TVistaMaskFormTest::TCopione& Copione) {
        TVistaMaskFormTest::Accoda(Copione);
        EXPECT_TRUE(ApriQuadroRPSezIII()) << MessaggiMostrati();
    }
    // Types the text into the field and leaves it, as the field handler sees it.
    static void Esce(TMaskForm& F, int IdMask, const QString& Testo) {
        SetMaskString(IdMask, Testo);
        F.DoHandleEvent(MSG_ON_EXIT, IdMask, 0);
    }
    static bool SolaLettura(TMaskForm& F, int IdMask) { return F.DoHandleEvent(MSG_ON_ENTER, IdMask, 0) == 1; }
    static QStringList Voci(int IdMask) {
        QStringList v;
        for (int i = 1; i <= GetMaskCountComboBox(IdMask); ++i)
            v << GetMaskValoreComboBox(IdMask, i, QStringLiteral("?"));
        return v;
    }
    static bool Abilitato(int IdMask) { return GetMaskObj(IdMask)->Enabled(); }
};

// The dispatcher opens 1109 through the routine table on the shipped layout: every field placed
// without a message, section 4 holding exactly the cadastral block, "Riepilogo" on the bar, the
// button of 124; the columns RN reads are bound.
TEST_P(TestQuadroRPSezIII, TheDispatcherOpensTheShippedLayout) {
    RegistraServiziQuadri();
    EXPECT_TRUE(ServizioDisponibile(ServiziProgramma().RicalcolaQuadroRPSezIII));
    int aperta = 0;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        aperta = F.CurrIdRes;
        EXPECT_EQ(F.VersioneQuadro, QStringLiteral("25.4.9"));
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        QSet<int> sezione4;
        for (const auto& c : F.MaskObjList())
            if (c->TipoInput != 0 && c->Sezione == SezioneDatiCatastali)
                sezione4 << c->IdMask();
        QSet<int> attesi;
        for (int id = CatastoNumero; id <= DomandaProvincia; ++id)
            attesi << id;
        EXPECT_EQ(sezione4, attesi);
        ASSERT_EQ(F.ComandiAvanzate.size(), 1);
        EXPECT_EQ(F.ComandiAvanzate[0].IdMenu, ComandoRiepilogoRPSezIII);
        EXPECT_EQ(F.ComandiAvanzate[0].Caption, QStringLiteral("Riepilogo"));
        EXPECT_TRUE(F.BarraAvanzateVisibile());
        EXPECT_FALSE(IsSezioniVisibili({SezioneDatiCatastali}));
    });
    OpenMaskByNumber(1109);
    EXPECT_EQ(aperta, IdResRPSezIII);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    for (const auto& [idMask, colonna] :
         {std::pair{Anno, "anno"}, {Spetta60, "spetta60"}, {SpettaVerde, "spetta_verde"}, {Spetta110, "spetta110"},
          {PrimoGruppo, "pcc_cod"}, {PrimoGruppo + 1, "pcc_anno1"}, {PrimoGruppo + 6, "pcc_rata1"},
          {ArredoNumeroRata, "arr_nrata"}, {ArredoRata, "arr_rata"}, {GiovaniRata, "giov_rata"}, {IvaRata, "iva_rata"},
          {Rata50, "rata_50"}, {Rata110, "rata_110"}, {Rata90, "rata_90"}, {Rata70, "rata_70"}})
        EXPECT_EQ(Colonna(IdResRPSezIII, idMask), QLatin1String(colonna)) << idMask;
}

// "Ricalcolo RP III-A/III-C" from the program's menu: a return with no row of RP III has nothing to
// recompute, and the command says so, writing nothing (the first return's element is that return's
// own); once the return has an element, the command recomputes it with no word.
TEST_P(TestQuadroRPSezIII, TheMenuCommandSaysWhenThereIsNothingToRecompute) {
    RegistraServiziQuadri();
    ExecuteMenuCommand(205);
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral("Ricalcolo RP III-A/III-C: nulla da ricalcolare.\r\n"
                                         "La dichiarazione ") +
                          Estesa +
                          QStringLiteral(" non ha righe nel Quadro RP sezione III - Recupero del "
                                         "patrimonio edilizio.")});
    EXPECT_TRUE(Righe().isEmpty());
    PrimaIntatta();

    RisponditoreTest().Azzera();
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{Anno, "2024"}, {NumeroRata, "1"}, {SpesaSostenuta, "1000"}}));
    ExecuteMenuCommand(205);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_EQ(Letto(Spetta50), 100);
    PrimaIntatta();
}

// The admitted expense, the instalment count and the column of the year's instalment, recomputed
// without a window on the shipped table.
TEST_P(TestQuadroRPSezIII, TheComputationPlacesTheInstalment) {
    struct TCaso {
        const char* Nome;
        TCampi Campi;
        QList<std::pair<int, double>> Attesi;
    };
    const TCaso casi[] = {
        {"2024 senza codice", {{Anno, "2024"}, {NumeroRata, "1"}, {SpesaSostenuta, "120000"}},
         {{SpesaAmmessa, 96000}, {Spetta50, 9600}, {Spetta110, 0}}},
        {"2022 codice 5 al 110%", {{Anno, "2022"}, {Codice, "5"}, {Percentuale, "1"}, {NumeroRata, "3"},
                                   {SpesaSostenuta, "200000"}},
         {{SpesaAmmessa, 96000}, {Spetta110, 24000}, {Spetta50, 0}}},
        {"2022 codice 5 maggiorato", {{Anno, "2022"}, {Codice, "5"}, {Percentuale, "1"}, {NumeroRata, "3"},
                                      {Maggiorato, "X"}, {SpesaSostenuta, "200000"}},
         {{SpesaAmmessa, 144000}, {Spetta110, 36000}}},
        {"2023 codice 6 al 70%", {{Anno, "2023"}, {Codice, "6"}, {Percentuale, "0"}, {NumeroRata, "2"},
                                  {SpesaSostenuta, "50000"}},
         {{SpesaAmmessa, 50000}, {Spetta70, 10000}}},
        {"2018 codice 13 verde", {{Anno, "2018"}, {Codice, "13"}, {NumeroRata, "7"}, {SpesaSostenuta, "200000"}},
         {{SpesaAmmessa, 200000}, {SpettaVerde, 20000}}},
        {"spesa negativa", {{Anno, "2024"}, {NumeroRata, "1"}, {SpesaSostenuta, "-100"}},
         {{SpesaAmmessa, 0}, {Spetta50, 0}}},
        {"2014 fuori tabella", {{Anno, "2014"}, {SpesaSostenuta, "5000"}, {SpesaAmmessa, "1234"}},
         {{SpesaAmmessa, 1234}, {Spetta50, 0}, {Spetta65, 0}}},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(Svuota());
        ASSERT_NO_FATAL_FAILURE(Elemento(1, c.Campi));
        ASSERT_TRUE(RicalcolaQuadroRPSezIII()) << MessaggiMostrati();
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_EQ(Letto(idMask), atteso) << idMask;
    }
    PrimaIntatta();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Two hundred elements recompute, each with its own instalment.
TEST_P(TestQuadroRPSezIII, TwoHundredElements) {
    constexpr int Elementi = 200;
    ASSERT_TRUE(UniDB->InTransazione([&] {
        for (int i = 1; i <= Elementi; ++i)
            if (!EseguiSQL("insert into " + Tabella(IdResRPSezIII) +
                           " (key1, key2, anno, rata10, importo_sost) values (" + Letterale(Estesa) + ", " +
                           QString::number(i) + ", \"2024\", \"1\", " + QString::number(1000 * i) + ")"))
                return false;
        return true;
    }));
    ASSERT_TRUE(RicalcolaQuadroRPSezIII()) << MessaggiMostrati();
    EXPECT_EQ(Letto(Spetta50, 1), 100);
    EXPECT_EQ(Letto(Spetta50, 200), 9600);
    EXPECT_EQ(RigheQuery("select count(*) from " + Tabella(IdResRPSezIII) + " where key1 = " + Letterale(Estesa) +
                         " and spetta50 > 0"),
              QStringList({QStringLiteral("200")}));
    PrimaIntatta();
}

// The other expenses and the element's totals; a second-group 2024 instalment at 110% joins
// rata_110 as the first group's does, so that RN deducts it.
TEST_P(TestQuadroRPSezIII, TheOtherExpensesAndTheTotals) {
    const int g1 = PrimoGruppo, g2 = SecondoGruppo;
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{ArredoAnno, "2024"}, {ArredoNumeroRata, "1"}, {ArredoSostenuta, "7000"},
                                         {GiovaniSostenuta, "20000"}, {IvaAnno, "2017"}, {IvaNumeroRata, "8"},
                                         {IvaPagata, "1234"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(2, {{g1, "4"}, {g1 + 1, "2020"}, {g1 + 2, "5000"}, {g1 + 3, "1"},
                                         {g2, "3"}, {g2 + 1, "2024"}, {g2 + 2, "3000"}, {g2 + 3, "1"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(3, {{g1, "1"}, {g1 + 2, "1000"}, {g2, "3"}, {g2 + 1, "2023"}, {g2 + 2, "4000"},
                                         {g2 + 3, "2"}}));
    ASSERT_TRUE(RicalcolaQuadroRPSezIII()) << MessaggiMostrati();
    EXPECT_EQ(Letto(ArredoAmmessa), 5000);
    EXPECT_EQ(Letto(ArredoRata), 500);
    EXPECT_EQ(Letto(GiovaniAmmessa), 16000);
    EXPECT_EQ(Letto(GiovaniRata), 1600);
    EXPECT_EQ(Letto(IvaRata), 123);
    EXPECT_EQ(Letto(Rata50), 500 + 1600 + 123);
    EXPECT_EQ(Letto(g1 + 6, 2), 0);
    EXPECT_EQ(Letto(g2 + 6, 2), 300);
    EXPECT_EQ(Letto(Rata110, 2), 300);
    EXPECT_EQ(Letto(g1 + 6, 3), 200);
    EXPECT_EQ(Letto(Rata50, 3), 200);
    EXPECT_EQ(Letto(g2 + 6, 3), 1000);
    EXPECT_EQ(Letto(Rata90, 3), 1000);
    PrimaIntatta();
}

// The cascade on a small table: one value set and locked, several editable keeping a listed
// value, a stored "0" shown empty; a year not listed locks the six fields keeping their values;
// the check box by its rows.
TEST_P(TestQuadroRPSezIII, TheCodesCascadeFromTheTable) {
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(
        QStringLiteral("tbgen_2025_eseziii"),
        "key1:A:4;antisismico:A:2;intervpart:A:1;rateizzatoap:A:1;detraz110:A:1;numerorata:A:2;maggsisma:A:1\n"
        "2024;0;0;0;0;1;\n"
        "2024;5;1;0;1;1;X\n"
        "2024;5;4;0;1;1;\n"
        "2023;6;0;0;0;2;\n"
        "2023;6;0;0;1;2;X\n"
        "2023;6;0;0;1;2;\n"
        "2022;7;0;0;1;3;\n"));
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
        Esce(F, Anno, QStringLiteral("2024"));
        EXPECT_EQ(Voci(Anno), QStringList({"2024", "2023", "2022"}));
        EXPECT_EQ(Voci(Codice), QStringList({"", "5"}));
        EXPECT_TRUE(Abilitato(Codice));
        // No code: one row, every code set and locked; the stored "0" shows empty.
        EXPECT_EQ(Voci(CasoParticolare), QStringList({""}));
        EXPECT_FALSE(Abilitato(CasoParticolare));
        EXPECT_EQ(GetMaskString(Percentuale), QStringLiteral("0"));
        EXPECT_FALSE(Abilitato(Percentuale));
        EXPECT_EQ(Voci(NumeroRata), QStringList({"1"}));
        // One row, not "X": the box cleared and locked.
        EXPECT_FALSE(Abilitato(Maggiorato));

        Esce(F, Codice, QStringLiteral("5"));
        EXPECT_EQ(Voci(CasoParticolare), QStringList({"1", "4"}));
        EXPECT_TRUE(Abilitato(CasoParticolare));
        EXPECT_EQ(GetMaskString(CasoParticolare), QString());
        Esce(F, CasoParticolare, QStringLiteral("1"));
        EXPECT_EQ(GetMaskString(CasoParticolare), QStringLiteral("1"));
        // One row "X": the box enabled; not ticked, no percentage row.
        EXPECT_TRUE(Abilitato(Maggiorato));
        EXPECT_EQ(GetMaskString(Percentuale), QString());
        EXPECT_FALSE(Abilitato(Percentuale));
        Esce(F, Maggiorato, QStringLiteral("X"));
        EXPECT_EQ(GetMaskString(Percentuale), QStringLiteral("1"));
        Esce(F, CasoParticolare, QStringLiteral("4"));
        EXPECT_FALSE(Abilitato(Maggiorato));

        // Two rows, "X" and "": enabled; ticked narrows 109 to the "X" row.
        Esce(F, Anno, QStringLiteral("2023"));
        EXPECT_EQ(GetMaskString(Codice), QStringLiteral("6"));
        EXPECT_FALSE(Abilitato(Codice));
        EXPECT_TRUE(Abilitato(Maggiorato));
        EXPECT_EQ(Voci(Percentuale), QStringList({"0", "1"}));
        Esce(F, Percentuale, QStringLiteral("0"));
        Esce(F, Maggiorato, QStringLiteral("X"));
        EXPECT_EQ(GetMaskString(Percentuale), QStringLiteral("1"));
        EXPECT_FALSE(Abilitato(Percentuale));

        // A year the table does not list: the six fields locked, their values kept.
        Esce(F, Anno, QStringLiteral("2019"));
        for (const int id : {Codice, CasoParticolare, Rateizzazione, NumeroRata, Maggiorato, Percentuale})
            EXPECT_FALSE(Abilitato(id)) << id;
        EXPECT_EQ(GetMaskString(Codice), QStringLiteral("6"));
        EXPECT_EQ(GetMaskCountComboBox(Codice), 0);
        // No year: cleared.
        Esce(F, Anno, QString());
        EXPECT_EQ(GetMaskString(Codice), QString());
    });
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Codes reach SQL only as whole numbers: texts that would change a statement match nothing; a
// missing table leaves the lists empty.
TEST_P(TestQuadroRPSezIII, HostileCodesMatchNothing) {
    const QString tabella = QStringLiteral("tbgen_2025_eseziii");
    EXPECT_TRUE(EsisteCombinazione(tabella, {{"key1", "2024"}, {"antisismico", "0"}, {"numerorata", "1"}}));
    for (const char* t : {"1 or 1=1", "'", "2024;", "\"", "-1", "2024 "}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(EsisteCombinazione(tabella, {{"key1", QString::fromLatin1(t)}, {"numerorata", "1"}}));
        EXPECT_FALSE(EsisteCombinazione(tabella, {{"key1", "2024"}, {"numerorata", QString::fromLatin1(t)}}));
    }
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
        Esce(F, Anno, QStringLiteral("2024"));
        Esce(F, Codice, QStringLiteral("1'"));
        EXPECT_EQ(GetMaskCountComboBox(CasoParticolare), 0);
        SetMaskString(NumeroRata, QStringLiteral("1"));
        SetMaskString(SpesaSostenuta, QStringLiteral("100"));
        SetMaskString(NumeroImmobile, QStringLiteral("1"));
        RisponditoreTest().Azzera();
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("La combinazione dei dati inseriti non è corretta")));
    });
    ASSERT_TRUE(EseguiSQL("drop table " + tabella));
    RisponditoreTest().Azzera();
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
        Esce(F, Anno, QStringLiteral("2024"));
        EXPECT_EQ(GetMaskCountComboBox(Anno), 0);
        EXPECT_EQ(GetMaskCountComboBox(Codice), 0);
    });
}

// The shipped table holds the combinations the computation's examples use.
TEST_P(TestQuadroRPSezIII, TheShippedTableHoldsTheExamples) {
    const QString tabella = QStringLiteral("tbgen_2025_eseziii");
    const QList<QStringList> esempi = {{"2024", "0", "0", "0", "1"}, {"2022", "5", "0", "0", "3"},
                                       {"2023", "6", "0", "0", "2"}, {"2018", "13", "0", "0", "7"},
                                       {"2015", "0", "4", "4", "10"}};
    for (const QStringList& e : esempi) {
        SCOPED_TRACE(e.join(u' ').toStdString());
        EXPECT_TRUE(EsisteCombinazione(tabella, {{"key1", e[0]}, {"antisismico", e[1]}, {"intervpart", e[2]},
                                                 {"rateizzatoap", e[3]}, {"numerorata", e[4]}}));
    }
    EXPECT_EQ(RigheQuery("select count(*) from " + tabella + " where key1 = \"2022\" and antisismico = \"5\""
                         " and detraz110 = \"1\" and maggsisma = \"X\""),
              QStringList({QStringLiteral("1")}));
}

// The cadastral block: before 2011 the property is cleared and locked; a property whose data another
// element of this return holds hides the block (the first return's element never counts).
TEST_P(TestQuadroRPSezIII, TheCadastralBlockFollowsYearAndProperty) {
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{Anno, "2024"}, {NumeroRata, "1"}, {SpesaSostenuta, "100"},
                                         {NumeroImmobile, "2"}, {CatastoNumero, "2"}, {CatastoComune, "F205"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(2, {{Anno, "2023"}, {NumeroRata, "2"}, {SpesaSostenuta, "100"}}));
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
        V.DigitaSelezione(QStringLiteral("2"));
        EXPECT_EQ(GetMaskInteger(CampiRPSezIII::Elemento), 2);
        Esce(F, NumeroImmobile, QStringLiteral("1"));
        EXPECT_TRUE(IsSezioniVisibili({SezioneDatiCatastali}));
        SetMaskString(CatastoComune, QStringLiteral("F205"));
        Esce(F, Anno, QStringLiteral("2010"));
        EXPECT_EQ(GetMaskString(NumeroImmobile), QString());
        EXPECT_EQ(GetMaskString(CatastoComune), QString());
        EXPECT_TRUE(SolaLettura(F, NumeroImmobile));
        Esce(F, Anno, QStringLiteral("2011"));
        EXPECT_FALSE(SolaLettura(F, NumeroImmobile));
        Esce(F, NumeroImmobile, QStringLiteral("2"));
        EXPECT_FALSE(IsSezioniVisibili({SezioneDatiCatastali}));
        // The button lists element 1's data for property 2.
        TGrigliaSelezione vista;
        ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& G, QString&) {
            vista = G;
            EXPECT_EQ(RigheQuery(G.SQL).size(), 1);
            return false;
        };
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, NumeroImmobile, 0);
        ServiziEsterni().ViewDBGridFormBySQLDefWidth = nullptr;
        EXPECT_EQ(vista.Caption, QStringLiteral("Dati catastali"));
        EXPECT_EQ(vista.Didascalie.value(0), QStringLiteral("Elemento"));
        EXPECT_EQ(vista.Didascalie.value(19), QStringLiteral("Prov. ufficio"));
        // Property 1: the first return's data do not count.
        Esce(F, NumeroImmobile, QStringLiteral("1"));
        EXPECT_TRUE(IsSezioniVisibili({SezioneDatiCatastali}));
    });
    EXPECT_TRUE(ApriQuadroRPSezIII()) << MessaggiMostrati();
    PrimaIntatta();
}

// The checks of a save, each refusing or letting through.
TEST_P(TestQuadroRPSezIII, TheSaveChecks) {
    const TCampi base = {{Anno, "2023"}, {NumeroRata, "2"}, {SpesaSostenuta, "100"}};
    struct TCaso {
        const char* Nome;
        TCampi Campi;
        bool Salvato;
        QString Messaggio;
    };
    const TCaso casi[] = {
        {"2023 senza immobile", base, true, {}},
        {"2024 senza immobile", {{Anno, "2024"}, {NumeroRata, "1"}, {SpesaSostenuta, "100"}}, false,
         "A PARTIRE DAL 2011, PER LE SPESE SOSTENUTE \n\rÈ NECESSARIO INDICARE ANCHE I DATI \n\r"
         "IDENTIFICATIVI DELL'IMMOBILE"},
        {"spesa negativa", {{Anno, "2023"}, {NumeroRata, "2"}, {SpesaSostenuta, "-5"}}, true, {}},
        {"spesa zero", {{Anno, "2023"}, {NumeroRata, "2"}}, false, "Indicare l'importo sostenuto"},
        {"nessun anno", {}, false, "Non è stato compilato il campo \"Anno\""},
        {"combinazione", {{Anno, "2023"}, {NumeroRata, "9"}, {SpesaSostenuta, "100"}}, false,
         "La combinazione dei dati inseriti non è corretta"},
        {"foglio mancante", {{Anno, "2023"}, {NumeroRata, "2"}, {SpesaSostenuta, "100"}, {NumeroImmobile, "1"},
                             {CatastoComune, "F205"}, {CatastoTerreniUrbano, "U"}, {CatastoParticella1, "1"}},
         false, "Indicare il campo \"Foglio\""},
        {"arredo senza spesa", {{ArredoAnno, "2024"}, {ArredoNumeroRata, "1"}}, true,
         "Spese arredo - non è stata compilata la spesa sostenuta"},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(Svuota());
        RisponditoreTest().Azzera();
        bool salvato = false;
        InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
            for (const auto& [idMask, valore] : c.Campi)
                SetMaskString(idMask, valore);
            F.DoHandleEvent(MSG_CALCOLO, 0);
            salvato = F.SalvaMaschera(false, true);
        });
        EXPECT_EQ(salvato, c.Salvato) << MessaggiMostrati();
        EXPECT_EQ(Righe().size(), c.Salvato ? 1 : 0);
        if (!c.Messaggio.isEmpty()) {
            EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << MessaggiMostrati();
        }
    }
    PrimaIntatta();
}

// The order numbers across the elements: a second element with the data of property 1 is refused;
// 1 and 3 save with the warning; 2 without data anywhere is rolled back, the table unchanged.
TEST_P(TestQuadroRPSezIII, TheOrderNumbersAcrossElements) {
    const TCampi spesa = {{Anno, "2023"}, {NumeroRata, "2"}, {SpesaSostenuta, "100"}};
    ASSERT_NO_FATAL_FAILURE(Elemento(1, spesa + TCampi{{NumeroImmobile, "1"}, {CatastoNumero, "1"},
                                                      {CatastoCondominio, "X"}}));
    const QStringList prima = Righe();
    // The after-save check reads the return's elements once, however many there are.
    struct TCaso {
        const char* Nome;
        TCampi Campi;
        bool Salvato;
        QString Messaggio;
        int LettureDopo;
    };
    const TCaso casi[] = {
        {"dati catastali doppi", {{NumeroImmobile, "1"}, {CatastoNumero, "1"}}, false,
         "Dati catastali - Presenza di più righi con numero ordine immobile 1", 0},
        {"numero 2 senza dati", {{NumeroImmobile, "2"}}, false,
         "Presenza di righi con numero ordine immobile e assenza dei relativi dati catastali", 1},
        {"numero 3 non progressivo", {{NumeroImmobile, "3"}, {CatastoCondominio, "X"}}, true,
         "Presenza di righi con numero ordine immobile non progressivo", 1},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        const TRegistroSQL registro;
        bool salvato = false;
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
            F.NuovoElemento();
            for (const auto& [idMask, valore] : spesa + c.Campi)
                SetMaskString(idMask, valore);
            // The order number of the data as the computation copies it, unless the case sets it.
            if (!c.Campi.contains({CatastoNumero, QStringLiteral("1")}))
                F.DoHandleEvent(MSG_CALCOLO, 0);
            salvato = F.SalvaMaschera(false, true);
        });
        EXPECT_TRUE(ApriQuadroRPSezIII()) << MessaggiMostrati();
        EXPECT_EQ(salvato, c.Salvato);
        EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << MessaggiMostrati();
        EXPECT_EQ(std::count_if(registro.Testi.begin(), registro.Testi.end(),
                                [](const QString& s) { return s.contains(QLatin1String("nimmobile,dc_nimmob,al_nimmob")); }),
                  c.LettureDopo);
        if (!c.Salvato) {
            EXPECT_EQ(Righe(), prima);
        }
    }
    PrimaIntatta();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRPSezIII);
