// Section RP on both engines, headless: the shipped definition and layout, the calcolo of one
// element, the checks before a save, the field handler, the leasing, and the mortgage list. The
// computations run on the return "…_2" of a person whose first return holds rows of its own: no
// case may read or change them.

#include "sections/QuadroRP.h"

#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCaratteriStampa.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibFinestraDistinte.h"
#include "masks/LibMaskCtrls.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/Addistinta_mutui.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/PdfTest.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/Tastiera.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

using namespace CampiRP;

namespace {

constexpr int IdResRP = 11;
constexpr int IdResFamiliari = 72;
constexpr int IdResRHPartecipazioni = 25;
using TCampi = QList<std::pair<int, QString>>;

// A valid tax code born on that date ("dd/mm/yyyy").
QString CodiceNato(const char* Nome, const char* Data) {
    return CreaCodiceFiscale(u"ROSSI", QString::fromLatin1(Nome), u"M", QString::fromLatin1(Data), u"F205", false);
}

} // namespace

class TestQuadroRP : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        // The first return's element, which no computation of the further one may read or touch.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRP, Reale,
                                              {{"key2", "1"}, {"e7_1_sp", "3000"}, {"e7_1", "3000"}, {"e8_1", "8"},
                                               {"e8_sp", "5000"}, {"e8", "5"}, {"e14_1", "01/01/2018"},
                                               {"e14_3", "8000"}, {"e32_sp", "299000"}}));
        Dichiarazione(Estesa);
    }
    void PrimaIntatta() {
        EXPECT_EQ(Valore(Reale, 1, AmmessoRigo8), 5);
        EXPECT_EQ(Valore(Reale, 1, InteressiMutuoAmmessi), 3000);
    }
    // Field IdMask of element Elemento of the return Key1, as stored.
    double Valore(const QString& Key1, int Elemento, int IdMask) {
        const TQueryAperta q(EseguiQuery(SQLSelect({Colonna(IdResRP, IdMask)}) + SQLFrom(Tabella(IdResRP)) +
                                         SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1) +
                                                  SQLAnd(SQLConfrontoInt(QStringLiteral("key2"), 0, Elemento)))));
        return q && !q->IsEmpty() ? ValoreImporto(GetValoreCampo(q, 1, 1, 0.0)) : -1;
    }
    double Letto(int IdMask, int Elemento = 1) { return Valore(Estesa, Elemento, IdMask); }
    // Stores element Elemento of the further return with the values by field.
    void Elemento(int Numero, const TCampi& Campi) {
        TValori riga = {{"key2", QString::number(Numero)}};
        for (const auto& [idMask, valore] : Campi)
            riga << std::pair{Colonna(IdResRP, idMask), valore};
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRP, Estesa, riga));
    }
    void Svuota() { ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdResRP) + " where key1 = " + Letterale(Estesa))); }
    // The person's registry card with that birth date.
    void NatoIl(const char* Data) {
        ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0)));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"datanascit", Data}}));
    }
    // Opens the first element in the window and plays the script in it.
    void InMaschera(const std::function<void(TMaskForm&, TVistaMaskFormTest&)>& Copione) {
        TVistaMaskFormTest::Accoda(Copione);
        EXPECT_TRUE(ApriQuadroRP()) << MessaggiMostrati();
    }
    // Sets the fields of the first element in the window and saves: whether the save went through.
    bool Salva(const TCampi& Campi) {
        bool salvato = false;
        InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
            for (const auto& [idMask, valore] : Campi)
                SetMaskString(idMask, valore);
            F.DoHandleEvent(MSG_CALCOLO, 0);
            salvato = F.SalvaMaschera(false, true);
        });
        return salvato;
    }
};

// The dispatcher opens RP (109) through the routine table on the section's own layout, named as the
// program names it whatever the case of the shipped file: every field placed without a message,
// the sections of the "730" model and the list key hidden.
TEST_P(TestQuadroRP, TheDispatcherOpensTheShippedLayout) {
    RegistraServiziQuadri();
    EXPECT_TRUE(ServizioDisponibile(ServiziProgramma().RicalcolaQuadroRP));
    int aperta = 0;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        aperta = F.CurrIdRes;
        EXPECT_EQ(F.VersioneQuadro, QStringLiteral("25.4.9"));
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_FALSE(IsSezioniVisibili({8}));
        EXPECT_TRUE(IsSezioniVisibili({3, 4}));
        EXPECT_TRUE(IsSezioniCompresse({3, 4}));
        EXPECT_FALSE(GetMaskObj(ChiaveDistinte)->Visible());
        EXPECT_FALSE(IsBottoneAbilitato(7));
    });
    OpenMaskByNumber(109);
    EXPECT_EQ(aperta, IdResRP);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    // The columns that RN and the mortgage list read by name.
    for (const auto& [idMask, colonna] : {std::pair{NettoFranchigia1, "e1dicui"}, {InteressiMutuoAmmessi, "e7_1"},
                                          {InteressiDistintaAmmessi, "e7"}, {CodiceRigo8, "e8_1"},
                                          {TotalePrimoGruppo, "totale"}, {TotaleSecondoGruppo, "totale_19_redd"},
                                          {DeducibileRigo26, "e26"}, {ChiaveDistinte, "key42"}})
        EXPECT_EQ(Colonna(IdResRP, idMask), QLatin1String(colonna)) << idMask;
}

// The amounts of one element: the franchigia, the instalments, the mortgage interest and the
// limits of the coded lines, recomputed without a window and read back as stored.
TEST_P(TestQuadroRP, TheCalcoloGivesTheAdmittedAmounts) {
    struct TCaso {
        const char* Nome;
        TCampi Campi;
        QList<std::pair<int, double>> Attesi;
    };
    const TCaso casi[] = {
        // The franchise is the law's 129.11, taken once from the total, with its cents.
        {"franchigia", {{104, "50"}, {106, "100"}, {108, "100"}}, {{105, 50}, {107, 0}, {109, 70.89}}},
        {"franchigia sul totale", {{106, "179"}}, {{107, 49.89}, {147, 49.89}}},
        {"franchigia esatta", {{104, "29"}, {106, "50"}, {108, "50"}}, {{105, 0}, {107, 0}, {109, 0}}},
        {"rigo 4 a rate", {{113, "20000"}, {112, "1"}}, {{114, 4519}}},
        {"interessi", {{1214, "3000"}, {121, "2000"}}, {{1216, 3000}, {122, 1000}}},
        {"codice 62 sotto il minimo", {{123, "62"}, {124, "25"}}, {{125, 0}}},
        {"codice 62 al minimo", {{123, "62"}, {124, "30"}}, {{125, 30}}},
        {"codice 62 oltre il massimo", {{123, "62"}, {124, "40000"}}, {{125, 30000}, {148, 30000}}},
        {"spese veterinarie", {{123, "29"}, {124, "600"}}, {{124, 550}, {125, 421}, {1474, 421}}},
        {"assicurazioni 36 e 38", {{123, "36"}, {124, "600"}, {126, "38"}, {127, "600"}}, {{125, 530}, {128, 220}}},
        {"mutui 46 e 10", {{123, "46"}, {124, "1000"}, {126, "10"}, {127, "3000"}}, {{125, 1000}, {128, 1582}, {147, 2582}}},
        // The expenses without franchise join the first group whole, beside the net of RP1.
        {"spese senza franchigia", {{106, "1000"}, {110, "500"}}, {{107, 870.89}, {111, 500}, {147, 1370.89}}},
        {"terzo importo oltre il massimo", {{108, "6198"}}, {{108, 6197}, {109, 6067.89}}},
        {"interessi oltre il limite", {{1214, "5000"}, {121, "1000"}}, {{1216, 4000}, {122, 0}}},
        // Line 6 admits nothing below 15366, and a quarter rounded to the euro from it on.
        {"rigo 6 sotto il minimo", {{119, "15365"}}, {{120, 0}}},
        {"rigo 6 al minimo", {{119, "15366"}}, {{120, 3842}}},
        {"limiti fissi", {{123, "12"}, {124, "50000"}, {126, "14"}, {127, "50000"}, {129, "15"}, {130, "50000"},
                          {132, "16"}, {133, "50000"}, {135, "17"}, {136, "50000"}, {138, "18"}, {139, "50000"}},
         {{125, 800}, {128, 1550}, {131, 2100}, {134, 210}, {137, 1000}, {140, 2633}}},
        {"altri limiti fissi", {{123, "21"}, {124, "50000"}, {126, "22"}, {127, "50000"}, {129, "33"}, {130, "50000"},
                                {132, "40"}, {133, "50000"}, {135, "45"}, {136, "50000"}, {138, "71"}, {139, "50000"}},
         {{125, 1500}, {128, 1300}, {131, 632}, {134, 250}, {137, 1000}, {140, 30000}}},
        // Start-ups: the kinds of company 1, 2 and 5 give 30%, 3 and 4 give 50%.
        {"start-up società 5", {{196, "1"}, {198, "1000"}, {199, "5"}}, {{200, 300}, {2004, 0}, {201, 300}}},
        {"start-up società 4", {{196, "1"}, {198, "1000"}, {199, "4"}}, {{200, 0}, {2004, 500}}},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(Svuota());
        ASSERT_NO_FATAL_FAILURE(Elemento(1, c.Campi));
        ASSERT_TRUE(RicalcolaQuadroRP(9999999, 0, 0, 0, 0)) << MessaggiMostrati();
        for (const auto& [idMask, atteso] : c.Attesi)
            EXPECT_EQ(Letto(idMask), atteso) << idMask;
    }
    PrimaIntatta();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Code 8 shares its 2066 with the mortgage interest of every element of the return, the second
// element's included, and never with the person's other return.
TEST_P(TestQuadroRP, OtherElementsOfTheReturnShareTheLimits) {
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{123, "8"}, {124, "1000"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(2, {{1214, "1500"}, {1216, "1500"}}));
    ASSERT_TRUE(RicalcolaQuadroRP(9999999, 0, 0, 0, 0)) << MessaggiMostrati();
    EXPECT_EQ(Letto(125), 566);
    EXPECT_EQ(Letto(1216, 2), 1500);
    PrimaIntatta();
}

// The first element holds the totals of RP34 and of the start-up deductions over every element;
// RP35's second amount counts up to a tenth of RN's total income.
TEST_P(TestQuadroRP, TheFirstElementHoldsTheTotalsOfTheReturn) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(19, Estesa, {{"n1_1_12", "2000"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{185, "50"}, {1892, "100"}, {1894, "500"}, {196, "1"}, {198, "1000"}, {199, "1"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(2, {{185, "100"}, {1892, "7"}, {196, "1"}, {198, "2000"}, {199, "3"}, {2004, "1000"}}));
    ASSERT_TRUE(RicalcolaQuadroRP(9999999, 0, 0, 0, 0)) << MessaggiMostrati();
    EXPECT_EQ(Letto(186), 150);
    EXPECT_EQ(Letto(1896), 300);
    EXPECT_EQ(Letto(201), 300);
    EXPECT_EQ(Letto(2014), 1000);
    for (const int totale : {186, 1896, 201, 2014})
        EXPECT_EQ(Letto(totale, 2), 0) << totale;
    PrimaIntatta();
}

// A module just computed passes its amounts on to the next modules of the same recompute as
// numbers: the limits shared between modules come out the same whichever module holds the
// limiting amount, in the hidden recompute and in the window. The limited module's admitted amount
// is stored empty, as typed and never computed; the limiting one's as a save left it.
TEST_P(TestQuadroRP, ModulesOfOneRecomputeShareTheirLimits) {
    // Contracts after the cutoff date: the person turned 35 in 1995.
    ASSERT_NO_FATAL_FAILURE(NatoIl("01/01/1960"));
    struct TCaso {
        const char* Nome;
        TCampi Limitante, Limitato;
        int Campo;
        double Atteso;
    };
    const TCaso casi[] = {
        {"interessi e codice 8", {{1214, "1500"}, {1216, "1500"}}, {{123, "8"}, {124, "2000"}}, 125, 566},
        {"codici 10 e 46", {{123, "10"}, {124, "2000"}, {125, "2000"}}, {{123, "46"}, {124, "2000"}}, 125, 582},
        {"codici 36 e 38", {{123, "36"}, {124, "600"}, {125, "530"}}, {{123, "38"}, {124, "600"}}, 125, 220},
        {"codici 36 e 39", {{123, "36"}, {124, "600"}, {125, "530"}}, {{123, "39"}, {124, "1000"}}, 125, 761},
        {"codici 61 e 20", {{123, "61"}, {124, "1000"}, {125, "1000"}}, {{123, "20"}, {124, "2000"}}, 125, 1066},
        {"leasing dopo la data limite", {{141, "01/01/2020"}, {142, "5"}, {143, "3000"}, {144, "3000"}},
         {{141, "01/01/2020"}, {142, "5"}, {143, "3000"}}, 144, 1000},
        {"RP26 codici 6 e 13", {{158, "6"}, {159, "3000"}, {160, "3000"}}, {{158, "13"}, {159, "2000"}}, 160, 615},
    };
    for (const TCaso& c : casi)
        for (const bool limitantePrima : {true, false}) {
            SCOPED_TRACE(std::string(c.Nome) + (limitantePrima ? ", limiting module first" : ", limited module first"));
            const int limitato = limitantePrima ? 2 : 1;
            const auto righe = [&] {
                Svuota();
                Elemento(1, limitantePrima ? c.Limitante : c.Limitato);
                Elemento(2, limitantePrima ? c.Limitato : c.Limitante);
            };
            ASSERT_NO_FATAL_FAILURE(righe());
            ASSERT_TRUE(RicalcolaQuadroRP(9999999, 0, 0, 0, 0)) << MessaggiMostrati();
            EXPECT_EQ(Letto(c.Campo, limitato), c.Atteso) << "hidden recompute";

            ASSERT_NO_FATAL_FAILURE(righe());
            double mostrato = -1;
            InMaschera([&](TMaskForm& M, TVistaMaskFormTest&) {
                if (limitato == 2)
                    M.PremiBottone(bmSuccessivo);
                EXPECT_EQ(GetMaskInteger(CampiRP::Elemento), limitato);
                mostrato = GetMaskFloat(c.Campo);
            });
            EXPECT_EQ(mostrato, c.Atteso) << "window";
        }
    PrimaIntatta();
}

// RP1 as the form has it: column 2 holds the total medical expenses, which bear the franchise in
// RN too; column 1 the expenses for exempt illnesses of relatives not dependent.
TEST_P(TestQuadroRP, TheTotalMedicalExpensesAreColumnTwoOfRP1) {
    EXPECT_EQ(Colonna(IdResRP, SpeseFranchigia2), QStringLiteral("e1_sp"));
    EXPECT_EQ(Colonna(IdResRP, SpeseFranchigia1), QStringLiteral("e1dicui_1"));
    const TResInfo* res = GetResInfo(IdResRP, 0);
    ASSERT_TRUE(res);
    const auto descrizione = [&](const char* colonna) {
        return res->MemIniFile->ReadString(QLatin1String(colonna), QStringLiteral("Descrizione"));
    };
    EXPECT_TRUE(descrizione("e1_sp").startsWith(QStringLiteral("RP1 col. 2 - Spese sanitarie"))) << descrizione("e1_sp").toStdString();
    EXPECT_TRUE(descrizione("e1dicui_1").startsWith(QStringLiteral("RP1 col. 1 - Spese per patologie esenti")));
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_TRUE(Etichette(F).filter(QStringLiteral("Col. 2 Spese sanitarie")).size() == 1)
            << Etichette(F).join(u'|').toStdString();
    });
}

// The limits that depend on RN's amounts hold only for the return RN passed them for: before, and
// in another return, the admitted amount of code 24 keeps what it held.
TEST_P(TestQuadroRP, TheIncomeLimitsHoldForTheReturnRNPassedThemFor) {
    const TCampi codice24 = {{123, "24"}, {124, "15000"}, {125, "777"}, {208, "2"}, {209, "3000"}, {210, "5"}};
    ASSERT_NO_FATAL_FAILURE(Elemento(1, codice24));
    // RN recomputes another person's return first.
    Dichiarazione(QStringLiteral("VRDGPP80A01H501U"));
    ASSERT_TRUE(RicalcolaQuadroRP(500, 0, 40000, 0, 6000)) << MessaggiMostrati();
    Dichiarazione(Estesa);
    ASSERT_TRUE(RicalcolaQuadro(DescrittoreQuadroRP())) << MessaggiMostrati();
    EXPECT_EQ(Letto(125), 777);
    EXPECT_EQ(Letto(210), 5);

    ASSERT_TRUE(RicalcolaQuadroRP(500, 0, 40000, 0, 6000)) << MessaggiMostrati();
    EXPECT_EQ(Letto(125), 12000);
    EXPECT_EQ(Letto(210), 1800);
    // The same values hold for a later load of this return.
    ASSERT_NO_FATAL_FAILURE(Svuota());
    ASSERT_NO_FATAL_FAILURE(Elemento(1, codice24));
    ASSERT_TRUE(RicalcolaQuadro(DescrittoreQuadroRP())) << MessaggiMostrati();
    EXPECT_EQ(Letto(125), 12000);

    struct TCaso {
        const char* Codice;
        const char* Spesa;
        double Deducibile;
    };
    for (const TCaso& c : {TCaso{"8", "90000", 70000}, TCaso{"12", "250000", 100000}, TCaso{"7", "30000", 20000}}) {
        SCOPED_TRACE(c.Codice);
        ASSERT_NO_FATAL_FAILURE(Svuota());
        ASSERT_NO_FATAL_FAILURE(Elemento(1, {{158, c.Codice}, {159, c.Spesa}}));
        ASSERT_TRUE(RicalcolaQuadroRP(500, 0, 1000000, 0, 6000)) << MessaggiMostrati();
        EXPECT_EQ(Letto(160), c.Deducibile);
    }
    // Code 47 shares the land income and the marked RH income with code 11.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRHPartecipazioni, Estesa, {{"key2", "1"}, {"c4", "200"}, {"c6", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRHPartecipazioni, Estesa, {{"key2", "2"}, {"c4", "300"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRHPartecipazioni, Reale, {{"key2", "1"}, {"c4", "5000"}, {"c6", "X"}}));
    ASSERT_NO_FATAL_FAILURE(Svuota());
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{123, "11"}, {124, "400"}, {125, "400"}, {126, "47"}, {127, "900"}}));
    ASSERT_TRUE(RicalcolaQuadroRP(1000, 0, 50000, 0, 6000)) << MessaggiMostrati();
    EXPECT_EQ(Letto(128), 800);
    PrimaIntatta();
}

// The advance-payment amounts stay while the return's RM line 35 holds an income (the person's
// other return does not count), and go otherwise.
TEST_P(TestQuadroRP, TheRMLine35KeepsTheAdvancePaymentAmounts) {
    constexpr int IdResRM = 16;
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRM, Reale, {{"rm035001", "100"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{123, "12"}, {124, "100"}, {224, "55"}}));
    EXPECT_EQ(GetRedditoRM35(), 0);
    ASSERT_TRUE(RicalcolaQuadroRP(9999999, 0, 0, 0, 0)) << MessaggiMostrati();
    EXPECT_EQ(Letto(224), 0);
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRM, Estesa, {{"rm035001", "100"}}));
    EXPECT_EQ(GetRedditoRM35(), 100);
    ASSERT_NO_FATAL_FAILURE(Svuota());
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{123, "12"}, {124, "100"}, {224, "55"}}));
    ASSERT_TRUE(RicalcolaQuadroRP(9999999, 0, 0, 0, 0)) << MessaggiMostrati();
    EXPECT_EQ(Letto(224), 55);
}

// The leasing of a taxpayer born on 15/06/1985: contracts signed before the 35th birthday (up to
// 14/06/2020) have the higher caps; another element's instalments of the same kind use them up.
TEST_P(TestQuadroRP, TheLeasingCapsFollowThe35thBirthday) {
    ASSERT_NO_FATAL_FAILURE(NatoIl("15/06/1985"));
    struct TCaso {
        const char* Data;
        double Canoni, Riscatto;
    };
    for (const TCaso& c : {TCaso{"14/06/2020", 8000, 20000}, TCaso{"15/06/2020", 4000, 10000}}) {
        SCOPED_TRACE(c.Data);
        ASSERT_NO_FATAL_FAILURE(Svuota());
        ASSERT_NO_FATAL_FAILURE(Elemento(1, {{141, c.Data}, {142, "5"}, {143, "9000"}, {145, "25000"}}));
        ASSERT_TRUE(RicalcolaQuadroRP(9999999, 0, 0, 0, 0)) << MessaggiMostrati();
        EXPECT_EQ(Letto(144), c.Canoni);
        EXPECT_EQ(Letto(146), c.Riscatto);
    }
    ASSERT_NO_FATAL_FAILURE(Svuota());
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{141, "14/06/2020"}, {142, "5"}, {143, "9000"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(2, {{141, "01/01/2019"}, {142, "5"}, {143, "8000"}, {144, "8000"}}));
    ASSERT_TRUE(RicalcolaQuadroRP(9999999, 0, 0, 0, 0)) << MessaggiMostrati();
    EXPECT_EQ(Letto(144), 0);
    PrimaIntatta();
}

// The checks of a save: errors refuse it and name the fault, warnings are shown and the element
// stored; in the manual-calculation mode nothing is checked.
TEST_P(TestQuadroRP, TheChecksBeforeSaveRefuseOnlyErrors) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, Estesa,
                                          {{"key2", "1"}, {"gd001001", "X"}, {"gd001004", CodiceNato("ANNA", "01/01/1950")},
                                           {"gd001005", "12"}}));
    struct TCaso {
        const char* Nome;
        TCampi Campi;
        bool Salvato;
        QString Messaggio;
    };
    const TCaso casi[] = {
        {"rate sotto la soglia", {{103, "X"}, {110, "15493"}}, false,
         "Rigo RP1: Casella rate barrata con spese non superiori a 15.493,71"},
        {"rate alla soglia", {{103, "X"}, {110, "15494"}}, true, {}},
        {"rigo 6 sotto il minimo", {{118, "2"}, {119, "15000"}}, false, "Rigo RP6: L'importo non può essere inferiore a 15366"},
        {"tre spese scolastiche", {{123, "12"}, {124, "100"}, {126, "12"}, {127, "100"}, {129, "12"}, {130, "100"}}, true,
         "Rigo RP8 - RP13: Il numero delle spese scolastiche è maggiore del numero dei familiari: 2"},
        {"codice fiscale senza importo", {{151, Reale}}, false, "Rigo RP22: Presenza del codice fiscale senza importo"},
        {"codice senza spesa", {{123, "12"}}, false, "Rigo RP8 - RP13: Presenza di un codice senza importo sostenuto."},
        {"abitazioni locate oltre il limite", {{177, "01/01/2015"}, {178, "300001"}}, false,
         "Rigo RP32: La somma degli importi indicati nella colonna 2 è maggiore del limite massimo di 300.000"},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(Svuota());
        ASSERT_NO_FATAL_FAILURE(Elemento(1, {}));
        RisponditoreTest().Azzera();
        EXPECT_EQ(Salva(c.Campi), c.Salvato) << MessaggiMostrati();
        if (!c.Messaggio.isEmpty())
            EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << MessaggiMostrati();
        else
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
    EXPECT_EQ(Letto(147), 0);
    ASSERT_NO_FATAL_FAILURE(Svuota());
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {}));
    EXPECT_TRUE(Salva({{103, "X"}, {110, "15494"}})) << MessaggiMostrati();
    EXPECT_EQ(Letto(147), 3874);
    // Manual calculation: nothing is checked.
    RisponditoreTest().Azzera();
    bool salvato = false;
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.SetCalcoloManuale(true);
        SetMaskString(103, QStringLiteral("X"));
        SetMaskString(110, QStringLiteral("100"));
        salvato = F.SalvaMaschera(false, true);
    });
    EXPECT_TRUE(salvato);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    PrimaIntatta();
}

// The children counted by age: a child of 10 for the sports expenses, one of 2 for the nursery,
// the omocodic code of a child of 10 decoded as well.
TEST_P(TestQuadroRP, TheChildrenAreCountedByTheirAge) {
    QString omocodice = CodiceNato("LUCA", "01/01/2014");
    omocodice[6] = u'M';
    omocodice[7] = u'Q';
    for (const QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        omocodice[15] = c;
        if (ControllaCodiceFiscale(omocodice, {}, {}, true))
            break;
    }
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResFamiliari, Estesa,
                                          {{"key2", "1"}, {"gd002001", "F"}, {"gd002004", CodiceNato("PIA", "01/01/2014")},
                                           {"gd002005", "12"}, {"gd003001", "F"}, {"gd003004", CodiceNato("EVA", "01/01/2022")},
                                           {"gd003005", "12"}, {"gd004001", "F"}, {"gd004004", omocodice},
                                           {"gd004005", "12"}}));
    struct TCaso {
        TCampi Campi;
        QString Messaggio;
    };
    const TCaso casi[] = {
        {{{123, "16"}, {124, "100"}, {126, "16"}, {127, "100"}}, {}},
        {{{123, "16"}, {124, "100"}, {126, "16"}, {127, "100"}, {129, "16"}, {130, "100"}},
         "Il numero delle spese sportive è maggiore del numero dei figli tra 5 e 18 anni: 2"},
        {{{123, "33"}, {124, "100"}, {126, "33"}, {127, "100"}},
         "Il numero delle spese per asilo è maggiore del numero dei figli minori di tre anni: 1"},
    };
    for (const TCaso& c : casi) {
        ASSERT_NO_FATAL_FAILURE(Svuota());
        ASSERT_NO_FATAL_FAILURE(Elemento(1, {}));
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Salva(c.Campi)) << MessaggiMostrati();
        if (c.Messaggio.isEmpty())
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        else
            EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << MessaggiMostrati();
    }
}

// The field handler: the date ranges of the leasing and of RP32, the duplicate codes, a change of
// code of a line with a list.
TEST_P(TestQuadroRP, TheFieldHandlerChecksDatesAndCodes) {
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {}));
    const QString avviso = QStringLiteral("Attenzione: la data deve essere compresa tra ");
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest& V) {
        // The rented homes' line is in a section that opens collapsed.
        SetStatoSezioni({4}, csEspansa, vsVisibile, tsTitoloVisibile);
        struct TCaso {
            int Campo;
            const char* Data;
            bool Accettata;
        };
        const TCaso casi[] = {{141, "01/01/2016", true},  {141, "31/12/2020", true},  {141, "31/12/2015", false},
                              {141, "01/01/2021", false}, {177, "01/01/2014", true},
                              {177, "31/10/2018", true},  {177, "31/12/2013", false}, {177, "01/11/2018", false}};
        for (const TCaso& c : casi) {
            SCOPED_TRACE(c.Data);
            RisponditoreTest().Azzera();
            ASSERT_TRUE(V.Digita(c.Campo, QString::fromLatin1(c.Data)));
            V.Esci();
            EXPECT_EQ(DialogoMostrato(avviso), !c.Accettata) << MessaggiMostrati();
            if (c.Accettata)
                continue;
            // The user is kept at the date until it is mended.
            EXPECT_EQ(F.CurrMaskObj ? F.CurrMaskObj->IdMask() : 0, c.Campo);
            ASSERT_TRUE(V.Digita(c.Campo, QString()));
        }
        RisponditoreTest().Azzera();
        for (const auto& [campo, codice] : {std::pair{123, "15"}, {126, "15"}}) {
            ASSERT_TRUE(V.Digita(campo, QString::fromLatin1(codice)));
            V.Esci();
        }
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Rigo RP8 - RP13: Presenza di un codice doppio."))) << MessaggiMostrati();
        // The user, kept at the second code, changes it and then the first: code 12 may repeat.
        RisponditoreTest().Azzera();
        for (const auto& [campo, codice] : {std::pair{126, "12"}, {123, "12"}}) {
            ASSERT_TRUE(V.Digita(campo, QString::fromLatin1(codice)));
            V.Esci();
        }
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    });
}

// Bad input: a code the check table lacks kept after "Continua" is computed by no rule; a date that
// does not exist, kept the same way, stops the save with the engine's message and the stored
// element stays as it was; negative amounts stored admit nothing.
TEST_P(TestQuadroRP, BadInputIsKeptHarmless) {
    ASSERT_NO_FATAL_FAILURE(NatoIl("15/06/1985"));
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{143, "9000"}}));
    bool salvato = true;
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest& V) {
        RisponditoreTest().AccodaRisultato(100); // "Continua"
        ASSERT_TRUE(V.Digita(CodiceRigo8, QStringLiteral("99")));
        V.Esci();
        ASSERT_TRUE(V.Digita(CodiceRigo8 + 1, QStringLiteral("100")));
        V.Esci();
        F.DoHandleEvent(MSG_CALCOLO, 0);
        // Kept, and computed as a code without a limit of its own.
        EXPECT_EQ(GetMaskString(CodiceRigo8), u"99");
        EXPECT_EQ(GetMaskFloat(CodiceRigo8 + 2), 100);
        RisponditoreTest().AccodaRisultato(100);
        ASSERT_TRUE(V.Digita(DataLeasing, QStringLiteral("31/02/2018")));
        V.Esci();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Data inesistente nel campo "))) << MessaggiMostrati();
        // The field is back to the date it had: the save takes it without asking again.
        EXPECT_EQ(GetMaskString(DataLeasing), QString());
        RisponditoreTest().Azzera();
        salvato = F.SalvaMaschera(false, true);
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("Data inesistente"))) << MessaggiMostrati();
    });
    EXPECT_TRUE(salvato);
    EXPECT_EQ(Letto(CodiceRigo8), 99);

    struct TCaso {
        const char* Nome;
        TCampi Campi;
    };
    const TCaso casi[] = {
        {"franchigia", {{104, "-50"}, {106, "-100"}, {108, "-100"}}},
        {"rigo 4 a rate", {{113, "-20000"}, {112, "1"}}},
        {"rigo 5", {{116, "-2000"}}},
        {"codice 12", {{123, "12"}, {124, "-100"}}},
        {"codice 29", {{123, "29"}, {124, "-600"}}},
        {"codice 62", {{123, "62"}, {124, "-40000"}}},
        {"leasing", {{141, "01/01/2019"}, {142, "5"}, {143, "-9000"}, {145, "-25000"}}},
        {"rigo 26", {{158, "8"}, {159, "-90000"}}},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(Svuota());
        ASSERT_NO_FATAL_FAILURE(Elemento(1, c.Campi));
        ASSERT_TRUE(RicalcolaQuadroRP(500, 0, 1000000, 0, 6000)) << MessaggiMostrati();
        for (const int id : {105, 107, 109, 114, 117, 1216, 125, 144, 146, 147, 148, 160})
            EXPECT_EQ(Letto(id), 0) << id;
    }
    // A negative interest admits nothing and does not widen the limit the other column shares.
    ASSERT_NO_FATAL_FAILURE(Svuota());
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{1214, "-3000"}, {121, "5000"}}));
    ASSERT_TRUE(RicalcolaQuadroRP(500, 0, 1000000, 0, 6000)) << MessaggiMostrati();
    EXPECT_EQ(Letto(1216), 0);
    EXPECT_EQ(Letto(122), 4000);
    PrimaIntatta();
}

// Changing the code of line RP8 from 12 to 8 while its itemized list has rows points the user to
// the list of code 12, and the line's button becomes the mortgage list's (empty).
TEST_P(TestQuadroRP, AChangeOfCodeGivesTheLineTheOtherList) {
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {{123, "12"}, {124, "100"}, {225, "20250101101010000"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDistinte, Estesa, {{"key2", "E8"}, {"key42", "20250101101010000"},
                                                                   {"descriz", "Retta"}, {"importo", "100"}}));
    InMaschera([&](TMaskForm&, TVistaMaskFormTest& V) {
        auto immagine = [] {
            return GetMaskObj(SpesaRigo8)->EditButtons[GetMaskEditButtonIndex(SpesaRigo8, QStringLiteral("Distinta"))]->ImageIndex;
        };
        EXPECT_EQ(immagine(), ImmagineDistintaPiena);
        RisponditoreTest().Azzera();
        ASSERT_TRUE(V.Digita(CodiceRigo8, QStringLiteral("8")));
        V.Esci();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral(
            "È stato modificato il codice onere. Verificare la distinta compilata per il codice: 12")))
            << MessaggiMostrati();
        EXPECT_EQ(immagine(), ImmagineDistintaVuota);
    });
}

// A taxpayer living abroad: a code the law keeps for residents is cleared with the message, code 24
// stays.
TEST_P(TestQuadroRP, ANonResidentCannotUseResidentsCodes) {
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0)));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"cod_estero", "039"}}));
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {}));
    InMaschera([&](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(CodiceRigo8, QStringLiteral("12")));
        V.Esci();
        EXPECT_TRUE(GetMaskString(CodiceRigo8).isEmpty());
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice non consentito per contribuente residente all'estero")))
            << MessaggiMostrati();
        RisponditoreTest().Azzera();
        ASSERT_TRUE(V.Digita(CodiceRigo8 + 3, QStringLiteral("24")));
        V.Esci();
        EXPECT_EQ(GetMaskString(CodiceRigo8 + 3), QStringLiteral("24"));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    });
}

// The "730" model keeps its own branch: its version, lines 11 to 13 and the RP80 fields hidden,
// the messages prefixed "Rigo E…".
TEST_P(TestQuadroRP, TheModel730KeepsItsOwnBranch) {
    PrgConf.AppInfo.Sigla = QStringLiteral("730");
    ASSERT_NO_FATAL_FAILURE(Elemento(1, {}));
    bool salvato = true;
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(F.VersioneQuadro, QStringLiteral("17.1.22"));
        for (const int id : {132, 140, 183, 189, 196, 201})
            EXPECT_FALSE(GetMaskObj(id)->Visible()) << id;
        EXPECT_TRUE(GetMaskObj(CodiceRigo8)->Visible());
        SetMaskString(103, QStringLiteral("X"));
        SetMaskString(110, QStringLiteral("100"));
        salvato = F.SalvaMaschera(false, true);
    });
    EXPECT_FALSE(salvato);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Rigo E1: Casella rate barrata"))) << MessaggiMostrati();
}

// ---- The mortgage list ----

// The deductible interest of a row: the interest that counts within the row's cap, in cents,
// never above the interest paid.
TEST(DistintaMutui, TheDeductibleOfARow) {
    struct TCaso {
        double Costo, Mutuo, Interessi, Possesso, Limite;
        bool Rapportare;
        double Deducibile;
    };
    const TCaso casi[] = {
        {100000, 150000, 3000, 100, 4000, false, 2000},
        {200000, 100000, 3000, 50, 4000, true, 2000},
        {200000, 100000, 3000, 100, 4000, false, 3000},
        {0, 0, 3000, 50, 4000, false, 1500},
        {99980, 100000, 2000, 100, 2000, false, 1999.60},
        {0, 0, 0.40, 100, 4000, false, 0.40},
        // Negative amounts typed in a cell deduct nothing.
        {0, 0, -3000, 100, 4000, false, 0},
        {100000, -150000, 3000, 100, 4000, false, 0},
        {0, 0, 3000, -50, 4000, true, 0},
    };
    for (const TCaso& c : casi) {
        TRigaMutuo r;
        r.CostoImmobile = c.Costo;
        r.ImportoMutuo = c.Mutuo;
        r.Interessi = c.Interessi;
        r.Possesso = c.Possesso;
        EXPECT_DOUBLE_EQ(DeducibileMutuo(r, c.Limite, c.Rapportare), c.Deducibile) << c.Costo << " " << c.Interessi;
    }
}

class TestDistintaMutui : public TestQuadroRP {
protected:
    const QString Chiave = QStringLiteral("20250101101010000");
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TestQuadroRP::Prepara());
        ASSERT_NO_FATAL_FAILURE(Elemento(1, {{225, Chiave}}));
        // The person's other return holds a list under the same key, which must stay as it is.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDistinteMutui, Reale, {{"key2", "E7"}, {"key42", Chiave},
                                                                           {"interessi", "999"}, {"importo", "999"}}));
    }
    int RigheLista(const QString& Key1) {
        return EseguiSQLCount(Tabella(IdResDistinteMutui), QStringLiteral("key1"),
                              SQLConfrontoStr(QStringLiteral("key1"), 0, Key1), 0)
            .toInt();
    }
    // The list's window, when it opens, runs its toolbar's command and is closed.
    static void PremiNellaFinestra(const QString& Comando) {
        RisponditoreTest().AccodaFinestra([Comando](QDialog& d) {
            for (QAction* a : d.findChild<QToolBar*>()->actions())
                if (a->text() == Comando)
                    a->trigger();
            d.reject();
            return 0;
        });
    }
    // The list opened by its field's button, shown and typed into by Copione, which leaves it closed.
    void DigitaNellaLista(const std::function<void(QDialog&)>& Copione) {
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            Copione(d);
            EXPECT_FALSE(d.isVisible()) << MessaggiMostrati();
            return d.result();
        });
        InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
            ApriDistintaMutui(InteressiDistinta, QStringLiteral("E7"), true, 4000, ChiaveDistinte);
        });
    }
    // The Colonne of the rows the list stored for the return.
    QStringList RigheSalvate(const QString& Colonne) {
        return RigheQuery(QStringLiteral("select ") + Colonne + QStringLiteral(" from ") + Tabella(IdResDistinteMutui) +
                          QStringLiteral(" where key1 = ") + Letterale(Estesa));
    }
    // A click on the command of the list window's toolbar.
    static void Comando(QDialog& D, const QString& Testo) {
        QToolBar* barra = D.findChild<QToolBar*>();
        for (QAction* a : barra->actions())
            if (a->text() == Testo)
                QTest::mouseClick(barra->widgetForAction(a), Qt::LeftButton);
    }
    // Types one row's cells in the order of the columns.
    static void Riga(TDistinteMutuiForm& L, int N, const QStringList& Celle) {
        for (int c = 0; c < Celle.size(); ++c)
            L.ImpostaCella(N, TColonnaMutui(c + 1), Celle[c]);
    }
};

// Rows typed and saved: the total in whole euro goes into the field, the rows into the table in one
// transaction; read back they give the same rows; the other return's list stays as it was.
TEST_P(TestDistintaMutui, ASaveWritesTheRowsAndTheTotal) {
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        TDistinteMutuiForm l(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 2000, false);
        ASSERT_TRUE(l.BuildDistinteForm());
        EXPECT_TRUE(l.Righe().isEmpty());
        l.Nuova();
        l.Nuova();
        EXPECT_FALSE(l.Modificato);
        Riga(l, 0, {"99980", "2000", "100000", "100"});
        Riga(l, 1, {"99980", "2000", "100000", "100"});
        EXPECT_DOUBLE_EQ(l.Righe()[0].Deducibile, 1999.60);
        EXPECT_EQ(l.Totale(), 3999);
        EXPECT_TRUE(l.SalvaDistinteMutui());
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 3999);
        EXPECT_EQ(GetCountDistinteMutui(QStringLiteral("E7"), ChiaveDistinte), 2);
        EXPECT_EQ(GetTotaleDistinteMutui(QStringLiteral("E7"), ChiaveDistinte), 3999);
        TDistinteMutuiForm riletta(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 2000, false);
        ASSERT_TRUE(riletta.BuildDistinteForm());
        ASSERT_EQ(riletta.Righe().size(), 2);
        EXPECT_EQ(riletta.Righe()[1].CostoImmobile, 99980);
        // Two rows of 0.40 total 1.
        Riga(riletta, 0, {"0", "0,40", "0", "100"});
        Riga(riletta, 1, {"0", "0,40", "0", "100"});
        EXPECT_EQ(riletta.Totale(), 1);
        // An empty list saved writes 0.
        RisponditoreTest().AccodaRisultato(RispostaSi);
        riletta.EliminaTutte();
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 0);
    });
    EXPECT_EQ(RigheLista(Estesa), 0);
    EXPECT_EQ(RigheLista(Reale), 1);
}

// "Elimina tutte" confirmed empties the list and the field; the button then shows the empty image.
TEST_P(TestDistintaMutui, AnEmptiedListWritesZero) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDistinteMutui, Estesa, {{"key2", "E7"}, {"key42", Chiave},
                                                                        {"interessi", "500"}, {"percpossesso", "100"},
                                                                        {"importo", "500"}}));
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        SetMaskFloat(InteressiDistinta, 500);
        RisponditoreTest().AccodaRisultato(RispostaSi);
        PremiNellaFinestra(QStringLiteral("Elimina tutte"));
        ApriDistintaMutui(InteressiDistinta, QStringLiteral("E7"), true, 4000, ChiaveDistinte);
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 0);
        const int pulsante = GetMaskEditButtonIndex(InteressiDistinta, QStringLiteral("Distinta"));
        ASSERT_GE(pulsante, 0);
        EXPECT_EQ(GetMaskObj(InteressiDistinta)->EditButtons[pulsante]->ImageIndex, ImmagineDistintaVuota);
    });
    EXPECT_EQ(RigheLista(Estesa), 0);
    EXPECT_EQ(RigheLista(Reale), 1);
}

// A positive amount typed without rows must be cleared before a list can replace it.
TEST_P(TestDistintaMutui, AHandTypedAmountKeepsTheListClosed) {
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        SetMaskFloat(InteressiDistinta, 700);
        ApriDistintaMutui(InteressiDistinta, QStringLiteral("E7"), true, 4000, ChiaveDistinte);
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 700);
    });
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Per inserire le distinte mutui è necessario azzerare il campo.")))
        << MessaggiMostrati();
}

// Closing after an edit asks; "&Annulla" keeps the window and its edits, "&No" drops them.
TEST_P(TestDistintaMutui, CancellingTheCloseKeepsTheEdits) {
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        TDistinteMutuiForm l(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 4000, true);
        l.Nuova();
        Riga(l, 0, {"0", "300", "0", "100"});
        RisponditoreTest().AccodaRisultato(RispostaSi + 2);
        EXPECT_FALSE(l.PuoChiudere());
        EXPECT_TRUE(l.Modificato);
        EXPECT_EQ(l.Totale(), 300);
        RisponditoreTest().AccodaRisultato(RispostaSi + 1);
        EXPECT_TRUE(l.PuoChiudere());
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 0);
    });
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("La distinta mutui è stata variata."))) << MessaggiMostrati();
    EXPECT_EQ(RigheLista(Estesa), 0);
}

// The lists behind RP's fields as a user types them, opened with the field's button: "Nuova", a
// description, Tab, the amount (the mortgage's amounts one after the other, Tab over those left
// empty), Enter, the second row; a word where an amount goes is refused naming its row and the
// cell stays where the typing goes. The rows stored, the list's total, the field and the
// section's column follow.
TEST_P(TestDistintaMutui, TheListsTakeWhatIsTypedCellByCell) {
    const auto mostra = [](QDialog& D) {
        D.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
    };
    const auto digita = [](const QStringList& Celle, Qt::Key Fine) {
        for (int c = 0; c < Celle.size(); ++c) {
            DigitaNelFocus(Celle[c]);
            PremiNelFocus(c + 1 < Celle.size() ? Qt::Key_Tab : Fine);
        }
    };
    QString totaleSpese, totaleMutui, didascaliaSpese, didascaliaMutui;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        mostra(d);
        auto& f = dynamic_cast<TFinestraDistinte&>(d);
        didascaliaSpese = f.LabelDidascaliaTotale->text();
        QTest::mouseClick(f.ButtonNuova, Qt::LeftButton);
        digita({QStringLiteral("Visita"), QStringLiteral("100,40")}, Qt::Key_Return);
        digita({QStringLiteral("Analisi"), QStringLiteral("cento")}, Qt::Key_Tab);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Riga 2, colonna \"Importo\": \"cento\" non è un importo.")))
            << MessaggiMostrati();
        EXPECT_EQ(f.TreeListDistinte->currentIndex(), f.TreeListDistinte->model()->index(1, 1));
        digita({QStringLiteral("150,35")}, Qt::Key_Return);
        totaleSpese = f.EditTotale->text();
        f.ButtonSalvaEdEsci->click();
        return f.result();
    });
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        mostra(d);
        QToolBar* barra = d.findChild<QToolBar*>();
        for (QAction* a : barra->actions())
            if (a->text() == QStringLiteral("Nuovo"))
                QTest::mouseClick(barra->widgetForAction(a), Qt::LeftButton);
        digita({QStringLiteral("Casa"), {}, QStringLiteral("1500,50"), {}, QStringLiteral("100")}, Qt::Key_Return);
        digita({QStringLiteral("Box"), {}, QStringLiteral("300"), {}, QStringLiteral("50")}, Qt::Key_Tab);
        totaleMutui = d.findChild<QLineEdit*>(QStringLiteral("EditTotale"))->text();
        didascaliaMutui = d.findChild<QLabel*>(QStringLiteral("DidascaliaTotale"))->text();
        for (QAction* a : barra->actions())
            if (a->text() == QStringLiteral("Salva ed esci"))
                a->trigger();
        return d.result();
    });
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest& V) {
        for (const int campo : {SpeseFranchigia2, InteressiDistinta}) {
            TMaskObj* c = F.TrovaMaskObj(campo);
            ASSERT_TRUE(V.ImpostaFocus(cmCampo, c));
            c->HandleOnEditButtonClick(GetMaskEditButtonIndex(campo, QStringLiteral("Distinta")));
        }
        EXPECT_EQ(GetMaskFloat(SpeseFranchigia2), 251);
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 1651);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    });
    EXPECT_EQ(totaleSpese, QStringLiteral("251,00"));
    EXPECT_EQ(totaleMutui, QStringLiteral("1.651,00"));
    // Beside each total: it is the rows' sum in whole euro, as the field or the line takes it.
    EXPECT_EQ(didascaliaSpese, QStringLiteral("Totale arrotondato all'unità di euro, riportato nel campo RP1 col. 2 - "
                                              "Spese sanitarie (totale)"));
    EXPECT_EQ(didascaliaMutui, QStringLiteral("Totale arrotondato all'unità di euro, riportato nel rigo RP7"));
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, descriz, importo from ") + Tabella(IdResDistinte) +
                         QStringLiteral(" where key1 = ") + Letterale(Estesa) + QStringLiteral(" order by importo")),
              (QStringList{"E1_2|Visita|100,4", "E1_2|Analisi|150,35"}));
    EXPECT_EQ(RigheQuery(QStringLiteral("select descriz, interessi, percpossesso, importo from ") +
                         Tabella(IdResDistinteMutui) + QStringLiteral(" where key1 = ") + Letterale(Estesa) +
                         QStringLiteral(" order by importo")),
              (QStringList{"Box|300|50|150", "Casa|1500,5|100|1500,5"}));
    EXPECT_EQ(Letto(SpeseFranchigia2), 251);
    EXPECT_EQ(Letto(InteressiDistinta), 1651);
}

// Another workstation holds the return: the mortgage list's save is refused with one message, and
// the list turns read-only with section RP. What is typed reaches no row, the commands that change,
// save or print it are off, and closing it asks nothing.
TEST_P(TestDistintaMutui, AListRefusedForAReturnHeldElsewhereTurnsReadOnlyWithItsSection) {
    TLockPeer b({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                QStringLiteral("bianchi"), QStringLiteral("pc-altro"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(b.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(b.Comando(QStringLiteral("seleziona ") + Reale), lrPreso);
    RisponditoreTest().AccodaFinestra([this](QDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        Comando(d, QStringLiteral("Nuovo"));
        DigitaDaTastiera(QStringLiteral("Casa"));
        PremiNelFocus(Qt::Key_Tab);
        PremiNelFocus(Qt::Key_Tab);
        DigitaDaTastiera(QStringLiteral("300"));
        PremiNelFocus(Qt::Key_Tab);
        RisponditoreTest().Azzera();
        Comando(d, QStringLiteral("Salva"));
        EXPECT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("La distinta non è stata salvata.\r\nLa dichiarazione ") + Estesa +
                                    QStringLiteral(" è ora in uso da bianchi")))
            << MessaggiMostrati();
        for (QAction* a : d.findChild<QToolBar*>()->actions()) {
            if (!a->isSeparator()) {
                EXPECT_EQ(a->isEnabled(), a->text() == QStringLiteral("Excel")) << a->text().toStdString();
            }
        }
        auto* tabella = d.findChild<QTableWidget*>();
        QTest::mouseClick(tabella->viewport(), Qt::LeftButton, {},
                          tabella->visualRect(tabella->model()->index(0, cmDescrizione)).center());
        DigitaDaTastiera(QStringLiteral("Box"));
        PremiNelFocus(Qt::Key_Tab);
        EXPECT_EQ(tabella->item(0, cmDescrizione)->text(), QStringLiteral("Casa"));
        RisponditoreTest().Azzera();
        d.reject();
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        return d.result();
    });
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest&) {
        ApriDistintaMutui(InteressiDistinta, QStringLiteral("E7"), true, 4000, ChiaveDistinte);
        EXPECT_TRUE(F.QuadroSolaConsultazione());
        EXPECT_TRUE(F.Caption.endsWith(QStringLiteral(" (Quadro di sola consultazione)"))) << F.Caption.toStdString();
    });
    EXPECT_EQ(RigheLista(Estesa), 0);
    EXPECT_EQ(b.Comando(QStringLiteral("end share ") + Reale), 1);
}

// Each list's window is titled by the field it stands behind, as the mask describes it, never by
// the row's internal identifier.
TEST_P(TestDistintaMutui, TheListsAreTitledByTheirField) {
    QStringList titoli;
    for (int n = 0; n < 2; ++n)
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            titoli << d.windowTitle();
            return int(QDialog::Rejected);
        });
    InMaschera([&](TMaskForm& F, TVistaMaskFormTest& V) {
        for (const int campo : {SpeseFranchigia2, InteressiDistinta}) {
            TMaskObj* c = F.TrovaMaskObj(campo);
            ASSERT_TRUE(V.ImpostaFocus(cmCampo, c));
            c->HandleOnEditButtonClick(GetMaskEditButtonIndex(campo, QStringLiteral("Distinta")));
        }
    });
    EXPECT_EQ(titoli, (QStringList{QStringLiteral("Distinta - ") + Reale + QStringLiteral(" - RP1 col. 2 - Spese sanitarie (totale)"),
                                   QStringLiteral("Distinta Mutui - ") + Reale +
                                       QStringLiteral(" - RP7 - Interessi mutui (distinta mutui)")}));
}

// A word where an amount of the mortgage list goes, however its cell is left (a click on a command
// of the toolbar, on another cell, the window's closing): the message names it, the cell keeps it
// with the focus and the rows stay as they were; the amount typed next goes in, and the row is
// stored with it.
TEST_P(TestDistintaMutui, AWordInAnAmountStaysInItsCell) {
    struct TCaso {
        const char* Come;
        std::function<void(QDialog&)> Lascia;
        // Queued before the cell is left the second time.
        int Risposta = 0;
    };
    const TCaso casi[] = {
        {"Salva", [](QDialog& d) { Comando(d, QStringLiteral("Salva")); }},
        {"Salva ed esci", [](QDialog& d) { Comando(d, QStringLiteral("Salva ed esci")); }},
        {"Nuovo", [](QDialog& d) { Comando(d, QStringLiteral("Nuovo")); }},
        {"un'altra cella",
         [](QDialog& d) {
             auto* t = d.findChild<QTableWidget*>();
             QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 0)).center());
         }},
        {"chiusura", [](QDialog& d) { d.close(); }, RispostaSi},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Come);
        RisponditoreTest().Azzera();
        DigitaNellaLista([&](QDialog& d) {
            auto* tabella = d.findChild<QTableWidget*>();
            Comando(d, QStringLiteral("Nuovo"));
            // The description, the cost left empty, the interest.
            DigitaNelFocus(QStringLiteral("Casa"));
            PremiNelFocus(Qt::Key_Tab);
            PremiNelFocus(Qt::Key_Tab);
            DigitaNelFocus(QStringLiteral("cinquecento"));
            c.Lascia(d);
            EXPECT_TRUE(DialogoMostrato(QStringLiteral("Riga 1, colonna \"Interessi\": \"cinquecento\" non è un importo.")))
                << MessaggiMostrati();
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(EditorNelFocus(tabella, tabella->model()->index(0, cmInteressi), QStringLiteral("cinquecento")));
            EXPECT_EQ(tabella->rowCount(), 1);
            EXPECT_EQ(tabella->item(0, cmInteressi)->text(), QStringLiteral("0,00"));
            EXPECT_EQ(RigheLista(Estesa), 0);
            DigitaNelFocus(QStringLiteral("500"));
            if (c.Risposta)
                RisponditoreTest().AccodaRisultato(c.Risposta);
            c.Lascia(d);
            if (d.isVisible())
                Comando(d, QStringLiteral("Salva ed esci"));
        });
        EXPECT_EQ(RigheSalvate(QStringLiteral("descriz, interessi")), QStringList{"Casa|500"});
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(IdResDistinteMutui) + QStringLiteral(" where key1 = ") +
                              Letterale(Estesa)));
    }
    EXPECT_EQ(RigheLista(Reale), 1);
}

// A description typed as a keyboard sends it (Shift pressed for each capital, AltGr for the dash,
// the accented letter's own key), Tab, the interest and the share owned, saved by the toolbar's
// "Salva ed esci": the table holds every character typed.
TEST_P(TestDistintaMutui, ADescriptionTypedAsAKeyboardSendsItIsStoredWhole) {
    const QString descrizione = QStringLiteral("Visita Dott. D'Amico – Città");
    DigitaNellaLista([&](QDialog& d) {
        Comando(d, QStringLiteral("Nuovo"));
        // The description, the cost left empty, the interest, the mortgage left empty, the share.
        for (const QString& cella : {descrizione, QString(), QStringLiteral("500"), QString(), QStringLiteral("100")}) {
            DigitaDaTastiera(cella);
            PremiNelFocus(Qt::Key_Tab);
        }
        EXPECT_EQ(d.findChild<QTableWidget*>()->item(0, cmDescrizione)->text(), descrizione);
        Comando(d, QStringLiteral("Salva ed esci"));
    });
    EXPECT_EQ(RigheSalvate(QStringLiteral("descriz, interessi, percpossesso")),
              QStringList{descrizione + QStringLiteral("|500|100")});
}

// The list's "Excel" writes a workbook that reads back with the rows.
TEST_P(TestDistintaMutui, TheListExportsToAWorkbook) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDistinteMutui, Estesa, {{"key2", "E7"}, {"key42", Chiave}, {"descriz", "Casa al mare"},
                                                                        {"interessi", "500"}, {"percpossesso", "100"},
                                                                        {"importo", "500"}}));
    TCartellaTest dir;
    const QString file = dir.Percorso("mutui.xlsx");
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        SetMaskFloat(InteressiDistinta, 500);
        RisponditoreTest().AccodaFile(file);
        PremiNellaFinestra(QStringLiteral("Excel"));
        ApriDistintaMutui(InteressiDistinta, QStringLiteral("E7"), true, 4000, ChiaveDistinte);
    });
    const QByteArray stringhe = VoceZip(file, "xl/sharedStrings.xml");
    for (const char* t : {"Descrizione", "Deducibile", "Casa al mare"})
        EXPECT_TRUE(stringhe.contains(t)) << t;
}

// "Stampa" prints the rows and their total into a PDF the user names, within the page's margins,
// titled in words with the line, the return and the taxpayer's name, and shows it: a long
// description wraps within its column, the total says it is the rows' sum in whole euro as the
// line takes it; a long list runs over pages, each with the band and the column headers, the
// total at the end.
TEST_P(TestDistintaMutui, TheListPrintsToAPdf) {
    const QString lungaDescrizione = QStringLiteral("Mutuo ipotecario per la casa di via dei Mille 12 a Milano, Banca Popolare");
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(0)));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDistinteMutui, Estesa, {{"key2", "E7"}, {"key42", Chiave}, {"descriz", "Casa al mare"},
                                                                        {"interessi", "500"}, {"percpossesso", "100"},
                                                                        {"importo", "500"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDistinteMutui, Estesa,
                                          {{"key2", "E7"}, {"key42", Chiave}, {"descriz", lungaDescrizione},
                                           {"interessi", "300,50"}, {"percpossesso", "100"}, {"importo", "300,50"}}));
    TCartellaTest dir;
    TAperture aperture;
    const QString breve = dir.Percorso("mutui.pdf");
    const QString lunga = dir.Percorso("lunga");
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        SetMaskFloat(InteressiDistinta, 801);
        RisponditoreTest().AccodaFile(breve);
        PremiNellaFinestra(QStringLiteral("Stampa"));
        ApriDistintaMutui(InteressiDistinta, QStringLiteral("E7"), true, 4000, ChiaveDistinte);
        // The long list starts empty, as read by its window.
        ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaDaIdRes(IdResDistinteMutui)));
        TDistinteMutuiForm l(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 4000, false);
        ASSERT_TRUE(l.BuildDistinteForm());
        for (int i = 0; i < 80; ++i) {
            l.Nuova();
            Riga(l, i, {"0", "1", "0", "100"});
        }
        RisponditoreTest().AccodaRisultato(RispostaSi); // the rows typed are saved first
        RisponditoreTest().AccodaFile(lunga);
        EXPECT_TRUE(l.Stampa()) << MessaggiMostrati();
        EXPECT_EQ(l.Righe().size(), 80);
    });
    EXPECT_EQ(aperture.Percorsi, (QStringList{breve, lunga + QStringLiteral(".pdf")}));
    EXPECT_TRUE(ControlloQpdf(breve).isEmpty()) << ControlloQpdf(breve).toStdString();
    EXPECT_EQ(PaginePdf(breve), 1);
    // The prints' own fonts, whatever the machine puts in the place of a family name.
    EXPECT_EQ(CaratteriPdf(breve), (QStringList{"DejaVuSans", "DejaVuSans-Bold"}));
    const QString testo = TestoPdf(breve);
    for (const QString& t : QStringList{QStringLiteral("Distinta degli interessi sui mutui del rigo RP7 - ") + Reale, QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                             QStringLiteral("Descrizione"), QStringLiteral("Deducibile"), QStringLiteral("Casa al mare"),
                             QStringLiteral("500,00"), QStringLiteral("300,50"), QStringLiteral("801,00")})
        EXPECT_TRUE(testo.contains(t)) << t.toStdString() << "\n" << testo.toStdString();
    // Every word of the long description and of the total's words, over more than one line each,
    // within the description's column (2.2 parts of 7.2 of the width between the margins).
    const QList<TParolaPdf> paroleBreve = ParolePdf(breve);
    const qreal fineDescrizione = 36 + (595.28 - 72) * 2.2 / 7.2;
    for (const QString& cella : {lungaDescrizione, QStringLiteral("Totale arrotondato all'unità di euro, riportato nel rigo RP7")}) {
        QSet<int> righe;
        for (const QString& parola : cella.split(u' ')) {
            const QList<TParolaPdf> trovate = ParoleUguali(paroleBreve, 1, parola);
            ASSERT_FALSE(trovate.isEmpty()) << parola.toStdString() << "\n" << testo.toStdString();
            EXPECT_LE(trovate.back().Riquadro.right(), fineDescrizione + 0.5) << parola.toStdString();
            righe << qRound(trovate.back().Riquadro.top());
        }
        EXPECT_GE(righe.size(), 2) << cella.toStdString();
    }
    // A4 portrait, nothing within 12.7 mm (36 points) of an edge.
    for (const TParolaPdf& p : ParolePdf(breve)) {
        EXPECT_GE(p.Riquadro.left(), 36 - 0.5) << p.Testo.toStdString();
        EXPECT_LE(p.Riquadro.right(), 595.28 - 36 + 0.5) << p.Testo.toStdString();
        EXPECT_GE(p.Riquadro.top(), 18 - 0.5) << p.Testo.toStdString();
        EXPECT_LE(p.Riquadro.bottom(), 841.89 - 18 + 0.5) << p.Testo.toStdString();
    }
    const QString fileLungo = lunga + QStringLiteral(".pdf");
    const int pagine = PaginePdf(fileLungo);
    ASSERT_GE(pagine, 2);
    const QList<TParolaPdf> parole = ParolePdf(fileLungo);
    for (int p = 1; p <= pagine; ++p) {
        EXPECT_FALSE(ParoleUguali(parole, p, QStringLiteral("Descrizione")).isEmpty()) << p;
        EXPECT_FALSE(ParoleUguali(parole, p, QString::number(p)).isEmpty()) << p;
    }
    EXPECT_FALSE(ParoleUguali(parole, pagine, QStringLiteral("Totale")).isEmpty());
    EXPECT_FALSE(ParoleUguali(parole, pagine, QStringLiteral("80,00")).isEmpty());
}

// A row added and left empty is not printed, as it is not stored.
TEST_P(TestDistintaMutui, AnEmptyRowIsNotPrinted) {
    TCartellaTest dir;
    TAperture aperture;
    const QString nome = dir.Percorso("mutui.pdf");
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        TDistinteMutuiForm l(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 4000, false);
        l.Nuova();
        Riga(l, 0, {"100000", "500", "150000", "100"});
        l.Nuova();
        RisponditoreTest().AccodaRisultato(RispostaSi);
        RisponditoreTest().AccodaFile(nome);
        EXPECT_TRUE(l.Stampa()) << MessaggiMostrati();
    });
    const QString testo = TestoPdf(nome);
    for (const char* t : {"100.000,00", "500,00", "150.000,00", "100,00", "333,33", "333,00"})
        EXPECT_TRUE(testo.contains(QLatin1String(t))) << t << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(QRegularExpression(QStringLiteral("(^|\\s)0,00(\\s|$)")))) << testo.toStdString();
}

// The print is of the list the return holds: a row typed and not saved is printed only once the
// user has it saved; declined, nothing is printed and nothing stored changes. The PDF is proposed
// under the line's name as the form gives it, never its code in the tables.
TEST_P(TestDistintaMutui, OnlyTheStoredListIsPrinted) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDistinteMutui, Estesa,
                                          {{"key2", "E7"},
                                           {"key42", Chiave},
                                           {"descriz", "Casa al mare"},
                                           {"interessi", "500"},
                                           {"percpossesso", "100"},
                                           {"importo", "500"}}));
    TCartellaTest dir;
    TAperture aperture;
    const QString nome = dir.Percorso("mutui.pdf");
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        TDistinteMutuiForm l(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 4000, false);
        ASSERT_TRUE(l.BuildDistinteForm());
        l.Nuova();
        l.ImpostaCella(1, cmDescrizione, QStringLiteral("Mutuo Casa Roma"));
        Riga(l, 1, {"0", "700", "0", "100"});
        RisponditoreTest().AccodaRisultato(RispostaNo);
        EXPECT_FALSE(l.Stampa());
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("La distinta mutui è stata variata.")))
            << MessaggiMostrati();
        EXPECT_TRUE(RisponditoreTest().RichiesteFile().empty());
        EXPECT_EQ(RigheLista(Estesa), 1);
        EXPECT_EQ(l.Righe().size(), 2);

        RisponditoreTest().AccodaRisultato(RispostaSi);
        RisponditoreTest().AccodaFile(nome);
        EXPECT_TRUE(l.Stampa()) << MessaggiMostrati();
        EXPECT_EQ(RigheLista(Estesa), 2);
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 1200);
        ASSERT_EQ(RisponditoreTest().RichiesteFile().size(), 1u);
        EXPECT_EQ(RisponditoreTest().RichiesteFile()[0].NomeFile, QStringLiteral("Distinta mutui RP7.pdf"));
    });
    const QString testo = TestoPdf(nome);
    for (const char* t : {"Casa al mare", "Mutuo Casa Roma", "700,00", "1.200,00"})
        EXPECT_TRUE(testo.contains(QLatin1String(t))) << t << "\n" << testo.toStdString();
}

// A desktop with nothing that opens a PDF or a workbook: "Stampa" and "Excel" keep their files and
// say once, as information, where each was saved and that no program opened it.
TEST_P(TestDistintaMutui, WithoutAViewerTheFileIsSaidWhereItIs) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResDistinteMutui, Estesa, {{"key2", "E7"}, {"key42", Chiave}, {"descriz", "Casa al mare"},
                                                                        {"interessi", "500"}, {"percpossesso", "100"},
                                                                        {"importo", "500"}}));
    TCartellaTest dir;
    for (const auto& [comando, file, tipo] : {std::tuple{"Stampa", "mutui.pdf", ".pdf"}, {"Excel", "mutui.xlsx", ".xlsx"}}) {
        SCOPED_TRACE(comando);
        RisponditoreTest().Azzera();
        const QString nome = dir.Percorso(file);
        InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
            SetMaskFloat(InteressiDistinta, 500);
            RisponditoreTest().AccodaFile(nome);
            PremiNellaFinestra(QString::fromLatin1(comando));
            ApriDistintaMutui(InteressiDistinta, QStringLiteral("E7"), true, 4000, ChiaveDistinte);
        });
        EXPECT_TRUE(QFileInfo::exists(nome));
        QList<TRichiestaDialogo> avvisi;
        for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
            if (d.Testo.contains(QStringLiteral("salvato")))
                avvisi << d;
        ASSERT_EQ(avvisi.size(), 1) << MessaggiMostrati();
        EXPECT_EQ(avvisi[0].Icona, TIconaDialogo::Informazione) << MessaggiMostrati();
        for (const QString& t : {QFileInfo(nome).fileName(), QDir::toNativeSeparators(QFileInfo(nome).absolutePath()),
                                 QString(QStringLiteral("Nessuna applicazione del desktop apre i file di tipo ") + QLatin1String(tipo))})
            EXPECT_TRUE(avvisi[0].Testo.contains(t)) << t.toStdString() << "\n" << MessaggiMostrati();
        EXPECT_EQ(MessaggiMostrati().find("RunShellExecute"), std::string::npos) << MessaggiMostrati();
    }
}

// Without the prints' fonts "Stampa" writes nothing, opens nothing and names the package to
// install.
TEST_P(TestDistintaMutui, WithoutThePrintFontsNothingIsPrinted) {
    TCartellaTest dir;
    TAperture aperture;
    const QString nome = dir.Percorso("mutui.pdf");
    ImpostaCartellaCaratteriStampa(dir.Percorso("vuota"));
    const auto ripristina = qScopeGuard([] { ImpostaCartellaCaratteriStampa({}); });
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        SetMaskFloat(InteressiDistinta, 500);
        ApriDistintaMutui(InteressiDistinta, QStringLiteral("E7"), true, 4000, ChiaveDistinte);
        TDistinteMutuiForm l(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 4000, false);
        RisponditoreTest().AccodaFile(nome);
        EXPECT_FALSE(l.Stampa());
    });
    EXPECT_FALSE(QFileInfo::exists(nome));
    EXPECT_TRUE(aperture.Percorsi.isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("(installare il pacchetto fonts-dejavu-core)"))) << MessaggiMostrati();
}

// A save that cannot write the rows keeps the stored rows, the field and the window's edits, and
// says so; negative amounts typed in the cells deduct nothing.
TEST_P(TestDistintaMutui, AFailedSaveKeepsTheListAndTheField) {
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        SetMaskFloat(InteressiDistinta, 0);
        TDistinteMutuiForm l(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 4000, false);
        l.Nuova();
        l.Nuova();
        Riga(l, 0, {"0", "300", "0", "100"});
        Riga(l, 1, {"0", "-500", "0", "100"});
        EXPECT_EQ(l.Totale(), 300);
        // The rows' table cannot be written: renamed away.
        ASSERT_TRUE(EseguiSQL("alter table " + Tabella(IdResDistinteMutui) + " rename to distinte_altrove"));
        RisponditoreTest().Azzera();
        EXPECT_FALSE(l.SalvaDistinteMutui());
        EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
        EXPECT_TRUE(l.Modificato);
        EXPECT_EQ(l.Righe().size(), 2);
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 0);
        ASSERT_TRUE(EseguiSQL("alter table distinte_altrove rename to " + Tabella(IdResDistinteMutui)));
        EXPECT_TRUE(l.SalvaDistinteMutui()) << MessaggiMostrati();
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 300);
    });
    EXPECT_EQ(RigheLista(Reale), 1);
    EXPECT_EQ(RigheLista(Estesa), 2);
}

// A thousand rows and a return key holding quotes: bound values, every row back.
TEST_P(TestDistintaMutui, ManyRowsAndQuotesAreBound) {
    InMaschera([&](TMaskForm&, TVistaMaskFormTest&) {
        PrgConf.CurrDich.CodFiscEsteso = QStringLiteral("RSS\"MRA'45_2");
        TDistinteMutuiForm l(InteressiDistinta, QStringLiteral("E7"), ChiaveDistinte, Chiave, 4000, false);
        for (int i = 0; i < 1000; ++i) {
            l.Nuova();
            Riga(l, i, {"0", "1", "0", "100"});
        }
        EXPECT_TRUE(l.SalvaDistinteMutui()) << MessaggiMostrati();
        EXPECT_EQ(GetMaskFloat(InteressiDistinta), 1000);
        EXPECT_EQ(GetCountDistinteMutui(QStringLiteral("E7"), ChiaveDistinte), 1000);
        PrgConf.CurrDich.CodFiscEsteso = Estesa;
    });
    EXPECT_EQ(RigheLista(QStringLiteral("RSS\"MRA'45_2")), 1000);
    EXPECT_EQ(RigheLista(Reale), 1);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRP);
ZOV_SU_ENTRAMBI_I_MOTORI(TestDistintaMutui);
