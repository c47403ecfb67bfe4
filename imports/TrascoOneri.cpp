#include "imports/TrascoOneri.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBValoriFuoriTipo.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/Trasco.h"
#include "platform/Ambiente.h"
#include "program/Y317Prg.h"
#include "sections/QuadroFamiliari.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibBatchForm.h"
#include "taxpayers/LibStatoCompilazione.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <optional>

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
// The same copy as one statement

// Last year's rows appended by one insert-select, the conditions and the instalment counters worked
// out by the engine: reading every row into the program and sending it back was most of the
// take-over's time. It stands in for the row-by-row copy only where it writes the very same rows:
// this year's table still empty (so that no row is numbered after others), every column copied
// between columns of the same kind, and no value of last year that the row-by-row copy would read,
// convert or refuse otherwise (looked for by one query first). Anywhere else the copy goes row by
// row, with its own messages.
class TCopiaInsieme {
public:
    // The condition of a column last year's table lacks: its group is never taken.
    static QString Mai() { return QStringLiteral("1 = 0"); }

    TCopiaInsieme(const TListaCampiDef& Vecchie, const TListaCampiDef& Nuove, bool ConDefault)
        : FVecchie(Vecchie), FNuove(Nuove), FConDefault(ConDefault) {}

    // The column copied as it stands when Condizione (empty: always) holds; when it does not, the
    // column is left to its default, as a row that leaves it out. False when it cannot be copied so.
    bool Copia(const QString& Nome, const QString& Condizione = {}) {
        const TCampoDef* nuova = Colonna(FNuove, Nome);
        if (!nuova)
            return true;
        const TCampoDef* vecchia = Colonna(FVecchie, Nome);
        const QString v = vecchia ? QStringLiteral("v.") + vecchia->Nome : QString();
        QString valore;
        if (!vecchia) {
            valore = QStringLiteral("null");
        } else if (Testuale(*vecchia) && Testuale(*nuova)) {
            // An empty text is written as null.
            valore = QStringLiteral("nullif(") + v + QStringLiteral(", '')");
            if (nuova->Tipo == tcText && nuova->Size > 0)
                FControlli << QStringLiteral("length(%1) > %2").arg(v).arg(nuova->Size);
        } else if (vecchia->Tipo == nuova->Tipo && ColonnaNumerica(nuova->Tipo)) {
            valore = v;
            ControllaNumero(v, *nuova);
        } else {
            return false;
        }
        return Aggiungi(*nuova, Se(Condizione, valore, *nuova));
    }
    // The element number: last year's, 0 when it has none.
    bool Elemento() {
        const TCampoDef* nuova = Colonna(FNuove, CampoKey2);
        if (!nuova)
            return true;
        const TCampoDef* vecchia = Colonna(FVecchie, CampoKey2);
        if (!vecchia)
            return Aggiungi(*nuova, QStringLiteral("0"));
        if (vecchia->Tipo != tcInteger || nuova->Tipo != tcInteger)
            return false;
        if (const QString NonIntero = CondizioneNonIntero(QStringLiteral("v.") + vecchia->Nome); !NonIntero.isEmpty())
            FControlli << NonIntero;
        return Aggiungi(*nuova, QStringLiteral("coalesce(v.%1, 0)").arg(vecchia->Nome));
    }
    // The column written null.
    bool Vuota(const QString& Nome) {
        const TCampoDef* nuova = Colonna(FNuove, Nome);
        return !nuova || Aggiungi(*nuova, QStringLiteral("null"));
    }
    // The column written as Testo.
    bool Testo(const QString& Nome, QLatin1String Testo) {
        const TCampoDef* nuova = Colonna(FNuove, Nome);
        if (!nuova)
            return true;
        if (!Testuale(*nuova) || (nuova->Tipo == tcText && nuova->Size > 0 && Testo.size() > nuova->Size))
            return false;
        return Aggiungi(*nuova, u'\'' + Testo + u'\'');
    }
    // An instalment counter kept as text between 1 and 9 (a text of at most two digits; anything
    // else is left to the row-by-row copy); none when the column is not a text.
    std::optional<QString> RataValida(const QString& Nome) {
        const TCampoDef* vecchia = Colonna(FVecchie, Nome);
        if (!vecchia)
            return Mai();
        if (!Testuale(*vecchia))
            return std::nullopt;
        const QString v = QStringLiteral("v.") + vecchia->Nome;
        FControlli << QStringLiteral("ltrim(%1, '0123456789') <> '' or length(%1) > 2").arg(v);
        return v + QStringLiteral(" in ('1', '2', '3', '4', '5', '6', '7', '8', '9', '01', '02', '03', '04', '05', "
                                  "'06', '07', '08', '09')");
    }
    // The counter one further on, written when Condizione holds.
    bool RataSeguente(const QString& Nome, const QString& Condizione) {
        const TCampoDef* nuova = Colonna(FNuove, Nome);
        if (!nuova)
            return true;
        const TCampoDef* vecchia = Colonna(FVecchie, Nome);
        if (!vecchia)
            // Its condition never holds: the column keeps its default.
            return Aggiungi(*nuova, Se(Condizione, QStringLiteral("null"), *nuova));
        if (!Testuale(*nuova) || (nuova->Tipo == tcText && nuova->Size == 1))
            return false;
        return Aggiungi(*nuova, Se(Condizione, QStringLiteral("cast(cast(v.%1 as integer) + 1 as varchar(2))").arg(vecchia->Nome),
                                   *nuova));
    }
    // An amount above 0; none when the column is not a number.
    std::optional<QString> ImportoPositivo(const QString& Nome) {
        const TCampoDef* vecchia = Colonna(FVecchie, Nome);
        if (!vecchia)
            return Mai();
        if (!ColonnaNumerica(vecchia->Tipo))
            return std::nullopt;
        ControllaNumero(QStringLiteral("v.") + vecchia->Nome, *vecchia);
        return QStringLiteral("v.%1 > 0").arg(vecchia->Nome);
    }
    // Any of the columns not empty; none when one is neither a text nor a number.
    std::optional<QString> NonVuote(const QStringList& Nomi) {
        QStringList condizioni;
        for (const QString& nome : Nomi) {
            const TCampoDef* vecchia = Colonna(FVecchie, nome);
            if (!vecchia)
                continue;
            const QString v = QStringLiteral("v.") + vecchia->Nome;
            if (Testuale(*vecchia)) {
                // The engine trims spaces only: a text of other blanks is left to the row-by-row copy.
                FControlli << QStringLiteral("trim(%1) <> '' and ltrim(%1, ?) = ''").arg(v);
                FParametriControlli << Spazi();
                condizioni << QStringLiteral("trim(%1) <> ''").arg(v);
            } else if (ColonnaNumerica(vecchia->Tipo)) {
                condizioni << v + QStringLiteral(" is not null");
            } else {
                return std::nullopt;
            }
        }
        return condizioni.isEmpty() ? Mai() : u'(' + condizioni.join(QStringLiteral(" or ")) + u')';
    }

    // The statement that appends the rows of Vecchia for which Filtro holds.
    TTestoSQL Insert(const QString& Vecchia, const QString& Nuova, const QString& Filtro) const {
        return {QStringLiteral("insert into ") + Nuova + QStringLiteral(" (") + FColonne.join(QStringLiteral(", ")) +
                    QStringLiteral(") select ") + FValori.join(QStringLiteral(", ")) + QStringLiteral(" from ") + Vecchia +
                    QStringLiteral(" v where ") + Filtro,
                {}};
    }
    // The query that finds a row the statement would write otherwise than the row-by-row copy; none
    // when there is nothing to look for.
    std::optional<TTestoSQL> Controllo(const QString& Vecchia) const {
        if (FControlli.isEmpty())
            return std::nullopt;
        return TTestoSQL{QStringLiteral("select 1 from ") + Vecchia + QStringLiteral(" v where (") +
                             FControlli.join(QStringLiteral(") or (")) + QStringLiteral(") limit 1"),
                         FParametriControlli};
    }

private:
    static bool Testuale(const TCampoDef& c) { return c.Tipo == tcText || c.Tipo == tcMemo; }
    static bool ColonnaNumerica(TTipoCampo Tipo) {
        return Tipo == tcFloat || Tipo == tcInteger || Tipo == tcPercent || Tipo == tcExtended;
    }
    // What QString::trimmed takes for blank, besides the space.
    static QString Spazi() {
        return QStringLiteral(" \t\n\v\f\r\u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
                              "\u2009\u200a\u2028\u2029\u202f\u205f\u3000");
    }
    // A value the column keeps although it is not of its kind (a text, more digits than the
    // column's) would be converted or refused row by row.
    void ControllaNumero(const QString& v, const TCampoDef& Colonna) {
        FControlli << CondizioniNumeroFuoriTipo(v, Colonna.Tipo);
    }
    // Valore when Condizione holds (empty: always), else the column's default.
    QString Se(const QString& Condizione, const QString& Valore, const TCampoDef& Nuova) const {
        if (Condizione.isEmpty())
            return Valore;
        const QLatin1String predefinito = InfoTipoCampo(Nuova.Tipo)->Default;
        const QString altrimenti = FConDefault && !predefinito.isEmpty() ? QString(predefinito) : QStringLiteral("null");
        if (Condizione == Mai())
            return altrimenti;
        return QStringLiteral("case when ") + Condizione + QStringLiteral(" then ") + Valore + QStringLiteral(" else ") +
               altrimenti + QStringLiteral(" end");
    }
    bool Aggiungi(const TCampoDef& Nuova, const QString& Valore) {
        // A column named twice would be written twice row by row.
        if (FColonne.contains(Nuova.Nome, Qt::CaseInsensitive))
            return false;
        FColonne << Nuova.Nome;
        FValori << Valore;
        return true;
    }

    const TListaCampiDef& FVecchie;
    const TListaCampiDef& FNuove;
    bool FConDefault;
    QStringList FColonne, FValori, FControlli;
    QVariantList FParametriControlli;
};

// Describes the copy of a table to Copia: the filter of the rows taken, or none when the copy
// cannot be made by one statement.
using TInsiemeSQL = std::function<std::optional<QString>(TCopiaInsieme& Copia)>;

// Whether the table's columns carry the defaults their types give (true) or none (false); none
// when only some do, which a statement leaving columns out could not match.
std::optional<bool> DefaultDelTipo(const QString& Tabella, const TListaCampiDef& Campi) {
    int vincoli = 0;
    if (!UniDB->GetNumeroVincoliTabella(Tabella, vincoli))
        return std::nullopt;
    const auto conDefault =
        std::count_if(Campi.begin(), Campi.end(), [](const TCampoDef& c) {
        const TInfoTipoCampo* info = InfoTipoCampo(c.Tipo);
        return info && !info->Default.isEmpty();
    });
    if (vincoli == 0)
        return false;
    if (vincoli == conDefault)
        return true;
    return std::nullopt;
}

// Whether every return of the table already has its elements numbered 1..n, as a table filled by
// one statement from a table so kept is: the re-pack, which reads the whole table, is then not
// needed.
bool GiaRicompattata(const QString& Tabella) {
    return UniDB->Connessione()
        ->Apri({QStringLiteral("select 1 from ") + Tabella + QStringLiteral(" where key1 is not null group by key1 having "
                                                                            "min(key2) <> 1 or max(key2) <> count(*) or "
                                                                            "count(distinct key2) <> count(*) limit 1"),
                {}})
        .Righe.isEmpty();
}

// The rows copied by one statement: whether last year's table held any; none when the copy must
// go row by row. The rows of verified returns are left behind, their keys added to Escluse (when
// given).
std::optional<bool> CopiaInsieme(const QString& Vecchia, const QString& Nuova, const TListaCampiDef& CampiNuovi,
                                 const TInsiemeSQL& Descrivi, QStringList* Escluse) {
    if (GetNumeroRecords(Nuova) != 0)
        return std::nullopt;
    const std::optional<bool> conDefault = DefaultDelTipo(Nuova, CampiNuovi);
    const TListaCampiDef campiVecchi = GetListaCampiTabella(Vecchia);
    if (!conDefault || campiVecchi.isEmpty())
        return std::nullopt;
    TCopiaInsieme copia(campiVecchi, CampiNuovi, *conDefault);
    const std::optional<QString> filtro = Descrivi(copia);
    if (!filtro)
        return std::nullopt;
    TUniConnection* connessione = UniDB->Connessione();
    if (const std::optional<TTestoSQL> controllo = copia.Controllo(Vecchia);
        controllo && !connessione->Apri(*controllo).Righe.isEmpty())
        return std::nullopt;
    if (connessione->Apri({QStringLiteral("select 1 from ") + Vecchia + QStringLiteral(" limit 1"), {}}).Righe.isEmpty())
        return false;
    const QString nonVerificata = PreparaTestoSQL(CondizioneNonVerificata(QStringLiteral("v.key1")));
    if (Escluse)
        for (const QVector<QVariant>& r : connessione
                                              ->Apri({QStringLiteral("select distinct v.key1 from ") + Vecchia +
                                                          QStringLiteral(" v where (") + *filtro +
                                                          QStringLiteral(") and not ") + nonVerificata,
                                                      {}})
                                              .Righe)
            *Escluse << r.value(0).toString().trimmed();
    connessione->EseguiPreparato(copia.Insert(Vecchia, Nuova, u'(' + *filtro + QStringLiteral(") and ") + nonVerificata));
    return true;
}
// Appends a new row of NomeTabellaNew for each row of NomeTabellaOld that Componi keeps, every
// value typed to its column, but those of verified returns, whose keys go into Escluse (when given). Raises
// on the first row the table cannot take. InsiemeSQL, when given, may copy the rows by one
// statement instead (see TCopiaInsieme).
bool CopiaRighe(const QString& Archivio, int IdRes, QStringList* Escluse, const TComponiRiga& Componi,
                const TInsiemeSQL& InsiemeSQL = {}) {
    const QString vecchia = GetNomeTabellaDaIdRes(IdRes, 0, Archivio);
    const QString nuova = GetNomeTabellaDaIdRes(IdRes);
    if (vecchia.isEmpty() || nuova.isEmpty() || !NomeIdentificatoreValido(vecchia) || !NomeIdentificatoreValido(nuova) ||
        !UniDB->EsisteTabella(vecchia, false))
        return false;
    const TListaCampiDef campi = GetListaCampiTabella(nuova);
    if (campi.isEmpty())
        RaiseEccezione(QStringLiteral("Struttura non leggibile: ") + nuova);
    if (InsiemeSQL) {
        if (const std::optional<bool> copiate = CopiaInsieme(vecchia, nuova, campi, InsiemeSQL, Escluse)) {
            if (*copiate && !GiaRicompattata(nuova))
                RicompattaElementiTabella(IdRes);
            return *copiate;
        }
    }
    const TQueryAperta righe(EseguiQuery(SQLSelect({}) + SQLFrom(vecchia), false, {}, false));
    if (!righe)
        RaiseEccezione(QStringLiteral("Tabella dell'anno precedente non leggibile: ") + vecchia);
    if (righe->IsEmpty())
        return false;
    const QStringList verificate = DichiarazioniVerificateNellaTabella(vecchia);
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
        if (const QString key1 = riga.Testo(CampoKey1).trimmed(); verificate.contains(key1, Qt::CaseInsensitive)) {
            if (Escluse && !Escluse->contains(key1, Qt::CaseInsensitive))
                *Escluse << key1;
            continue;
        }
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
    // The condition in SQL over last year's row; none when it cannot be written so.
    std::optional<QString> Condizione(TCopiaInsieme& Copia) const {
        if (Rata)
            return Copia.RataValida(QLatin1String(Rata));
        if (Importo)
            return Copia.ImportoPositivo(QLatin1String(Importo));
        return Copia.NonVuote(NonVuote);
    }
    bool Descrivi(TCopiaInsieme& Copia, const QString& Condizione) const {
        for (const QString& c : Colonne)
            if (!Copia.Copia(c, Condizione))
                return false;
        return !Rata || Copia.RataSeguente(QLatin1String(Rata), Condizione);
    }
};

QStringList Nomi(std::initializer_list<const char*> Nomi) {
    QStringList l;
    for (const char* n : Nomi)
        l << QString::fromLatin1(n);
    return l;
}

// A table of instalments: a row is taken when one of its groups holds, with the columns copied
// on every row taken and those written empty, and the trace of a row taken over.
struct TTabellaRate {
    QList<TGruppoRate> Gruppi;
    QStringList Sempre;
    QStringList Vuote;

    bool Componi(const TRigaVecchia& Riga, TRigaNuova& Nuova) const {
        bool presa = false;
        Copia(Riga, Nuova, {QStringLiteral("key1"), QStringLiteral("key2")});
        for (const TGruppoRate& g : Gruppi)
            if (g.Vale(Riga)) {
                g.Scrivi(Riga, Nuova);
                presa = true;
            }
        Copia(Riga, Nuova, Sempre);
        for (const QString& c : Vuote)
            Nuova.append({c, QVariant()});
        Traccia(Riga, Nuova);
        return presa;
    }
    // The same in SQL: the filter of the rows taken.
    std::optional<QString> Descrivi(TCopiaInsieme& Copia) const {
        if (!Copia.Copia(QStringLiteral("key1")) || !Copia.Elemento())
            return std::nullopt;
        QStringList condizioni, filtro;
        for (const TGruppoRate& g : Gruppi) {
            const std::optional<QString> condizione = g.Condizione(Copia);
            if (!condizione)
                return std::nullopt;
            condizioni << *condizione;
            if (*condizione != TCopiaInsieme::Mai())
                filtro << *condizione;
        }
        for (int i = 0; i < Gruppi.size(); ++i)
            // The one group that can hold holds on every row taken: its columns need no test.
            if (!Gruppi[i].Descrivi(Copia, filtro.size() == 1 && condizioni[i] == filtro.front() ? QString() : condizioni[i]))
                return std::nullopt;
        for (const QString& c : Sempre + QStringList{QStringLiteral("ultmoddate"), QStringLiteral("username")})
            if (!Copia.Copia(c))
                return std::nullopt;
        for (const QString& c : Vuote)
            if (!Copia.Vuota(c))
                return std::nullopt;
        if (!Copia.Testo(QStringLiteral("newstatus"), QLatin1String("R")))
            return std::nullopt;
        return filtro.isEmpty() ? TCopiaInsieme::Mai() : u'(' + filtro.join(QStringLiteral(") or (")) + u')';
    }
    bool CopiaDa(const QString& Archivio, int IdRes, QStringList* Escluse) const {
        return CopiaRighe(
            Archivio, IdRes, Escluse,
            [this](const TRigaVecchia& Riga, TRigaNuova& Nuova) { return Componi(Riga, Nuova); },
            [this](TCopiaInsieme& Copia) { return Descrivi(Copia); });
    }
};

const TTabellaRate& PatrimonioEdilizio() {
    static const TTabellaRate Tabella = {
        {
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
        },
        Nomi({"rata_50", "rata_110", "rata_90", "note"}),
        Nomi({"rata_70"}),
    };
    return Tabella;
}

const TTabellaRate& Energia() {
    static const TTabellaRate Tabella = {
        {{"numerorata", {}, nullptr,
          Nomi({"intervento", "anno", "casi", "annoridet", "rideterm", "detraz110", "maggsisma", "imp_sostenuto",
                "imp_spesa", "imp_rata_50", "imp_rata", "imp_rata_2", "imp_rata_3", "imp_rata_4", "imp_rata_80",
                "imp_rata_85", "imp_rata_90", "imp_rata_110", "imp_rata_60", "note"})}},
        {},
        Nomi({"opzione"}),
    };
    return Tabella;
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
              bool (*Copia)(const QString&, int, QStringList*)) {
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
        QStringList escluse;
        bool copiato = false;
        {
            const TAttesa attesa(TestoAttesa);
            copiato = UniDB->InTransazione([&] {
                Copia(archivio, IdRes, &escluse);
                return ScriviTraceLog(Marca, PrgConf.AppInfo.UserName + u' ' + FormatoDataOra(Adesso()));
            });
        }
        if (!copiato)
            return false;
        SegnalaNonRiportate(GetNomeTabellaDaIdRes(IdRes), escluse);
        RicostuisciStatusCompletoByIdFile(IdRes);
        // A section that could not be computed is said and left "Da ricalcolare": the copy stays.
        CalcolaQuadroRiportato(IdRes);
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(Funzione, {});
        return false;
    }
}

} // namespace

bool TrascoFamiliari(const QString& Archivio, int IdRes, QStringList* Escluse) {
    return CopiaRighe(Archivio, IdRes, Escluse, ComponiFamiliare);
}

bool TrascoOneriPatrimonioEdilizio(const QString& Archivio, int IdRes, QStringList* Escluse) {
    return PatrimonioEdilizio().CopiaDa(Archivio, IdRes, Escluse);
}

bool TrascoOneriEnergia55(const QString& Archivio, int IdRes, QStringList* Escluse) {
    return Energia().CopiaDa(Archivio, IdRes, Escluse);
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

namespace {

// The years whose renovations have an instalment due this year: the last one's is the first.
constexpr int AnnoPrimaRata = 2015;
constexpr int AnnoUltimaRata = 2024;

} // namespace

QString RataDaAnno(const QString& Anno) {
    bool ok = false;
    const int anno = Anno.trimmed().toInt(&ok);
    if (!ok || anno < AnnoPrimaRata || anno > AnnoUltimaRata)
        return {};
    return QString::number(AnnoUltimaRata + 1 - anno);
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

// What a run of command 19 did, for its closing message.
struct TEsitoRate {
    int Elaborati = 0;
    int Aggiornati = 0;
    TDichiarazioniEscluse Escluse;
    // The rows whose year gives no instalment, left as they were.
    QStringList SenzaRata;
    TEsitoQuadriScritti Calcolo;
};

// What the closing message says of a row left without its instalment number, and why.
QString RigaSenzaRata(const QString& Key, const QVariant& Elemento, const QString& Anno) {
    return QStringLiteral("Dichiarante ") + Key + QStringLiteral(": elemento n. ") + TestoValore(Elemento) +
           QStringLiteral(", anno ") + Anno + QStringLiteral(": numero rata non indicato, l'anno non è tra il ") +
           QString::number(AnnoPrimaRata) + QStringLiteral(" e il ") + QString::number(AnnoUltimaRata);
}

// The step for one ticked return: its instalment numbers from the years, unless it is verified;
// always 0.
int RideterminaRataElemento(const QString& Key, TEsitoRate& Esito) {
    ++Esito.Elaborati;
    try {
        const QString tabella = GetNomeTabellaDaIdRes(IdResRPIIIA);
        if (tabella.isEmpty() || Esito.Escluse.Esclusa(Key))
            return 0;
        const TQueryAperta righe(EseguiQuery(SQLSelect({CampoKey2, QStringLiteral("anno")}) + SQLFrom(tabella) +
                                                 SQLWhere(SQLConfrontoStr(CampoKey1, 0, Key)) + SQLAnd(SenzaRata()) +
                                                 SQLOrderBy({CampoKey2}),
                                             false, {}, false));
        if (!righe)
            RaiseEccezione(QStringLiteral("Tabella non leggibile: ") + tabella);
        bool scritta = false;
        QStringList senzaRata;
        UniDB->InTransazione([&] {
            for (righe->First(); !righe->Eof(); righe->Next()) {
                const QString anno = TestoValore(righe->Fields(1)->Value()).trimmed();
                const QString rata = RataDaAnno(anno);
                if (rata.isEmpty()) {
                    senzaRata << RigaSenzaRata(Key, righe->Fields(0)->Value(), anno);
                    continue;
                }
                if (UniDB->EseguiSQLValori(QStringLiteral("update ") + tabella +
                                               QStringLiteral(" set rata10 = '' where key1 = '' and key2 = ''"),
                                           {rata, Key, righe->Fields(0)->Value()}, QStringLiteral("RideterminaRataRPIIIA"),
                                           false) < 0)
                    RaiseEccezione(QStringLiteral("Rata non scritta: ") + Key);
                scritta = true;
            }
            return true;
        });
        Esito.SenzaRata += senzaRata;
        if (!scritta)
            return 0;
        ++Esito.Aggiornati;
        // The instalments are the section's input: it is computed as its window's save computes it,
        // then the frontispiece, whose save signs the return and ticks the boxes of its sections.
        Esito.Calcolo.Aggiungi(CalcolaQuadriScritti(Key, {IdResRPIIIA, IdResFrontespizio}));
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RideterminaRataRPIIIA"), {QStringLiteral("Chiave: ") + Key});
    }
    return 0;
}

// The closing message of a run, Completata or stopped by the user: the returns written, those left
// out as verified, the rows left without an instalment, and those left to be recalculated.
void MostraEsitoRate(const TEsitoRate& Esito, bool Completata) {
    QStringList righe{QStringLiteral("Rideterminazione delle rate del quadro RP III-A ") +
                          (Completata ? QStringLiteral("terminata") : QStringLiteral("interrotta")),
                      QStringLiteral("Dichiaranti aggiornati: ") + QString::number(Esito.Aggiornati)};
    if (!Esito.Escluse.Vuota())
        righe << ConteggioDichiarazioniEscluse(Esito.Escluse.Numero()) << Esito.Escluse.Righe(TViaVerificata::Aggiornamento);
    if (!Esito.SenzaRata.isEmpty())
        righe << QStringLiteral("Elementi lasciati senza numero rata: ") + QString::number(Esito.SenzaRata.size())
              << Esito.SenzaRata;
    AggiungiParte(righe, ParteNonCalcolati(Esito.Calcolo.NonCalcolati));
    AggiungiParte(righe, ParteAvvisi(Esito.Calcolo.Avvisi));
    const bool tutto = Esito.Escluse.Vuota() && Esito.SenzaRata.isEmpty() && Esito.Calcolo.NonCalcolati.isEmpty();
    ViewMessaggio(righe, {}, tutto ? mtInformation : mtWarning);
}

} // namespace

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
        TEsitoRate esito;
        const bool eseguito = ViewBatchForm([&esito](const QString& Key, bool, bool) { return RideterminaRataElemento(Key, esito); },
                                            true, {}, NomeTabellaRata, CampoKey1, false, QStringLiteral("Selezione"), {}, false,
                                            true, true);
        // A run that wrote nothing is said as well; a window closed before any run says nothing.
        if (esito.Elaborati > 0)
            MostraEsitoRate(esito, eseguito);
        return eseguito;
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("RideterminaRataRPIIIA"), {});
        return false;
    }
}
