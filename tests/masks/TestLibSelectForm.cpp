// The multi-select grid on both engines: the copy and its columns, the preselection, the ticks and
// the status bar, the search that unticks, and what the caller gets back; the window offscreen.

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibFinestraSelect.h"
#include "masks/LibSelectForm.h"
#include "tests/support/MaschereTest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Fixture for the multi-select grid over a table of fourteen columns and five rows, more columns
// than the grid shows by default. Query belongs to the fixture and each form works on a copy of
// it. The rows are ordered by code, so the positions in Spunte stand for ROSSI, RUSSO, BIANCHI,
// ROMANO and VERDI in that order.
class TestSelezioneMultipla : public TMaschereTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TMaschereTest::Prepara());
        QList<std::pair<QString, int>> colonne{{QStringLiteral("codice_fiscale"), 16}, {QStringLiteral("cognome"), 30}};
        for (int i = 3; i <= 14; ++i)
            colonne.append({QStringLiteral("c%1").arg(i), 5});
        QList<QStringList> righe;
        for (const char* cognome : {"ROSSI", "RUSSO", "BIANCHI", "ROMANO", "VERDI"}) {
            // The size is read before the row is added, so ROSSI gets CF1 and VERDI gets CF5.
            QStringList r{QStringLiteral("CF%1").arg(righe.size() + 1), QString::fromUtf8(cognome)};
            for (int i = 3; i <= 14; ++i)
                r << QString::number(i);
            righe << r;
        }
        CreaTabellaTesto(QStringLiteral("selezione_test"), colonne, righe);
        Query = EseguiQuery(QStringLiteral("select * from selezione_test order by codice_fiscale"));
        ASSERT_NE(Query, nullptr);
        // Taken with Query already open. A later count equal to this one shows that a form left
        // nothing of its own behind.
        Elementi = UniDB->NumeroElementi();
    }
    void Riordina() override {
        ChiudiQuery(Query);
        TMaschereTest::Riordina();
    }

    // The ticks of every row of the copy, whatever it shows.
    static QList<bool> Spunte(TVirtualTable* VT) {
        // A filter would hide rows from the scan, so it is switched off and then restored with its
        // text and state. The current row is not restored: callers that depend on it must position
        // the table again.
        const QString filtro = VT->Filter();
        const bool filtrato = VT->Filtered();
        VT->SetFiltered(false);
        QList<bool> s;
        for (VT->First(); !VT->Eof(); VT->Next())
            s << VT->FieldByName(QLatin1String(CampoSelezione))->AsBoolean();
        VT->SetFilter(filtro);
        VT->SetFiltered(filtrato);
        return s;
    }

    TUniQuery* Query = nullptr;
    int Elementi = 0;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestSelezioneMultipla);

TEST_P(TestSelezioneMultipla, ColonneMostrate) {
    TSelectForm f(Query);
    // The entry is matched to its field whatever the case, and its underscore becomes a space in
    // the heading. A field with no entry, such as cognome, keeps its own name.
    f.ColumnText = {QStringLiteral("Codice_fiscale")};
    ASSERT_TRUE(f.LoadDataSet());
    // The tick column and ten of the fourteen fields. With ShowAllFields below the count is 1 + 14
    // = 15.
    EXPECT_EQ(f.Colonne().size(), 11);
    EXPECT_EQ(Intestazioni(f.Colonne()).mid(0, 4), QStringList({"Selezione", "Codice fiscale", "cognome", "c3"}));
    EXPECT_TRUE(f.Colonne()[0].Selezione);
    EXPECT_EQ(f.Colonne()[0].Pixel, 80);
    EXPECT_EQ(f.Colonne()[1].Pixel, 120);
    EXPECT_TRUE(f.ColonneCondividonoLarghezza());
    EXPECT_EQ(f.StatusBar(), QStringList({"Totale: 5", "Selezionati: 0", "Non selezionati: 5"}));

    TSelectForm tutte(Query);
    tutte.ShowAllFields = true;
    tutte.CaptionSelezione = QStringLiteral("Esporta");
    tutte.LocateKeyField = QStringLiteral("cognome");
    // The lower-case value finds VERDI, so the grid opens on CF5 instead of the first row.
    tutte.LocateKeyValue = QStringLiteral("verdi");
    ASSERT_TRUE(tutte.LoadDataSet());
    EXPECT_EQ(tutte.Colonne().size(), 15);
    EXPECT_EQ(tutte.Colonne()[0].Caption, QStringLiteral("Esporta"));
    EXPECT_FALSE(tutte.ColonneCondividonoLarghezza());
    EXPECT_EQ(tutte.VT->FieldByName(QStringLiteral("codice_fiscale"))->AsString(), QStringLiteral("CF5"));
    // The caller's dataset is never changed.
    EXPECT_EQ(Query->FieldCount(), 14);
    EXPECT_EQ(Query->RecordCount(), 5);
}

TEST_P(TestSelezioneMultipla, PreselezioneESpunte) {
    // Preselection goes by row position and its length need not match: with three entries for five
    // rows the last two stay unticked, with seven the two extra are ignored.
    struct TCaso {
        QList<bool> Preselezione;
        QList<bool> Atteso;
    } casi[] = {
        {{true, false, true}, {true, false, true, false, false}},
        {{true, true, true, true, true, true, true}, {true, true, true, true, true}},
        {{}, {false, false, false, false, false}},
    };
    for (const TCaso& c : casi) {
        TSelectForm f(Query);
        f.Preselected = c.Preselezione;
        ASSERT_TRUE(f.LoadDataSet());
        EXPECT_EQ(Spunte(f.VT), c.Atteso);
    }
    TSelectForm f(Query);
    ASSERT_TRUE(f.LoadDataSet());
    f.ImpostaSelezione(2, true);
    f.ImpostaSelezione(4, true);
    EXPECT_EQ(f.StatusBar(), QStringList({"Totale: 5", "Selezionati: 2", "Non selezionati: 3"}));
    f.SelDeselTutti(true);
    EXPECT_EQ(f.StatusBar()[1], QStringLiteral("Selezionati: 5"));
    f.SelDeselTutti(false);
    EXPECT_EQ(f.StatusBar()[2], QStringLiteral("Non selezionati: 5"));
}

TEST_P(TestSelezioneMultipla, LaRicercaTogliLeSpunteESelezionaSoloCioCheMostra) {
    TSelectForm f(Query);
    f.Preselected = {true, true, true, true, true};
    ASSERT_TRUE(f.LoadDataSet());
    // The match is on the start of the text and ignores case: "r" keeps ROSSI, RUSSO and ROMANO,
    // but not VERDI, which only contains it.
    f.ElaboraRicerca(QStringLiteral("cognome"), QStringLiteral("r"));
    // The five rows shown before the text were unticked; three match.
    EXPECT_EQ(Spunte(f.VT), QList<bool>({false, false, false, false, false}));
    EXPECT_EQ(f.StatusBar(), QStringList({"Totale: 3", "Selezionati: 0", "Non selezionati: 3"}));
    // Ticks only the rows that the search shows, which are positions 1, 2 and 4 of the copy.
    f.SelDeselTutti(true);
    EXPECT_EQ(Spunte(f.VT), QList<bool>({true, true, false, true, false}));
    // The rows on show are unticked before the new text applies, so RUSSO loses its tick although
    // "ro" then hides it.
    f.ElaboraRicerca(QStringLiteral("cognome"), QStringLiteral("ro"));
    EXPECT_EQ(Spunte(f.VT), QList<bool>({false, false, false, false, false}));
    // Row numbers start from 1 and count the rows on show. With ROSSI and ROMANO left, row 2 is
    // ROMANO, the fourth of the copy.
    f.ImpostaSelezione(2, true);
    EXPECT_EQ(Spunte(f.VT), QList<bool>({false, false, false, true, false}));
    // Hostile texts are literals; no column chosen shows every row.
    for (const QString& t : {QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QString(200, u'x')}) {
        // As wildcards, "%" would match all five names and "_" any one character. The last text is
        // 200 characters long against a column of 30.
        f.ElaboraRicerca(QStringLiteral("cognome"), t);
        EXPECT_EQ(f.VT->RecordCount(), 0) << t.toStdString();
    }
    f.ElaboraRicerca(QString(), QStringLiteral("ro"));
    EXPECT_EQ(f.VT->RecordCount(), 5);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestSelezioneMultipla, LaRicercaTrovaCaratteriFuoriDalPianoBase) {
    // The open query does not serve for the added row, so it is closed and run again. The new one
    // goes back in Query for Riordina to close.
    ChiudiQuery(Query);
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("selezione_test"), {QStringLiteral("codice_fiscale"), QStringLiteral("cognome")},
                                  {QStringLiteral("CF6"), QStringLiteral("😀XYZ")}));
    Query = EseguiQuery(QStringLiteral("select * from selezione_test order by codice_fiscale"));
    ASSERT_NE(Query, nullptr);
    TSelectForm f(Query);
    ASSERT_TRUE(f.LoadDataSet());
    // The emoji takes two UTF-16 units but is one character, so a prefix length counted in the
    // wrong unit would miss the row.
    f.ElaboraRicerca(QStringLiteral("cognome"), QStringLiteral("😀x"));
    ASSERT_EQ(f.VT->RecordCount(), 1);
    f.VT->First();
    EXPECT_EQ(f.VT->FieldByName(QStringLiteral("codice_fiscale"))->AsString(), QStringLiteral("CF6"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestSelezioneMultipla, ConfermaConsegnaLaCopiaAnnullaNonLasciaNulla) {
    // Queued before the window opens, because ViewSelectForm returns only when the dialog has
    // ended. The handler plays the user and hands back the result set by the button.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        // A cast to a reference throws if another kind of window opens, so the test cannot go on
        // with the wrong one.
        auto& f = dynamic_cast<TFinestraSelect&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Scelta"));
        EXPECT_TRUE(f.GroupBoxHeader->isVisibleTo(&f));
        EXPECT_EQ(f.LabelSubHeader->text(), QStringLiteral("Sotto"));
        EXPECT_EQ(f.Grid->model()->columnCount(), 11);
        // A tick in the grid counts at once.
        QAbstractItemModel* m = f.Grid->model();
        // The first row is already ticked by the {true} passed below, so ticking the second makes
        // two.
        m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        EXPECT_EQ(f.StatusBar[1]->text(), QStringLiteral("Selezionati: 2"));
        EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Entry 1 is cognome: "R" leaves three rows, while no code starts with it. Setting the
        // text is enough to run the search.
        f.EditColonna->setCurrentIndex(1);
        f.EditTesto->setText(QStringLiteral("R"));
        EXPECT_EQ(f.StatusBar[0]->text(), QStringLiteral("Totale: 3"));
        f.ButtonSelezionaTutti->click();
        f.ButtonConferma->click();
        return f.result();
    });
    // On confirm the caller gets the copy itself and must release it with UnlockTabella. Only then
    // does the element count return to its starting value.
    TVirtualTable* vt = ViewSelectForm(QStringLiteral("Scelta"), {}, {}, {}, Query, {true}, false,
                                       QStringLiteral("Sotto"));
    ASSERT_NE(vt, nullptr);
    // The copy keeps the search that was on.
    EXPECT_EQ(vt->RecordCount(), 3);
    EXPECT_EQ(Spunte(vt), QList<bool>({true, true, false, true, false}));
    UnlockTabella(vt);
    EXPECT_EQ(UniDB->NumeroElementi(), Elementi);

    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TFinestraSelect&>(d);
        EXPECT_FALSE(f.GroupBoxHeader->isVisibleTo(&f));
        // With no title given, the window takes that of the application.
        EXPECT_EQ(f.windowTitle(), PrgConf.AppInfo.Titolo);
        // Everything is ticked before cancelling, to show that ticks alone hand nothing back: the
        // result is null and the copy is already released.
        f.ButtonSelezionaTutti->click();
        f.ButtonAnnulla->click();
        return f.result();
    });
    EXPECT_EQ(ViewSelectForm({}, {}, {}, {}, Query, {}, false), nullptr);
    EXPECT_EQ(UniDB->NumeroElementi(), Elementi);
    // No handler is queued for this third window, and the outcome is the same as for a cancel.
    EXPECT_EQ(ViewSelectForm({}, {}, {}, {}, Query, {}, false), nullptr); // closed otherwise
    EXPECT_EQ(UniDB->NumeroElementi(), Elementi);
}

} // namespace
