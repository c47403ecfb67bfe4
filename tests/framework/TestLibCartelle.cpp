/*
 * Checks how the program's folder paths are composed, created and replaced by the user's choice,
 * how the temporary folder is emptied and made again, and how a version is read from a file. Paths
 * are first computed into PrgConf by ImpostaCartelleProgramma; CreaCartelleProgramma then makes
 * the folders on disk, so a test that changes a path does so between the two. The fixture roots
 * the installation in a test folder and puts the previous PrgConf back at the end. Faults are real
 * ones, such as links, missing rights or a plain file where a folder should be, and are seen
 * through exceptions or the messages shown.
 */
#include "framework/LibCartelle.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "tests/framework/FixtureFramework.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test a small installation under its own folder. App is spelled out by hand rather
// than read from PrgConf, so the expected paths do not depend on the code being checked.
class Cartelle : public testing::Test {
protected:
    void SetUp() override {
        // The whole configuration is copied before it is cleared, because TearDown has to give it
        // back to the tests that follow.
        Salvato = PrgConf;
        AzzeraPrgConf();
        // The test folder plays the part of the drive. The values below are joined as they are, so
        // their slashes matter: drive, RootInst, RootBase and RootApp give App.
        PrgConf.AppInfo.RootDrive = Dir.Percorso() + QLatin1Char('/');
        PrgConf.AppInfo.RootInst = QStringLiteral("Programmi/");
        PrgConf.AppInfo.RootBase = QStringLiteral("Quorvane/");
        PrgConf.AppInfo.RootApp = QStringLiteral("Vareduz");
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        PrgConf.AppInfo.UserName = QStringLiteral("mario");
        // Has to come after the values above, since the paths are computed from them at this point
        // and do not follow later changes.
        ImpostaCartelleProgramma();
        App = Dir.Percorso() + QStringLiteral("/Programmi/Quorvane/Vareduz/");
        // The data folder of an installation that has started before: a new one is said first.
        QDir().mkpath(App);
    }
    void TearDown() override { PrgConf = Salvato; }
    // A temporary folder inside the test's own folder.
    void TempDiProva() { PrgConf.Dirs.Temp = Dir.Percorso("tmp/ZOV2025/"); }
    bool Mostrato(const QString& Testo) const {
        for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
            if (d.Testo.contains(Testo))
                return true;
        return false;
    }

    TCartellaTest Dir;
    TPrgConf Salvato;
    QString App;
};

TEST_F(Cartelle, StrutturaDelleCartelle) {
    const TPrgConfDirs& d = PrgConf.Dirs;
    const TPrgConfOldDirs& o = PrgConf.OldDirs;
    // Base and XBRL lie one level above App, so they are checked apart from the table of paths
    // relative to App.
    EXPECT_EQ(d.Base, Dir.Percorso() + QStringLiteral("/Programmi/Quorvane/"));
    EXPECT_EQ(d.XBRL, d.Base + QStringLiteral("XBRL2025/"));
    const QList<std::pair<const QString*, const char*>> attese = {
        {&d.App, ""},
        {&d.PdfManuali, "PdfManuali/"},
        {&d.Extra, "Extra/"},
        {&d.Help, "Help/"},
        {&d.MasterXLS, "MasterXLS/"},
        {&o.ModelliStampe, "Stampe/"},
        {&d.Gerico, "Extra/Gerico/"},
        {&o.Dati, "Dati/"},
        {&d.DatiPredefinita, "Dati/"},
        {&d.Documenti, "Documenti/Persone Fisiche - 2025/"},
        {&d.DocumentiImmobili, "Documenti/Immobili/2025/"},
        {&d.Telematici, "Telematici/Persone Fisiche - 2025/"},
        {&d.TelematiciTemp, "Telematici/Persone Fisiche - 2025/Telematici Non controllati/"},
        {&d.Aggiornamenti, "Aggiornamenti/"},
        {&d.Ombrisca, "Ombrisca/2025/"},
        {&d.Morvelant, "Morvelant/2025/"},
        {&d.Configs.Configs, "Configs/"},
        {&d.Configs.AppConfig, "Configs/ZOV/"},
        {&d.Configs.UserConfig, "Configs/ZOV/mario/"},
        {&d.Documentale.Documentale, "Documentale/"},
        {&d.Documentale.EDoc.EDoc, "Documentale/EDoc/"},
        {&d.Documentale.EDoc.Telematici, "Documentale/EDoc/Telematici/"},
        {&d.Documentale.EDoc.Ricevute, "Documentale/EDoc/Telematici/Ricevute/"},
        {&d.Cli2Prof, "Cli2Prof/"},
        {&d.ImportaDati, "ImportaDati/"},
        {&d.Porting, "Porting/"},
        {&d.ControlliTelematici, "ControlliTelematici/"},
        {&o.DatiComuni, "DatiComuni/"},
        {&o.Info, "Info/"},
        {&o.Msk, "Msk/"},
        {&o.TelInfo, "TelInfo/"},
        {&o.Trc, "Trc/"},
        {&d.ISA, "ISA/"},
    };
    // An empty relative path stands for App itself.
    for (const auto& [campo, relativo] : attese)
        EXPECT_EQ(*campo, App + QLatin1String(relativo));
    // Folders the routine leaves alone.
    EXPECT_TRUE(d.ImpExpDich.isEmpty());
    EXPECT_TRUE(d.Scambio.isEmpty());
    // The temporary folder belongs to this user.
    EXPECT_TRUE(d.Temp.startsWith(QDir::tempPath() + QStringLiteral("/ZOV2025-")));
    // The name ends with the effective user id, so two users of one machine do not share the
    // folder.
    EXPECT_TRUE(d.Temp.endsWith(QStringLiteral("-%1/").arg(::geteuid())));
    EXPECT_EQ(GetPathTelematiciPredefinito(), d.Telematici);
    EXPECT_EQ(GetPathDocumentiPredefinito(), d.Documenti);
}

TEST_F(Cartelle, CreazioneERinnovoDellaTemporanea) {
    TempDiProva();
    const TPrgConfDirs& d = PrgConf.Dirs;
    // Written before the start, so the temporary folder already exists with something in it and
    // has to be emptied, not just created.
    ScriviFile(d.Temp + QStringLiteral("vecchio.txt"));
    ASSERT_NO_THROW(CreaCartelleProgramma());
    for (const QString& c : {d.App, PrgConf.OldDirs.Dati, d.Documenti, d.DocumentiImmobili, d.Telematici,
                             d.TelematiciTemp, d.Gerico, d.Ombrisca, d.Morvelant, d.Configs.UserConfig,
                             d.Aggiornamenti, d.Documentale.EDoc.Ricevute, d.Cli2Prof, d.ImportaDati,
                             d.Porting, d.ControlliTelematici, d.ISA, d.Temp})
        EXPECT_TRUE(QFileInfo(c).isDir()) << c.toStdString();
    // PdfManuali has a path but no folder: computing a path does not imply creating it.
    EXPECT_FALSE(QFileInfo::exists(d.PdfManuali)); // only the listed folders are created
    EXPECT_FALSE(QFile::exists(d.Temp + QStringLiteral("vecchio.txt")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(d.Temp).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type. 0700 leaves the folder to its
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// What a killed run left in the temporary folder goes whole at the next start: its files, its
// sub-folders at any depth (one it left without rights too), the links it made, never what they
// point to; nothing is said.
TEST_F(Cartelle, TemporaneaLasciataDaUnProgrammaFermatoSvuotataDelTutto) {
    TempDiProva();
    const QString& t = PrgConf.Dirs.Temp;
    // Lies outside the temporary folder, so whatever happens to it can only come through the
    // links.
    const QString altrove = Dir.Percorso("altrove");
    ScriviFile(altrove + QStringLiteral("/prezioso.txt"));
    ScriviFile(t + QStringLiteral("a.txt"));
    ScriviFile(t + QStringLiteral("stampa-1/pagine/p1.pdf"));
    ScriviFile(t + QStringLiteral("chiusa/b.txt"));
    // One link leads to a folder and one to a file: removal must take away the link in both cases
    // without going through it.
    ASSERT_TRUE(QFile::link(altrove, t + QStringLiteral("stampa-1/collegamento")));
    ASSERT_TRUE(QFile::link(altrove + QStringLiteral("/prezioso.txt"), t + QStringLiteral("chiusa/file")));
    // Done last, because without the execute right nothing more could be put in the folder. For an
    // ordinary user its entries cannot be removed either until the rights are given back.
    ASSERT_TRUE(QFile::setPermissions(t + QStringLiteral("chiusa"), QFileDevice::ReadOwner));
    ASSERT_NO_THROW(CreaCartelleProgramma());
    // Hidden and system entries are included, so that dotted names and links whose target is gone
    // count as leftovers too.
    EXPECT_TRUE(QDir(t).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        << QDir(t).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
    // The content is compared as well: a file emptied through a link would still exist.
    EXPECT_EQ(LeggiFileTest(altrove + QStringLiteral("/prezioso.txt")), QByteArray("x"));
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        ADD_FAILURE() << d.Testo.toStdString();
    // The ISA folder exists only if the start also went through its folder creation.
    EXPECT_TRUE(QFileInfo(PrgConf.Dirs.ISA).isDir());
}

// What cannot be removed from the temporary folder is said in the user's words, naming it with the
// system's reason, and the start goes on. The fault is made for real: a folder whose entries
// nobody may remove (immutable, where the tests may set that).
TEST_F(Cartelle, CioCheNonSiRimuoveDallaTemporaneaEDettoELAvvioProsegue) {
    TempDiProva();
    const QString Bloccata = PrgConf.Dirs.Temp + QStringLiteral("bloccata");
    ScriviFile(Bloccata + QStringLiteral("/a.txt"));
    // Setting the immutable flag takes a privilege and a file system that supports it; where
    // either is missing the test is skipped, not failed.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), Bloccata}) != 0)
        GTEST_SKIP() << "nessun modo di rendere la cartella non modificabile";
    // Runs on every way out, a failed ASSERT included. The flag must be gone before the fixture's
    // folder is destroyed, or that folder could not be removed.
    const auto Sblocca = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), Bloccata});
    });
    ASSERT_NO_THROW(CreaCartelleProgramma());
    // One message for the whole emptying, although neither the file nor the folder holding it can
    // be removed.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
    EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
    // The entry named is the file inside, not the locked folder: an immutable folder does not let
    // its entries be unlinked, so that is where removal stops.
    EXPECT_EQ(d.Testo, QStringLiteral("La cartella ") + PrgConf.Dirs.Temp +
                           QStringLiteral(" non può essere svuotata del tutto.\r\nNon rimosso: ") + Bloccata +
                           QStringLiteral("/a.txt: permesso negato."));
    EXPECT_FALSE(d.Dettagli.isEmpty());
    EXPECT_TRUE(QFileInfo(PrgConf.Dirs.ISA).isDir());
    // The temporary folder itself is still there for the program to use.
    EXPECT_TRUE(QFileInfo(PrgConf.Dirs.Temp).isDir());
}

TEST_F(Cartelle, LaTemporaneaNonSegueICollegamenti) {
    TempDiProva();
    const QString altrove = Dir.Percorso("altrove");
    ScriviFile(altrove + QStringLiteral("/prezioso.txt"));
    // Only the parent is made, because the link needs the name ZOV2025 to be free.
    QDir().mkpath(Dir.Percorso("tmp"));
    ASSERT_TRUE(QFile::link(altrove, Dir.Percorso("tmp/ZOV2025")));
    ASSERT_NO_THROW(CreaCartelleProgramma());
    EXPECT_TRUE(QFile::exists(altrove + QStringLiteral("/prezioso.txt")));
    // The link has been replaced by a real folder, while the file it led to is untouched.
    EXPECT_FALSE(QFileInfo(Dir.Percorso("tmp/ZOV2025")).isSymLink());
    EXPECT_TRUE(QFileInfo(PrgConf.Dirs.Temp).isDir());
}

// A copy of the program on other data has a temporary folder of its own: each empties its own at
// start and removes it at the end.
TEST_F(Cartelle, TemporaneaPerCartellaDeiDati) {
    // A copy, not a reference: the next call overwrites the field.
    const QString Prima = PrgConf.Dirs.Temp;
    // Only the installation folder changes, while user and year stay the same, so the difference
    // in the name can only come from there.
    PrgConf.AppInfo.RootInst = QStringLiteral("Altri dati/");
    ImpostaCartelleProgramma();
    EXPECT_NE(PrgConf.Dirs.Temp, Prima);
    EXPECT_TRUE(PrgConf.Dirs.Temp.startsWith(QDir::tempPath() + QStringLiteral("/ZOV2025-")));
    EXPECT_TRUE(PrgConf.Dirs.Temp.endsWith(QStringLiteral("-%1/").arg(::geteuid())));
    PrgConf.AppInfo.RootInst = QStringLiteral("Programmi/");
    ImpostaCartelleProgramma();
    // The same data folder gives the same name again. A name that changed at each start would
    // leave the remains of a killed run where nobody empties them.
    EXPECT_EQ(PrgConf.Dirs.Temp, Prima);
}

// Whoever writes into the temporary folder asks for it: gone since the start, or a link in its
// place, it is made again as the start makes it; when it cannot be made the error names it and
// the system's reason.
TEST_F(Cartelle, TemporaneaRifattaAlMomentoDellUso) {
    TempDiProva();
    const QString altrove = Dir.Percorso("altrove");
    ScriviFile(altrove + QStringLiteral("/prezioso.txt"));
    // Three ways for the folder to be absent when it is needed: never made, made and then deleted,
    // or a link standing in its place.
    const struct {
        const char* Caso;
        std::function<void()> Prepara;
    } casi[] = {
        {"mai creata", [] {}},
        {"rimossa",
         [&] {
             ASSERT_NO_THROW(CreaCartelleProgramma());
             ASSERT_TRUE(QDir(PrgConf.Dirs.Temp).removeRecursively());
         }},
        {"collegamento",
         [&] {
             QDir().mkpath(Dir.Percorso("tmp"));
             ASSERT_TRUE(QFile::link(altrove, Dir.Percorso("tmp/ZOV2025")));
         }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        // Takes away what the previous case left, so that each one starts without even the parent
        // folder.
        QDir(Dir.Percorso("tmp")).removeRecursively();
        c.Prepara();
        // The path returned is the configured one, also when the folder had to be made first.
        EXPECT_EQ(CartellaTemp(), PrgConf.Dirs.Temp);
        struct stat st {};
        // lstat looks at the link and not at its target, but a trailing slash would make it follow
        // the link all the same; cleanPath removes that slash.
        ASSERT_EQ(::lstat(QFile::encodeName(QDir::cleanPath(PrgConf.Dirs.Temp)).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(QFile::exists(altrove + QStringLiteral("/prezioso.txt")));
    }

    ScriviFile(Dir.Percorso("un-file"));
    // The parent is a plain file, so creation fails with ENOTDIR, whatever the rights of the user
    // running the test.
    PrgConf.Dirs.Temp = Dir.Percorso("un-file/temp/");
    try {
        CartellaTemp();
        FAIL() << "nessuna eccezione";
    } catch (const ECausaNota& e) {
        // Checked before front() is called, which is not allowed on an empty list.
        ASSERT_FALSE(e.Righe().isEmpty());
        EXPECT_EQ(e.Righe().front(), QStringLiteral("Impossibile creare la cartella temporanea ") +
                                         PrgConf.Dirs.Temp + QStringLiteral(": ") +
                                         DescrizioneErroreSistema(ENOTDIR) + u'.');
    }
}

TEST_F(Cartelle, TemporaneaTroppoCortaFermaLAvvio) {
    // A path this short is refused with an exception that ends the start, unlike entries that
    // cannot be removed, which are only reported.
    PrgConf.Dirs.Temp = QStringLiteral("/t/");
    try {
        CreaCartelleProgramma();
        FAIL() << "nessuna eccezione";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Directory temporanea di windows, non valida."));
    }
}

TEST_F(Cartelle, CartellaTelematiciScelta) {
    TempDiProva();
    // The default folders exist from here on, so choosing the current one again has nothing to
    // create.
    CreaCartelleProgramma();
    const QString predefinita = PrgConf.Dirs.Telematici;

    // The current folder again, in another letter case: nothing changes, nothing shown.
    ImpostaPathTelematici(predefinita.toUpper());
    // The comparison ignores case and the stored spelling is kept, not replaced by the upper-case
    // one.
    EXPECT_EQ(PrgConf.Dirs.Telematici, predefinita);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    ImpostaPathTelematici(Dir.Percorso("scelta"));
    // The closing slash is added when the choice lacks it; the folder for unchecked files is then
    // derived from the new path and created.
    EXPECT_EQ(PrgConf.Dirs.Telematici, Dir.Percorso("scelta/"));
    EXPECT_EQ(PrgConf.Dirs.TelematiciTemp, Dir.Percorso("scelta/Telematici Non controllati/"));
    EXPECT_TRUE(QFileInfo(PrgConf.Dirs.TelematiciTemp).isDir());

    // A folder that cannot be created (below a plain file): back to the defaults, with the reason.
    ScriviFile(Dir.Percorso("file.txt"));
    ImpostaPathTelematici(Dir.Percorso("file.txt/telematici"));
    // Both paths go back together: keeping the sub-folder of the refused choice would split the
    // files between two places.
    EXPECT_EQ(PrgConf.Dirs.Telematici, predefinita);
    EXPECT_EQ(PrgConf.Dirs.TelematiciTemp, predefinita + QStringLiteral("Telematici Non controllati/"));
    // A single message also shows that the successful choice above was silent.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    const QStringList righe = RisponditoreTest().Dialoghi()[0].Testo.split(QStringLiteral("\r\n"));
    // The layout is fixed: what failed, the path tried with its slash added, further on the menu
    // entry where it can be changed and, last, the folder used instead.
    ASSERT_EQ(righe.size(), 8);
    EXPECT_EQ(righe[0], QStringLiteral("Impossibile creare la directory telematici"));
    EXPECT_EQ(righe[1], QStringLiteral("Percorso: ") + Dir.Percorso("file.txt/telematici/"));
    EXPECT_EQ(righe[4], QStringLiteral("Strumenti-Impostazioni-Modifica-\"Applicazione utente\""));
    EXPECT_EQ(righe[7], predefinita);

    // An empty choice is accepted and leaves the default folder in force.
    ImpostaPathTelematici(QString());
    EXPECT_EQ(PrgConf.Dirs.Telematici, predefinita);
}

TEST_F(Cartelle, CartellaDocumentiScelta) {
    ImpostaPathDocumenti(Dir.Percorso("doc"));
    EXPECT_EQ(PrgConf.Dirs.Documenti, Dir.Percorso("doc/"));
    // The folder for properties follows the chosen one, but with its usual Documenti/Immobili/2025
    // part appended in full.
    EXPECT_EQ(PrgConf.Dirs.DocumentiImmobili, Dir.Percorso("doc/Documenti/Immobili/2025/"));
    EXPECT_TRUE(QFileInfo(PrgConf.Dirs.DocumentiImmobili).isDir());
    ScriviFile(Dir.Percorso("file.txt"));
    ImpostaPathDocumenti(Dir.Percorso("file.txt/doc"));
    // The fallback is the default below App, not the earlier successful choice "doc".
    EXPECT_EQ(PrgConf.Dirs.Documenti, App + QStringLiteral("Documenti/Persone Fisiche - 2025/"));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.startsWith(
        QStringLiteral("Impossibile creare la directory documenti")));
}

TEST(InfoBuild, VersioneScrittaNelFile) {
    TCartellaTest dir;
    // Filler of 3000000 bytes that contains no marker, so the version has to be searched for deep
    // inside a large file.
    QByteArray binario(3000000, '\x7f');
    // The marker starts 6 bytes before 1048576, so a reader working in blocks of 1 MiB would find
    // it split over two of them. The length 30 is given explicitly because the text ends in zero
    // bytes: 18 of marker, 9 of version and 3 zeros.
    binario.replace(1048570, 30, QByteArray("ZOV-VERSIONE-FILE:25.1.3.10\0\0\0", 30));
    ScriviFile(dir.Percorso("zov"), binario);
    ScriviFile(dir.Percorso("senza"), QByteArray(5000, '\0'));
    // 70000 is above 65535, the largest 16-bit value, so the version is refused as a whole and not
    // cut down to a smaller number.
    ScriviFile(dir.Percorso("grande"), "ZOV-VERSIONE-FILE:70000.1.1.1");

    EXPECT_EQ(GetInfoBuild(dir.Percorso("zov")), QStringLiteral("25.1.3.10"));
    TBuildWord b;
    ASSERT_TRUE(GetInfoBuild(dir.Percorso("zov"), b));
    EXPECT_EQ(b, (TBuildWord{25, 1, 3, 10}));
    for (const char* nome : {"senza", "grande", "manca"}) {
        EXPECT_TRUE(GetInfoBuild(dir.Percorso(nome)).isEmpty()) << nome;
        EXPECT_FALSE(GetInfoBuild(dir.Percorso(nome), b)) << nome;
        EXPECT_EQ(b, TBuildWord{});
    }
}

} // namespace
