// Reading supply files and receipts. (1) The viewer on supplies of 2,000 and 20,000 records: its
// index pass against a raw read of the file in blocks of the same size, and the opening of the file
// with its first screen drawn (index pass, the grids reset, the detail page's visible rows read),
// whose time beyond the index pass is the goal's. (2) The raw listing of a 10,000-record supply
// against a raw read of the supply and a raw write of the same listing text. (3) On each engine,
// one receipt of 5,000 documents written back (the register row, 5,000 frontispieces' key99, the
// cache row, in one transaction) against the same statements as plain prepared queries; the cache
// row is taken away after each pass on both paths. Counters: records, statements per receipt,
// statements planned as a read of a whole table. PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchModello.h"
#include "bench/BenchSezioni.h"
#include "database/definizioni/LibResUtils.h"
#include "telematic/LibAcquisizioneRicevute.h"
#include "telematic/LibComandiTelematico.h"
#include "telematic/LibRegistroTelematico.h"
#include "telematic/LibStampaTelematico.h"
#include "telematic/LibVisualizzatoreTelematico.h"

#include <QFile>
#include <QTabWidget>
#include <QTableView>

namespace {

constexpr int LunghezzaRecord = 1900;
constexpr int DocumentiRicevuta = 5000;
const QString FileInviato = QStringLiteral("1012_0001_ZOV.tel");

// A record: type at 1, a tax code at 2, the module at 18, items from 90, the closing bytes.
QByteArray Record(char Tipo, int i) {
    QByteArray r(LunghezzaRecord, ' ');
    r[0] = Tipo;
    r.replace(1, 16,
              QByteArray(QByteArray("RSSMRA80A01H") + QByteArray::number(i % 10000).rightJustified(4, '0')));
    r.replace(17, 8, QByteArray::number(i).rightJustified(8, ' '));
    for (int k = 0; k < 75; ++k)
        r.replace(89 + 24 * k, 24,
                  QByteArray("RP001001" + QByteArray::number(k * i).rightJustified(16, ' ')));
    r.replace(1897, 3, "A\r\n");
    return r;
}

// The supply of that many records (A, B and C records, Z) in the run's folder, made once.
QString Fornitura(int Records) {
    const QString nome = Cartella().filePath(QStringLiteral("fornitura%1.tel").arg(Records));
    if (QFile::exists(nome))
        return nome;
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(Record('A', 0));
    for (int i = 1; i < Records - 1; ++i)
        f.write(Record(i % 10 == 1 ? 'B' : 'C', i));
    f.write(Record('Z', 0));
    return f.error() == QFileDevice::NoError ? nome : QString();
}

// Argument 0: records; argument 1: 0 the index pass, 1 a raw read in blocks.
void IndiceVisualizzatore(benchmark::State& State) {
    const QString nome = Fornitura(int(State.range(0)));
    QFile f(nome);
    if (nome.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        State.SkipWithError("fornitura non scritta");
        return;
    }
    if (State.range(1) == 0) {
        for (auto _ : State) {
            TIndiceFornitura indice;
            QString errore;
            if (!IndicizzaFornitura(f, indice, errore)) {
                State.SkipWithError("indice non riuscito");
                return;
            }
            benchmark::DoNotOptimize(indice.NumeroRecord);
        }
    } else {
        QByteArray blocco(1024 * LunghezzaRecord, Qt::Uninitialized);
        for (auto _ : State) {
            f.seek(0);
            qint64 letti = 0;
            while (const qint64 n = f.read(blocco.data(), blocco.size()))
                if (n > 0)
                    letti += n;
                else
                    break;
            benchmark::DoNotOptimize(letti);
        }
    }
    State.counters["record"] = double(State.range(0));
}

// The file opened in the viewer and its first screen drawn (the detail page shown).
void AperturaVisualizzatore(benchmark::State& State) {
    const QString nome = Fornitura(int(State.range(0)));
    if (nome.isEmpty()) {
        State.SkipWithError("fornitura non scritta");
        return;
    }
    TDisplayTelematicoForm f;
    f.resize(1000, 640);
    f.FormShow();
    f.JvPageControl1->setCurrentIndex(ptDettaglio);
    f.NomeComodo = nome;
    for (auto _ : State) {
        if (!f.ElaboroFileTelematico()) {
            State.SkipWithError("apertura non riuscita");
            return;
        }
        benchmark::DoNotOptimize(f.Record_C->viewport()->grab());
    }
    State.counters["record"] = double(State.range(0));
}

// Argument 0: 0 the listing, 1 a raw read of the supply and a raw write of the listing's text.
void Listato(benchmark::State& State) {
    const QString nome = Fornitura(10000);
    const QString testo = Cartella().filePath(QStringLiteral("tel2pdf"));
    if (nome.isEmpty() || !TStampaTEL(nome, testo).Scritta()) {
        State.SkipWithError("listato non scritto");
        return;
    }
    QFile l(testo);
    l.open(QIODevice::ReadOnly);
    const QByteArray righe = l.readAll();
    l.close();
    const QString copia = Cartella().filePath(QStringLiteral("tel2pdf-copia"));
    for (auto _ : State) {
        if (State.range(0) == 0) {
            if (!TStampaTEL(nome, testo).Scritta()) {
                State.SkipWithError("listato non scritto");
                return;
            }
        } else {
            QFile s(nome);
            s.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(s.readAll());
            QFile d(copia);
            d.open(QIODevice::WriteOnly | QIODevice::Truncate);
            d.write(righe);
        }
    }
    State.counters["record"] = 10000;
}

QString Popola(TMotoreDB Motore, TAmbienteMotore& a);
TAmbientiModello<> Ambienti(QStringLiteral("ricevute"), Popola);

// The receipt's returns, among 50,000 frontispieces.
QString Codice(int i) {
    return QStringLiteral("BNCLGU70A01%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The model's tables; 50,000 frontispieces; 2,000 files in the register, ten of them with 5,000 returns each;
// the receipt of 5,000 accepted documents in the run's folder.
QString Popola(TMotoreDB Motore, TAmbienteMotore& a) {
    ImpostaUtente();
    PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
    PrgConf.AppInfo.ResRicevute = 202;
    if (!AvviaModello(Motore, Ambienti.NomeDatabase(Motore)) ||
        !CreaResInfoList(QStringLiteral("ZOV-2025.INF")))
        return QStringLiteral("database di prova non disponibile");
    if (!CreaTabelle({3, IdResRegistroTelematici, IdResRegistroDichiarazioni, 202}))
        return QStringLiteral("tabelle del modello non create");
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    Db.transaction();
    QSqlQuery q(Db);
    q.prepare(QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(3) +
              QStringLiteral(" (key1, cognome) values (?, 'ROSSI')"));
    for (int i = 0; i < 10 * DocumentiRicevuta; ++i) {
        q.addBindValue(Codice(i));
        if (!q.exec())
            return QStringLiteral("frontespizi non scritti: ") + q.lastError().text();
    }
    q.prepare(QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni) +
              QStringLiteral(" (key1, key2, codfisc) values (?, ?, ?)"));
    // The supply's returns among those of nine other files.
    for (int f = 1; f <= 10; ++f)
        for (int i = 0; i < DocumentiRicevuta; ++i) {
            q.addBindValue(QStringLiteral("1012_%1_ZOV.tel").arg(f, 4, 10, QLatin1Char('0')));
            q.addBindValue(Codice(i * 10 + f - 1));
            q.addBindValue(Codice(i * 10 + f - 1));
            if (!q.exec())
                return QStringLiteral("dichiarazioni dei file non scritte: ") + q.lastError().text();
        }
    // The supply among 2,000 files of the register.
    q.prepare(QStringLiteral("insert into ") + GetNomeTabellaDaIdRes(IdResRegistroTelematici) +
              QStringLiteral(" (key1, key2, nomefile, stcontroll) values ('ZOV', ?, ?, 'CONTROLLATO')"));
    for (int i = 1; i <= 2000; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("1012_%1_ZOV.tel").arg(i, 4, 10, QLatin1Char('0')));
        if (!q.exec())
            return QStringLiteral("registro non scritto: ") + q.lastError().text();
    }
    Db.commit();

    QFile r(Cartella().filePath(QStringLiteral("ricevuta.rel")));
    if (!r.open(QIODevice::WriteOnly))
        return QStringLiteral("ricevuta non scritta");
    QByteArray h(2502, ' ');
    h.replace(0, 17, "25071510301234567");
    h.replace(17, 1, "P");
    h.replace(27, 5, "RPF25");
    h.replace(38, 12, "202507151030");
    h.replace(52, 8, "20250716");
    h.replace(523, FileInviato.size(), FileInviato.toLatin1());
    r.write(h);
    for (int i = 0; i < DocumentiRicevuta; ++i) {
        QByteArray d(2502, ' ');
        d.replace(0, 17, "25071510301234567");
        d.replace(17, 1, "R");
        d.replace(38, 16, Codice(i * 10).toLatin1());
        d.replace(552, 6, QByteArray::number(i + 1).rightJustified(6, '0'));
        r.write(d);
    }
    return r.error() == QFileDevice::NoError ? QString() : QStringLiteral("ricevuta non scritta");
}

// Argument 1: 0 ElaboraFileRicevuta, 1 its statements as plain prepared queries.
void Ricevuta(benchmark::State& State) {
    TAmbienteMotore* a = Ambienti.Prepara(State);
    if (!a)
        return;
    QSqlDatabase Db = QSqlDatabase::database(a->NomeConnessioneDiretta, false);
    const QString percorso = Cartella().filePath(QStringLiteral("ricevuta.rel"));
    const QString cancella = QStringLiteral("delete from ") + GetNomeTabellaDaIdRes(202) +
                             QStringLiteral(" where key1 = 'ricevuta.rel'");
    const auto togli = [&] { QSqlQuery(Db).exec(cancella); };
    const auto elabora = [&] {
        TAcquisizioneRicevute r;
        return r.ElaboraFileRicevuta(percorso) && r.Contatori().Trovate == DocumentiRicevuta;
    };
    std::vector<QList<TInviata>> inviate = OsservaIstruzioni(1, [&](int) { return elabora(); });
    togli();
    // The session's own start and end of the transaction: the replay opens and closes its transaction itself.
    if (!inviate.empty())
        inviate.front().removeIf([](const TInviata& i) {
            return i.Testo.startsWith(QLatin1String("begin")) || i.Testo.startsWith(QLatin1String("commit"));
        });
    if (inviate.empty()) {
        State.SkipWithError("ricevuta non elaborata");
        return;
    }
    int intere = 0;
    for (const TInviata& i : inviate.front())
        if (i.Testo.startsWith(QLatin1String("select ")) || Scrittura(i))
            intere += LetturaIntera(Db, TMotoreDB(State.range(0)), i) ? 1 : 0;
    if (State.range(1) == 0) {
        for (auto _ : State) {
            if (!elabora()) {
                State.SkipWithError("ricevuta non elaborata");
                return;
            }
            togli();
        }
    } else {
        TRipetizione ripetizione(Db, inviate);
        for (auto _ : State)
            if (!ripetizione.Esegui({}, togli))
                break;
        if (!ripetizione.Errore().isEmpty())
            State.SkipWithError(ripetizione.Errore().toStdString().c_str());
    }
    State.counters["istruzioni"] = double(inviate.front().size());
    State.counters["letture_intere"] = intere;
}

} // namespace

BENCHMARK(IndiceVisualizzatore)
    ->ArgNames({"record", "percorso"})
    ->ArgsProduct({{2000, 20000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AperturaVisualizzatore)
    ->ArgNames({"record"})
    ->Arg(2000)
    ->Arg(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Listato)->ArgNames({"percorso"})->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ricevuta)->Apply(SuiMotoriConRiferimento)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
