// The central-registry reader on both engines: persons and companies with their address groups,
// the other data with or without a card, the warning for a missing card, and codes that must not
// reach the database or change what it finds.

#include "taxpayers/LibAnagraficaUnica.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "tests/support/AnagraficaTest.h"

namespace {

// The two forms of code the reader tells apart: 16 characters for a person, 11 digits for a
// company.
const QString Persona = QStringLiteral("RSSMRA45C12F205C");
const QString Societa = QStringLiteral("00743110157");

// The whole warning, line by line, for the code that OtherDataWithoutACardAreReadAfterTheWarning
// asks for. The blank at the end of the second line and the empty fourth line count, because the
// text is compared exactly after joining with CR LF.
const QStringList AvvisoSchedaMancante = {
    QStringLiteral("È stata richiesta la scheda anagrafica relativa al"),
    QStringLiteral("codice fiscale: VRDLGU80A01H501X la scheda non è "),
    QStringLiteral("presente in Anagrafica centrale"), QString(),
    QStringLiteral("Per disabilitare questa segnalazione: Strumenti › Impostazioni › Modifica,"),
    QStringLiteral("pagina \"Generale\", casella \"Disabilita segnalazione scheda anagrafica mancante\"")};

// Lays out one address group as a list, in the same order for both groups, so a test can copy the
// first, change one position and compare it with the second. Position 1 is the postcode and
// position 2 the municipality. Any n other than 1 gives the second group.
QStringList Gruppo(const TAUdati& d, int n) {
    return n == 1 ? QStringList{d.Cod_comune_gruppo_1, d.Cap_gruppo_1, d.Comune_gruppo_1, d.Prov_gruppo_1,
                                d.Ind_gruppo_1, d.Tipo_gruppo_1, d.Parte_ind_gruppo_1, d.N_civico_gruppo_1,
                                d.Frazione_gruppo_1}
                  : QStringList{d.Cod_comune_gruppo_2, d.Cap_gruppo_2, d.Comune_gruppo_2, d.Prov_gruppo_2,
                                d.Ind_gruppo_2, d.Tipo_gruppo_2, d.Parte_ind_gruppo_2, d.N_civico_gruppo_2,
                                d.Frazione_gruppo_2};
}

} // namespace

// Adds nothing to the base fixture; it gives these tests a suite name of their own to instantiate.
class TestLibAnagraficaUnica : public TAnagraficaTest {};

// For a person group 1 is the residence and group 2 the place of business. The second is filled
// field by field, so one value of its own does not stop the others from coming from the residence.
TEST_P(TestLibAnagraficaUnica, APersonsPlaceOfBusinessTakesTheEmptyPartsFromTheResidence) {
    // Of the place of business only the postcode cap_la is given. cap_sl belongs to the registered
    // office and is there to show that a person's card ignores it.
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(
        Persona, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}, {"datanascit", "12/03/1945"}, {"sesso", "M"},
                  {"telefono", "06 1234567"}, {"codcom", "H501"}, {"cap_r", "00100"}, {"comune_r", "ROMA"},
                  {"prov_r", "RM"}, {"ind_r", "VIA APPIA 1"}, {"tipo_r", "VIA"}, {"indirizz_r", "APPIA"},
                  {"n_civico_r", "1"}, {"frazione_r", "CENTRO"}, {"cap_la", "00118"}, {"cap_sl", "20121"}}));
    ASSERT_TRUE(GetAnagraficaUnica(Persona));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_EQ(AUdati.Codice_Fiscale, Persona);
    EXPECT_EQ(AUdati.Part_iva, QString());
    EXPECT_EQ(AUdati.Datanascita, QStringLiteral("12/03/1945"));
    EXPECT_EQ(AUdati.Telefono, QStringLiteral("06 1234567"));
    const QStringList residenza = {"H501", "00100", "ROMA", "RM", "VIA APPIA 1", "VIA", "APPIA", "1", "CENTRO"};
    EXPECT_EQ(Gruppo(AUdati, 1), residenza);
    QStringList attivita = residenza;
    // The only position that differs: 00118 from cap_la in place of the residence's 00100.
    attivita[1] = QStringLiteral("00118");
    EXPECT_EQ(Gruppo(AUdati, 2), attivita);
    EXPECT_EQ(AUdati.Cap_luogo_attivita, QStringLiteral("00118"));
    // The named fields hold the completed values too: this municipality was never given for the
    // place of business.
    EXPECT_EQ(AUdati.Comune_luogo_attivita, QStringLiteral("ROMA"));
    // A person has no registered office, whatever its columns hold.
    EXPECT_EQ(AUdati.Cap_sede_Legale, QString());
    EXPECT_EQ(AUdati.Cod_comune_domicilio_fiscale, QString());
}

// For a company group 1 is the registered office and group 2 the tax domicile, completed field by
// field in the same way.
TEST_P(TestLibAnagraficaUnica, ACompanysTaxDomicileTakesTheEmptyPartsFromTheRegisteredOffice) {
    // Street type, street and number come from the _r columns for a company as well, whereas cap_r
    // must not appear. Of the tax domicile only comune_df is given.
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(
        Societa, {{"cogn_rag_s", "ALFA SRL"}, {"codcom", "F205"}, {"cap_sl", "20121"}, {"comune_sl", "MILANO"},
                  {"prov_sl", "MI"}, {"ind_sl", "VIA DANTE 2"}, {"tipo_r", "VIA"}, {"indirizz_r", "DANTE"},
                  {"n_civico_r", "2"}, {"comune_df", "MILANO CENTRO"}, {"cap_r", "00100"}}));
    ASSERT_TRUE(GetAnagraficaUnica(Societa));
    // A company's code is returned as its VAT number too, while a person's leaves that field
    // empty.
    EXPECT_EQ(AUdati.Part_iva, Societa);
    EXPECT_EQ(AUdati.Nome, QString());
    // The last part is empty because no frazione_r was given.
    const QStringList sede = {"F205", "20121", "MILANO", "MI", "VIA DANTE 2", "VIA", "DANTE", "2", ""};
    EXPECT_EQ(Gruppo(AUdati, 1), sede);
    QStringList domicilio = sede;
    domicilio[2] = QStringLiteral("MILANO CENTRO");
    EXPECT_EQ(Gruppo(AUdati, 2), domicilio);
    EXPECT_EQ(AUdati.Comune_domicilio_fiscale, QStringLiteral("MILANO CENTRO"));
    // A company has no residence, whatever its columns hold.
    EXPECT_EQ(AUdati.Cap_residenza, QString());
    EXPECT_EQ(AUdati.Cap_luogo_attivita, QString());
}

TEST_P(TestLibAnagraficaUnica, AKeyBeginningWithHashIsNoTaxCode) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("#TEMP01"), {{"cogn_rag_s", "PROVVISORIO"}}));
    // After the hash this key has eleven characters, the length of a company's code, and must
    // still not be read as a VAT number.
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(QStringLiteral("#TEMP0000001"), {{"cogn_rag_s", "UNDICI"}}));
    ASSERT_TRUE(GetAnagraficaUnica(QStringLiteral("#TEMP01")));
    // The card is found and its name is read, but the key is not passed on as a tax code.
    EXPECT_EQ(AUdati.Codice_Fiscale, QString());
    EXPECT_EQ(AUdati.Cognome_denominazione, QStringLiteral("PROVVISORIO"));
    ASSERT_TRUE(GetAnagraficaUnica(QStringLiteral("#TEMP0000001")));
    EXPECT_EQ(AUdati.Part_iva, QString());
}

TEST_P(TestLibAnagraficaUnica, OtherDataWithoutACardAreReadAfterTheWarning) {
    const QString codice = QStringLiteral("VRDLGU80A01H501X");
    // This code has a row of other data and no card. com0101ac is not given, so the municipality
    // of the advance has to come from codcom3112.
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(
        codice, {{"codcom3112", "H501"}, {"cod_region", "08"}, {"cod_att_", "691000"}, {"matr_inps", "123"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Persona, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_TRUE(GetAnagraficaUnica(Persona)); // a previous card is cleared by the next read

    // The result tells only whether the card exists: it is false here although the other data are
    // read into AUdati.
    EXPECT_FALSE(GetAnagraficaUnica(codice));
    // Exactly one dialog: the earlier read of a card that exists must not have shown any.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo& avviso = RisponditoreTest().Dialoghi().front();
    EXPECT_EQ(avviso.Testo, AvvisoSchedaMancante.join(QStringLiteral("\r\n")));
    EXPECT_EQ(avviso.Icona, TIconaDialogo::Avviso);
    // The surname ROSSI of the previous read is gone, so a failed read does not leave another
    // person's data behind.
    EXPECT_EQ(AUdati.Cognome_denominazione, QString());
    EXPECT_EQ(AUdati.Cod_regione, QStringLiteral("08"));
    EXPECT_EQ(AUdati.Cod_attivita, QStringLiteral("691000"));
    EXPECT_EQ(AUdati.MatricolaInps, QStringLiteral("123"));
    EXPECT_EQ(AUdati.Cod_com0101_saldo, QStringLiteral("H501"));
    EXPECT_EQ(AUdati.Cod_com0101_acconto, QStringLiteral("H501"));
    EXPECT_EQ(AUdati._per_add0101_saldo, 0.0);

    // Each pass turns on just one of the two settings, first ExpoDV and then DisabilitaSchedaAC,
    // so each is shown to silence the warning by itself. The result and the other data do not
    // change.
    for (const bool batch : {true, false}) {
        RisponditoreTest().Azzera();
        PrgConf.CommandLine.ExpoDV = batch;
        PrgConf.Impostazioni.Globale.DisabilitaSchedaAC = !batch;
        EXPECT_FALSE(GetAnagraficaUnica(codice));
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
        EXPECT_EQ(AUdati.Cod_regione, QStringLiteral("08"));
    }
}

// The advance keeps its own municipality when it has one, here F205 against the balance's C503,
// and takes the balance's only when its column is emptied.
TEST_P(TestLibAnagraficaUnica, TheAdvanceMunicipalityIsTheBalancesWhenEmpty) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Persona, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Persona, {{"codcom3112", "C503"}, {"com0101ac", "F205"}}));
    ASSERT_TRUE(GetAnagraficaUnica(Persona));
    EXPECT_EQ(AUdati.Cod_com0101_saldo, QStringLiteral("C503"));
    EXPECT_EQ(AUdati.Cod_com0101_acconto, QStringLiteral("F205"));
    ASSERT_TRUE(EseguiSQL("update " + TabellaAltriDati + " set com0101ac = \"\""));
    ASSERT_TRUE(GetAnagraficaUnica(Persona));
    EXPECT_EQ(AUdati.Cod_com0101_acconto, QStringLiteral("C503"));
}

TEST_P(TestLibAnagraficaUnica, AnEmptyCodeReachesNoDatabase) {
    // An old value, to show that even a refused code clears the record.
    AUdati.Nome = QStringLiteral("VECCHIO");
    // Collects the statements run from here on; an empty list proves that the code was turned away
    // before any query.
    TRegistroSQL registro;
    EXPECT_FALSE(GetAnagraficaUnica(QString()));
    EXPECT_TRUE(registro.Testi.isEmpty()) << registro.Testi.join(u'\n').toStdString();
    EXPECT_EQ(AUdati.Nome, QString());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST_P(TestLibAnagraficaUnica, ACodeIsAValueAndNeverPartOfTheStatement) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Persona, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Persona, {{"cod_region", "10"}}));
    // Without this each unknown code would show the missing-card warning, and the final check,
    // which allows no dialog at all, could not reveal a database error.
    PrgConf.Impostazioni.Globale.DisabilitaSchedaAC = true;
    // Both kinds of quote are tried, as the program's own SQL puts text in double quotes. Pasted
    // into a statement, the first code would give a condition true for every row and find ROSSI;
    // the percent sign would do so under a like comparison.
    for (const QString& codice : {QStringLiteral("x\" or \"1\"=\"1"), QStringLiteral("x' or '1'='1"),
                                  QStringLiteral("RSSMRA45C12F205C\" --"), QStringLiteral("%")}) {
        SCOPED_TRACE(codice.toStdString());
        EXPECT_FALSE(GetAnagraficaUnica(codice));
        EXPECT_EQ(AUdati.Cognome_denominazione, QString());
        EXPECT_EQ(AUdati.Cod_regione, QString());
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLibAnagraficaUnica, WithoutTheOtherDataTableTheCardIsReadAlone) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Persona, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    // Dropping the table differs from having no row in it: the read must still succeed, leave the
    // other data empty and show no dialog.
    ASSERT_TRUE(UniDB->EliminaTabella(TabellaAltriDati));
    ASSERT_TRUE(GetAnagraficaUnica(Persona));
    EXPECT_EQ(AUdati.Cognome_denominazione, QStringLiteral("ROSSI"));
    EXPECT_EQ(AUdati.Cod_regione, QString());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestLibAnagraficaUnica, NullColumnsReadEmpty) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Persona, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}, {"cap_r", "00100"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Persona, {{"codcom3112", "H501"}}));
    // cap_r held 00100 and is now null together with cap_la, so the fallback of the second group
    // also ends on a null and must give empty text.
    ASSERT_TRUE(EseguiSQL("update " + TabellaScheda + " set datanascit = null, cap_r = null, cap_la = null"));
    ASSERT_TRUE(EseguiSQL("update " + TabellaAltriDati + " set com0101ac = null, cod_region = null"));
    ASSERT_TRUE(GetAnagraficaUnica(Persona));
    EXPECT_EQ(AUdati.Datanascita, QString());
    EXPECT_EQ(AUdati.Cap_residenza, QString());
    EXPECT_EQ(AUdati.Cap_gruppo_2, QString());
    EXPECT_EQ(AUdati.Cod_regione, QString());
    // A null advance municipality falls back to the balance's, just as an empty one does.
    EXPECT_EQ(AUdati.Cod_com0101_acconto, QStringLiteral("H501"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// Cards read into records of their own do not touch AUdati, and a record keeps its card while
// another is read.
TEST_P(TestLibAnagraficaUnica, SeveralCardsCanBeHeldAtOnce) {
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Persona, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Societa, {{"cogn_rag_s", "ALFA SRL"}}));
    // A marker in the shared record: reading into separate records must leave it as it is.
    AUdati.Cognome_denominazione = QStringLiteral("INVARIATO");
    bool trovata = false;
    const TAUdati persona = LeggiAnagraficaUnica(Persona, trovata);
    EXPECT_TRUE(trovata);
    // The flag is used again for the second card, which is why it is checked after each read.
    const TAUdati societa = LeggiAnagraficaUnica(Societa, trovata);
    EXPECT_TRUE(trovata);
    EXPECT_EQ(persona.Cognome_denominazione, QStringLiteral("ROSSI"));
    EXPECT_EQ(societa.Cognome_denominazione, QStringLiteral("ALFA SRL"));
    EXPECT_EQ(AUdati.Cognome_denominazione, QStringLiteral("INVARIATO"));
}

// Cards read ahead for a block of codes are those read one by one: each row goes to its own code
// (a person, a company, other data without a card), a code asked twice or not foreseen reads the
// same, and a missing card is still named.
TEST_P(TestLibAnagraficaUnica, CardsReadAheadAreThoseReadOneByOne) {
    const QString SenzaScheda = QStringLiteral("VRDLGU80A01H501X");
    // This code has a card but is left out of Prevedi, so Leggi has to find it some other way.
    const QString NonPrevisto = QStringLiteral("BNCLCU75B02F205X");
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(
        Persona, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}, {"comune_r", "MILANO"}, {"cap_r", "20100"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Persona, {{"codcom3112", "F205"}, {"cod_region", "03"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Societa, {{"cogn_rag_s", "ALFA SRL"}, {"comune_sl", "ROMA"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(SenzaScheda, {{"codcom3112", "H501"}, {"cod_region", "08"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(NonPrevisto, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LUCA"}}));
    // Reduces a card to a list with the outcome first, so one comparison covers the result, the
    // names, the other data and both address groups.
    const auto Testi = [](const TAUdati& d, bool Trovata) {
        return QStringList{Trovata ? QStringLiteral("trovata") : QStringLiteral("mancante"), d.Codice_Fiscale,
                           d.Cognome_denominazione, d.Nome, d.Cod_regione, d.Cod_com0101_saldo,
                           d.Cod_com0101_acconto} +
               Gruppo(d, 1) + Gruppo(d, 2);
    };
    // Persona appears twice, and the last code is the one not foreseen.
    const QStringList Codici{Persona, SenzaScheda, Societa, Persona, NonPrevisto};
    QList<QStringList> UnoAUno;
    for (const QString& c : Codici) {
        bool Trovata = false;
        const TAUdati d = LeggiAnagraficaUnica(c, Trovata);
        UnoAUno << Testi(d, Trovata);
    }
    const qsizetype Avvisi = RisponditoreTest().Dialoghi().size();
    ASSERT_EQ(Avvisi, 1) << "the card missing for the code with other data only";

    TAnagraficheAnticipate Anticipate;
    // Takes the first four codes, the repeated one included, and leaves out NonPrevisto.
    Anticipate.Prevedi(Codici.mid(0, 4));
    for (qsizetype i = 0; i < Codici.size(); ++i) {
        bool Trovata = false;
        const TAUdati d = Anticipate.Leggi(Codici[i], Trovata);
        EXPECT_EQ(Testi(d, Trovata), UnoAUno[i]) << Codici[i].toStdString();
    }
    // Reading ahead must neither lose nor repeat the warning: one from the single reads and one
    // from these make two.
    EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 2 * Avvisi);
    // Code 2 is the company and text 2 its name. A real value here rules out that both ways agree
    // only because both return empty cards.
    EXPECT_EQ(UnoAUno[2][2], QStringLiteral("ALFA SRL"));
}

// Runs every test above once the suite is instantiated for the two engines.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibAnagraficaUnica);
