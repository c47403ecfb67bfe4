// The sending product's installation: its folder from the machine's registry, its version from
// "Lastver.ini", and this platform's product, which cannot be driven and says so.

#include "framework/LibUtilsFile.h"
#include "program/Y317Servizi.h"
#include "shell/LibServiziEsterni.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/ProdottoInvioTest.h"
#include "tests/telematic/TelematicoTest.h"

#include <QFile>

namespace test_prodotto_invio {

class TestProdottoInvio : public TTelematicoTest {
protected:
    void Registra(const QString& Cartella) {
        ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\AutoSetupInfo\\PVXQUIB"),
                                   QStringLiteral("programpath"), Cartella, false));
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestProdottoInvio);

TEST_P(TestProdottoInvio, InstallazioneEVersione) {
    // No registry entry: no folder, no version, and the product cannot be started.
    EXPECT_EQ(GetPathSendora(), QString());
    EXPECT_EQ(GetVersioneSendora(), QString());
    EXPECT_FALSE(AvviaSendora());
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Sendora non disponibile")});

    // A folder whose version file names the edition.
    const QString cartella = Cartella.Percorso(QStringLiteral("sendora"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    ASSERT_NO_FATAL_FAILURE(Registra(cartella));
    EXPECT_EQ(GetVersioneSendora(), QString());
    QFile ini(cartella + QStringLiteral("/Lastver.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[APPLICATION]\r\nGROUPTYPE=SD\r\nPASSWORDID=23\r\n");
    ini.close();
    EXPECT_EQ(GetVersioneSendora(), QStringLiteral("SD23"));
    // This platform's product has no automation: not installed, whatever the registry says.
    EXPECT_EQ(GetPathSendora(), QString());

    // Every automation call of this platform's product says so and does nothing.
    RisponditoreTest().Azzera();
    TProdottoInvio& p = ProdottoInvio();
    EXPECT_EQ(p.LocalPath(), QString());
    EXPECT_FALSE(p.Initialize({}, QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_FALSE(p.ImportForniture2_1(QStringLiteral("a.tel")));
    EXPECT_FALSE(p.InviaFornitureEx({}, {}, {}, {}));
    EXPECT_EQ(p.GetDtInvioFornituraEx(QStringLiteral("a;")), QString());
    EXPECT_FALSE(p.ScaricaRicevuteEx({}, {}, {}, {}, {}));
    EXPECT_EQ(TestiDialoghi(), QStringList(6, QStringLiteral("Sendora non disponibile")));

    // A product that can be driven is installed in the registered folder.
    TProdottoInvioTest* doppio = TProdottoInvioTest::Installa();
    EXPECT_EQ(GetPathSendora(), cartella + u'/');
    EXPECT_TRUE(AvviaSendora());
    EXPECT_EQ(doppio->Chiamate, QStringList{QStringLiteral("Avvia")});
    // The shell's ribbon asks the same through its services.
    EXPECT_EQ(ServiziEsterni().PathSendora(), QString());
    RegistraServiziTelematico();
    EXPECT_EQ(ServiziEsterni().PathSendora(), cartella + u'/');
    EXPECT_EQ(ServiziEsterni().VersioneSendora(), QStringLiteral("SD23"));

    // A version file that cannot be read is reported, and gives no version.
    ASSERT_TRUE(ini.remove());
    ASSERT_TRUE(QDir().mkpath(ini.fileName()));
    RisponditoreTest().Azzera();
    EXPECT_EQ(GetVersioneSendora(), QString());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("getVerDaFileINI"))) << MessaggiMostrati();
}

} // namespace test_prodotto_invio
