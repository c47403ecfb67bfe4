// The IMU rates editor: the object without widgets on both engines (loading, the panels and their
// focus rule, saves, deletes, the property searches, the ministry's page), the pure helpers as
// tables of cases, and the window offscreen for its key filters and the lists' focus.

#include "imu/LibAliquoteImuForm.h"
#include "imu/LibFinestraAliquoteImu.h"

#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibImporti.h"
#include "framework/LibUtilsFile.h"
#include "masks/LibFinestraDBGrid.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "shell/LibMainForm.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/TerreniTest.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// Records what the object asked its view to show.
class TVistaRegistrata : public TVistaAliquoteImu {
public:
    // Must be set before the object gets this view, because StatoCambiato dereferences it without
    // a check. Prepara keeps that order.
    const TAliquoteImu* Oggetto = nullptr;
    QStringList Stati;
    // Grows through the whole test and is not cleared by resetting the dialogs. A test therefore
    // compares either the full sequence of requests or just the last one.
    QList<TCampoAliquoteImu> Focus;
    // Copies the status text at the moment of the call. The progress messages of a load replace
    // one another in the object, so this list is where a test can still find the intermediate
    // ones.
    void StatoCambiato() override { Stati << Oggetto->Stato(); }
    void FocusCampo(TCampoAliquoteImu Campo) override { Focus << Campo; }
};

// What a grid window showed: its header lines and rows (cells joined by '|').
struct TGriglia {
    bool Mostrata = false;
    QString Header, SubHeader;
    QStringList Righe;
};

// Queues a reader for the next window to open, so it has to be called before the search that opens
// the grid. The handler keeps a reference to the caller's structure, which must still exist when
// the window appears.
void LeggiGriglia(TGriglia& Griglia) {
    RisponditoreTest().AccodaFinestra([&Griglia](QDialog& d) {
        // The cast is to a reference on purpose: if some other dialog opens in place of the grid
        // it throws, instead of reading from the wrong type.
        auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        Griglia.Mostrata = true;
        Griglia.Header = f.Form().Header;
        Griglia.SubHeader = f.Form().SubHeader;
        const QAbstractItemModel* m = f.TableView->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList celle;
            // Takes every column, empty or not, so the number of separators is fixed by the grid.
            // The land row "BNCLRA70A41H501X|3||||BOSCO|" is seven cells, with three empty ones
            // before the crop and one after it.
            for (int c = 0; c < m->columnCount(); ++c)
                celle << m->data(m->index(r, c)).toString();
            Griglia.Righe << celle.join(u'|');
        }
        // Sorting frees the expected lists from the order in which an engine returns the rows. The
        // order is by character code: '_' (95) comes before '|' (124), so a key with the "_2"
        // suffix is expected ahead of the same key without it.
        Griglia.Righe.sort();
        return 0;
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pure helpers

TEST(AliquoteImuForm, NormalizzaImportoKeepsTheAmountInItsShortestForm) {
    // The comma is the decimal mark and the dot can only group thousands: "1.060,50" loses its dot
    // and its trailing zero and gives "1060,5", and "1.000" gives "1000". "0.76" does not group
    // three digits, so it is no amount and gives "0". Spaces are dropped at the ends (" 12 ") but
    // not accepted inside ("1 000"), and a minus is valid in front ("-3,5") but not between
    // digits.
    const struct {
        const char* Testo;
        const char* Atteso;
    } casi[] = {{"1.060,50", "1060,5"}, {"0,760", "0,76"}, {"", "0"},    {"1-2", "0"},     {" 12 ", "12"},
                {"1.2.3,4,5", "0"},     {"-3,5", "-3,5"},  {"abc", "0"}, {"1 000", "0"},   {"0.76", "0"},
                {"1.000", "1000"}};
    for (const auto& c : casi)
        EXPECT_EQ(NormalizzaImporto(QString::fromUtf8(c.Testo)), QString::fromUtf8(c.Atteso)) << c.Testo;
}

TEST(AliquoteImuForm, KeyFiltersLetThroughOnlyTheirCharacters) {
    // Backspace and carriage return are characters to the filter too, so the restricted kinds have
    // to list them as accepted or the field could not be corrected. For a municipality code they
    // are the sole accepted ones among those tried here.
    const struct {
        TTastiCampo Tasti;
        const char* Accettati;
        const char* Rifiutati;
    } casi[] = {
        {ttCodiceComune, "\b\r", "aZ0/,.-"},
        {ttCifre, "\b\r0123456789", ",-./a"},
        {ttData, "\b\r0123456789/", ",-.a"},
        {ttTutti, "aZ0/,.- '\"", ""},
    };
    for (const auto& c : casi) {
        for (const char* p = c.Accettati; *p; ++p)
            EXPECT_TRUE(TastoAccettato(c.Tasti, QLatin1Char(*p))) << int(c.Tasti) << " " << *p;
        for (const char* p = c.Rifiutati; *p; ++p)
            EXPECT_FALSE(TastoAccettato(c.Tasti, QLatin1Char(*p))) << int(c.Tasti) << " " << *p;
        // Nothing above code 255 passes, whatever the edit.
        EXPECT_FALSE(TastoAccettato(c.Tasti, QChar(0x20AC)));
    }
    // U+00E8 is code 232, inside the limit of 255, while the euro sign tried above is 8364. The
    // pair shows that the limit lies above ASCII, so accented Italian letters can be typed.
    EXPECT_TRUE(TastoAccettato(ttTutti, QChar(0xE8))); // è
}

TEST(AliquoteImuForm, LeavingADateNormalisesItOrKeepsWhatWasTyped) {
    // Six digits are read as day, month and two-digit year: "010225" becomes "01/02/2025".
    // "1/2/25" is not completed, and "31022025" has eight digits but no such day exists, so both
    // stay as typed and are reported as not valid.
    const struct {
        const char* Testo;
        const char* Atteso;
        bool Valida;
    } casi[] = {{"010225", "01/02/2025", true},     {"1/2/25", "1/2/25", false},   {"", "", true},
                {"31022025", "31022025", false},     {"00/00/0000", "00/00/0000", false},
                {"15/03/2024", "15/03/2024", true}};
    for (const auto& c : casi) {
        // The result carries text and validity apart, since the text alone cannot tell a
        // normalised date from a rejected one: "15/03/2024" and "1/2/25" both come back unchanged,
        // with opposite flags.
        const TUscitaData d = UscitaData(QString::fromUtf8(c.Testo));
        EXPECT_EQ(d.Testo, QString::fromUtf8(c.Atteso)) << c.Testo;
        EXPECT_EQ(d.Valida, c.Valida) << c.Testo;
    }
}

// ---------------------------------------------------------------------------------------------
// The object on both engines

class TestAliquoteImuForm : public TTerreniTest {
protected:
    // The base preparation comes first because the rest needs its database. The
    // ASSERT_NO_FATAL_FAILURE wrappers are needed since a fatal failure inside a called function
    // returns from that function alone, and the setup would go on without its tables.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TTerreniTest::Prepara());
        // This is the table from which the editor takes a municipality's name and province when
        // the rates table lacks it. It is loaded for each test, while the rates table starts with
        // whatever rows the test itself inserts.
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"),
                                              LeggiFileTest(PercorsoDatiTest(QStringLiteral("imu/comuni.csv")))));
        // The back pointer goes in before the view is registered, so that a status change reported
        // from then on finds an object to read.
        Vista.Oggetto = &O;
        O.ImpostaVista(&Vista);
        O.NomeTabellaAliquoteImu = Aliquote();
        O.NomeTabellaAU = GetNomeTabellaDaIdRes(0);
        O.NomeTabellaTerreni = Terreni();
        O.NomeTabellaFabbricati = Tabella(IdResFabbricati);
        PrgConf.AppInfo.Titolo = QStringLiteral("Vareduz");
        // Forgets the dialogs recorded so far, so that the tests comparing the whole list of
        // dialogs see just their own.
        RisponditoreTest().Azzera();
    }

    static QString Aliquote() {
        return GetNomeTabellaDaIdRes(IdResAliquoteImu, 0, QString::fromLatin1(NomeFileResImmobili));
    }
    // Prepends the key2 value shared by the fixture's rows, so the tests give just the columns
    // they care about. Rows saved by the editor are expected to carry the same "1".
    static void Riga(const TValori& Valori) { Inserisci(Aliquote(), TValori{{"key2", "1"}} + Valori); }

    // A "C" row for each of the 25 municipalities of the fixture, in its order.
    static void Comuni() {
        // Reads the same file that fills the municipalities' table, so the two agree on codes and
        // names. Skipping empty parts drops what follows the last newline, and mid(1) drops the
        // header line.
        const QStringList righe = QString::fromUtf8(LeggiFileTest(PercorsoDatiTest(QStringLiteral("imu/comuni.csv"))))
                                      .split(u'\n', Qt::SkipEmptyParts)
                                      .mid(1);
        for (const QString& r : righe) {
            // The first three columns are code, name and province. They are read by index, so a
            // line of the data file with fewer fields would break here.
            const QStringList c = r.split(u';');
            Riga({{"key1", c[0]}, {"tiporec", "C"}, {"comune", c[1]}, {"provincia", c[2]}});
        }
    }
    // Rome's rates, deductions and documents.
    static void Roma() {
        // Ten pairs of code and sub-code. Codes 1 and 2 occur twice so that a search or delete
        // ignoring the sub-code would catch one row too many. The description joins the two codes
        // after the word, so 2 with 001 is "Aliquota 2001", which tells later tests exactly which
        // row a panel shows.
        const char* const aliquote[][2] = {{"1", ""},  {"1", "001"}, {"2", "001"}, {"2", "002"}, {"3", ""},
                                           {"4", ""},  {"5", ""},    {"6", ""},    {"7", ""},    {"8", ""}};
        for (const auto& a : aliquote)
            Riga({{"key1", "H501"}, {"tiporec", "A"}, {"a_codaliq", a[0]}, {"a_subaliq", a[1]},
                  {"a_aliquota", "0,76"}, {"a_descraliq", QStringLiteral("Aliquota ") + a[0] + a[1]}});
        // The three deductions hang on different rates: 001 on rate 1/001, 002 on 2/001, 003 on
        // rate 1 without a sub-code. Narrowing by 2/001 must leave 002 alone, and deleting 1/001
        // must take 001 and spare 003.
        Riga({{"key1", "H501"}, {"tiporec", "D"}, {"d_coddetraz", "001"}, {"d_codaliq", "1"}, {"d_subaliq", "001"},
              {"d_detrazione", "200"}});
        Riga({{"key1", "H501"}, {"tiporec", "D"}, {"d_coddetraz", "002"}, {"d_codaliq", "2"}, {"d_subaliq", "001"},
              {"d_detrazione", "50"}});
        Riga({{"key1", "H501"}, {"tiporec", "D"}, {"d_coddetraz", "003"}, {"d_codaliq", "1"}, {"d_subaliq", ""},
              {"d_detrazione", "10"}});
        // Columns are type, number, publication date, document date and state. The states run from
        // 0 to 4, one document each. The two "M" documents differ in number and state, and number
        // 9 has no publication date, which exercises the lookups that compare that date.
        const char* const documenti[][5] = {{"D", "12", "10/03/2025", "01/03/2025", "0"},
                                            {"R", "5", "11/03/2025", "02/03/2025", "1"},
                                            {"M", "7", "12/03/2025", "03/03/2025", "3"},
                                            {"D", "9", "", "04/03/2025", "4"},
                                            {"M", "8", "13/03/2025", "05/03/2025", "2"}};
        for (const auto& d : documenti)
            Riga({{"key1", "H501"}, {"tiporec", "P"}, {"p_tipo", d[0]}, {"p_ndocum", d[1]}, {"p_datapub", d[2]},
                  {"p_datadoc", d[3]}, {"p_stato", d[4]}, {"p_ident", QStringLiteral("ID") + d[1]}});
    }
    // Sets the code first because LoadInfo reads it and then empties it. The empty argument means
    // that no current municipality has to be kept, which leaves the choice to the code just set.
    void Carica(const QString& Codice) {
        O.CodiceComuneDiDefault = Codice;
        O.LoadInfo(QString());
    }
    // Gives the list the input focus and focuses its row whose first columns are these.
    void Focalizza(TListaAliquoteImu Lista, const QStringList& Colonne) {
        // The input focus must move before the row: a row change in a list without the focus
        // updates no panel, and the test would go on reading the old one.
        O.ImpostaListaConFocus(Lista);
        const QList<QStringList>& righe = O.Lista(Lista).Righe;
        // Compares as many leading cells as were given, so {"1", "001"} matches a rate whatever
        // its other columns hold. The first match wins, so callers give enough cells to tell their
        // row from the others.
        for (int i = 0; i < righe.size(); ++i)
            if (righe[i].mid(0, Colonne.size()) == Colonne) {
                O.ImpostaRigaCorrente(Lista, i);
                return;
            }
        // Records a failure without stopping the test, which then goes on with the row that was
        // current before. Later failures in the same test may just follow from this one.
        ADD_FAILURE() << "row not listed: " << Colonne.join(u'|').toStdString();
    }
    // Reads with value(), which yields an empty string for a row shorter than the index, where
    // operator[] would be out of range.
    QStringList Colonna(TListaAliquoteImu Lista, int Indice) const {
        QStringList c;
        for (const QStringList& r : O.Lista(Lista).Righe)
            c << r.value(Indice);
        return c;
    }
    // Orders by the very columns it selects, so the result is the same on both engines and can be
    // compared with a literal list. The rows come back with their cells joined by '|', like the
    // expected strings below.
    static QStringList RigheDi(const QString& Where, const QString& Colonne) {
        return RigheQuery(QStringLiteral("select ") + Colonne + QStringLiteral(" from ") + Aliquote() +
                          QStringLiteral(" where ") + Where + QStringLiteral(" order by ") + Colonne);
    }
    static int Conta(const QString& Where) {
        return int(RigheQuery(QStringLiteral("select key1 from ") + Aliquote() + QStringLiteral(" where ") + Where)
                       .size());
    }
    // Goes through ImpostaValore field by field in the order given, without leaving any of them,
    // so the texts reach the save exactly as written and its own normalising is what gets tested.
    void Imposta(const QList<std::pair<TCampoAliquoteImu, QString>>& Valori) {
        for (const auto& [c, v] : Valori)
            O.ImpostaValore(c, v);
    }

    // The object's open query belongs to the test's session, so the object goes before it.
    void Riordina() override {
        // From here on the reference O is dangling, so nothing after this call may use it.
        FOggetto.reset();
        TTerreniTest::Riordina();
    }

    // Declared before the object so that it is destroyed after it: members go in reverse order,
    // and the object holds a pointer to this view.
    TVistaRegistrata Vista;
    // Held by pointer, not as a plain member, because Riordina has to destroy it earlier than the
    // fixture's own destructor would.
    std::unique_ptr<TAliquoteImu> FOggetto = std::make_unique<TAliquoteImu>();
    TAliquoteImu& O = *FOggetto;
};

// Supplies the engine parameter. A TEST_P suite without an instantiation has no cases to run, so
// the tests below depend on this line.
ZOV_SU_ENTRAMBI_I_MOTORI(TestAliquoteImuForm);

TEST_P(TestAliquoteImuForm, AnEmptyTableListsNothingAndItsButtonsDoNothing) {
    // Collects the https addresses that would be opened, and has to be in scope before the calls
    // it watches.
    TAperture aperte(QStringLiteral("https"));
    Carica(QString());
    EXPECT_EQ(O.Stato(), QStringLiteral("Totale comuni: 0"));
    EXPECT_TRUE(O.Lista(laComuni).Righe.isEmpty());
    // Walks the field enumeration up to its count, so a field added to the editor later is covered
    // here without a change to the test.
    for (int c = 0; c < caNumeroCampi; ++c)
        EXPECT_TRUE(O.Valore(TCampoAliquoteImu(c)).isEmpty()) << c;
    O.AggiornaSelezionato();
    O.SitoWebMef();
    O.TrovaTerreni();
    O.TrovaFabbricati();
    // Deletion normally starts with a confirmation. With no municipality there is nothing to
    // confirm, so not even that question may appear in the check that follows.
    O.Elimina();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    EXPECT_TRUE(aperte.Indirizzi.isEmpty());
}

TEST_P(TestAliquoteImuForm, LoadingShowsItsProgressAndFocusesTheMunicipalityAsked) {
    Comuni();
    Carica(QStringLiteral("E363"));
    QStringList avanzamento;
    // The filter keeps the messages with a running count and leaves out the opening and final
    // ones. Progress is reported at every tenth municipality, so 25 of them give 10 and 20, and
    // the end is told by the total.
    for (const QString& s : Vista.Stati)
        if (s.startsWith(QStringLiteral("Caricamento comuni in corso...: ")))
            avanzamento << s;
    EXPECT_EQ(avanzamento, QStringList({"Caricamento comuni in corso...: 10 di 25",
                                        "Caricamento comuni in corso...: 20 di 25"}));
    EXPECT_TRUE(Vista.Stati.contains(QStringLiteral("Caricamento di 25 comuni in corso...")));
    EXPECT_EQ(O.Stato(), QStringLiteral("Totale comuni: 25"));
    EXPECT_EQ(O.Lista(laComuni).Testo(0), QStringLiteral("E363"));
    EXPECT_EQ(O.Valore(caComuneComune), QStringLiteral("ISOLE TREMITI"));
    // The requested code serves one load. If it stayed, the plain load that follows would return
    // to E363 instead of taking the first row.
    EXPECT_TRUE(O.CodiceComuneDiDefault.isEmpty());

    // Without a municipality asked, the first; the code as the field may hold it.
    Carica(QString());
    EXPECT_EQ(O.Lista(laComuni).Corrente, 0);
    EXPECT_EQ(O.Valore(caComuneCodice), O.Lista(laComuni).Righe[0][0]);
    // The leading space and the lower case are both undone before the search, as the row found is
    // the one with "E363".
    Carica(QStringLiteral(" e363"));
    EXPECT_EQ(O.Lista(laComuni).Testo(0), QStringLiteral("E363"));
    // A reload keeps the municipality it is given, and focuses none when it is gone.
    O.LoadInfo(QStringLiteral("G315"));
    EXPECT_EQ(O.Lista(laComuni).Testo(0), QStringLiteral("G315"));
    // A code given as argument is treated unlike the default one: when its row is gone the list is
    // left with no current row, and the first municipality is not taken in its place.
    O.LoadInfo(QStringLiteral("Z999"));
    EXPECT_EQ(O.Lista(laComuni).Corrente, -1);
}

// Opened from a field whose municipality the table lacks, the editor shows that municipality as a
// new one, named from the municipalities, for "Salva" to add it with the ten rates; no other
// municipality is focused in its place.
TEST_P(TestAliquoteImuForm, AMunicipalityMissingFromTheTableOpensAsANewOneWithItsCode) {
    // An empty list and a list with another municipality fail in different ways: in the second
    // case a load that falls back on the first row would show Milan.
    for (const bool vuota : {true, false}) {
        SCOPED_TRACE(vuota ? "empty table" : "other municipalities");
        // The first pass ends with H501 saved, so without this delete the second pass would find
        // the municipality and test nothing.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Aliquote()));
        if (!vuota)
            Riga({{"key1", "F205"}, {"tiporec", "C"}, {"comune", "MILANO"}, {"provincia", "MI"}});
        Carica(QStringLiteral("H501"));
        // No current row together with a filled panel is how the object represents a municipality
        // not yet in the table. The save below then inserts it.
        EXPECT_EQ(O.Lista(laComuni).Corrente, -1);
        EXPECT_EQ(O.PaginaAttiva(), paComune);
        EXPECT_EQ(O.Valore(caComuneCodice), QStringLiteral("H501"));
        EXPECT_EQ(O.Valore(caComuneComune), QStringLiteral("ROMA"));
        EXPECT_EQ(O.Valore(caComuneProvincia), QStringLiteral("RM"));
        // The general save acts on the active panel, which the load left on the municipality, so
        // it has the effect of SalvaComune.
        O.Salva();
        EXPECT_EQ(O.Lista(laComuni).Testo(0), QStringLiteral("H501"));
        EXPECT_EQ(O.Lista(laAliquote).Righe.size(), 10);
        EXPECT_EQ(Conta(QStringLiteral("key1 = \"H501\" and tiporec = \"C\"")), 1);
    }
    // A code the municipalities lack keeps it, with no name.
    Carica(QStringLiteral("Z999"));
    // The typed code survives even without a name to go with it, and the empty name raises no
    // message during the load.
    EXPECT_EQ(O.Valore(caComuneCodice), QStringLiteral("Z999"));
    EXPECT_TRUE(O.Valore(caComuneComune).isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestAliquoteImuForm, PanelsShowTheCodesInWordsAndFollowTheFocusedList) {
    // The stored values are short codes ("T", "1") while the panel shows words. The flag is stored
    // here in lower case to show that it is read as the "X" the panel uses.
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}, {"provincia", "RM"}, {"c_tipo", "T"},
          {"c_stato", "1"}, {"c_bloccato", "x"}, {"c_minimo", "12,5"}});
    Riga({{"key1", "E363"}, {"tiporec", "C"}, {"comune", "ISOLE TREMITI"}, {"c_stato", "0"}});
    Roma();
    Carica(QStringLiteral("H501"));
    EXPECT_EQ(O.PaginaAttiva(), paComune);
    EXPECT_EQ(O.DidascaliaAzioni(), QStringLiteral("Azioni [Comune]"));
    EXPECT_EQ(O.DidascaliaTrova(), QStringLiteral("Cerca comune negli immobili"));
    EXPECT_EQ(O.Valore(caComuneTipo), QStringLiteral("Totalmente montano"));
    EXPECT_EQ(O.Valore(caComuneStato), QStringLiteral("Validato"));
    EXPECT_EQ(O.Valore(caComuneBloccato), QStringLiteral("X"));
    EXPECT_EQ(O.Valore(caComuneImportoMinimo), QStringLiteral("12,5"));
    EXPECT_EQ(O.Lista(laComuni).Righe[O.Lista(laComuni).Corrente].value(4), QStringLiteral("Si"));
    EXPECT_EQ(O.Lista(laAliquote).Righe.size(), 10);
    EXPECT_EQ(Colonna(laDetrazioni, 0), QStringList({"001", "002", "003"}));

    // The document list's short label, the panel's long one; a state "2" selects no state.
    Focalizza(laDocumenti, {"Delibera app./modif.", "7"});
    EXPECT_EQ(O.Valore(caDocTipo), QStringLiteral("Delibera approvativa/modificativa"));
    // Number 7 was stored with state "3", which is the code behind these words.
    EXPECT_EQ(O.Valore(caDocStato), QStringLiteral("Non valida"));
    EXPECT_EQ(O.Stato(), QStringLiteral("Totale documenti: 5"));
    Focalizza(laDocumenti, {"Delibera app./modif.", "8"});
    EXPECT_TRUE(O.Valore(caDocStato).isEmpty());
    // Reading the number as well proves that the panel moved on to document 8. The blank state
    // above therefore comes from its code "2" and is not a panel left half filled.
    EXPECT_EQ(O.Valore(caDocNumero), QStringLiteral("8"));
    // A document without a publication date is found by its empty date.
    Focalizza(laDocumenti, {"Delibera", "9"});
    EXPECT_EQ(O.Valore(caDocIdent), QStringLiteral("ID9"));
    EXPECT_EQ(O.Valore(caDocDataDoc), QStringLiteral("04/03/2025"));
    EXPECT_TRUE(O.Valore(caDocDataPubb).isEmpty());

    // A rate narrows the deductions to its own; the municipality again shows them all.
    Focalizza(laAliquote, {"2", "001"});
    EXPECT_EQ(O.PaginaAttiva(), paAliquota);
    EXPECT_EQ(O.DidascaliaPannello(), QStringLiteral("Aliquota"));
    EXPECT_EQ(O.Valore(caAliquotaDescrizione), QStringLiteral("Aliquota 2001"));
    // Both codes have to match: 002 hangs on rate 2 with sub-code 001, while the other two
    // deductions belong to rate 1.
    EXPECT_EQ(Colonna(laDetrazioni, 0), QStringList{"002"});
    Focalizza(laDetrazioni, {"002"});
    EXPECT_EQ(O.Valore(caDetrazDetrazione), QStringLiteral("50"));
    EXPECT_EQ(O.PaginaAttiva(), paDetrazione);

    // A row focused in a list that does not hold the input focus changes no panel.
    Focalizza(laAliquote, {"1", "001"});
    // Remembered before the other list's row is moved, so that the comparison is with what the
    // panel really showed.
    const QString descrizione = O.Valore(caAliquotaDescrizione);
    O.ImpostaRigaCorrente(laComuni, 1);
    EXPECT_EQ(O.PaginaAttiva(), paAliquota);
    EXPECT_EQ(O.Valore(caAliquotaDescrizione), descrizione);
    // The municipality's panel stays on H501 too, so the row moved without the focus has no effect
    // on the values a save or a search would use.
    EXPECT_EQ(O.Valore(caComuneCodice), QStringLiteral("H501"));

    Focalizza(laComuni, {"H501"});
    EXPECT_EQ(Colonna(laDetrazioni, 0), QStringList({"001", "002", "003"}));
    Focalizza(laComuni, {"E363"});
    EXPECT_EQ(O.Valore(caComuneStato), QStringLiteral("Non validato"));
    // Changing municipality must also empty the dependent lists. E363 has no rates, and a list
    // that was merely not refilled would still show Rome's ten.
    EXPECT_TRUE(O.Lista(laAliquote).Righe.isEmpty());

    // Saved back as it was read.
    Focalizza(laComuni, {"H501"});
    // Checks the way back from words to codes: "Totalmente montano" must be written as "T" again.
    // The flag read as "x" is written in the panel's form, "X".
    O.SalvaComune();
    EXPECT_EQ(RigheDi("tiporec = \"C\" and key1 = \"H501\"", "c_tipo, c_bloccato, comune"),
              QStringList{"T|X|ROMA"});
}

TEST_P(TestAliquoteImuForm, ANewMunicipalityGetsTheTenDefaultRatesOnce) {
    Carica({});
    // The code is given with spaces around it and the type in words. The row is then looked up by
    // the bare "G315" and by "P", so both conversions happen before the insert. The minimum amount
    // is left out and must be written as 0.
    Imposta({{caComuneCodice, " G315 "}, {caComuneComune, "PANTELLERIA"}, {caComuneProvincia, "TP"},
             {caComuneTipo, "Parzialmente montano"}, {caComuneHaDeliberato, "X"}});
    O.SalvaComune();
    EXPECT_EQ(RigheDi("key1 = \"G315\" and tiporec = \"C\"", "key2, comune, provincia, c_tipo, c_delibera, c_minimo"),
              QStringList{"1|PANTELLERIA|TP|P|X|0"});
    QStringList attese;
    // Builds the expected rows from the program's own list of default rates, so a change to a
    // description needs no change here. The closing separator stands for the sub-code, which a
    // default rate does not have.
    for (const TAliquotaPredefinita& a : ElencoAliquotePredefinite())
        attese << QString::fromLatin1(a.Codice) + u'|' + QString::fromUtf8(a.Descrizione) + u'|';
    attese.sort();
    // Coalesce makes a null sub-code and an empty one read alike, as the engines may keep either.
    // Both lists are then sorted by Qt, because a database collation can order the descriptions
    // differently.
    QStringList scritte =
        RigheDi("key1 = \"G315\" and tiporec = \"A\"", "a_codaliq, a_descraliq, coalesce(a_subaliq, \"\")");
    scritte.sort();
    EXPECT_EQ(scritte, attese);
    EXPECT_EQ(O.Lista(laComuni).Testo(0), QStringLiteral("G315"));
    EXPECT_EQ(O.Lista(laAliquote).Righe.size(), 10);

    // The panel still holds the municipality just saved, so this save is an update. The count
    // stays at 11, one municipality row and ten rates. A second insert of either kind would raise
    // it.
    O.SalvaComune();
    EXPECT_EQ(Conta("key1 = \"G315\""), 11);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // A default rate saved with an empty sub-code is that rate, not a new one.
    Focalizza(laAliquote, {"2", ""});
    // The amount goes through the same rule as NormalizzaImporto and is stored as "1060,5". The
    // sub-code made of one space must count as none, or the save would look for another rate and
    // add an eleventh.
    Imposta({{caAliquotaAliquota, "1.060,50"}, {caAliquotaSubCodice, " "}});
    O.SalvaAliquota();
    EXPECT_EQ(Conta("key1 = \"G315\" and tiporec = \"A\""), 10);
    EXPECT_EQ(RigheDi("key1 = \"G315\" and a_codaliq = \"2\"", "a_aliquota"), QStringList{"1060,5"});
    EXPECT_EQ(O.PaginaAttiva(), paAliquota);
    EXPECT_EQ(O.Lista(laAliquote).Testo(0), QStringLiteral("2"));
}

TEST_P(TestAliquoteImuForm, CodesArePaddedAsTheTableKeepsThem) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}, {"provincia", "RM"}});
    Carica(QStringLiteral("H501"));
    // A sub-code is padded with zeros to three digits, so "1" becomes "001", while "1234" is
    // already longer and stays whole. The rate code itself is not touched: "01" keeps its zero and
    // is a different rate from "1".
    const struct {
        const char* Codice;
        const char* Sub;
        const char* Atteso;
    } aliquote[] = {{"7", "1", "7|001"}, {"7", "1234", "7|1234"}, {"01", "", "01|"}};
    for (const auto& a : aliquote) {
        // A save leaves the rate just written in the panel. Going back to the municipality and
        // clearing the panel makes each pass a new rate with no values carried over from the one
        // before.
        O.ImpostaListaConFocus(laComuni);
        O.ClearPanel(paAliquota);
        Imposta({{caAliquotaCodice, a.Codice}, {caAliquotaSubCodice, a.Sub}, {caAliquotaDescrizione, "x"}});
        O.SalvaAliquota();
        // Looks for the row among the others instead of comparing the whole list, because the
        // rates saved by the earlier passes are still in the table.
        EXPECT_TRUE(RigheDi("tiporec = \"A\"", "a_codaliq, coalesce(a_subaliq, \"\")").contains(QString::fromLatin1(a.Atteso)))
            << a.Atteso;
    }
    // The rate panel was given neither a name nor a province: the save copies both from the
    // municipality the rate belongs to.
    EXPECT_EQ(RigheDi("tiporec = \"A\" and a_codaliq = \"7\" and a_subaliq = \"001\"", "comune, provincia, key2"),
              QStringList{"ROMA|RM|1"});

    Focalizza(laComuni, {"H501"});
    // Deduction code and rate sub-code are both padded to three digits, 5 to "005" and 1 to "001",
    // but the rate code stays "1". The amount left empty is stored as 0.
    Imposta({{caDetrazCodice, "5"}, {caDetrazCodiceAliquota, "1"}, {caDetrazSubCodiceAliquota, "1"},
             {caDetrazDetrazione, ""}});
    O.SalvaDetrazione();
    EXPECT_EQ(RigheDi("tiporec = \"D\"", "d_coddetraz, d_codaliq, d_subaliq, d_detrazione"),
              QStringList{"005|1|001|0"});
    EXPECT_EQ(O.PaginaAttiva(), paDetrazione);
    EXPECT_EQ(O.Lista(laDetrazioni).Testo(0), QStringLiteral("005"));

    // Empty codes are refused with the field named.
    O.ClearPanel(paDetrazione);
    // The deduction's own code is checked before that of its rate: with both empty the first is
    // reported, and once it is filled the next save reports the second.
    O.SalvaDetrazione();
    O.ImpostaValore(caDetrazCodice, QStringLiteral("1"));
    O.SalvaDetrazione();
    O.ClearPanel(paAliquota);
    O.SalvaAliquota();
    O.ClearPanel(paComune);
    O.SalvaComune();
    EXPECT_EQ(TestiDialoghi(), QStringList({"Codice detrazione non inserito", "Codice aliquota non inserita",
                                            "Codice aliquota non inserita", "Codice non inserito"}));
    // Comparing the whole list also shows that the successful saves earlier in this test asked for
    // no focus.
    EXPECT_EQ(Vista.Focus, QList<TCampoAliquoteImu>({caDetrazCodice, caDetrazCodiceAliquota, caAliquotaCodice,
                                                     caComuneCodice}));
    EXPECT_EQ(Conta("tiporec = \"D\""), 1);
}

TEST_P(TestAliquoteImuForm, ADocumentIsCheckedInOrderAndSavedWithItsWholeIdentity) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}, {"provincia", "RM"}});
    Carica(QStringLiteral("H501"));
    // One attempt to save: it starts from a cleared panel so that no field survives from the
    // previous attempt, and forgets earlier dialogs just before the save. It returns the first
    // message shown, or an empty text when there was none.
    const auto salva = [&](const QList<std::pair<TCampoAliquoteImu, QString>>& Valori) {
        O.ClearPanel(paDocumento);
        Imposta(Valori);
        RisponditoreTest().Azzera();
        O.SalvaDocumento();
        const QStringList t = TestiDialoghi();
        return t.isEmpty() ? QString() : t.first();
    };
    // The pieces are added one by one in the attempts below. The document date is typed as bare
    // digits, to be found in the table as 01/03/2025.
    const std::pair<TCampoAliquoteImu, QString> tipo{caDocTipo, "Regolamento"}, stato{caDocStato, "Esaminata"},
        numero{caDocNumero, "12"}, pubblicata{caDocDataPubb, "10/03/2025"}, documento{caDocDataDoc, "010325"},
        ident{caDocIdent, "ID1"};
    // Each attempt leaves several fields missing, and the message must name the first of them in
    // the order of the checks. A reordered check would change the text even though the save was
    // still refused.
    EXPECT_EQ(salva({}), QStringLiteral("Tipo non selezionato"));
    EXPECT_EQ(salva({tipo}), QStringLiteral("Stato non selezionato"));
    EXPECT_EQ(salva({tipo, stato}), QStringLiteral("Numero non inserito"));
    EXPECT_EQ(salva({tipo, stato, numero}), QStringLiteral("Data pubblicazione non inserita"));
    EXPECT_EQ(salva({tipo, stato, numero, {caDocDataPubb, "31/02/2025"}}), QStringLiteral("Data pubblicazione non valida"));
    EXPECT_EQ(salva({tipo, stato, numero, {caDocDataPubb, "00/00/0000"}}), QStringLiteral("Data pubblicazione non valida"));
    EXPECT_EQ(salva({tipo, stato, numero, pubblicata}), QStringLiteral("Data documento non inserita"));
    // The elimination date may be left empty, but a text in it has to be a date. The identifier is
    // missing as well in this attempt, so the message also fixes the order of these two checks.
    EXPECT_EQ(salva({tipo, stato, numero, pubblicata, documento, {caDocDataElim, "1/2"}}),
              QStringLiteral("Data eliminazione non valida"));
    EXPECT_EQ(salva({tipo, stato, numero, pubblicata, documento}), QStringLiteral("Identificativo non inserito"));
    EXPECT_EQ(Conta("tiporec = \"P\""), 0);

    EXPECT_EQ(salva({tipo, stato, numero, pubblicata, documento, ident}), QString());
    // The words chosen in the panel are stored as their codes, "Regolamento" as "R" and
    // "Esaminata" as "1".
    EXPECT_EQ(RigheDi("tiporec = \"P\"", "p_tipo, p_ndocum, p_datapub, p_datadoc, p_stato, p_ident, key2"),
              QStringList{"R|12|10/03/2025|01/03/2025|1|ID1|1"});
    EXPECT_EQ(O.PaginaAttiva(), paDocumento);
    EXPECT_EQ(O.Lista(laDocumenti).Testo(1), QStringLiteral("12"));
    EXPECT_EQ(O.Valore(caDocStato), QStringLiteral("Esaminata"));

    // The same document saved again is that row; with another state it is a second one.
    EXPECT_EQ(salva({tipo, stato, numero, pubblicata, documento, ident, {caDocDataElim, "31/12/2025"}}), QString());
    // The elimination date is not part of what identifies a document, so adding it updates the
    // row. The state is part of it, and the save with "Fuori termine" (code 4) inserts a second
    // row beside the one with state 1.
    EXPECT_EQ(Conta("tiporec = \"P\""), 1);
    EXPECT_EQ(salva({tipo, {caDocStato, "Fuori termine"}, numero, pubblicata, documento, ident}), QString());
    EXPECT_EQ(RigheDi("tiporec = \"P\"", "p_stato"), QStringList({"1", "4"}));
}

TEST_P(TestAliquoteImuForm, DeletesAskFirstAndTakeOnlyTheirRows) {
    Comuni();
    Roma();
    // Another municipality with the same rate and deduction codes as Rome. Its count must stay at
    // 3, the municipality row included, so a delete that forgot to filter by municipality would be
    // noticed.
    Riga({{"key1", "F205"}, {"tiporec", "A"}, {"a_codaliq", "1"}, {"a_subaliq", "001"}});
    Riga({{"key1", "F205"}, {"tiporec", "D"}, {"d_coddetraz", "001"}, {"d_codaliq", "1"}, {"d_subaliq", "001"}});
    // Same type, number and document date as the fixture's document 9, but with a publication
    // date. It must survive when the one without that date is deleted.
    Riga({{"key1", "H501"}, {"tiporec", "P"}, {"p_tipo", "D"}, {"p_ndocum", "9"}, {"p_datapub", "01/01/2025"},
          {"p_datadoc", "04/03/2025"}, {"p_stato", "1"}});
    Carica(QStringLiteral("H501"));

    // "No" deletes nothing.
    Focalizza(laAliquote, {"1", "001"});
    // The answer is queued before the call because the question is asked, and waits for its
    // answer, inside it.
    RisponditoreTest().AccodaRisultato(RispostaNo);
    O.EliminaAliquota();
    // Has to be fatal, since the next check reads the first dialog by index.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("Attenzione: l'elemento:\r\nCodice: 1\r\nSub codice: 001\r\nverrà cancellato\r\n"
                             "Procedere con l'operazione?"));
    EXPECT_EQ(Conta("key1 = \"H501\" and tiporec = \"A\""), 10);

    // The rate with its deductions only.
    Focalizza(laAliquote, {"1", "001"});
    RisponditoreTest().AccodaRisultato(RispostaSi);
    O.EliminaAliquota();
    EXPECT_EQ(RigheDi("key1 = \"H501\" and tiporec = \"D\"", "d_coddetraz"), QStringList({"002", "003"}));
    // Rate 1 without a sub-code is still among the nine: it shares the code of the deleted 1/001
    // but is a separate rate. Its deduction 003 is likewise still there in the check above.
    EXPECT_EQ(Conta("key1 = \"H501\" and tiporec = \"A\""), 9);
    EXPECT_EQ(Conta("key1 = \"F205\""), 3);

    Focalizza(laDetrazioni, {"003"});
    RisponditoreTest().AccodaRisultato(RispostaSi);
    O.EliminaDetrazione();
    EXPECT_EQ(RigheDi("key1 = \"H501\" and tiporec = \"D\"", "d_coddetraz"), QStringList{"002"});

    // The document without a publication date: the rows with that number, type and date and no
    // publication date, whatever their state.
    Focalizza(laDocumenti, {"Delibera", "9", ""});
    RisponditoreTest().AccodaRisultato(RispostaSi);
    O.EliminaDocumento();
    EXPECT_EQ(RigheDi("key1 = \"H501\" and tiporec = \"P\" and p_ndocum = \"9\"", "p_datapub"),
              QStringList{"01/01/2025"});
    // The fixture's five documents plus the one added at the start of this test, less the one
    // deleted.
    EXPECT_EQ(Conta("key1 = \"H501\" and tiporec = \"P\""), 5);

    // A municipality with every row of it; the one above it is focused then, or the first.
    Focalizza(laComuni, {"H501"});
    const int riga = O.Lista(laComuni).Corrente;
    // Read before the delete, since the list is rebuilt afterwards. It needs a row above Rome's,
    // which the fixture's municipalities provide.
    const QString sopra = O.Lista(laComuni).Righe[riga - 1][0];
    RisponditoreTest().AccodaRisultato(RispostaSi);
    O.EliminaComune();
    EXPECT_EQ(Conta("key1 = \"H501\""), 0);
    EXPECT_EQ(Conta("key1 = \"F205\""), 3);
    EXPECT_EQ(O.Lista(laComuni).Testo(0), sopra);
    O.ImpostaRigaCorrente(laComuni, 0);
    // With the first row deleted there is none above it, so the row that was second must move up
    // to index 0 and become current.
    const QString secondo = O.Lista(laComuni).Righe[1][0];
    RisponditoreTest().AccodaRisultato(RispostaSi);
    O.EliminaComune();
    EXPECT_EQ(O.Lista(laComuni).Testo(0), secondo);
    EXPECT_EQ(O.Lista(laComuni).Corrente, 0);
}

TEST_P(TestAliquoteImuForm, SearchesListThePropertiesOfEveryTaxpayer) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}, {"provincia", "RM"}});
    // This code is not among the municipalities of the data file, which the last search of the
    // test relies on.
    Riga({{"key1", "X123"}, {"tiporec", "C"}});
    Roma();
    const QString fabbricati = Tabella(IdResFabbricati);
    // Three taxpayers have land in H501, one of them under an extended key, so the search must not
    // be limited to a single taxpayer. The parcels in F205 and X123 belong to the first one and
    // must stay out of that result.
    Terreno(Reale, 1, {{"codicecomu", "H501"}, {"qualita", "SEMINATIVO"}, {"codaliq", "1"}, {"subaliq", "001"}});
    Terreno(Estesa, 1, {{"codicecomu", "H501"}, {"qualita", "VIGNETO"}});
    Terreno(QStringLiteral("BNCLRA70A41H501X"), 3, {{"codicecomu", "H501"}, {"qualita", "BOSCO"}});
    Terreno(Reale, 2, {{"codicecomu", "F205"}, {"qualita", "PRATO"}});
    Terreno(Reale, 3, {{"codicecomu", "X123"}, {"qualita", "ORTO"}});
    Inserisci(fabbricati, {{"key1", Reale}, {"key2", "1"}, {"codicecomu", "H501"}, {"categoriac", "A2"},
                           {"codaliq", "1"}, {"subaliq", "001"}, {"coddetraz", "001"}});
    // The sub-code is stored as "1" and not "001". The search by rate compares it as written, so
    // this building is not listed when the rate 1/001 is searched.
    Inserisci(fabbricati, {{"key1", Estesa}, {"key2", "1"}, {"codicecomu", "H501"}, {"categoriac", "C6"},
                           {"codaliq", "1"}, {"subaliq", "1"}});
    Carica(QStringLiteral("H501"));

    TGriglia g;
    LeggiGriglia(g);
    O.TrovaTerreni();
    EXPECT_EQ(g.Header, QStringLiteral("Comune: H501 - ROMA - RM"));
    EXPECT_TRUE(g.SubHeader.isEmpty());
    // The third taxpayer has no name on record here. The parcel is still listed, with the name
    // cells empty, so a join that required the name would lose it.
    EXPECT_EQ(g.Righe, QStringList({"BNCLRA70A41H501X|3||||BOSCO|", "RSSMRA45C12F205C_2|1|MARIO|ROSSI||VIGNETO|",
                                    "RSSMRA45C12F205C|1|MARIO|ROSSI||SEMINATIVO|"}));

    // The focused list decides the filter: from the municipality the search takes all of its
    // properties, from a rate just those with that code and sub-code, and the second header line
    // then names them.
    Focalizza(laAliquote, {"1", "001"});
    TGriglia f;
    LeggiGriglia(f);
    O.TrovaFabbricati();
    EXPECT_EQ(f.SubHeader, QStringLiteral("Codice aliquota: 1 - Sub codice aliquota: 001"));
    EXPECT_EQ(f.Righe, QStringList{"RSSMRA45C12F205C|1|MARIO|ROSSI|A2||"});

    // Deductions: buildings only; documents: neither.
    Focalizza(laDetrazioni, {"001"});
    TGriglia d;
    LeggiGriglia(d);
    O.TrovaFabbricati();
    EXPECT_EQ(d.SubHeader, QStringLiteral("Codice detrazione: 001"));
    EXPECT_EQ(d.Righe.size(), 1);
    O.ClearPanel(paDetrazione);
    // Leaves the deductions with the focus but without a current row. The land search must be
    // refused for the kind of list, before it looks at which deduction is chosen.
    O.ImpostaRigaCorrente(laDetrazioni, -1);
    // Drops the records of the grid windows shown above, so the list compared below holds the
    // refusals alone.
    RisponditoreTest().Azzera();
    O.TrovaTerreni();
    Focalizza(laDocumenti, {"Delibera", "12"});
    O.TrovaTerreni();
    O.TrovaFabbricati();
    EXPECT_EQ(TestiDialoghi(), QStringList({"Operazione non applicabile sulla tabella dei terreni",
                                            "Operazione non applicabile sulla tabella dei terreni",
                                            "Operazione non applicabile sulla tabella immobili"}));

    // A municipality the municipalities' table lacks.
    Focalizza(laComuni, {"X123"});
    TGriglia x;
    LeggiGriglia(x);
    O.TrovaTerreni();
    // The header keeps the code and the first separator, with no name or province to follow. The
    // search itself goes by the code and still finds the parcel.
    EXPECT_EQ(x.Header, QStringLiteral("Comune: X123 - "));
    EXPECT_EQ(x.Righe, QStringList{"RSSMRA45C12F205C|3|MARIO|ROSSI||ORTO|"});
}

// Codes with quotes, texts too long for their column and odd amounts: bound values, a message that
// names the field, nothing written half-way, and the object still usable.
TEST_P(TestAliquoteImuForm, HostileValuesAreBoundOrRefusedWithTheFieldNamed) {
    // One code for each kind of quote, because a text value can be delimited by either, and a
    // value pasted into the statement would break on one of them. Both are four characters long,
    // the most the column takes.
    Riga({{"key1", "H'01"}, {"tiporec", "C"}, {"comune", "APOSTROFO"}});
    Riga({{"key1", "H\"01"}, {"tiporec", "C"}, {"comune", "VIRGOLETTE"}});
    // Inside a double-quoted literal this code would close the string and turn the rest of the
    // statement into a comment. As a bound value it is just four characters.
    Riga({{"key1", "H'01"}, {"tiporec", "A"}, {"a_codaliq", "1\"--"}, {"a_subaliq", "0'1"}});
    Riga({{"key1", "H'01"}, {"tiporec", "P"}, {"p_ndocum", "1"}});
    Terreno(Reale, 1, {{"codicecomu", "H\"01"}, {"qualita", "Q"}});
    Carica(QStringLiteral("H\"01"));
    EXPECT_EQ(O.Valore(caComuneComune), QStringLiteral("VIRGOLETTE"));
    TGriglia g;
    LeggiGriglia(g);
    O.TrovaTerreni();
    EXPECT_EQ(g.Righe, QStringList{"RSSMRA45C12F205C|1|MARIO|ROSSI||Q|"});

    Focalizza(laComuni, {"H'01"});
    // A document row without a type shows no type.
    Focalizza(laDocumenti, {"", "1"});
    EXPECT_TRUE(O.Valore(caDocTipo).isEmpty());
    Focalizza(laAliquote, {"1\"--", "0'1"});
    EXPECT_EQ(O.PaginaAttiva(), paAliquota);
    // An amount that is none is refused naming its field, never written as another number.
    const QStringList prima = RigheDi("a_codaliq = \"1\"\"--\"", "key1, a_subaliq, a_aliquota");
    // The first text has its dots and commas out of place, the second uses a dot where the decimal
    // comma belongs. Both count as 0 for NormalizzaImporto, so without a check before it the save
    // would store a zero.
    for (const auto& [campo, testo] : {std::pair{caAliquotaAliquota, "1.2.3,4,5"}, {caAliquotaAssimilatoImporto, "0.76"}}) {
        RisponditoreTest().Azzera();
        O.ImpostaValore(campo, QString::fromUtf8(testo));
        O.SalvaAliquota();
        ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
        // The message quotes the field's label without its last character, which is why the
        // expected text is taken from the field definition and shortened by one.
        EXPECT_TRUE(TestiDialoghi()[0].startsWith(QStringLiteral("Importo non valido nel campo \"") +
                                                   QString::fromUtf8(DefCampo(campo).Etichetta).chopped(1) +
                                                   QStringLiteral("\": \"") + QString::fromUtf8(testo) + u'"'))
            << MessaggiMostrati();
        EXPECT_EQ(Vista.Focus.value(Vista.Focus.size() - 1), campo);
        EXPECT_EQ(RigheDi("a_codaliq = \"1\"\"--\"", "key1, a_subaliq, a_aliquota"), prima);
        // Puts a valid amount back, so the next pass is refused for its own field. After the loop
        // both fields hold "1,06" and the save below can succeed.
        O.ImpostaValore(campo, QStringLiteral("1,06"));
    }
    O.SalvaAliquota();
    EXPECT_EQ(RigheDi("a_codaliq = \"1\"\"--\"", "key1, a_subaliq, a_aliquota, a_assim_importo"),
              QStringList{"H'01|0'1|1,06|1,06"});

    RisponditoreTest().Azzera();
    // Created after the successful save, so the writes it lists can come just from the attempt
    // that follows. Being empty is stronger than unchanged rows: it excludes a write that was
    // started and rolled back.
    TRegistroSQL registro;
    O.ImpostaValore(caAliquotaDescrizione, QString(300, u'x'));
    O.SalvaAliquota();
    EXPECT_EQ(TestiDialoghi(), QStringList{"Descrizione: al massimo 250 caratteri"});
    EXPECT_EQ(Vista.Focus.value(Vista.Focus.size() - 1), caAliquotaDescrizione);
    EXPECT_TRUE(registro.Scritture().isEmpty()) << registro.Scritture().join(u'\n').toStdString();

    RisponditoreTest().Azzera();
    Focalizza(laComuni, {"H'01"});
    // Five characters against the limit of four. The count below shows that the code was neither
    // cut to fit nor saved as another municipality.
    O.ImpostaValore(caComuneCodice, QStringLiteral("H'012"));
    O.SalvaComune();
    EXPECT_EQ(TestiDialoghi(), QStringList{"Codice: al massimo 4 caratteri"});
    EXPECT_EQ(Conta("tiporec = \"C\""), 2);

    // Deleting by those codes takes only their rows.
    Focalizza(laAliquote, {"1\"--", "0'1"});
    RisponditoreTest().AccodaRisultato(RispostaSi);
    O.EliminaAliquota();
    EXPECT_EQ(Conta("tiporec = \"A\""), 0);
    Focalizza(laComuni, {"H\"01"});
    RisponditoreTest().AccodaRisultato(RispostaSi);
    O.EliminaComune();
    // The code with the other quote is still there, so the delete told the two apart.
    EXPECT_EQ(RigheDi("tiporec = \"C\"", "key1"), QStringList{"H'01"});
}

TEST_P(TestAliquoteImuForm, ASaveWaitsForTheTableAndWritesNothingWhenGivenUp) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}});
    Carica(QStringLiteral("H501"));
    // A second client on the same database and the same lock file, under another user and computer
    // name, so its lock counts as someone else's.
    TLockPeer altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso("semaforo.txt"));
    ASSERT_EQ(altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(altra.Comando("start tbl " + Aliquote().toUpper() + " Modifica"), lrPreso);
    O.ImpostaValore(caComuneComune, QStringLiteral("ROMA CAPITALE"));
    // No answer to the wait has been queued, so this save ends without the lock. Neither the new
    // name nor any default rate may be in the table then.
    O.SalvaComune();
    EXPECT_EQ(RigheDi("tiporec = \"C\"", "comune"), QStringList{"ROMA"});
    EXPECT_EQ(Conta("tiporec = \"A\""), 0);

    // Stands in for the user who waits. The first attempt must fail because the other client still
    // holds the table. It then releases it, and the attempts that follow are limited to five, so a
    // lock that is never released fails the test instead of hanging it.
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        EXPECT_FALSE(t.Ottenuto());
        EXPECT_EQ(altra.Comando("end tbl " + Aliquote().toUpper()), 1);
        for (int i = 0; i < 5 && !t.Ottenuto(); ++i)
            t.EseguiTentativo();
    });
    // The same save repeated: the typed name was still in the object after the save that gave up.
    O.SalvaComune();
    EXPECT_EQ(RigheDi("tiporec = \"C\"", "comune"), QStringList{"ROMA CAPITALE"});
    // The municipality existed but had no rates, and the save gave it the ten default ones. They
    // depend on the rates being absent, not on the municipality being new.
    EXPECT_EQ(Conta("tiporec = \"A\""), 10);
}

TEST_P(TestAliquoteImuForm, TheMinistryPageOpensOnlyAWebAddressWithTheCode) {
    PrgConf.Dirs.Configs.Configs = Cartella.Percorso(QStringLiteral("Configs/"));
    Riga({{"key1", "H501"}, {"tiporec", "C"}});
    Riga({{"key1", "H5'0"}, {"tiporec", "C"}});
    Carica(QStringLiteral("H501"));
    TAperture aperte(QStringLiteral("https"));
    // Writes the configured address and returns whether it was stored. Callers assert it, since
    // otherwise the next opening would be judged on the previous address.
    const auto imposta = [](const char* Indirizzo) {
        return WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\ServiziOnline"),
                              QStringLiteral("PaginaDelibereMef"), QString::fromLatin1(Indirizzo), true);
    };
    // Called before any address has been stored, which gives the first of the three messages.
    O.SitoWebMef();
    ASSERT_TRUE(imposta("file:///etc/passwd"));
    O.SitoWebMef();
    // The configured address is a sample with some municipality's code in it. The value of "cc" is
    // replaced by the current code, A001 by H501, and the rest of the query stays as it is.
    ASSERT_TRUE(imposta("https://www1.finanze.gov.it/finanze/pagina?anno=2025&cc=A001"));
    O.SitoWebMef();
    // The address is good at this point, so the refusal comes from the code alone: it holds a
    // quote and must not be put into the address.
    Focalizza(laComuni, {"H5'0"});
    O.SitoWebMef();
    // Four calls and a single address opened, so the refused ones did not fall back on the
    // unmodified address.
    EXPECT_EQ(aperte.Indirizzi,
              QList<QUrl>{QUrl(QStringLiteral("https://www1.finanze.gov.it/finanze/pagina?anno=2025&cc=H501"))});
    EXPECT_EQ(TestiDialoghi(), QStringList({"Indirizzo della pagina del Ministero non impostato",
                                            "Indirizzo della pagina del Ministero non valido: file:///etc/passwd",
                                            "Codice comune non valido: H5'0"}));
}

TEST_P(TestAliquoteImuForm, TheWindowOpensOnlyOnTheTableAndFiltersItsKeys) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}});
    Riga({{"key1", "E363"}, {"tiporec", "C"}, {"comune", "ISOLE TREMITI"}});
    Roma();
    bool aperta = false;
    // The handler runs while the window is open, inside the OpenAliquoteImuForm call further down.
    // It uses EXPECT checks because an ASSERT returns without a value and would not compile in a
    // lambda that returns int.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TAliquoteImuForm&>(d);
        // Proof that the handler ran at all: without it, a window that did not open would skip
        // every check in here and the test would pass.
        aperta = true;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Manutenzione tabella IMU 2025"));
        f.show();
        f.activateWindow();
        // Keyboard focus exists just in an active window, and the rule on which list drives the
        // panel depends on it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(f.Oggetto().Lista(laComuni).Testo(0), QStringLiteral("H501"));
        EXPECT_EQ(f.Albero(laComuni)->topLevelItemCount(), 2);
        EXPECT_EQ(f.Albero(laAliquote)->topLevelItemCount(), 10);

        // The rates' list takes the focus: its rows now decide the panel, the municipalities' do not.
        f.Albero(laAliquote)->setFocus();
        // The rates are listed as 1, 1/001, 2/001 and so on, so the item at index 2 is the one
        // described as "Aliquota 2001".
        f.Albero(laAliquote)->setCurrentItem(f.Albero(laAliquote)->topLevelItem(2));
        EXPECT_EQ(f.Oggetto().PaginaAttiva(), paAliquota);
        EXPECT_EQ(f.Oggetto().Valore(caAliquotaDescrizione), QStringLiteral("Aliquota 2001"));
        f.Albero(laComuni)->setCurrentItem(f.Albero(laComuni)->topLevelItem(1));
        EXPECT_EQ(f.Oggetto().PaginaAttiva(), paAliquota);

        auto* aliquota = qobject_cast<QLineEdit*>(f.Controllo(caAliquotaAliquota));
        aliquota->clear();
        // Typed whole, as it is refused at the save, never as 125.
        QTest::keyClicks(aliquota, QStringLiteral("12.5"));
        EXPECT_EQ(aliquota->text(), QStringLiteral("12.5"));
        aliquota->clear();
        QTest::keyClicks(aliquota, QStringLiteral("12,5"));
        // Read from the object while the cursor is still in the field: typed text reaches it at
        // each change, without waiting for the field to be left.
        EXPECT_EQ(f.Oggetto().Valore(caAliquotaAliquota), QStringLiteral("12,5"));

        auto* data = qobject_cast<QLineEdit*>(f.Controllo(caDocDataDoc));
        // The letters are dropped one by one as they are typed and the digits are kept, so
        // "010225" is left for the date rule to complete.
        QTest::keyClicks(data, QStringLiteral("01a02b25"));
        // A character above code 255 (QTest types ASCII only).
        QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u20AC"));
        // The event is delivered straight to the field, so it passes the same filter as a typed
        // key. The text checked next must be without the euro sign.
        QCoreApplication::sendEvent(data, &euro);
        EXPECT_EQ(data->text(), QStringLiteral("010225"));
        // Calls what leaving the field does, so the result does not depend on where the focus
        // would go next.
        f.Oggetto().EsciDaData(caDocDataDoc);
        EXPECT_EQ(data->text(), QStringLiteral("01/02/2025"));
        data->clear();
        QTest::keyClicks(data, QStringLiteral("1/2/25"));
        f.Oggetto().EsciDaData(caDocDataDoc);
        EXPECT_EQ(data->text(), QStringLiteral("1/2/25"));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Data documento non valida")));

        auto* codice = qobject_cast<QLineEdit*>(f.Controllo(caComuneCodice));
        const QString prima = codice->text();
        // The filter of the code field accepts no printable character, so typing leaves the text
        // alone. The code changes by focusing a municipality or through the object.
        QTest::keyClicks(codice, QStringLiteral("Z9"));
        EXPECT_EQ(codice->text(), prima);
        return 0;
    });
    EXPECT_TRUE(OpenAliquoteImuForm(QStringLiteral("H501")));
    EXPECT_TRUE(aperta);

    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + Aliquote()));
    RisponditoreTest().Azzera();
    // With the table gone the function reports failure and names the table it looked for. No
    // window is queued here, since none may open.
    EXPECT_FALSE(OpenAliquoteImuForm(QStringLiteral("H501")));
    EXPECT_EQ(TestiDialoghi(), QStringList{"Tabella non trovata: ici_2025_aliquote_imu"});
}

// The amount fields take every key typed, as every amount field does: a text that is no amount is
// refused whole at the save, naming the field, never stored as the number its digits make; the
// minimum amount refuses a value below zero, with its limits. Typed into the window, saved with
// its button.
TEST_P(TestAliquoteImuForm, AmountsAreTakenAsTypedAndRefusedAtTheSaveWhenNoneOrOutOfLimits) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}, {"c_minimo", "12"}});
    Roma();
    const QString nulla = QStringLiteral("\r\nNulla è stato salvato.");
    // "1e9" is a number in other notations and "12 345" would be one without its space, but
    // neither is an amount as typed here. "-5" is a valid amount and gets as far as the limits, so
    // its message is a different one.
    const struct {
        const char* Testo;
        QString Messaggio;
    } casi[] = {
        {"1e9", QStringLiteral("Importo non valido nel campo \"Importo minimo\": \"1e9\".\r\n") +
                    FormaImportoDigitato() + nulla},
        {"12 345", QStringLiteral("Importo non valido nel campo \"Importo minimo\": \"12 345\".\r\n") +
                       FormaImportoDigitato() + nulla},
        {"-5", QStringLiteral("Valore fuori dai limiti nel campo \"Importo minimo\": \"-5\".\r\nMin: 0,00\r\n"
                              "Max: 99.999.999,00") +
                   nulla},
    };
    bool aperta = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TAliquoteImuForm&>(d);
        aperta = true;
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f, 5000));
        QCoreApplication::processEvents();
        f.Albero(laComuni)->setFocus();
        EXPECT_EQ(f.Oggetto().PaginaAttiva(), paComune);
        auto* minimo = qobject_cast<QLineEdit*>(f.Controllo(caComuneImportoMinimo));
        // Selecting everything first makes the typed text replace the old one. The check on the
        // text shows that no key was swallowed, and the dialogs are forgotten right before the
        // click so that those compared later come from the save.
        const auto digita = [&](const char* Testo) {
            minimo->setFocus();
            minimo->selectAll();
            QTest::keyClicks(minimo, QString::fromUtf8(Testo));
            EXPECT_EQ(minimo->text(), QString::fromUtf8(Testo));
            RisponditoreTest().Azzera();
            f.Pulsante(QStringLiteral("Salva"))->click();
        };
        for (const auto& c : casi) {
            SCOPED_TRACE(c.Testo);
            digita(c.Testo);
            EXPECT_EQ(TestiDialoghi(), QStringList{c.Messaggio});
            // After a refusal the cursor must be back in the field at fault, although the click
            // was on the button.
            EXPECT_EQ(QApplication::focusWidget(), minimo);
            EXPECT_EQ(RigheDi("tiporec = \"C\"", "c_minimo"), QStringList{"12"});
        }
        // Follows three refusals in the same window, so it also shows that they left the editor
        // able to save. The amount is stored without its thousands dot, as "1000,5".
        digita("1.000,5");
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
        EXPECT_EQ(RigheDi("tiporec = \"C\"", "c_minimo"), QStringList{"1000,5"});
        return 0;
    });
    EXPECT_TRUE(OpenAliquoteImuForm(QStringLiteral("H501")));
    EXPECT_TRUE(aperta);
}

// Text for the failure messages: a rectangle at 0,0 that is 800 wide and 600 high reads "0,0
// 800x600".
std::string Descrivi(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The editor opens under the main window's ribbon at the height the main window leaves it, its
// frame inside the screen and inside a main window as narrow as an 800-pixel screen: the panel's
// fields scroll inside the panel instead of stretching the window past the screen's bottom, and
// the buttons scroll sideways inside their bar, shown whole in height, instead of stretching it
// past the screen's right edge.
TEST_P(TestAliquoteImuForm, TheWindowFitsUnderTheRibbonAndItsFieldsScrollInside) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}});
    CreateMainForm();
    // Frees the main window on any way out of the test, early returns included, so the global it
    // lives in is not left set for the next test.
    const auto libera = qScopeGuard([] { FreeMainForm(); });
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    MainForm->showNormal();
    QCoreApplication::processEvents();
    // The borders are known once the window has been shown, which is why the events are processed
    // first. The size passed to resize excludes the frame: for an 800-pixel frame with borders 10
    // wide in total, 790 has to be asked for.
    const QSize bordi = MainForm->frameGeometry().size() - MainForm->size();
    MainForm->resize(QSize(qMin(area.width(), 800), area.height()) - bordi);
    MainForm->move(area.topLeft());
    QCoreApplication::processEvents();
    bool aperta = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TAliquoteImuForm&>(d);
        aperta = true;
        f.show();
        QCoreApplication::processEvents();
        const QRect cornice = f.frameGeometry();
        // Uses the frame and not the inner area, since a title bar or border beyond the screen
        // would be cut off just the same.
        EXPECT_TRUE(area.contains(cornice)) << Descrivi(cornice) << " in " << Descrivi(area);
        EXPECT_TRUE(MainForm->frameGeometry().contains(cornice))
            << Descrivi(cornice) << " in the main window's " << Descrivi(MainForm->frameGeometry());
        // Found by its object name, so a renamed scroll area gives a null pointer here. The checks
        // test for it first and report a failure instead of crashing.
        const auto* barra = f.findChild<QScrollArea*>(QStringLiteral("ScrollBarra"));
        EXPECT_TRUE(barra && barra->widget()->isAncestorOf(f.Pulsante(QStringLiteral("Salva"))))
            << "the buttons do not scroll inside their bar";
        if (barra) {
            // The bar may scroll sideways but not up and down, so its content must be no taller
            // than the part of it that is visible.
            EXPECT_LE(barra->widget()->height(), barra->viewport()->height())
                << "the buttons are cut in height";
        }
        // The document date stands for the panel's fields: being a descendant of the scrolled
        // widget means that it moves with the scrolling.
        const auto* campi = f.findChild<QScrollArea*>(QStringLiteral("ScrollCampi"));
        EXPECT_TRUE(campi && campi->widget()->isAncestorOf(f.Controllo(caDocDataDoc)))
            << "the panel's fields do not scroll inside it";
        return 0;
    });
    EXPECT_TRUE(OpenAliquoteImuForm(QStringLiteral("H501")));
    EXPECT_TRUE(aperta);
}

// The land mask's "Modifica comuni IMU" opens the editor on the parcel's municipality.
TEST_P(TestAliquoteImuForm, TheLandMaskOpensTheEditorOnItsMunicipality) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}, {"comune", "ROMA"}});
    // With two municipalities in the table, an editor that ignored the parcel's code could end up
    // on the other one.
    Riga({{"key1", "F205"}, {"tiporec", "C"}, {"comune", "MILANO"}});
    QString focalizzato;
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        F.NuovoElemento();
        SetMaskString(CampiTerreni::Comune, QStringLiteral("F205"));
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TAliquoteImuForm&>(d);
            // The window is not shown in this handler, so the load is started by hand. The empty
            // argument leaves the choice to the default code that the mask passed on.
            f.Oggetto().LoadInfo(QString());
            focalizzato = f.Oggetto().Lista(laComuni).Testo(0);
            return 0;
        });
        // Sends the mask the event of a click on the field's button. The button is looked up by
        // its caption, so the test does not depend on its position.
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, CampiTerreni::Comune,
                        GetMaskEditButtonIndex(CampiTerreni::Comune, QStringLiteral("Modifica")));
        F.SetQuadroModificato(false);
    }));
    EXPECT_EQ(focalizzato, QStringLiteral("F205"));
}

// A parcel in a municipality the rates table lacks: the editor opens on it, new, "Salva" adds it
// with its rates, and leaving the field then finds the parcel's rate code.
TEST_P(TestAliquoteImuForm, TheLandMaskAddsItsMissingMunicipalityThroughTheEditor) {
    // H501 is left out of the rates table on purpose. It does exist among the municipalities, from
    // which the editor takes the name checked at the end.
    Riga({{"key1", "F205"}, {"tiporec", "C"}, {"comune", "MILANO"}});
    QString codice, comune;
    QStringList dopo;
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.NuovoElemento();
        ASSERT_TRUE(V.Digita(CampiTerreni::Comune, QStringLiteral("H501")));
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TAliquoteImuForm&>(d);
            f.Oggetto().LoadInfo(QString());
            codice = f.Oggetto().Valore(caComuneCodice);
            comune = f.Oggetto().Valore(caComuneComune);
            // Saves from inside the editor, as its button would. When the window closes, the mask
            // finds the municipality and its rates in the table.
            f.Oggetto().Salva();
            return 0;
        });
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, CampiTerreni::Comune,
                        GetMaskEditButtonIndex(CampiTerreni::Comune, QStringLiteral("Modifica")));
        // Separates what the editor may have shown from what leaving the field shows, since the
        // latter is what the final check is about.
        RisponditoreTest().Azzera();
        // Leaving the field looks up the parcel's rate code for the municipality typed. No message
        // afterwards means that the rates added a moment ago were found.
        V.Esci();
        dopo = TestiDialoghi();
        F.SetQuadroModificato(false);
    }));
    EXPECT_EQ(codice, QStringLiteral("H501"));
    EXPECT_EQ(comune, QStringLiteral("ROMA"));
    EXPECT_EQ(Conta(QStringLiteral("key1 = \"H501\" and tiporec = \"A\"")), 10);
    EXPECT_EQ(dopo, QStringList()) << dopo.join(u'|').toStdString();
}

// "Aggiorna selezionato" asks the update for the focused municipality, "Aggiorna tutti" for every
// one; the window is read again only when the update says so.
TEST_P(TestAliquoteImuForm, DownloadsRunTheUpdateAndReloadOnlyAfterIt) {
    Riga({{"key1", "H501"}, {"tiporec", "C"}});
    Riga({{"key1", "E363"}, {"tiporec", "C"}});
    Carica(QStringLiteral("H501"));
    QList<QStringList> chiesti;
    bool riuscito = true;
    ServiziImu().AggiornaAliquoteImu = [&](const QStringList& Codici) {
        chiesti << Codici;
        // Each call adds a municipality, G301 and then G302, whatever it returns. A reload is
        // therefore visible as one more row in the list, and a missing reload as an unchanged
        // count.
        Riga({{"key1", QStringLiteral("G%1").arg(300 + chiesti.size())}, {"tiporec", "C"}});
        return riuscito;
    };
    O.AggiornaSelezionato();
    // Two municipalities at the start plus G301: the update succeeded and the list was read again,
    // staying on the municipality that was current.
    EXPECT_EQ(O.Lista(laComuni).Righe.size(), 3);
    EXPECT_EQ(O.Lista(laComuni).Testo(0), QStringLiteral("H501"));
    riuscito = false;
    O.AggiornaTutti();
    // G302 is in the table by now but not in the list, because the update reported failure and the
    // window was not read again.
    EXPECT_EQ(O.Lista(laComuni).Righe.size(), 3);
    // An empty list of codes is how the update is asked for all the municipalities. That is why
    // the case below must not call it with an empty selection.
    EXPECT_EQ(chiesti, QList<QStringList>({QStringList{"H501"}, QStringList{}}));

    // With no municipality focused, "Aggiorna selezionato" asks nothing.
    O.LoadInfo(QStringLiteral("Z999"));
    O.AggiornaSelezionato();
    EXPECT_EQ(chiesti.size(), 2);
}
