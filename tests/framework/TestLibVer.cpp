/*
 * Checks version comparison, decimal truncation, ini files held in memory, and the helpers that
 * find drives, Java and the Desktop Telematico installation. The workstation tests run on the
 * global PrgConf, which their fixture saves, points at a test folder and puts back. A second
 * fixture builds on it with a small fake installation whose log names users and their folders.
 * Dialogs are answered from the queue of RisponditoreTest(), so an answer has to be queued before
 * the call that opens the dialog. Afterwards the tests look at the returned values, the files on
 * disk and the messages that were shown.
 */
#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibVer.h"
#include "tests/framework/FixtureFramework.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TEST(Versioni, ConfrontoDelleTrePrimeParti) {
    struct TCaso {
        const char* Prima;
        const char* Seconda;
        int Atteso;
    };
    const TCaso casi[] = {
        {"25.1.3.10", "25.1.3.99", 1}, // the fourth part is not compared
        {"25.1.10.0", "25.1.9.0", 2},  // parts are numbers, not texts
        {"25.1.9.0", "25.1.10.0", 0},
        {"26.0.0.0", "25.9.9.9", 2},
        {"25.2.1.7", "26.0.0.0", 0},
        {"25.1", "25.1.0.5", 1},     // missing parts count as 0
        {"25.x.1.0", "25.0.1.0", 1}, // a part that is not a number counts as 0
        {"", "0.0.0.0", 1},
    };
    // All cases share one assertion, so the message names the pair that failed.
    for (const TCaso& c : casi)
        EXPECT_EQ(ConfrontaBuild(QString::fromLatin1(c.Prima), QString::fromLatin1(c.Seconda)), c.Atteso)
            << c.Prima << " / " << c.Seconda;
}

// Digits are cut toward zero: -2.57 at one decimal gives -2.5, where rounding down would give
// -2.6.
TEST(Versioni, TroncaDecimaliNonArrotonda) {
    EXPECT_DOUBLE_EQ(double(TroncaDecimali(2, 1.239)), 1.23);
    EXPECT_DOUBLE_EQ(double(TroncaDecimali(1, -2.57)), -2.5);
    EXPECT_DOUBLE_EQ(double(TroncaDecimali(0, 3.99)), 3.0);
    // The number first becomes a text with six decimals, which rounds the seventh digit: 0.1234567
    // turns into 0.123457 before anything is cut. Rounding can therefore still show when six
    // decimals are asked for.
    EXPECT_DOUBLE_EQ(double(TroncaDecimali(6, 0.1234567)), 0.123457); // the 6-decimal text is the start
}

TEST(IniInMemoria, SalvataggioRiportaSoloCioCheEAvvenuto) {
    TCartellaTest dir;
    const QString nome = dir.Percorso("Impostazioni_2025.txt");
    // A missing file still yields an object; a null result is kept for a file that exists but
    // cannot be read, as with the locked one below.
    std::unique_ptr<TIniFile> ini = OpenMemIniFile(nome); // missing: an empty ini of that file
    ASSERT_TRUE(ini);
    EXPECT_TRUE(ini->ReadSections().isEmpty());
    ini->WriteString(QStringLiteral("Globale"), QStringLiteral("EseguiBackup"), QStringLiteral("1"));
    EXPECT_TRUE(UpdateMemIniFile(ini.get()));
    // Reads through the file name and not through ini, so the value must really have reached the
    // disk.
    EXPECT_EQ(ReadStringToIni(nome, QStringLiteral("Globale"), QStringLiteral("EseguiBackup"), {}),
              QStringLiteral("1"));
    // With no ini there is nothing to save, and that counts as success.
    EXPECT_TRUE(UpdateMemIniFile(nullptr));

    // A file that cannot be written is not reported as saved.
    std::unique_ptr<TIniFile> altrove = OpenMemIniFile(dir.Percorso("manca/file.txt"));
    // The folder "manca" is never created, so opening works like any missing file and only the
    // save can fail.
    ASSERT_TRUE(altrove);
    altrove->WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    EXPECT_FALSE(UpdateMemIniFile(altrove.get()));
    EXPECT_TRUE(Mostrato(QStringLiteral("UpdateMemIniFile")) || Mostrato(QStringLiteral("Nome file: ")));

    // Held by another program (start-up: no wait window): neither read nor written.
    const int fd = ::open(QFile::encodeName(nome).constData(), O_RDONLY);
    // A flock lock belongs to the open file description, so a second open of the same file
    // conflicts even inside one process. That lets this test play the other program.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(OpenMemIniFile(nome));
    ini->WriteString(QStringLiteral("Globale"), QStringLiteral("EseguiBackup"), QStringLiteral("0"));
    EXPECT_FALSE(UpdateMemIniFile(ini.get()));
    ::close(fd);
    // Closing the descriptor released the lock, so the file can be read again. It still holds "1":
    // the "0" stayed in memory when the save was refused.
    EXPECT_EQ(ReadStringToIni(nome, QStringLiteral("Globale"), QStringLiteral("EseguiBackup"), {}),
              QStringLiteral("1"));
}

TEST(IniInMemoria, TestoAndataERitorno) {
    std::unique_ptr<TIniFile> ini =
        StringToMemIniFile(QStringLiteral("[Globale]\r\nVersione=25.1.0.0\r\n[Altro]\r\nA=1\r\n"));
    ASSERT_TRUE(ini);
    // Section and key names are found whatever their case.
    EXPECT_EQ(ini->ReadString(QStringLiteral("globale"), QStringLiteral("versione")),
              QStringLiteral("25.1.0.0"));
    // Writing puts an empty line after each section, so the text that comes back is not identical
    // to the text that went in.
    EXPECT_EQ(MemIniFileToString(ini.get()),
              QStringLiteral("[Globale]\r\nVersione=25.1.0.0\r\n\r\n[Altro]\r\nA=1\r\n\r\n"));
    EXPECT_TRUE(MemIniFileToString(nullptr).isEmpty());
    // The new text replaces the whole content, so Globale and Altro disappear; lines ending in a
    // bare "\n" are accepted too.
    SetMemIniFile(ini.get(), QStringLiteral("[Nuova]\nK=V\n"));
    EXPECT_EQ(ini->ReadSections(), QStringList{"Nuova"});
}

class Postazione : public testing::Test {
protected:
    void SetUp() override {
        // The copy must be taken before the first change, or TearDown would restore test values
        // and later tests would inherit them.
        Salvato = PrgConf;
        PrgConf.Dirs.Configs.Configs = Dir.Percorso("Configs/");
        PrgConf.AppInfo.NomeComputer = QStringLiteral("PC1");
        PrgConf.AppInfo.UserName = QStringLiteral("mario");
        PrgConf.Dirs.Ombrisca = QStringLiteral("/app/Ombrisca/2025/");
        PrgConf.Dirs.Morvelant = QStringLiteral("/app/Morvelant/2025/");
    }
    void TearDown() override { PrgConf = Salvato; }
    TCartellaTest Dir;
    TPrgConf Salvato;
};

TEST_F(Postazione, UnitaECartelleDiScambio) {
    EXPECT_EQ(GetDirOmbrisca(), QStringLiteral("/app/Ombrisca/2025/"));
    EXPECT_EQ(GetDirMorvelant(), QStringLiteral("/app/Morvelant/2025/"));
    EXPECT_TRUE(GetListaDrive().isEmpty());
    EXPECT_FALSE(MapNetworkDrive(QStringLiteral("\\\\server\\dati\\"), QStringLiteral("Z:\\")));
    EXPECT_TRUE(Mostrato(QStringLiteral("Drive: Z:")));
    EXPECT_TRUE(IsDriveFisso(Dir.Percorso()));
    EXPECT_FALSE(IsDriveDiRete(Dir.Percorso()));

    // The fixture only sets this path; the folder has to exist before the ini file can be written.
    QDir().mkpath(PrgConf.Dirs.Configs.Configs);
    WriteStringToIni(PrgConf.Dirs.Configs.Configs + QStringLiteral("InfoSetupDV.txt"),
                     QStringLiteral("Globale"), QStringLiteral("DriveUnivoco"), QStringLiteral("Z"));
    // DriveUnivoco was written beforehand to show that this call adds its own data without losing
    // what the file already held.
    ScriviInfoXSetupDV();
    const QString file = PrgConf.Dirs.Configs.Configs + QStringLiteral("InfoSetupDV.txt");
    EXPECT_EQ(ReadStringToIni(file, QStringLiteral("Globale"), QStringLiteral("DriveUnivoco"), {}),
              QStringLiteral("Z"));
    // Each workstation and user pair has its own section, named computer*user, here from
    // NomeComputer "PC1" and UserName "mario".
    EXPECT_TRUE(TIniFile(file).ValueExists(QStringLiteral("PC1*mario"), QStringLiteral("DriveAssegnati")));
}

// The lookup takes two steps: CurrentVersion gives "1.8", which names the subkey whose JavaHome is
// the folder; "/bin/" is then added.
TEST_F(Postazione, JavaDaiValoriDelRegistro) {
    const QString home = Dir.Percorso("jre");
    ScriviFile(home + QStringLiteral("/bin/java"));
    const QString chiave = QStringLiteral("Software\\JavaSoft\\Java Runtime Environment");
    WriteRegString(HKEY_LOCAL_MACHINE, chiave, QStringLiteral("CurrentVersion"), QStringLiteral("1.8"), true);
    WriteRegString(HKEY_LOCAL_MACHINE, chiave + QStringLiteral("\\1.8"), QStringLiteral("JavaHome"), home,
                   true);
    EXPECT_EQ(GetPathJava(), home + QStringLiteral("/bin/"));
    // The registry values stay in place, so the empty result shows that the java file itself must
    // exist.
    QFile::remove(home + QStringLiteral("/bin/java"));
    EXPECT_TRUE(GetPathJava().isEmpty());
}

class DesktopTelematico : public Postazione {
protected:
    void SetUp() override {
        // The base goes first because it saves PrgConf, which is changed again below.
        Postazione::SetUp();
        Installazione = Dir.Percorso("dt/");
        ScriviFile(Installazione + QLatin1String(ProgrammaDesktopTelematico));
        PrgConf.Impostazioni.SuDisco.PathDesktopTelematico = Installazione;
        QDir().mkpath(Dir.Percorso("dati/anna"));
        QDir().mkpath(Dir.Percorso("dati/luca"));
        QDir().mkpath(Dir.Percorso("dati/luca2"));
        QDir().mkpath(Dir.Percorso("dati/de-luca"));
        // Each line stands for one case: mixed case in the marker, an unrelated line, a user whose
        // folder does not exist, a user listed twice, and a name containing "-". Both folders of
        // luca exist, so only the repetition can drop the first one.
        const QByteArray log = "12:00 INFO DesktopDB - User: anna " +
                               QFile::encodeName(Dir.Percorso("dati/anna")) +
                               "\r\n"
                               "12:01 altra riga\r\n"
                               "12:02 INFO desktopdb - user: luca " +
                               QFile::encodeName(Dir.Percorso("dati/luca")) +
                               "\r\n"
                               "12:03 INFO desktopdb - user: ghost /non/esiste\r\n"
                               "12:04 INFO desktopdb - user: luca " +
                               QFile::encodeName(Dir.Percorso("dati/luca2")) +
                               "\r\n"
                               "12:05 INFO desktopdb - user: de-luca " +
                               QFile::encodeName(Dir.Percorso("dati/de-luca")) + "\r\n";
        ScriviFile(Installazione + QStringLiteral("DesktopTelematico/Logs/rcp.log"), log);
    }
    // Picks the entry at that position of the list, or types the text, then presses OK.
    void Scegli(int Voce, const QString& Testo = {}) {
        // The function runs later, when the dialog opens, so the arguments are captured by copy.
        // It also notes what the dialog showed, for the test to check afterwards.
        RisponditoreTest().AccodaFinestra([this, Voce, Testo](QDialog& d) {
            // A dialog of another type makes this reference cast throw, so a wrong window cannot
            // pass unnoticed.
            auto& f = dynamic_cast<TInputMessaggioForm&>(d);
            Titolo = f.windowTitle();
            Domanda = f.LabelContenuto->text();
            Intestazione = f.LabelIstruzione->isHidden() ? QString() : f.LabelIstruzione->text();
            // Entries are appended and never cleared here, so a second choice in the same test
            // adds to Voci; compare the list after the first one.
            for (int i = 0; i < f.EditInput->count(); ++i)
                Voci << f.EditInput->itemText(i);
            if (Voce >= 0)
                f.EditInput->setCurrentIndex(Voce);
            else
                f.EditInput->setCurrentText(Testo);
            f.Pulsanti[0]->click();
            return f.result();
        });
    }
    QString Installazione;
    QStringList Voci;
    QString Titolo, Domanda, Intestazione;
};

TEST_F(DesktopTelematico, UtenteECartellaDalLog) {
    EXPECT_EQ(GetPathDesktopTelematico(), Installazione);
    QString utente, percorso;
    // Positions start at 0, so 1 is luca, whose entry moved behind anna.
    Scegli(1);
    ASSERT_TRUE(GetPathDaDesktopTelematico(utente, percorso));
    // The later line of the same user wins and moves to the end; missing folders are left out.
    EXPECT_EQ(Voci, (QStringList{QStringLiteral("anna - ") + Dir.Percorso("dati/anna"),
                                 QStringLiteral("luca - ") + Dir.Percorso("dati/luca2"),
                                 QStringLiteral("de-luca - ") + Dir.Percorso("dati/de-luca")}));
    EXPECT_EQ(utente, QStringLiteral("luca"));
    // The returned folder ends with "/", which the log entry does not have.
    EXPECT_EQ(percorso, Dir.Percorso("dati/luca2/"));
    // A short title and a question that says what is chosen.
    EXPECT_EQ(Titolo, QStringLiteral("Utente di \"Desktop Telematico\""));
    EXPECT_EQ(Domanda, QStringLiteral("Scegliere l'utente di \"Desktop Telematico\" e la cartella dei suoi archivi:"));
    EXPECT_EQ(Intestazione, QString()) << "a choice shows no kind's heading over its question";

    // A user name with "-" is cut at that sign.
    Scegli(2);
    ASSERT_TRUE(GetPathDaDesktopTelematico(utente, percorso));
    EXPECT_EQ(utente, QStringLiteral("de"));

    // A negative position types the text instead, here an empty one. The call fails with a message
    // and also clears utente, which still held "de" from the choice before.
    Scegli(-1, QString());
    EXPECT_FALSE(GetPathDaDesktopTelematico(utente, percorso));
    EXPECT_TRUE(Mostrato(QStringLiteral("Utente non selezionato")));
    EXPECT_TRUE(utente.isEmpty());

    // Rejecting the dialog must fail in the same way as an empty choice.
    RisponditoreTest().AccodaFinestra([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(GetPathDaDesktopTelematico(utente, percorso));
}

TEST_F(DesktopTelematico, InstallazioneMancante) {
    // This folder exists but lacks the program, so a configured path is not accepted on existence
    // alone.
    PrgConf.Impostazioni.SuDisco.PathDesktopTelematico = Dir.Percorso("vuota");
    QDir().mkpath(Dir.Percorso("vuota"));
    // The folder picker offers the right folder: it is kept in the settings.
    RisponditoreTest().AccodaFile(Installazione);
    EXPECT_EQ(GetPathDesktopTelematico(), Installazione);
    EXPECT_EQ(PrgConf.Impostazioni.SuDisco.PathDesktopTelematico, Installazione);

    // With no stored path the picker is asked again, and its answer is checked like the setting:
    // an empty folder is refused with a message.
    PrgConf.Impostazioni.SuDisco.PathDesktopTelematico.clear();
    RisponditoreTest().AccodaFile(Dir.Percorso("vuota"));
    EXPECT_TRUE(GetPathDesktopTelematico().isEmpty());
    EXPECT_TRUE(Mostrato(QStringLiteral("DesktopTelematico/DesktopTelematico non trovato")));

    // A cancelled folder chooser is no error: nothing is shown.
    RisponditoreTest().Azzera();
    // The reset removed earlier messages and answers, so the chooser ends as cancelled and the
    // count below covers only these two calls.
    QString utente, percorso;
    EXPECT_FALSE(GetPathDaDesktopTelematico(utente, percorso));
    AvviaDesktopTelematico();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

} // namespace
