#include "computation/LibTabelleImmobiliIrpef.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"

#include <QHash>
#include <algorithm>

namespace LocaliLibTabelleImmobiliIrpef {
namespace {

struct TTipoImmobili {
    int IdRes;
    const char* Identificativo;
    const char* Selezione;
    const char* Etichetta;
};

TTipoImmobili TipoImmobili(int Tipo) {
    if (Tipo == ttiTerreni)
        return {IdResTerreni, "idterreno", "soggirpef", "terreni"};
    if (Tipo == ttiFabbricatiSocieta)
        return {IdResFabbricati, "idfabbrica", "soggimpr", "fabbricati società"};
    return {IdResFabbricati, "idfabbrica", "soggirpef", "fabbricati"};
}

const QLatin1String CampoKey2Orig{"key2orig"};

// The return's rows of the table (alias q) that are selected.
QString Condizione(const TTipoImmobili& T) {
    return QStringLiteral("q.") + CampoKey1 + QStringLiteral(" = ") + Letterale(PrgConf.CurrDich.CodFiscEsteso) +
           QStringLiteral(" and q.") + QLatin1String(T.Selezione) + QStringLiteral(" = \"X\"");
}

// One statement copies the rows in order: each main row by its key2, then its continuation rows
// (those naming its identifier) by theirs; a continuation whose main row is not selected has no
// place. key2 becomes the position, key2orig keeps the stored element number. The return's rows
// are read once: a continuation finds its main row's key2 through a window over the rows of the
// same identifier (a join of the table with itself let the server read the return's rows again
// for each continuation row), and with two main rows of one identifier it follows the last, once.
QString TestoCopiaRighe(const QString& NomeTabella, const QString& Sorgente, const TTipoImmobili& T,
                        const TUniDB::TListaCampiDef& Campi) {
    QStringList colonne, valori;
    for (const TUniDB::TCampoDef& c : Campi) {
        colonne << c.Nome;
        if (c.Nome.compare(CampoKey2Orig, Qt::CaseInsensitive) == 0)
            valori << QStringLiteral("s.key2");
        else if (c.Nome.compare(CampoKey2, Qt::CaseInsensitive) == 0)
            valori << QStringLiteral("row_number() over (order by s.ordine_p, s.ordine_c, s.key2)");
        else
            valori << QStringLiteral("s.") + c.Nome;
    }
    const QString principale = QStringLiteral("coalesce(q.idcontinua, \"\") = \"\"");
    const QString gruppo = QStringLiteral("upper(case when ") + principale + QStringLiteral(" then q.") +
                           QLatin1String(T.Identificativo) + QStringLiteral(" else q.idcontinua end)");
    return QStringLiteral("insert into ") + NomeTabella + QStringLiteral(" (") + colonne.join(u',') +
           QStringLiteral(") select ") + valori.join(u',') + QStringLiteral(" from (select q.*, case when ") + principale +
           QStringLiteral(" then q.key2 else max(case when ") + principale + QStringLiteral(" then q.key2 end) over (partition by ") +
           gruppo + QStringLiteral(") end as ordine_p, case when ") + principale +
           QStringLiteral(" then 0 else 1 end as ordine_c from ") + Sorgente + QStringLiteral(" q where ") + Condizione(T) +
           QStringLiteral(") s where s.ordine_p is not null");
}

// The working tables made here on the session's connection, by name in lower case, with the
// columns they were made with. A later build of the same shape empties the table and fills it
// again instead of making it anew: on PostgreSQL making a temporary table writes a catalogue row
// per column and a domain check per text column, and every statement that names it is planned
// again; each return's computation builds two of them.
struct TTabellaFatta {
    const TUniConnection* Connessione = nullptr;
    TUniDB::TListaCampiDef Campi;
};

QHash<QString, TTabellaFatta>& TabelleFatte() {
    static QHash<QString, TTabellaFatta> Tabelle;
    return Tabelle;
}

bool StessiCampi(const TUniDB::TListaCampiDef& A, const TUniDB::TListaCampiDef& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const TUniDB::TCampoDef& a, const TUniDB::TCampoDef& b) {
        return a.Nome.compare(b.Nome, Qt::CaseInsensitive) == 0 && a.Tipo == b.Tipo && a.Size == b.Size;
    });
}

// NomeTabella empty and ready for Campi: the table made here before when it is still there on
// this connection with those columns, else made again. False after a report.
bool PreparaTabella(const QString& NomeTabella, const TUniDB::TListaCampiDef& Campi) {
    const QString chiave = NomeTabella.toLower();
    const auto fatta = TabelleFatte().constFind(chiave);
    if (fatta != TabelleFatte().constEnd() && fatta->Connessione == UniDB->Connessione() &&
        StessiCampi(fatta->Campi, Campi) && UniDB->EsisteTabella(NomeTabella, false))
        return UniDB->EliminaRighe(NomeTabella);
    TabelleFatte().remove(chiave);
    if (!UniDB->EliminaTabella(NomeTabella) || !CreaTabellaTemp(NomeTabella, Campi))
        return false;
    TabelleFatte().insert(chiave, {UniDB->Connessione(), Campi});
    return true;
}

} // namespace
} // namespace LocaliLibTabelleImmobiliIrpef

bool GeneraTabellaImmobiliIrpef(int Tipo, const QString& NomeTabella) {
    return GeneraTabellaImmobiliIrpefDa(Tipo, NomeTabella, {});
}

bool GeneraTabellaImmobiliIrpefDa(int Tipo, const QString& NomeTabella, const QString& Sorgente) {
    using namespace LocaliLibTabelleImmobiliIrpef;
    const TTipoImmobili tipo = TipoImmobili(Tipo);
    const QString indice = QString::fromLatin1(NomeFileResImmobili);
    bool nomeValido = false;
    try {
        if (!UniDB || !NomeIdentificatoreValido(NomeTabella) || !UniDB->IsTabellaTemporanea(NomeTabella))
            RaiseEccezione(QStringLiteral("Nome tabella temporanea non valido: ") + NomeTabella);
        nomeValido = true;
        const QString sorgente = Sorgente.isEmpty() ? GetNomeTabellaDaIdRes(tipo.IdRes, 0, indice) : Sorgente;
        if (sorgente.isEmpty())
            RaiseEccezione(QStringLiteral("Tabella non trovata: IdRes ") + QString::number(tipo.IdRes) +
                           QStringLiteral(" di ") + indice);
        TUniDB::TListaCampiDef campi = GetListaCampiTabella(sorgente);
        if (campi.isEmpty())
            RaiseEccezione(QStringLiteral("Struttura non leggibile: ") + sorgente);
        campi << TUniDB::TCampoDef{CampoKey2Orig, tcInteger, 0};
        if (PreparaTabella(NomeTabella, campi) && EseguiSQL(TestoCopiaRighe(NomeTabella, sorgente, tipo, campi)))
            return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("Generazione ") + QString::fromUtf8(tipo.Etichetta),
                                  {QStringLiteral("Nome tabella: ") + NomeTabella});
    }
    // A table half built, or left from an earlier build, is no working table: its readers must
    // find none.
    if (nomeValido) {
        TabelleFatte().remove(NomeTabella.toLower());
        UniDB->EliminaTabella(NomeTabella);
    }
    return false;
}

namespace LocaliLibTabelleImmobiliIrpef {
namespace {

// The property tables' names by IdRes, each looked up once per connection: a look-up reads the
// property archive's index and definitions from the database and parses them again, and every
// return's frontispiece asks for both.
struct TNomeImmobili {
    const TUniConnection* Connessione = nullptr;
    QString Nome;
};

QHash<int, TNomeImmobili>& NomiImmobili() {
    static QHash<int, TNomeImmobili> Nomi;
    return Nomi;
}

// Empty when the index names no table there.
QString NomeTabellaImmobili(int IdRes) {
    const auto n = NomiImmobili().constFind(IdRes);
    if (n != NomiImmobili().cend() && n->Connessione == UniDB->Connessione())
        return n->Nome;
    const QString nome = GetNomeTabellaDaIdRes(IdRes, 0, QString::fromLatin1(NomeFileResImmobili));
    if (!nome.isEmpty())
        NomiImmobili().insert(IdRes, {UniDB->Connessione(), nome});
    return nome;
}

} // namespace
} // namespace LocaliLibTabelleImmobiliIrpef

bool HaImmobiliIrpef(int Tipo) {
    using namespace LocaliLibTabelleImmobiliIrpef;
    const TTipoImmobili tipo = TipoImmobili(Tipo);
    try {
        // A name kept from an earlier look-up may name a table gone since: it is looked up again
        // once before the rows count as unreadable.
        for (int tentativo = 0; tentativo < 2; ++tentativo) {
            if (tentativo > 0)
                NomiImmobili().remove(tipo.IdRes);
            const QString sorgente = NomeTabellaImmobili(tipo.IdRes);
            if (sorgente.isEmpty())
                RaiseEccezione(QStringLiteral("Tabella non trovata: IdRes ") + QString::number(tipo.IdRes) +
                               QStringLiteral(" di ") + QString::fromLatin1(NomeFileResImmobili));
            const TQueryAperta q(EseguiQuery(QStringLiteral("select q.key1 from ") + sorgente + QStringLiteral(" q where ") +
                                                 Condizione(tipo) +
                                                 QStringLiteral(" and coalesce(q.idcontinua, \"\") = \"\""),
                                             false, {}, false));
            if (q)
                return !q->IsEmpty();
            if (tentativo > 0)
                RaiseEccezione(QStringLiteral("Tabella non leggibile: ") + sorgente);
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Ricerca ") + QString::fromUtf8(tipo.Etichetta));
    }
    return false;
}

namespace LocaliLibTabelleImmobiliIrpef {
namespace {

// The building rows whose places one statement writes: a statement per row cost a round trip
// each.
constexpr qsizetype ElementiPerRiferimento = 100;

constexpr const char* ColonneRiferimento[] = {"nordine", "nmodello", "nordine_cin", "nmodello_cin"};

// "update <table> set <column> = case key2 when '' then '' ... end, ... where key1 = '' and key2 in
// ('', ...)" for Elementi rows of the current return, each '' a bound value.
QString TestoRiferimentiAffitto(const QString& Fabbricati, int Elementi) {
    QString casi;
    for (int e = 0; e < Elementi; ++e)
        casi += QStringLiteral(" when '' then ''");
    QStringList assegnazioni;
    for (const char* c : ColonneRiferimento)
        assegnazioni << QLatin1String(c) + QStringLiteral(" = case key2") + casi + QStringLiteral(" end");
    return QStringLiteral("update ") + Fabbricati + QStringLiteral(" set ") + assegnazioni.join(QStringLiteral(", ")) +
           QStringLiteral(" where key1 = '' and key2 in (") + QStringList(Elementi, QStringLiteral("''")).join(u',') + u')';
}

// The values of TestoRiferimentiAffitto for those elements, each with its four places.
QVariantList ValoriRiferimentiAffitto(const QList<QVariant>& Elementi, const QHash<QString, QVariantList>& Posti) {
    QVariantList valori;
    for (int c = 0; c < int(std::size(ColonneRiferimento)); ++c)
        for (const QVariant& e : Elementi)
            valori << e << Posti.value(TestoValore(e)).value(c);
    valori << PrgConf.CurrDich.CodFiscEsteso;
    for (const QVariant& e : Elementi)
        valori << e;
    return valori;
}

} // namespace
} // namespace LocaliLibTabelleImmobiliIrpef

bool ScrivoRiferimentoAffitto(int RighePerModello) {
    using namespace LocaliLibTabelleImmobiliIrpef;
    const QString lavoro = QStringLiteral("#FabbricatiIrpef");
    try {
        if (RighePerModello < 1 || !GeneraTabellaImmobiliIrpef(ttiFabbricati, lavoro))
            return false;
        const QString fabbricati = GetNomeTabellaDaIdRes(IdResFabbricati, 0, QString::fromLatin1(NomeFileResImmobili));
        if (fabbricati.isEmpty() || !NomeIdentificatoreValido(fabbricati))
            return false;
        const TQueryAperta righe(EseguiQuery(
            SQLSelect({CampoKey2Orig, QStringLiteral("dataregist"), QStringLiteral("codcontratto"), QStringLiteral("contr30"),
                       QStringLiteral("codice_cin")}) +
                SQLFrom(lavoro) + SQLOrderBy({CampoKey2}),
            false, {}, false));
        if (!righe)
            RaiseEccezione(QStringLiteral("Tabella non leggibile: ") + lavoro);
        // Each building row's place, by its element: a later row of the same element wins, as a
        // later update of it would.
        QList<QVariant> elementi;
        QHash<QString, QVariantList> posti;
        const auto vuoto = [&](int i) { return TestoValore(righe->Fields(i)->Value()).trimmed().isEmpty(); };
        int pagina = 1, riga = 0;
        for (righe->First(); !righe->Eof(); righe->Next()) {
            if (++riga > RighePerModello) {
                riga = 1;
                ++pagina;
            }
            const QString r = QString::number(riga), p = QString::number(pagina);
            const bool contratto = !(vuoto(1) && vuoto(2) && vuoto(3));
            const bool cin = !vuoto(4);
            const QVariant elemento = righe->Fields(0)->Value();
            const QString chiave = TestoValore(elemento);
            if (!posti.contains(chiave))
                elementi << elemento;
            posti.insert(chiave, {contratto ? r : QString(), contratto ? p : QString(), cin ? r : QString(), cin ? p : QString()});
        }
        return UniDB->InTransazione([&] {
            for (qsizetype da = 0; da < elementi.size(); da += ElementiPerRiferimento)
                if (UniDB->EseguiSQLValori(
                        TestoRiferimentiAffitto(fabbricati, int(std::min(ElementiPerRiferimento, elementi.size() - da))),
                        ValoriRiferimentiAffitto(elementi.mid(da, ElementiPerRiferimento), posti),
                        QStringLiteral("ScrivoRiferimentoAffitto"), false) < 0)
                    RaiseEccezione(QStringLiteral("Riferimento non scritto: ") + fabbricati);
            return true;
        });
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("ScrivoRiferimentoAffitto"));
        return false;
    }
}

bool RicalcolaSeImmobiliVariati(const QString& CodiceFiscale) {
    const QString marca = CodiceFiscale + QStringLiteral("-IMMOBILI-2025.IMU");
    if (CodiceFiscale.isEmpty() || !EsisteTraceLog(marca))
        return true;
    // A recomputation that failed leaves the mark: the next visit tries again.
    return EseguiServizio(&TServiziProgramma::RicalcolaMascheraFabbricati) && CancellaTraceLog(marca);
}

bool VerificaVersioneGestioneImmobili() {
    return true;
}
