#include "tests/support/AvvioTest.h"
#include "tests/support/PercorsiBuild.h"

#include "database/dialetti/LibDBDialetto.h"
#include "database/dialetti/LibDBDialettoSQLite.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"
#include "shell/LibMainForm.h"
#include "shell/LibRunner.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/UtenteNobody.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <utility>
#include <grp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TDBParams UltimiParametri;

// The database the program makes on a server.
const QString DatabaseDelProgramma = QStringLiteral("vareduz");

// Removes everything in the folder; false when an entry stays, or no folder is named (the
// current one is never meant).
bool SvuotaCartella(const QString& Cartella) {
    if (Cartella.isEmpty())
        return false;
    bool svuotata = true;
    for (const QFileInfo& f :
         QDir(Cartella).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        svuotata = (f.isDir() && !f.isSymLink() ? QDir(f.filePath()).removeRecursively() : QFile::remove(f.filePath())) &&
                   svuotata;
    return svuotata;
}

TDBParams ParametriPostgreSQL() {
    return DatabaseTest::ParametriServer(mdPostgreSQL, {});
}

// The program's database on the test's PostgreSQL server goes, with a connection of its own.
void EliminaDatabasePostgreSQL() {
    const TDBParams p = ParametriPostgreSQL();
    TUniConnection c(CreaDialetto(mdPostgreSQL));
    c.Connetti(p.Server, p.Username, p.Password);
    c.EseguiPreparato({QStringLiteral("drop database if exists \"") + DatabaseDelProgramma + QStringLiteral("\" with (force)"), {}});
}

// An entry below a data root as it stood: a folder (no data), or a file with its time.
struct TVoceRadice {
    QString Relativo;
    bool Cartella = false;
    QByteArray Dati;
    QDateTime UltimaModifica;
};

QDirIterator VociRadice(const QString& Radice) {
    return QDirIterator(Radice, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
}

// Every folder and file below Radice, in the order of their paths; nothing when one cannot be read.
std::optional<QList<TVoceRadice>> LeggiRadice(const QString& Radice) {
    QList<TVoceRadice> r;
    for (QDirIterator it = VociRadice(Radice); it.hasNext();) {
        const QFileInfo f(it.next());
        TVoceRadice v{QDir(Radice).relativeFilePath(f.filePath()), f.isDir(), {}, {}};
        if (!v.Cartella) {
            QFile file(f.filePath());
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            v.Dati = file.readAll();
            v.UltimaModifica = file.fileTime(QFileDevice::FileModificationTime);
        }
        r << v;
    }
    std::sort(r.begin(), r.end(), [](const TVoceRadice& a, const TVoceRadice& b) { return a.Relativo < b.Relativo; });
    return r;
}

// What a start would read below Radice: each folder, each file's size, time and a digest of its
// contents.
std::optional<QString> ImprontaRadice(const QString& Radice) {
    const std::optional<QList<TVoceRadice>> voci = LeggiRadice(Radice);
    if (!voci)
        return std::nullopt;
    QString impronta;
    for (const TVoceRadice& v : *voci)
        impronta += u'|' + v.Relativo +
                    (v.Cartella ? QStringLiteral("/")
                                : u':' + QString::number(v.Dati.size()) + u':' +
                                      QString::number(v.UltimaModifica.toMSecsSinceEpoch()) + u':' +
                                      QString::fromLatin1(QCryptographicHash::hash(v.Dati, QCryptographicHash::Sha1).toHex()));
    return impronta;
}

// Leaves Radice holding exactly Voci, files with their times. False when an entry cannot be
// removed or written.
bool RimettiRadice(const QList<TVoceRadice>& Voci, const QString& Radice) {
    if (!SvuotaCartella(Radice))
        return false;
    for (const TVoceRadice& v : Voci) {
        const QString percorso = Radice + u'/' + v.Relativo;
        if (v.Cartella) {
            if (!QDir().mkpath(percorso))
                return false;
            continue;
        }
        QFile f(percorso);
        // Flushed before the time is set: a write still buffered would stamp it again on closing.
        if (!f.open(QIODevice::WriteOnly) || f.write(v.Dati) != v.Dati.size() || !f.flush() ||
            !f.setFileTime(v.UltimaModifica, QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

// What plain starts left, by the start state they were made from.
QHash<QString, QList<TVoceRadice>>& AvviiConservati() {
    static QHash<QString, QList<TVoceRadice>> a;
    return a;
}

// Runs Azione on a session of its own to the last start's database.
template <typename F> auto ConSessione(F Azione) {
    EXPECT_EQ(UniDB, nullptr);
    UniDB = CreaConnessioneSQLServer(UltimiParametri);
    EXPECT_NE(UniDB, nullptr);
    EXPECT_TRUE(ConnettiDatabase(UltimiParametri.Database));
    struct TFine {
        ~TFine() { FreeConnessioneSQLServer(UniDB); }
    } fine;
    return Azione();
}

} // namespace

void AvvioTest::SetUp() {
    FXdgPrecedente = qgetenv("XDG_DATA_HOME");
    FRadice = Dati.Percorso();
    qputenv("XDG_DATA_HOME", QFile::encodeName(FRadice));
    qputenv("ZOV_HOST_AGGIORNAMENTI", QByteArray(""));
    for (const QFileInfo& f : QDir(PercorsoSorgenti("/model")).entryInfoList(QDir::Files))
        if (f.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0)
            Modello << f.absoluteFilePath();
    RisponditoreTest().Azzera();
}

void AvvioTest::TearDown() {
    OpzioniRunner() = TOpzioniRunner();
    if (FPostgreSQL)
        EliminaDatabasePostgreSQL();
    // What this test left must not reach the next one's start.
    if (FCartellaDelProcesso) {
        EXPECT_TRUE(SvuotaCartella(FRadice)) << "cartella dei dati non svuotata: " << FRadice.toStdString();
    }
    if (FXdgPrecedente.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", FXdgPrecedente);
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
}

QString AvvioTest::CartellaImporta() const {
    return FRadice + QStringLiteral("/Quorvane/Vareduz/ImportaDati/");
}

void AvvioTest::RimuoviDalModello(const QString& NomeFile) {
    Modello.removeIf([&](const QString& f) { return QFileInfo(f).fileName() == NomeFile; });
}

void AvvioTest::UsaCartellaDelProcesso() {
    static const QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid()) << "cartella dei dati del processo non creata";
    ASSERT_TRUE(SvuotaCartella(cartella.path())) << "cartella dei dati non svuotata: " << cartella.path().toStdString();
    FRadice = cartella.path();
    FCartellaDelProcesso = true;
    qputenv("XDG_DATA_HOME", QFile::encodeName(FRadice));
}

void AvvioTest::PartiDaUnAvvio(const std::function<void()>& NelPrimoAvvio) {
    AvvioDaCopia = false;
    const std::optional<QString> partenza = ImprontaRadice(FRadice);
    if (!partenza)
        return;
    const QString chiave = (FPostgreSQL ? QStringLiteral("PostgreSQL|") : QStringLiteral("SQLite|")) +
                           QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                           u'|' + Modello.join(u',') + *partenza;
    if (!AvviiConservati().contains(chiave)) {
        ASSERT_NO_FATAL_FAILURE(ConservaAvvio(chiave, NelPrimoAvvio));
    } else {
        AvvioDaCopia = true;
    }
    ASSERT_TRUE(RimettiRadice(AvviiConservati().value(chiave), FRadice)) << "cartella dei dati non ripristinata";
    if (FPostgreSQL) {
        ASSERT_NO_FATAL_FAILURE(DatabaseTest::RipristinaDatabase(chiave, DatabaseDelProgramma));
    }
}

void AvvioTest::ConservaAvvio(const QString& Chiave, const std::function<void()>& NelPrimoAvvio) {
    // What is kept is what a test finds in the loop: what the start wrote, not what the end of the
    // program then writes (the settings it saves on leaving).
    std::optional<QList<TVoceRadice>> lasciate;
    bool conservato = false;
    const TRegistrazioneAvvio delTest = std::exchange(Registrazione, TRegistrazioneAvvio{});
    Registrazione.AlCiclo = [&] {
        if (NelPrimoAvvio)
            NelPrimoAvvio();
        const QString server = PrgConf.DBParams.Server;
        const QString database = GetNomeDatabase();
        // Off the database while it is copied: a database in use cannot be copied, and an
        // embedded one folds its log into its file only once closed.
        ASSERT_TRUE(DisconnettiDatabase()) << "sessione non staccata dal database del programma";
        // Back on it also after a failed step, for the program's own end.
        const struct TRiconnetti {
            const QString& Database;
            ~TRiconnetti() { EXPECT_TRUE(ConnettiDatabase(Database)) << "sessione non riconnessa al database del programma"; }
        } riconnetti{database};
        lasciate = LeggiRadice(FRadice);
        ASSERT_TRUE(lasciate) << "cartella dei dati illeggibile dopo l'avvio";
        if (FPostgreSQL) {
            ASSERT_NO_FATAL_FAILURE(DatabaseTest::ConservaDatabase(Chiave, DatabaseDelProgramma));
        } else {
            // The lock store is not the program's data, and holds the running session: a new
            // installation has none, and the start makes it.
            const QString store =
                QDir(FRadice).relativeFilePath(TDialettoSQLite::FileDatabase(server, DatabaseStoreLocks));
            lasciate->removeIf([&](const TVoceRadice& v) { return v.Relativo.startsWith(store); });
            const QString log = QDir(FRadice).relativeFilePath(TDialettoSQLite::FileDatabase(server, database)) +
                                QStringLiteral("-wal");
            ASSERT_TRUE(std::none_of(lasciate->begin(), lasciate->end(),
                                     [&](const TVoceRadice& v) { return v.Relativo == log; }))
                << "log del database ancora aperto";
        }
        conservato = true;
    };
    Avvia({});
    const bool riuscito = Registrazione.Riuscito && Registrazione.CicloEseguito;
    Registrazione = delTest;
    ASSERT_TRUE(riuscito) << "avvio non riuscito: " << TestiDialoghi().join(u'|').toStdString();
    RisponditoreTest().Azzera();
    ASSERT_TRUE(conservato) << "avvio non conservato";
    AvviiConservati().insert(Chiave, *lasciate);
}

void AvvioTest::UsaPostgreSQL() {
    FPostgreSQL = true;
    EliminaDatabasePostgreSQL();
    const TDBParams p = ParametriPostgreSQL();
    const QString configs = FRadice + QStringLiteral("/Quorvane/Vareduz/Configs/");
    QDir().mkpath(configs);
    TIniFile ini(configs + QStringLiteral("Impostazioni_2025.txt"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), p.Server);
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("LoginModificato"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Authentication"), QStringLiteral("auServer"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Username"), p.Username);
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("SalvaPassword"), QStringLiteral("0"));
    ASSERT_TRUE(ini.Salva());
    // One time for every test's file, so that the tests of a process share one start state
    // (PartiDaUnAvvio).
    QFile file(configs + QStringLiteral("Impostazioni_2025.txt"));
    ASSERT_TRUE(file.open(QIODevice::Append) &&
                file.setFileTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
}

namespace {

// Hands the folder, and everything in it, to the user.
void CedeCartella(const QString& Cartella, uid_t Utente, gid_t Gruppo) {
    ::chown(QFile::encodeName(Cartella).constData(), Utente, Gruppo);
    QDirIterator it(Cartella, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), Utente, Gruppo);
}

// The program's own temporary folder when it runs as the other user, which that user must be able
// to write; empty when there is none.
QString TemporaneaPerNobody() {
    static const QString temporanea = []() -> QString {
        const std::optional<TUtenteNobody> u = UtenteNobody();
        const QString base = CartellaPerNobody();
        if (!u || base.isEmpty())
            return {};
        const QString t = base + QStringLiteral("/tmp");
        if (!QDir().mkpath(t) || ::chown(QFile::encodeName(t).constData(), u->Utente, u->Gruppo) != 0)
            return {};
        return t;
    }();
    return temporanea;
}

// The program as the other user runs it: the built one when that user can run it and read its
// model, else a copy of both, laid out as installed, in a folder that user can reach. Empty when
// neither can be had.
QString ProgrammaPerAltroUtente() {
    static const QString programma = []() -> QString {
        const std::optional<TUtenteNobody> u = UtenteNobody();
        if (!u)
            return {};
        const QFileInfo costruito(EseguibileProgramma());
        const QString modello = costruito.path() + QStringLiteral("/model");
        if (RaggiungibileDaNobody(costruito.filePath(), X_OK) && RaggiungibileDaNobody(modello, R_OK | X_OK))
            return costruito.filePath();
        const std::optional<QList<TVoceRadice>> voci = LeggiRadice(modello);
        const QString copia = CopiaPerNobody(costruito.filePath(), QStringLiteral("programma"));
        if (!voci || copia.isEmpty())
            return {};
        const QString cartella = QFileInfo(copia).path();
        if (!QDir().mkpath(cartella + QStringLiteral("/model")) ||
            !RimettiRadice(*voci, cartella + QStringLiteral("/model")))
            return {};
        CedeCartella(cartella, u->Utente, u->Gruppo);
        return copia;
    }();
    return programma;
}

} // namespace

QString AvvioTest::AltroUtenteImpossibile() {
    if (::geteuid() != 0)
        return {};
    if (!UtenteNobody())
        return QStringLiteral("nessun utente \"nobody\" con cui avviare il programma");
    if (CartellaPerNobody().isEmpty())
        return QStringLiteral("nessuna cartella temporanea raggiungibile dall'utente \"nobody\" (") + QDir::tempPath() +
               QStringLiteral(", /tmp, /var/tmp, /dev/shm)");
    if (ProgrammaPerAltroUtente().isEmpty())
        return QStringLiteral("il programma e il suo modello non si possono copiare dove l'utente \"nobody\" li "
                              "raggiunge: ") +
               CartellaPerNobody();
    if (TemporaneaPerNobody().isEmpty())
        return QStringLiteral("la cartella temporanea del programma non si può cedere all'utente \"nobody\" in ") +
               CartellaPerNobody();
    return {};
}

QString AvvioTest::CartellaAltroUtente() {
    return ::geteuid() == 0 ? CartellaPerNobody() : QDir::tempPath();
}

TEsitoProgramma AvvioTest::AvviaProgramma(const QString& CartellaDati, bool AltroUtente,
                                          const QString& Eseguibile, std::optional<mode_t> MascheraComune) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), CartellaDati);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZOV_HOST_AGGIORNAMENTI"), QString());
    QString programma = Eseguibile.isEmpty() ? EseguibileProgramma() : Eseguibile;
    TEsitoProgramma r;
    if (AltroUtente && ::geteuid() == 0) {
        const QString impossibile = AltroUtenteImpossibile();
        if (!impossibile.isEmpty()) {
            ADD_FAILURE() << impossibile.toStdString();
            return r;
        }
        const TUtenteNobody u = *UtenteNobody();
        if (Eseguibile.isEmpty())
            programma = ProgrammaPerAltroUtente();
        if (!MascheraComune)
            CedeCartella(CartellaDati, u.Utente, u.Gruppo);
        env.insert(QStringLiteral("TMPDIR"), TemporaneaPerNobody());
        p.setChildProcessModifier([u, MascheraComune] {
            if (MascheraComune)
                ::umask(*MascheraComune);
            if (::setgroups(0, nullptr) != 0 || ::setgid(u.Gruppo) != 0 || ::setuid(u.Utente) != 0)
                ::_exit(127);
        });
    } else if (MascheraComune) {
        p.setChildProcessModifier([MascheraComune] { ::umask(*MascheraComune); });
    }
    p.setProcessEnvironment(env);
    p.start(programma, {QStringLiteral("/EXPODV=true")});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.Stato = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Messaggi = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QList<quint32> AvvioTest::Avvia(const QStringList& Argomenti) {
    // The installation leaves the model's files in the import folder, with their own times.
    QDir().mkpath(CartellaImporta());
    for (const QString& f : Modello) {
        const QString dest = CartellaImporta() + QFileInfo(f).fileName();
        QFile::remove(dest);
        QFile::copy(f, dest);
        QFile copia(dest);
        if (copia.open(QIODevice::Append))
            copia.setFileTime(QFileInfo(f).lastModified(), QFileDevice::FileModificationTime);
    }
    Registrazione.Eventi.clear();
    Registrazione.FinestraVisibileAl200 = -1;
    Registrazione.CicloEseguito = false;
    TOpzioniRunner& o = OpzioniRunner();
    o.Argomenti = QStringList{QStringLiteral("/NOSPLASH")} + Argomenti;
    o.CicloMessaggi = [this] {
        Registrazione.CicloEseguito = true;
        if (Registrazione.AlCiclo)
            Registrazione.AlCiclo();
        if (Registrazione.CicloDelProgramma)
            CicloMessaggiPredefinito();
        MainForm->close();
    };
    const auto Gancio = [this](quint32 Msg, qint32 wParam, qint32 lParam,
                               THandleEventParams& Params) -> qint32 {
        Registrazione.Eventi << Msg;
        if (Msg == Registrazione.EventoRifiutato)
            return -1;
        if (Msg == Registrazione.EventoEccezione)
            throw std::runtime_error("errore del prodotto");
        if (Msg == MSG_BATCH)
            Registrazione.FinestraVisibileAl200 = MainForm && MainForm->isVisible() ? 1 : 0;
        const qint32 r = OnProgramEvent(Msg, wParam, lParam, Params);
        if (Msg == MSG_INIT_APP && !Registrazione.Sigla.isEmpty())
            PrgConf.AppInfo.Sigla = Registrazione.Sigla;
        if (Registrazione.AlEvento)
            Registrazione.AlEvento(Msg);
        return r;
    };
    Registrazione.Riuscito = StartApplication(Gancio);
    UltimiParametri = PrgConf.DBParams;
    return Registrazione.Eventi;
}

QString AvvioTest::ConSessioneDati(const std::function<QString()>& Azione) {
    return ConSessione(Azione);
}

QStringList AvvioTest::Tabelle() {
    return ConSessione([] {
        const auto lista = UniDB->GetListaTabelle(UltimiParametri.Database, true);
        QStringList r;
        for (const QString& t : lista ? *lista : QStringList())
            r << t.toLower();
        r.sort();
        return r;
    });
}

QStringList AvvioTest::Fotografia() {
    const QStringList tabelle = Tabelle();
    return ConSessione([&] {
        QStringList r;
        for (const QString& t : tabelle) {
            const auto campi = UniDB->GetListaNomeCampi(t);
            TUniQuery* q = EseguiQuery(QStringLiteral("select count(*) as n from ") + t);
            const QString righe =
                q ? GetValoreCampo(q, QStringLiteral("n"), 0).toString() : QStringLiteral("?");
            ChiudiQuery(q);
            r << t + QLatin1Char(':') + (campi ? campi->join(QLatin1Char(',')) : QString()) +
                     QLatin1Char(':') + righe;
        }
        return r;
    });
}
