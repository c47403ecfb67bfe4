/*
 * Checks the storage of program files in database tables: a test drops files with a chosen
 * modification time into the import folder, runs a load, then looks at the stored rows, the folder
 * and the dialogs shown. The file and its time must be in place before the load, which compares
 * that time with the stored one and removes the files it has dealt with. Lookups go through the
 * functions under test, while the stored time is read with a direct query. For contention, a peer
 * plays a second workstation and holds or asks for the same lock on command.
 */
#include "tests/support/LockPeerClient.h"
#include "tests/support/ModelloTest.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The ASSERT macros need a function returning void, and a failure leaves only this helper: the
// calling test goes on with the failure already recorded.
void ScriviFile(const QString& Percorso, const QByteArray& Dati, const QDateTime& Modifica) {
    QFile f(Percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Dati);
    // The buffered bytes go out before the time is set; a later write would move the modification
    // time to now and spoil the comparison the tests rest on.
    f.flush();
    ASSERT_TRUE(f.setFileTime(Modifica, QFileDevice::FileModificationTime));
}

// A file that cannot be opened gives the same empty array as an empty file, so the callers compare
// against contents that are not empty.
QByteArray LeggiFile(const QString& Percorso) {
    QFile f(Percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the stored time directly from the table. A query that gives no result object and one
// without rows both return "(nessuna riga)", so that text alone does not tell a missing row from a
// failed query.
QString UltMod(const QString& Tabella, const QString& Chiave) {
    TUniQuery* q = EseguiQuery("select ultmod from " + Tabella + " where key1 = \"" + Chiave + "\"");
    QString r = q && !q->IsEmpty() ? q->Fields(0)->AsString() : QStringLiteral("(nessuna riga)");
    ChiudiQuery(q);
    return r;
}

// Stored as the digits of date and time, 20250110083005. It has whole seconds, so nothing is lost
// in that form and one second more reads 20250110083006.
const QDateTime GENNAIO = QDateTime(QDate(2025, 1, 10), QTime(8, 30, 5));

} // namespace

// The helper hands the peer back through a reference because the ASSERT macros do not allow a
// return value. Callers wrap it in ASSERT_NO_FATAL_FAILURE, so that a failed setup ends the test
// before the peer is used.
class TestLibFileTabelle : public TModelloTest {
protected:
    // This workstation's locks, and another one (LockPeer) that holds the table of the .res files.
    void AltraPostazioneConLaTabella(std::unique_ptr<TLockPeer>& Altra) {
        PrgConf.AppInfo.UserName = QStringLiteral("utenteB");
        PrgConf.AppInfo.NomeComputer = QStringLiteral("pcB");
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        ASSERT_TRUE(InitLocks(NomeDatabase()));
        // The peer gets the same server and database as this test but another user and computer
        // name, so that the two sides contend for one lock as distinct workstations.
        Altra = std::make_unique<TLockPeer>(
            QStringList{Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
            QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso("semaforo.txt"));
        // The peer's locks are initialised before it asks for one. When the helper returns, the
        // peer holds the table until the test sends it the matching "end" command.
        ASSERT_EQ(Altra->Comando(QStringLiteral("init")), 1);
        ASSERT_EQ(Altra->Comando(QStringLiteral("start tbl TBL_FILE_RES modifica")), lrPreso);
    }
};

// Bytes 0 to 255, followed by awkward line ends and trailing zeros, must come back identical: a
// conversion to text or a trimmed end on the way would show as a difference.
TEST_P(TestLibFileTabelle, OgniValoreDiByteSopravviveAllaTabella) {
    QByteArray tutti;
    for (int b = 0; b < 256; ++b)
        tutti.append(char(b));
    // The length is given because the literal holds zero bytes, at which the constructor would
    // otherwise stop: 4 line-end characters, 5 for " fine" and 2 zeros make 11.
    tutti += QByteArray("\r\n\n\r fine\0\0", 11);
    // The name on disk is in mixed case while the pattern and the stored key are in lower case:
    // the load has to match "Binario.PDF" with "*.pdf" and store it as "binario.pdf".
    ScriviFile(CartellaImporta + "Binario.PDF", tutti, GENNAIO);
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_gen"), CartellaImporta + "*.pdf"));
    EXPECT_FALSE(QFile::exists(CartellaImporta + "Binario.PDF"));
    EXPECT_EQ(UltMod("tbl_file_gen", "binario.pdf"), QStringLiteral("20250110083005"));

    ASSERT_TRUE(FileTabellaToFile(QStringLiteral("binario.pdf"), Cartella.Percorso("uscita.bin")));
    EXPECT_EQ(LeggiFile(Cartella.Percorso("uscita.bin")), tutti);
}

// The stored time decides: an equal or older file is removed from the folder without touching the
// row, and a newer one replaces it.
TEST_P(TestLibFileTabelle, SoloUnaCopiaPiuRecenteSostituisceQuellaMemorizzata) {
    ScriviFile(CartellaImporta + "ZOV-2025.INF", "[3]\r\nFileRes=a.res\r\n", GENNAIO);
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_inf"), CartellaImporta + "*.inf"));
    EXPECT_TRUE(EsisteFileTabella(QStringLiteral("zov-2025.inf")));
    EXPECT_TRUE(EsisteFileTabella(QStringLiteral("Zov-2025.Inf")));
    EXPECT_FALSE(EsisteFileTabella(QStringLiteral("zov-2024.inf")));

    // Same time: deleted from the folder, the stored row stays as it was.
    ScriviFile(CartellaImporta + "zov-2025.inf", "cambiato", GENNAIO);
    // The content differs while the time is equal, so the text read back below has to be the first
    // one: a change of content alone is not enough to replace a row.
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_inf"), CartellaImporta + "*.inf"));
    EXPECT_FALSE(QFile::exists(CartellaImporta + "zov-2025.inf"));
    EXPECT_EQ(FileTabellaToString(QStringLiteral("zov-2025.inf")),
              QStringLiteral("[3]\r\nFileRes=a.res\r\n"));

    // Older: the same. Newer: stored.
    ScriviFile(CartellaImporta + "zov-2025.inf", "vecchio", GENNAIO.addDays(-1));
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_inf"), CartellaImporta + "*.inf"));
    EXPECT_EQ(FileTabellaToString(QStringLiteral("zov-2025.inf")),
              QStringLiteral("[3]\r\nFileRes=a.res\r\n"));
    // One second is the smallest step the stored form can show, 083005 to 083006, and it already
    // counts as newer.
    ScriviFile(CartellaImporta + "zov-2025.inf", "nuovo", GENNAIO.addSecs(1));
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_inf"), CartellaImporta + "*.inf"));
    EXPECT_EQ(FileTabellaToString(QStringLiteral("zov-2025.inf")), QStringLiteral("nuovo"));
    EXPECT_EQ(UltMod("tbl_file_inf", "zov-2025.inf"), QStringLiteral("20250110083006"));
}

// The name has 47 + 4 = 51 characters against a limit of 50. The load still returns true: it
// reports the name in a dialog, removes the file and stores nothing.
TEST_P(TestLibFileTabelle, NomeTroppoLungoRifiutatoMaTolto) {
    const QString nome = QString(47, QLatin1Char('n')) + ".res"; // 51 characters
    ScriviFile(CartellaImporta + nome, "[globale]\r\n", GENNAIO);
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_res"), CartellaImporta + "*.res"));
    EXPECT_FALSE(QFile::exists(CartellaImporta + nome));
    EXPECT_FALSE(EsisteFileTabella(nome));
    // Stops here when no dialog was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(RisponditoreTest().Dialoghi().empty());
    EXPECT_TRUE(
        RisponditoreTest().Dialoghi().back().Testo.contains("Lunghezza nome file " + nome + " > di 50"));
}

TEST_P(TestLibFileTabelle, AvvioCaricaLaCartellaImportaELaRipulisce) {
    ScriviFile(CartellaImporta + "a.res", "[globale]\r\n", GENNAIO);
    ScriviFile(CartellaImporta + "b.msk", "[m]\r\n", GENNAIO);
    ScriviFile(CartellaImporta + "c.hfc", "aiuto", GENNAIO);
    ScriviFile(CartellaImporta + "note.txt", "via", GENNAIO);
    ScriviFile(CartellaImporta + "dati.xml", "<x/>", GENNAIO);
    // Creating the system tables also loads the import folder. The three program files are stored,
    // note.txt is removed without being stored, and the .xml file is left where it is.
    ASSERT_TRUE(CreaTabelleDiSistema());
    EXPECT_TRUE(EsisteFileTabella("a.res") && EsisteFileTabella("b.msk") && EsisteFileTabella("c.hfc"));
    EXPECT_FALSE(EsisteFileTabella("note.txt"));
    EXPECT_EQ(QDir(CartellaImporta).entryList(QDir::Files), QStringList{"dati.xml"});
}

// The start's splash says in words what the load does, never the table or the file name the
// program keeps its files under.
TEST_P(TestLibFileTabelle, LoSplashDiceCosaFaInParole) {
    // Records a label's text at the moment it is painted, so a text that is set and replaced
    // without reaching the screen is not counted. Repaints of the last text are skipped, whichever
    // label they come from.
    struct TDisegnate : QObject {
        QStringList Testi;
        bool eventFilter(QObject* Oggetto, QEvent* Evento) override {
            if (Evento->type() == QEvent::Paint)
                if (const auto* l = qobject_cast<QLabel*>(Oggetto);
                    l && !l->text().isEmpty() && (Testi.isEmpty() || Testi.last() != l->text()))
                    Testi << l->text();
            // Returning false lets the label go on and paint itself; true would swallow the event.
            return false;
        }
    } disegnate;
    MostraSplash();
    // Closes the splash even when an ASSERT leaves the test early. Being declared after the
    // filter, it runs before the filter is destroyed.
    const auto chiudi = qScopeGuard([] { ChiudiSplash(); });
    // The test's answerer shows no window of its own accord: the splash is shown here, so that
    // every text it is given is painted, as at a start.
    SplashForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(SplashForm));
    // The filter is installed once the window is exposed, so what was painted earlier stays out of
    // the list.
    for (QLabel* l : {SplashForm->LabelCaption, SplashForm->LabelDescr})
        l->installEventFilter(&disegnate);
    ScriviFile(CartellaImporta + "zov-2025-rx-3.ini", "[a]\r\n", GENNAIO);
    ScriviFile(CartellaImporta + "zov-2025-rx-4.ini", "[b]\r\n", GENNAIO);
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_gen"), CartellaImporta + "*.ini"));
    // The whole list is compared, so one extra text, such as a table or file name, would fail the
    // test. Two files give "1 di 2" and "2 di 2".
    EXPECT_EQ(disegnate.Testi, (QStringList{"Verifica dei file del programma da aggiornare in corso... ",
                                            "Aggiornamento dei file del programma: 1 di 2",
                                            "Aggiornamento dei file del programma: 2 di 2",
                                            "Aggiornamento dei file del programma completato"}));
}

TEST_P(TestLibFileTabelle, ScritturaSuDiscoEIniInMemoria) {
    Memorizza("x.def", "[a]\r\nb=1\r\n");
    // With an empty destination the file goes to the temporary folder under its own name; a
    // destination ending in a slash, below, is taken as a folder and the name is added to it.
    ASSERT_TRUE(FileTabellaToFile("x.def", {}));
    EXPECT_EQ(LeggiFile(PrgConf.Dirs.Temp + "x.def"), QByteArray("[a]\r\nb=1\r\n"));
    QDir().mkpath(Cartella.Percorso("dest/"));
    ASSERT_TRUE(FileTabellaToFile("x.def", Cartella.Percorso("dest/")));
    EXPECT_TRUE(QFile::exists(Cartella.Percorso("dest/x.def")));

    EXPECT_FALSE(FileTabellaToFile("manca.def", {}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().back().Testo.contains("File manca.def non trovato"));

    const std::unique_ptr<TIniFile> ini = FileTabellaToMemIni("x.def");
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->ReadInteger("a", "b"), 1);
    // Unlike the copy to disk, which returns false and shows a dialog, a missing file here gives a
    // valid object without sections, so the caller can read defaults from it.
    const std::unique_ptr<TIniFile> vuoto = FileTabellaToMemIni("manca.ini");
    ASSERT_TRUE(vuoto);
    EXPECT_TRUE(vuoto->ReadSections().isEmpty());
}

TEST_P(TestLibFileTabelle, ModelloCopiatoSoloSePiuRecente) {
    TCartellaTest modello;
    ScriviFile(modello.Percorso("trace.res"), "[globale]\r\n", GENNAIO);
    // The first copy finds nothing stored and puts the file in the folder; the system tables then
    // load it, and the second copy finds a row with the same time.
    ASSERT_TRUE(CopiaFileModello(modello.Percorso() + "/", CartellaImporta));
    ASSERT_TRUE(CreaTabelleDiSistema());
    EXPECT_TRUE(EsisteFileTabella("trace.res"));
    // Already stored with the same time: not copied again.
    ASSERT_TRUE(CopiaFileModello(modello.Percorso() + "/", CartellaImporta));
    EXPECT_FALSE(QFile::exists(CartellaImporta + "trace.res"));
}

// A file table that cannot be read is not an empty one: the load fails and the loose file stays
// for the next start; the model is not copied over it either.
TEST_P(TestLibFileTabelle, TabellaIllegibileNonEVuota) {
    ScriviFile(CartellaImporta + "a.res", "[globale]\r\n", GENNAIO);
    TCartellaTest modello;
    ScriviFile(modello.Percorso("b.res"), "[globale]\r\n", GENNAIO);
    // Without the table the reading itself fails, which is a different case from a query that
    // succeeds and returns no rows.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table tbl_file_res")));
    EXPECT_FALSE(AggiornaFileTabella(QStringLiteral("tbl_file_res"), CartellaImporta + "*.res"));
    EXPECT_TRUE(QFile::exists(CartellaImporta + "a.res"));
    EXPECT_FALSE(CopiaFileModello(modello.Percorso() + "/", CartellaImporta));
    EXPECT_FALSE(QFile::exists(CartellaImporta + "b.res"));
}

// Another workstation (LockPeer) holds the file table: the folder load waits for it and stores
// nothing meanwhile; once the load has the table, the other workstation is refused; at the end
// the load leaves no lock behind, neither the table's nor its operation lock.
TEST_P(TestLibFileTabelle, CaricamentoEUnAltraPostazioneNonScrivonoInsiemeLaTabella) {
    std::unique_ptr<TLockPeer> altra;
    ASSERT_NO_FATAL_FAILURE(AltraPostazioneConLaTabella(altra));
    for (const char* nome : {"a.res", "b.res", "c.res"})
        ScriviFile(CartellaImporta + nome, "[globale]\r\n", GENNAIO);

    // Counts the waits: if the load never had to wait, the checks inside the function below would
    // not run at all and the test would pass on nothing.
    int attese = 0;
    // Runs inside the load, in place of the wait window. The first attempt fails because the peer
    // holds the table; the peer then releases it, the second attempt takes it, and the peer in
    // turn is refused.
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        ++attese;
        t.EseguiTentativo();
        EXPECT_FALSE(t.Esito());
        EXPECT_EQ(UltMod("tbl_file_res", "a.res"), QStringLiteral("(nessuna riga)"));
        EXPECT_EQ(altra->Comando(QStringLiteral("end tbl TBL_FILE_RES")), 1);
        t.EseguiTentativo();
        ASSERT_TRUE(t.Ottenuto());
        EXPECT_EQ(altra->Comando(QStringLiteral("start tbl TBL_FILE_RES modifica")), lrOccupato);
    });
    ASSERT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_res"), CartellaImporta + "*.res"));
    EXPECT_EQ(attese, 1);
    for (const char* nome : {"a.res", "b.res", "c.res"})
        EXPECT_EQ(UltMod("tbl_file_res", nome), QStringLiteral("20250110083005")) << nome;
    EXPECT_TRUE(QDir(CartellaImporta).entryList(QDir::Files).isEmpty());

    // The peer can take both locks only if the load has released them.
    EXPECT_EQ(altra->Comando(QStringLiteral("start tbl TBL_FILE_RES modifica")), lrPreso);
    EXPECT_EQ(altra->Comando(QStringLiteral("start tbl LOCK_AGGIORNA_FILE_TABELLA caricamento")), lrPreso);
}

// A newer file whose store fails (here the table refuses its text) is not stored and stays in the
// folder for the next load; a file beside it that is stored goes.
TEST_P(TestLibFileTabelle, UnFileNonMemorizzatoRestaPerIlCaricamentoSeguente) {
    ASSERT_NO_FATAL_FAILURE(RifiutaInserimenti(QStringLiteral("tbl_file_res"), QStringLiteral("testofile")));
    ScriviFile(CartellaImporta + "a.res", "FALLISCE", GENNAIO);
    ScriviFile(CartellaImporta + "b.res", "[globale]\r\n", GENNAIO);
    // A single refused file does not make the load fail: it returns true and still handles the
    // other file, whereas an unreadable table makes it return false.
    EXPECT_TRUE(AggiornaFileTabella(QStringLiteral("tbl_file_res"), CartellaImporta + "*.res"));
    EXPECT_EQ(UltMod("tbl_file_res", "a.res"), QStringLiteral("(nessuna riga)"));
    EXPECT_TRUE(QFile::exists(CartellaImporta + "a.res"));
    EXPECT_EQ(UltMod("tbl_file_res", "b.res"), QStringLiteral("20250110083005"));
    EXPECT_FALSE(QFile::exists(CartellaImporta + "b.res"));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibFileTabelle);
