/*
 * Checks the digest and cipher functions, the download functions and the unlock code dialog. The
 * downloads run against a local TServerHttpTest whose routes deliver a body whole, without a
 * length, cut short, stalled or with status 500; the tests then look at the destination file, the
 * folder around it, the progress calls and the dialogs shown. RisponditoreTest() records those
 * dialogs and also plays the user's part in the unlock test. Its list grows until Azzera is
 * called, so a loop that looks for messages has to clear it at each turn.
 */
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibLoginForm.h"
#include "framework/LibUtilsFile.h"
#include "platform/Cp1252.h"
#include "tests/support/ServerHttpTest.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A file that cannot be opened reads as empty, which still fails a comparison with the non-empty
// contents expected here.
QByteArray LeggiFile(const QString& NomeFile) {
    QFile f(NomeFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks through every dialog recorded since the last clearing, not just the latest one.
bool MessaggioContiene(const QString& Testo) {
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        if (d.Testo.contains(Testo))
            return true;
    return false;
}

// A body of several 1024-byte blocks with zero bytes in each, so that both block handling and
// zero bytes show.
QByteArray CorpoBinario() {
    // The 5000 bytes make four full blocks and one of 904. The pattern repeats every 251 bytes,
    // which does not divide 1024: the second block starts with 20, not 0, so a lost, repeated or
    // swapped block changes the result.
    QByteArray b;
    for (int i = 0; i < 5000; ++i)
        b.append(char(i % 251));
    return b;
}

TEST(Digest, MD5DelVettoreDiProva) {
    EXPECT_EQ(GetMD5Stringa(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(GetMD5Stringa(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(Cifratura, ValoriNotiELunghezza) {
    // First byte: 'a' XOR the high byte of the starting key 52874 (0xCE) = 0xAF.
    EXPECT_EQ(CriptaByte("abc").toHex().toUpper(), QByteArray("AFC73A"));
    EXPECT_EQ(CriptaByte("Password1").toHex().toUpper(), QByteArray("9EA4988C74DEB4AECC"));
    // A zero byte XORed with the key gives the key byte itself, here the same 0xCE as above.
    EXPECT_EQ(CriptaByte(QByteArray(1, '\0')), QByteArray(1, char(0xCE)));
    EXPECT_TRUE(CriptaStringa(QString()).isEmpty());
    EXPECT_TRUE(DecriptaStringa(QString()).isEmpty());
    // The text form must hold the same bytes as CriptaByte, one Windows-1252 character for each.
    EXPECT_EQ(CodificaCp1252(CriptaStringa(QStringLiteral("abc"))).toHex().toUpper(), QByteArray("AFC73A"));
}

TEST(Cifratura, OgniValoreDiByteTornaUguale) {
    QByteArray tutti;
    for (int i = 0; i < 256; ++i)
        tutti.append(char(i));
    QByteArray rovescio = tutti;
    std::reverse(rovescio.begin(), rovescio.end());
    // In the ascending data each of the first 256 positions meets one value only; the reversed and
    // constant runs pair those positions with other values.
    for (const QByteArray& dati : {tutti, rovescio, QByteArray(300, '\0'), QByteArray(300, char(0xFF))}) {
        EXPECT_EQ(DecriptaByte(CriptaByte(dati)), dati);
        // Through text: every byte value survives as one character.
        const QString testo = DecodificaCp1252(dati);
        const QString cifrato = CriptaStringa(testo);
        EXPECT_EQ(cifrato.size(), testo.size());
        EXPECT_EQ(DecriptaStringa(cifrato), testo);
    }
    EXPECT_EQ(DecriptaStringa(CriptaStringa(QStringLiteral("Perché è già così €"))),
              QStringLiteral("Perché è già così €"));
}

// Covers a name after the last slash, an address ending in a slash, which has no name, and a text
// without slashes, which is returned whole.
TEST(NomeFileDaUrl, ParteDopoLUltimaBarra) {
    EXPECT_EQ(GetNomeFileDaURL(QStringLiteral("http://h/a/b/file.zip")), QStringLiteral("file.zip"));
    EXPECT_EQ(GetNomeFileDaURL(QStringLiteral("http://h/a/")), QString());
    EXPECT_EQ(GetNomeFileDaURL(QStringLiteral("file.zip")), QStringLiteral("file.zip"));
}

// Google Test builds a new fixture object for each test, so the server's request counts and the
// folder start afresh every time.
class Download : public testing::Test {
protected:
    void SetUp() override {
        // A route takes a body, then optionally a mode and a status. The path "/manca" used by the
        // tests is left out on purpose, to stand for a page that does not exist.
        Server.AggiungiRotta("/file.bin", {CorpoBinario()});
        Server.AggiungiRotta("/senza", {CorpoBinario(), TServerHttpTest::mdSenzaLunghezza});
        Server.AggiungiRotta("/tronco", {CorpoBinario(), TServerHttpTest::mdTronca});
        Server.AggiungiRotta("/fermo", {CorpoBinario(), TServerHttpTest::mdBlocca});
        Server.AggiungiRotta("/testo.txt", {"[Globale]\r\nVersione=25.1.0.0\r\n"});
        Server.AggiungiRotta("/errore", {"<html>errore interno</html>", TServerHttpTest::mdNormale, 500});
    }
    // No file of any name is left in the folder beside the ones listed.
    QStringList FileNellaCartella() const {
        // Hidden files are listed too, so a leftover working file with a leading dot would be
        // noticed.
        return QDir(Dir.Percorso()).entryList(QDir::Files | QDir::Hidden);
    }

    TServerHttpTest Server;
    TCartellaTest Dir;
};

TEST_F(Download, FileCompletoConProgresso) {
    const QString dest = Dir.Percorso("file.bin");
    QList<std::pair<qint64, qint64>> chiamate;
    // The callback gets the destination name, the bytes received so far and the total; returning 0
    // lets the transfer go on.
    ASSERT_TRUE(GetInetFileURL(Server.Url("/file.bin"), dest, [&](const QString& n, qint64 r, qint64 t) {
        EXPECT_EQ(n, dest);
        chiamate.append({r, t});
        return 0;
    }));
    EXPECT_EQ(LeggiFile(dest), CorpoBinario());
    ASSERT_FALSE(chiamate.isEmpty());
    EXPECT_EQ(chiamate.last(), std::make_pair(qint64(5000), qint64(5000)));
    // Consecutive calls may be at most 1024 bytes apart, which gives the callback regular chances
    // to stop a long transfer.
    for (qsizetype i = 1; i < chiamate.size(); ++i)
        EXPECT_LE(chiamate[i].first - chiamate[i - 1].first, 1024);
    EXPECT_EQ(FileNellaCartella(), QStringList{"file.bin"});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    // No compressed answers: the announced length must be the length of the body received.
    EXPECT_FALSE(Server.UltimaCodificaAccettata().contains(QStringLiteral("gzip")));
}

TEST_F(Download, InterruzioneNonLasciaFile) {
    for (const char* percorso : {"/file.bin", "/fermo"}) {
        const QString dest = Dir.Percorso("file.bin");
        int chiamate = 0;
        QElapsedTimer t;
        t.start();
        // Returning -1 stops the transfer at once: no second call may follow, the function answers
        // false and the folder stays empty. On the stalled route this must also happen without
        // waiting for the rest of the body.
        EXPECT_FALSE(GetInetFileURL(Server.Url(percorso), dest, [&](const QString&, qint64, qint64) {
            ++chiamate;
            return -1;
        }));
        EXPECT_EQ(chiamate, 1) << percorso;
        EXPECT_LT(t.elapsed(), 10000);
        EXPECT_TRUE(FileNellaCartella().isEmpty()) << percorso;
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()); // the user asked for it: no error message
}

TEST_F(Download, FallimentoLasciaIntattoIlFilePrecedente) {
    const QString dest = Dir.Percorso("file.bin");
    QFile f(dest);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("versione precedente");
    f.close();
    // The failure comes while the body is being read, when part of the new content may already be
    // here. The old bytes must survive, with no partial file beside them.
    EXPECT_FALSE(GetInetFileURL(Server.Url("/tronco"), dest));
    EXPECT_EQ(LeggiFile(dest), QByteArray("versione precedente"));
    EXPECT_EQ(FileNellaCartella(), QStringList{"file.bin"});
}

TEST_F(Download, ErroriDelServerNonDiventanoFile) {
    struct TCaso {
        QString Url;
        const char* Messaggio;
    };
    // The two messages separate the stages: a missing page, an error status and a refused
    // connection count as not reached, while a body that breaks off is a reading error.
    const QList<TCaso> casi = {
        {Server.Url("/manca"), "Impossibile raggiungere il sito web"},
        {Server.Url("/errore"), "Impossibile raggiungere il sito web"},
        {Server.Url("/tronco"), "Impossibile leggere dal sito web"},
        {QStringLiteral("http://127.0.0.1:1/x"), "Impossibile raggiungere il sito web"},
    };
    for (const TCaso& c : casi) {
        // Without this, a message left by the previous case would satisfy the checks below.
        RisponditoreTest().Azzera();
        const QString dest = Dir.Percorso("pagina.html");
        EXPECT_FALSE(GetInetFileURL(c.Url, dest, {}, {QStringLiteral("Funzione: Prova")}))
            << c.Url.toStdString();
        EXPECT_FALSE(QFile::exists(dest)) << c.Url.toStdString();
        EXPECT_TRUE(MessaggioContiene(QString::fromLatin1(c.Messaggio))) << c.Url.toStdString();
        EXPECT_TRUE(MessaggioContiene(QStringLiteral("Funzione: Prova")));
        EXPECT_TRUE(FileNellaCartella().isEmpty());
    }
}

TEST_F(Download, SenzaLunghezzaArrivaTuttoIlCorpo) {
    const QString dest = Dir.Percorso("senza.bin");
    // An unannounced length is reported as total 0; starting from -1 proves that the callback was
    // really called.
    qint64 ultimoTotale = -1;
    ASSERT_TRUE(GetInetFileURL(Server.Url("/senza"), dest, [&](const QString&, qint64, qint64 t) {
        ultimoTotale = t;
        return 0;
    }));
    EXPECT_EQ(ultimoTotale, 0);
    EXPECT_EQ(LeggiFile(dest), CorpoBinario());
    QString testo;
    ASSERT_TRUE(DownloadURL(Server.Url("/senza"), testo));
    EXPECT_EQ(CodificaCp1252(testo), CorpoBinario());
}

TEST_F(Download, DownloadURLTieneIByteZeroERifiutaGliErrori) {
    QString testo;
    ASSERT_TRUE(DownloadURL(Server.Url("/file.bin"), testo));
    EXPECT_EQ(testo.size(), 5000);
    EXPECT_EQ(CodificaCp1252(testo), CorpoBinario());
    EXPECT_EQ(Server.UltimoAgente(), QStringLiteral("MyApp"));
    for (const char* p : {"/manca", "/errore", "/tronco"}) {
        // Filled beforehand to show that a failure empties the caller's string instead of leaving
        // the old text in it.
        testo = QStringLiteral("prima");
        EXPECT_FALSE(DownloadURL(Server.Url(p), testo)) << p;
        EXPECT_TRUE(testo.isEmpty()) << p;
    }
}

TEST_F(Download, HTTPReadString) {
    EXPECT_EQ(HTTPReadString(Server.Url("/testo.txt")), QStringLiteral("[Globale]\r\nVersione=25.1.0.0\r\n"));
    // Without a scheme "http://" is put in front.
    EXPECT_EQ(HTTPReadString(QStringLiteral("127.0.0.1:%1/testo.txt").arg(Server.Porta())),
              QStringLiteral("[Globale]\r\nVersione=25.1.0.0\r\n"));
    // A failure yields an empty string, so a caller cannot tell it from an empty page.
    EXPECT_TRUE(HTTPReadString(Server.Url("/manca")).isEmpty());
    EXPECT_TRUE(HTTPReadString(Server.Url("/errore")).isEmpty());
    EXPECT_TRUE(HTTPReadString(QString()).isEmpty());
    QElapsedTimer t;
    t.start();
    // The limit of 300 passed here must end the wait on the stalled route long before the 5000 ms
    // allowed below.
    EXPECT_TRUE(HTTPReadString(Server.Url("/fermo"), 300).isEmpty());
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(Download, DimensioneEConnessione) {
    EXPECT_EQ(GetDimensioneFileURL(Server.Url("/file.bin")), 5000);
    // Zero stands both for a length the server does not announce and for a page that is missing.
    EXPECT_EQ(GetDimensioneFileURL(Server.Url("/senza")), 0);
    EXPECT_EQ(GetDimensioneFileURL(Server.Url("/manca")), 0);
    EXPECT_EQ(Server.Richieste("/file.bin"), 1);

    EXPECT_TRUE(VerificaConnessioneInternet(QStringLiteral("127.0.0.1:%1/testo.txt").arg(Server.Porta())));
    EXPECT_EQ(Server.UltimoAgente(), QStringLiteral("InetURL:/1.0"));
    EXPECT_FALSE(VerificaConnessioneInternet(QStringLiteral("http://127.0.0.1:1/")));

    // Without an address only the installation's update host is asked, never a site of its own
    // choice; without an update host nothing is contacted.
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
    EXPECT_FALSE(VerificaConnessioneInternet());
    qputenv("ZOV_HOST_AGGIORNAMENTI", QStringLiteral("127.0.0.1:%1").arg(Server.Porta()).toLatin1());
    EXPECT_TRUE(VerificaConnessioneInternet());
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
    EXPECT_EQ(Server.Richieste("/"), 1);
}

TEST(Sblocco, RispostaDerivataDaUnaChiaveImpostata) {
    TCartellaTest dir;
    // The global record is copied here and put back at the end, because the test redirects its
    // configuration folder to a temporary one.
    const TPrgConf salvato = PrgConf;
    PrgConf.Dirs.Configs.Configs = dir.Percorso("Configs/");
    // Answers the validation dialog from the identification code it shows, through the rule.
    auto prova = [](std::function<QString(const QString&)> regola) {
        RisponditoreTest().Azzera();
        // The answer is queued before VerificaCodiceSblocco is called, since the dialog opens
        // inside that call. The lambda types what the rule returns for the displayed code and
        // presses the confirm button.
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            auto& f = dynamic_cast<TImpPasswordForm&>(d);
            const QString codice =
                f.GroupBoxCodice->title().section(QStringLiteral("Codice identificativo: "), 1);
            EXPECT_EQ(codice.size(), 8);
            f.EditCodice->setText(regola(codice));
            f.ButtonConferma->click();
            return f.result();
        });
        // The pair returned holds the verdict first, then whether the first dialog recorded was
        // the refusal message.
        const bool esito = VerificaCodiceSblocco();
        const bool messaggio = !RisponditoreTest().Dialoghi().empty() &&
                               RisponditoreTest().Dialoghi()[0].Testo == QStringLiteral("Codice non valido");
        return std::make_pair(esito, messaggio);
    };
    // Without a key in the settings no answer is accepted.
    EXPECT_TRUE(CalcolaCodiceSblocco(QStringLiteral("12345678")).isEmpty());
    EXPECT_EQ(prova([](const QString&) { return QStringLiteral("12345678"); }), std::make_pair(false, true));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\Sblocco"),
                               QStringLiteral("Chiave"), QStringLiteral("chiave di prova"), true));
    // With a key in place, the code computed from the displayed one is accepted and no message
    // appears.
    EXPECT_EQ(prova([](const QString& c) { return CalcolaCodiceSblocco(c); }), std::make_pair(true, false));
    EXPECT_EQ(prova([](const QString&) { return QStringLiteral("00000000"); }).first, false);
    EXPECT_EQ(prova([](const QString&) { return QString(); }), std::make_pair(false, false)); // empty: silent
    // The answer depends on the code and on the key.
    const QString a = CalcolaCodiceSblocco(QStringLiteral("12345678"));
    EXPECT_EQ(a.size(), 8);
    EXPECT_NE(a, CalcolaCodiceSblocco(QStringLiteral("12345679")));
    WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Quorvane\\Sblocco"),
                   QStringLiteral("Chiave"), QStringLiteral("altra chiave"), true);
    // Same code, new key: a different answer shows that the key is read again and not kept from
    // the earlier call.
    EXPECT_NE(a, CalcolaCodiceSblocco(QStringLiteral("12345678")));
    PrgConf = salvato;
}

} // namespace
