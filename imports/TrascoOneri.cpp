#include "imports/TrascoOneri.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/Trasco.h"
#include "platform/Ambiente.h"
#include "sections/QuadroFamiliari.h"
#include "shell/LibOperazioni.h"
#include "taxpayers/LibBatchForm.h"
#include "taxpayers/LibStatoCompilazione.h"

#include <QHash>
#include <functional>

namespace {

constexpr int IdResRPIIIA = 71;
constexpr int IdResFamiliariTrasco = 72;
constexpr int IdResRPIV = 74;

// ---------------------------------------------------------------------------------------------
// Last year's rows copied into this year's table

// One row of last year's table, read by column name; a column it lacks reads as null.
class TRigaVecchia {
public:
    explicit TRigaVecchia(TDataSet* DataSet) : FDataSet(DataSet) {
        for (int i = 0; i < DataSet->FieldCount(); ++i)
            FIndici.insert(DataSet->Fields(i)->FieldName().toLower(), i);
    }
    QVariant Valore(const QString& Nome) const {
        const auto i = FIndici.constFind(Nome);
        return i == FIndici.constEnd() ? QVariant() : FDataSet->Fields(*i)->Value();
    }
    QString Testo(const QString& Nome) const { return TestoValore(Valore(Nome)).trimmed(); }
    // A counter kept as text: 0 when empty or not a number.
    int Intero(const QString& Nome) const { return Testo(Nome).toInt(); }
    double Importo(const QString& Nome) const {
        bool ok = false;
        const double d = Testo(Nome).replace(u',', u'.').toDouble(&ok);
        return ok ? d : 0;
    }

private:
    TDataSet* FDataSet;
    QHash<QString, int> FIndici;
};

// The new row's values by column name; a column this year's table lacks is left out.
using TRigaNuova = QList<std::pair<QString, QVariant>>;
// Fills the new row from last year's; false drops the row.
using TComponiRiga = std::function<bool(const TRigaVecchia&, TRigaNuova&)>;

const TCampoDef* Colonna(const TListaCampiDef& Campi, const QString& Nome) {
    for (const TCampoDef& c : Campi)
        if (c.Nome.compare(Nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The highest key2 of each return of the table (by key1 in upper case); none without key2.
QHash<QString, int> UltimiElementi(const QString& Tabella, const TListaCampiDef& Campi) {
    QHash<QString, int> ultimi;
    if (!Colonna(Campi, CampoKey2))
        return ultimi;
    const TQueryAperta q(EseguiQuery(QStringLiteral("select key1, max(key2) from ") + Tabella + QStringLiteral(" group by key1"),
                                     false, {}, false));
    if (!q)
        RaiseEccezione(QStringLiteral("Tabella non leggibile: ") + Tabella);
    for (q->First(); !q->Eof(); q->Next())
        ultimi.insert(q->Fields(0)->AsString().toUpper(), q->Fields(1)->AsInteger());
    // Not empty, so that a table without rows still offsets by 0.
    ultimi.insert(QString(), 0);
    return ultimi;
}

// The rows of a copy sent a batch at a time: consecutive rows of the same columns go in one insert
// of many rows, since a statement per row was most of the copy's time (on PostgreSQL a round trip
// each). Each row keeps its own columns, so that the others get their defaults as before.
class TInserimentoARighe {
public:
    TInserimentoARighe(TUniConnection* Connessione, QString Tabella)
        : FConnessione(Connessione), FTabella(std::move(Tabella)) {}
    void Aggiungi(const QStringList& Colonne, QVariantList& Valori) {
        if (FRighe > 0 && (Colonne != FColonne || FRighe >= RighePerIstruzione ||
                           FValori.size() + Valori.size() > ValoriPerIstruzione))
            Invia();
        if (FRighe == 0)
            FColonne = Colonne;
        FValori += std::move(Valori);
        ++FRighe;
    }
    void Invia() {
        if (FRighe == 0)
            return;
        QStringList Segnaposto(FColonne.size(), QStringLiteral("?"));
        const QString Riga = u'(' + Segnaposto.join(u',') + u')';
        TTestoSQL Insert;
        Insert.Testo = QStringLiteral("insert into ") + FTabella + QStringLiteral(" (") + FColonne.join(u',') +
                       QStringLiteral(") values ") + QStringList(FRighe, Riga).join(u',');
        Insert.Parametri = std::move(FValori);
        FValori.clear();
        FRighe = 0;
        FConnessione->EseguiPreparato(Insert);
    }

private:
    // Well within both engines' limits on a statement's parameters.
    static constexpr int RighePerIstruzione = 100;
    static constexpr qsizetype ValoriPerIstruzione = 5000;
    TUniConnection* FConnessione;
    QString FTabella;
    QStringList FColonne;
    QVariantList FValori;
    int FRighe = 0;
};

// Appends a new row of NomeTabellaNew for each row of NomeTabellaOld that Componi keeps, every
// value typed to its column. Raises on the first row the table cannot take.
bool CopiaRighe(const QString& Archivio, int IdRes, const TComponiRiga& Componi) {
    const QString vecchia = GetNomeTabellaDaIdRes(IdRes, 0, Archivio);
    const QString nuova = GetNomeTabellaDaIdRes(IdRes);
    if (vecchia.isEmpty() || nuova.isEmpty() || !NomeIdentificatoreValido(vecchia) || !NomeIdentificatoreValido(nuova) ||
        !UniDB->EsisteTabella(vecchia, false))
        return false;
    const TQueryAperta righe(EseguiQuery(SQLSelect({}) + SQLFrom(vecchia), false, {}, false));
    if (!righe)
        RaiseEccezione(QStringLiteral("Tabella dell'anno precedente non leggibile: ") + vecchia);
    if (righe->IsEmpty())
        return false;
    const TListaCampiDef campi = GetListaCampiTabella(nuova);
    if (campi.isEmpty())
        RaiseEccezione(QStringLiteral("Struttura non leggibile: ") + nuova);
    const TRigaVecchia riga(righe.get());
    const QHash<QString, int> ultimi = UltimiElementi(nuova, campi);
    // The new table's columns by name in lower case, as the rows name them: looked up for every
    // value of every row.
    QHash<QString, const TCampoDef*> perNome;
    for (const TCampoDef& c : campi)
        perNome.insert(c.Nome.toLower(), &c);
    const auto colonnaDi = [&](const QString& nome) {
        const TCampoDef* c = perNome.value(nome);
        return c ? c : perNome.value(nome.toLower());
    };
    TInserimentoARighe inserimento(UniDB->Connessione(), nuova);
    int n = 0;
    for (righe->First(); !righe->Eof(); righe->Next()) {
        ++n;
        AggiornaFormAttesa(2, TestoValore(righe->Fields(0)->Value()));
        TRigaNuova valori;
        if (!Componi(riga, valori))
            continue;
        // After the return's rows already there: the re-pack below keeps that order.
        for (auto& [nome, valore] : valori)
            if (nome == CampoKey2 && !ultimi.isEmpty())
                valore = ultimi.value(riga.Testo(CampoKey1).toUpper()) + riga.Intero(CampoKey2);
        QStringList colonne;
        QVariantList parametri;
        for (const auto& [nome, valore] : valori) {
            const TCampoDef* colonna = colonnaDi(nome);
            if (!colonna)
                continue;
            QVariant scritto;
            QString errore;
            if (!ValorePerColonna(valore, *colonna, scritto, errore))
                RaiseEccezione(QStringLiteral("Tabella %1, riga %2 (key1 \"%3\"), colonna %4: %5")
                                   .arg(nuova)
                                   .arg(n)
                                   .arg(riga.Testo(CampoKey1).left(40), nome, errore));
            colonne << colonna->Nome;
            parametri << scritto;
        }
        inserimento.Aggiungi(colonne, parametri);
    }
    inserimento.Invia();
    RicompattaElementiTabella(IdRes);
    return true;
}

void Copia(const TRigaVecchia& Riga, TRigaNuova& Nuova, const QStringList& Colonne) {
    for (const QString& c : Colonne)
        Nuova.append({c, Riga.Valore(c)});
}

// The trace columns of a row taken over: to be reviewed, with last year's change and user.
void Traccia(const TRigaVecchia& Riga, TRigaNuova& Nuova) {
    Copia(Riga, Nuova, {QStringLiteral("ultmoddate"), QStringLiteral("username")});
    Nuova.append({QStringLiteral("newstatus"), QStringLiteral("R")});
}

// ---------------------------------------------------------------------------------------------
// Family members

QString Membro(int n, const char* Colonna) {
    return QStringLiteral("gd00") + QString::number(n) + QLatin1String(Colonna);
}

// The months over 21 of a member in the new year, never more than the months it was a member.
QString MesiOltre21(const TRigaVecchia& Riga, int n) {
    QString mesi = CalcolaMesiOltre21Anni(Riga.Testo(Membro(n, "004")));
    const QString aCarico = Riga.Testo(Membro(n, "005"));
    if (!aCarico.isEmpty() && aCarico.toInt() < mesi.toInt())
        mesi = aCarico;
    return mesi == u"0" ? QString() : mesi;
}

bool ComponiFamiliare(const TRigaVecchia& Riga, TRigaNuova& Nuova) {
    Copia(Riga, Nuova, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("gd001001"),
                        QStringLiteral("gd001004"), QStringLiteral("gd001005")});
    for (int n = 2; n <= 5; ++n) {
        Copia(Riga, Nuova, {Membro(n, "001"), Membro(n, "004"), Membro(n, "005")});
        Nuova.append({Membro(n, "010"), MesiOltre21(Riga, n)});
        Copia(Riga, Nuova, {Membro(n, "a07"), Membro(n, "b07"), Membro(n, "008")});
    }
    Copia(Riga, Nuova, {QStringLiteral("nfigli"), QStringLiteral("nfigliaff")});
    Traccia(Riga, Nuova);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Instalments

// A group of columns taken over when its condition holds on last year's row: an instalment
// counter between 1 and 9 (written one further on), any of some columns not empty, or an amount
// above 0. The columns of a group whose condition fails stay empty.
struct TGruppoRate {
    const char* Rata = nullptr;
    QStringList NonVuote;
    const char* Importo = nullptr;
    QStringList Colonne;

    bool Vale(const TRigaVecchia& Riga) const {
        if (Rata) {
            const int n = Riga.Intero(QLatin1String(Rata));
            return n > 0 && n < 10;
        }
        if (Importo)
            return Riga.Importo(QLatin1String(Importo)) > 0;
        for (const QString& c : NonVuote)
            if (!Riga.Testo(c).isEmpty())
                return true;
        return false;
    }
    void Scrivi(const TRigaVecchia& Riga, TRigaNuova& Nuova) const {
        Copia(Riga, Nuova, Colonne);
        if (Rata)
            Nuova.append({QLatin1String(Rata), QString::number(Riga.Intero(QLatin1String(Rata)) + 1)});
    }
};

QStringList Nomi(std::initializer_list<const char*> Nomi) {
    QStringList l;
    for (const char* n : Nomi)
        l << QString::fromLatin1(n);
    return l;
}

const QList<TGruppoRate>& GruppiPatrimonioEdilizio() {
    static const QList<TGruppoRate> Gruppi = {
        {"rata10", {}, nullptr,
         Nomi({"anno", "periodo06", "cf", "istruzioni", "rateizzato_ap", "maggsisma", "detraz110", "importo_sost",
               "importo", "spetta60", "spetta50", "spetta65", "spetta70", "spetta75", "spetta80", "spetta85",
               "spetta_verde", "spetta90", "spetta110"})},
        // The other expenses, both groups as they stand (each with its code and options).
        {nullptr, Nomi({"pcc_cod", "pcc_cod2", "pcc_cf"}), nullptr,
         Nomi({"pcc_cod", "pcc_anno1", "pcc_spesa1", "pcc_perc1", "pcc_nrata1", "pcc_opz1", "pcc_rata1", "pcc_cf",
               "pcc_cod2", "pcc_anno2", "pcc_spesa2", "pcc_perc2", "pcc_nrata2", "pcc_opz2", "pcc_rata2"})},
        {"arr_nrata", {}, nullptr, Nomi({"arr_anno", "arr_sostenuto", "arr_spesa", "arr_rata"})},
        {nullptr, {}, "giov_spesa", Nomi({"giov_cas", "giov_sostenuto", "giov_spesa", "giov_rata"})},
        {"iva_nrata", {}, nullptr, Nomi({"iva_anno", "iva_sostenuto", "iva_rata"})},
    };
    return Gruppi;
}

bool ComponiPatrimonioEdilizio(const TRigaVecchia& Riga, TRigaNuova& Nuova) {
    bool presa = false;
    Copia(Riga, Nuova, {QStringLiteral("key1"), QStringLiteral("key2")});
    for (const TGruppoRate& g : GruppiPatrimonioEdilizio())
        if (g.Vale(Riga)) {
            g.Scrivi(Riga, Nuova);
            presa = true;
        }
    Copia(Riga, Nuova, Nomi({"rata_50", "rata_110", "rata_90", "note"}));
    Nuova.append({QStringLiteral("rata_70"), QVariant()});
    Traccia(Riga, Nuova);
    return presa;
}

bool ComponiEnergia(const TRigaVecchia& Riga, TRigaNuova& Nuova) {
    static const TGruppoRate Rate = {
        "numerorata", {}, nullptr,
        Nomi({"key1", "key2", "intervento", "anno", "casi", "annoridet", "rideterm", "detraz110", "maggsisma",
              "imp_sostenuto", "imp_spesa", "imp_rata_50", "imp_rata", "imp_rata_2", "imp_rata_3", "imp_rata_4",
              "imp_rata_80", "imp_rata_85", "imp_rata_90", "imp_rata_110", "imp_rata_60", "note"})};
    if (!Rate.Vale(Riga))
        return false;
    Rate.Scrivi(Riga, Nuova);
    Nuova.append({QStringLiteral("opzione"), QString()});
    Traccia(Riga, Nuova);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Once per database

// The archive last year's data come from; empty when neither is stored.
QString ArchivioAnnoPrecedente() {
    for (const char* a : {"ZOV-2024.INF", "730-2024.INF"})
        if (EsisteFileTabella(QLatin1String(a)))
            return QLatin1String(a);
    return {};
}

struct TLockOperazione {
    explicit TLockOperazione(const QString& Nome) : FNome(Nome) {}
    ~TLockOperazione() { EndLockOperazione(FNome); }
    TLockOperazione(const TLockOperazione&) = delete;
    TLockOperazione& operator=(const TLockOperazione&) = delete;
    QString FNome;
};

struct TAttesa {
    explicit TAttesa(const QString& Testo) { MostraFormAttesa(Testo); }
    ~TAttesa() { ChiudiFormAttesa(); }
    TAttesa(const TAttesa&) = delete;
    TAttesa& operator=(const TAttesa&) = delete;
};

// Runs the copy of table IdRes once per database: the mark is checked, then checked again under
// the lock of its name, and written in the copy's own transaction.
bool UnaVolta(const QString& Marca, const QString& Funzione, const QString& TestoAttesa, int IdRes,
              bool (*Copia)(const QString&, int)) {
    try {
        if (EsisteTraceLog(Marca))
            return true;
        const QString archivio = ArchivioAnnoPrecedente();
        if (archivio.isEmpty())
            return true;
        if (!StartLockOperazione(Marca, QStringLiteral("Recupero dati dell'anno precedente"), true))
            return false;
        const TLockOperazione lock(Marca);
        if (EsisteTraceLog(Marca))
            return true;
        const TAttesa attesa(TestoAttesa);
        const bool copiato = UniDB->InTransazione([&] {
            Copia(archivio, IdRes);
            return ScriviTraceLog(Marca, PrgConf.AppInfo.UserName + u' ' + FormatoDataOra(Adesso()));
        });
        if (copiato)
            RicostuisciStatusCompletoByIdFile(IdRes);
        return copiato;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(Funzione, {});
        return false;
    }
}

} // namespace

bool TrascoFamiliari(const QString& Archivio, int IdRes) {
    return CopiaRighe(Archivio, IdRes, ComponiFamiliare);
}

bool TrascoOneriPatrimonioEdilizio(const QString& Archivio, int IdRes) {
    return CopiaRighe(Archivio, IdRes, ComponiPatrimonioEdilizio);
}

bool TrascoOneriEnergia55(const QString& Archivio, int IdRes) {
    return CopiaRighe(Archivio, IdRes, ComponiEnergia);
}

void RicompattaElementiTabella(int IdRes) {
    const QString tabella = GetNomeTabellaDaIdRes(IdRes);
    if (tabella.isEmpty() || !RicompattaElementiTutti(tabella))
        RaiseEccezione(QStringLiteral("Elementi non ricompattati: ") + tabella);
}

bool TrascoFamiliariAnnoPrecedente() {
    return UnaVolta(QStringLiteral("fromfam25"), QStringLiteral("TrascoFamiliari"), QStringLiteral("Recupero Familiari"),
                    IdResFamiliariTrasco, TrascoFamiliari);
}

bool TrascoOneriAnnoPrecedente() {
    const bool familiari = TrascoFamiliariAnnoPrecedente();
    const bool edilizio = UnaVolta(QStringLiteral("fromedi25"), QStringLiteral("TrascoOneriPatrimonioEdilizio"), {},
                                   IdResRPIIIA, TrascoOneriPatrimonioEdilizio);
    const bool energia = UnaVolta(QStringLiteral("fromene25"), QStringLiteral("TrascoOneriEnergia55"), {}, IdResRPIV,
                                  TrascoOneriEnergia55);
    return familiari && edilizio && energia;
}

// ---------------------------------------------------------------------------------------------
// Instalment numbers from the years

QString RataDaAnno(const QString& Anno) {
    bool ok = false;
    const int anno = Anno.trimmed().toInt(&ok);
    if (!ok || anno < 2015 || anno > 2024)
        return {};
    return QString::number(2025 - anno);
}

namespace {

const QString NomeTabellaRata = QStringLiteral("#RataRP");

// The rows of RP III-A with a year and no instalment number.
QString SenzaRata() {
    return QStringLiteral("coalesce(anno, \"\") <> \"\" and coalesce(rata10, \"\") = \"\"");
}

// Drops the offered list however the command ends.
struct TTabellaRata {
    ~TTabellaRata() { UniDB->EliminaTabella(NomeTabellaRata); }
};

} // namespace

int RideterminaRataRPIIIAElemento(const QString& Key, bool, bool) {
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdResRPIIIA);
        if (tabella.isEmpty())
            return 0;
        const TQueryAperta righe(EseguiQuery(SQLSelect({CampoKey2, QStringLiteral("anno")}) + SQLFrom(tabella) +
                                                 SQLWhere(SQLConfrontoStr(CampoKey1, 0, Key)) + SQLAnd(SenzaRata()) +
                                                 SQLOrderBy({CampoKey2}),
                                             false, {}, false));
        if (!righe)
            RaiseEccezione(QStringLiteral("Tabella non leggibile: ") + tabella);
        UniDB->InTransazione([&] {
            for (righe->First(); !righe->Eof(); righe->Next()) {
                const QString rata = RataDaAnno(TestoValore(righe->Fields(1)->Value()));
                if (rata.isEmpty())
                    continue;
                if (UniDB->EseguiSQLValori(QStringLiteral("update ") + tabella +
                                               QStringLiteral(" set rata10 = '' where key1 = '' and key2 = ''"),
                                           {rata, Key, righe->Fields(0)->Value()}, QStringLiteral("RideterminaRataRPIIIA"),
                                           false) < 0)
                    RaiseEccezione(QStringLiteral("Rata non scritta: ") + Key);
            }
            return true;
        });
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RideterminaRataRPIIIA"), {QStringLiteral("Chiave: ") + Key});
    }
    return 0;
}

bool RideterminaRataRPIIIA() {
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdResRPIIIA);
        const QString anagrafica = GetNomeTabellaDaIdRes(0);
        const TTabellaRata pulizia;
        if (tabella.isEmpty() || !UniDB->EsisteTabella(tabella, false)) {
            ViewMessaggioStr(QStringLiteral("Non sono stati trovati contribuenti"), {}, mtInformation);
            return true;
        }
        const TQueryAperta chiavi(EseguiQuery(QStringLiteral("select distinct key1 ") + SQLFrom(tabella) +
                                                  SQLWhere(SenzaRata()) + SQLOrderBy({CampoKey1}),
                                              false, {}, false));
        if (!chiavi)
            RaiseEccezione(QStringLiteral("Tabella non leggibile: ") + tabella);
        if (chiavi->IsEmpty()) {
            ViewMessaggioStr(QStringLiteral("Non sono stati trovati contribuenti"), {}, mtInformation);
            return true;
        }
        // The names are the person's, found by the real code of each return.
        QHash<QString, std::pair<QString, QString>> nomi;
        if (!anagrafica.isEmpty() && UniDB->EsisteTabella(anagrafica, false)) {
            const TQueryAperta a(EseguiQuery(SQLSelect({CampoKey1, QStringLiteral("cogn_rag_s"), QStringLiteral("nome")}) +
                                                 SQLFrom(anagrafica),
                                             false, {}, false));
            if (!a)
                RaiseEccezione(QStringLiteral("Tabella non leggibile: ") + anagrafica);
            for (a->First(); !a->Eof(); a->Next())
                nomi.insert(a->Fields(0)->AsString().toUpper(), {a->Fields(1)->AsString(), a->Fields(2)->AsString()});
        }
        UniDB->EliminaTabella(NomeTabellaRata);
        if (!CreaTabellaTemp(NomeTabellaRata, {{CampoKey1, tcText, 20},
                                               {QStringLiteral("cogn_rag_s"), tcText, 60},
                                               {QStringLiteral("nome"), tcText, 60}}))
            return false;
        for (chiavi->First(); !chiavi->Eof(); chiavi->Next()) {
            const QString key1 = chiavi->Fields(0)->AsString();
            const auto nome = nomi.value(key1.section(u'_', 0, 0).toUpper());
            if (!InsertValoreCampo(NomeTabellaRata, {CampoKey1, QStringLiteral("cogn_rag_s"), QStringLiteral("nome")},
                                   {key1, nome.first, nome.second}))
                return false;
        }
        return ViewBatchForm(RideterminaRataRPIIIAElemento, true, {}, NomeTabellaRata, CampoKey1, false,
                             QStringLiteral("Selezione"), {}, false, true, true);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RideterminaRataRPIIIA"), {});
        return false;
    }
}
