/*
 * Finds, updates and inserts single rows during an import run, turning file text into the values
 * the columns store. Tabella() supplies a table's description and Blocca() its lock; TrovaRiga(),
 * Aggiorna() and Inserisci() then build statements whose '' marks are bound through TestoLegato().
 * Leggi() and Esegui() carry them to the connection and restate engine errors as ECausaNota. Table
 * descriptions, analysed statements, held locks and the last key3 are kept per writer, and
 * RilasciaBlocchi() drops the locks together with that number.
 */
#include "imports/KRipresaAsciiScrittura.h"

#include "database/definizioni/LibResUtils.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/lock/LibLockUtils.h"
#include "database/tabelle/LibDBTipiCampo.h"
#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"

#include <cmath>

namespace {

// The dots of a number stand only between groups of three digits of its whole part ("1.234,56"):
// "1234.56" or "1.5" are a decimal point the exchange format does not have, and read as
// thousands they would store the amount 100 or 10 times too large.
bool PuntiDelleMigliaia(QStringView Testo) {
    // "1.234,56" gives the whole part "1.234" with its first dot at 1; the loop finds that dot
    // with three characters after it and accepts. "1234.56" fails because four digits precede the
    // dot, "1.5" because fewer than three characters follow it.
    qsizetype Fine = Testo.indexOf(u',');
    if (Fine < 0)
        Fine = Testo.size();
    // Without a comma Fine is the end of the text, so this search can only find dots among the
    // decimals.
    if (Testo.indexOf(u'.', Fine) >= 0)
        return false;
    const QStringView Intera = Testo.left(Fine);
    const qsizetype Primo = Intera.indexOf(u'.');
    if (Primo < 0)
        return true;
    // A sign is not a digit of the first group: in "-12.345" the dot is at 3, and 3 - 1 leaves the
    // two digits allowed.
    const qsizetype Inizio = Intera.startsWith(u'-') || Intera.startsWith(u'+') ? 1 : 0;
    if (Primo - Inizio < 1 || Primo - Inizio > 3)
        return false;
    for (qsizetype i = Primo; i < Intera.size(); i += 4)
        if (Intera[i] != u'.' || i + 4 > Intera.size())
            return false;
    return true;
}

// Each '' is a place for a bound value, filled by position. The condition ends the statement, so
// callers append key1, then key2, after any other values.
QString CondizioneChiave(bool ConKey2) {
    return ConKey2 ? QStringLiteral(" where key1 = '' and key2 = ''") : QStringLiteral(" where key1 = ''");
}

} // namespace

TTabellaImportazione::TTabellaImportazione(int IdRes, QString Nome, TListaCampiDef Colonne)
    : IdRes(IdRes), Nome(std::move(Nome)), Colonne(std::move(Colonne)) {
    // The parameters have the members' names and were already moved from, so the body must reach
    // the columns through this->.
    FPerNome.reserve(this->Colonne.size());
    for (qsizetype i = 0; i < this->Colonne.size(); ++i)
        FPerNome.insert(this->Colonne[i].Nome.toLower(), int(i));
    // These look up FPerNome, so they have to follow the loop that fills it.
    Key1 = Indice(QStringLiteral("key1"));
    Key2 = Indice(QStringLiteral("key2"));
    Key3 = Indice(QStringLiteral("key3"));
    Username = Indice(QStringLiteral("username"));
}

int TTabellaImportazione::Indice(const QString& NomeColonna) const {
    // Names mostly come in lower case already: no lower-case copy for those.
    if (const auto i = FPerNome.constFind(NomeColonna); i != FPerNome.cend())
        return *i;
    const auto i = FPerNome.constFind(NomeColonna.toLower());
    return i == FPerNome.cend() ? -1 : *i;
}

TScrittoreImportazione::TScrittoreImportazione(QString InfoLock) : FInfoLock(std::move(InfoLock)) {}

// Gives back whatever is still held when a run ends early: the hold on the taxpayer's returns
// first, then the table locks.
TScrittoreImportazione::~TScrittoreImportazione() {
    RilasciaDichiarante();
    RilasciaBlocchi();
}

// The reference points into FTabelle, and adding a further table may move its entries: do not keep
// it across a call that may load another one. Failures raise before the insertion, so nothing
// incomplete is cached.
const TTabellaImportazione& TScrittoreImportazione::Tabella(int IdRes, const QString& NomeFileInf) {
    const QString Chiave = QString::number(IdRes) + u'|' + NomeFileInf;
    if (const auto i = FTabelle.constFind(Chiave); i != FTabelle.cend())
        return *i;
    const QString Quadro = QStringLiteral("[") + QString::number(IdRes) + u']';
    const QString Nome = GetNomeTabellaDaIdRes(IdRes, 0, NomeFileInf);
    if (Nome.isEmpty())
        throw ECausaNota({QStringLiteral("Il quadro ") + Quadro + QStringLiteral(" non ha una tabella definita")});
    if (!UniDB || !UniDB->EsisteTabella(Nome, false))
        throw ECausaNota({QStringLiteral("La tabella ") + Nome + QStringLiteral(" del quadro ") + Quadro +
                          QStringLiteral(" non esiste nel database")});
    TTabellaImportazione t{IdRes, Nome, UniDB->GetListaCampiTabella(Nome)};
    // Key1 is required because every search and update by key starts its condition with that
    // column.
    if (t.Key1 < 0)
        throw ECausaNota({QStringLiteral("La tabella ") + Nome + QStringLiteral(" non ha la colonna key1")});
    return *FTabelle.insert(Chiave, std::move(t));
}

// Locks are remembered by table name, so two sections stored in the same table take one lock. The
// name is added only once the lock is obtained, which keeps RilasciaBlocchi() from releasing one
// the run never had.
void TScrittoreImportazione::Blocca(const TTabellaImportazione& Tabella) {
    if (FBloccate.contains(Tabella.Nome))
        return;
    if (!StartLockNomeTabella(Tabella.Nome, FInfoLock, false))
        throw ECausaNota({QStringLiteral("La tabella ") + Tabella.Nome +
                          QStringLiteral(" è bloccata da un altro utente")});
    FBloccate << Tabella.Nome;
}

void TScrittoreImportazione::RilasciaBlocchi() {
    for (const QString& t : std::as_const(FBloccate))
        EndLockNomeTabella(t);
    FBloccate.clear();
    // Without the lock another workstation may add a higher number, so the remembered one can no
    // longer be continued.
    FUltimoKey3.reset();
}

bool TScrittoreImportazione::PrendiDichiarante(const QStringList& Chiavi, TDichiarazioniInUso& InUso) {
    // The taxpayer before lets its returns go first: scopes nest, and one left open would keep
    // their findings for the whole run.
    RilasciaDichiarante();
    // The answer is turned round: Esclusa() is true when the taxpayer must be skipped, this method
    // when writing may go on.
    return !InUso.Esclusa(FDichiarante, Chiavi);
}

TTestoSQL TScrittoreImportazione::TestoLegato(const QString& SQL, const QVariantList& Valori) {
    // A run sends a few statement shapes thousands of times: each is analysed once.
    auto i = FTesti.find(SQL);
    if (i == FTesti.end())
        i = FTesti.insert(SQL, AnalizzaTestoSQL(SQL).front());
    // The values go into a copy; the cached statement stays without those of any row. Only the
    // first statement of the text is kept, so SQL must hold a single one.
    TTestoSQL t = *i;
    t.Parametri = Valori;
    return t;
}

QList<QVector<QVariant>> TScrittoreImportazione::Leggi(const QString& SQL, const QVariantList& Valori) {
    try {
        return UniDB->Connessione()->Apri(TestoLegato(SQL, Valori)).Righe;
    } catch (const EUniError& e) {
        throw ECausaNota({QStringLiteral("Lettura del database non riuscita")}, e.Message());
    }
}

int TScrittoreImportazione::Esegui(const QString& SQL, const QVariantList& Valori) {
    try {
        return UniDB->Connessione()->EseguiPreparato(TestoLegato(SQL, Valori));
    } catch (const EUniError& e) {
        throw ECausaNota({QStringLiteral("Scrittura nel database non riuscita")}, e.Message());
    }
}

// The search has three forms: key1 and key2 when both are usable, key1 alone ordered by key2 when
// Key2 is empty, and key1 alone for a table without key2. The first row of the result decides.
std::optional<QVariant> TScrittoreImportazione::TrovaRiga(const TTabellaImportazione& Tabella,
                                                          const QString& Key1, const QString& Key2) {
    const bool HaKey2 = Tabella.HaKey2();
    const bool PerKey2 = HaKey2 && !Key2.isEmpty();
    QVariantList Valori{Key1};
    if (PerKey2)
        Valori << Converti(Tabella.Colonne[Tabella.Key2], Key2);
    const QString SQL = QStringLiteral("select ") + (HaKey2 ? QStringLiteral("key2") : QStringLiteral("key1")) +
                        QStringLiteral(" from ") + Tabella.Nome + CondizioneChiave(PerKey2) +
                        (HaKey2 ? QStringLiteral(" order by key2") : QString());
    const QList<QVector<QVariant>> Righe = Leggi(SQL, Valori);
    if (Righe.isEmpty())
        return std::nullopt;
    // For a table without key2 a found row gives an optional holding a null value, which callers
    // must tell apart from the empty optional of no row.
    return HaKey2 ? Righe.front().value(0) : QVariant();
}

int TScrittoreImportazione::Aggiorna(const TTabellaImportazione& Tabella, const QString& Key1,
                                     const QVariant& Key2, const TValoriRiga& Valori) {
    // An empty list would leave "set" with no assignment, which is not valid SQL.
    if (Valori.isEmpty())
        return 0;
    QStringList Assegnazioni;
    QVariantList Parametri;
    for (const auto& [Indice, Valore] : Valori) {
        Assegnazioni << Tabella.Colonne[Indice].Nome + QStringLiteral(" = ''");
        Parametri << Valore;
    }
    const bool ConKey2 = Tabella.HaKey2();
    // The keys follow the new values because the where clause follows the assignments; another
    // order would bind values to the wrong columns.
    Parametri << Key1;
    if (ConKey2)
        Parametri << Key2;
    return Esegui(QStringLiteral("update ") + Tabella.Nome + QStringLiteral(" set ") +
                      Assegnazioni.join(QStringLiteral(", ")) + CondizioneChiave(ConKey2),
                  Parametri);
}

// Nothing is added to Valori here: the keys must be among its values. Columns, marks and
// parameters grow in the same loop so that their positions agree.
void TScrittoreImportazione::Inserisci(const TTabellaImportazione& Tabella, const TValoriRiga& Valori) {
    QStringList Colonne, Segnaposti;
    QVariantList Parametri;
    for (const auto& [Indice, Valore] : Valori) {
        Colonne << Tabella.Colonne[Indice].Nome;
        Segnaposti << QStringLiteral("''");
        Parametri << Valore;
    }
    Esegui(QStringLiteral("insert into ") + Tabella.Nome + QStringLiteral(" (") + Colonne.join(QStringLiteral(", ")) +
               QStringLiteral(") values (") + Segnaposti.join(QStringLiteral(", ")) + u')',
           Parametri);
}

// Frontespizio must have a key3 column, since its position is used unchecked. With 41 as the
// highest number the result is 42; while the remembered number holds, the next call gives 43
// without a query.
QVariant TScrittoreImportazione::NuovoKey3(const TTabellaImportazione& Frontespizio) {
    const TUniConnection* c = UniDB->Connessione();
    const bool Tenuta = FBloccate.contains(Frontespizio.Nome) && c && c->InTransaction();
    // No other workstation adds a frontispiece under the lock: the number given last is in the
    // table when its transaction is this one or was committed, and nothing higher can be.
    qint64 Ultimo;
    if (Tenuta && FUltimoKey3 && FUltimoKey3->Tabella == Frontespizio.Nome &&
        (FUltimoKey3->Transazione == c->NumeroTransazioni() || FUltimoKey3->Transazione == c->UltimaConfermata())) {
        Ultimo = FUltimoKey3->Numero;
    } else {
        const QList<QVector<QVariant>> Righe =
            Leggi(QStringLiteral("select max(key3) from ") + Frontespizio.Nome, {});
        // max() over an empty table yields one row with a null, which counts as 0 and makes the
        // first number 1.
        const QVariant Massimo = Righe.isEmpty() ? QVariant() : Righe.front().value(0);
        Ultimo = qint64(std::floor(ValoreVuoto(Massimo) ? 0 : StrToFloatDef(TestoValore(Massimo), 0)));
    }
    // Converted before it is remembered: a refusal raises here and leaves FUltimoKey3 as it was.
    const QVariant Nuovo = Converti(Frontespizio.Colonne[Frontespizio.Key3], QString::number(Ultimo + 1));
    // Outside the lock or a transaction nothing vouches for the number later, so the next call
    // reads the table again.
    if (Tenuta)
        FUltimoKey3 = TUltimoKey3{Frontespizio.Nome, Ultimo + 1, c->NumeroTransazioni()};
    else
        FUltimoKey3.reset();
    return Nuovo;
}

QVariant TScrittoreImportazione::Key3Frontespizio(const QString& Key1) {
    const TTabellaImportazione& f = Tabella(3);
    if (f.Key3 < 0)
        return {};
    const QList<QVector<QVariant>> Righe =
        Leggi(QStringLiteral("select key3 from ") + f.Nome + CondizioneChiave(false), {Key1});
    return Righe.isEmpty() ? QVariant() : Righe.front().value(0);
}

QVariant TScrittoreImportazione::Converti(const TCampoDef& Colonna, const QString& Testo,
                                          const std::function<QString()>& NomeMostrato) {
    // Builds the exception and leaves the throw to the caller; NomeMostrato is therefore asked for
    // only when a value is refused.
    const auto Rifiuta = [&](const QString& Motivo) {
        return ECausaNota({QStringLiteral("Valore non valido per il campo ") +
                           (NomeMostrato ? NomeMostrato() : Colonna.Nome) + QStringLiteral(": \"") + Testo +
                           QStringLiteral("\" (") + Motivo + u')'});
    };
    switch (Colonna.Tipo) {
    case tcText:
        // A Size of 0 or less sets no limit. An accepted text goes on to the memo case, which
        // turns a null string into an empty one.
        if (Colonna.Size > 0 && Testo.size() > Colonna.Size)
            throw Rifiuta(QStringLiteral("più di ") + QString::number(Colonna.Size) + QStringLiteral(" caratteri"));
        [[fallthrough]];
    case tcMemo:
        // The program's readers take an empty text and a null alike; the empty text is what they write.
        return Testo.isNull() ? QStringLiteral("") : Testo;
    case tcDate: {
        // An empty date becomes a null that still carries the date type.
        if (Testo.isEmpty())
            return QVariant(QMetaType::fromType<QDate>());
        const QDate d = TestoInData(Testo);
        if (!d.isValid())
            throw Rifiuta(QStringLiteral("data attesa nella forma gg/mm/aaaa"));
        return d;
    }
    case tcFloat:
    case tcInteger:
    case tcPercent:
    case tcExtended: {
        if (Testo.isEmpty())
            return {};
        if (!PuntiDelleMigliaia(Testo))
            throw Rifiuta(QStringLiteral("numero atteso, con la virgola per i decimali e il punto solo per le migliaia"));
        double n = 0;
        bool Ok = NumeroSemplice(Testo, u".", n);
        // When the direct reading declines the text, its dots are removed, "1.234,56" becoming
        // "1234,56". That is sound only after PuntiDelleMigliaia() has accepted them as
        // separators.
        if (!Ok)
            n = StrToFloatDef(QString(Testo).remove(u'.'), 0, &Ok);
        if (!Ok)
            throw Rifiuta(QStringLiteral("numero atteso, con la virgola per i decimali"));
        const TInfoTipoCampo* Info = InfoTipoCampo(Colonna.Tipo);
        // The whole part may have Precisione - Scala digits: with 5 and 2 the limit is 1000, so
        // 999,99 passes and 1000 is refused here instead of failing in the database.
        if (std::fabs(n) >= std::pow(10.0, Info->Precisione - Info->Scala))
            throw Rifiuta(QStringLiteral("numero troppo grande"));
        return TestoDecimale(n, Info->Scala);
    }
    default:
        return Testo;
    }
}

// A missing or blank title falls back to the number, as "Quadro [7]" for IdRes 7.
QString TitoloQuadro(int IdRes) {
    const QString Titolo = ReadStringRes(IdRes, QStringLiteral("globale"), QStringLiteral("Titolo"), {}).trimmed();
    return Titolo.isEmpty() ? QStringLiteral("Quadro [") + QString::number(IdRes) + u']' : Titolo;
}

QString NomeCampoQuadro(int IdRes, const QString& Colonna) {
    const QString Descrizione = ReadStringRes(IdRes, Colonna, QStringLiteral("Descrizione"), {}).trimmed();
    return Descrizione.isEmpty() ? Colonna : Descrizione + QStringLiteral(" (") + Colonna + u')';
}

// Dettagli is emptied first so that it never shows the text of an earlier failure. ECausaNota is
// caught ahead of the general types because it alone brings several lines and details; the others
// give one line.
std::optional<QStringList> CausaFallimento(const std::function<void()>& Corpo, QString& Dettagli) {
    Dettagli.clear();
    try {
        Corpo();
        return std::nullopt;
    } catch (const ECausaNota& e) {
        Dettagli = e.Dettagli();
        return e.Righe();
    } catch (const Exception& e) {
        return QStringList{e.Message()};
    } catch (const std::exception& e) {
        return QStringList{QString::fromLocal8Bit(e.what())};
    }
}
