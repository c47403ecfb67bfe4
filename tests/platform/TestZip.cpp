/*
 * Builds small archives in a temporary folder, extracts them with EstraiZip and looks at what
 * reached the disk. Good archives must give back their exact bytes. Refused ones must return false
 * and, where an entry aims outside the destination, leave nothing there.
 */
#include "platform/Zip.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipTest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray Leggi(const QString& NomeFile) {
    QFile f(NomeFile);
    // The marker keeps a file that was not extracted distinct from one extracted empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<mancante>");
}

TEST(Zip, EstraeFileECartelleConContenutoBinario) {
    TCartellaTest dir;
    // The explicit length keeps the bytes after the NUL; without it the array would end at "a".
    const QByteArray binario("a\0b\xff", 4);
    CreaZip(dir.Percorso("a.zip"), {{"uno.txt", "primo"}, {"sotto/due.bin", binario}});
    QString errore;
    ASSERT_TRUE(EstraiZip(dir.Percorso("a.zip"), dir.Percorso("dest/nuova"), errore)) << errore.toStdString();
    EXPECT_EQ(Leggi(dir.Percorso("dest/nuova/uno.txt")), "primo");
    EXPECT_EQ(Leggi(dir.Percorso("dest/nuova/sotto/due.bin")), binario);
}

TEST(Zip, RifiutaVociCheEsconoDallaCartella) {
    // From dest, "sotto/../../fuori.txt" climbs two levels after entering one, so it lands beside
    // dest, where the check below looks.
    for (const QByteArray& nome : {QByteArray("../fuori.txt"), QByteArray("sotto/../../fuori.txt"),
                                   QByteArray("/tmp/zov-assoluto.txt"), QByteArray("..\\fuori.txt")}) {
        TCartellaTest dir;
        CreaZip(dir.Percorso("a.zip"), {{nome, "x"}});
        QString errore;
        EXPECT_FALSE(EstraiZip(dir.Percorso("a.zip"), dir.Percorso("dest"), errore)) << nome.constData();
        EXPECT_FALSE(errore.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.Percorso("fuori.txt"))) << nome.constData();
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/zov-assoluto.txt")));
    }
}

TEST(Zip, NonScriveAttraversoUnCollegamentoNellaDestinazione) {
    TCartellaTest dir;
    QDir().mkpath(dir.Percorso("dest"));
    QDir().mkpath(dir.Percorso("altrove"));
    // The entry name has no "..", so only the link already on disk leads it out of dest.
    ASSERT_TRUE(QFile::link(dir.Percorso("altrove"), dir.Percorso("dest/link")));
    CreaZip(dir.Percorso("a.zip"), {{"link/x.txt", "x"}});
    QString errore;
    EXPECT_FALSE(EstraiZip(dir.Percorso("a.zip"), dir.Percorso("dest"), errore));
    EXPECT_FALSE(QFile::exists(dir.Percorso("altrove/x.txt")));
}

TEST(Zip, ArchivioNonValidoDaErrore) {
    TCartellaTest dir;
    QFile f(dir.Percorso("rotto.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("non sono uno zip");
    // Closing flushes the text before EstraiZip opens the file by name.
    f.close();
    QString errore;
    EXPECT_FALSE(EstraiZip(dir.Percorso("rotto.zip"), dir.Percorso("dest"), errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(EstraiZip(dir.Percorso("manca.zip"), dir.Percorso("dest"), errore));
}

} // namespace
