// The browse grid on both engines: columns and captions, the search and status filters on the
// dataset, the row it stands on and gives back, the SQL variant with the registry's "Nuova", the
// text search, the export options and the XML export; the window offscreen.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibDBGridForm.h"
#include "masks/LibFindDBForm.h"
#include "masks/LibFinestraDBGrid.h"
#include "masks/LibGridExportForm.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/MaschereTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives each test the table elenco_test and one query at a time, on which the grids are built.
// Apri comes first: Griglia and Corrente work on the query it opened, and a grid follows and moves
// that query's current row, which is how the tests read the row chosen.
class TestGriglia : public TMaschereTest {
protected:
    // The base class prepares the database first; if that fails fatally the method returns here,
    // before touching any table.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TMaschereTest::Prepara());
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        // The four rows cover every pair of marks: only G, only S, both, none. The surnames hold
        // an apostrophe, a percent sign and an underscore, which mean something in SQL or in a
        // LIKE pattern, and two of them begin with D.
        CreaTabellaTesto(QStringLiteral("elenco_test"),
                         {{QStringLiteral("key1"), 16},
                          {QStringLiteral("cogn_rag_s"), 40},
                          {QStringLiteral("nome"), 30},
                          {QStringLiteral("g__"), 1},
                          {QStringLiteral("s__"), 1}},
                         {{"AAA01", "D'ANGELO", "LUCA", "X", ""},
                          {"AAA02", "DANTE", "ALIGHIERI", "", "X"},
                          {"AAA03", "ROSSI", "MARIO", "X", "X"},
                          {"AAA04", "50%_SCONTO", "", "", ""}});
    }
    // The query is closed before the base class cleans up, the reverse of the order in which they
    // were set up.
    void Riordina() override {
        ChiudiQuery(Query);
        TMaschereTest::Riordina();
    }

    // Closes the query in use before opening the next, so a grid built on the earlier one must not
    // be used afterwards. Ordered by key1, record number 1 is AAA01 and 4 is AAA04. The check is
    // an EXPECT because a fatal one cannot be used in a function that returns a value; callers
    // assert the result.
    TUniQuery* Apri(const QString& SQL = QStringLiteral("select * from elenco_test order by key1")) {
        ChiudiQuery(Query);
        Query = EseguiQuery(SQL);
        EXPECT_NE(Query, nullptr) << SQL.toStdString();
        return Query;
    }
    std::unique_ptr<TDBGridForm> Griglia(const QStringList& Nomi = {}, const QStringList& Etichette = {},
                                         const QList<int>& Larghezze = {}) {
        return CreateDBGridForm(Query, Nomi, Etichette, Larghezze, QStringLiteral("Lista elementi"), {}, {}, -1);
    }
    QString Corrente(const QString& Campo = QStringLiteral("key1")) const {
        return Query->FieldByName(Campo)->AsString();
    }

    TUniQuery* Query = nullptr;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestGriglia);

TEST_P(TestGriglia, ColonneDidascalieELarghezze) {
    // AAA04 is left out, hence the count of 3 below, and s__ is not selected, so a single status
    // box is expected.
    ASSERT_TRUE(Apri(QStringLiteral("select key1, 1 as key2, cogn_rag_s, g__ from elenco_test where key1 <> \"AAA04\"")));
    auto f = CreateDBGridForm(Query, {}, {}, {}, QStringLiteral("Lista elementi"), {}, {}, 11);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption, QStringLiteral("Lista elementi - Nome tabella: Elementi di prova"));
    // A column the table's definition does not describe takes the registry's title.
    EXPECT_EQ(Intestazioni(f->Colonne()), QStringList({"Codice", "Elemento", "Cognome o denominazione", "G"}));
    EXPECT_EQ(f->Colonne()[3].Pixel, 30);
    EXPECT_EQ(f->Colonne()[3].LetteraStato, QChar(u'G'));
    ASSERT_EQ(f->CaselleStato().size(), 1);
    EXPECT_EQ(f->CaselleStato()[0].Caption, QStringLiteral("[G] Generato"));
    EXPECT_TRUE(f->BarFiltroVisibile());
    EXPECT_EQ(f->TestoContatore(), QStringLiteral(" Totale elementi: 3"));

    // Labels go to the named columns only when they are as many; widths go by field order.
    ASSERT_TRUE(Apri());
    // One label for three names is dropped, and the unknown name gives no column. The widths
    // follow the fields of the query, not the names: key1 is the first field and takes 5,
    // cogn_rag_s the second and takes 6, though it is shown first.
    f = Griglia({"cogn_rag_s", "key1", "non_esiste"}, {"Cognome"}, {5, 6, 7});
    EXPECT_EQ(Intestazioni(f->Colonne()), QStringList({"Cognome o denominazione", "Codice"}));
    EXPECT_EQ(f->Colonne()[0].Larghezza, 6);
    EXPECT_EQ(f->Colonne()[1].Larghezza, 5);
    // The query still has g__ and s__, but neither is among the names asked for, so there is no
    // status to filter by.
    EXPECT_FALSE(f->BarFiltroVisibile());
    // With as many labels as names each column takes its own, and a label written like a column
    // name, in capitals with underscores, is shown as a readable title.
    f = Griglia({"cogn_rag_s", "key1"}, {"COGNOME_O_DENOMINAZIONE", "Codice fiscale"});
    EXPECT_EQ(Intestazioni(f->Colonne()), QStringList({"Cognome o denominazione", "Codice fiscale"}));
    // Without names the labels go by position: the first column takes the only one, the others
    // keep their own titles.
    f = Griglia({}, {"Codice fiscale"});
    EXPECT_EQ(Intestazioni(f->Colonne()).mid(0, 3), QStringList({"Codice fiscale", "Cognome o denominazione", "Nome"}));
    EXPECT_EQ(f->Caption, QStringLiteral("Lista elementi"));
    EXPECT_EQ(f->CaselleStato().size(), 2);
    // Captions that only repeat the columns' names are no titles: the definitions' are shown.
    f = Griglia({"cogn_rag_s", "key1"}, {"cogn_rag_s", "KEY1"});
    EXPECT_EQ(Intestazioni(f->Colonne()), QStringList({"Cognome o denominazione", "Codice"}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestGriglia, QuattordiciColonneTengonoLeLoroLarghezzeTrediciSiDividonoLaGriglia) {
    QStringList colonne;
    for (int i = 1; i <= 14; ++i)
        colonne << QStringLiteral("key1 as c%1").arg(i);
    ASSERT_TRUE(Apri(QStringLiteral("select ") + colonne.join(u',') + QStringLiteral(" from elenco_test")));
    // Both rounds use the same query of 14 fields; only the number of names asked for changes, so
    // the switch depends on the columns shown and not on those of the query.
    for (const int n : {14, 13}) {
        QStringList nomi;
        for (int i = 1; i <= n; ++i)
            nomi << QStringLiteral("c%1").arg(i);
        auto f = Griglia(nomi);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->ColonneCondividonoLarghezza(), n == 13);
        // The window is never shown here: the resize mode and the sizes are already set once it is
        // built.
        TFinestraDBGrid finestra(*f);
        const QHeaderView* h = finestra.TableView->horizontalHeader();
        EXPECT_EQ(h->count(), n);
        EXPECT_EQ(h->sectionResizeMode(0), n == 14 ? QHeaderView::Interactive : QHeaderView::Stretch);
        if (n == 14) {
            // No width was passed, so the column takes 20 characters of the average width in the
            // table's font.
            EXPECT_EQ(h->sectionSize(0), 20 * finestra.TableView->fontMetrics().averageCharWidth());
        }
    }
}

// A column of its own width narrower than its texts shows them whole once the window shows.
TEST_P(TestGriglia, UnaColonnaDellaSuaLarghezzaMostraITestiInteri) {
    QStringList colonne;
    for (int i = 1; i <= 14; ++i)
        colonne << QStringLiteral("cogn_rag_s as c%1").arg(i);
    ASSERT_TRUE(Apri(QStringLiteral("select ") + colonne.join(u',') + QStringLiteral(" from elenco_test")));
    // Two characters are far too few for "50%_SCONTO". Fourteen columns are needed, because with
    // 13 they would share the grid's width and keep none of their own.
    auto f = Griglia({}, {}, QList<int>(14, 2));
    ASSERT_TRUE(f);
    ASSERT_FALSE(f->ColonneCondividonoLarghezza());
    TFinestraDBGrid finestra(*f);
    finestra.show();
    EXPECT_EQ(ColonneTagliate(*finestra.TableView), QStringList());
}

TEST_P(TestGriglia, SenzaRigheNessunaFinestra) {
    ASSERT_TRUE(Apri(QStringLiteral("select * from elenco_test where key1 = \"nessuno\"")));
    // The first call shows the standard message, the second the text given as its last argument.
    EXPECT_FALSE(ViewDBGridFormDefWidth(Query, {}, {}, {}, {}, {}, -1));
    EXPECT_FALSE(ViewDBGridFormDefWidth(Query, {}, {}, {}, {}, {}, -1, QStringLiteral("Nessun dichiarante")));
    EXPECT_EQ(TestiDialoghi(), QStringList({"Tabella vuota", "Nessun dichiarante"}));
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    // Unlike an empty table, a null dataset and a query already closed are refused without a word:
    // the messages stay at two.
    EXPECT_FALSE(CreateDBGridForm(nullptr, {}, {}, {}, {}, {}, {}, -1));
    ChiudiQuery(Query);
    EXPECT_FALSE(ViewDBGridForm(Query, {}, {}, {}, {}, {}, {}, -1));
    EXPECT_EQ(TestiDialoghi().size(), 2);
}

TEST_P(TestGriglia, FiltriDiStatoInOrdineUnitiDaOr) {
    ASSERT_TRUE(Apri());
    auto f = Griglia();
    f->ElaboraRicerca(QStringLiteral("Cognome o denominazione"), QStringLiteral("ROS"));
    EXPECT_EQ(Query->RecordCount(), 1);
    // S is ticked before G, yet the filter names G first: the order is that of the boxes, not of
    // the clicks. The marks give AAA01 and AAA03 for G, AAA02 and AAA03 for S, so three rows
    // together. The search for ROSSI is dropped, or only one would be left.
    f->SpuntaCasellaStato(u'S', true);
    f->SpuntaCasellaStato(u'G', true);
    EXPECT_EQ(f->FiltroStato(), QStringLiteral("G__ = 'X' or S__ = 'X'"));
    EXPECT_EQ(Query->Filter(), f->FiltroStato());
    EXPECT_TRUE(f->TestoRicerca().isEmpty());
    EXPECT_EQ(Query->RecordCount(), 3);
    EXPECT_EQ(f->TestoContatore(), QStringLiteral(" Totale elementi: 3"));
    f->SpuntaCasellaStato(u'G', false);
    EXPECT_EQ(Query->RecordCount(), 2);
    // A search replaces the status filter and clears the boxes.
    f->ElaboraRicerca(QStringLiteral("Nome"), QStringLiteral("mar"));
    EXPECT_EQ(Query->RecordCount(), 1);
    EXPECT_FALSE(f->CaselleStato()[1].Spuntata);
    // The box was already cleared by the search, but unticking it still rebuilds the filter from
    // the boxes: none is ticked, so the search goes too and all four rows return.
    f->SpuntaCasellaStato(u'S', false);
    EXPECT_FALSE(Query->Filtered());
    EXPECT_EQ(Query->RecordCount(), 4);
}

TEST_P(TestGriglia, IlTestoCercatoEUnLetterale) {
    ASSERT_TRUE(Apri());
    auto f = Griglia();
    // The text must begin the column's value, whatever its case. So "D" finds D'ANGELO and DANTE,
    // while "%" finds nothing, although AAA04 contains one: as a pattern it would have matched
    // every row. An empty text or a caption that is no column's leaves the rows unfiltered.
    struct TCaso {
        const char* Colonna;
        QString Testo;
        QStringList Trovati;
    } casi[] = {
        {"Cognome o denominazione", QStringLiteral("D'AN"), {"AAA01"}},
        {"COGNOME O DENOMINAZIONE", QStringLiteral("d'an"), {"AAA01"}},
        {"Cognome o denominazione", QStringLiteral("D"), {"AAA01", "AAA02"}},
        {"Cognome o denominazione", QStringLiteral("%"), {}},
        {"Cognome o denominazione", QStringLiteral("50%_"), {"AAA04"}},
        {"Cognome o denominazione", QStringLiteral("_"), {}},
        {"Cognome o denominazione", QStringLiteral("' or 'a'='a"), {}},
        {"Cognome o denominazione", QString(200, u'A'), {}},
        {"Codice", QStringLiteral("aaa03"), {"AAA03"}},
        {"", QStringLiteral("ROSSI"), {"AAA01", "AAA02", "AAA03", "AAA04"}},
        {"Colonna inesistente", QStringLiteral("ROSSI"), {"AAA01", "AAA02", "AAA03", "AAA04"}},
        {"Cognome o denominazione", QString(), {"AAA01", "AAA02", "AAA03", "AAA04"}},
    };
    for (const TCaso& c : casi) {
        // The same grid serves every row of the table, so each search must also replace the filter
        // left by the one before, including those that found nothing.
        f->ElaboraRicerca(QString::fromUtf8(c.Colonna), c.Testo);
        QStringList trovati;
        for (Query->First(); !Query->Eof(); Query->Next())
            trovati << Corrente();
        EXPECT_EQ(trovati, c.Trovati) << c.Colonna << " " << c.Testo.toStdString();
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// A character outside the 16-bit plane is searched for like any other.
TEST_P(TestGriglia, IlTestoCercatoPuoAvereCaratteriFuoriDalPianoBase) {
    // Inserted before the query is opened, so that the dataset already holds the row when the grid
    // is built.
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("elenco_test"), {QStringLiteral("key1"), QStringLiteral("cogn_rag_s")},
                                  {QStringLiteral("AAA05"), QStringLiteral("😀XYZ")}));
    ASSERT_TRUE(Apri());
    auto f = Griglia();
    // The two faces share the first of their two UTF-16 units and differ only in the second, so
    // the last row would find AAA05 if the comparison stopped halfway through a character. "x"
    // after the face still matches "X".
    const struct {
        QString Testo;
        QStringList Trovati;
    } casi[] = {
        {QStringLiteral("😀x"), {"AAA05"}},
        {QStringLiteral("😀"), {"AAA05"}},
        {QStringLiteral("😀xyz"), {"AAA05"}},
        {QStringLiteral("😁"), {}},
    };
    for (const auto& c : casi) {
        f->ElaboraRicerca(QStringLiteral("Cognome o denominazione"), c.Testo);
        QStringList trovati;
        for (Query->First(); !Query->Eof(); Query->Next())
            trovati << Corrente();
        EXPECT_EQ(trovati, c.Trovati) << c.Testo.toStdString();
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestGriglia, IlFiltroDelChiamanteTornaConLaRigaScelta) {
    ASSERT_TRUE(Apri());
    // Keeps D'ANGELO, DANTE and AAA04, three rows. A dataset that arrives already filtered also
    // loses the search bar, as the check below shows; the status boxes still work.
    Query->SetFilter(QStringLiteral("cogn_rag_s like 'D%' or key1 = 'AAA04'"));
    Query->SetFiltered(true);
    const QString filtro = Query->Filter();
    auto f = Griglia();
    EXPECT_FALSE(f->BarRicercaVisibile);
    f->SpuntaCasellaStato(u'S', true);
    // The status filter works inside the caller's rows: ROSSI stays out.
    ASSERT_EQ(Query->RecordCount(), 1);
    EXPECT_EQ(Corrente(), QStringLiteral("AAA02"));
    // No window is involved here, so the test calls the closing step itself. It puts back the
    // caller's filter, which must not move the dataset from the row chosen.
    f->FormClose();
    EXPECT_EQ(Query->Filter(), filtro);
    EXPECT_TRUE(Query->Filtered());
    EXPECT_EQ(Query->RecordCount(), 3);
    EXPECT_EQ(Corrente(), QStringLiteral("AAA02"));

    // A dataset that was not filtered gets no filter back, and stays on the row chosen.
    ASSERT_TRUE(Apri());
    f = Griglia();
    EXPECT_TRUE(f->BarRicercaVisibile);
    f->ElaboraRicerca(QStringLiteral("Nome"), QStringLiteral("MAR"));
    f->FormClose();
    EXPECT_FALSE(Query->Filtered());
    EXPECT_EQ(Query->RecordCount(), 4);
    EXPECT_EQ(Corrente(), QStringLiteral("AAA03"));
    // The search ignores case through an option of the dataset, which must not stay on for the
    // caller.
    EXPECT_FALSE(Query->FiltroIgnoraMaiuscole());
}

TEST_P(TestGriglia, LaChiaveTroppoLungaVieneTagliata) {
    CreaTabelleCodici();
    ASSERT_TRUE(Apri(QStringLiteral("select * from tbgen_regioni order by key1")));
    // The spaces around the column and the value are dropped, then "02X" is cut to the two
    // characters of the code and finds "02".
    LocateValue(Query, QStringLiteral(" key1 "), QStringLiteral(" 02X "));
    EXPECT_EQ(Corrente(), QStringLiteral("02"));
    Query->First();
    // Back on the first row, an unknown column and a blank value must both leave the dataset where
    // it is, without a message.
    LocateValue(Query, QStringLiteral("campo_inesistente"), QStringLiteral("02"));
    LocateValue(Query, QStringLiteral("key1"), QStringLiteral("  "));
    EXPECT_EQ(Corrente(), QStringLiteral("01"));
    // Opening a grid with a column and a value makes the same search, and the column's name may be
    // in capitals.
    auto f = CreateDBGridForm(Query, {}, {}, {}, {}, QStringLiteral("KEY1"), QStringLiteral("02"), -1);
    EXPECT_EQ(Corrente(), QStringLiteral("02"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestGriglia, LaFinestraMostraERestituisceLaRigaScelta) {
    ASSERT_TRUE(Apri());
    // The queued function stands in for the user: it receives the dialog when it would be run, and
    // what it returns is the dialog's result. A window with nothing queued counts as cancelled,
    // which the last call of this test relies on.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        EXPECT_EQ(f.objectName(), QStringLiteral("DBGridForm"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Elenco"));
        EXPECT_EQ(f.LabelElementi->text(), QStringLiteral(" Totale elementi: 4"));
        // Asks whether the bar would be seen if the window were, which gives an answer even while
        // the window itself is not on screen.
        EXPECT_FALSE(f.BarAnagUnica->isVisibleTo(&f));
        EXPECT_TRUE(f.BarFiltro->isVisibleTo(&f));
        EXPECT_FALSE(f.LabelHeader->isVisibleTo(&f));
        // Typing filters and counts; a status box clears the text.
        f.EditColonna->setCurrentIndex(1);
        f.EditTesto->setText(QStringLiteral("d"));
        EXPECT_EQ(f.LabelElementi->text(), QStringLiteral(" Totale elementi: 2"));
        // The first box is G: AAA01 and AAA03 remain, two rows as before but not the same two.
        f.CaselleStato[0]->setChecked(true);
        EXPECT_TRUE(f.EditTesto->text().isEmpty());
        EXPECT_EQ(f.TableView->model()->rowCount(), 2);
        // All four rows must be back before a row is picked by number: only then is index 2 AAA03.
        f.CaselleStato[0]->setChecked(false);
        // Enter on a row chooses it.
        f.TableView->setCurrentIndex(f.TableView->model()->index(2, 0));
        QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(f.TableView, &invio);
        return f.result();
    });
    // Opens on AAA02, so the AAA03 read below is the row picked in the window and not the starting
    // one.
    EXPECT_TRUE(ViewDBGridFormDefWidth(Query, {}, {}, QStringLiteral("Elenco"), QStringLiteral("key1"),
                                       QStringLiteral("AAA02"), -1));
    EXPECT_EQ(Corrente(), QStringLiteral("AAA03"));
    EXPECT_FALSE(Query->Filtered());

    // OK while the search shows no row chooses nothing.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        f.EditColonna->setCurrentIndex(1);
        f.EditTesto->setText(QStringLiteral("nessuno"));
        // OK is pressed with no row to give back, so the call must return false although the user
        // did confirm.
        f.ButtonOk->click();
        return f.result();
    });
    EXPECT_FALSE(ViewDBGridFormDefWidth(Query, {}, {}, {}, {}, {}, -1));

    // Annulla leaves the dataset on the row the grid stood on.
    EXPECT_FALSE(ViewDBGridFormDefWidth(Query, {}, {}, {}, QStringLiteral("key1"), QStringLiteral("AAA04"), -1));
    EXPECT_EQ(Corrente(), QStringLiteral("AAA04"));
}

TEST_P(TestGriglia, RaggruppamentoEOrdinamento) {
    ASSERT_TRUE(Apri());
    // The last argument names the column to group by, the fourth of the query, hence index 3.
    auto f = CreateDBGridForm(Query, {}, {}, {}, {}, {}, {}, -1, {}, QStringLiteral("g__"));
    ASSERT_EQ(f->ColonnaGruppo(), 3);
    TFinestraDBGrid finestra(*f);
    TModelloDataSet* m = finestra.TableView->Modello();
    // Two groups ("" and "X"), each opened by its own row.
    ASSERT_EQ(m->rowCount(), 6);
    EXPECT_TRUE(m->RigaDiGruppo(0));
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("G: "));
    EXPECT_EQ(m->data(m->index(3, 0)).toString(), QStringLiteral("G: X"));
    EXPECT_EQ(m->data(m->index(4, 0)).toString(), QStringLiteral("AAA01"));
    // A group row is never chosen.
    finestra.TableView->setCurrentIndex(m->index(3, 0));
    // Picking the heading leaves the dataset on AAA01, where it stood.
    EXPECT_EQ(Query->RecNo(), 1);
    // The first click sorts by surname upwards, the second reverses it. The sorting stays within
    // the groups: ROSSI and D'ANGELO change places at rows 4 and 5, under the same heading.
    finestra.TableView->horizontalHeader()->sectionClicked(1);
    finestra.TableView->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(m->data(m->index(4, 1)).toString(), QStringLiteral("ROSSI"));
    EXPECT_EQ(m->data(m->index(5, 1)).toString(), QStringLiteral("D'ANGELO"));
    // After sorting, a row's place no longer follows the record number: row 5 must lead back to
    // AAA01, the first record.
    finestra.TableView->setCurrentIndex(m->index(5, 1));
    EXPECT_EQ(Corrente(), QStringLiteral("AAA01"));
}

TEST_P(TestGriglia, PerSQLRestituisceLaChiaveEOffreNuovaSoloSullAnagrafica) {
    const QString sql = QStringLiteral("select key1, cogn_rag_s from elenco_test order by key1");
    bool nuovaVisibile = true;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        nuovaVisibile = f.BarAnagUnica->isVisibleTo(&f);
        // Moves to ROSSI through the form, without the table view; the value is found although
        // written in small letters.
        f.Form().LocateValue(QStringLiteral("cogn_rag_s"), QStringLiteral("rossi"));
        return int(QDialog::Accepted);
    });
    // Starts with an old value to show that a confirmed choice overwrites it; the cancelled call
    // below must leave it invalid rather than keep the earlier key.
    QVariant scelta = QStringLiteral("vecchio");
    EXPECT_TRUE(ViewDBGridFormBySQLDefWidth(sql, {}, {}, {}, {}, {}, -1, QStringLiteral("key1"), scelta));
    EXPECT_EQ(scelta.toString(), QStringLiteral("AAA03"));
    EXPECT_FALSE(nuovaVisibile);
    // The function opens the query itself, so it must also close it: none is left on the
    // connection.
    EXPECT_EQ(UniDB->NumeroElementi(), 0);

    EXPECT_FALSE(ViewDBGridFormBySQLDefWidth(sql, {}, {}, {}, {}, {}, -1, QStringLiteral("key1"), scelta));
    EXPECT_FALSE(scelta.isValid());

    // "Nuova": the registry mask opens on no taxpayer; its code is the answer.
    PrgConf.CurrDich.CodFiscEsteso = QStringLiteral("AAA01_2");
    // A starting value that cannot be the answer: finding it empty proves that the mask was
    // opened, and with no taxpayer set.
    QString durante = QStringLiteral("?");
    // Takes the place of the registry mask: it notes the current taxpayer while it is open and
    // leaves the new code where the grid looks for it.
    ServiziEsterni().ApriMaskAnagraficaUnica = [&] {
        durante = PrgConf.CurrDich.CodFiscEsteso;
        PrgConf.LastCodFiscMaskForm = QStringLiteral("NUOVO0000000001");
        return true;
    };
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        nuovaVisibile = f.BarAnagUnica->isVisibleTo(&f);
        f.ButtonNuovaAU->click();
        return f.result();
    });
    // The same call as before but with 0 in place of -1, which is what makes the registry bar
    // appear. The taxpayer emptied for the mask must be back afterwards.
    EXPECT_TRUE(ViewDBGridFormBySQLDefWidth(sql, {}, {}, {}, {}, {}, 0, QStringLiteral("key1"), scelta));
    EXPECT_TRUE(nuovaVisibile);
    EXPECT_EQ(durante, QString());
    EXPECT_EQ(scelta.toString(), QStringLiteral("NUOVO0000000001"));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, QStringLiteral("AAA01_2"));

    // With another grid open the registry bar stays hidden.
    QWidget altra;
    altra.setObjectName(QStringLiteral("DBGridForm"));
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        nuovaVisibile = dynamic_cast<TFinestraDBGrid&>(d).BarAnagUnica->isVisibleTo(&d);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ViewDBGridFormBySQLDefWidth(sql, {}, {}, {}, {}, {}, 0, QStringLiteral("key1"), scelta));
    EXPECT_FALSE(nuovaVisibile);
    // The current taxpayer belongs to the shared configuration and would otherwise carry over to
    // the next tests.
    PrgConf.CurrDich = {};
}

TEST_P(TestGriglia, UnSQLCheFallisceDiceIlPercheENonMostraNulla) {
    QVariant scelta;
    EXPECT_FALSE(ViewDBGridFormBySQLDefWidth(QStringLiteral("select * from tabella_inesistente"), {}, {}, {}, {},
                                             {}, -1, QStringLiteral("key1"), scelta));
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    // A query that failed to open must not stay registered on the connection either.
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
}

TEST_P(TestGriglia, RicercaTestoSuUnaColonna) {
    ASSERT_TRUE(Apri());
    // "&Su" from the first row ends at once.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TFindDBForm&>(d);
        EXPECT_EQ(f.GroupBoxCampo->title(), QStringLiteral("Ricerca testo sul campo: Cognome"));
        f.EditFind->setText(QStringLiteral("a"));
        f.Su->setChecked(true);
        f.ButtonTrova->click();
        return int(QDialog::Rejected);
    });
    // Starts from the last row to show that opening the search moves to the first: only from there
    // has a search upwards nothing to look at, and the record number stays 1.
    Query->Last();
    ViewFindDBForm(Query, QStringLiteral("cogn_rag_s"), QStringLiteral("Cognome"));
    EXPECT_EQ(TestiDialoghi(), QStringList({"Ricerca terminata"}));
    EXPECT_EQ(Query->RecNo(), 1);

    // The search never looks at the row it starts from: "ANG" downwards from row 1 finds nothing,
    // although that row is D'ANGELO, while upwards from row 4 it reaches it. crUguale wants the
    // whole text, so "ross" fails where "rossi" succeeds, and "%" is an ordinary character.
    struct TCaso {
        TCriterioRicerca Criterio;
        const char* Testo;
        bool Giu;
        int Da;
        const char* Trovato; // nullptr: "Ricerca terminata", back on Da
    } casi[] = {
        {crContiene, "ANG", true, 1, nullptr},  {crContiene, "ang", true, 2, nullptr},
        {crContiene, "ANG", false, 4, "AAA01"}, {crUguale, "rossi", true, 1, "AAA03"},
        {crUguale, "ross", true, 1, nullptr},   {crIniziaPer, "DAN", true, 1, "AAA02"},
        {crFiniscePer, "SCONTO", true, 1, "AAA04"}, {crContiene, "%", true, 1, "AAA04"},
    };
    for (const TCaso& c : casi) {
        RisponditoreTest().Azzera();
        Query->SetRecNo(c.Da);
        const bool trovato = TrovaSuccessivo(Query, QStringLiteral("cogn_rag_s"), QString::fromUtf8(c.Testo),
                                             c.Criterio, c.Giu);
        EXPECT_EQ(trovato, c.Trovato != nullptr) << c.Testo;
        if (c.Trovato)
            EXPECT_EQ(Corrente(), QString::fromUtf8(c.Trovato)) << c.Testo;
        else
            EXPECT_EQ(Query->RecNo(), c.Da) << c.Testo;
        // A failed search gives exactly one message, a successful one none.
        EXPECT_EQ(RisponditoreTest().Dialoghi().size(), c.Trovato ? 0u : 1u) << c.Testo;
    }
}

TEST_P(TestGriglia, CercaDallaGrigliaSullaColonnaCorrente) {
    // The search opens on the first row and looks from the next one down.
    ASSERT_TRUE(Apri(QStringLiteral("select * from elenco_test order by cogn_rag_s desc")));
    auto f = Griglia();
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& c = dynamic_cast<TFindDBForm&>(d);
        c.EditFind->setText(QStringLiteral("ANG"));
        c.Criterio[crContiene]->setChecked(true);
        EXPECT_TRUE(c.Trova());
        return int(QDialog::Rejected);
    });
    TFinestraDBGrid finestra(*f);
    // The cell's column decides where the search looks, here the surname. In descending order the
    // rows are ROSSI, DANTE, D'ANGELO, so the match is at index 2, and the table's current row
    // must follow the dataset there.
    finestra.TableView->setCurrentIndex(finestra.TableView->model()->index(1, 1));
    finestra.ButtonCerca->click();
    EXPECT_EQ(Corrente(), QStringLiteral("AAA01"));
    EXPECT_EQ(finestra.TableView->currentIndex().row(), 2);
}

TEST_P(TestGriglia, EsportazioneXML) {
    ASSERT_TRUE(Apri());
    auto f = Griglia();
    // The export goes through all the rows and must come back to this one; starting from the first
    // would not tell whether it does.
    Query->SetRecNo(3);
    // Given without an extension, to check that ".xml" is added to the file and to the name in the
    // question.
    const QString nome = Cartella.Percorso(QStringLiteral("elenco"));
    RisponditoreTest().AccodaFile(nome);
    RisponditoreTest().AccodaRisultato(101); // "No": not opened
    f->EsportaInXML();
    EXPECT_TRUE(QFileInfo::exists(nome + QStringLiteral(".xml")));
    EXPECT_EQ(TestiDialoghi(), QStringList({QStringLiteral("Vuoi aprire il file: ") + nome + QStringLiteral(".xml")}));
    QFile xml(nome + QStringLiteral(".xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().contains("D'ANGELO"));
    EXPECT_EQ(Corrente(), QStringLiteral("AAA03"));

    // A folder that cannot be written (a file stands where it should be): the reason, and no file.
    RisponditoreTest().Azzera();
    const QString file = Cartella.Percorso(QStringLiteral("non_cartella"));
    // Creates the empty file; the temporary object closes it at the end of the statement. The path
    // chosen next treats it as a folder, so writing fails on any system.
    QFile(file).open(QIODevice::WriteOnly);
    RisponditoreTest().AccodaFile(file + QStringLiteral("/esporta.xml"));
    f->EsportaInXML();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("EsportaInXML"))) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Impossibile scrivere nella cartella"))) << MessaggiMostrati();
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("/esporta.xml")));
    EXPECT_EQ(Corrente(), QStringLiteral("AAA03"));

    // No file chosen: nothing.
    RisponditoreTest().Azzera();
    f->EsportaInXML();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// The "Excel" button writes what the grid shows as the workbook computes with it: amounts as
// numbers in the amount format, dates as dates, texts as texts; on both engines.
TEST_P(TestGriglia, EsportazioneExcelConNumeriEDate) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table importi_test (key1 varchar(16), importo numeric(15,2), "
                                         "nascita date)")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into importi_test values (\"AAA01\", 6500.5, \"1975-03-10\")")));
    ASSERT_TRUE(Apri(QStringLiteral("select * from importi_test")));
    const QString nome = Cartella.Percorso(QStringLiteral("importi.xlsx"));
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TFinestraDBGrid&>(d);
        // The file name and the answer are queued before the click, because the export asks for
        // both while the click is still being handled.
        RisponditoreTest().AccodaFile(nome);
        RisponditoreTest().AccodaRisultato(101); // "No": not opened
        f.EsportaExcel->click();
        return int(QDialog::Rejected);
    });
    ViewDBGridFormDefWidth(Query, {}, {}, QStringLiteral("Elenco"), {}, {}, -1, {}, {}, true);
    // An .xlsx file is a zip archive: the cells, the styles and the texts are read from separate
    // parts of it.
    const QByteArray foglio = VoceZip(nome, "xl/worksheets/sheet1.xml");
    const QByteArray stili = VoceZip(nome, "xl/styles.xml");
    ASSERT_FALSE(foglio.isEmpty()) << MessaggiMostrati();
    // B2 and C2 are numbers, not shared strings, each with a style of its own.
    static const QRegularExpression Importo(QStringLiteral("<c r=\"B2\" s=\"(\\d+)\"><v>6500.5</v></c>"));
    // A workbook stores a date as a count of days: 1 January 1970 is 25569, and 10 March 1975
    // comes 1894 days later, which makes 27463. Only its style makes it look like a date.
    static const QRegularExpression Data(QStringLiteral("<c r=\"C2\" s=\"(\\d+)\"><v>27463</v></c>"));
    EXPECT_TRUE(Importo.match(QString::fromUtf8(foglio)).hasMatch()) << foglio.toStdString();
    EXPECT_TRUE(Data.match(QString::fromUtf8(foglio)).hasMatch()) << foglio.toStdString();
    EXPECT_TRUE(stili.contains("formatCode=\"#,##0.00\"")) << stili.toStdString();
    EXPECT_TRUE(stili.contains("formatCode=\"dd/mm/yyyy\"")) << stili.toStdString();
    // The key goes to the table of shared texts, so it stays text in the workbook.
    EXPECT_TRUE(VoceZip(nome, "xl/sharedStrings.xml").contains("AAA01"));
}

TEST(TestGridExportForm, OpzioniDiEsportazione) {
    bool espandi = false, tutto = false;
    // No window is queued, so the dialog is cancelled: the answer is false, but both options have
    // already been set to their default, true, from the false they started with.
    EXPECT_FALSE(GetOpzioniEsportaGriglia(espandi, tutto));
    EXPECT_TRUE(espandi);
    EXPECT_TRUE(tutto);
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TGridExportForm&>(d);
        // "No" turns off the expansion and SoloSelezionato the export of everything; both values
        // reach the caller only through ButtonContinua.
        f.No->setChecked(true);
        f.SoloSelezionato->setChecked(true);
        f.ButtonContinua->click();
        return f.result();
    });
    EXPECT_TRUE(GetOpzioniEsportaGriglia(espandi, tutto));
    EXPECT_FALSE(espandi);
    EXPECT_FALSE(tutto);
}

} // namespace
