#include "database/lock/LibPossesso.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace {

// A table of another definition index whose rows belong to a person.
struct TTabellaAggiunta {
    QString NomeFileInf;
    int IdRes;
    QString Colonna;
};

// The returns' tables by name in lower case, worked out once for each load of the model's index.
struct TTabelleDichiarazione {
    std::vector<TTabellaAggiunta> Aggiunte;
    QHash<QString, QString> Colonne;
    std::optional<quint64> Versione; // of the model's index they were worked out of
    quint64 Calcoli = 0;             // how many times they were worked out
};

TTabelleDichiarazione& Tabelle() {
    static TTabelleDichiarazione t;
    return t;
}

const QHash<QString, QString>& ColonneTabelle() {
    TTabelleDichiarazione& t = Tabelle();
    if (t.Versione == VersioneResInfoList())
        return t.Colonne;
    t.Versione = VersioneResInfoList();
    ++t.Calcoli;
    t.Colonne.clear();
    if (!ResInfoList)
        return t.Colonne;
    QHash<qint32, QString> generali;
    for (const TDefinizioneGenerale& d : DefinizioniGenerali())
        generali.insert(d.IdRes, QString::fromLatin1(d.ColonnaDichiarazione));
    const QString key1 = QStringLiteral("key1");
    for (const auto& r : *ResInfoList) {
        if (!r)
            continue;
        const auto g = generali.constFind(r->IdRes);
        // The sections are keyed by the return; a table of the index's own numbers from 100 (the
        // system's) holds rows of none.
        const QString colonna = g != generali.cend()                                  ? *g
                                : !IsIdResDiSistema(r->IdRes) && r->IndexOfSection(key1) > 0 ? key1
                                                                                              : QString();
        if (!colonna.isEmpty())
            t.Colonne.insert(r->GetNomeTabella(), colonna);
    }
    // Named by a definition of their own index, whether or not the table is made yet.
    for (const TTabellaAggiunta& a : t.Aggiunte) {
        const QString nome =
            ReadStringResEsterna(a.NomeFileInf, 0, a.IdRes, QStringLiteral("globale"), QStringLiteral("FileDBF"), {})
                .toLower()
                .section(u'.', 0, 0);
        if (!nome.isEmpty())
            t.Colonne.insert(nome, a.Colonna);
    }
    return t.Colonne;
}

// What this process has found it may write, kept for as long as a scope is open, or for the
// transaction it was found in.
struct TVerifiche {
    QSet<QString> Chiavi;      // the lock items of the returns
    int Ambiti = 0;            // scopes open
    quint64 Transazione = 0;   // the transaction the findings outside a scope belong to
};

TVerifiche Verifiche;

// Whether what was found stands for the statement about to be sent; findings of an earlier
// transaction are dropped.
bool VerificheValide() {
    const TUniConnection* c = UniDB ? UniDB->Connessione() : nullptr;
    const bool transazione = c && c->InTransaction();
    if (Verifiche.Ambiti > 0)
        return true;
    if (transazione && Verifiche.Transazione == c->NumeroTransazioni())
        return true;
    Verifiche.Chiavi.clear();
    Verifiche.Transazione = transazione ? c->NumeroTransazioni() : 0;
    return transazione;
}

QString Linee(const QStringList& Righe) {
    return Righe.join(QStringLiteral("\r\n"));
}

// The lock list could not be read: the write cannot be known to be this workstation's.
QStringList ListaIlleggibile(const QString& Chiave) {
    return {QStringLiteral("Impossibile verificare che ") +
                (Chiave.isEmpty() ? QStringLiteral("nessun'altra postazione abbia in uso le dichiarazioni scritte.")
                                  : QStringLiteral("la dichiarazione ") + Chiave +
                                        QStringLiteral(" non sia in uso da un'altra postazione.")),
            Locks ? Locks->ErroreStore() : QString()};
}

// The holder of the return's lock, asked without a window inside a transaction (nothing stays held
// while the user reads).
std::optional<QString> Titolare(const QString& Item) {
    const TUniConnection* c = UniDB ? UniDB->Connessione() : nullptr;
    if (c && c->InTransaction())
        return Locks->TitolareChiave(Item);
    return TitolareLockChiave(Item);
}

void VerificaChiave(const QString& Chiave, bool Ricorda) {
    const QString item = EstraiCodFiscReale(Chiave.trimmed()).toUpper();
    if (item.isEmpty() || Verifiche.Chiavi.contains(item))
        return;
    const std::optional<QString> titolare = Titolare(item);
    if (!titolare)
        throw EUniError(Linee(ListaIlleggibile(Chiave.trimmed())), tePossessoNegato);
    if (!titolare->isEmpty())
        throw EUniError(Linee(RifiutoPossesso(Chiave.trimmed(), *titolare)), tePossessoNegato);
    if (Ricorda)
        Verifiche.Chiavi.insert(item);
}

// Where each statement's text puts the returns it writes (PosizioniColonnaScritta on the column of
// its table): read once for each text, for as long as the returns' tables stay as worked out.
struct TTestiScritture {
    QHash<QString, std::optional<QList<int>>> Posizioni;
    quint64 Calcoli = 0; // of the returns' tables they were read with
};

const std::optional<QList<int>>& PosizioniDichiarazione(const QString& Testo, const QString& Tabella) {
    static TTestiScritture t;
    const QHash<QString, QString>& colonne = ColonneTabelle();
    if (t.Calcoli != Tabelle().Calcoli || t.Posizioni.size() >= 4096) {
        t.Posizioni.clear();
        t.Calcoli = Tabelle().Calcoli;
    }
    if (const auto p = t.Posizioni.constFind(Testo); p != t.Posizioni.cend())
        return *p;
    const QString colonna = colonne.value(Tabella);
    // A table of no return's rows has nothing to check: as a statement that does not say.
    return *t.Posizioni.insert(Testo, colonna.isEmpty() ? std::nullopt : PosizioniColonnaScritta(Testo, colonna));
}

void GuardaScrittura(const TTestoSQL& Testo, const QString& Tabella) {
    if (!Locks || !Locks->Active())
        return;
    // A statement that does not say which returns it writes (a whole table's update, a copy by
    // select) is left to its writer, which names the returns it writes where it knows them
    // (TScritturaDichiarazioni): refusing it while any other workstation holds any return would
    // stop the office's shared work for as long as anyone is typing.
    const std::optional<QList<int>> posizioni = PosizioniDichiarazione(Testo.Testo, Tabella);
    if (!posizioni)
        return;
    const bool ricorda = VerificheValide();
    for (const QVariant& v : ValoriPosizioni(Testo, *posizioni))
        VerificaChiave(v.toString(), ricorda);
}

// The look at the lock list that the transaction's first check makes (Titolare), sent as the
// transaction starts: its findings stand for the transaction all the same (VerificheValide).
void AnticipaVerifica(quint64 Transazione) {
    if (Locks && Locks->Active())
        Locks->AnticipaLettura(Transazione);
}

} // namespace

QString ColonnaDichiarazione(const QString& Tabella) {
    return ColonneTabelle().value(Tabella.toLower());
}

void AggiungiTabellaDichiarazione(const QString& NomeFileInf, int IdRes, const QString& Colonna) {
    TTabelleDichiarazione& t = Tabelle();
    for (const TTabellaAggiunta& a : t.Aggiunte)
        if (a.NomeFileInf == NomeFileInf && a.IdRes == IdRes && a.Colonna == Colonna)
            return;
    t.Aggiunte.push_back({NomeFileInf, IdRes, Colonna});
    t.Versione.reset();
}

std::optional<QString> TitolareDichiarazione(const QString& Chiave) {
    return TitolareLockChiave(EstraiCodFiscReale(Chiave.trimmed()));
}

QStringList RifiutoPossesso(const QString& Chiave, const QString& Titolare) {
    return {QStringLiteral("La dichiarazione ") + Chiave + QStringLiteral(" è ora in uso da ") + Titolare +
                u'.',
            LockChiavePerso(EstraiCodFiscReale(Chiave)).isEmpty()
                ? QStringLiteral("Finché resta in uso, questo programma non può scriverla.")
                : QStringLiteral("Questo programma non ne ha più il lock e non può scriverla.")};
}

TScritturaDichiarazioni::TScritturaDichiarazioni(const QStringList& Chiavi) {
    const bool valide = VerificheValide();
    QStringList verificate;
    for (const QString& c : Chiavi) {
        const QString chiave = c.trimmed();
        const QString item = EstraiCodFiscReale(chiave).toUpper();
        if (item.isEmpty())
            continue;
        verificate << item;
        // Found already by the scope around this one, or in this transaction.
        if (valide && Verifiche.Chiavi.contains(item))
            continue;
        const std::optional<QString> titolare = TitolareDichiarazione(chiave);
        if (!titolare) {
            FRifiuto = ListaIlleggibile(chiave);
            return;
        }
        if (!titolare->isEmpty()) {
            FTitolare = *titolare;
            FRifiuto = RifiutoPossesso(chiave, *titolare);
            return;
        }
    }
    VerificheValide();
    ++Verifiche.Ambiti;
    for (const QString& v : std::as_const(verificate))
        Verifiche.Chiavi.insert(v);
}

TScritturaDichiarazioni::~TScritturaDichiarazioni() {
    if (!Concessa())
        return;
    --Verifiche.Ambiti;
    // The findings end with the last scope, unless a transaction still keeps them.
    VerificheValide();
}

void AttivaGuardiaDichiarazioni(bool Attiva) {
    GuardiaScritture = Attiva ? TGuardiaScritture(GuardaScrittura) : TGuardiaScritture();
    AvvioTransazioneSessione = Attiva ? TAvvioTransazione(AnticipaVerifica) : TAvvioTransazione();
}
