// The table maintenance window on both engines: the list and its filters, the access condition,
// and each kind of command (questions, completion messages, XML and dBASE imports and exports,
// the structure and its workbook, tables from definitions) with the grids scripted.

#include "database/amministrazione/LibListEditDBGridForm.h"
#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/backup/LibXMLTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibLoginForm.h"
#include "framework/LibUtilsFile.h"
#include "platform/Zip.h"
#include "tests/support/DbfTest.h"
#include "tests/support/ModelloTest.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// The buttons of the questions, as the answerer numbers them: the first, the second.
constexpr int Primo = 100;
constexpr int Secondo = 101;
// The answer to a message that only informs, where there is nothing to choose.
constexpr int Ok = 1;

// Builds the text of a message from its lines. An empty element gives a blank line: {"a", "", "b"}
// becomes "a\r\n\r\nb".
QString Righe(const QStringList& r) {
    return r.join(QStringLiteral("\r\n"));
}

// Lower case makes the expected lists hold whether or not the engine keeps the case a table was
// created with. The order is kept, so the comparisons check the sorting as well.
QStringList Nomi(const QList<TInfoTabella>& Lista) {
    QStringList r;
    for (const TInfoTabella& t : Lista)
        r << t.Nome.toLower();
    return r;
}

// Reads column 0 of the top-level rows in the order shown, in lower case for the same comparisons
// as above.
QStringList NomiLista(const QTreeWidget* Lista) {
    QStringList r;
    for (int i = 0; i < Lista->topLevelItemCount(); ++i)
        r << Lista->topLevelItem(i)->text(0).toLower();
    return r;
}

// The column letters of a workbook's cell (1 = "A").
QString LettereColonna(int Colonna) {
    // These letters have no zero digit, hence the "- 1" before both the remainder and the
    // division. For 254: 253 % 26 = 19 gives T, 253 / 26 = 9 goes on and gives I, so "IT".
    // Likewise 255 is "IU" and 300 is "KN". Zero gives an empty string.
    QString r;
    for (; Colonna > 0; Colonna = (Colonna - 1) / 26)
        r.prepend(QChar(u'A' + (Colonna - 1) % 26));
    return r;
}

// Gives each test a table "codici" with rows A and B and replaces the selection grid with a
// function, so that commands which would wait for a user run to their end. Tests steer it through
// Spunta and read the captions it received in Selezioni.
class TestManutenzioneTabelle : public TModelloTest {
protected:
    // The base setup comes first, because the folder and the session used below are its work. A
    // failure there ends this method too, instead of going on without them.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
        // Taken after the base setup and before the first change here, so Riordina can hand the
        // base class the settings it left.
        FSalvato = PrgConf;
        PrgConf.Dirs.Documenti = Cartella.Percorso(QStringLiteral("documenti/"));
        PrgConf.OldDirs.Dati = Cartella.Percorso(QStringLiteral("dati/"));
        QDir().mkpath(PrgConf.Dirs.Documenti);
        QDir().mkpath(PrgConf.OldDirs.Dati);
        // key1 takes 10 characters. The import tests count on this: their key ABCDEFGHIJKLMNO has
        // 15, which fits the source but is refused by this table.
        Crea(QStringLiteral("codici"),
             {{QStringLiteral("key1"), tcText, 10}, {QStringLiteral("descrizione"), tcText, 30}});
        for (const char* r : {"\"A\", \"vecchia A\"", "\"B\", \"vecchia B\""})
            ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into codici (key1, descrizione) values (") +
                                  QString::fromUtf8(r) + u')'));
        // Stands in for the multi-select grid: it notes the caption and returns a copy of the rows
        // with their ticks. It captures this, so it must not outlive the fixture; Riordina puts
        // the services back.
        ServiziAmministrazione().ViewSelectForm = [this](const QString& Caption, TDataSet* DataSet) {
            Selezioni << Caption;
            return CopiaConSelezione(DataSet);
        };
    }
    // Undoes Prepara in reverse: first the services, whose function points to this object, then
    // the settings, and the base class last.
    void Riordina() override {
        RipristinaServiziAmministrazione();
        PrgConf = FSalvato;
        TModelloTest::Riordina();
    }

    // Returns void as ASSERT needs. A failure leaves this helper alone, and the test then fails at
    // its first use of the missing table.
    void Crea(const QString& Nome, const TListaCampiDef& Campi) {
        ASSERT_TRUE(UniDB->CreaTabella(Nome, Campi));
    }

    // What the multi-select grid gives back: every row, ticked when Spunta says so.
    TVirtualTable* CopiaConSelezione(TDataSet* DataSet) {
        // The ticks go on a new table, so the rows passed in are not changed.
        TVirtualTable* v = CreaTabellaVirtualeDaDataSet(DataSet, false);
        EXPECT_TRUE(
            UniDB->AggiungiCampoTabellaVirtuale(v, TDefCampo{QStringLiteral("camposelezione"), tdBooleano}));
        // Each row is opened with Edit and closed with Post around the assignment. Spunta is asked
        // about the copy at its current row, so a rule can read any of that row's columns by name.
        for (v->First(); !v->Eof(); v->Next()) {
            v->Edit();
            v->FieldByName(QStringLiteral("camposelezione"))->SetValue(Spunta(v));
            v->Post();
        }
        return v;
    }

    QString Percorso(const QString& Nome) const { return Cartella.Percorso(Nome); }

    // Ticks every row unless a test assigns another rule. It is looked up at each call, so a rule
    // assigned later applies to the next grid without installing the service again.
    std::function<bool(TDataSet*)> Spunta = [](TDataSet*) { return true; };
    // The captions the selection grid was opened with, in order.
    QStringList Selezioni;
    TPrgConf FSalvato;
};

// Checks the three filters and the search text against names that differ in one respect each: with
// or without a year, defined by the model or not, containing "imp" or not.
TEST_P(TestManutenzioneTabelle, LaListaFiltraPerProgrammaAnnoETesto) {
    ASSERT_TRUE(CaricaModello());
    // Defined by the model, in a case of its own where the engine keeps it.
    Crea(QStringLiteral("AU_2025"), {{QStringLiteral("key1"), tcText, 16}});
    Crea(QStringLiteral("log_trace"), {{QStringLiteral("key1"), tcText, 16}});
    Crea(QStringLiteral("tbl_imposte"), {{QStringLiteral("key1"), tcText, 16}});
    Crea(QStringLiteral("tbl_importi_2025"), {{QStringLiteral("key1"), tcText, 16}});
    // "codici" and the two "tbl_" tables exist as well but do not belong to the current program,
    // so they must be missing here.
    EXPECT_EQ(Nomi(CaricaListaTabelle(ftProgrammaCorrente, {}, false)),
              (QStringList{QStringLiteral("au_2025"), QStringLiteral("log_trace")}));
    // The year filter drops log_trace, which carries no year, and takes tbl_importi_2025 although
    // the program filter left it out.
    EXPECT_EQ(Nomi(CaricaListaTabelle(ftAnnoApplicazione, {}, false)),
              (QStringList{QStringLiteral("au_2025"), QStringLiteral("tbl_importi_2025")}));
    // tbl_imposte was created first, yet tbl_importi_2025 comes first: the list is sorted by name
    // and not by creation.
    EXPECT_EQ(Nomi(CaricaListaTabelle(ftTutte, QStringLiteral("imp"), false)),
              (QStringList{QStringLiteral("tbl_importi_2025"), QStringLiteral("tbl_imposte")}));
    EXPECT_TRUE(CaricaListaTabelle(ftTutte, QStringLiteral("IMP"), false).isEmpty())
        << "the text keeps its case";
    // The text narrows the chosen filter rather than replacing it: of au_2025 and log_trace one is
    // left.
    EXPECT_TRUE(CaricaListaTabelle(ftProgrammaCorrente, QStringLiteral("log"), false).size() == 1);

    const QList<TInfoTabella> Contate = CaricaListaTabelle(ftTutte, QStringLiteral("codici"), true);
    ASSERT_EQ(Contate.size(), 1);
    EXPECT_EQ(Contate[0].NumeroRecord, 2);
    EXPECT_FALSE(Contate[0].DataCreazione.isValid()) << "no engine records it";
    EXPECT_FALSE(Contate[0].DataModifica.isValid());
    // When counting is not asked for, the number is -1, which keeps "not counted" apart from an
    // empty table's 0.
    EXPECT_EQ(CaricaListaTabelle(ftTutte, QStringLiteral("codici"), false)[0].NumeroRecord, -1);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// The loading says which table it has reached while it runs, and nothing of it once done.
TEST_P(TestManutenzioneTabelle, IlCaricamentoNonLasciaLaSuaAvanzata) {
    // Makes t_avanzata_00 to t_avanzata_49, so the load has at least fifty tables to step through
    // before its progress texts are checked.
    for (int i = 0; i < 50; ++i)
        Crea(QStringLiteral("t_avanzata_%1").arg(i, 2, 10, QLatin1Char('0')), {{QStringLiteral("key1"), tcText, 16}});
    TListEditDBGridForm f;
    f.BuildModificaTabelle();
    // At least, not exactly: "codici" from the fixture is in the list too.
    EXPECT_GE(f.TreeListTabelle->topLevelItemCount(), 50);
    EXPECT_TRUE(f.TestoStato(0).startsWith(QStringLiteral("Totale tabelle: ")));
    EXPECT_EQ(f.TestoStato(1), QString());
    EXPECT_EQ(f.TestoStato(2), QString());
}

TEST_P(TestManutenzioneTabelle, LaFinestraRicaricaAlCambioDelFiltro) {
    Crea(QStringLiteral("tbl_importi_2025"), {{QStringLiteral("key1"), tcText, 16}});
    TListEditDBGridForm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Manutenzione tabelle"));
    // Called directly, the load fills the list without the window being shown.
    f.BuildModificaTabelle();
    EXPECT_TRUE(NomiLista(f.TreeListTabelle).contains(QStringLiteral("codici")));
    EXPECT_EQ(f.TestoStato(0),
              QStringLiteral("Totale tabelle: ") + QString::number(f.TreeListTabelle->topLevelItemCount()));
    EXPECT_TRUE(f.TreeListTabelle->isColumnHidden(3));
    // After a load the first row is the selected one, so the commands have a table to work on at
    // once.
    EXPECT_EQ(f.TabellaSelezionata(), f.TreeListTabelle->topLevelItem(0)->text(0));

    // The button's id is the filter's own value. click() goes through the signals a user's click
    // would send, so the reload under test is the window's own.
    f.RadioGroupFiltro->button(ftAnnoApplicazione)->click();
    EXPECT_EQ(NomiLista(f.TreeListTabelle), QStringList{QStringLiteral("tbl_importi_2025")});
    EXPECT_EQ(f.TestoStato(0), QStringLiteral("Totale tabelle: 1"));

    f.RadioGroupFiltro->button(ftTutte)->click();
    f.EditTestoFiltro->setText(QStringLiteral("codici"));
    // setText does not send editingFinished, which Qt emits when the user presses Enter or leaves
    // the field; the test sends it by hand to set off the reload.
    Q_EMIT f.EditTestoFiltro->editingFinished();
    // Ticking the box both uncovers column 3 and reloads the list with the counts, as the "2" read
    // below shows.
    f.CheckBoxNumeroRecord->click();
    EXPECT_FALSE(f.TreeListTabelle->isColumnHidden(3));
    ASSERT_EQ(f.TreeListTabelle->topLevelItemCount(), 1);
    EXPECT_EQ(f.TreeListTabelle->topLevelItem(0)->text(3), QStringLiteral("2"));

    // Acts on the open session at once, without a reload. The second click leaves the debug off
    // again.
    f.CheckBoxSQLDebug->click();
    EXPECT_TRUE(UniDB->SQLDebug());
    f.CheckBoxSQLDebug->click();
    EXPECT_FALSE(UniDB->SQLDebug());
}

TEST_P(TestManutenzioneTabelle, OgniVoceDelMenuHaIlSuoComando) {
    // Each path is the group followed by the captions down to the entry. The commands are only
    // looked up and not triggered, because many of them would open dialogs or change the database.
    const QStringList Voci{
        QStringLiteral("Tabella/Aggiorna"), QStringLiteral("Tabella/Visualizza"), QStringLiteral("Tabella/Modifica"),
        QStringLiteral("Backup/Esegui"), QStringLiteral("Varie/Tabella DBF/Visualizza"),
        QStringLiteral("Varie/Tabella DBF/Importa"), QStringLiteral("Varie/Elementi/Controllo"),
        QStringLiteral("Varie/Elementi/Elimina"), QStringLiteral("Varie/Codice fiscale/Elimina"),
        QStringLiteral("Varie/Codice fiscale/Rinomina"), QStringLiteral("Varie/Codice fiscale/Duplica")};
    const QStringList AltroTabella{QStringLiteral("Esporta in XML"),
                                   QStringLiteral("Importa da XML"),
                                   QStringLiteral("Crea nuova tabella da XML"),
                                   QStringLiteral("Visualizza struttura tabella"),
                                   QStringLiteral("Esporta struttura tabella in excel"),
                                   QStringLiteral("Esporta struttura tabella in xml"),
                                   QStringLiteral("Esporta struttura tabella in excel con dati"),
                                   QStringLiteral("Svuota"),
                                   QStringLiteral("Elimina")};
    const QStringList AltroVarie{QStringLiteral("Cerca testo"),
                                 QStringLiteral("History Backup"),
                                 QStringLiteral("History Restore"),
                                 QStringLiteral("Verifica vincoli"),
                                 QStringLiteral("Verifica indici"),
                                 QStringLiteral("Ricrea indice"),
                                 QStringLiteral("Rebuild indice"),
                                 QStringLiteral("Rebuild indici"),
                                 QStringLiteral("Log errori"),
                                 QStringLiteral("Porting da XLS"),
                                 QStringLiteral("Crea tabella da file res"),
                                 QStringLiteral("Backup database In XML"),
                                 QStringLiteral("Restore database da XML"),
                                 QStringLiteral("Importa database da XML"),
                                 QStringLiteral("Compatta database"),
                                 QStringLiteral("Esegui query"),
                                 QStringLiteral("SQL Server Info"),
                                 QStringLiteral("Aggiorna da Importa Dati"),
                                 QStringLiteral("Elenco res utilizzate dall'applicazione")};
    TListEditDBGridForm f;
    // EXPECT rather than ASSERT, so one run reports every missing entry with its path.
    for (const QString& v : Voci)
        EXPECT_NE(f.Comando(v), nullptr) << v.toStdString();
    for (const QString& v : AltroTabella)
        EXPECT_NE(f.Comando(QStringLiteral("Tabella/Altro/") + v), nullptr) << v.toStdString();
    for (const QString& v : AltroVarie)
        EXPECT_NE(f.Comando(QStringLiteral("Varie/Altro/") + v), nullptr) << v.toStdString();
    QStringList Gruppi;
    for (const QGroupBox* g : f.findChildren<QGroupBox*>())
        Gruppi << g->title();
    for (const char* g : {"Filtro tabelle", "Tabella", "Backup", "Varie", "Tabelle disponibili"})
        EXPECT_TRUE(Gruppi.contains(QString::fromUtf8(g))) << g;

    // Shown, it hides the count and loads the list by itself.
    f.show();
    // Runs the pending events, so that whatever showing the window has queued is done before the
    // list is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.TreeListTabelle->isColumnHidden(3));
    EXPECT_TRUE(NomiLista(f.TreeListTabelle).contains(QStringLiteral("codici")));
    EXPECT_TRUE(f.TestoStato(0).startsWith(QStringLiteral("Totale tabelle: ")));
}

TEST_P(TestManutenzioneTabelle, SenzaUnaTabellaSelezionataLoDice) {
    TListEditDBGridForm f;
    f.BuildModificaTabelle();
    // The load has selected the first row, so the selection is taken away to reach the case under
    // test.
    f.TreeListTabelle->setCurrentItem(nullptr);
    // A missing command would be a null pointer; this stops the test before the calls below go
    // through it.
    for (const char* c : {"Tabella/Altro/Svuota", "Tabella/Modifica", "Varie/Altro/Ricrea indice"})
        ASSERT_NE(f.Comando(QString::fromUtf8(c)), nullptr) << c;
    f.Comando(QStringLiteral("Tabella/Altro/Svuota"))->trigger();
    f.Comando(QStringLiteral("Varie/Tabella DBF/Importa"))->trigger();
    f.Comando(QStringLiteral("Tabella/Altro/Importa da XML"))->trigger();
    // Commands that write rows into a table speak of a destination table, the others just of a
    // table. There is one message for each command, so none of them goes on to ask for a file.
    EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Nessuna tabella selezionata"),
                                            QStringLiteral("Nessuna tabella di destinazione selezionata"),
                                            QStringLiteral("Nessuna tabella di destinazione selezionata")}));
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).size(), 2);
}

TEST_P(TestManutenzioneTabelle, SvuotaEEliminaChiedonoPrima) {
    TListEditDBGridForm f;
    // Set before the load, so the counts are read with the list and the row can be seen to change
    // later.
    f.CheckBoxNumeroRecord->setChecked(true);
    f.EditTestoFiltro->setText(QStringLiteral("codici"));
    f.BuildModificaTabelle();
    ASSERT_EQ(f.TabellaSelezionata(), QStringLiteral("codici"));

    // The answer is queued before the command runs, since the question opens and is answered
    // inside trigger(). The second button refuses, and both rows must still be there.
    RisponditoreTest().AccodaRisultato(Secondo);
    f.Comando(QStringLiteral("Tabella/Altro/Svuota"))->trigger();
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).size(), 2);
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral(
                  "Attenzione: la tabella codici verrà svuotata\r\nProcedere con l'operazione?")});

    // The first button confirms. Two rows become none, and the window updates the count in the
    // selected row as well.
    RisponditoreTest().AccodaRisultato(Primo);
    f.Comando(QStringLiteral("Tabella/Altro/Svuota"))->trigger();
    EXPECT_TRUE(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).isEmpty());
    EXPECT_EQ(TestiDialoghi().back(),
              Righe({QStringLiteral("Operazione completata"), QString(),
                     QStringLiteral("Comando: Svuota tabella"), QStringLiteral("Nome tabella: codici")}));
    EXPECT_EQ(f.TreeListTabelle->topLevelItem(0)->text(3), QStringLiteral("0"))
        << "the row shows the new count";

    // Deleting also takes the table out of the list: with the filter on "codici" nothing is left.
    RisponditoreTest().AccodaRisultato(Primo);
    f.Comando(QStringLiteral("Tabella/Altro/Elimina"))->trigger();
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("codici"), false));
    EXPECT_EQ(f.TreeListTabelle->topLevelItemCount(), 0);
    EXPECT_TRUE(TestiDialoghi().back().contains(QStringLiteral("Comando: Elimina tabella")));
}

TEST_P(TestManutenzioneTabelle, IComandiDellaFinestraLavoranoSullaTabellaSelezionata) {
    QStringList Visti;
    // Notes the query and the caption instead of opening a grid, and returns false as if nothing
    // had been chosen.
    ServiziAmministrazione().ViewDBGridFormBySQL = [&](const QString& SQL, const QString& Caption,
                                                       const QString&, QString&) {
        Visti << SQL + QStringLiteral(" | ") + Caption;
        return false;
    };
    TListEditDBGridForm f;
    f.CheckBoxNumeroRecord->setChecked(true);
    f.EditTestoFiltro->setText(QStringLiteral("codici"));
    f.BuildModificaTabelle();
    ASSERT_EQ(f.TabellaSelezionata(), QStringLiteral("codici"));
    f.Comando(QStringLiteral("Tabella/Visualizza"))->trigger();
    // The double click is sent as a signal by hand. It has to do the same as "Visualizza", hence
    // two equal entries in the list.
    Q_EMIT f.TreeListTabelle->itemDoubleClicked(f.TreeListTabelle->topLevelItem(0), 0);
    EXPECT_EQ(Visti, QStringList(2, QStringLiteral("select * from codici | codici")));

    // "Modifica" opens the maintenance grid under the table's name; the row then shows the new count.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("codici"));
        // Deletes a row while the grid is open, as a user would from inside it. The window must
        // read the count again even though the dialog ends as Rejected: 2 becomes 1.
        EseguiSQL(QStringLiteral("delete from codici where key1 = \"A\""));
        return int(QDialog::Rejected);
    });
    f.Comando(QStringLiteral("Tabella/Modifica"))->trigger();
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("codici")});
    EXPECT_EQ(f.TreeListTabelle->topLevelItem(0)->text(3), QStringLiteral("1"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Righe(TestiDialoghi()).toStdString();
}

TEST_P(TestManutenzioneTabelle, ComandiDegliIndiciEDelDatabaseConIlMessaggioDiFine) {
    // Each case pairs a command with the lines its closing message adds after "Operazione
    // completata" and a blank line. The three commands on the whole database name no table.
    const struct {
        std::function<void()> Comando;
        QStringList Righe;
    } Casi[] = {
        {[] { RicreaIndiceTabella(QStringLiteral("codici")); },
         {QStringLiteral("Comando: Ricrea indice"), QStringLiteral("Nome tabella: codici")}},
        {[] { RebuildIndiceTabella(QStringLiteral("codici")); },
         {QStringLiteral("Comando: Rebuild indice"), QStringLiteral("Nome tabella: codici")}},
        {VerificaVincoliDatabase, {QStringLiteral("Comando: Verifica vincoli")}},
        {VerificaIndiciDatabase, {QStringLiteral("Comando: Verifica indici")}},
        {RebuildIndiciDatabase, {QStringLiteral("Comando: Rebuild indici")}},
    };
    for (const auto& c : Casi) {
        // The dialogs are cleared at each turn, so the comparison proves that a command shows
        // exactly one message.
        RisponditoreTest().Azzera();
        c.Comando();
        EXPECT_EQ(TestiDialoghi(),
                  QStringList{Righe(QStringList{QStringLiteral("Operazione completata"), QString()} + c.Righe)});
    }
    // After being recreated and rebuilt, the index is still there.
    EXPECT_TRUE(EsisteIndice(QStringLiteral("codici")));

    // Without a session to work on, no index command claims to have been completed.
    RisponditoreTest().Azzera();
    // Takes the session away and keeps its pointer. It is put back before the first check, so no
    // failure can leave the later steps with a null session.
    TUniDB* Sessione = std::exchange(UniDB, nullptr);
    VerificaIndiciDatabase();
    RebuildIndiciDatabase();
    UniDB = Sessione;
    // The wording of the messages is left free here; they may just not claim success.
    for (const QString& t : TestiDialoghi())
        EXPECT_FALSE(t.startsWith(QStringLiteral("Operazione completata"))) << t.toStdString();

    // Compaction asks first; "No" does nothing, "Si" says the sizes before and after.
    const QString Database = GetNomeDatabase();
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(Secondo);
    CompattaDatabaseCorrente();
    // After a refusal the question is the one dialog shown; a second would mean that the
    // compaction had gone on.
    ASSERT_EQ(TestiDialoghi().size(), 1);
    EXPECT_TRUE(TestiDialoghi()[0].startsWith(
        QStringLiteral("Attenzione: Procedere con la compressione del database ") + Database +
        QStringLiteral("?\r\n\r\nDimensioni attuali: ")));
    RisponditoreTest().AccodaRisultato(Primo);
    CompattaDatabaseCorrente();
    const QStringList Fine = TestiDialoghi().back().split(QStringLiteral("\r\n"));
    ASSERT_EQ(Fine.size(), 7) << TestiDialoghi().back().toStdString();
    EXPECT_EQ(Fine.mid(0, 5), (QStringList{QStringLiteral("Operazione completata"), QString(),
                                           QStringLiteral("Comando: Compressione del database"),
                                           QStringLiteral("Nome database: ") + Database, QString()}));
    // The sizes depend on the server, so only the fixed words around them are compared.
    EXPECT_TRUE(Fine[5].startsWith(QStringLiteral("Dimensioni prima della compressione: ")));
    EXPECT_TRUE(Fine[6].endsWith(QStringLiteral(" MB")));
    // The compaction must leave the rows as they were.
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).size(), 2);
}

TEST_P(TestManutenzioneTabelle, EseguiQueryMostraLaLetturaERifiutaIlResto) {
    QList<int> Mostrate;
    // Stands in for the result grid and notes how many rows each query brought, so the length of
    // the list is also the number of queries that ran.
    ServiziAmministrazione().ViewDBGridForm = [&](TDataSet* DataSet, const QString&) {
        Mostrate << DataSet->RecordCount();
    };
    // Queues what the user types in the next window and the button pressed. Text and button are
    // captured by value because the function runs after Digita has returned. The cast is
    // unchecked: the next window opened must be the input one.
    const auto Digita = [](const QString& Testo, int Pulsante) {
        RisponditoreTest().AccodaFinestra([Testo, Pulsante](QDialog& d) {
            static_cast<TInputMessaggioForm&>(d).EditInput->setCurrentText(Testo);
            return Pulsante;
        });
    };
    // The blanks around the text are accepted and the percent signs reach the query unchanged:
    // "vecchia A" and "vecchia B" both contain an "a", so two rows come back.
    Digita(QStringLiteral("  select * from codici where descrizione like \"%a%\"  "), mrOk);
    EseguiQueryUtente();
    EXPECT_EQ(Mostrate, QList<int>{2});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Righe(TestiDialoghi()).toStdString();
    // Cancelled or blank: nothing runs.
    Digita(QStringLiteral("select * from codici"), mrCancel);
    EseguiQueryUtente();
    Digita(QStringLiteral("   "), mrOk);
    EseguiQueryUtente();
    // Still the one entry from the first query: neither the cancelled text nor the blank one ran.
    EXPECT_EQ(Mostrate.size(), 1);
    // A second statement behind the first never reaches the server.
    Digita(QStringLiteral("select * from codici; drop table codici"), mrOk);
    EseguiQueryUtente();
    EXPECT_EQ(Mostrate.size(), 1);
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
    // The refusal covers the whole text: the read in front did not run either, and the table named
    // behind it is still there.
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("codici"), false));
}

TEST_P(TestManutenzioneTabelle, StrutturaDellaTabella) {
    Crea(QStringLiteral("tipi"), {{QStringLiteral("key1"), tcText, 16},
                                  {QStringLiteral("importo"), tcFloat, 0},
                                  {QStringLiteral("data"), tcDate, 0},
                                  {QStringLiteral("note"), tcMemo, 0}});
    // The columns are 8, 30, 20 and 8 characters wide, with the size set to the right in the rows.
    // For the decimal column the size is its 5 decimals; date and text columns give 0.
    EXPECT_EQ(
        RigheStrutturaTabella(QStringLiteral("tipi")),
        (QStringList{QStringLiteral("Indice  Nome                          Tipo                Size    "),
                     QString(),
                     QStringLiteral("1       key1                          varchar                   16"),
                     QStringLiteral("2       importo                       decimal(15,5)              5"),
                     QStringLiteral("3       data                          date                       0"),
                     QStringLiteral("4       note                          text                       0")}));
}

TEST_P(TestManutenzioneTabelle, ImportaDaXMLSostituisceSaltaEAccoda) {
    // The source key takes 20 characters, so the 15-character one can be stored and exported here
    // and is refused only on import. The five rows cover a key in another case, an empty key, a
    // key too long, a new key and a row left without a tick.
    Crea(QStringLiteral("sorgente"),
         {{QStringLiteral("key1"), tcText, 20}, {QStringLiteral("descrizione"), tcText, 30}});
    for (const char* r :
         {"\"a\", \"nuova A\"", "\"\", \"senza chiave\"", "\"ABCDEFGHIJKLMNO\", \"troppo lunga\"",
          "\"C\", \"nuova C\"", "\"D\", \"non spuntata\""})
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into sorgente (key1, descrizione) values (") +
                              QString::fromUtf8(r) + u')'));
    const QString File = Percorso(QStringLiteral("sorgente.xml"));
    ASSERT_TRUE(TabellaToXML(QStringLiteral("sorgente"), File, true));
    Spunta = [](TDataSet* d) {
        return d->FieldByName(QStringLiteral("key1"))->AsString() != QStringLiteral("D");
    };

    // "Si": the key's row is replaced (found without regard to case), a row without a first
    // column is left out, a row the table refuses is reported and the import goes on.
    RisponditoreTest().AccodaFile(File);
    // The answers are used in the order the dialogs appear: replace the existing rows, close the
    // report of the refused row, then decline to stop the import.
    RisponditoreTest().AccodaRisultato(Primo);
    RisponditoreTest().AccodaRisultato(Ok);      // the report of the refused row
    RisponditoreTest().AccodaRisultato(Secondo); // "Annullare l'operazione di importazione?": No
    EXPECT_TRUE(ImportaTabellaDaXML(QStringLiteral("codici")));
    // "a" takes the place of "A" and brings its own lower-case key, B is untouched and C is added.
    // Two records count as imported: a and C.
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")),
              (QStringList{QStringLiteral("a|nuova A"), QStringLiteral("B|vecchia B"),
                           QStringLiteral("C|nuova C")}));
    // The grid is opened once, and its caption carries the path of the file.
    EXPECT_EQ(Selezioni, QStringList{QStringLiteral("Nome tabella: ") + File});
    EXPECT_TRUE(DialogoMostrato(QStringLiteral(": un valore non è ammesso dalla sua colonna")))
        << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(TestiDialoghi().back(),
              Righe({QStringLiteral("Operazione completata"), QString(),
                     QStringLiteral("Comando: Importazione tabella in formato xml"),
                     QStringLiteral("Nome tabella: codici"), QStringLiteral("Nome file xml: ") + File,
                     QStringLiteral("Record importati: 2")}));

    // "No": every ticked row is appended; the first refusal stops the import when asked.
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFile(File);
    RisponditoreTest().AccodaRisultato(Secondo);
    RisponditoreTest().AccodaRisultato(Ok);
    // In append mode the row without a key goes in as well: "a" and the empty key are added, then
    // the long key is refused and the import stops before C. The 3 rows become 5 and the count is
    // 2. What was already added stays, and the result is still true.
    RisponditoreTest().AccodaRisultato(Primo); // stop
    EXPECT_TRUE(ImportaTabellaDaXML(QStringLiteral("codici")));
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).size(), 5);
    EXPECT_TRUE(TestiDialoghi().back().endsWith(QStringLiteral("Record importati: 2")));

    // "Annulla" changes nothing.
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFile(File);
    // The third button, after Primo (100) and Secondo (101).
    RisponditoreTest().AccodaRisultato(102);
    EXPECT_FALSE(ImportaTabellaDaXML(QStringLiteral("codici")));
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).size(), 5);
}

TEST_P(TestManutenzioneTabelle, EsportaInXMLTuttiOSoloISelezionati) {
    // This local name hides the fixture's folder object; Percorso still uses the latter, because
    // it is resolved inside the class.
    const QString Cartella = Percorso(QStringLiteral("esporta"));
    QDir().mkpath(Cartella);
    // The user picks a folder; the export adds the file name, taken from the table.
    const QString File = Cartella + QStringLiteral("/codici.xml");
    RisponditoreTest().AccodaFile(Cartella);
    RisponditoreTest().AccodaRisultato(Primo); // "Tutti i records"
    EsportaTabellaInXML(QStringLiteral("codici"));
    // The labels come in the order of the answer numbers, so this also confirms that Primo means
    // all the records and Secondo the selection.
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Pulsanti,
              (QStringList{QStringLiteral("Tutti i records"), QStringLiteral("Seleziona i records"),
                           QStringLiteral("Annulla")}));
    EXPECT_EQ(TestiDialoghi().back(),
              Righe({QStringLiteral("Operazione completata"), QString(),
                     QStringLiteral("Comando: Esportazione tabella in formato XML"),
                     QStringLiteral("Nome tabella: codici"), QStringLiteral("Destinazione: ") + File}));
    {
        // The block closes the table just read before the next export writes the same file again.
        const TTabellaVirtualeAperta Letta(XMLToTabellaVirtuale(File));
        ASSERT_TRUE(Letta);
        EXPECT_EQ(Letta->RecordCount(), 2);
    }

    Spunta = [](TDataSet* d) {
        return d->FieldByName(QStringLiteral("key1"))->AsString() == QStringLiteral("B");
    };
    RisponditoreTest().AccodaFile(Cartella);
    RisponditoreTest().AccodaRisultato(Secondo); // "Seleziona i records"
    EsportaTabellaInXML(QStringLiteral("codici"));
    {
        const TTabellaVirtualeAperta Letta(XMLToTabellaVirtuale(File));
        ASSERT_TRUE(Letta);
        // One row proves two things: the tick is respected, and the second export replaces the
        // first file instead of adding to it.
        ASSERT_EQ(Letta->RecordCount(), 1);
        EXPECT_EQ(Letta->FieldByName(QStringLiteral("descrizione"))->AsString(), QStringLiteral("vecchia B"));
        // The tick column belongs to the selection grid and must not end up in the exported file.
        EXPECT_EQ(Letta->FindField(QStringLiteral("camposelezione")), nullptr);
    }

    // The structure alone: the columns without a row.
    RisponditoreTest().AccodaFile(Cartella);
    // Without rows to choose there is no question, so the folder is the one answer queued.
    EsportaStrutturaTabellaInXML(QStringLiteral("codici"));
    EXPECT_EQ(TestiDialoghi().back(),
              Righe({QStringLiteral("Operazione completata"), QString(),
                     QStringLiteral("Comando: Esportazione struttura tabella in formato XML"),
                     QStringLiteral("Nome tabella: codici"), QStringLiteral("Destinazione: ") + File}));
    {
        const TTabellaVirtualeAperta Letta(XMLToTabellaVirtuale(File));
        ASSERT_TRUE(Letta);
        EXPECT_EQ(Letta->RecordCount(), 0);
        // The two columns must survive without rows: a structure exported from "codici" has 0
        // records and still 2 fields.
        ASSERT_EQ(Letta->FieldCount(), 2);
        EXPECT_EQ(Letta->Fields(1)->FieldName(), QStringLiteral("descrizione"));
    }

    RisponditoreTest().Azzera();
    // A folder that does not exist is reported before the question about the records, which is why
    // no other dialog appears.
    RisponditoreTest().AccodaFile(Percorso(QStringLiteral("manca")));
    EsportaTabellaInXML(QStringLiteral("codici"));
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral("Percorso non trovato\r\n") + Percorso(QStringLiteral("manca"))});
}

TEST_P(TestManutenzioneTabelle, CreaNuovaTabellaDaXML) {
    const QString Esistente = Percorso(QStringLiteral("codici.xml"));
    ASSERT_TRUE(TabellaToXML(QStringLiteral("codici"), Esistente, true));
    // The table's name is taken from the file's name, so codici.xml points to a table that exists.
    // The command refuses and the rows already there stay.
    RisponditoreTest().AccodaFile(Esistente);
    EXPECT_FALSE(CreaTabellaDaXML());
    EXPECT_EQ(TestiDialoghi(), QStringList{Righe({QStringLiteral("Impossibile creare una nuova tabella."),
                                                  QStringLiteral("Tabella già esistente"),
                                                  QStringLiteral("Nome tabella: codici"),
                                                  QStringLiteral("Nome file xml: ") + Esistente})});
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")).size(), 2);

    const QString Nuova = Percorso(QStringLiteral("nuova.xml"));
    // The same contents under another file name make another table: nuova.xml gives "nuova" with
    // the rows of "codici", index included.
    ASSERT_TRUE(QFile::copy(Esistente, Nuova));
    RisponditoreTest().AccodaFile(Nuova);
    EXPECT_TRUE(CreaTabellaDaXML());
    EXPECT_EQ(RigheTabella(QStringLiteral("nuova"), QStringLiteral("key1")),
              (QStringList{QStringLiteral("A|vecchia A"), QStringLiteral("B|vecchia B")}));
    EXPECT_TRUE(EsisteIndice(QStringLiteral("nuova")));
    EXPECT_TRUE(TestiDialoghi().back().contains(
        QStringLiteral("Comando: Importazione nuova tabella in formato xml.")));

    // A file name that no table may have reaches no SQL.
    const QString Ostile = Percorso(QStringLiteral("x; drop table codici.xml"));
    ASSERT_TRUE(QFile::copy(Esistente, Ostile));
    RisponditoreTest().AccodaFile(Ostile);
    EXPECT_FALSE(CreaTabellaDaXML());
    EXPECT_TRUE(TestiDialoghi().back().contains(QStringLiteral("Nome tabella non valido")));
    // The name is refused as a whole, so the table mentioned in it still exists.
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("codici"), false));
}

// The contents of a saved workbook: its sheet and its strings.
struct TCartella {
    // The sheet holds the cells, while the texts are kept once in a shared list. The tests look
    // for positions in the first and for words in the second.
    QByteArray Foglio;
    QByteArray Stringhe;
};

// An .xlsx file is a zip archive, so it is unpacked and its two parts are read as plain bytes.
// EXPECT is used because a function with a return value cannot contain an ASSERT.
TCartella LeggiCartella(const QString& NomeFile, const QString& Estratta) {
    QString Errore;
    EXPECT_TRUE(EstraiZip(NomeFile, Estratta, Errore)) << Errore.toStdString();
    return {LeggiFileTest(Estratta + QStringLiteral("/xl/worksheets/sheet1.xml")),
            LeggiFileTest(Estratta + QStringLiteral("/xl/sharedStrings.xml"))};
}

TEST_P(TestManutenzioneTabelle, LaCartellaDiLavoroIntestaAlPiu254Colonne) {
    TListaCampiDef Campi{{QStringLiteral("key1"), tcText, 5}};
    QStringList Nomi{QStringLiteral("key1")};
    // With key1 this makes 300 columns, c2 to c300, well past the 254 that get a heading. The
    // names are collected alongside for the insert and for the export.
    for (int i = 2; i <= 300; ++i) {
        Campi.append({QStringLiteral("c%1").arg(i), tcText, 5});
        Nomi << Campi.back().Nome;
    }
    Crea(QStringLiteral("larga"), Campi);
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into larga (") + Nomi.join(u',') +
                          QStringLiteral(") values (") +
                          QStringList(300, QStringLiteral("\"v\"")).join(u',') + u')'));
    const QString File = Percorso(QStringLiteral("larga.xlsx"));
    // A file with other contents is already there, so the export has to replace it; unpacking it
    // afterwards would fail otherwise.
    ScriviFileTest(File, "vecchio");
    ASSERT_TRUE(EsportaStrutturaTabella(QStringLiteral("larga"), File, true, Nomi));
    const TCartella c = LeggiCartella(File, Percorso(QStringLiteral("estratta")));
    // Builds the start of a cell's tag up to the closing quote, so the row is matched whole: cell
    // 254 of row 1 gives <c r="IT1", which does not match row 10.
    const auto Cella = [](int Colonna, int Riga) -> QByteArray {
        return "<c r=\"" + LettereColonna(Colonna).toLatin1() + QByteArray::number(Riga) + '"';
    };
    // The first two rows are the headings and stop at column 254 (IT), with 255 (IU) missing in
    // both. The data start at row 3 and go on to column 300 (KN).
    EXPECT_TRUE(c.Foglio.contains(Cella(254, 1)));
    EXPECT_TRUE(c.Foglio.contains(Cella(254, 2)));
    EXPECT_FALSE(c.Foglio.contains(Cella(255, 1)));
    EXPECT_FALSE(c.Foglio.contains(Cella(255, 2)));
    EXPECT_TRUE(c.Foglio.contains(Cella(300, 3))) << "the data rows carry every chosen column";
    EXPECT_TRUE(c.Stringhe.contains("varchar"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST_P(TestManutenzioneTabelle, EsportaStrutturaInExcelMetteAvantiLeChiavi) {
    Crea(QStringLiteral("elementi"), {{QStringLiteral("key1"), tcText, 16},
                                      {QStringLiteral("key2"), tcInteger, 0},
                                      {QStringLiteral("descrizione"), tcText, 30},
                                      {QStringLiteral("importo"), tcFloat, 0}});
    // Here the grid lists the table's fields, one per row, and importo is the one ticked. key1 and
    // key2 must be exported all the same, ahead of it.
    Spunta = [](TDataSet* d) {
        return d->FieldByName(QStringLiteral("nome_campo"))->AsString() == QStringLiteral("importo");
    };
    const QString Cartella = Percorso(QStringLiteral("xls"));
    QDir().mkpath(Cartella);
    RisponditoreTest().AccodaFile(Cartella);
    // The export ends by asking whether to open the file; the second button declines, so no other
    // program is started.
    RisponditoreTest().AccodaRisultato(Secondo); // do not open it
    EsportaStrutturaTabellaInExcel(QStringLiteral("elementi"), false);
    const QString File = Cartella + QStringLiteral("/elementi.xlsx");
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Aprire il file: ") + File + u'?'});
    const TCartella c = LeggiCartella(File, Percorso(QStringLiteral("estratta")));
    for (const char* t : {"key1", "key2", "importo", "decimal(15,5)", "varchar"})
        EXPECT_TRUE(c.Stringhe.contains(t)) << t;
    EXPECT_FALSE(c.Stringhe.contains("descrizione")) << "not ticked";
    // Three columns with two heading rows: C2 is the last cell, D1 would be a fourth column, and a
    // third row would be data, which was not asked for.
    EXPECT_TRUE(c.Foglio.contains("<c r=\"C2\""));
    EXPECT_FALSE(c.Foglio.contains("<c r=\"D1\""));
    EXPECT_FALSE(c.Foglio.contains("<row r=\"3\"")) << "no data";
}

TEST_P(TestManutenzioneTabelle, TabellaDaUnFileResEElencoDelleDefinizioni) {
    ASSERT_TRUE(CaricaModello());
    QStringList SQL;
    // Stands in for the list of definitions. It keeps what it was asked and hands the choice back
    // through the reference; true tells the command that something was chosen.
    ServiziAmministrazione().ViewDBGridFormBySQL = [&](const QString& Testo, const QString& Caption,
                                                       const QString& Chiave, QString& Scelta) {
        SQL << Testo << Caption << Chiave;
        Scelta = QStringLiteral("au-2025.res");
        return true;
    };
    EXPECT_TRUE(CreaTabellaDaFileRes());
    EXPECT_EQ(SQL, (QStringList{QStringLiteral("select key1 from tbl_file_res order by key1 asc"),
                                QStringLiteral("Selezione file res"), QStringLiteral("key1")}));
    // The definition au-2025.res gives the table au_2025: its name has an underscore where the
    // file name has a hyphen.
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("au_2025"), false));
    EXPECT_TRUE(EsisteIndice(QStringLiteral("au_2025")));
    EXPECT_EQ(TestiDialoghi().back(), Righe({QStringLiteral("Operazione completata"), QString(),
                                             QStringLiteral("Comando: Crea tabella da file res"),
                                             QStringLiteral("Nome tabella: au_2025")}));
    // The same choice again now meets the table just created. The command must return false and
    // say so rather than create it twice.
    EXPECT_FALSE(CreaTabellaDaFileRes());
    EXPECT_EQ(TestiDialoghi().back(), QStringLiteral("Tabella già esistente\r\nNome tabella: au_2025"));

    const QStringList Elenco = RigheElencoResUtilizzate();
    // Six lines come before the column heading.
    EXPECT_EQ(Elenco[6],
              QStringLiteral("Id  Nome res                      Nome tabella                  Nome msk"));
    // The columns are 4, 30 and 30 characters wide: 11 letters of "au-2025.res" and 19 blanks,
    // then 7 of "au_2025" and 23. The last value is read from the definition itself, so the test
    // does not depend on the model's text.
    EXPECT_TRUE(Elenco.contains(QStringLiteral("0   au-2025.res") + QString(19, u' ') +
                                QStringLiteral("au_2025") + QString(23, u' ') +
                                ReadStringRes(0, QStringLiteral("globale"), QStringLiteral("FileMSK"), {})))
        << Elenco.join(u'\n').toStdString();
}

TEST_P(TestManutenzioneTabelle, ImportaDBFAccodaLeRigheSpuntate) {
    // The file has upper-case names and a key of 20 characters against 10 in the table. One row
    // fits, one has a key too long for the table and one is left without a tick by the rule below.
    ScriviFileTest(PrgConf.OldDirs.Dati + QStringLiteral("CODICI.DBF"),
           CreaDbf(0x03, 0, {{"KEY1", 'C', 20, 0}, {"DESCRIZIONE", 'C', 30, 0}},
                   {{false, {"E", "nuova E"}},
                    {false, {"ABCDEFGHIJKLMNO", "troppo lunga"}},
                    {false, {"F", "non spuntata"}}}));
    Spunta = [](TDataSet* d) {
        return d->FieldByName(QStringLiteral("key1"))->AsString() != QStringLiteral("F");
    };
    QStringList Stati;
    // Three answers in the order the command asks: close the notice about existing records, choose
    // the file, then confirm the import.
    RisponditoreTest().AccodaRisultato(Ok);
    RisponditoreTest().AccodaFile(PrgConf.OldDirs.Dati + QStringLiteral("CODICI.DBF"));
    RisponditoreTest().AccodaRisultato(Primo);
    EXPECT_TRUE(ImportaDBF(QStringLiteral("codici"), [&](int n, const QString& t) { Stati << t; }));
    // The row the table refuses is left out without a word.
    EXPECT_EQ(
        TestiDialoghi(),
        (QStringList{
            QStringLiteral("I records già presenti nella tabella di destinazione non verranno sostituiti"),
            Righe({QStringLiteral("Attenzione: i codici selezionati dalla tabella ") + PrgConf.OldDirs.Dati +
                       QStringLiteral("CODICI.DBF"),
                   QStringLiteral("verranno importati nella tabella codici"),
                   QStringLiteral("Procedere con l'operazione?")}),
            QStringLiteral("Operazione di importazione completata")}));
    // Only E is added. The refused key does not stop the import and causes no dialog, unlike the
    // import from XML, which reports it and asks whether to go on.
    EXPECT_EQ(RigheTabella(QStringLiteral("codici"), QStringLiteral("key1")),
              (QStringList{QStringLiteral("A|vecchia A"), QStringLiteral("B|vecchia B"),
                           QStringLiteral("E|nuova E")}));

    // "Visualizza" browses the file under its path.
    QStringList Visti;
    ServiziAmministrazione().ViewDBGridForm = [&](TDataSet* DataSet, const QString& Caption) {
        Visti << Caption + QStringLiteral(" ") + QString::number(DataSet->RecordCount());
    };
    RisponditoreTest().AccodaFile(PrgConf.OldDirs.Dati + QStringLiteral("CODICI.DBF"));
    VisualizzaDBF();
    // Browsing shows all 3 rows of the file, including those the import left out.
    EXPECT_EQ(Visti, QStringList{PrgConf.OldDirs.Dati + QStringLiteral("CODICI.DBF 3")});
}

TEST_P(TestManutenzioneTabelle, SiApreSoloSuUnaPostazioneDiSviluppoODopoLoSblocco) {
    PrgConf.Dirs.Configs.Configs = Percorso(QStringLiteral("Configs/"));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\Sblocco"),
                               QStringLiteral("Chiave"), QStringLiteral("chiave di prova"), true));
    // Queues the answer to the unlock window: Regola receives the identifying code shown there and
    // returns the text to type. It is captured by value, since the function runs after Risposta
    // has returned.
    const auto Risposta = [](std::function<QString(const QString&)> Regola) {
        RisponditoreTest().AccodaFinestra([Regola](QDialog& d) {
            // A cast to a reference throws when the window is of another kind, so an unexpected
            // dialog fails the test here.
            auto& f = dynamic_cast<TImpPasswordForm&>(d);
            // The code is the part of the group's title after the label: from "Codice
            // identificativo: 123" section(..., 1) takes "123".
            f.EditCodice->setText(
                Regola(f.GroupBoxCodice->title().section(QStringLiteral("Codice identificativo: "), 1)));
            // The window checks the text itself when confirmed, and its own result is handed back
            // rather than one decided by the test.
            f.ButtonConferma->click();
            return f.result();
        });
    };
    const auto Aperta = [] {
        return RisponditoreTest().FinestreMostrate().contains(QStringLiteral("Manutenzione tabelle"));
    };

    PrgConf.Impostazioni.SuDisco.Sviluppatore = false;
    // A wrong code gives one message and the maintenance window does not open.
    Risposta([](const QString&) { return QStringLiteral("00000000"); });
    ViewModificaTabelle();
    EXPECT_FALSE(Aperta());
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Codice non valido")});

    RisponditoreTest().Azzera();
    // The expected code is worked out from the one on display, so the test holds whatever
    // identifying code the window shows.
    Risposta([](const QString& Codice) { return CalcolaCodiceSblocco(Codice); });
    ViewModificaTabelle();
    EXPECT_TRUE(Aperta());

    // A developer's workstation is asked nothing.
    RisponditoreTest().Azzera();
    PrgConf.Impostazioni.SuDisco.Sviluppatore = true;
    ViewModificaTabelle();
    // The list has just the maintenance window: no unlock window came before it, and no answer was
    // queued for one.
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("Manutenzione tabelle")});
}

} // namespace

ZOV_SU_ENTRAMBI_I_MOTORI(TestManutenzioneTabelle);
