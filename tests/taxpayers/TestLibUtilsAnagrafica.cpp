// The registry card viewer as far as it goes without the main window, and the small registry
// routines of the prints and the sections, on both engines.

#include "taxpayers/LibFormViewAnagrafica.h"
#include "taxpayers/LibUtilsAnagrafica.h"

#include "database/sessione/LibDBValori.h"
#include "tests/support/AnagraficaTest.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The same eleven digits return below among the codes refused as a VAT number, and the viewer
// treats a card under this key as a company's.
const QString Societa = QStringLiteral("12345678903");

} // namespace

// Every test of this fixture starts from one person's card and one company's card. The viewer
// tests go through Mostra, which copies what the window shows into a TVista, so the checks run
// after the dialog has gone.
class TestUtilsAnagrafica : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        // The name is stored in mixed case on purpose: the viewer must show "Rossi" as stored,
        // while the preparer line must give "ROSSI MARIO". Both cards carry the same cap_sl, so
        // that field cannot be what decides the groups shown.
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "Rossi"},
                                                        {"nome", "Mario"},
                                                        {"cap_r", "20121"},
                                                        {"comune_r", "MILANO"},
                                                        {"ind_r", "VIA ROMA 1"},
                                                        {"cap_sl", "15020"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Societa, {{"cogn_rag_s", "ROSSI SRL"}, {"cap_sl", "15020"}}));
    }
    // The viewer's window as the user sees it; nothing when it did not appear.
    struct TVista {
        // Stays false when the queued callback never runs, which is how a test knows that no
        // window appeared.
        bool Mostrata = false;
        QString Codice, Cognome, CapResidenza;
        QStringList Gruppi; // the visible groups' captions, in order
        bool Modifica = false;
    };
    static TVista Mostra(const QString& CodFisc, bool ShowModifica) {
        TVista v;
        // Queued before ViewAUFormByCF, which raises the window. The callback writes into the
        // local v, which is returned only after that call.
        RisponditoreTest().AccodaFinestra([&v](QDialog& d) {
            // A cast to a reference throws std::bad_cast if some other dialog turns up, so a wrong
            // window cannot pass for the viewer.
            auto& f = dynamic_cast<TFormViewAnagrafica&>(d);
            v.Mostrata = true;
            v.Codice = f.EditCodFisc->text();
            v.Cognome = f.EditCognDenom->text();
            v.CapResidenza = f.EditCap->text();
            // Gruppi follows the order of this list, so the expected lists must use it too.
            // isHidden tells whether the group itself was hidden, while isVisible would also
            // depend on the window being on screen.
            for (QGroupBox* g : {f.GroupBoxInfoGen, f.GroupBoxResidenza, f.GroupBoxAttivita, f.GroupBoxLegale,
                                 f.GroupBoxFiscale})
                if (!g->isHidden())
                    v.Gruppi << g->objectName();
            v.Modifica = !f.ButtonModifica->isHidden();
            return 0;
        });
        ViewAUFormByCF(CodFisc, ShowModifica);
        return v;
    }

    const QString Reale = QStringLiteral("RSSMRA45C12F205C");
};

// ---------------------------------------------------------------------------------------------
// The card viewer

TEST_P(TestUtilsAnagrafica, TheViewerShowsTheGroupsOfTheKindOfCard) {
    // The first call allows editing on a person, the second forbids it on a company, so the edit
    // button is seen in both states.
    const TVista persona = Mostra(Reale, true);
    ASSERT_TRUE(persona.Mostrata);
    EXPECT_EQ(persona.Codice, Reale);
    EXPECT_EQ(persona.Cognome, QStringLiteral("Rossi"));
    EXPECT_EQ(persona.CapResidenza, QStringLiteral("20121"));
    EXPECT_EQ(persona.Gruppi, (QStringList{"GroupBoxInfoGen", "GroupBoxResidenza", "GroupBoxAttivita"}));
    EXPECT_TRUE(persona.Modifica);

    const TVista societa = Mostra(Societa, false);
    ASSERT_TRUE(societa.Mostrata);
    EXPECT_EQ(societa.Gruppi, (QStringList{"GroupBoxInfoGen", "GroupBoxLegale", "GroupBoxFiscale"}));
    EXPECT_FALSE(societa.Modifica);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// A wrong code and a missing card ask first; "&No" shows nothing. An empty code does nothing.
TEST_P(TestUtilsAnagrafica, TheViewerAsksBeforeAWrongCodeOrAMissingCard) {
    // Still sixteen characters, but the last is a double quote instead of a letter. Once the user
    // goes on, the same text reaches the card lookup, which must simply find nothing.
    const QString errato = QStringLiteral("RSSMRA45C12F205\"");
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EXPECT_FALSE(Mostra(errato, true).Mostrata);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Codice fiscale/partita iva errata\r\nVuoi continuare?")});
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Pulsanti, (QStringList{"&Si", "&No"}));
    // Index 1 is "&No" in the button list just checked, so the default answer is to stop; the
    // offer to create a card defaults to index 0 instead.
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().PulsantePredefinito, 1);

    // Going on with the wrong code: it has no card either.
    RisponditoreTest().Azzera();
    // Answers are used up in the order queued: yes to the wrong code, then no to creating the
    // card.
    RisponditoreTest().AccodaRisultato(RispostaSi);
    RisponditoreTest().AccodaRisultato(RispostaNo);
    EXPECT_FALSE(Mostra(errato, true).Mostrata);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[1].Testo, QStringLiteral("Scheda anagrafica non trovata...la vuoi creare?"));
    EXPECT_EQ(RisponditoreTest().Dialoghi()[1].PulsantePredefinito, 0);
    // Declining to create the card must leave no code behind here.
    EXPECT_TRUE(PrgConf.Temp.CFModificaAU.isEmpty());

    RisponditoreTest().Azzera();
    EXPECT_FALSE(Mostra({}, true).Mostrata);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The registry routines

TEST_P(TestUtilsAnagrafica, ThePreparerLineNamesThePreparersCard) {
    const auto elaboratoDa = [](bool ConPrefisso) {
        // The old text shows that the routine overwrites its output: an empty result means it was
        // cleared, not left alone.
        QString r = QStringLiteral("vecchio");
        GetElaboratoDa(ConPrefisso, {}, {}, 1, r);
        return r;
    };
    EXPECT_EQ(elaboratoDa(true), QString());
    PrgConf.Impostazioni.Globale.CodFiscElaboratoDa = Reale;
    EXPECT_EQ(elaboratoDa(true), QStringLiteral("Elaborato da: ROSSI MARIO"));
    EXPECT_EQ(elaboratoDa(false), QStringLiteral("ROSSI MARIO"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    // A preparer without a card: the registry points the missing card out.
    PrgConf.Impostazioni.Globale.CodFiscElaboratoDa = QStringLiteral("BNCLCU90E45L219J");
    // Without a card even the prefix is dropped, so a print never carries "Elaborato da: " with no
    // name after it.
    EXPECT_EQ(elaboratoDa(true), QString());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("BNCLCU90E45L219J la scheda non è"))) << MessaggiMostrati();
}

// The stamp goes on the frontispiece row of the return printed, a suffixed one included, only in a
// definitive print of a verified return.
TEST_P(TestUtilsAnagrafica, TheStampMarksOnlyAVerifiedReturnInADefinitivePrint) {
    const QString secondo = Reale + QStringLiteral("_2");
    // key20 set to "X" is what separates these two returns from the company's, which stands for
    // the unverified one.
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Reale, {{"key20", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(secondo, {{"key20", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Societa, {}));
    PrgConf.SelDich.IdRes = 3;
    const auto targhe = [this] {
        return RigheQuery(QStringLiteral("select key1, key97, key98 from ") + TabellaFrontespizio +
                          QStringLiteral(" order by key1"));
    };
    // Each row reads key1|key97|key98, so "||" means both stamps are empty. The digits sort before
    // the letters, and the plain code before its "_2".
    const QStringList vuote = {Societa + QStringLiteral("||"), Reale + QStringLiteral("||"),
                               secondo + QStringLiteral("||")};
    // A verified return, but the print is not definitive yet: nothing is written.
    MemorizzaTarga(secondo, false, QStringLiteral("01/03/2025 10:00"));
    EXPECT_EQ(targhe(), vuote);

    PrgConf.Definitiva.Valore = true;
    // Now the print is definitive, but this return is not verified, and the next call has no code
    // at all; both must leave the rows alone.
    MemorizzaTarga(Societa, false, QStringLiteral("01/03/2025 10:00"));
    MemorizzaTarga({}, false, QStringLiteral("01/03/2025 10:00"));
    EXPECT_EQ(targhe(), vuote);
    // The flag picks the column: false fills key98 and true fills key97, so the second text comes
    // first in the expected row. The second call must keep the first stamp, and both kinds of
    // quote must be stored unchanged.
    MemorizzaTarga(secondo, false, QStringLiteral("01/03/2025 10:00"));
    MemorizzaTarga(secondo, true, QStringLiteral("L'\"uno\""));
    // The plain return stays empty although its code begins the suffixed key: the row is matched
    // on the whole key.
    EXPECT_EQ(targhe(), (QStringList{Societa + QStringLiteral("||"), Reale + QStringLiteral("||"),
                                     secondo + QStringLiteral("|L'\"uno\"|01/03/2025 10:00")}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestUtilsAnagrafica, AVatNumberIsRefusedWhereATaxCodeIsRequired) {
    // What these share is the length of eleven, not digits: the last is the start of a person's
    // code cut short. True means the code was refused.
    for (const char* codice : {"12345678903", "ABCDEFGHIJK", "RSSMRA45C12"}) {
        RisponditoreTest().Azzera();
        EXPECT_TRUE(VerificaCodiceNonPartitaIva(QLatin1String(codice))) << codice;
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Il codice non può essere una partita IVA")});
        EXPECT_EQ(RisponditoreTest().Dialoghi().front().Icona, TIconaDialogo::Errore);
    }
    RisponditoreTest().Azzera();
    // Sixteen, ten and zero characters: none has the refused length, so an empty code passes
    // without a message.
    for (const QString& codice : {Reale, QStringLiteral("1234567890"), QString()})
        EXPECT_FALSE(VerificaCodiceNonPartitaIva(codice)) << codice.toStdString();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST(UtilsAnagrafica, AnAmountTakesTwoDecimalsUnlessItIsZero) {
    // Two decimals are a minimum, not a rounding: "12" becomes "12,00" but "12,345" keeps all
    // three. A point is read as the decimal sign and written as a comma, outer spaces go, and
    // zero, empty or unreadable text gives an empty result.
    const struct {
        const char* Testo;
        const char* Atteso;
    } casi[] = {{"12", "12,00"},     {"12.5", "12,50"}, {"12,5", "12,50"}, {"12,345", "12,345"},
                {" 7,25 ", "7,25"},  {"0", ""},         {"0,00", ""},      {"", ""},
                {"abc", ""}};
    for (const auto& c : casi) {
        QString r = QStringLiteral("vecchio");
        FormattaImportoNonZero(QLatin1String(c.Testo), r);
        EXPECT_EQ(r, QLatin1String(c.Atteso)) << c.Testo;
    }
}

// Runs the TEST_P cases once per engine; the amount test above is a plain TEST and needs no
// database.
ZOV_SU_ENTRAMBI_I_MOTORI(TestUtilsAnagrafica);
