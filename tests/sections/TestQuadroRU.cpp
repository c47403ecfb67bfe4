// Section RU: its calcolo from a table of cases (the residue, the summary of element 1 with its
// thresholds, the limit of the usable residue, element 2's empty summary), then on the shipped
// definition and layout, on both engines, for the return "…_2" of a person whose first return has
// RU rows of its own: the ripresa from the other elements, the lists by model code, the credit
// codes' check table, the warning at save, the section without its code table.

#include "sections/QuadroRU.h"

#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "sections/LibModuloQuadro.h"
#include "sections/ServiziQuadri.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace CampoRU;

namespace {

using TCoppie = std::initializer_list<std::pair<int, double>>;

// Elemento defaults to 1 because the summary is computed for that element alone; a call that
// leaves out Codice and Somme gets an empty code and default sums. When an id is repeated in the
// list, the last value wins.
TDatiRU Dati(TCoppie Importi, const char* Codice = "", TSommeRU Somme = {}, int Elemento = 1) {
    TDatiRU d;
    d.Elemento = Elemento;
    d.Codice = QString::fromLatin1(Codice);
    d.Somme = Somme;
    for (const auto& [id, v] : Importi)
        d.Importi[id] = v;
    return d;
}

// An id missing from the result reads as 0, so an expected 0 in the table holds whether the
// calcolo wrote 0 or wrote nothing. Where absence itself matters, the test counts the key instead.
double Letto(const TRisultatoRU& R, int IdMask) {
    const auto i = R.Importi.find(IdMask);
    return i == R.Importi.end() ? 0 : i->second;
}

// The header line gives name, type and length of the two columns. Only 06 has a description, so it
// is the code to type when a test needs to see the description filled; ZZ is not in the list and
// stands for an unknown code.
const QByteArray CodiciDiProva = "key1:A:2;descriz:A:250\n02;\n06;Credito di prova\n17;\n23;\n";

} // namespace

// Calls CalcolaRU directly on values built in memory, with no form and no database row, so a
// failure here lies in the arithmetic and not in the reading or the layout.
TEST(CalcoloRU, RiepilogoSoglieEResiduo) {
    // Built apart from the table because Dati() has no parameter for the pair codes. Code 23 in
    // 264 sends the 400 of 266 both to 246 and to 268.
    TDatiRU coppia = Dati({{266, 400}});
    coppia.CodiciCoppie[264] = QStringLiteral("23");
    // Sums to follow by hand: in "soglia non superata" 100000 + 150000 gives 250000 in 246 and
    // 248, and 250 stays 0; in "codice sommato" 248 is 106 + 32 = 138; in "blocchi" 142 is 1 + 2
    // and 306 is 15 - 4. Code 06 brings the residue to 0 without listing RU12, whereas 100 - 300
    // is brought to 0 and listed.
    const struct {
        const char* Nome;
        TDatiRU Dati;
        // An initializer_list does not own its values: they live as long as casi because the
        // braces initialise the member in place. Returning a case from a helper function would
        // leave the list dangling.
        TCoppie Attesi;
        const char* Azzerati;
        bool Notizia;
    } casi[] = {
        {"soglia non superata", Dati({{245, 100000}}, "", {.A = 150000}),
         {{246, 250000}, {248, 250000}, {249, 0}, {250, 0}, {252, 0}, {253, 0}}, "", false},
        {"seconda soglia", Dati({{245, 300000}, {249, 20000}, {251, 1900000}}), {{250, 280000}, {252, 350000}, {253, 0}},
         "RU515 - ", false},
        {"seconda soglia esaurita", Dati({{245, 300000}, {251, 2000000}}), {{252, 0}, {253, 300000}}, "", false},
        {"codice 06", Dati({{106, 500}}, "06"), {{Residuo, 0}}, "", false},
        {"residuo negativo", Dati({{106, 100}, {117, 300}}), {{Residuo, 0}}, "RU12 - ", false},
        {"residuo", Dati({{106, 100}, {107, 50}, {115, 5}, {124, 1}, {116, 6}, {129, 10}}), {{Residuo, 140}}, "", false},
        {"codice sommato", Dati({{106, 100}, {107, 20}, {115, 3}}, "02", {.A = 1, .B = 2, .C = 3, .D = 4, .E = 5}),
         {{246, 106}, {247, 32}, {248, 138}}, "", false},
        {"residuo utilizzabile", Dati({{121, 1000}, {122, 500}, {254, 2248800}}, "17"),
         {{258, 2248800}, {260, 1000}, {261, 500}, {262, 1500}}, "RU12 - ", true},
        {"entro il residuo utilizzabile", Dati({{121, 1000}, {122, 200}, {254, 2248800}}, "99"), {{262, 1200}}, "RU12 - ",
         false},
        {"limite di 259", Dati({{121, 10}, {259, 3000000}, {268, 1}}, "17"), {{262, 10}}, "RU12 - ", false},
        {"coppia 23", coppia, {{246, 400}, {268, 400}}, "", false},
        {"blocchi", Dati({{132, 1}, {141, 2}, {145, 3}, {152, 4}, {155, 5}, {162, 6}, {166, 7}, {173, 8}, {177, 9},
                          {184, 10}, {188, 11}, {190, 12}, {120, 13}, {121, 14}, {304, 15}, {305, 4}}),
         {{142, 3}, {153, 7}, {163, 11}, {174, 15}, {185, 19}, {187, 23}, {319, 27}, {306, 11}}, "RU12 - ", false},
    };
    for (const auto& c : casi) {
        // Adds the case's name to the failure messages of this iteration, which otherwise show
        // just the field id.
        SCOPED_TRACE(c.Nome);
        const TRisultatoRU r = CalcolaRU(c.Dati);
        for (const auto& [id, atteso] : c.Attesi)
            EXPECT_DOUBLE_EQ(Letto(r, id), atteso) << id;
        // Compares the whole list of cleared rows, so a row cleared unexpectedly fails the case as
        // much as a missing one.
        EXPECT_EQ(r.Azzerati, QString::fromLatin1(c.Azzerati));
        // With 254 at 2248800, credits of 1000 + 500 raise the notice, while 1000 + 200 do not;
        // 262 still shows the full 1500, so the notice does not cut the amount.
        EXPECT_EQ(r.SuperaResiduoUtilizzabile, c.Notizia);
        EXPECT_FALSE(r.SvuotaRiepilogo);
    }
    // After the first element the summary is emptied and not computed.
    const TRisultatoRU secondo = CalcolaRU(Dati({{245, 300000}, {249, 20000}}, "17", {.A = 1}, 2));
    EXPECT_TRUE(secondo.SvuotaRiepilogo);
    // Counts keys rather than using Letto(), which could not tell a computed 0 from a field left
    // out. Both ends of the range belong to the summary.
    for (int id = PrimoRiepilogo; id <= UltimoRiepilogo; ++id)
        EXPECT_EQ(secondo.Importi.count(id), 0u) << id;
    // NaN compares false with everything, so a plain "less than zero" test lets it through.
    // Amounts and sums that are not finite must still give finite results.
    const TRisultatoRU strano = CalcolaRU(Dati({{106, std::numeric_limits<double>::quiet_NaN()},
                                                {245, std::numeric_limits<double>::infinity()}},
                                               "02", {.A = std::numeric_limits<double>::quiet_NaN()}));
    for (const auto& [id, v] : strano.Importi)
        EXPECT_TRUE(std::isfinite(v)) << id;
    // With no cleared rows the text is empty, and Qt treats a null and an empty string as equal
    // here.
    EXPECT_EQ(AvvisoAzzeratiRU({}), QString());
    EXPECT_EQ(AvvisoAzzeratiRU(QStringLiteral("RU12 - RU515 - ")),
              QStringLiteral("I seguenti righi sono stati azzerati\n\rperchè risultano negativi: \n\r\n\rRU12 - RU515 - "));
    // The number of summed codes is fixed here, so adding or removing one means updating this line
    // too. The lookup is case sensitive: U5 is found, u5 is not.
    EXPECT_EQ(CodiciSommatiRU().size(), 45u);
    EXPECT_TRUE(CodiceSommatoRU(QStringLiteral("U5")));
    EXPECT_FALSE(CodiceSommatoRU(QStringLiteral("u5")));
    EXPECT_FALSE(CodiceSommatoRU(QStringLiteral("06")));
}

class TestQuadroRU : public TQuadriTest {
protected:
    // An ASSERT that fails inside a helper returns from that helper alone; the
    // ASSERT_NO_FATAL_FAILURE around the calls is what stops the preparation before it goes on
    // with half the data.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(TabellaCodiciRU, CodiciDiProva));
        // The first return's elements, which the further return must never read.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRU, Reale, {{"key2", "2"}, {"ru001001", "02"}, {"ru002001", "999999"},
                                                               {"ru523002", "23"}, {"ru523004", "77777"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {}));
        Dichiarazione(Estesa);
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRU, Estesa, {{"key2", "1"}, {Colonna(IdResRU, 245), "100000"}}));
        // With the 100000 of element 1, these rows give 100000 + 150000 + 400 = 250400 in the
        // summary. The 999999 and 77777 of the first return would show at once if they were added.
        // The 5 in 249 is a stored summary amount that element 2 must lose.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRU, Estesa, {{"key2", "2"}, {"ru001001", "02"}, {"ru002001", "150000"},
                                                                {"ru523002", "23"}, {"ru523004", "400"},
                                                                {Colonna(IdResRU, 249), "5"}}));
    }
};

// Element 1 takes the other elements' credits (not the first return's); element 2's summary is
// empty after its calcolo; the ZOV fields disabled; a negative residue cleared, listed at save and
// saved.
TEST_P(TestQuadroRU, RiepilogoDalPrimoElemento) {
    // The checks are queued before the opening and run while ApriQuadroRU() has the form open,
    // since they read the fields of the current mask.
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_DOUBLE_EQ(GetMaskFloat(246), 250400);
        EXPECT_DOUBLE_EQ(GetMaskFloat(248), 250400);
        for (const int id : {123, 126, 257})
            EXPECT_FALSE(GetMaskObj(id)->Enabled()) << id;
        EXPECT_FALSE(GetMaskObj(Collegamento)->Visible());
        // 100 less 300 would leave -200 in the residue; leaving the field before the save lets the
        // second amount be taken in.
        ASSERT_TRUE(V.Digita(106, QStringLiteral("100")));
        ASSERT_TRUE(V.Digita(117, QStringLiteral("300")));
        V.Esci();
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        EXPECT_DOUBLE_EQ(GetMaskFloat(Residuo), 0);
        V.DigitaSelezione(QStringLiteral("2"));
        EXPECT_EQ(F.CurrKey2, 2);
        // A summary field may be blank or hold 0: both count as emptied.
        for (int id = PrimoRiepilogo; id <= UltimoRiepilogo; ++id)
            EXPECT_TRUE(GetMaskString(id).trimmed().isEmpty() || GetMaskFloat(id) == 0) << id;
        EXPECT_DOUBLE_EQ(GetMaskFloat(249), 0);
    });
    EXPECT_TRUE(ApriQuadroRU());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("I seguenti righi sono stati azzerati"))) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("RU12 - "))) << MessaggiMostrati();
    // Saving the further return must not write a summary into the first return's row.
    EXPECT_DOUBLE_EQ(ValoreRiga(IdResRU, Reale, 246), 0);
}

// The lists of the transfer kinds by model code; the description of a code; a code missing from
// the table asks the engine's question.
TEST_P(TestQuadroRU, ElenchiECodici) {
    const struct {
        const char* Sigla;
        const char* Cessione;
        const char* Trasferimento;
        const char* Codice2;
    } casi[] = {{"ZOV", "134", "123", "in caso di trasferimento del credito per trasparenza"},
                {"USC", "1234", "123", "in caso di cessione del credito ai sensi dell’art. 43-ter del D.P.R. n. 602 del 1973"},
                {"ENC", "134", "13", ""}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Sigla);
        // The program's code is global state and decides which kinds the lists offer, so it is set
        // before the form opens and put back to ZOV after the loop.
        PrgConf.AppInfo.Sigla = QString::fromLatin1(c.Sigla);
        // Capturing c by reference is sound because the form opens, and the lambda runs, within
        // the same iteration.
        TVistaMaskFormTest::Accoda([&c](TMaskForm&, TVistaMaskFormTest& V) {
            // Joins the values of a list into one string, counting items from 1: "134" means three
            // entries, 1, 3 and 4, in that order.
            const auto codici = [](int IdMask) {
                QString s;
                for (int i = 1; i <= GetMaskCountComboBox(IdMask); ++i)
                    s += GetMaskValoreComboBox(IdMask, i, {});
                return s;
            };
            V.Digita(196, QString());
            EXPECT_EQ(codici(196), QString::fromLatin1(c.Cessione));
            V.Digita(221, QString());
            EXPECT_EQ(codici(221), QString::fromLatin1(c.Trasferimento));
            // The ENC case has no text to compare, as its second entry is 3 and not 2. The
            // descriptions go through fromUtf8 because one holds a typographic apostrophe, which
            // Latin-1 would garble.
            if (*c.Codice2) {
                EXPECT_EQ(GetMaskObj(221)->GetDescrizioneComboBox(2, {}), QString::fromUtf8(c.Codice2));
            }
            V.Digita(263, QString());
            EXPECT_EQ(GetMaskCountComboBox(263), 15);
            EXPECT_EQ(GetMaskValoreComboBox(263, 1, {}), QStringLiteral("2022"));
        });
        EXPECT_TRUE(ApriQuadroRU());
    }
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    // Drops the dialogs of the earlier openings, so that the check for none after code 06 concerns
    // this opening alone.
    RisponditoreTest().Azzera();
    TVistaMaskFormTest::Accoda([](TMaskForm&, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(Codice, QStringLiteral("06")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Descrizione).trimmed(), QStringLiteral("Credito di prova"));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        ASSERT_TRUE(V.Digita(Codice, QStringLiteral("ZZ")));
        V.Esci();
        // An unknown code leaves the description of the last valid one in place; an empty code,
        // further down, clears it.
        EXPECT_EQ(GetMaskString(Descrizione).trimmed(), QStringLiteral("Credito di prova"));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Valore non presente in tabella"))) << MessaggiMostrati();
        // A quotation mark is a value like any other: looked up, not found, no failed statement.
        RisponditoreTest().Azzera();
        ASSERT_TRUE(V.Digita(Codice, QStringLiteral("A\"B")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Descrizione).trimmed(), QStringLiteral("Credito di prova"));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Valore non presente in tabella"))) << MessaggiMostrati();
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
        ASSERT_TRUE(V.Digita(Codice, QString()));
        V.Esci();
        EXPECT_TRUE(GetMaskString(Descrizione).trimmed().isEmpty());
    });
    EXPECT_TRUE(ApriQuadroRU());
}

// Without the code table the code fields have no check table and keep the description.
TEST_P(TestQuadroRU, SenzaTabellaDeiCodici) {
    ASSERT_TRUE(EseguiSQL("drop table " + TabellaCodiciRU));
    RisponditoreTest().Azzera();
    TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest& V) {
        // A text that no table holds makes it visible if leaving the code field rewrites or clears
        // the description.
        SetMaskString(Descrizione, QStringLiteral("TESTO"));
        ASSERT_TRUE(V.Digita(Codice, QStringLiteral("ZZ")));
        V.Esci();
        EXPECT_EQ(GetMaskString(Descrizione), QStringLiteral("TESTO"));
        // Clicking the button of the code field must also pass without a dialog when there is no
        // table to choose from; the check on the dialogs after the opening covers it.
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, Codice, 0);
    });
    EXPECT_TRUE(ApriQuadroRU());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// An opening reads the credit codes once for its 23 code fields, and element 1 reads the other
// elements in one statement.
TEST_P(TestQuadroRU, UnaLetturaPerApertura) {
    // The register has to exist before the form opens, or the statements of the opening would not
    // be in its list.
    TRegistroSQL registro;
    EXPECT_TRUE(ApriQuadroRU());
    // Counts statements containing the fragment, ignoring case. The two counts thus rest on the
    // wording of the SQL: rewriting a query can break them even if the number of reads stays the
    // same.
    const auto conta = [&registro](const QString& Parte) {
        return std::ranges::count_if(registro.Testi, [&Parte](const QString& t) { return t.contains(Parte, Qt::CaseInsensitive); });
    };
    EXPECT_EQ(conta(QStringLiteral("from ") + TabellaCodiciRU), 1) << registro.Testi.join(u'\n').toStdString();
    EXPECT_EQ(conta(QStringLiteral("case when ru523002")), 1) << registro.Testi.join(u'\n').toStdString();
}

TEST_P(TestQuadroRU, DallaVoceDellAlbero) {
    // The sections' services are registered first, then the section is opened by its number. The
    // expected version is written out below, so it must follow a change of the version the opening
    // reports.
    RegistraServiziQuadri();
    const TMascheraAperta aperta = ApriDalNumero(126);
    EXPECT_EQ(aperta.IdRes, IdResRU);
    EXPECT_EQ(aperta.Versione, QStringLiteral("25.3.26"));
    EXPECT_TRUE(aperta.Avvisi.isEmpty()) << aperta.Avvisi.join(u'\n').toStdString();
}

// Parameterised tests run only once instantiated; this gives the TestQuadroRU ones their engines.
// CalcoloRU is a plain TEST and does not depend on it.
ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroRU);
