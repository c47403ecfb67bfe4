// Section RS on its shipped definition and layout, on both engines: the family members' quotas and
// their limit, the figures of the business section field 900 names, the ACE prospect with RN's
// limit and last year's excess, the urban free zones, the losses of previous years, the lists and
// the locks. Every computation runs on the return "…_2" of a person whose first return has RF,
// RG, RN, losses and RS rows of its own, which must never be read for it.

#include "sections/QuadroRS.h"

#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "program/Y317Servizi.h"
#include "sections/LibListeRS.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

namespace {

constexpr int IdResQuadroRS = 34;
constexpr int IdResQuadroRF = 27;
constexpr int IdResQuadroRG = 32;
constexpr int IdResQuadroRD = 30;
constexpr int IdResPerditeRS = 4;
constexpr int IdResQuadroRN = 19;
using TCampi = QList<std::pair<int, QString>>;
using namespace CampiRS;

const QStringList TreRigheLimite = {QStringLiteral("Il Totale Quote Familiari non può essere superiore al 49%"),
                                    QStringLiteral("Eccetto per le Imprese Coniugali,che possono raggiungere"),
                                    QStringLiteral("il 50%.")};

} // namespace

class TestQuadroRS : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Reale, {{"cod_quadro", "RF"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}}));
        // The first return's rows, which no ripresa of the further return may read.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResQuadroRF, Reale, {{"key2", "1"}, {"f43_2", "99999"}, {"f61_4t_05", "999"},
                                                             {"tot_famili", "10"}, {"flag_ace", "X"}, {"f52_2", "999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResQuadroRG, Reale, {{"key2", "1"}, {"tot", "88888"}, {"tot_famili", "10"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResQuadroRN, Reale, {{"n1_4", "-5"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResPerditeRS, Reale, {{"rf_p_xx", "999"}, {"rf_i_xx", "999"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResQuadroRS, Reale, {{"key2", "2"}, {"rs037006", "999"}, {"ace1", "999"}}));
        Dichiarazione(Estesa);
    }

    // Element Numero of the further return stored with the values by field (in place of any
    // stored one of that number).
    void Modulo(int Numero, const TCampi& Valori) {
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResQuadroRS) + " where key1 = \"" + Estesa + "\" and key2 = " +
                              QString::number(Numero)));
        TValori riga = {{QStringLiteral("key2"), QString::number(Numero)}};
        for (const auto& [idMask, valore] : Valori)
            riga << std::pair{Colonna(IdResQuadroRS, idMask), valore};
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResQuadroRS, Estesa, riga));
    }
    // Opens RS on the further return, its first element shown, and plays the script.
    bool Apri(TVistaMaskFormTest::TCopione Copione) {
        RisponditoreTest().Azzera();
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriQuadroRS();
    }
    // Last year's definitions and RS table, with rows of this person's two returns.
    void AnnoPrecedente() {
        Memorizza(QStringLiteral("zov-2024.inf"), QStringLiteral("[34]\nFileRes=zov-2024-rs.res\n"));
        Memorizza(QStringLiteral("zov-2024-rs.res"),
                  QStringLiteral("[globale]\nFileDBF=zov_2024_rs\n\n[key1]\nPosizione=1\nTipoCampo=A\nLenCampo=20\n\n"
                                 "[key2]\nPosizione=2\nTipoCampo=S\n\n[rs037011]\nPosizione=3\nTipoCampo=N\n"));
        ASSERT_TRUE(EseguiSQL("create table zov_2024_rs (key1 varchar(20), key2 integer, rs037011 numeric(15,2))"));
        for (const auto& [chiave, elemento, importo] : {std::tuple{Estesa, 1, 300}, std::tuple{Estesa, 2, 400},
                                                        std::tuple{Reale, 1, 77}})
            ASSERT_TRUE(EseguiSQL("insert into zov_2024_rs values (\"" + chiave + "\", " + QString::number(elemento) +
                                  ", " + QString::number(importo) + ")"));
    }
    static bool Mostrato(const QString& Testo) { return DialogoMostrato(Testo); }
};

// Leaving a member's quota points out the limit when both together pass 50; the values stay.
TEST_P(TestQuadroRS, TheMembersQuotasLimitIsPointedOutOnLeaving) {
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(Familiare1.Quota, QStringLiteral("30")));
        V.Esci();
        ASSERT_TRUE(V.Digita(Familiare2.Quota, QStringLiteral("20")));
        V.Esci();
        EXPECT_FALSE(Mostrato(TreRigheLimite.join(QStringLiteral("\r\n")))) << MessaggiMostrati();
        ASSERT_TRUE(V.Digita(Familiare2.Quota, QStringLiteral("21")));
        V.Esci();
        EXPECT_TRUE(Mostrato(TreRigheLimite.join(QStringLiteral("\r\n")))) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Familiare2.Quota), 21);
    }));
    EXPECT_EQ(RicalcoliRN, 1);
}

// What the calcolo works out on opening, case by case (element 1 of the further return).
TEST_P(TestQuadroRS, TheCalcoloGivesSharesZonesAndACE) {
    const struct {
        const char* Caso;
        TCampi Campi;
        TValori RN, RD, Perdite;
        TCampi Attesi;
    } casi[] = {
        {"a quarter of the professional income", {{QuadroRiferimento, "RE"}, {RedditoDaRipartire, "10000"}, {Familiare1.Quota, "25"}},
         {}, {}, {}, {{Familiare1.QuotaReddito, "2500"}, {Familiare2.QuotaReddito, "0"}}},
        {"no quota for member 2 clears its shares and its ACE",
         {{QuadroRiferimento, "RE"}, {RedditoDaRipartire, "10000"}, {RitenuteDaRipartire, "1000"}, {Familiare1.Quota, "25"},
          {Familiare1.ACE, "200"}, {Familiare2.QuotaReddito, "500"}, {Familiare2.QuotaRitenute, "50"}, {Familiare2.ACE, "300"}},
         {}, {}, {}, {{Familiare1.QuotaRitenute, "250"}, {Familiare1.ACE, "200"}, {Familiare2.QuotaReddito, "0"},
                      {Familiare2.QuotaRitenute, "0"}, {Familiare2.ACE, "0"}}},
        {"a zone's exemption capped by its employees", {{588, "2"}, {589, "150000"}, {590, "200000"}, {594, "160000"}}, {}, {}, {},
         {{590, "110000"}, {TotaleEsenzioniZFU, "110000"}, {TotaleRedditiZFU, "150000"}, {593, "150000"}, {595, "10000"}}},
        {"a zone not due", {{592, "X"}, {588, "2"}, {589, "150000"}, {590, "200000"}}, {}, {}, {},
         {{588, "0"}, {589, "0"}, {590, "0"}, {TotaleEsenzioniZFU, "0"}}},
        {"ACE with a negative RN limit", {{CedenteACE, "BNCLGU70A01F205X"}, {ACERicevuta, "1000"}}, {{"n1_4", "-100"}},
         {{"flag_ace", "X"}, {"rd017001", "800"}}, {},
         {{ACETotale, "1000"}, {RedditoACE, "800"}, {ACEUtilizzata, "0"}, {ACEResidua, "1000"}, {ACEDichiarata, "1000"}}},
        {"ACE within RN's limit and the income", {{CedenteACE, "BNCLGU70A01F205X"}, {ACERicevuta, "1000"}, {Familiare1.Quota, "10"}, {Familiare1.ACE, "100"}},
         {{"n1_4", "600"}}, {{"flag_ace", "X"}, {"rd017001", "800"}}, {},
         {{ACEAttribuita, "100"}, {ACEUtilizzata, "600"}, {ACEResidua, "300"}, {DifferenzaACE, "0"}}},
        {"ACE of an unticked section counts nothing", {{CedenteACE, "BNCLGU70A01F205X"}, {ACERicevuta, "1000"}}, {{"n1_4", "600"}},
         {{"rd017001", "800"}}, {}, {{RedditoACE, "0"}, {ACEUtilizzata, "0"}}},
        {"ACE received without who passed it", {{ACERicevuta, "1000"}}, {}, {}, {}, {{ACERicevuta, "0"}}},
        {"the losses of previous years, positive", {}, {}, {},
         {{"rf_p_xx", "-300"}, {"in_f_xx", "500"}, {"rf_i_xx", "400"}},
         {{PerditeRF, "300"}, {PerditeIn, "400"}, {PerditeRiportabili, "400"}}},
        {"realignment and totals", {{4238, "100"}, {4240, "50"}, {4242, "30"}, {400, "10"}, {402, "40"}, {1008, "100"},
                                    {1009, "50"}, {1010, "120"}, {1011, "80"}, {213, "10"}, {217, "30"}},
         {}, {}, {}, {{4244, "120"}, {402, "10"}, {1010, "100"}, {1011, "50"}, {1012, "0"}, {221, "0"}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        for (const int idRes : {IdResQuadroRN, IdResQuadroRD, IdResPerditeRS, IdResQuadroRS})
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(idRes) + " where key1 = \"" + Estesa + "\""));
        for (const auto& [idRes, valori] : {std::pair{IdResQuadroRN, c.RN}, std::pair{IdResQuadroRD, c.RD}, std::pair{IdResPerditeRS, c.Perdite}})
            if (!valori.isEmpty()) {
                ASSERT_NO_FATAL_FAILURE(InserisciRiga(idRes, Estesa, valori));
            }
        ASSERT_NO_FATAL_FAILURE(Modulo(1, c.Campi));
        EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
            for (const auto& [idMask, atteso] : c.Attesi)
                EXPECT_DOUBLE_EQ(GetMaskFloat(idMask), atteso.toDouble()) << idMask;
        }));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
}

// Field 900 names the business section: RF's (or RG's) first row of this return gives 903, 907,
// the regime and the label; quotas beyond its total are pointed out; without a row, or with the
// ripresa blocked, the stored figures stay.
TEST_P(TestQuadroRS, TheReferredBusinessSectionGivesItsFigures) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResQuadroRF, Estesa, {{"key2", "1"}, {"f43_2", "50000"}, {"f61_4t_05", "2000"},
                                                            {"tot_famili", "49"}}));
    ASSERT_NO_FATAL_FAILURE(Modulo(1, {{QuadroRiferimento, "RF"}, {Familiare1.Quota, "30"}}));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_DOUBLE_EQ(GetMaskFloat(RedditoDaRipartire), 50000);
        EXPECT_DOUBLE_EQ(GetMaskFloat(RitenuteDaRipartire), 2000);
        EXPECT_DOUBLE_EQ(GetMaskFloat(Familiare1.QuotaReddito), 15000);
        EXPECT_EQ(GetMaskString(Regime), QStringLiteral("1"));
        EXPECT_TRUE(Etichette(F).contains(QStringLiteral("Quote dei Familiari indicate nel quadro: RF = 49")))
            << Etichette(F).join(u'|').toStdString();
    }));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // A section without figures of its own compares the quotas with nothing: RF's total of the
    // mask before is not kept.
    ASSERT_NO_FATAL_FAILURE(Modulo(1, {{QuadroRiferimento, "RE"}, {Familiare1.Quota, "30"}, {Familiare2.Quota, "25"}}));
    EXPECT_TRUE(Apri({}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(Modulo(1, {{QuadroRiferimento, "RF"}, {Familiare1.Quota, "30"}}));

    // Another element's quotas of RF count towards the total.
    ASSERT_NO_FATAL_FAILURE(Modulo(2, {{QuadroRiferimento, "RF"}, {Familiare1.Quota, "10"}, {Familiare2.Quota, "10"}}));
    EXPECT_TRUE(Apri({}));
    EXPECT_TRUE(Mostrato(QStringLiteral("Il totale quote inserite nei quadri RS è maggiore di quanto indicato nel quadro: RF")))
        << MessaggiMostrati();

    // RG has rows only in the first return: none for this one.
    ASSERT_NO_FATAL_FAILURE(Modulo(1, {{QuadroRiferimento, "RG"}, {RedditoDaRipartire, "123"}}));
    EXPECT_TRUE(Apri([](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_DOUBLE_EQ(GetMaskFloat(RedditoDaRipartire), 123);
        EXPECT_EQ(GetMaskString(Regime), QStringLiteral("3"));
        EXPECT_FALSE(Etichette(F).join(u'|').contains(QStringLiteral("Quote dei Familiari"))) << Etichette(F).join(u'|').toStdString();
    }));
    EXPECT_TRUE(Mostrato(QStringLiteral("Elemento di collegamento non trovato!!"))) << MessaggiMostrati();

    ASSERT_NO_FATAL_FAILURE(Modulo(1, {{QuadroRiferimento, "RF"}, {BloccoRipresa, "fermo"}, {RedditoDaRipartire, "123"}}));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) { EXPECT_DOUBLE_EQ(GetMaskFloat(RedditoDaRipartire), 123); }));
    EXPECT_TRUE(Mostrato(QStringLiteral("La ripresa è stata bloccata dall'utente"))) << MessaggiMostrati();

    // "CM" is read as LM, which has no figures to take.
    ASSERT_NO_FATAL_FAILURE(Modulo(1, {{QuadroRiferimento, "CM"}}));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) { EXPECT_EQ(GetMaskString(QuadroRiferimento), QStringLiteral("LM")); }));

    // Leaving 900 empty says so, and takes the figures again.
    ASSERT_NO_FATAL_FAILURE(Modulo(1, {{QuadroRiferimento, "RE"}}));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(QuadroRiferimento, QString()));
        V.Esci();
        ASSERT_TRUE(V.Digita(QuadroRiferimento, QStringLiteral("RF")));
        V.Esci();
        EXPECT_DOUBLE_EQ(GetMaskFloat(RedditoDaRipartire), 50000);
    }));
    EXPECT_TRUE(Mostrato(QStringLiteral("Non è stato indicato nessun quadro di riferimento"))) << MessaggiMostrati();
}

// Last year's ACE excess fills 18006 of element 1 when it is empty and not changed by hand; never
// another element's, nor without last year's definitions.
TEST_P(TestQuadroRS, LastYearsACEExcessFillsElementOneOnly) {
    ASSERT_NO_FATAL_FAILURE(Modulo(1, {}));
    ASSERT_NO_FATAL_FAILURE(Modulo(2, {}));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) { EXPECT_DOUBLE_EQ(GetMaskFloat(ACEAnnoPrecedente), 0); }));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    ASSERT_NO_FATAL_FAILURE(AnnoPrecedente());
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest& V) {
        EXPECT_DOUBLE_EQ(GetMaskFloat(ACEAnnoPrecedente), 700);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ACETotale), 700);
        V.DigitaSelezione(QStringLiteral("2"));
        EXPECT_EQ(GetMaskInteger(CampiRS::Elemento), 2);
        EXPECT_DOUBLE_EQ(GetMaskFloat(ACEAnnoPrecedente), 0);
    }));
    ASSERT_NO_FATAL_FAILURE(Modulo(1, {{ModificaACE, "X"}}));
    EXPECT_TRUE(Apri([](TMaskForm&, TVistaMaskFormTest&) { EXPECT_DOUBLE_EQ(GetMaskFloat(ACEAnnoPrecedente), 0); }));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// The mask opens after RN's recompute on its shipped layout; computed fields are locked, the lists
// fill their fields, a zone's list without its table breaks nothing.
TEST_P(TestQuadroRS, TheMaskListsAndLocks) {
    RegistraServiziQuadri();
    ServiziProgramma().RicalcolaQuadroRN = [this] {
        ++RicalcoliRN;
        return true;
    };
    ASSERT_TRUE(ServiziProgramma().ApriQuadroRS);
    RisponditoreTest().Azzera();
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_TRUE(Etichette(F).contains(QStringLiteral("*")));
        ASSERT_TRUE(V.Digita(QuadroRiferimento, QStringLiteral("RA")));
        QStringList codici;
        for (int i = 1; i <= GetMaskCountComboBox(QuadroRiferimento); ++i)
            codici << GetMaskValoreComboBox(QuadroRiferimento, i, {});
        EXPECT_EQ(codici.join(u','), QStringLiteral("RA,RD,RE,RH,RF"));
        ASSERT_TRUE(V.Digita(288, QStringLiteral("3")));
        EXPECT_EQ(GetMaskCountComboBox(288), 50);
        ASSERT_TRUE(V.Digita(587, QStringLiteral("01")));
        EXPECT_EQ(GetMaskCountComboBox(587), 14);
        for (const int id : {Familiare1.QuotaReddito, Familiare2.QuotaRitenute, PerditeIn, ACERicevuta}) {
            V.ImpostaFocus(cmCampo, GetMaskObj(id));
            EXPECT_TRUE(GetMaskObj(id)->ReadOnly()) << id;
        }
        ASSERT_TRUE(V.Digita(CedenteACE, QStringLiteral("BNCLGU70A01F205X")));
        V.Esci();
        V.ImpostaFocus(cmCampo, GetMaskObj(ACERicevuta));
        EXPECT_FALSE(GetMaskObj(ACERicevuta)->ReadOnly());
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, RigheZFU[0].Codice, 0);
        EXPECT_TRUE(GetMaskString(RigheZFU[0].Codice).isEmpty());
    });
    EXPECT_TRUE(ServiziProgramma().ApriQuadroRS());
    EXPECT_EQ(RicalcoliRN, 1);
    EXPECT_EQ(ElencoCampoRS(288).size(), 50u);
    EXPECT_TRUE(ElencoCampoRS(Familiare1.Quota).empty());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRS);
