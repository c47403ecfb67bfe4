/*
 * Drives the installation commands through one shared state object, which holds the chosen folder,
 * its label and the busy flag, and checks the files and dialogs they leave behind. The folder has
 * to be chosen before the start command, which then writes the server file below it; the reset
 * command empties the choice again. Dialog answers are queued beforehand, and the settings folder
 * is redirected to a temporary one for each test.
 */
#include "tests/support/DatabaseTest.h"

#include "framework/LibGlobals.h"
#include "imports/LibInstallazione.h"
#include "imports/LibTrascoDati.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/IniFile.h"
#include "platform/Risponditore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The installation folder on each engine: the server file names this program's connection.
class TestInstallazione : public DatabaseTest {
protected:
    // The copy has to be taken before the folder is redirected, otherwise Riordina would put the
    // temporary path back into the global settings.
    void Prepara() override {
        Salvato = PrgConf;
        PrgConf.Dirs.Configs.Configs = Dir.Percorso(QStringLiteral("Configs/"));
        QDir().mkpath(PrgConf.Dirs.Configs.Configs);
    }
    void Riordina() override { PrgConf = Salvato; }
    // Loads the file anew on each call, so it sees what reached the disk. The default "<manca>"
    // tells a missing key from one that is present but empty, which is what a reset must leave.
    static QString DriveUnivocoScritto() {
        TIniFile Ini;
        Ini.CaricaDaFile(FileInfoSetupDV());
        return Ini.ReadString(QStringLiteral("Globale"), QStringLiteral("DriveUnivoco"), QStringLiteral("<manca>"));
    }

    TCartellaTest Dir;
    TPrgConf Salvato;
    TTrascoDati Dati;
};

// "Avvia" writes the server file once, with the five keys, and says what this platform cannot do.
TEST_P(TestInstallazione, AvviaScriveServerConfigUnaVolta) {
    const QString Cartella = Dir.Percorso(QStringLiteral("lurvina"));
    QDir().mkpath(Cartella);
    // The answer must be queued before the check box handler asks for the folder; with nothing
    // queued the choice counts as cancelled, as in AvviaRifiutato.
    RisponditoreTest().AccodaFile(Cartella);
    CheckBoxUnitaGiaEsistentePropertiesChange(Dati, true);
    // The folder is queued without a final slash and stored with one: ".../lurvina" becomes
    // ".../lurvina/".
    EXPECT_EQ(Dati.DriveInstallazione, Cartella + QLatin1Char('/'));
    EXPECT_EQ(Dati.LabelInstallazione, QStringLiteral("Unità di installazione: ") + Cartella + QLatin1Char('/'));
    EXPECT_EQ(DriveUnivocoScritto(), Cartella + QLatin1Char('/'));

    ButtonInstallazioneClick(Dati);
    const QString File = Cartella + QStringLiteral("/Quib-Std/ServerConfig.ini");
    TIniFile Ini;
    ASSERT_TRUE(Ini.CaricaDaFile(File));
    // The lists are compared in order, so the sequence of the keys is fixed too.
    EXPECT_EQ(Ini.ReadSection(QStringLiteral("Instance")),
              (QStringList{QStringLiteral("Name"), QStringLiteral("MachineName"), QStringLiteral("IntegratedAuth"),
                           QStringLiteral("SqlUser"), QStringLiteral("SqlPwd")}));
    const QString Sezione = QStringLiteral("Instance");
    // The default "?" makes a missing key fail here: Name must be present and empty, as must
    // SqlPwd below.
    EXPECT_EQ(Ini.ReadString(Sezione, QStringLiteral("Name"), QStringLiteral("?")), QString());
    // Keeps the part before the first backslash: "PC\SQL" gives "PC", and a name without a
    // backslash stays whole.
    EXPECT_EQ(Ini.ReadString(Sezione, QStringLiteral("MachineName")), UniDB->Server().section(QLatin1Char('\\'), 0, 0));
    EXPECT_EQ(Ini.ReadString(Sezione, QStringLiteral("SqlUser")), UniDB->Utente());
    EXPECT_EQ(Ini.ReadString(Sezione, QStringLiteral("IntegratedAuth")),
              UniDB->Authentication().compare(QLatin1String("auServer"), Qt::CaseInsensitive) == 0 ? QStringLiteral("N")
                                                                                                  : QStringLiteral("S"));
    EXPECT_EQ(Ini.ReadString(Sezione, QStringLiteral("SqlPwd"), QStringLiteral("?")), QString());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Download e installazione: non disponibile su questa piattaforma")));
    EXPECT_FALSE(Dati.OperazioneInCorso);

    // A second run leaves the file as it stands, whoever changed it since.
    ScriviFileTest(File, "[Instance]\r\nName=Altro\r\n");
    // The file now holds a single key, so rewriting it or adding the missing keys would change the
    // bytes compared below.
    ButtonInstallazioneClick(Dati);
    EXPECT_EQ(LeggiFileTest(File), QByteArray("[Instance]\r\nName=Altro\r\n"));

    ButtonResetUnitaClick(Dati);
    EXPECT_EQ(Dati.DriveInstallazione, QString());
    EXPECT_EQ(Dati.LabelInstallazione, QStringLiteral("Unità di installazione:"));
    EXPECT_EQ(DriveUnivocoScritto(), QString());
}

// Without a folder, or while another operation runs, nothing is written.
TEST_P(TestInstallazione, AvviaRifiutato) {
    ButtonInstallazioneClick(Dati);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral(
        "Unità di installazione non assegnata.\r\nPrima di avviare l'installazione è necessario mappare l'unità")));

    // A cancelled choice leaves no folder.
    CheckBoxUnitaGiaEsistentePropertiesChange(Dati, true);
    EXPECT_EQ(Dati.DriveInstallazione, QString());

    // Clears the dialogs shown so far, since the list below must match exactly.
    RisponditoreTest().Azzera();
    Dati.DriveInstallazione = Dir.Percorso(QStringLiteral("lurvina/"));
    Dati.OperazioneInCorso = true;
    ButtonInstallazioneClick(Dati);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Attendere completamento operazioni")});
    // The refused command must not clear a flag that belongs to the operation still running.
    EXPECT_TRUE(Dati.OperazioneInCorso);
    EXPECT_FALSE(QFile::exists(FileServerConfig(Dati.DriveInstallazione)));
}

// The steps that exist only on the original platform say so.
TEST_P(TestInstallazione, ComandiNonDisponibili) {
    ButtonMappaUnitaClick();
    ButtonFixMappaturaDischiClick();
    ButtonRegEditClick();
    EXPECT_EQ(TestiDialoghi(), (QStringList{QStringLiteral("Mappa unità: non disponibile"),
                                            QStringLiteral("Fix mappatura dischi: non disponibile"),
                                            QStringLiteral("Regedit: non disponibile")}));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestInstallazione);

} // namespace
