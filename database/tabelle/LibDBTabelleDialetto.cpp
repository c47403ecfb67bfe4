// The parts of the table routines that depend on the engine, asked of the session's dialect:
// column types, temporary tables, the catalog (tables, indexes, defaults), renames, files and
// the sessions on a database.
//
// Column types are the program's ("varchar(n)", "decimal(p,s)", "date", "text"); the dialect
// makes them the engine's own, with the checks that make both engines refuse the same values.
//
// Temporary tables: "#name" is a temporary table of the connection (invisible to the others,
// dropped by the engine with the connection); "##name" is a table of the database recorded in
// the registry of global tables with the session that made it, and dropped by the next session
// that finds its maker gone.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBChiusura.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtilsMessaggi.h"

#include <QRegularExpression>

namespace {

// Engine text with "?" placeholders, sent as it stands.
QList<QVector<QVariant>> LeggiDialetto(TUniConnection& c, const QString& SQL,
                                       const QVariantList& Valori = {}) {
    return c.Apri({SQL, Valori}).Righe;
}
void EseguiDialetto(TUniConnection& c, const QString& SQL, const QVariantList& Valori = {}) {
    c.EseguiPreparato({SQL, Valori});
}

// The first column of every row of a catalog statement.
QStringList Nomi(TUniConnection& c, const QString& SQL, const QVariantList& Valori) {
    QStringList r;
    for (const auto& Riga : LeggiDialetto(c, SQL, Valori))
        r << Riga[0].toString();
    return r;
}

// How the catalogs know a table's name: in lower case.
QString NomeCatalogo(const QString& Nome) {
    return Nome.toLower();
}

} // namespace

TDialettoDB& TUniDB::DialettoSessione() const {
    return FConnessione->Dialetto();
}

QString TUniDB::ChiavePresenza() const {
    return QString::number(quintptr(this));
}

QString TUniDB::TestoCreaTabella(const QString& NomeTabella, const QString& Colonne) {
    return (IsTabellaTempLocale(NomeTabella) ? QStringLiteral("create temporary table ")
                                             : QStringLiteral("create table ")) +
           NomeTabella + u' ' + Colonne;
}

void TUniDB::DopoCreaTabella(const QString& NomeTabella) {
    if (!IsTabellaTempGlobale(NomeTabella))
        return;
    TUniConnection& c = *FConnessione;
    EseguiDialetto(c, QStringLiteral("create table if not exists ") + TabellaGlobali +
                          QStringLiteral(" (nome varchar(80) primary key, sessione varchar(200))"));
    EseguiDialetto(c, QStringLiteral("delete from ") + TabellaGlobali + QStringLiteral(" where nome = ?"),
                   {NomeCatalogo(NomeTabella)});
    EseguiDialetto(c,
                   QStringLiteral("insert into ") + TabellaGlobali +
                       QStringLiteral(" (nome, sessione) values (?, ?)"),
                   {NomeCatalogo(NomeTabella), DialettoSessione().IdentitaSessione(c)});
}

void TUniDB::EliminaTabelleGlobaliOrfane() {
    TUniConnection& c = *FConnessione;
    const TDialettoDB& d = DialettoSessione();
    QSqlDatabase Db = c.Db();
    if (!d.EsisteTabella(Db, TabellaGlobali))
        return;
    for (const auto& r : LeggiDialetto(c, QStringLiteral("select nome, sessione from ") + TabellaGlobali)) {
        const QString Nome = r[0].toString();
        const bool Esiste = d.EsisteTabella(Db, Nome);
        if (Esiste && d.SessioneAttiva(c, r[1].toString()))
            continue;
        if (Esiste)
            EseguiDialetto(c, QStringLiteral("drop table ") + IdentificatoreQuotato(Nome));
        EseguiDialetto(c, QStringLiteral("delete from ") + TabellaGlobali + QStringLiteral(" where nome = ?"),
                       {Nome});
    }
}

QList<TDefCampo> TUniDB::DescriviTabella(const QString& NomeTabella) {
    // Both dialects describe a table's columns with their declared lengths and scales.
    const std::vector<TTestoSQL> t =
        AnalizzaTestoSQL(QStringLiteral("select * from ") + NomeTabella + QStringLiteral(" where 1=0"));
    return FConnessione->Apri(t.front()).Colonne;
}

QStringList TUniDB::ListaTabelleDatabase() {
    return Nomi(*FConnessione, DialettoSessione().Fatti().SelectTabelle, {TabellaGlobali, TabellaPresenze});
}

QStringList TUniDB::IndiciTabella(const QString& NomeTabella) {
    return Nomi(*FConnessione, DialettoSessione().Fatti().SelectIndici, {NomeCatalogo(NomeTabella)});
}

QStringList TUniDB::ColonneConDefault(const QString& NomeTabella) {
    return Nomi(*FConnessione, DialettoSessione().Fatti().SelectColonneConDefault,
                {NomeCatalogo(NomeTabella)});
}

bool TUniDB::RinominaTabellaMotore(const QString& NomeTabellaOld, const QString& NomeTabellaNew) {
    // The index goes with its table, so that the old name can be created again with its index.
    const QString IndiceOld = CreaNomeIndice(NomeTabellaOld);
    const bool ConIndice =
        IndiciTabella(NomeTabellaOld).contains(NomeCatalogo(IndiceOld), Qt::CaseInsensitive);
    DialettoSessione().RinominaTabella(*FConnessione, NomeTabellaOld, NomeTabellaNew, ConIndice, IndiceOld,
                                       CreaNomeIndice(NomeTabellaNew));
    return true;
}

bool TUniDB::ImpostaDefaultColonne(const QString& NomeTabella, const QStringList& Colonne,
                                   const QStringList& Default) {
    // Every column of the table, with its type as created and the default it keeps or gets.
    const TListaCampiDef Lista = GetListaCampiTabella(NomeTabella);
    if (Lista.isEmpty())
        return false;
    static const QRegularExpression ReDefault(QStringLiteral("\\s+default\\s+('[^']*'|\\S+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QStringList ConDefault = ColonneConDefault(NomeTabella);
    QList<TDefaultColonna> Nuove;
    for (const TCampoDef& Campo : Lista) {
        TDefaultColonna Colonna{Campo.Nome, TipoSQLCampo(Campo), {}};
        if (Colonna.Tipo.isEmpty())
            return false;
        Colonna.Tipo.remove(ReDefault);
        const int i =
            int(Colonne.indexOf(QRegularExpression(u'^' + QRegularExpression::escape(Campo.Nome) + u'$',
                                                   QRegularExpression::CaseInsensitiveOption)));
        Colonna.Cambiato = i >= 0;
        if (Colonna.Cambiato)
            Colonna.Default = Default[i];
        else if (ConDefault.contains(Campo.Nome, Qt::CaseInsensitive))
            Colonna.Default = InfoTipoCampo(Campo.Tipo)->Default;
        Nuove << Colonna;
    }
    DialettoSessione().ImpostaDefaultColonne(*FConnessione, NomeTabella, Nuove);
    return true;
}

double TUniDB::DimensioneFileMB(const QString& NomeDatabase, const QString& NomeFile, bool Limite,
                                bool& Trovato) {
    // Files grow without a limit on both engines: the limit of a found file is "unlimited",
    // written as the catalog writes it (-1 pages).
    constexpr double Illimitato = -1.0 * 8 / 1024;
    Trovato = false;
    const bool Dati = NomeFile.compare(NomeDatabase, Qt::CaseInsensitive) == 0;
    const bool Log = NomeFile.compare(NomeDatabase + QStringLiteral("_log"), Qt::CaseInsensitive) == 0;
    if (!Dati && !Log)
        return 0;
    double MB = 0;
    Trovato = DialettoSessione().DimensioneDatabase(*FConnessione, NomeDatabase, Log, MB);
    if (!Trovato)
        return 0;
    return Limite ? Illimitato : MB;
}

void TUniDB::RegistraPresenza() {
    // Nothing is written into a damaged database, not even the session's presence.
    if (!Connesso() || GetNomeDatabase().isEmpty() || FConnessione->DatabaseDanneggiato())
        return;
    try {
        DialettoSessione().RegistraPresenza(*FConnessione, ChiavePresenza());
    } catch (const EUniError&) {
        SegnalaEccezione(QStringLiteral("RegistraPresenza"));
    }
}

void TUniDB::RimuoviPresenza() {
    // Nothing is written into a damaged database, not even the session's presence.
    if (!Connesso() || GetNomeDatabase().isEmpty() || FConnessione->DatabaseDanneggiato())
        return;
    try {
        DialettoSessione().RimuoviPresenza(*FConnessione, ChiavePresenza());
    } catch (const EUniError& e) {
        const TCausaRifiuto Causa = FConnessione->Dialetto().CausaRifiuto(e.CodiceErrore());
        if (!FChiusuraProgramma || !RifiutoDelDatabase(Causa)) {
            SegnalaEccezione(QStringLiteral("RimuoviPresenza"));
            return;
        }
        // The program's closing on a database that refuses writes (its disk full, read-only): what
        // stays is said once, in the user's words, unless the closing has told that cause already;
        // the report goes to the log alone.
        const QString Motivo = MotivoRifiuto(Causa);
        if (!CausaDettaInChiusura(Motivo)) {
            AnnotaCausaDettaInChiusura(Motivo);
            ViewMessaggioDettagli(
                {QStringLiteral("Alla chiusura non è stato possibile togliere questa postazione dall'elenco delle "
                                "postazioni collegate al database ") +
                     FConnessione->Database() + QStringLiteral(": ") + Motivo + u'.',
                 QString(),
                 QStringLiteral("Non ha conseguenze: una postazione il cui programma è chiuso non è contata tra "
                                "quelle collegate.")},
                e.Messaggio(), mtWarning);
        }
        DettaglioEccezione(false, QStringLiteral("RimuoviPresenza"), {}, {}, 0);
    }
}
