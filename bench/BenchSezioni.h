#pragma once

// What the section benchmarks that recompute many returns share: the sections' tables made as
// their test bed makes them, and the reference, the very statements the program sent for each
// return, as the session's monitor saw them with their values, sent again through plain
// statements prepared once on a connection of their own.

#include "bench/BenchModello.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBOsservatoreValori.h"
#include "masks/LibDistinteForm.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

inline const QString IndiceQuadri = QStringLiteral("QUADRI-TEST.INF");

// The sections' completed index stored in place of the fixture's own, as their test bed stores it,
// and every table of it made, empty.
inline bool CreaSezioni() {
    const std::unique_ptr<TIniFile> indice = InstallaIndice(IndiceQuadri);
    if (!indice)
        return false;
    QList<int> idRes = {0, 500, 3, IdResDistinte};
    for (const QString& s : indice->ReadSections())
        if (!idRes.contains(s.toInt()))
            idRes << s.toInt();
    return CreaTabelle(idRes);
}

// The measured passes of a recompute: the change each pass recomputes is made outside the
// measurement. A pass that failed marks the run.
inline void MisuraRicalcoli(benchmark::State& State, const std::function<bool()>& Cambia,
                            const std::function<bool()>& Ricalcola) {
    bool riuscito = true;
    for (auto _ : State) {
        State.PauseTiming();
        riuscito = Cambia() && riuscito;
        State.ResumeTiming();
        riuscito = Ricalcola() && riuscito;
    }
    if (!riuscito)
        State.SkipWithError("ricalcolo non riuscito");
}

// A statement the program sent, with the values it bound and whether a transaction was open.
struct TInviata {
    QString Testo;
    QVariantList Valori;
    bool InTransazione = false;
};

inline bool Scrittura(const TInviata& I) {
    return I.Testo.startsWith(QLatin1String("update ")) || I.Testo.startsWith(QLatin1String("insert ")) ||
           I.Testo.startsWith(QLatin1String("delete "));
}

// The statements of Esegui(i) for each of the N returns, outside any measurement; empty when a run
// failed.
inline std::vector<QList<TInviata>> OsservaIstruzioni(int N, const std::function<bool(int)>& Esegui) {
    std::vector<QList<TInviata>> inviate(static_cast<size_t>(N));
    QList<TInviata>* corrente = nullptr;
    InitDBMonitor();
    OsservatoreIstruzioniConValori = [&](const QString& Testo, const QVariantList& Valori) {
        if (corrente)
            *corrente << TInviata{Testo, Valori, UniDB->Connessione()->InTransaction()};
    };
    AbilitaDBMonitor(true);
    bool riuscito = true;
    for (int i = 0; i < N && riuscito; ++i) {
        corrente = &inviate[size_t(i)];
        riuscito = Esegui(i);
    }
    OsservatoreIstruzioniConValori = nullptr;
    FreeDBMonitor();
    if (!riuscito)
        inviate.clear();
    return inviate;
}

// The program's working tables ("#" names, Nomi) live with its connection: a pass observed after a
// first one empties and fills them again and never makes them. The statements that make them, as
// the program sends them: the tables are dropped on the program's connection and one run of
// Esegui is observed making them again. Empty when that run failed.
inline QStringList CreazioniTabelleDiLavoro(const QStringList& Nomi, const std::function<bool()>& Esegui) {
    for (const QString& n : Nomi)
        if (!UniDB->EliminaTabella(n))
            return {};
    const std::vector<QList<TInviata>> inviate = OsservaIstruzioni(1, [&](int) { return Esegui(); });
    QStringList crea;
    for (const TInviata& i : inviate.empty() ? QList<TInviata>() : inviate.front())
        if (i.Testo.trimmed().startsWith(QLatin1String("create temporary table "), Qt::CaseInsensitive))
            crea << i.Testo.trimmed();
    return crea;
}

// The statements per return when every return sends as many (those Conta counts); -1 when they
// differ.
inline qint64 IstruzioniPerDichiarazione(const std::vector<QList<TInviata>>& Inviate,
                                         const std::function<bool(const TInviata&)>& Conta = {}) {
    qint64 n = -1;
    for (const QList<TInviata>& d : Inviate) {
        const qint64 c = Conta ? std::count_if(d.begin(), d.end(), Conta) : d.size();
        if (n >= 0 && c != n)
            return -1;
        n = c;
    }
    return n;
}

// Whether the engine plans the statement, with its values written in, as a read of the whole of a
// table. The engines do not prepare an explain: the values are written into the text.
inline bool LetturaIntera(const QSqlDatabase& Db, TMotoreDB Motore, const TInviata& Istruzione) {
    QString testo;
    int k = 0;
    for (const QChar c : Istruzione.Testo)
        testo += c == u'?' ? u'\'' + Istruzione.Valori.value(k++).toString().replace(u'\'', QStringLiteral("''")) + u'\''
                           : QString(c);
    QSqlQuery q(Db);
    if (!q.exec((Motore == mdSQLite ? QStringLiteral("explain query plan ") : QStringLiteral("explain ")) + testo))
        return true;
    const int colonna = q.record().count() - 1;
    while (q.next()) {
        const QString passo = q.value(colonna).toString();
        if (Motore == mdSQLite ? passo.startsWith(QStringLiteral("SCAN "))
                               : passo.contains(QLatin1String("Seq Scan")))
            return true;
    }
    return false;
}

// A section's rows as the program read them, kept aside so that each pass of a reference starts
// from them: the program's update finds its row by every value it read and by the row's
// identifier, and a reference replaying it over rows the program already wrote would match none
// and write nothing. A row is told from the others by its keys (key1, and key2 in a section of
// repeated rows).
class TRigheLette {
public:
    TRigheLette(QSqlDatabase Db, TMotoreDB Motore, QString Tabella, QStringList Chiavi)
        : FDb(std::move(Db)), FMotore(Motore), FTabella(std::move(Tabella)), FChiavi(std::move(Chiavi)),
          FLette(FTabella + QStringLiteral("_lette")) {}

    // Keeps the rows as they are now, with the identifier of each.
    bool Copia() {
        QSqlQuery q(FDb);
        FScritture.clear();
        FScrittureTrovate = false;
        return q.exec("drop table if exists " + FLette) &&
               q.exec("create table " + FLette + " as select " +
                      (FMotore == mdSQLite ? QStringLiteral("rowid") : QStringLiteral("ctid::text")) +
                      " as idriga_letta, * from " + FTabella);
    }

    // Puts the rows back as they were kept. SQLite keeps a row's identifier through an update;
    // PostgreSQL moves the row, so each write of Inviate that names its row by the identifier the
    // program read gets the one the row has now.
    bool Ripristina(std::vector<QList<TInviata>>& Inviate) {
        const QString colonne = Colonne().join(QStringLiteral(", "));
        QStringList uguali;
        for (const QString& c : FChiavi)
            uguali << "l." + c + " = " + FTabella + u'.' + c;
        QSqlQuery q(FDb);
        if (!q.exec("update " + FTabella + " set (" + colonne + ") = (select " + colonne + " from " + FLette +
                    " l where " + uguali.join(QStringLiteral(" and ")) + ")"))
            return false;
        if (FMotore == mdSQLite)
            return true;
        if (!FScrittureTrovate && !TrovaScritture(Inviate))
            return false;
        QHash<QString, QVariant> id;
        if (!q.exec("select " + FChiavi.join(QStringLiteral(", ")) + ", ctid::text from " + FTabella))
            return false;
        while (q.next())
            id.insert(Chiave(q), q.value(FChiavi.size()));
        for (const auto& [d, i, chiave] : FScritture)
            Inviate[d][i].Valori.last() = id.value(chiave);
        return true;
    }

    // The rows that differ from those kept (the rows a pass wrote); -1 when unreadable.
    int Cambiate() const {
        QStringList uguali;
        for (const QString& c : Colonne())
            uguali << "r." + c + (FMotore == mdSQLite ? QStringLiteral(" is l.") : QStringLiteral(" is not distinct from l.")) + c;
        QSqlQuery q(FDb);
        if (!q.exec("select count(*) from " + FTabella + " r where not exists (select 1 from " + FLette + " l where " +
                    uguali.join(QStringLiteral(" and ")) + ")") ||
            !q.next())
            return -1;
        return q.value(0).toInt();
    }

private:
    QStringList Colonne() const {
        const QSqlRecord r = FDb.record(FTabella);
        QStringList colonne;
        for (int i = 0; i < r.count(); ++i)
            colonne << u'"' + r.fieldName(i) + u'"';
        return colonne;
    }

    QString Chiave(const QSqlQuery& q) const {
        QStringList v;
        for (int k = 0; k < FChiavi.size(); ++k)
            v << q.value(k).toString().trimmed();
        return v.join(QChar(0x1f));
    }

    // The program's writes of this table that name their row by identifier, each with the keys of
    // the row the identifier it bound belonged to when the rows were kept.
    bool TrovaScritture(const std::vector<QList<TInviata>>& Inviate) {
        QSqlQuery q(FDb);
        if (!q.exec("select " + FChiavi.join(QStringLiteral(", ")) + ", idriga_letta from " + FLette))
            return false;
        QHash<QString, QString> chiaveDi;
        while (q.next())
            chiaveDi.insert(q.value(FChiavi.size()).toString(), Chiave(q));
        for (size_t d = 0; d < Inviate.size(); ++d)
            for (int i = 0; i < Inviate[d].size(); ++i) {
                const TInviata& s = Inviate[d][i];
                if (Scrittura(s) && s.Testo.contains(u' ' + FTabella + u' ') && s.Testo.contains(QLatin1String(" ctid = ?")) &&
                    !s.Valori.isEmpty() && chiaveDi.contains(s.Valori.last().toString()))
                    FScritture.push_back({d, i, chiaveDi.value(s.Valori.last().toString())});
            }
        FScrittureTrovate = true;
        return true;
    }

    QSqlDatabase FDb;
    TMotoreDB FMotore;
    QString FTabella;
    QStringList FChiavi;
    QString FLette;
    std::vector<std::tuple<size_t, int, QString>> FScritture;
    bool FScrittureTrovate = false;
};

// The statements sent again on the plain connection: each distinct text prepared once, when it is
// first run (a statement on a temporary table the return's own statements make can only be
// prepared once that table exists), run in the same order with the same values, every value of
// every row read; a transaction the program opened and closed is opened and closed here. Prima and
// Dopo run around each return's statements (what the program holds besides them, a table's lock);
// Prima answers false to stop.
class TRipetizione {
public:
    // TabelleDiLavoro: the statements that made the working tables the program's connection holds
    // (CreazioniTabelleDiLavoro), when the observed passes do not make them.
    TRipetizione(QSqlDatabase Db, const std::vector<QList<TInviata>>& Inviate, QStringList TabelleDiLavoro = {})
        : FDb(std::move(Db)), FInviate(Inviate) {
        // A working table lives with the connection: the program's connection kept it from its
        // earlier returns, this connection starts with it as well, made by the statements the
        // program made it with (those of the observed passes, where they make it again).
        QStringList crea = std::move(TabelleDiLavoro);
        for (const QList<TInviata>& d : FInviate)
            for (const TInviata& i : d) {
                const QString t = i.Testo.trimmed();
                if (t.startsWith(QLatin1String("create temporary table "), Qt::CaseInsensitive) && !crea.contains(t))
                    crea << t;
            }
        static const QRegularExpression NomeCreato(QStringLiteral("^create temporary table\\s+(\\S+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        for (const QString& t : std::as_const(crea))
            if (const QRegularExpressionMatch m = NomeCreato.match(t); m.hasMatch())
                FEliminaTemporanee << QStringLiteral("drop table if exists ") + m.captured(1);
        EliminaTemporanee();
        for (const QString& t : std::as_const(crea))
            if (QSqlQuery q(FDb); FErrore.isEmpty() && !q.exec(t))
                FErrore = q.lastError().text() + QStringLiteral(": ") + t.left(80);
    }
    // The temporary tables go with the replay, as they came with it: the connection serves the
    // next one as it found it.
    ~TRipetizione() { EliminaTemporanee(); }

    // One pass over every return; false (Errore says why) when a statement failed.
    bool Esegui(const std::function<bool()>& Prima = {}, const std::function<void()>& Dopo = {}) {
        for (const QList<TInviata>& d : FInviate) {
            if (!FErrore.isEmpty())
                return false;
            if (Prima && !Prima()) {
                FErrore = QStringLiteral("passo preliminare non riuscito");
                return false;
            }
            for (const TInviata& i : d) {
                Transazione(i.InTransazione);
                if (Definizione(i.Testo)) {
                    // Sent as text, as the session sends definitions: an engine may not prepare one.
                    QSqlQuery d(FDb);
                    if (!d.exec(i.Testo)) {
                        FErrore = d.lastError().text() + QStringLiteral(": ") + i.Testo.left(80);
                        break;
                    }
                    continue;
                }
                QSqlQuery* preparata = Preparata(i.Testo);
                if (!preparata)
                    break;
                QSqlQuery& q = *preparata;
                for (int k = 0; k < i.Valori.size(); ++k)
                    q.bindValue(k, i.Valori[k]);
                if (!q.exec()) {
                    FErrore = q.lastError().text() + QStringLiteral(": ") + i.Testo.left(80);
                    break;
                }
                const int colonne = q.record().count();
                while (q.next())
                    for (int c = 0; c < colonne; ++c)
                        benchmark::DoNotOptimize(q.value(c));
            }
            Transazione(false);
            if (Dopo)
                Dopo();
        }
        return FErrore.isEmpty();
    }

    const QString& Errore() const { return FErrore; }

private:
    void EliminaTemporanee() {
        for (const QString& t : std::as_const(FEliminaTemporanee))
            QSqlQuery(FDb).exec(t);
    }

    static bool Definizione(const QString& Testo) {
        const QString t = Testo.trimmed().toLower();
        return t.startsWith(QLatin1String("create ")) || t.startsWith(QLatin1String("drop ")) ||
               t.startsWith(QLatin1String("alter ")) || t.startsWith(QLatin1String("truncate "));
    }

    QSqlQuery* Preparata(const QString& Testo) {
        auto& q = FPreparate[Testo];
        if (!q) {
            q = std::make_unique<QSqlQuery>(FDb);
            q->setForwardOnly(true);
            if (!q->prepare(Testo)) {
                FErrore = q->lastError().text() + QStringLiteral(": ") + Testo.left(80);
                q.reset();
            }
        }
        return q.get();
    }

    void Transazione(bool Aperta) {
        if (Aperta != FAperta && FErrore.isEmpty() && !(Aperta ? FDb.transaction() : FDb.commit()))
            FErrore = FDb.lastError().text();
        FAperta = Aperta;
    }

    QSqlDatabase FDb;
    const std::vector<QList<TInviata>>& FInviate;
    std::map<QString, std::unique_ptr<QSqlQuery>> FPreparate;
    QSet<QString> FEliminaTemporanee;
    QString FErrore;
    bool FAperta = false;
};

// The measured passes of a replay; a statement that failed skips the run with its error. False
// then.
inline bool MisuraRipetizione(benchmark::State& State, TRipetizione& Ripetizione) {
    for (auto _ : State)
        if (!Ripetizione.Esegui())
            break;
    if (Ripetizione.Errore().isEmpty())
        return true;
    State.SkipWithError(
        QString(QStringLiteral("istruzione diretta non riuscita: ") + Ripetizione.Errore()).toStdString().c_str());
    return false;
}
