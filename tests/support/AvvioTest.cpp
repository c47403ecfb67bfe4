#include "tests/support/AvvioTest.h"
#include "tests/support/PercorsiBuild.h"

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "platform/IniFile.h"
#include "program/Y317Prg.h"
#include "shell/LibMainForm.h"
#include "shell/LibRunner.h"
#include "tests/support/DatabaseTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace {

TDBParams UltimiParametri;

TDBParams ParametriPostgreSQL() {
    return DatabaseTest::ParametriServer(mdPostgreSQL, {});
}

// The program's database on the test's PostgreSQL server goes, with a connection of its own.
void EliminaDatabasePostgreSQL() {
    const TDBParams p = ParametriPostgreSQL();
    TUniConnection c(CreaDialetto(mdPostgreSQL));
    c.Connetti(p.Server, p.Username, p.Password);
    c.EseguiPreparato({QStringLiteral("drop database if exists \"vareduz\" with (force)"), {}});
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
    qputenv("XDG_DATA_HOME", QFile::encodeName(Dati.Percorso()));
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
    if (FXdgPrecedente.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", FXdgPrecedente);
    qunsetenv("ZOV_HOST_AGGIORNAMENTI");
}

QString AvvioTest::CartellaImporta() const {
    return Dati.Percorso() + QStringLiteral("/Quorvane/Vareduz/ImportaDati/");
}

void AvvioTest::RimuoviDalModello(const QString& NomeFile) {
    Modello.removeIf([&](const QString& f) { return QFileInfo(f).fileName() == NomeFile; });
}

void AvvioTest::UsaPostgreSQL() {
    FPostgreSQL = true;
    EliminaDatabasePostgreSQL();
    const TDBParams p = ParametriPostgreSQL();
    const QString configs = Dati.Percorso() + QStringLiteral("/Quorvane/Vareduz/Configs/");
    QDir().mkpath(configs);
    TIniFile ini(configs + QStringLiteral("Impostazioni_2025.txt"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Server"), p.Server);
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("LoginModificato"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Authentication"), QStringLiteral("auServer"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Username"), p.Username);
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("SalvaPassword"), QStringLiteral("0"));
    ASSERT_TRUE(ini.Salva());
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

} // namespace

TEsitoProgramma AvvioTest::AvviaProgramma(const QString& CartellaDati, bool AltroUtente,
                                          const QString& Eseguibile) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), CartellaDati);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZOV_HOST_AGGIORNAMENTI"), QString());
    p.setProcessEnvironment(env);
    if (AltroUtente && ::geteuid() == 0) {
        const passwd* pw = ::getpwnam("nobody");
        if (!pw)
            ADD_FAILURE() << "no user \"nobody\" to run the program as";
        else {
            const uid_t u = pw->pw_uid;
            const gid_t g = pw->pw_gid;
            CedeCartella(CartellaDati, u, g);
            p.setChildProcessModifier([u, g] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(g) != 0 || ::setuid(u) != 0)
                    ::_exit(127);
            });
        }
    }
    p.start(Eseguibile.isEmpty() ? EseguibileProgramma() : Eseguibile,
            {QStringLiteral("/EXPODV=true")});
    TEsitoProgramma r;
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
