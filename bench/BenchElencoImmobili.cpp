// The cadastral list of a stored property search, on each engine: GetElencoImmobili over a
// provider document of 2,000 properties (1,000 buildings and 1,000 lands, in 20 municipalities)
// stored for the taxpayer, next to one QXmlStreamReader pass over the same stored text that
// collects every value the list holds. Both read the stored text from the table first.
// Then the matching of the 2,000 cadastral rows against the taxpayer's 200 buildings among
// 100,000 of 500 returns: CreaElencoImmobiliConElementoCorrispondente (the list copied to a
// temporary table, the two updates through the key1 index, the rows read back) next to the same
// statements prepared on a plain Qt connection.
// Then the import of 500 ticked buildings of the list, the taxpayer's 200 updated and 300 added:
// AggiungiFabbricatiDaElencoImmobili (the list read and matched, the window's ticks, every value
// checked, the writes in one transaction under the table's lock) next to the same updates and
// inserts prepared on the plain connection in one transaction; the recompute of the return's
// buildings that follows the import when the return is the current one is measured apart.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchImmobili.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "documents/LibElencoImmobili.h"
#include "documents/LibRintraccioImmobili.h"
#include "imu/CalcoloImuFabbricato.h"
#include "imu/ServiziImu.h"
#include "masks/LibFinestraSelect.h"
#include "masks/LibSelectForm.h"
#include "program/Y317Prg.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QXmlStreamReader>

namespace {

constexpr int Immobili = 2000;
constexpr int Comuni = 20;
const QString CodFisc = QStringLiteral("RSSMRA80A01H501U");

QString Documento() {
    QString d = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><WSRBS><TRANSAZIONE data=\"2025-07-15T10:30:00\">"
                               "<TICKETID>T</TICKETID><ESITO codice=\"0\">ok</ESITO><RECACCOUNT><CODICE qta=\"1\">C</CODICE>"
                               "</RECACCOUNT><RISPOSTA><Paginazione><NroPag>1</NroPag><PagCorrente>1</PagCorrente>"
                               "<NroRigheTot>2000</NroRigheTot></Paginazione><Prodotto cd=\"RIM\" fmt=\"XML\"><Soggetti>"
                               "<Soggetto PFPG=\"P\" dati-aggiornati-al=\"2025-07-01\"><CF>RSSMRA80A01H501U</CF>"
                               "<Cognome>ROSSI</Cognome><Nome>MARIO</Nome><LuogoNascita>ROMA</LuogoNascita><elenco-comuni>");
    for (int c = 0; c < Comuni; ++c) {
        d += QStringLiteral("<Comune codcom=\"H%1\" codcons=\"RM1\" codcons-dh=\"RM1\" pr-cons=\"RM\"><DescCom>COMUNE %1"
                            "</DescCom><SiglaProv>RM</SiglaProv><DescProv>ROMA</DescProv><elenco-immobili>")
                 .arg(c, 3, 10, QLatin1Char('0'));
        for (int i = 0; i < Immobili / Comuni; ++i) {
            const bool fabbricato = i % 2 == 0;
            d += QStringLiteral("<Immobile tipo-catasto=\"%1\"><Titolarita>Proprieta' per 1/2</Titolarita>"
                                "<Ubicazione sezione=\"A\">VIA ROMA %2</Ubicazione><Foglio>%3</Foglio><Mappale>%2</Mappale>"
                                "<Sub>%4</Sub><Partita>%2</Partita><Categoria codice=\"A/2\" descrizione=\"ABITAZIONE\">A/2"
                                "</Categoria><Classe>3</Classe><Consistenza um=\"vani\" valore=\"5\">5 vani</Consistenza>")
                     .arg(QChar(fabbricato ? u'F' : u'T'))
                     .arg(i)
                     .arg(c + 1)
                     .arg(i % 10);
            d += fabbricato ? QStringLiteral("<RenditaCatastale divisa=\"EUR\">1234.56</RenditaCatastale></Immobile>")
                            : QStringLiteral("<RenditaAgraria divisa=\"EUR\">30.20</RenditaAgraria>"
                                             "<RenditaDominicale divisa=\"EUR\">45.10</RenditaDominicale></Immobile>");
        }
        d += QStringLiteral("</elenco-immobili></Comune>");
    }
    return d + QStringLiteral("</elenco-comuni></Soggetto></Soggetti></Prodotto></RISPOSTA></TRANSAZIONE></WSRBS></R>");
}

constexpr int FabbricatiPropri = 200;
constexpr int FabbricatiTotali = 100000;
constexpr int FabbricatiPerAltri = 200;

struct TAmbiente : TAmbienteMotore {
    QString Fabbricati;
    std::unique_ptr<TElencoImmobili> Elenco;
};

// The taxpayer's buildings are the first 200 of the list: municipality H000 to H019, sheet 1 to
// 20, parcel and sub-unit as the list writes them; the other returns' buildings alike.
bool PopolaFabbricati(const QSqlDatabase& Db, const TAmbiente& a) {
    return Riempi(Db,
                  QStringLiteral("insert into ") + a.Fabbricati +
                      QStringLiteral(" (key1, key2, idfabbrica, codicecomu, sezione, foglio, numero, subalterno) "
                                     "values (?, ?, ?, ?, 'A', ?, ?, ?)"),
                  FabbricatiTotali, [](int r) {
                      const bool propria = r < FabbricatiPropri;
                      const int i = r % FabbricatiPropri; // the i-th building of the list, in document order
                      const int c = i / (Immobili / Comuni / 2);
                      const int n = (i % (Immobili / Comuni / 2)) * 2;
                      return QVariantList{propria ? CodFisc : QStringLiteral("CF%1").arg(r / FabbricatiPerAltri, 14, 10, QLatin1Char('0')),
                                          r % FabbricatiPerAltri + 1, QStringLiteral("FB%1").arg(r, 7, 10, QLatin1Char('0')),
                                          QStringLiteral("H%1").arg(c, 3, 10, QLatin1Char('0')), QString::number(c + 1),
                                          QString::number(n), QString::number(n % 10)};
                  });
}

QString Popola(TMotoreDB Motore, TAmbiente& a);

TAmbientiMotori<TAmbiente> Ambienti(QStringLiteral("elencoimmobili"), Popola, [](TAmbiente& a) {
    a.Elenco.reset();
    FreeResInfoList();
    DoneLocks();
});

QString Popola(TMotoreDB Motore, TAmbiente& a) {
    // The trace table takes the marks the import leaves for the return; the recompute reads the
    // return's compilation state from its first section.
    if (!AvviaModelloImmobili(Ambienti, Motore, a, CodFisc) || !UniDB->CreaTabella(495, {}, {}, false, true) ||
        !UniDB->CreaTabella(3, {}, {}, false, true) ||
        !CreaTabellaElencoImmobili() ||
        !AggiornaTabellaElencoImmobili(CodFisc, Documento(), QStringLiteral("20250715103000")))
        return QStringLiteral("elenco di prova non memorizzato");
    a.Fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati);
    if (QString Errore = Ambienti.ApriConnessioneDiretta(Motore, a); !Errore.isEmpty())
        return Errore;
    if (!PopolaFabbricati(QSqlDatabase::database(a.NomeConnessioneDiretta, false), a))
        return QStringLiteral("righe di prova non scritte");
    a.Elenco = GetElencoImmobili(CodFisc, ElencoFabbricati);
    return a.Elenco ? QString() : QStringLiteral("elenco non letto");
}

// The reference: the stored text read, then one pass collecting every element's text and every
// attribute of the properties' kind, as plain strings.
int LetturaDiretta() {
    const QString testo = GetFileXMLElencoImmobili(CodFisc);
    QXmlStreamReader r(testo);
    QStringList valori;
    valori.reserve(Immobili * 30);
    int immobili = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (r.name() == QLatin1String("Immobile") &&
                r.attributes().value(QLatin1String("tipo-catasto")) == QLatin1String("F"))
                ++immobili;
            for (const QXmlStreamAttribute& a : r.attributes())
                valori << a.value().toString();
            break;
        case QXmlStreamReader::Characters:
            if (!r.isWhitespace())
                valori << r.text().toString();
            break;
        default:
            break;
        }
    }
    benchmark::DoNotOptimize(valori);
    return immobili;
}

void ElencoImmobili(benchmark::State& Stato) {
    if (!Ambienti.Prepara(Stato))
        return;
    const bool programma = Stato.range(1) == 0;
    for (auto _ : Stato) {
        int righe = 0;
        if (programma) {
            const std::unique_ptr<TElencoImmobili> elenco = GetElencoImmobili(CodFisc, ElencoFabbricati);
            righe = elenco ? elenco->ListaImmobili->RecordCount() : 0;
        } else {
            righe = LetturaDiretta();
        }
        if (righe != Immobili / 2) {
            Stato.SkipWithError(("elenco non letto: " + std::to_string(righe) + " righe").c_str());
            break;
        }
    }
    Stato.SetLabel(std::string(Stato.range(0) == mdSQLite ? "SQLite" : "PostgreSQL") +
                   (programma ? " GetElencoImmobili" : " QXmlStreamReader"));
    Stato.SetItemsProcessed(Stato.iterations() * Immobili);
    UniDB = nullptr;
}

// The reference of the matching: the same statements on the plain connection, each prepared.
int CorrispondenzeDirette(const TAmbiente& a, const QString& Temporanea) {
    QSqlDatabase db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    const std::vector<TColonnaElenco>& colonne = ColonneElencoImmobili(ElencoFabbricati);
    QStringList definizioni, nomi, segnaposti;
    for (const TColonnaElenco& c : colonne) {
        nomi << QString::fromLatin1(c.Nome).toLower();
        definizioni << nomi.last() + QStringLiteral(" varchar(%1)").arg(c.Larghezza);
        segnaposti << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("create temporary table ") + Temporanea + QStringLiteral(" (") + definizioni.join(u',') +
                QStringLiteral(", riga_elenco integer)")))
        return -1;
    TDataSet* e = a.Elenco->ListaImmobili;
    db.transaction();
    q.prepare(QStringLiteral("insert into ") + Temporanea + QStringLiteral(" (") + nomi.join(u',') +
              QStringLiteral(", riga_elenco) values (") + segnaposti.join(u',') + QStringLiteral(", ?)"));
    for (int r = 1; r <= e->RecordCount(); ++r) {
        for (int i = 0; i < int(colonne.size()); ++i)
            q.bindValue(i, e->ValoreRiga(r, i));
        q.bindValue(int(colonne.size()), r);
        if (!q.exec())
            return -1;
    }
    db.commit();
    const QString da = QStringLiteral(" from ") + a.Fabbricati +
                       QStringLiteral(" b where b.key1 = ? and coalesce(b.codicecomu, '') = coalesce(a.codice_comune, '') "
                                      "and coalesce(b.sezione, '') = coalesce(a.ubicazione_sezione, '') and coalesce(b.foglio, '') = "
                                      "coalesce(a.foglio, '') and coalesce(b.numero, '') = coalesce(a.mappale, '') and "
                                      "coalesce(b.subalterno, '') = coalesce(a.sub, '')");
    QSqlQuery u(db);
    u.prepare(QStringLiteral("update ") + Temporanea + QStringLiteral(" as a set elemento_corrispondente = (select min(b.key2)") +
              da + QStringLiteral(") where exists (select 1") + da + u')');
    u.addBindValue(CodFisc);
    u.addBindValue(CodFisc);
    QSqlQuery n(db);
    n.prepare(QStringLiteral("update ") + Temporanea +
              QStringLiteral(" set elemento_corrispondente = ? where coalesce(elemento_corrispondente, '') = ''"));
    n.addBindValue(QStringLiteral("Nuovo"));
    QSqlQuery s(db);
    if (!u.exec() || !n.exec() ||
        !s.exec(QStringLiteral("select ") + nomi.join(u',') + QStringLiteral(" from ") + Temporanea +
                QStringLiteral(" order by riga_elenco")))
        return -1;
    int trovati = 0;
    while (s.next())
        trovati += s.value(0).toString() != QLatin1String("Nuovo");
    s.finish();
    q.exec(QStringLiteral("drop table ") + Temporanea);
    return trovati;
}

void Corrispondenze(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const bool programma = Stato.range(1) == 0;
    for (auto _ : Stato) {
        int trovati = 0;
        if (programma) {
            TUniQuery* q = CreaElencoImmobiliConElementoCorrispondente(CodFisc, a->Elenco->ListaImmobili, IdResFabbricati,
                                                                       ElencoFabbricati);
            for (q ? q->First() : void(); q && !q->Eof(); q->Next())
                trovati += q->Fields(0)->AsString() != QLatin1String("Nuovo");
            ChiudiQuery(q);
        } else {
            trovati = CorrispondenzeDirette(*a, QStringLiteral("tmp_corrispondenze"));
        }
        if (trovati != FabbricatiPropri) {
            Stato.SkipWithError(("corrispondenze: " + std::to_string(trovati)).c_str());
            break;
        }
    }
    Stato.SetLabel(std::string(Stato.range(0) == mdSQLite ? "SQLite" : "PostgreSQL") +
                   (programma ? " CreaElencoImmobiliConElementoCorrispondente" : " QSqlQuery"));
    UniDB = nullptr;
}

constexpr int Importati = 500;

// Leaves the taxpayer's buildings as the set-up wrote them: the import's additions removed.
// Through the program's session when Sessione, else on the plain connection: each run restores
// through the connection it then writes with, as a write by another connection makes SQLite drop
// the pages a connection keeps, and the run would read them again where the other does not.
bool RipristinaFabbricati(const TAmbiente& a, bool Sessione = false) {
    const QString Testo = QStringLiteral("delete from ") + a.Fabbricati + QStringLiteral(" where key1 = ? and key2 > ?");
    if (Sessione) {
        const TTestoSQL t{Testo, {CodFisc, FabbricatiPropri}};
        int Righe = 0;
        return UniDB->EseguiSQL(t, [&Testo] { return Testo; }, Righe, QString(), true);
    }
    QSqlQuery q(QSqlDatabase::database(a.NomeConnessioneDiretta, false));
    q.prepare(Testo);
    q.addBindValue(CodFisc);
    q.addBindValue(FabbricatiPropri);
    return q.exec();
}

// Notes when each message is asked for: the import asks its question just before it checks and
// writes the ticked rows, and says it is done just after.
class TRisponditoreCronometrato : public TRisponditoreScritto {
public:
    TRisponditoreCronometrato(QElapsedTimer& Orologio, std::vector<qint64>& Istanti)
        : FOrologio(Orologio), FIstanti(Istanti) {}
    TRispostaDialogo Dialogo(const TRichiestaDialogo& Richiesta) override {
        FIstanti.push_back(FOrologio.nsecsElapsed());
        return TRisponditoreScritto::Dialogo(Richiesta);
    }

private:
    QElapsedTimer& FOrologio;
    std::vector<qint64>& FIstanti;
};

// The program's import: the select window ticks the first Importati rows and confirms, the
// question is answered Risposta (100: yes). Istanti, when given, receives when each message came.
// True when the import says it wrote the rows (answered no: when it wrote nothing) and asked no
// message besides its question and, after the rows written, its closing one: an error report on
// the way would make the run measure less than the import's work.
bool ImportaProgramma(int Risposta = 100, std::vector<qint64>* Istanti = nullptr) {
    QElapsedTimer Orologio;
    Orologio.start();
    std::vector<qint64> Propri;
    if (!Istanti)
        Istanti = &Propri;
    auto Risponditore = std::make_unique<TRisponditoreCronometrato>(Orologio, *Istanti);
    Risponditore->AccodaFinestra([](QDialog& D) {
        auto& f = dynamic_cast<TFinestraSelect&>(D);
        QAbstractItemModel* m = f.Grid->model();
        for (int r = 0; r < Importati && r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        f.ButtonConferma->click();
        return f.result();
    });
    Risponditore->AccodaRisultato(Risposta);
    auto Precedente = ImpostaRisponditore(std::move(Risponditore));
    bool Aggiornato = false;
    const bool Ok = AggiungiFabbricatiDaElencoImmobili(CodFisc, 0, IdResFabbricati, Aggiornato);
    ImpostaRisponditore(std::move(Precedente));
    return Ok == (Risposta == 100) && Istanti->size() == (Ok ? 2u : 1u);
}

// The reference: the same values of the first Importati rows of the list written by one
// prepared update (the rows already there) and one prepared insert (the others, each with the
// identifier it gets), in one transaction on the plain connection.
bool ImportaDiretto(const TAmbiente& a) {
    QSqlDatabase Db = QSqlDatabase::database(a.NomeConnessioneDiretta, false);
    const QStringList Colonne{"codicecomu", "indirizzo", "sezione", "foglio", "numero", "subalterno", "categoriac",
                              "rendita", "renditair", "possesso", "possesso1_", "soggirpef", "soggici"};
    QStringList Set, Segnaposti;
    for (const QString& c : Colonne) {
        Set << c + QStringLiteral(" = ?");
        Segnaposti << QStringLiteral("?");
    }
    QSqlQuery Update(Db), Insert(Db);
    if (!Update.prepare(QStringLiteral("update ") + a.Fabbricati + QStringLiteral(" set ") + Set.join(u',') +
                        QStringLiteral(" where key1 = ? and key2 = ?")) ||
        !Insert.prepare(QStringLiteral("insert into ") + a.Fabbricati + QStringLiteral(" (key1, key2, idfabbrica, ") +
                        Colonne.join(u',') + QStringLiteral(") values (?, ?, ?, ") + Segnaposti.join(u',') + u')'))
        return false;
    TDataSet* e = a.Elenco->ListaImmobili;
    const auto Testo = [e](const char* Campo) { return e->FieldByName(QLatin1String(Campo))->AsString().trimmed(); };
    Db.transaction();
    int Nuovo = FabbricatiPropri;
    e->First();
    for (int r = 0; r < Importati && !e->Eof(); ++r, e->Next()) {
        const QString Rendita = Testo("Rendita_catastale").replace(u'.', u',');
        const QString Quota = QuotaDaTitolarita(Testo("titolarita"));
        const QVariantList Valori{Testo("Codice_comune"), Testo("Ubicazione"), Testo("Ubicazione_sezione"),
                                  Testo("Foglio"), Testo("Mappale"), Testo("Sub"),
                                  NormalizzaCategoriaCatastale(Testo("Categoria_codice")), QString(Rendita).replace(u',', u'.'),
                                  QString(Rendita).replace(u',', u'.'), QString(Quota).replace(u',', u'.'),
                                  QString(Quota).replace(u',', u'.'), QStringLiteral("X"), QStringLiteral("X")};
        QSqlQuery& q = r < FabbricatiPropri ? Update : Insert;
        int i = 0;
        if (&q == &Insert) {
            q.bindValue(i++, CodFisc);
            q.bindValue(i++, ++Nuovo);
            q.bindValue(i++, QStringLiteral("FB%1").arg(9000000 + Nuovo));
        }
        for (const QVariant& v : Valori)
            q.bindValue(i++, v);
        if (&q == &Update) {
            q.bindValue(i++, CodFisc);
            q.bindValue(i++, r + 1);
        }
        if (!q.exec())
            return false;
    }
    return Db.commit();
}

// Path 0: the program's import, the return not the current one (no recompute); 1: the reference;
// 2: the program's import of the current return, its buildings recomputed after the writes; 3:
// the program's import up to its question, answered no (the list read and matched, the window,
// nothing written): path 0 less path 3 is what the import's writes cost.
void Importazione(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const int Percorso = int(Stato.range(1));
    RegistraServiziRintraccioImmobili();
    RegistraServiziImu();
    PrgConf.CurrDich.CodFiscEsteso = Percorso == 2 ? CodFisc : QStringLiteral("ALTRO");
    for (auto _ : Stato) {
        Stato.PauseTiming();
        const bool Pronto = RipristinaFabbricati(*a);
        Stato.ResumeTiming();
        if (!Pronto || !(Percorso == 1 ? ImportaDiretto(*a) : ImportaProgramma(Percorso == 3 ? 101 : 100))) {
            Stato.SkipWithError("importazione non riuscita");
            break;
        }
    }
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    // The matching measured after this finds the taxpayer's own buildings only.
    RipristinaFabbricati(*a);
    Stato.SetLabel(std::string(Stato.range(0) == mdSQLite ? "SQLite" : "PostgreSQL") +
                   (Percorso == 1 ? " QSqlQuery" : Percorso == 2 ? " AggiungiFabbricati + ricalcolo" : " AggiungiFabbricati"));
    Stato.SetItemsProcessed(Stato.iterations() * Importati);
    UniDB = nullptr;
}

} // namespace

// The import's writing alone, on manual time: path 0 the program from its question answered to
// its closing message (the ticked rows checked, the table locked, the identifiers read, the rows
// written in one transaction, the marks), path 1 the reference's updates and inserts.
void ScritturaImportazione(benchmark::State& Stato) {
    TAmbiente* a = Ambienti.Prepara(Stato);
    if (!a)
        return;
    const bool Programma = Stato.range(1) == 0;
    RegistraServiziRintraccioImmobili();
    PrgConf.CurrDich.CodFiscEsteso = QStringLiteral("ALTRO");
    for (auto _ : Stato) {
        if (!RipristinaFabbricati(*a, Programma)) {
            Stato.SkipWithError("fabbricati non ripristinati");
            break;
        }
        std::vector<qint64> Istanti;
        QElapsedTimer Orologio;
        Orologio.start();
        const bool Ok = Programma ? ImportaProgramma(100, &Istanti) : ImportaDiretto(*a);
        const qint64 Durata = Orologio.nsecsElapsed();
        if (!Ok) {
            Stato.SkipWithError("importazione non riuscita");
            break;
        }
        Stato.SetIterationTime(double(Programma ? Istanti[1] - Istanti[0] : Durata) / 1e9);
    }
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    RipristinaFabbricati(*a);
    Stato.SetLabel(std::string(Stato.range(0) == mdSQLite ? "SQLite" : "PostgreSQL") +
                   (Programma ? " scrittura di AggiungiFabbricati" : " QSqlQuery"));
    Stato.SetItemsProcessed(Stato.iterations() * Importati);
    UniDB = nullptr;
}

BENCHMARK(ScritturaImportazione)->Apply(SuiMotoriConRiferimento)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Importazione)
    ->Apply([](benchmark::internal::Benchmark* b) { SuiMotori(b, {0, 1, 2, 3}); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Corrispondenze)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond);
BENCHMARK(ElencoImmobili)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
