#pragma once

// What the section benchmarks that recompute many returns share: the sections' tables made as
// their test bed makes them, and the reference, the very statements the program sent for each
// return, as the session's monitor saw them with their values, sent again through plain
// statements prepared once on a connection of their own.

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBOsservatoreValori.h"
#include "masks/LibDistinteForm.h"
#include "tests/support/IndiceCompletato.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <vector>

inline const QString IndiceQuadri = QStringLiteral("QUADRI-TEST.INF");

// The sections' completed index stored in place of the fixture's own, as their test bed stores it,
// and every table of it made, empty.
inline bool CreaSezioni() {
    const std::unique_ptr<TIniFile> indice = IndiceCompletato(IndiceQuadri);
    if (!indice ||
        !AggiornaFileTabella(GetNomeTabellaFile(IndiceQuadri), IndiceQuadri.toLower(), indice->Testo(),
                             QStringLiteral("20900101000000")) ||
        !CreaResInfoList(IndiceQuadri))
        return false;
    QList<int> idRes = {0, 500, 3, IdResDistinte};
    for (const QString& s : indice->ReadSections())
        if (!idRes.contains(s.toInt()))
            idRes << s.toInt();
    return std::all_of(idRes.begin(), idRes.end(),
                       [](int i) { return UniDB->CreaTabella(i, {}, {}, false, true); });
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

// The statements sent again on the plain connection: each distinct text prepared once, when it is
// first run (a statement on a temporary table the return's own statements make can only be
// prepared once that table exists), run in the same order with the same values, every value of
// every row read; a transaction the program opened and closed is opened and closed here. Prima and
// Dopo run around each return's statements (what the program holds besides them, a table's lock);
// Prima answers false to stop.
class TRipetizione {
public:
    TRipetizione(QSqlDatabase Db, const std::vector<QList<TInviata>>& Inviate) : FDb(std::move(Db)), FInviate(Inviate) {
        // A working table lives with the connection: the program's connection kept it from its
        // earlier returns (a return's statements drop it before making it again), this connection
        // starts with it as well, made by the statements the program made it with.
        QStringList crea;
        for (const QList<TInviata>& d : FInviate)
            for (const TInviata& i : d) {
                const QString t = i.Testo.trimmed();
                if (t.startsWith(QLatin1String("drop table \"#"), Qt::CaseInsensitive))
                    FEliminaTemporanee << t;
                if (t.startsWith(QLatin1String("create temporary table "), Qt::CaseInsensitive) && !crea.contains(t))
                    crea << t;
            }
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
               t.startsWith(QLatin1String("alter "));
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
