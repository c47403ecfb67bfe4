/*
 * Exercises the desktop helpers against real processes, files, archives and widgets instead of
 * mocks. Dialogs are the exception: a shared responder holds queued answers, plays the user when a
 * window opens and records what was shown, so a case queues its answers before the call and clears
 * the recorder when old messages could mislead it. Other state is process-wide too, namely
 * PrgConf, the environment and the C and Qt locales, and the cases that change it save it first
 * and put it back. Waits on other processes are bounded polls, so a failure ends in a failed check
 * and not in a hang.
 */
#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Processi.h"
#include "tests/framework/FixtureFramework.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UtenteNobody.h"
#include "tests/support/ZipTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <gtest/gtest.h>
#include <zip.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Polls for at most 200 × 10 ms, about two seconds, and leaves as soon as the process is gone. The
// final call reads the state afresh, so an exit during the last pause still counts.
bool AttendiFine(pid_t Pid) {
    for (int i = 0; i < 200 && ProcessoVivo(Pid); ++i)
        QThread::msleep(10);
    return !ProcessoVivo(Pid);
}

// ---------------------------------------------------------------------------------------------
// Data and identifiers
// ---------------------------------------------------------------------------------------------

TEST(Identificativi, TimbroCompatto) {
    const QDateTime t(QDate(2025, 3, 7), QTime(9, 5, 4, 123));
    EXPECT_EQ(FormattaDataOraCompatta(false, t), QStringLiteral("20250307090504"));
    EXPECT_EQ(FormattaDataOraCompatta(true, t), QStringLiteral("20250307090504123"));
    // Every part has a fixed width: 5 milliseconds are written as 005, so these stamps sort as
    // text in time order.
    EXPECT_EQ(FormattaDataOraCompatta(true, QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 5))),
              QStringLiteral("20250101000000005"));
}

TEST(Identificativi, FormaENessunaRipetizioneRavvicinata) {
    // The digits run from 0 to 8, a 9 never appears, so seven places allow 9^7 = 4,782,969
    // different identifiers per prefix.
    static const QRegularExpression terreno(QStringLiteral("^TE[0-8]{7}$"));
    static const QRegularExpression fabbricato(QStringLiteral("^FB[0-8]{7}$"));
    std::set<QString> visti;
    // Both kinds go into one set, but their prefixes keep them apart, so a clash means a repeat
    // within one kind. Independent random draws would not pass: 20,000 out of 4,782,969 would be
    // expected to give about 42 repeated pairs.
    for (int i = 0; i < 20000; ++i) {
        const QString t = GeneraIdTerreno();
        const QString f = GeneraIdFabbricato();
        ASSERT_TRUE(terreno.match(t).hasMatch()) << t.toStdString();
        ASSERT_TRUE(fabbricato.match(f).hasMatch()) << f.toStdString();
        ASSERT_TRUE(visti.insert(t).second) << t.toStdString();
        ASSERT_TRUE(visti.insert(f).second) << f.toStdString();
    }
}

TEST(Identificativi, ElencoApplicazioni) {
    EXPECT_EQ(GetIndiceApplicazione(QStringLiteral("zov")), 2);
    EXPECT_EQ(GetIdApplicazione(QStringLiteral("ZOV")), 2);
    // The Caf identifier is the plain one plus 100, here 2 and 102. For an unknown code the result
    // is 0 and not 100, so 0 can be tested as "not found" in each of these lookups.
    EXPECT_EQ(GetIdApplicazioneCaf(QStringLiteral("ZOV")), 102);
    EXPECT_EQ(GetIndiceApplicazioneDaId(2), 2);
    EXPECT_EQ(GetIndiceApplicazione(QStringLiteral("XXX")), 0);
    EXPECT_EQ(GetIdApplicazioneCaf(QStringLiteral("XXX")), 0);
    EXPECT_EQ(GetIndiceApplicazioneDaId(99), 0);
}

// ---------------------------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------------------------

// A copy of "sleep" under a name no other process has.
class Processi : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs on the same machine from counting or ending each
        // other's copies. The name is built first because the program path below is made from it.
        Nome = QStringLiteral("zovdormi%1").arg(::getpid());
        Programma = Dir.filePath(Nome);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), Programma));
        // QTemporaryDir creates a folder that only its owner can enter. Another user needs execute
        // permission on both the folder and the copy, otherwise the case that runs it as "nobody"
        // could not start it.
        QFile::setPermissions(Programma,
                              QFile::permissions(Programma) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        QFile::setPermissions(Dir.path(), QFile::permissions(Dir.path()) | QFileDevice::ExeOther);
    }
    // Starts a detached copy that sleeps 30 seconds, long enough to outlast the checks. It then
    // polls for up to a second until the name is visible in the process list, because the callers
    // count processes by that name straight afterwards.
    pid_t Avvia() {
        qint64 pid = 0;
        EXPECT_TRUE(QProcess::startDetached(Programma, {QStringLiteral("30")}, QString(), &pid));
        for (int i = 0; i < 100 && !IsProgrammaAttivo(Nome); ++i)
            QThread::msleep(10);
        return pid_t(pid);
    }
    // Where the other user can reach the copy, when there is such a folder: a case runs it as that
    // user, and the temporary folder may be closed to others.
    QTemporaryDir Dir{(CartellaPerNobody().isEmpty() ? QDir::tempPath() : CartellaPerNobody()) +
                      QStringLiteral("/zovtest-XXXXXX")};
    QString Nome;
    QString Programma;
};

TEST_F(Processi, TerminaSoloIProcessiDiQuelNome) {
    // Ending a program that is not running counts as success.
    EXPECT_TRUE(TerminaProgramma(QStringLiteral("/percorso/qualunque/nessunoSiChiamaCosi")));
    const pid_t a = Avvia();
    const pid_t b = Avvia();
    EXPECT_TRUE(IsProgrammaAttivo(Nome));
    // The count ignores case. The next call gives a folder the copy was not started from, and both
    // copies must still end: only the file name is compared.
    EXPECT_EQ(GetNumeroProcessi(Nome.toUpper()), 2);
    EXPECT_TRUE(TerminaProgramma(QStringLiteral("/altra/cartella/") + Nome));
    EXPECT_TRUE(AttendiFine(a));
    EXPECT_TRUE(AttendiFine(b));
    EXPECT_FALSE(IsProgrammaAttivo(Nome));
    EXPECT_EQ(GetNumeroProcessi(Nome), 0);
}

// argv[0] file names of the running processes, split by owner (this user or another).
std::pair<QSet<QString>, QMap<QString, pid_t>> NomiProcessi() {
    QSet<QString> miei;
    QMap<QString, pid_t> altrui;
    // /proc also holds folders that are not processes; their names do not convert to a number and
    // are skipped. A process that ends during the scan is skipped as well when its command line
    // can no longer be opened.
    for (const QString& v : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = pid_t(v.toInt(&ok));
        QFile cmd(QStringLiteral("/proc/") + v + QStringLiteral("/cmdline"));
        if (!ok || !cmd.open(QIODevice::ReadOnly))
            continue;
        // The arguments are separated by zero bytes, so the first piece is argv[0]. Kernel threads
        // have an empty command line and drop out at the next check.
        const QString nome = QFileInfo(QString::fromLocal8Bit(cmd.readAll().split('\0').value(0))).fileName();
        if (nome.isEmpty())
            continue;
        // The owner of the /proc folder tells whose process it is. For other users the map keeps
        // one pid per name, the last one met, which is enough to pick a process to watch.
        if (QFileInfo(QStringLiteral("/proc/") + v).ownerId() == ::geteuid())
            miei << nome;
        else
            altrui.insert(nome, pid);
    }
    return {miei, altrui};
}

TEST_F(Processi, IProcessiDiAltriUtentiNonSonoToccati) {
    // Without root no process can be started as somebody else, so the case borrows one that is
    // already running. As root it takes the other path and starts its own copy as uid 65534.
    if (::geteuid() != 0) {
        // Any process of another user whose name none of ours has: asked to end, it stays.
        const auto [miei, altrui] = NomiProcessi();
        for (auto it = altrui.cbegin(); it != altrui.cend(); ++it)
            if (!miei.contains(it.key()) && ProcessoVivo(it.value())) {
                // The call reports success although the process stays: processes of other users do
                // not count as still running. The short pause gives a signal sent by mistake time
                // to take effect.
                EXPECT_TRUE(TerminaProgramma(it.key())) << it.key().toStdString();
                QThread::msleep(50);
                EXPECT_TRUE(ProcessoVivo(it.value())) << it.key().toStdString();
                return;
            }
        GTEST_SKIP() << "nessun processo di un altro utente";
    }
    if (!RaggiungibileDaNobody(Programma, X_OK))
        GTEST_SKIP() << "l'utente \"nobody\" non raggiunge " << Programma.toStdString()
                     << ": nessuna cartella temporanea gli è accessibile";
    const pid_t altro = ::fork();
    ASSERT_GE(altro, 0);
    if (altro == 0) {
        // The group is changed first, since after setuid the process would no longer have the
        // right to change it. The child leaves with _exit, so that it does not run the exit
        // handlers or flush the buffers inherited from the test program.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(90);
        const QByteArray p = QFile::encodeName(Programma);
        ::execl(p.constData(), p.constData(), "30", static_cast<char*>(nullptr));
        ::_exit(91);
    }
    // Until execl has taken place the child is still an image of the test program and its exe link
    // points there. Waiting for the link to change, for up to a second, makes sure that a process
    // of the other user with the same name exists before the count.
    for (int i = 0; i < 100 && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(altro)) != Programma;
         ++i)
        QThread::msleep(10);
    const pid_t mio = Avvia();
    // Two processes have this name now, and only the one owned by the current user is counted.
    EXPECT_EQ(GetNumeroProcessi(Nome), 1);
    EXPECT_TRUE(TerminaProgramma(Nome));
    EXPECT_TRUE(AttendiFine(mio));
    QThread::msleep(50);
    EXPECT_TRUE(ProcessoVivo(altro));
    ::kill(altro, SIGKILL);
    ::waitpid(altro, nullptr, 0);
}

TEST(Avvio, AttesaConLimiteECartellaDiLavoro) {
    TCartellaTest dir;
    const QString script = dir.Percorso("con spazio/scrivi.sh");
    ScriviFile(script, "#!/bin/sh\npwd > \"$1\"\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // The quoted argument must reach the script as one word, blank included. It is a relative
    // name, so finding the file beside the script shows that the program was run in its own
    // folder.
    EXPECT_TRUE(RunPrgAndWait(script, QStringLiteral("\"esito uno.txt\""), 10000, 1));
    QFile esito(dir.Percorso("con spazio/esito uno.txt"));
    ASSERT_TRUE(esito.open(QIODevice::ReadOnly));
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, and pwd may then print a different spelling of the same place.
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(esito.readAll().trimmed())).canonicalFilePath(),
              QFileInfo(dir.Percorso("con spazio")).canonicalFilePath());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    // A program that outlives the limit: the message, false, and it keeps running.
    const QString dormi = dir.Percorso("dorme.sh");
    // The script writes its own process id next to itself before sleeping. Nothing else here gives
    // the test that id, and it needs it to check that the process survived and then to end it.
    ScriviFile(dormi, "#!/bin/sh\necho $$ > \"$0.pid\"\nsleep 2\n");
    QFile::setPermissions(dormi, QFile::permissions(dormi) | QFileDevice::ExeOwner);
    EXPECT_FALSE(RunPrgAndWait(dormi, QString(), 0, 1));
    EXPECT_TRUE(Mostrato(QStringLiteral("Impossibile creare il processo\r\nApplicazione: ") + dormi +
                         QStringLiteral("\r\nErrore: WAIT_TIMEOUT")));
    QFile pid(dormi + QStringLiteral(".pid"));
    // The call has returned without waiting, so the script may not have written its id yet.
    // Testing the size and not mere existence avoids reading the file between its creation and the
    // write.
    for (int i = 0; i < 200 && pid.size() == 0; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t p = pid_t(pid.readAll().trimmed().toInt());
    EXPECT_TRUE(ProcessoVivo(p));
    ::kill(p, SIGKILL);

    // Clearing the recorder ensures that the message checked below comes from this call. A program
    // that cannot be started has its own text, different from the one for an expired limit.
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RunPrgAndWait(dir.Percorso("manca"), QString(), 1000, 1));
    EXPECT_TRUE(Mostrato(QStringLiteral("Impossibile eseguire il programma\r\nApplicazione: ") +
                         dir.Percorso("manca")));
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

TEST(FileDesktop, DecomprimiERifiutaLeVociFuoriCartella) {
    TCartellaTest dir;
    const QList<std::pair<QByteArray, QByteArray>> buone = {{"a.txt", "uno"}, {"sotto/b.txt", "due"}};
    CreaZip(dir.Percorso("buono.zip"), buone);
    // Neither level of nuova/dest exists beforehand, so the extraction has to create the
    // destination as well as the subfolder found inside the archive.
    ASSERT_TRUE(DecomprimiFile(dir.Percorso("buono.zip"), dir.Percorso("nuova/dest")));
    EXPECT_TRUE(QFile::exists(dir.Percorso("nuova/dest/sotto/b.txt")));

    // From x/y the two steps up lead back to the test folder, so an entry written outside would
    // land exactly at the fuori.txt checked below. The harmless entry comes first, so a good start
    // must not make the archive pass.
    const QList<std::pair<QByteArray, QByteArray>> cattive = {{"ok.txt", "ok"}, {"../../fuori.txt", "no"}};
    CreaZip(dir.Percorso("cattivo.zip"), cattive);
    EXPECT_FALSE(DecomprimiFile(dir.Percorso("cattivo.zip"), dir.Percorso("x/y")));
    EXPECT_FALSE(QFile::exists(dir.Percorso("fuori.txt")));
    EXPECT_TRUE(Mostrato(QStringLiteral("DecomprimiFile")) ||
                Mostrato(QStringLiteral("Nome file: ") + dir.Percorso("cattivo.zip")));
}

TEST(FileDesktop, ListaLetturaEScrittura) {
    TCartellaTest dir;
    ScriviFile(dir.Percorso("a.txt"));
    ScriviFile(dir.Percorso("b.txt"));
    ScriviFile(dir.Percorso(".c.txt"));
    ScriviFile(dir.Percorso("d.log"));
    QDir().mkpath(dir.Percorso("e.txt"));
    // The target does not exist, so f.txt is a dangling link. It must be listed all the same, like
    // the hidden file and the folder e.txt; only d.log stays out.
    ASSERT_TRUE(QFile::link(dir.Percorso("manca"), dir.Percorso("f.txt")));
    // Every entry of the pattern, whatever its kind: the caller refuses what it cannot read.
    QStringList l = GetListaFile(dir.Percorso("*.txt"));
    // Sorting makes the comparison independent of the order in which the folder is read; the dot
    // of .c.txt sorts before the letters.
    l.sort();
    EXPECT_EQ(l, (QStringList{dir.Percorso(".c.txt"), dir.Percorso("a.txt"), dir.Percorso("b.txt"),
                              dir.Percorso("e.txt"), dir.Percorso("f.txt")}));

    // The length 8 is needed because the text contains a zero byte: measured as a C string it
    // would stop after "uno". That byte and the final 0xff must survive the round trip unchanged.
    const QByteArray dati("uno\0due\xff", 8);
    EXPECT_TRUE(AnsiStringToFile(dir.Percorso("dati.bin"), dati));
    EXPECT_EQ(FileToAnsiString(dir.Percorso("dati.bin")), dati);
    EXPECT_TRUE(FileToAnsiString(dir.Percorso("manca")).isEmpty());
    EXPECT_TRUE(GetDataFile(dir.Percorso("dati.bin")).isValid());
    EXPECT_FALSE(GetDataFile(dir.Percorso("manca")).isValid());
    EXPECT_FALSE(GetDataUltimaModifica(dir.Percorso("manca")).isValid());
}

TEST(FileDesktop, ProgrammaAssociatoDalRegistro) {
    TCartellaTest dir;
    const TPrgConf salvato = PrgConf;
    PrgConf.Dirs.Configs.Configs = dir.Percorso("Configs/");
    WriteRegString(HKEY_CLASSES_ROOT, QStringLiteral(".pdf"), QString(), QStringLiteral("AcroExch.Document"),
                   true);
    WriteRegString(HKEY_CLASSES_ROOT, QStringLiteral("AcroExch.Document\\Shell\\Open\\Command"), QString(),
                   QStringLiteral("\"C:\\Program Files\\Adobe\\Acrobat.exe\" \"%1\""), true);
    // The lookup takes two steps: the extension's default value names a class, and that class
    // holds the open command. Only the program comes back, without its quotes and without the "%1"
    // argument.
    EXPECT_EQ(GetProgrammaAssociato(QStringLiteral("modello.pdf")),
              QStringLiteral("C:\\Program Files\\Adobe\\Acrobat.exe"));
    EXPECT_TRUE(GetProgrammaAssociato(QStringLiteral("modello.xyz")).isEmpty());
    PrgConf = salvato;
}

TEST(FileDesktop, IstruzioniPdf) {
    const TPrgConf salvato = PrgConf;
    PrgConf.Dirs.PdfManuali = QStringLiteral("/app/PdfManuali/");
    // The number selects a fixed file name that is appended to the manuals folder; the case
    // creates no such file. Numbers below, between and beyond the known ones, such as 0, 5 and
    // 200, give an empty string.
    EXPECT_EQ(GetFileIstruzioniPdf(10), QStringLiteral("/app/PdfManuali/ZOV-2025-istr-1.pdf"));
    EXPECT_EQ(GetFileIstruzioniPdf(13), QStringLiteral("/app/PdfManuali/ZOV-2025-indicatori.PDF"));
    EXPECT_TRUE(GetFileIstruzioniPdf(0).isEmpty());
    EXPECT_TRUE(GetFileIstruzioniPdf(5).isEmpty());
    EXPECT_TRUE(GetFileIstruzioniPdf(200).isEmpty());
    EXPECT_TRUE(GetFilePdfAggiuntivo(0).isEmpty());
    PrgConf = salvato;
}

// ---------------------------------------------------------------------------------------------
// Pickers and dialogs
// ---------------------------------------------------------------------------------------------

TEST(Dialoghi, SceltaCartella) {
    TCartellaTest dir;
    // The queued choice has blanks around it and two slashes at the end; the result must be
    // trimmed and end in exactly one. A chosen folder that does not exist counts as no choice.
    RisponditoreTest().AccodaFile(QStringLiteral("  ") + dir.Percorso() + QStringLiteral("//  "));
    EXPECT_EQ(GetSelDirectory(QStringLiteral("/"), QStringLiteral("Titolo")),
              dir.Percorso() + QLatin1Char('/'));
    RisponditoreTest().AccodaFile(dir.Percorso("cancellata"));
    EXPECT_TRUE(GetSelDirectory(QStringLiteral("/"), QStringLiteral("Titolo")).isEmpty());
    EXPECT_TRUE(GetSelDirectory(QStringLiteral("/"), QStringLiteral("Titolo")).isEmpty()); // cancelled
}

TEST(Dialoghi, InputConPulsanti) {
    QString testo = QStringLiteral("iniziale");
    // The queued function runs in place of the user when the dialog opens, and its return value
    // becomes the dialog's result. The cast is to a reference, so a dialog of another type throws
    // instead of passing unnoticed.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TInputMessaggioForm&>(d);
        EXPECT_EQ(f.EditInput->count(), 2);
        EXPECT_EQ(f.EditInput->currentText(), QStringLiteral("iniziale"));
        EXPECT_EQ(f.LabelIstruzione->text(), QStringLiteral("Conferma"));
        // Two buttons are requested but only one caption is supplied, so the first takes the new
        // text and the second keeps its standard one.
        EXPECT_EQ(f.Pulsanti.size(), 2);
        EXPECT_EQ(f.Pulsanti[0]->text(), QStringLiteral("Prosegui")); // replaced caption
        EXPECT_EQ(f.Pulsanti[1]->text(), QStringLiteral("&Annulla"));
        EXPECT_TRUE(f.Pulsanti[0]->isDefault());
        f.EditInput->setCurrentText(QStringLiteral("scelto"));
        f.Pulsanti[0]->click();
        return f.result();
    });
    EXPECT_EQ(ViewInputMessaggio(QStringLiteral("Contenuto"), QString(), testo, 0, {"uno", "due"}, 3, {2, 3},
                                 2, {QStringLiteral("Prosegui")}, QString()),
              1);
    EXPECT_EQ(testo, QStringLiteral("scelto"));

    // Closed without a button: 0 and the text unchanged.
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        // The edit is made in the dialog and then rejected, so "perso" must not reach the caller's
        // variable, which still holds the value from the first half.
        dynamic_cast<TInputMessaggioForm&>(d).EditInput->setCurrentText(QStringLiteral("perso"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(ViewInputMessaggio(QString(), QString(), testo, 0, {}, 0, {0, 1}, 1, {}, QString()), 0);
    EXPECT_EQ(testo, QStringLiteral("scelto"));
}

TEST(Dialoghi, NoteRestituisceIlTesto) {
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TNoteForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Appunti"));
        f.MemoDich->appendPlainText(QStringLiteral("aggiunta"));
        return int(QDialog::Rejected);
    });
    // The text comes back even though the dialog ended as rejected: closing the notes window does
    // not discard what was typed.
    EXPECT_EQ(OpenNoteForm(QStringLiteral("nota")), QStringLiteral("nota\naggiunta"));
}

// ---------------------------------------------------------------------------------------------
// Main window
// ---------------------------------------------------------------------------------------------

TEST(FinestraPrincipale, AdattamentoEBarraDiStato) {
    QWidget figlia;
    figlia.setGeometry(100, 100, 200, 100);
    AdattaFormAMainForm(&figlia, true, true); // no main window: nothing
    EXPECT_EQ(figlia.geometry(), QRect(100, 100, 200, 100));
    SetTextStatusBar(0, QStringLiteral("testo"));

    QMainWindow main;
    main.setObjectName(QStringLiteral("MainForm"));
    auto* ribbon = new QWidget;
    ribbon->setFixedHeight(120);
    main.setMenuWidget(ribbon);
    auto* p0 = new QLabel;
    auto* p1 = new QLabel;
    main.statusBar()->addWidget(p0);
    main.statusBar()->addWidget(p1);
    main.resize(1000, 800);
    main.show();
    AdattaFormAMainForm(&figlia, true, true);
    // With a window 1000 wide, a margin of 30 on each side leaves 940. The top is the ribbon's 120
    // plus 5, and the height is what remains after the ribbon, a further 30 and the status bar,
    // whose height is read at run time because it depends on style and font.
    EXPECT_EQ(figlia.geometry().left(), 30);
    EXPECT_EQ(figlia.geometry().width(), 940);
    EXPECT_EQ(figlia.geometry().top(), 125);
    EXPECT_EQ(figlia.geometry().height(), 800 - 120 - 30 - main.statusBar()->height());

    SetTextStatusBar(2, QStringLiteral("oltre")); // index equal to the panel count: nothing
    SetTextStatusBar(1, QStringLiteral("Ricerca di aggiornamenti in corso..."));
    // A panel follows its text: writing something shows it, and writing an empty string both
    // clears and hides it.
    EXPECT_EQ(p1->text(), QStringLiteral("Ricerca di aggiornamenti in corso..."));
    EXPECT_FALSE(p1->isHidden());
    SetTextStatusBar(1, QString());
    EXPECT_TRUE(p1->text().isEmpty());
    EXPECT_TRUE(p1->isHidden());
}

// The Italian locale of the C library for as long as it lives, taken from the environment as the
// toolkit takes it at start (LC_ALL=it_IT.UTF-8); compiled into the test's folder when the
// system has not installed it.
class TLocaleItaliano {
public:
    // The old locale name is copied into a string because later setlocale calls may overwrite the
    // buffer it came from. The variables are saved before they are changed, and the Qt default is
    // captured by the default-constructed QLocale member.
    explicit TLocaleItaliano(const TCartellaTest& Dir)
        : FPrecedente(std::setlocale(LC_ALL, nullptr)), FLcAll(qgetenv("LC_ALL")),
          FLocPath(qgetenv("LOCPATH")) {
        qputenv("LC_ALL", "it_IT.UTF-8");
        if (Attiva())
            return;
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("it_IT"), QStringLiteral("-f"),
                           QStringLiteral("UTF-8"), Dir.Percorso("it_IT.UTF-8")});
        // LOCPATH tells the C library where to look for compiled locales. The result of the second
        // attempt is not kept, so whoever creates the object has to ask Attiva whether it worked.
        qputenv("LOCPATH", QFile::encodeName(Dir.Percorso()));
        Attiva();
    }
    // The environment goes back first, because the C library consults LOCPATH when it loads a
    // locale and the saved name has to be resolved as it was before. The Qt default is restored
    // last, undoing a change made by the program's own start-up.
    ~TLocaleItaliano() {
        Ripristina("LC_ALL", FLcAll);
        Ripristina("LOCPATH", FLocPath);
        std::setlocale(LC_ALL, FPrecedente.c_str());
        QLocale::setDefault(FQtPrecedente);
    }
    // The user's locale, as the toolkit sets it at start; false when the system has none.
    bool Attiva() const {
        // This is more than a query: each call sets the locale of the whole process from the
        // environment. The decimal point is compared as well, so that a locale which loads but
        // does not use the comma is not taken for the Italian one.
        return std::setlocale(LC_ALL, "") && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }

private:
    static void Ripristina(const char* Nome, const QByteArray& Valore) {
        // A null value means that the variable was not set at all, so it is removed; an empty but
        // existing one is written back as empty.
        if (Valore.isNull())
            qunsetenv(Nome);
        else
            qputenv(Nome, Valore);
    }
    const std::string FPrecedente;
    const QByteArray FLcAll, FLocPath;
    const QLocale FQtPrecedente;
};

// The parts of a workbook, by name.
QMap<QString, QByteArray> PartiXlsx(const QString& NomeFile) {
    QMap<QString, QByteArray> Parti;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(NomeFile).constData(), ZIP_RDONLY, &err);
    // An archive that cannot be opened gives an empty map, which the caller notices when the sheet
    // is not among the parts.
    if (!z)
        return Parti;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const char* Nome = zip_get_name(z, zip_uint64_t(i), 0);
        Parti.insert(QString::fromUtf8(Nome), VoceZip(NomeFile, Nome));
    }
    zip_discard(z);
    return Parti;
}

// A workbook written while the user's locale has the decimal comma carries every number with a
// point, in the cells as in the page set-up; with and without the program's own start-up fixing
// the formats.
TEST(EsportazioneXLS, NumeriIndipendentiDallaLinguaDellUtente) {
    // The folder is declared before the locale object and so outlives it: the compiled locale is
    // still on disk while the old settings are being restored.
    TCartellaTest dir;
    TLocaleItaliano Italiano(dir);
    if (!Italiano.Attiva())
        GTEST_SKIP() << "the C library offers no Italian locale here";
    QStandardItemModel m(0, 2);
    m.setHorizontalHeaderLabels({"Descrizione", "Importo"});
    for (const double v : {1234.5, -0.125, 3.0}) {
        auto* importo = new QStandardItem;
        // The value is stored as a double and not as text; otherwise the export would have no
        // number to format and the check would prove nothing.
        importo->setData(v, Qt::DisplayRole);
        m.appendRow({new QStandardItem("riga"), importo});
    }
    QTableView griglia;
    griglia.setModel(&m);
    // Finds a number with a comma that fills a whole attribute or element, such as left="0,7" or
    // <v>1234,5</v>. Commas within ordinary text do not match.
    static const QRegularExpression NumeroConVirgola(QStringLiteral("(=\"|>)-?\\d+,\\d+(\"|<)"));
    const bool ConXmllint = !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
    // The pass without the start-up call must come first, since the formats that call sets belong
    // to the process and would carry over into the other pass.
    for (const bool AvvioDelProgramma : {false, true}) {
        SCOPED_TRACE(AvvioDelProgramma ? "after the program's start" : "as the toolkit leaves it");
        ASSERT_TRUE(Italiano.Attiva());
        if (AvvioDelProgramma)
            ImpostaFormatiNumeriDate();
        const QString File = dir.Percorso(AvvioDelProgramma ? "avvio.xlsx" : "toolkit.xlsx");
        QString errore;
        ASSERT_TRUE(EsportaVistaInXLSX(&griglia, File, errore)) << errore.toStdString();
        const QMap<QString, QByteArray> Parti = PartiXlsx(File);
        ASSERT_TRUE(Parti.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
        for (auto p = Parti.cbegin(); p != Parti.cend(); ++p) {
            SCOPED_TRACE(p.key().toStdString());
            const QRegularExpressionMatch Virgola = NumeroConVirgola.match(QString::fromUtf8(p.value()));
            EXPECT_FALSE(Virgola.hasMatch()) << Virgola.captured().toStdString();
            if (ConXmllint) {
                const QString Parte = dir.Percorso("parte.xml");
                ScriviFileTest(Parte, p.value());
                EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Parte}),
                          0);
            }
        }
        const QByteArray Foglio = Parti.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        // 1234.5 and -0.125 have exact binary forms, so their text is not affected by rounding,
        // and 3.0 must lose its decimals. The left margin stands for the numbers of the page
        // set-up.
        for (const char* Atteso : {"<v>1234.5</v>", "<v>-0.125</v>", "<v>3</v>", "left=\"0.7\""})
            EXPECT_TRUE(Foglio.contains(Atteso)) << Atteso;
    }
}

TEST(EsportazioneXLS, GrigliaEAlbero) {
    TCartellaTest dir;
    QStandardItemModel m(0, 3);
    m.setHorizontalHeaderLabels({"Cognome", "Importo", "Nascosta"});
    m.appendRow({new QStandardItem("Rossi"), new QStandardItem, new QStandardItem("segreto")});
    m.item(0, 1)->setData(1234.5, Qt::DisplayRole);
    auto* padre = new QStandardItem("Bianchi");
    // The child hangs below Bianchi and the tree is never expanded, so finding it in the sheet
    // shows that collapsed rows are exported too.
    padre->appendRow({new QStandardItem("Figlio"), new QStandardItem("7"), new QStandardItem});
    m.appendRow({padre, new QStandardItem, new QStandardItem});
    QTreeView albero;
    albero.setModel(&m);
    albero.setColumnHidden(2, true);

    QString errore;
    ASSERT_TRUE(EsportaVistaInXLSX(&albero, dir.Percorso("a.xlsx"), errore)) << errore.toStdString();
    const QByteArray stringhe = VoceZip(dir.Percorso("a.xlsx"), "xl/sharedStrings.xml");
    const QByteArray foglio = VoceZip(dir.Percorso("a.xlsx"), "xl/worksheets/sheet1.xml");
    for (const char* t : {"Cognome", "Importo", "Rossi", "Bianchi", "Figlio"})
        EXPECT_TRUE(stringhe.contains(t)) << t;
    EXPECT_FALSE(stringhe.contains("Nascosta"));
    EXPECT_FALSE(stringhe.contains("segreto"));
    EXPECT_TRUE(foglio.contains("<v>1234.5</v>"));
    EXPECT_TRUE(foglio.contains("<row r=\"4\"")); // header, two rows and the child

    // The whole command: the file named by the user gets its extension; "No" opens nothing.
    QTableView griglia;
    // The table shows the same model with no column hidden and no expansion of children, since a
    // table view displays only the top level.
    griglia.setModel(&m);
    RisponditoreTest().AccodaFile(dir.Percorso("esportati"));
    RisponditoreTest().AccodaRisultato(101);
    EsprtaInXLS(&griglia);
    EXPECT_TRUE(QFile::exists(dir.Percorso("esportati.xlsx")));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              QStringLiteral("Vuoi aprire il file: ") + dir.Percorso("esportati.xlsx"));

    // Only the selected rows.
    griglia.selectionModel()->select(m.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The last argument restricts the export to the selection, here row 1, Bianchi. Its child
    // belongs to the same model but is not part of the selection.
    ASSERT_TRUE(EsportaVistaInXLSX(&griglia, dir.Percorso("s.xlsx"), errore, false)) << errore.toStdString();
    const QByteArray scelte = VoceZip(dir.Percorso("s.xlsx"), "xl/sharedStrings.xml");
    EXPECT_TRUE(scelte.contains("Bianchi"));
    EXPECT_FALSE(scelte.contains("Rossi"));
    EXPECT_FALSE(scelte.contains("Figlio")) << "a child of a selected row is not selected";

    // Cancelled: nothing written, nothing asked.
    RisponditoreTest().Azzera();
    // No file name is queued after the reset, which the responder treats as a cancelled choice.
    EsprtaInXLS(&griglia);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    // The folder does not exist, so the export must return false and explain why in errore.
    EXPECT_FALSE(EsportaVistaInXLSX(&griglia, dir.Percorso("manca/a.xlsx"), errore));
    EXPECT_FALSE(errore.isEmpty());
}

} // namespace
