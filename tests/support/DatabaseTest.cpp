#include "tests/support/DatabaseTest.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QAtomicInt ContatoreDatabase;

QString VariabileAmbiente(const char* Nome) {
    return qEnvironmentVariable(Nome);
}

// Drops a leftover test database through a connection of its own.
void EliminaDatabaseServer(const TDBParams& Parametri, const QString& Nome) {
    TUniConnection c(CreaDialetto(AnalizzaNomeServer(Parametri.Server).Motore));
    c.Connetti(Parametri.Server, Parametri.Username, Parametri.Password);
    if (c.Dialetto().Motore() == mdPostgreSQL)
        c.EseguiPreparato(
            {QStringLiteral("drop database if exists \"") + Nome + QStringLiteral("\" with (force)"), {}});
}

} // namespace

bool DatabaseTest::PostgreSQLDisponibile() {
    return !VariabileAmbiente("ZOV_PG_HOST").isEmpty();
}

TDBParams DatabaseTest::ParametriServer(TMotoreDB Motore, const QString& Cartella) {
    TDBParams p;
    p.Authentication = QStringLiteral("auServer");
    if (Motore == mdSQLite) {
        p.Server = Cartella;
        return p;
    }
    const QString Porta = VariabileAmbiente("ZOV_PG_PORT");
    p.Server = QStringLiteral("pg:") + VariabileAmbiente("ZOV_PG_HOST") +
               (Porta.isEmpty() ? QString() : u':' + Porta);
    p.Username = VariabileAmbiente("ZOV_PG_USER");
    if (p.Username.isEmpty())
        p.Username = QStringLiteral("postgres");
    p.Password = VariabileAmbiente("ZOV_PG_PASSWORD");
    return p;
}

void DatabaseTest::SetUp() {
    CreaDatabaseDiProva();
    if (IsSkipped() || HasFatalFailure())
        return;
    FPreparato = true;
    Prepara();
}

void DatabaseTest::CreaDatabaseDiProva() {
    if (IsPostgreSQL() && !PostgreSQLDisponibile())
        GTEST_SKIP() << "PostgreSQL non disponibile (ZOV_PG_HOST non impostato): solo SQLite";
    FCartella = std::make_unique<TCartellaTest>();
    FParametri = ParametriServer(Motore(), FCartella->Percorso());
    FNomeDatabase = QStringLiteral("zovtest_%1_%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(ContatoreDatabase.fetchAndAddRelaxed(1) + 1);
    FParametri.Database = FNomeDatabase;
    if (IsPostgreSQL())
        EliminaDatabaseServer(FParametri, FNomeDatabase);
    ASSERT_EQ(UniDB, nullptr) << "una sessione precedente non è stata chiusa";
    UniDB = CreaConnessioneSQLServer(FParametri);
    ASSERT_NE(UniDB, nullptr) << "connessione al server di prova non riuscita";
    ASSERT_TRUE(CreaDatabase(FNomeDatabase));
    ASSERT_TRUE(ConnettiDatabase(FNomeDatabase));
    RisponditoreTest().Azzera();
}

void DatabaseTest::TearDown() {
    if (FPreparato)
        Riordina();
    FreeConnessioneSQLServer(UniDB);
    if (IsPostgreSQL() && !FNomeDatabase.isEmpty()) {
        try {
            EliminaDatabaseServer(FParametri, FNomeDatabase);
        } catch (const EUniError& e) {
            ADD_FAILURE() << "database di prova non eliminato: " << e.Messaggio().toStdString();
        }
    }
    FCartella.reset();
}

std::unique_ptr<TUniConnection> DatabaseTest::NuovaConnessione() const {
    auto c = std::make_unique<TUniConnection>(CreaDialetto(Motore()));
    c->Connetti(FParametri.Server, FParametri.Username, FParametri.Password);
    c->ImpostaDatabase(FNomeDatabase);
    return c;
}

QProcessEnvironment DatabaseTest::AmbienteFiglio() const {
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_SERVER"), FParametri.Server);
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_UTENTE"), FParametri.Username);
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_PASSWORD"), FParametri.Password);
    Ambiente.insert(QStringLiteral("ZOV_FIGLIO_DATABASE"), FNomeDatabase);
    return Ambiente;
}

QString ConnettiDatabaseDelPadre() {
    TDBParams p;
    p.Server = VariabileAmbiente("ZOV_FIGLIO_SERVER");
    p.Username = VariabileAmbiente("ZOV_FIGLIO_UTENTE");
    p.Password = VariabileAmbiente("ZOV_FIGLIO_PASSWORD");
    p.Authentication = QStringLiteral("auServer");
    const QString Database = VariabileAmbiente("ZOV_FIGLIO_DATABASE");
    UniDB = CreaConnessioneSQLServer(p);
    return UniDB != nullptr && ConnettiDatabase(Database) ? Database : QString();
}

void DatabaseTest::Esegui(TUniConnection& Connessione, const QString& SQL) {
    try {
        Connessione.Esegui(SQL);
    } catch (const EUniError& e) {
        ADD_FAILURE() << SQL.toStdString() << ": " << e.Messaggio().toStdString();
    }
}

std::string NomeMotoreTest(const testing::TestParamInfo<TMotoreDB>& Info) {
    return Info.param == mdPostgreSQL ? "PostgreSQL" : "SQLite";
}

QStringList TestiDialoghi() {
    QStringList r;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        r << d.Testo;
    return r;
}

bool DialogoMostrato(const QString& Parte) {
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        if (d.Testo.contains(Parte))
            return true;
    return false;
}

TRegistroSQL::TRegistroSQL() {
    InitDBMonitor();
    DBMonitor->Osservatore = [this](const QString& t) { Testi << t; };
    AbilitaDBMonitor(true);
}

TRegistroSQL::~TRegistroSQL() {
    FreeDBMonitor();
}

QStringList TRegistroSQL::Scritture() const {
    QStringList r;
    for (const QString& t : Testi)
        if (t.startsWith(QLatin1String("insert"), Qt::CaseInsensitive) ||
            t.startsWith(QLatin1String("update"), Qt::CaseInsensitive) ||
            t.startsWith(QLatin1String("delete"), Qt::CaseInsensitive))
            r << t;
    return r;
}

QStringList RigheTabella(const QString& Tabella, const QString& Ordine, bool ConNomi) {
    return RigheQuery(QStringLiteral("select * from ") + Tabella + QStringLiteral(" order by ") + Ordine,
                      ConNomi);
}

QStringList RigheQuery(const QString& SQL, bool ConNomi) {
    QStringList r;
    TUniQuery* q = EseguiQuery(SQL, false, {}, false);
    if (!q)
        return {QStringLiteral("(illeggibile)")};
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList Riga;
        for (int i = 0; i < q->FieldCount(); ++i)
            Riga << (ConNomi
                         ? q->Fields(i)->FieldName() + u'=' +
                               (q->Fields(i)->IsNull() ? QStringLiteral("<null>") : q->Fields(i)->AsString())
                         : q->Fields(i)->AsString());
        r << Riga.join(u'|');
    }
    ChiudiQuery(q);
    return r;
}

void DatabaseTest::RifiutaInserimenti(const QString& Tabella, const QString& Campo, bool AncheAggiornamenti) const {
    QSqlQuery q(UniDB->Connessione()->Db());
    const QString nome = QStringLiteral("rifiuta_") + Tabella;
    if (IsPostgreSQL()) {
        ASSERT_TRUE(q.exec(QStringLiteral("create function ") + nome +
                           QStringLiteral("() returns trigger language plpgsql as $$ begin if new.") + Campo +
                           QStringLiteral(" = 'FALLISCE' then raise exception 'rifiutato'; end if; return new; end $$")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger ") + nome + QStringLiteral(" before insert ") +
                           (AncheAggiornamenti ? QStringLiteral("or update ") : QString()) + QStringLiteral("on ") +
                           Tabella + QStringLiteral(" for each row execute function ") + nome + QStringLiteral("()")))
            << q.lastError().text().toStdString();
        return;
    }
    QStringList operazioni{QStringLiteral("insert")};
    if (AncheAggiornamenti)
        operazioni << QStringLiteral("update");
    for (const QString& o : operazioni)
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger ") + nome + u'_' + o + QStringLiteral(" before ") + o +
                           QStringLiteral(" on ") + Tabella + QStringLiteral(" when new.") + Campo +
                           QStringLiteral(" = 'FALLISCE' begin select raise(abort, 'rifiutato'); end")))
            << q.lastError().text().toStdString();
}
