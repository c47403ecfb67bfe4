// The cadastral list of a stored property search, on each engine: GetElencoImmobili over a
// provider document of 2,000 properties (1,000 buildings and 1,000 lands, in 20 municipalities)
// stored for the taxpayer, next to one QXmlStreamReader pass over the same stored text that
// collects every value the list holds. Both read the stored text from the table first.
// PostgreSQL runs when ZOV_PG_HOST names a server.

#include "bench/BenchComune.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "documents/LibElencoImmobili.h"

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

QString Popola(TMotoreDB, TAmbienteMotore&) {
    if (!CreaTabellaElencoImmobili() ||
        !AggiornaTabellaElencoImmobili(CodFisc, Documento(), QStringLiteral("20250715103000")))
        return QStringLiteral("elenco di prova non memorizzato");
    return {};
}

TAmbientiMotori<> Ambienti(QStringLiteral("elencoimmobili"), Popola);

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

} // namespace

BENCHMARK(ElencoImmobili)->Apply(SuiMotoriConRiferimento)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return EseguiBenchmark(argc, argv, [] { Ambienti.Chiudi(); });
}
