/*
 * Exercises the file, program, registry, text and scan helpers against real files in a per-test
 * temporary folder, and against dialogs that are recorded instead of shown. A test queues the
 * answers or window callbacks on RisponditoreTest() first, makes the call, then reads the recorded
 * dialogs; Azzera() comes between calls whose dialogs must be counted separately. The helpers read
 * process-wide state such as PrgConf, InterfacciaPronta, PATH and the fixed clock, so a test that
 * changes it has to put it back for the next ones. Locks are taken through TBlocco, which stands
 * for a second program holding the file.
 */
#include "framework/LibEccezioni.h"
#include "framework/LibFileInUseForm.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "tests/framework/FixtureFramework.h"
#include "tests/support/UtenteNobody.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Yields a marker for a file that cannot be opened, so that a comparison can tell it from an empty
// one.
QByteArray LeggiFile(const QString& NomeFile) {
    QFile f(NomeFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<mancante>");
}

// Another handle holding the file, as another program would.
class TBlocco {
public:
    // flock ties the lock to this open() and not to the process, so another open of the same file
    // conflicts with it even inside the test program. A read-only descriptor is enough for an
    // exclusive lock. Without LOCK_NB the call waits if the file is already locked, so two TBlocco
    // on one file in the same thread would hang.
    explicit TBlocco(const QString& NomeFile)
        : FFd(::open(QFile::encodeName(NomeFile).constData(), O_RDONLY)) {
        EXPECT_GE(FFd, 0);
        EXPECT_EQ(::flock(FFd, LOCK_EX), 0);
    }
    ~TBlocco() { Rilascia(); }
    void Rilascia() {
        // Closing the descriptor drops the lock. Setting FFd to -1 afterwards makes a second call
        // do nothing, which matters because the destructor runs after an explicit Rilascia() too
        // and must not close a number that has since been given to another file.
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd;
};

// Sets the interface-ready flag for one test.
class TInterfacciaPronta {
public:
    // The old value is copied in the initializer list, before the body overwrites the flag.
    TInterfacciaPronta() : FPrima(InterfacciaPronta) { InterfacciaPronta = true; }
    ~TInterfacciaPronta() { InterfacciaPronta = FPrima; }

private:
    bool FPrima;
};

// ---------------------------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------------------------

TEST(Programmi, RigaDiComandoSenzaShell) {
    TCartellaTest dir;
    const QString x = dir.Percorso("x");
    // Each tail would create the file x if a shell read the line. Passed as plain arguments they
    // are merely printed by echo, so the exit code is 0 and x never appears; the two checks are
    // needed together, since a shell could return 0 as well.
    for (const QString& coda :
         QStringList{QStringLiteral("; touch ") + x, QStringLiteral("&& touch ") + x,
                     QStringLiteral("| touch ") + x, QStringLiteral("$(touch ") + x + QLatin1Char(')'),
                     QStringLiteral("`touch ") + x + QLatin1Char('`'), QStringLiteral("\n touch ") + x}) {
        EXPECT_EQ(RunPrgExitCode(QStringLiteral("/bin/echo ciao ") + coda, 0, true), 0);
        EXPECT_FALSE(QFile::exists(x)) << coda.toStdString();
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST(Programmi, CodiceDUscitaEArgomentiTraVirgolette) {
    // The quoted part must reach sh as one argument: split at the blank, sh would run a bare
    // "exit" and answer 0 instead of 3. The next line does the same with the program path itself
    // in quotes.
    EXPECT_EQ(RunPrgExitCode(QStringLiteral("/bin/sh -c \"exit 3\""), 0, true), 3);
    EXPECT_EQ(RunPrgExitCode(QStringLiteral("\"/bin/sh\" -c \"exit 4\""), 0, true), 4);
    // Without waiting the answer is 0.
    EXPECT_EQ(RunPrgExitCode(QStringLiteral("/bin/sh -c \"exit 5\""), 0, false), 0);
    // Blanks separate arguments except inside double quotes, and the quotes themselves are
    // removed. The lone semicolon stays an ordinary argument.
    EXPECT_EQ(DividiRigaComando(QStringLiteral("\"/opt/a b/prog\" -x \"due parole\" ;")),
              (QStringList{"/opt/a b/prog", "-x", "due parole", ";"}));
}

TEST(Programmi, ProgrammaMancante) {
    // A program that cannot be started also answers 0, like one that ended well, so the exit code
    // alone does not tell the two apart; the dialog does.
    EXPECT_EQ(RunPrgExitCode(QStringLiteral("/non/esiste/prog -a"), 0, true), 0);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const QString t = RisponditoreTest().Dialoghi()[0].Testo;
    EXPECT_TRUE(t.startsWith(
        QStringLiteral("Impossibile eseguire il programma\r\nApplicazione: /non/esiste/prog -a")));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(RunPrg(QStringLiteral("/non/esiste/prog"), QString(), 1));
    EXPECT_TRUE(Mostrato(QStringLiteral("File: /non/esiste/prog \r\nProgramma non trovato")));
    RisponditoreTest().Azzera();
    // The folder is missing here as well as the file, and the text says that the path was not
    // found. With an existing folder the wording is "File non trovato", as the saved-document test
    // expects.
    EXPECT_FALSE(ApriFile(QStringLiteral("/non/esiste/documento.pdf")));
    EXPECT_TRUE(Mostrato(QStringLiteral("Impossibile aprire il file /non/esiste/documento.pdf.\r\n"
                                        "Percorso non trovato.")));
}

// With no desktop program for it, the message says once what could not be opened and which kind of
// program is missing: a web address is not a file's extension, nor is a folder. A file or folder
// that is there is no error: an information names it and its folder. No internal names under it.
TEST(Programmi, NessunProgrammaDelDesktop) {
    TCartellaTest Dir;
    QDir().mkpath(Dir.Percorso("cartella"));
    const QString documento = Dir.Percorso("nota.odt");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The file has to exist, or the case would end in the missing-file error.
    QFile(documento).open(QIODevice::WriteOnly);
    // No desktop opener can be found: the test's own empty folder is the whole search path.
    const QByteArray path = qgetenv("PATH");
    // The environment belongs to the whole process, so the old value is kept and written back
    // after the loop.
    qputenv("PATH", Dir.Percorso().toLocal8Bit());
    const QString cartella = QDir::toNativeSeparators(QFileInfo(documento).absolutePath());
    // The icon is part of what is checked: the two addresses give an error, while the folder and
    // the file, which exist, give an information.
    const struct {
        QString Nome, Attesa;
        TIconaDialogo Icona;
    } casi[] = {
        {QStringLiteral("https://www.velmor.example"),
         QStringLiteral("Impossibile aprire l'indirizzo https://www.velmor.example.\r\n"
                        "Nessun browser internet è impostato sul desktop."),
         TIconaDialogo::Errore},
        {QStringLiteral("mailto:assistenza@velmor.example"),
         QStringLiteral("Impossibile aprire l'indirizzo mailto:assistenza@velmor.example.\r\n"
                        "Nessun programma di posta elettronica è impostato sul desktop."),
         TIconaDialogo::Errore},
        {Dir.Percorso("cartella"),
         QStringLiteral("La cartella ") + QDir::toNativeSeparators(Dir.Percorso("cartella")) +
             QStringLiteral(" non può essere mostrata.\r\nNessun gestore dei file è impostato sul desktop per aprire "
                            "le cartelle."),
         TIconaDialogo::Informazione},
        {documento,
         QStringLiteral("Il file nota.odt della cartella ") + cartella +
             QStringLiteral(" non può essere mostrato.\r\nNessuna applicazione del desktop apre i file di tipo .odt: "
                            "aprirlo dalla cartella con un altro programma."),
         TIconaDialogo::Informazione},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome.toStdString());
        // Clearing the record in each round lets the size check below prove that one call shows
        // exactly one dialog.
        RisponditoreTest().Azzera();
        EXPECT_FALSE(ApriFile(c.Nome));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, c.Attesa);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Icona, c.Icona);
        EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Dettagli.isEmpty());
    }
    qputenv("PATH", path);
}

// A document the program has just saved that no desktop program opens is no error: one
// information names the file, its folder and why; a file that is not there is an error still.
TEST(Programmi, UnDocumentoSalvatoENonApertoDiceDoveE) {
    TCartellaTest Dir;
    const QString documento = Dir.Percorso("distinta.pdf");
    QFile(documento).open(QIODevice::WriteOnly);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", Dir.Percorso().toLocal8Bit());
    // The two cases differ in whether the file exists. The saved one gets an information with its
    // name and folder, the missing one an error with the full path.
    const struct {
        QString Nome, Attesa;
        TIconaDialogo Icona;
    } casi[] = {
        {documento,
         QStringLiteral("Il documento è stato salvato nel file distinta.pdf\r\ndella cartella ") +
             QDir::toNativeSeparators(QFileInfo(documento).absolutePath()) +
             QStringLiteral(".\r\nNessuna applicazione del desktop apre i file di tipo .pdf: aprirlo dalla cartella "
                            "con un altro programma."),
         TIconaDialogo::Informazione},
        {Dir.Percorso("mancante.pdf"),
         QStringLiteral("Impossibile aprire il file ") + Dir.Percorso("mancante.pdf") + QStringLiteral(".\r\nFile non trovato."),
         TIconaDialogo::Errore},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome.toStdString());
        RisponditoreTest().Azzera();
        // The answer is false even when the dialog is a mere information: it tells whether the
        // document was opened, not whether it was saved.
        EXPECT_FALSE(ApriDocumentoSalvato(c.Nome));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, c.Attesa);
        EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Icona, c.Icona);
    }
    qputenv("PATH", path);
}

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

class Registro : public testing::Test {
protected:
    // Moves the store into the test's own folder, so that no real settings are read or written.
    // The user name becomes part of the per-user file name, Registro-mario.txt. Salvato must be
    // filled before the first change to PrgConf.
    void SetUp() override {
        Salvato = PrgConf;
        PrgConf.Dirs.Configs.Configs = Dir.Percorso("Configs/");
        PrgConf.AppInfo.UserName = QStringLiteral("mario");
        PrgConf.AppInfo.Windows64 = true;
    }
    // The whole structure is copied back, so a test may change any field. The framework calls this
    // after a fatal assertion in the test body as well.
    void TearDown() override { PrgConf = Salvato; }
    TCartellaTest Dir;
    TPrgConf Salvato;
};

TEST_F(Registro, ScritturaELetturaPerRadiceEVista) {
    const QString k = QStringLiteral("\\Software\\Quorvane\\Prova\\");
    // One key and one name are written in three places: for the user, and for the machine with the
    // last argument true and then false. The reads below must give back three different texts, so
    // no write may land on another's value.
    EXPECT_TRUE(WriteRegString(HKEY_CURRENT_USER, k, QStringLiteral("Nome"), QStringLiteral("utente"), true));
    EXPECT_TRUE(
        WriteRegString(HKEY_LOCAL_MACHINE, k, QStringLiteral("Nome"), QStringLiteral("macchina64"), true));
    EXPECT_TRUE(
        WriteRegString(HKEY_LOCAL_MACHINE, k, QStringLiteral("Nome"), QStringLiteral("macchina32"), false));
    // The number is read back as text further down, sign included: -7 becomes "-7".
    EXPECT_TRUE(WriteRegInteger(HKEY_LOCAL_MACHINE, k, QStringLiteral("Numero"), -7, true));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, k, QStringLiteral("Nome"), {}, true),
              QStringLiteral("utente"));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, k, QStringLiteral("Nome"), {}, true),
              QStringLiteral("macchina64"));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, k, QStringLiteral("Nome"), {}, false),
              QStringLiteral("macchina32"));
    // The key is spelled with forward slashes and without the leading and trailing separators, yet
    // has to reach the value written under k.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software/Quorvane/Prova"),
                            QStringLiteral("Numero"), {}, true),
              QStringLiteral("-7"));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, k, QStringLiteral("Manca"), QStringLiteral("def"), true),
              QStringLiteral("def"));
    // An empty value can be written, but reading it gives the default, just as for a name that is
    // not there. A caller cannot tell the two apart.
    EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, k, QStringLiteral("Vuoto"), QString(), true));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, k, QStringLiteral("Vuoto"), QStringLiteral("def"), true),
              QStringLiteral("def"));
    EXPECT_TRUE(QFile::exists(Dir.Percorso("Configs/Registro.txt")));
    EXPECT_TRUE(QFile::exists(Dir.Percorso("Configs/Registro-mario.txt")));
}

TEST_F(Registro, ScritturaFallitaNonERiportataComeRiuscita) {
    ScriviFile(Dir.Percorso("file"));
    PrgConf.Dirs.Configs.Configs = Dir.Percorso("file/Configs/"); // a folder below a plain file
    EXPECT_FALSE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\X"), QStringLiteral("A"),
                                QStringLiteral("1"), true));
    // Either text is accepted as the report: the name of the function or the line with the value's
    // name.
    EXPECT_TRUE(Mostrato(QStringLiteral("WriteRegString")) || Mostrato(QStringLiteral("ValueName: A")));
    EXPECT_FALSE(
        WriteRegInteger(HKEY_CURRENT_USER, QStringLiteral("Software\\X"), QStringLiteral("B"), 1, true));
    // With no folder configured a write is refused, and a read falls back to the default instead
    // of failing.
    PrgConf.Dirs.Configs.Configs.clear();
    EXPECT_FALSE(WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\X"), QStringLiteral("A"),
                                QStringLiteral("1"), true));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\X"), QStringLiteral("A"),
                            QStringLiteral("d"), true),
              QStringLiteral("d"));
}

// ---------------------------------------------------------------------------------------------
// Files in use, deletion, safe operations
// ---------------------------------------------------------------------------------------------

TEST(FileInUso, SoloUnAltroBloccoContaComeUso) {
    TCartellaTest dir;
    const QString f = dir.Percorso("a.txt");
    EXPECT_FALSE(IsFileInUse(f)); // missing
    ScriviFile(f);
    EXPECT_FALSE(IsFileInUse(f));
    {
        // The inner braces end the lock's life before the next check, which expects the same file
        // to be free again.
        TBlocco b(f);
        EXPECT_TRUE(IsFileInUse(f));
    }
    EXPECT_FALSE(IsFileInUse(f));
    ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::ReadOwner));
    EXPECT_FALSE(IsFileInUse(f)); // read-only and free
    // A folder is never reported as in use.
    EXPECT_FALSE(IsFileInUse(dir.Percorso()));
}

TEST(FileInUso, DomandaSoloAInterfacciaPronta) {
    TCartellaTest dir;
    const QString f = dir.Percorso("a.txt");
    ScriviFile(f);
    TBlocco b(f);
    EXPECT_TRUE(VerificaFileInUso(f)); // starting: the single test, no question
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    TInterfacciaPronta pronta;
    // Button answers count from 100 in the order of the buttons. The first answer, 100, makes the
    // function test the file again; b still holds it, so a second question follows, and 101 ends
    // the loop with true. That is why two dialogs are expected.
    RisponditoreTest().AccodaRisultato(100); // "Riprova"
    RisponditoreTest().AccodaRisultato(101); // "Annulla"
    EXPECT_TRUE(VerificaFileInUso(f, {QStringLiteral("Riga in piu")}, true));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u);
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi()[0];
    EXPECT_EQ(d.Testo,
              QStringLiteral("Il file: \"a.txt\" è già in uso da un altro utente o programma.\r\n\r\n"
                             "Chiudere il programma che sta utilizzando il file, quindi riprovare.\r\n\r\n"
                             "Riga in piu"));
    EXPECT_EQ(d.Pulsanti, (QStringList{"Riprova", "Annulla"}));
    // Once the lock is gone the function answers false without needing another queued answer.
    b.Rilascia();
    EXPECT_FALSE(VerificaFileInUso(f));
}

TEST(FileInUso, CancellazioneConAttesa) {
    TCartellaTest dir;
    TInterfacciaPronta pronta;
    // A file that is not there counts as deleted, so callers need not check for it first.
    // SafeDeleteFile, by contrast, throws in that case.
    EXPECT_TRUE(DeleteFileConAttesa(dir.Percorso("manca.txt")));
    const QString f = dir.Percorso("a.txt");
    ScriviFile(f);
    EXPECT_TRUE(DeleteFileConAttesa(f));
    EXPECT_FALSE(QFile::exists(f));

    // Held: the wait window retries; the file becomes free, the window closes and the file goes.
    ScriviFile(f);
    // Held by pointer so that the window callback can release the lock halfway through, while
    // DeleteFileConAttesa is still running.
    auto blocco = std::make_unique<TBlocco>(f);
    // The callback takes the user's place while the window is up, so it must be queued before the
    // call that opens it. It captures by reference, which is fine because it runs inside this
    // test.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& w = dynamic_cast<TFormFileInUse&>(d);
        // The call below passes 0 as its second argument, and the window still has an interval of
        // 1000.
        EXPECT_EQ(w.Intervallo, 1000);
        EXPECT_TRUE(w.MemoInfo->toPlainText().startsWith(QStringLiteral("Il file: \"") + f));
        // Attempts are driven by hand here. The first finds the file locked: the counter goes to 1
        // and the result stays 0. After the release the second one finds it free, and the window
        // finishes with the result that lets the deletion go on.
        w.Riprova();
        EXPECT_EQ(w.LabelCount->text(), QStringLiteral("Tentativo numero: 1"));
        EXPECT_EQ(w.result(), 0); // still held
        blocco.reset();
        w.Riprova();
        return w.result();
    });
    EXPECT_TRUE(DeleteFileConAttesa(f, 0));
    EXPECT_FALSE(QFile::exists(f));

    // Shown on screen, the window retries by itself and closes once the file is free.
    ScriviFile(f);
    // The earlier file was deleted and this is a new one of the same name, so it needs a lock of
    // its own.
    blocco = std::make_unique<TBlocco>(f);
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& w = dynamic_cast<TFormFileInUse&>(d);
        // Shortened before show(), so that the automatic attempts follow one another quickly and
        // the test does not wait whole seconds.
        w.Intervallo = 10;
        w.show();
        QElapsedTimer t;
        t.start();
        // The retries need the event loop, which the test has to run itself. Two attempts must
        // pass with the file held before it is released, to show that the window keeps going after
        // a failure. The limit of 5000 ms is shared by both loops, since the timer is not
        // restarted, and keeps a window that never retries from hanging the run.
        while (w.Tentativo < 2 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(w.isVisible());
        blocco.reset();
        while (w.isVisible() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(w.isVisible());
        return w.result();
    });
    EXPECT_TRUE(DeleteFileConAttesa(f, 0));
    EXPECT_FALSE(QFile::exists(f));

    // Held and the user gives up: the file stays.
    ScriviFile(f);
    // A separate lock that lasts to the end of the test: nothing may free the file while the user
    // gives up.
    TBlocco b(f);
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        dynamic_cast<TFormFileInUse&>(d).ButtonAbort->click();
        return d.result();
    });
    // Giving up is reported as false, and the file must be left as it was.
    EXPECT_FALSE(DeleteFileConAttesa(f, 1000));
    EXPECT_TRUE(QFile::exists(f));
}

TEST(OperazioniSicure, ErroriConRigheDiDettaglio) {
    TCartellaTest dir;
    ScriviFile(dir.Percorso("file"));
    try {
        // "file" is a plain file, so no folder can be made below it, whatever the rights of the
        // user running the test.
        SafeForceDirectories(dir.Percorso("file/sotto"));
        // Reached if nothing was thrown: it records the failure and leaves the test.
        FAIL();
    } catch (const EOSError& e) {
        // The message has to carry the name of the operation and, on a line of its own, the path
        // it was working on.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SafeForceDirectories\r\nDirectory: ") +
                                         dir.Percorso("file/sotto")));
    }
    EXPECT_THROW(SafeDeleteFile(dir.Percorso("manca")), EOSError);
    EXPECT_THROW(CreaCartellaSeManca(dir.Percorso("file/sotto")), EOSError);
    // None of the three levels exists yet; the missing parents are created along with the last
    // one.
    EXPECT_NO_THROW(CreaCartellaSeManca(dir.Percorso("nuova/a/b")));
    EXPECT_TRUE(QFileInfo(dir.Percorso("nuova/a/b")).isDir());
    // Attribute 1 makes the file read-only by taking away the owner's write permission, and 0
    // gives it back. Both directions are checked on the file's real permissions.
    EXPECT_NO_THROW(SafeSetFileAttributes(dir.Percorso("file"), 1));
    EXPECT_FALSE(QFileInfo(dir.Percorso("file")).permissions() & QFileDevice::WriteOwner);
    EXPECT_NO_THROW(SafeSetFileAttributes(dir.Percorso("file"), 0));
    EXPECT_TRUE(QFileInfo(dir.Percorso("file")).permissions() & QFileDevice::WriteOwner);
    EXPECT_THROW(SafeSetFileAttributes(dir.Percorso("manca"), 1), EOSError);
}

TEST(OperazioniSicure, RimozioneCartellaNonSegueICollegamenti) {
    TCartellaTest dir;
    ScriviFile(dir.Percorso("fuori/prezioso.txt"));
    ScriviFile(dir.Percorso("c/a.txt"));
    ScriviFile(dir.Percorso("c/sotto/b.txt"));
    // On this platform QFile::link makes symbolic links. One points to a file and the other, a
    // level deeper, to a folder, because a recursive removal could go wrong on either: by
    // descending into the linked folder it would delete prezioso.txt outside the tree.
    ASSERT_TRUE(QFile::link(dir.Percorso("fuori/prezioso.txt"), dir.Percorso("c/link.txt")));
    ASSERT_TRUE(QFile::link(dir.Percorso("fuori"), dir.Percorso("c/sotto/cartella")));
    SafeRemoveDir(dir.Percorso("c"));
    EXPECT_FALSE(QFileInfo::exists(dir.Percorso("c")));
    // "x" is what ScriviFile puts in a file when no content is given, so this proves that the
    // target was neither deleted nor emptied.
    EXPECT_EQ(LeggiFile(dir.Percorso("fuori/prezioso.txt")), QByteArray("x"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    // A link in the folder's place goes, not the folder it points to.
    ASSERT_TRUE(QFile::link(dir.Percorso("fuori"), dir.Percorso("d")));
    CancellaCartella(dir.Percorso("d"));
    // Asks about the link itself; a plain existence check would follow it to its target.
    EXPECT_FALSE(QFileInfo(dir.Percorso("d")).isSymLink());
    EXPECT_EQ(LeggiFile(dir.Percorso("fuori/prezioso.txt")), QByteArray("x"));
}

// ---------------------------------------------------------------------------------------------
// Text and ini files, folders, sizes
// ---------------------------------------------------------------------------------------------

TEST(FileDiTesto, CodificaEFineRiga) {
    TCartellaTest dir;
    // Dati holds raw bytes and not text, because the encoding is part of what is tested.
    struct TCaso {
        QByteArray Dati;
        QString Atteso;
    };
    // CRLF, LF and a lone CR all become CRLF, and a last line without an ending gets one:
    // "a\rb\r\n\r\nc" gives four lines, the third empty. Without a byte order mark the bytes are
    // read as Windows-1252, so 0xE0 is à and 0x80 is €; a mark selects UTF-8 or UTF-16 and is
    // dropped. The literals are split after the mark because a following a or c would be taken as
    // another hex digit, and the UTF-16 sample needs its length of 6 because it contains zero
    // bytes. An empty file stays empty.
    const QList<TCaso> casi = {
        {"a\r\nb", QStringLiteral("a\r\nb\r\n")},
        {"a\nb\n", QStringLiteral("a\r\nb\r\n")},
        {"a\rb\r\n\r\nc", QStringLiteral("a\r\nb\r\n\r\nc\r\n")},
        {"citt\xe0 \x80", QStringLiteral("città €\r\n")},
        {"\xEF\xBB\xBF"
         "citt\xC3\xA0",
         QStringLiteral("città\r\n")},
        {QByteArray("\xFF\xFE"
                    "a\0b\0",
                    6),
         QStringLiteral("ab\r\n")},
        {"", QString()},
    };
    for (const TCaso& c : casi) {
        ScriviFile(dir.Percorso("t.txt"), c.Dati);
        EXPECT_EQ(ReadTextFile(dir.Percorso("t.txt")), c.Atteso) << c.Dati.toStdString();
    }
    // A missing file reads as empty text, the same as an empty one.
    EXPECT_TRUE(ReadTextFile(dir.Percorso("manca.txt")).isEmpty());
}

TEST(FileDiTesto, IniEAccodamento) {
    TCartellaTest dir;
    const QString ini = dir.Percorso("a.ini");
    EXPECT_TRUE(
        WriteStringToIni(ini, QStringLiteral("Globale"), QStringLiteral("Chiave"), QStringLiteral("valore")));
    // Section and key are found regardless of case: written as "Globale" and "Chiave", read in
    // lower case.
    EXPECT_EQ(ReadStringToIni(ini, QStringLiteral("globale"), QStringLiteral("chiave"), {}),
              QStringLiteral("valore"));
    EXPECT_EQ(ReadStringToIni(ini, QStringLiteral("Globale"), QStringLiteral("Manca"), QStringLiteral("d")),
              QStringLiteral("d"));
    // The folder does not exist and is not created on the way; the write fails, is reported and
    // answers false.
    EXPECT_FALSE(WriteStringToIni(dir.Percorso("manca/a.ini"), QStringLiteral("S"), QStringLiteral("K"),
                                  QStringLiteral("V")));
    EXPECT_TRUE(Mostrato(QStringLiteral("WriteStringToIni")) || Mostrato(QStringLiteral("Ident: K")));

    // The length of 4 includes the zero byte, which the append must copy like any other. The first
    // call creates dest and the second adds to it: 4 + 4 = 8 bytes.
    ScriviFile(dir.Percorso("src"), QByteArray("due\0", 4));
    EXPECT_TRUE(AppendSecondFile(dir.Percorso("src"), dir.Percorso("dest")));
    EXPECT_TRUE(AppendSecondFile(dir.Percorso("src"), dir.Percorso("dest")));
    EXPECT_EQ(LeggiFile(dir.Percorso("dest")), QByteArray("due\0due\0", 8));
    EXPECT_FALSE(AppendSecondFile(dir.Percorso("manca"), dir.Percorso("dest")));
}

TEST(ScansioneCartella, RicorsivaENon) {
    TCartellaTest dir;
    ScriviFile(dir.Percorso("s/a.txt"));
    ScriviFile(dir.Percorso("s/.nascosto"));
    ScriviFile(dir.Percorso("s/sotto/b.txt"));
    // Runs one scan and returns the paths seen, relative to s.
    auto scandisci = [&](quint8 ricorsivo) {
        QStringList visti;
        ScandisciCartella(
            dir.Percorso("s/*.txt"), ricorsivo,
            [&](const QString& c, const QFileInfo& v, qint64 a, qint64 b) {
                // The two numbers given after the callback come back to it unchanged with each
                // entry.
                EXPECT_EQ(a, 11);
                EXPECT_EQ(b, 22);
                // The folder and the name are joined without a separator, so the folder handed to
                // the callback has to end with one.
                visti << QDir(dir.Percorso("s")).relativeFilePath(c + v.fileName());
            },
            11, 22);
        // The order in which a folder lists its entries is not fixed, so the names are sorted
        // before comparing.
        visti.sort();
        return visti;
    };
    // The name part of the path does not filter: .nascosto is reported although the path ends in
    // *.txt. Without recursion the subfolder is reported as an entry; with it, its content takes
    // its place.
    EXPECT_EQ(scandisci(0), (QStringList{".nascosto", "a.txt", "sotto"}));
    EXPECT_EQ(scandisci(1), (QStringList{".nascosto", "a.txt", "sotto/b.txt"}));
}

// A way in lists every entry of its pattern whatever its kind, and each one that cannot be read as
// a file is told by its cause in Italian, without waiting on a FIFO.
TEST(ScansioneCartella, OgniVoceElencataELeIlleggibiliConLaLoroCausa) {
    TCartellaTest dir;
    const QString c = dir.Percorso("c");
    ScriviFile(c + "/file.zov");
    ScriviFile(c + "/altro.txt");
    ASSERT_TRUE(QDir().mkpath(c + "/cartella.zov"));
    // The target is relative, so it is looked up beside the link, where no manca.zov exists: a
    // dangling link. The next link names itself and can never be resolved.
    ASSERT_EQ(::symlink("manca.zov", QFile::encodeName(c + "/nulla.zov").constData()), 0);
    ASSERT_EQ(::symlink("se.zov", QFile::encodeName(c + "/se.zov").constData()), 0);
    // The capital extension shows that the pattern ignores case. Opening a FIFO for reading
    // normally blocks until a writer comes, so a check that simply opened the file would hang
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(c + "/tubo.ZOV").constData(), 0600), 0);
    ScriviFile(c + "/.nascosto.zov");
    // altro.txt is the one entry left out. Hidden, dangling, looping and special entries are
    // listed, in name order.
    EXPECT_EQ(VociCartella(c, {"*.zov"}),
              (QStringList{c + "/.nascosto.zov", c + "/cartella.zov", c + "/file.zov", c + "/nulla.zov",
                           c + "/se.zov", c + "/tubo.ZOV"}));
    // An empty cause means that the file can be read. manca.zov is not in the folder at all, and
    // its text differs from that of nulla.zov, a link that exists but leads nowhere.
    const struct {
        const char* Voce;
        QString Causa;
    } Casi[] = {
        {"file.zov", {}},
        {"cartella.zov", "è una cartella"},
        {"nulla.zov", "è un collegamento a un file che non esiste"},
        {"se.zov", "è un collegamento che rimanda a se stesso o forma un ciclo"},
        {"tubo.ZOV", "non è un file ordinario (è una pipe, un socket o un dispositivo)"},
        {"manca.zov", "il percorso non esiste"},
    };
    for (const auto& k : Casi)
        EXPECT_EQ(CausaFileNonLeggibile(c + '/' + k.Voce), k.Causa) << k.Voce;
    // Read whole through one routine: the bytes, or the file named with the same cause.
    EXPECT_EQ(LeggiFileIntero(c + "/file.zov"), LeggiFileTest(c + "/file.zov"));
    // Turns the exception into its lines. A read that succeeds gives an empty list, so a refusal
    // that fails to happen shows up as a mismatch.
    const auto Rifiuto = [](const QString& File) {
        try {
            LeggiFileIntero(File);
        } catch (const ECausaNota& e) {
            return e.Righe();
        }
        return QStringList{};
    };
    for (const auto& k : Casi)
        if (!k.Causa.isEmpty())
            EXPECT_EQ(Rifiuto(c + '/' + k.Voce),
                      QStringList{"Impossibile leggere il file " + c + '/' + k.Voce + ": " + k.Causa})
                << k.Voce;
    // A file without read rights: as root, with this thread's file rights those of the user
    // "nobody", which the folders let in; as another user, as it is.
    ASSERT_TRUE(QFile::setPermissions(c + "/file.zov", QFileDevice::WriteOwner));
    QString Causa, Cartella;
    QStringList Righe;
    {
        // Lowered rights last as long as this object. The answers are stored inside the block and
        // compared after it.
        const TDirittiDiNobody Nobody({dir.Percorso(), c});
        ASSERT_TRUE(Nobody.Attivo()) << Nobody.Motivo().toStdString();
        Causa = CausaFileNonLeggibile(c + "/file.zov");
        Righe = Rifiuto(c + "/file.zov");
        // A control: the folder's cause must still be found, which shows that the way there is
        // open to that user and that "permesso negato" comes from the file itself.
        Cartella = CausaFileNonLeggibile(c + "/cartella.zov");
    }
    EXPECT_EQ(Cartella, "è una cartella") << "the folders reached as that user";
    EXPECT_EQ(Causa, "permesso negato");
    EXPECT_EQ(Righe, QStringList{"Impossibile leggere il file " + c + "/file.zov: permesso negato"});
}

// Every code a file operation meets is said in Italian; one it never meets, by its number.
TEST(ScansioneCartella, CausaDiSistemaInItaliano) {
    // The check is that each text differs from the one the C library gives, not what it says.
    for (int Codice : {EACCES, ENOENT, EISDIR, ELOOP, ENAMETOOLONG, ENXIO, EBUSY, EMFILE, ENOSPC, EIO, EROFS,
                       EFBIG, ESTALE, ETIMEDOUT, EINVAL})
        EXPECT_NE(DescrizioneErroreSistema(Codice), QString::fromLocal8Bit(std::strerror(Codice))) << Codice;
    // EDOM is a domain error of mathematical functions, so it stands for a code without a text of
    // its own.
    EXPECT_EQ(DescrizioneErroreSistema(EDOM), "errore di sistema " + QString::number(EDOM));
}

TEST(Dimensioni, FileDaPiuDiDueGiB) {
    TCartellaTest dir;
    QFile f(dir.Percorso("grande"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3221225477 bytes, more than the 2147483647 that a signed 32-bit number can hold, so a size
    // cut to 32 bits would not compare equal. The LL keeps the multiplication itself in 64 bits.
    const qint64 dimensione = 3LL * 1024 * 1024 * 1024 + 5; // sparse: no disk space used
    // Some file systems refuse a file this large; the test is then skipped, not failed.
    if (!f.resize(dimensione))
        GTEST_SKIP() << "il file system non ammette file di questa dimensione";
    f.close();
    EXPECT_EQ(GetDimensioneFile(dir.Percorso("grande")), dimensione);
    // A missing file gives -1 and an empty one 0, so the caller can tell them apart.
    EXPECT_EQ(GetDimensioneFile(dir.Percorso("manca")), -1);
    ScriviFile(dir.Percorso("vuoto"), QByteArray());
    EXPECT_EQ(GetDimensioneFile(dir.Percorso("vuoto")), 0);
}

// ---------------------------------------------------------------------------------------------
// Other
// ---------------------------------------------------------------------------------------------

TEST(Varie, PercentualeArrotondataAlPari) {
    // Total, part, expected percentage. Exact halves go to the even neighbour: 3 of 8 is 37.5 and
    // gives 38, while 1 of 8 is 12.5 and gives 12, and 5 of 8 is 62.5 and gives 62. A total of
    // zero gives 0 instead of a division by zero. The last case, 1 GiB of 5 GiB, needs 64-bit
    // arithmetic.
    const QList<std::tuple<qint64, qint64, int>> casi = {
        {8, 3, 38},  {8, 1, 12},  {0, 5, 0},  {5, 0, 0},
        {3, 3, 100}, {200, 1, 0}, {8, 5, 62}, {5LL * 1024 * 1024 * 1024, 1024LL * 1024 * 1024, 20}};
    for (const auto& [totale, parte, atteso] : casi)
        EXPECT_EQ(PercentualeSuTotale(totale, parte), atteso) << totale << " " << parte;
}

TEST(Varie, ColoriDaTesto) {
    // Red is in the lowest byte and blue in the third: clred is 0x0000FF and clNavy 0x800000.
    // Names are matched without regard to case, and a dollar sign starts a hexadecimal number.
    // Unknown or malformed text gives -1. clBtnFace is negative too as a signed number
    // (-16777201), so callers have to compare with -1 and not test for a value below zero.
    const QList<std::pair<const char*, qint32>> casi = {{"clNavy", 0x800000},
                                                        {"clred", 0x0000FF},
                                                        {"$00FF8000", 0xFF8000},
                                                        {"$FF", 0xFF},
                                                        {"clBtnFace", qint32(0xFF00000F)},
                                                        {"", -1},
                                                        {"azzurrino", -1},
                                                        {"$zz", -1}};
    for (const auto& [testo, atteso] : casi)
        EXPECT_EQ(GetColoreDaTesto(QString::fromLatin1(testo)), atteso) << testo;
}

TEST(Varie, CronometroSenzaLeOre) {
    const QDateTime inizio(QDate(2025, 3, 7), QTime(9, 0, 0), Qt::UTC);
    // The clock is fixed before the stopwatch starts, so the elapsed times are exact and do not
    // depend on how fast the test runs.
    FissaAdesso(inizio);
    AvviaCronometro();
    FissaAdesso(inizio.addSecs(65 * 60).addMSecs(7));
    // 65 minutes and 7 ms show as 05:00.007: the full hour is dropped, not carried into the
    // minutes.
    EXPECT_EQ(GetTempoTrascorso(), QStringLiteral("05:00.007"));
    FissaAdesso(inizio.addMSecs(61234));
    // The clock moves back, yet the result is right because the time is measured from the start
    // and not from the previous reading: 61234 ms is 1 minute and 1.234 seconds.
    EXPECT_EQ(GetTempoTrascorso(), QStringLiteral("01:01.234"));
    // Removes the fixed time, which would otherwise stay in force for later tests.
    FissaAdesso(std::nullopt);
}

TEST(Varie, AmministratoreEFinestreAperte) {
    // The answer is checked for root alone; for other users the test expects nothing in
    // particular.
    if (::geteuid() == 0) {
        EXPECT_TRUE(IsUtenteAmministratore());
    }

    QWidget f;
    // Windows are found by object name, regardless of case. This one is never shown and still
    // counts as open, so existing is what matters, not being visible.
    f.setObjectName(QStringLiteral("NoteForm"));
    EXPECT_EQ(GetFormDaNome(QStringLiteral("noteform")), &f);
    EXPECT_TRUE(IsFormAperta(&f));
    EXPECT_EQ(GetFormDaNome(QStringLiteral("AltraForm")), nullptr);
    EXPECT_FALSE(IsFormAperta(nullptr));
}

} // namespace
