#include "tests/support/DatabaseTest.h"

#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "imports/LibTrascoDati.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/Risponditore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The porting folder and the settings of a test, with the stand-in utility named in the machine's
// registry file; the stand-in's runs are logged in the test folder.
class TestUtilitaPorting : public testing::Test {
protected:
    void SetUp() override {
        Salvato = PrgConf;
        PrgConf.Dirs.Porting = Dir.Percorso(QStringLiteral("Porting/"));
        PrgConf.Dirs.Configs.Configs = Dir.Percorso(QStringLiteral("Configs/"));
        QDir().mkpath(PrgConf.Dirs.Porting);
        Utilita(Stub());
        // A value inherited from the environment or left by an earlier test would reach the child
        // process and change its answer.
        for (const char* v : Variabili)
            qunsetenv(v);
        // The child inherits the environment, which is how it learns where to log. The path lies
        // in this test's own folder, so the log starts without runs.
        qputenv("ZOV_STUB_REGISTRO", QFile::encodeName(Dir.Percorso(QStringLiteral("argomenti.log"))));
    }
    void TearDown() override {
        for (const char* v : Variabili)
            qunsetenv(v);
        qunsetenv("ZOV_STUB_REGISTRO");
        PrgConf = Salvato;
    }
    // Looked up beside the running test executable, so neither the current directory nor the
    // search path matters.
    static QString Stub() { return QCoreApplication::applicationDirPath() + QStringLiteral("/zov_stub_trascodv"); }
    static void Utilita(const QString& Percorso) {
        ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), QStringLiteral("Utilita"),
                                   Percorso, false));
    }
    // What the stand-in answers: outcome lines ("|" between them, nullptr for no file) and status.
    static void Scenario(const char* Esito, int Codice = 0, int Attesa = 0) {
        // An empty string is not the same as nullptr: it sets the variable to nothing, for an
        // outcome without content, while nullptr removes the variable.
        if (Esito)
            qputenv("ZOV_STUB_ESITO", Esito);
        else
            qunsetenv("ZOV_STUB_ESITO");
        qputenv("ZOV_STUB_CODICE", QByteArray::number(Codice));
        qputenv("ZOV_STUB_ATTESA", QByteArray::number(Attesa));
    }
    // The argument vectors of the stand-in's runs.
    QList<QStringList> Esecuzioni() const {
        // One line for each run, with the arguments separated by tabs. The empty piece after the
        // last newline is skipped, so a log without runs gives an empty list.
        QList<QStringList> r;
        for (const QByteArray& l : LeggiFileTest(Dir.Percorso(QStringLiteral("argomenti.log"))).split('\n'))
            if (!l.isEmpty())
                r << QString::fromUtf8(l).split(QLatin1Char('\t'));
        return r;
    }
    // The value of a switch of an argument vector.
    static QString Switch(const QStringList& Argomenti, const QString& Nome) {
        // Nome includes the "=", so what follows it is the value. The first match wins, and a
        // missing switch gives an empty string.
        for (const QString& a : Argomenti)
            if (a.startsWith(Nome))
                return a.mid(Nome.size());
        return {};
    }

    // Cleared before and after each test. ZOV_STUB_REGISTRO is not in the list because SetUp gives
    // it a value right after clearing these.
    static constexpr const char* Variabili[] = {"ZOV_STUB_ESITO", "ZOV_STUB_CODICE", "ZOV_STUB_ATTESA",
                                                 "ZOV_STUB_COPIA"};
    TCartellaTest Dir;
    TPrgConf Salvato;
    TTrascoDati Dati;
};

// The outcome and the exit status decide together; a failure says why and opens the outcome.
TEST_F(TestUtilitaPorting, EsitoDellImportazione) {
    struct Caso {
        const char* Esito;
        int Codice;
        bool Riuscita;
        const char* Messaggio; // nullptr: none
        const char* Aperto;    // the file opened: "Log_", "Out_" or nullptr
    };
    // Success needs exit status 0 and an outcome other than "0"; an empty outcome is enough. An
    // outcome of "0" fails whatever the status and opens the outcome file without a dialog. Any
    // other outcome with status 3 is reported as an abnormal end and opens nothing. With no
    // outcome file the message says that the process could not be started.
    const Caso Casi[] = {
        {"1", 0, true, nullptr, "Log_ImportAnagrafica_"},
        {"", 0, true, nullptr, "Log_ImportAnagrafica_"},
        {"0", 0, false, nullptr, "Out_ImportAnagrafica_"},
        {"0", 3, false, nullptr, "Out_ImportAnagrafica_"},
        {"", 3, false, "L'utilità di porting è terminata in modo anomalo (codice 3)", nullptr},
        {"1", 3, false, "L'utilità di porting è terminata in modo anomalo (codice 3)", nullptr},
        {nullptr, 0, false, "Impossibile avviare il processo di importazione anagrafica\r\nFile non trovato: ", nullptr},
    };
    for (const Caso& c : Casi) {
        // The conditional is needed because a std::string cannot be built from the null pointer of
        // the last case.
        SCOPED_TRACE(std::string(c.Esito ? c.Esito : "(nessun esito)") + " codice " + std::to_string(c.Codice));
        RisponditoreTest().Azzera();
        // Created anew for each case, so that files opened by the previous one are not counted.
        TAperture Aperture;
        Scenario(c.Esito, c.Codice);
        EXPECT_EQ(ImportaAnagraficaDaDLL(Dati, Dir.Percorso(QStringLiteral("lurvina/"))), c.Riuscita);
        const QString Testi = TestiDialoghi().join(QLatin1Char('\n'));
        // When no message is expected there must be no dialog at all; otherwise the expected text
        // only has to appear somewhere among those shown.
        EXPECT_EQ(c.Messaggio ? Testi.contains(QString::fromUtf8(c.Messaggio)) : Testi.isEmpty(), true)
            << Testi.toStdString();
        ASSERT_EQ(Aperture.Percorsi.size(), c.Aperto ? 1 : 0);
        if (c.Aperto) {
            EXPECT_TRUE(QFileInfo(Aperture.Percorsi[0]).fileName().startsWith(QLatin1String(c.Aperto)));
        }
        // The panel must be empty again after a failure as well as after a success.
        EXPECT_EQ(Dati.Pannelli[1], QString());
    }
}

// Each import hands the utility the switches one an argument, with the files of this run.
TEST_F(TestUtilitaPorting, ArgomentiDelleImportazioni) {
    Scenario("1");
    const QString Drive = Dir.Percorso(QStringLiteral("lurvina/"));
    const QString Porting = PrgConf.Dirs.Porting;
    // The telematic file has to exist, otherwise its import would start nothing and only two runs
    // would be logged.
    ScriviFileTest(FileTelematicoPorting(0), "RPF");
    ASSERT_TRUE(ImportaAnagraficaDaDLL(Dati, Drive));
    ASSERT_TRUE(ImportaTelematicoDaDLL(Dati, Drive, 0, TipoFileTelematicoPorting(0)));
    ASSERT_TRUE(ImportaImmobiliDaDLL(Dati, Drive));
    const QList<QStringList> e = Esecuzioni();
    ASSERT_EQ(e.size(), 3);
    // The output and log names change from run to run, so they are read back from the arguments,
    // checked for prefix, and put into the expected list. The whole vector is then compared, which
    // also fixes the order of the switches and rules out extra ones.
    auto Atteso = [&](const QStringList& Argomenti, const QStringList& Testa, const QString& Prefisso,
                      const QStringList& Coda) {
        const QString Out = Switch(Argomenti, QStringLiteral("/NomeFileOut="));
        const QString Log = Switch(Argomenti, QStringLiteral("/NomeFileLog="));
        EXPECT_TRUE(QFileInfo(Out).fileName().startsWith(QStringLiteral("Out_") + Prefisso + QLatin1Char('_')));
        EXPECT_TRUE(QFileInfo(Log).fileName().startsWith(QStringLiteral("Log_") + Prefisso + QLatin1Char('_')));
        EXPECT_EQ(QFileInfo(Out).absolutePath(), QDir(Porting).absolutePath());
        const QStringList File{QStringLiteral("/NomeFileOut=") + Out, QStringLiteral("/NomeFileLog=") + Log,
                               QStringLiteral("/DriveLurvina=") + Drive};
        EXPECT_EQ(Argomenti, Testa + File + Coda);
    };
    Atteso(e[0], {QStringLiteral("/ImportAnagrafica"), QStringLiteral("/PathFileAna=") + Porting},
           QStringLiteral("ImportAnagrafica"), {});
    // Index 0 gives the file RPF182025 and the type IMPTEL740; the type comes after the switches
    // common to the three imports.
    Atteso(e[1],
           {QStringLiteral("/ImportTelematico"), QStringLiteral("/NomeFileTelematico=") + Porting + QStringLiteral("RPF182025")},
           QStringLiteral("ImportTelematico"), {QStringLiteral("/TipoFileTelematico=IMPTEL740")});
    Atteso(e[2], {QStringLiteral("/ImportImmobili"), QStringLiteral("/NomeFileImmobili=") + Porting},
           QStringLiteral("ImportImmobili"), {});
    // Three imports ran but there is one row: only the telematic import adds one.
    ASSERT_EQ(Dati.Righe.size(), 1);
    EXPECT_EQ(Dati.Righe[0].Descrizione, QStringLiteral("Importazione telematico: RPF182025"));
    EXPECT_EQ(Dati.Righe[0].Note, QStringLiteral("Importazione completata"));
}

// A telematic file that is not there is noted in its row; nothing starts and the run goes on.
TEST_F(TestUtilitaPorting, TelematicoMancanteOFallito) {
    // Any run of the utility would now answer with a failure, so the true returned for index 4
    // also shows that none was started.
    Scenario("0");
    const QString Drive = Dir.Percorso(QStringLiteral("lurvina/"));
    EXPECT_TRUE(ImportaTelematicoDaDLL(Dati, Drive, 4, TipoFileTelematicoPorting(4)));
    ASSERT_EQ(Dati.Righe.size(), 1);
    EXPECT_EQ(Dati.Righe[0].Note, QStringLiteral("File telematico non trovato: ") + PrgConf.Dirs.Porting +
                                      QStringLiteral("770182025"));
    EXPECT_TRUE(Esecuzioni().isEmpty());

    // The codes are settings: another edition's file is named there.
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), QStringLiteral("Telematico1"),
                               QStringLiteral("RSP25"), false));
    ScriviFileTest(FileTelematicoPorting(1), "RSP");
    // The setting replaces only the code in front: RSP25 followed by 2025 gives RSP252025.
    EXPECT_TRUE(FileTelematicoPorting(1).endsWith(QLatin1String("/RSP252025")));
    TAperture Aperture;
    EXPECT_FALSE(ImportaTelematicoDaDLL(Dati, Drive, 1, TipoFileTelematicoPorting(1)));
    // Unlike the anagrafica import, which stays silent on an outcome of "0", this one shows a
    // dialog naming the file and the parameters passed.
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Errore in fase di importazione telematico\r\nFile telematico: ") +
                         FileTelematicoPorting(1)));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Parametri: /ImportTelematico")));
    EXPECT_EQ(Aperture.Percorsi.size(), 1);
}

// The drive query: line 2 of the answer is the folder, which must exist and hold the server file.
TEST_F(TestUtilitaPorting, CartellaDiInstallazione) {
    // Created without the server file, so that an existing folder and a valid installation can be
    // told apart below.
    const QString Cartella = Dir.Percorso(QStringLiteral("lurvina"));
    QDir().mkpath(Cartella);
    QString Drive;

    // An answer of one line has no folder in it, so the drive stays unassigned.
    Scenario("OK");
    GetDriveInstallazioneDaDLL(Dati, Drive);
    EXPECT_EQ(Drive, QString());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Drive di installazione non assegnato (RetDriveITSProc)")));
    const QList<QStringList> e = Esecuzioni();
    ASSERT_EQ(e.size(), 1);
    ASSERT_EQ(e[0].size(), 2);
    EXPECT_EQ(e[0][0], QStringLiteral("/RetDriveITSProc"));
    EXPECT_TRUE(QFileInfo(Switch(e[0], QStringLiteral("/NomeFileOut="))).fileName().startsWith(
        QLatin1String("Out_RetDriveITSProc_")));

    RisponditoreTest().Azzera();
    // Only the outcome is replaced; the exit status and wait set by the last Scenario call stay in
    // force. The folder named here does not exist.
    qputenv("ZOV_STUB_ESITO", QFile::encodeName(QStringLiteral("OK|") + Cartella + QStringLiteral("-manca")));
    GetDriveInstallazioneDaDLL(Dati, Drive);
    EXPECT_EQ(Drive, QString());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Drive di installazione non trovato (RetDriveITSProc)\r\nDrive: ") + Cartella +
                         QStringLiteral("-manca")));

    RisponditoreTest().Azzera();
    Scenario(nullptr);
    GetDriveInstallazioneDaDLL(Dati, Drive);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Funzione Dll: RetDriveITSProc\r\nFile non trovato: ")));

    RisponditoreTest().Azzera();
    qputenv("ZOV_STUB_ESITO", QFile::encodeName(QStringLiteral("OK|") + Cartella));
    GetDriveInstallazioneVerificata(Dati, Drive);
    // The two failures differ in what they leave in Drive: an unknown folder gives an empty
    // string, while a folder without the server file gives "Errore".
    EXPECT_EQ(Drive, QStringLiteral("Errore"));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("File non trovato.\r\n") + Cartella + QStringLiteral("/Quib-Std/ServerConfig.ini")));

    RisponditoreTest().Azzera();
    QDir().mkpath(Cartella + QStringLiteral("/Quib-Std"));
    // The utility's answer is the same as in the previous step, so the presence of this file alone
    // turns the result into a success.
    ScriviFileTest(Cartella + QStringLiteral("/Quib-Std/ServerConfig.ini"), "[Instance]\r\n");
    GetDriveInstallazioneVerificata(Dati, Drive);
    // The answer had no trailing slash; the verified drive is returned with one.
    EXPECT_EQ(Drive, Cartella + QLatin1Char('/'));
    ButtonVerificaPrerequisitiClick(Dati);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Unità di installazione Lurvina - Velmor: ") + Cartella + QLatin1Char('/')));
    TAperture Aperture;
    OpenFileServerConfigClick(Dati);
    EXPECT_EQ(Aperture.Percorsi, QStringList{Cartella + QStringLiteral("/Quib-Std/ServerConfig.ini")});
}

// "Interrompi" ends the utility this program started, at once, and no other process.
TEST_F(TestUtilitaPorting, InterrompiTerminaSoloIlProprioProcesso) {
    QProcess Altro;
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    // Set in a private copy of the environment, so this wait applies to the other process and not
    // to the run under test.
    Ambiente.insert(QStringLiteral("ZOV_STUB_ATTESA"), QStringLiteral("-1"));
    Altro.setProcessEnvironment(Ambiente);
    Altro.start(Stub(), {QStringLiteral("/Altro")});
    ASSERT_TRUE(Altro.waitForStarted());
    Scenario("1", 0, 5);
    QElapsedTimer Dopo;
    // Has to be armed before the import, which does not return while the utility is running; the
    // timer fires during that wait. Dopo starts at the interruption, so it measures only how long
    // the import takes to return after it.
    QTimer::singleShot(2000, [&] {
        Dopo.start();
        Dati.Interrompere();
    });
    EXPECT_FALSE(ImportaImmobiliDaDLL(Dati, Dir.Percorso(QStringLiteral("lurvina/"))));
    // Proves that the timer fired. Had the import ended earlier by itself, the elapsed time below
    // would mean nothing.
    ASSERT_TRUE(Dopo.isValid());
    EXPECT_LT(Dopo.elapsed(), 1100);
    // The other process runs the same executable, so stopping the utility by program name would
    // have ended it too.
    EXPECT_EQ(Altro.state(), QProcess::Running);
    // The import returns false, but an interruption asked for by the user is not reported as an
    // error.
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << TestiDialoghi().join(QLatin1Char('\n')).toStdString();
    Altro.kill();
    // Waits for the killed process to end before its QProcess object is destroyed.
    Altro.waitForFinished();
}

// Without a utility, or with one that cannot run, nothing starts and the user is told.
TEST_F(TestUtilitaPorting, UtilitaNonDisponibile) {
    Scenario("1");
    for (const QString& u : {QString(), Dir.Percorso(QStringLiteral("manca")), Dir.Percorso(QStringLiteral("argomenti.log"))}) {
        RisponditoreTest().Azzera();
        Utilita(u);
        EXPECT_FALSE(VerificaFileTrasco());
        EXPECT_FALSE(ImportaAnagraficaDaDLL(Dati, Dir.Percorso(QStringLiteral("lurvina/"))));
        // Starts with a value, to show that the function empties the drive and does not just leave
        // it untouched.
        QString Drive = QStringLiteral("x");
        GetDriveInstallazioneVerificata(Dati, Drive);
        EXPECT_EQ(Drive, QString());
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Utilità di porting non disponibile")));
        EXPECT_TRUE(Esecuzioni().isEmpty());
    }
}

// An outcome file that is not the utility's short text answer is refused, with its name.
TEST_F(TestUtilitaPorting, EsitoNonValido) {
    const QString Grande = Dir.Percorso(QStringLiteral("grande.txt"));
    // Filled with "1", so its beginning looks like a successful answer and only the size can get
    // it refused.
    ScriviFileTest(Grande, QByteArray(10 * 1024 * 1024, '1'));
    const QString Binario = Dir.Percorso(QStringLiteral("binario.txt"));
    // The length is given because the literal contains a zero byte, at which the array would
    // otherwise end. It also begins with "1", so reading just the first character would accept it.
    ScriviFileTest(Binario, QByteArray("1\0\x01\x02", 4));
    Scenario("1");
    for (const auto& [File, Causa] : {std::pair{Grande, QStringLiteral("troppo grande")},
                                      std::pair{Binario, QStringLiteral("non è un file di testo")}}) {
        RisponditoreTest().Azzera();
        qputenv("ZOV_STUB_COPIA", QFile::encodeName(File));
        EXPECT_FALSE(ImportaAnagraficaDaDLL(Dati, Dir.Percorso(QStringLiteral("lurvina/"))));
        EXPECT_TRUE(DialogoMostrato(Causa)) << TestiDialoghi().join(QLatin1Char('\n')).toStdString();
        // The file named to the user is the outcome in the porting folder, not the source prepared
        // in the test folder.
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("File: ") + PrgConf.Dirs.Porting));
    }
}

TEST(PuntiniDiAttesa, RicominciaDopoDieci) {
    QString p;
    // Each result is fed into the next call: an empty text grows to ten dots, and the eleventh
    // call goes back to one dot, not to an empty text.
    for (int i = 1; i <= 10; ++i) {
        p = AvanzaPuntini(p);
        EXPECT_EQ(p, QString(i, QLatin1Char('.')));
    }
    EXPECT_EQ(AvanzaPuntini(p), QStringLiteral("."));
}

} // namespace
