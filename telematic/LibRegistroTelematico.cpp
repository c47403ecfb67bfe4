#include "telematic/LibRegistroTelematico.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Ambiente.h"
#include "telematic/LibIntermediari.h"

#include <QFileInfo>
#include <initializer_list>
#include <utility>

namespace {

const QString InfoAggiornamento = QStringLiteral("Aggiornamento registro telematici");

QString OggiTesto() {
    return Oggi().toString(QStringLiteral("dd/MM/yyyy"));
}

// A column of the register row and the value it takes.
using TValoriRiga = std::initializer_list<std::pair<const char*, QString>>;

// The key (key1, key2, nomefile) of every row read, in register order, by its name in lower case.
QHash<QString, QList<QVariantList>> ChiaviPerNome(const TDataSet& Righe) {
    QHash<QString, QList<QVariantList>> r;
    for (int n = 1; n <= Righe.RecordCount(); ++n) {
        const QVariant nome = Righe.ValoreRiga(n, 2);
        r[TestoValore(nome).toLower()] << QVariantList{Righe.ValoreRiga(n, 0), Righe.ValoreRiga(n, 1), nome};
    }
    return r;
}

// The key of the first row, in register order, whose name is Nome; empty when none is.
QVariantList PrimaRiga(const QHash<QString, QList<QVariantList>>& Chiavi, const QString& Nome, bool Esatto) {
    for (const QVariantList& c : Chiavi.value(Nome.toLower()))
        if (TestoValore(c[2]).compare(Nome, Esatto ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

// The rows' keys and names, in register order, of the rows named Nome (all rows: empty Nome).
TQueryAperta LeggiChiavi(const QString& Tabella, const QString& Nome) {
    return TQueryAperta(
        EseguiQuery(SQLSelect({QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("nomefile")}) +
                    SQLFrom(Tabella) +
                    (Nome.isEmpty() ? QString() : SQLWhere(SQLConfrontoStr(QStringLiteral("nomefile"), 0, Nome))) +
                    SQLOrderBy({QStringLiteral("key1"), QStringLiteral("key2")})));
}

// The row of key Chiave (PrimaRiga's) given Valori. False when it is no longer there; empty, with
// the failure reported under Routine, when it could not be written.
std::optional<bool> ScriviRiga(const QString& Routine, const QString& Tabella, const QVariantList& Chiave,
                               TValoriRiga Valori) {
    QStringList assegnazioni;
    QVariantList parametri;
    for (const auto& [colonna, valore] : Valori) {
        assegnazioni << QLatin1String(colonna) + QStringLiteral(" = ''");
        parametri << valore;
    }
    parametri += Chiave;
    const int righe = UniDB->EseguiSQLValori(QStringLiteral("update ") + Tabella + QStringLiteral(" set ") +
                                                 assegnazioni.join(QStringLiteral(", ")) +
                                                 QStringLiteral(" where key1 = '' and key2 = '' and nomefile = ''"),
                                             parametri, Routine, true);
    if (righe < 0)
        return std::nullopt;
    return righe > 0;
}

// The first row (in register order) of Tabella whose nomefile is Nome, given Valori: its key read,
// then one update by that key. The caller holds the register's lock. False when no row has the
// name; empty, with the failure reported under Routine, when the register could not be read or
// written.
std::optional<bool> AggiornaRiga(const QString& Routine, const QString& Tabella, const QString& Nome,
                                 TValoriRiga Valori) {
    try {
        if (Nome.isEmpty())
            return false;
        QVariantList chiave;
        {
            const TQueryAperta q = LeggiChiavi(Tabella, Nome);
            if (!q)
                return std::nullopt;
            chiave = PrimaRiga(ChiaviPerNome(*q), Nome, false);
        }
        return chiave.isEmpty() ? std::optional<bool>(false) : ScriviRiga(Routine, Tabella, chiave, Valori);
    } catch (...) {
        SegnalaEccezioneParametri(Routine, {QStringLiteral("Nome file: ") + Nome});
        return std::nullopt;
    }
}

// AggiornaRiga under a lock of its own; false when nothing was written.
bool AggiornaRigaBloccata(const QString& Routine, const QString& Nome, TValoriRiga Valori) {
    try {
        const TRegistroBloccato registro;
        return registro.Valido() && AggiornaRiga(Routine, registro.Tabella(), Nome, Valori).value_or(false);
    } catch (...) {
        SegnalaEccezioneParametri(Routine, {QStringLiteral("Nome file: ") + Nome});
        return false;
    }
}

} // namespace

QString TabellaRegistroTelematici() {
    const QString nome = GetNomeTabellaDaIdRes(IdResRegistroTelematici, 0);
    if (!nome.isEmpty() && UniDB && UniDB->EsisteTabella(nome, false))
        return nome;
    ViewMessaggio({QStringLiteral("Registro telematici non disponibile:"),
                   nome.isEmpty() ? QStringLiteral("definizione della tabella mancante")
                                  : QStringLiteral("Tabella: ") + nome + QStringLiteral(" mancante")},
                  QStringLiteral("Attenzione"), mtError);
    return {};
}

std::optional<int> LunghezzaNomeFileRegistroTelematici() {
    if (UniDB)
        for (const TUniDB::TCampoDef& c : UniDB->GetListaCampiTabella(IdResRegistroTelematici))
            if (c.Nome.compare(QLatin1String("nomefile"), Qt::CaseInsensitive) == 0 && c.Size > 0)
                return c.Size;
    ViewMessaggio({QStringLiteral("Registro telematici non disponibile:"),
                   QStringLiteral("lunghezza della colonna del nome del file non definita")},
                  QStringLiteral("Attenzione"), mtError);
    return std::nullopt;
}

std::optional<int> GetUltimoNumeroRegistroTelematici() {
    const QString tabella = TabellaRegistroTelematici();
    if (tabella.isEmpty())
        return std::nullopt;
    const TQueryAperta q(EseguiQuery(QStringLiteral("select max(key2) as ultimo ") + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.AppInfo.Sigla))));
    if (!q)
        return std::nullopt;
    return q->IsEmpty() ? 0 : GetValoreCampo(q, QStringLiteral("ultimo"), 0).toInt();
}

std::optional<bool> EsisteFileNelRegistroTelematici(const QString& Percorso) {
    const QString tabella = TabellaRegistroTelematici();
    if (tabella.isEmpty())
        return std::nullopt;
    const QString nome = QFileInfo(Percorso).fileName();
    if (nome.isEmpty())
        return false;
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key1")}) + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("nomefile"), 0, nome))));
    if (!q)
        return std::nullopt;
    return !q->IsEmpty();
}

namespace {

// Scrivi on the register's table (and the file's name) under the register's lock, which it holds
// until its rows are committed; false when nothing was written (reported under Routine).
bool ScriviRegistroBloccato(const QString& Routine, const QString& Percorso,
                            const std::function<bool(const QString& Tabella, const QString& Nome)>& Scrivi) {
    const QString nome = QFileInfo(Percorso).fileName();
    try {
        const QString tabella = TabellaRegistroTelematici();
        if (tabella.isEmpty() || nome.isEmpty())
            return false;
        const TTabellaAperta blocco(LockTabella(tabella, InfoAggiornamento, false, true));
        return blocco && Scrivi(tabella, nome);
    } catch (...) {
        SegnalaEccezioneParametri(Routine, {QStringLiteral("Percorso: ") + Percorso});
        return false;
    }
}

} // namespace

bool MemorizzaRegistroTelematici(const QString& Percorso, const std::function<bool()>& AltreRighe) {
    // The number is read under the lock that the insert holds until the rows are committed: a
    // second workstation waits for it and then reads the number written here, and finds the name
    // taken.
    const auto Scrivi = [&](const QString& tabella, const QString& nome) {
        const std::optional<bool> usato = EsisteFileNelRegistroTelematici(Percorso);
        if (!usato)
            return false;
        if (*usato) {
            ViewMessaggio({QStringLiteral("Il nome del file è già stato utilizzato: ") + nome},
                          QStringLiteral("Attenzione"), mtError);
            return false;
        }
        return UniDB->InTransazione([&] {
            const std::optional<int> ultimo = GetUltimoNumeroRegistroTelematici();
            if (!ultimo)
                return false;
            const int numero = *ultimo + 1;
            return InsertValoreCampo(tabella,
                                     {QStringLiteral("key1"), QStringLiteral("key2"),
                                      QStringLiteral("nomefile"), QStringLiteral("intermed"),
                                      QStringLiteral("dtcreazion"), QStringLiteral("stcontroll"),
                                      QStringLiteral("dtinvio"), QStringLiteral("dtricevuta")},
                                     {PrgConf.AppInfo.Sigla, numero, nome, IntermediarioAttivo().Key,
                                      OggiTesto(), StatoDaControllare, QString(), QString()}) &&
                   (!AltreRighe || AltreRighe());
        });
    };
    return ScriviRegistroBloccato(QStringLiteral("MemorizzaRegistroTelematici"), Percorso, Scrivi);
}

bool EliminaDalRegistroTelematici(const QString& Percorso, const std::function<bool()>& AltreRighe) {
    const auto Elimina = [&](const QString& tabella, const QString& nome) {
        return UniDB->InTransazione([&] {
            return EseguiSQL(QStringLiteral("delete ") + SQLFrom(tabella) +
                             SQLWhere(SQLConfrontoStr(QStringLiteral("nomefile"), 0, nome))) &&
                   (!AltreRighe || AltreRighe());
        });
    };
    return ScriviRegistroBloccato(QStringLiteral("EliminaDalRegistroTelematici"), Percorso, Elimina);
}

bool MemorizzaDataControlloNelRegistroTelematici(const QString& Percorso, const QString& Stato) {
    return AggiornaRigaBloccata(QStringLiteral("MemorizzaDataControlloNelRegistroTelematici"),
                                QFileInfo(Percorso).fileName(), {{"stcontroll", Stato}});
}

bool MemorizzaEsportatoInSendora(const QString& Percorso) {
    return AggiornaRigaBloccata(QStringLiteral("MemorizzaEsportatoInSendora"), QFileInfo(Percorso).fileName(),
                                {{"dtinvio", OggiTesto()}, {"stcontroll", StatoEsportatoInSendora}});
}

bool MemorizzaDataInvioNelRegistroTelematici(const QString& Nome, const QString& Data) {
    return AggiornaRigaBloccata(QStringLiteral("MemorizzaDataInvioNelRegistroTelematici"), Nome + QStringLiteral(".tel"),
                                {{"dtinvio", Data}});
}

TRegistroBloccato::TRegistroBloccato() : FTabella(TabellaRegistroTelematici()) {
    if (!FTabella.isEmpty())
        FBlocco = TTabellaAperta(LockTabella(FTabella, {}, false, true));
}

bool TRegistroBloccato::Valido() const {
    return !FTabella.isEmpty() && FBlocco;
}

std::optional<bool> TRegistroBloccato::ScriviEsito(const QString& Nome, const QString& Protocollo,
                                                   const QString& DataInvio, const QString& DataRicevuta,
                                                   const QString& Esito, bool IgnoraMaiuscole) {
    const QString Routine = QStringLiteral("scrivo nel registro ricevute");
    if (!Valido())
        return std::nullopt;
    const QString base = QFileInfo(Nome.trimmed()).completeBaseName();
    if (base.isEmpty())
        return false;
    const QString nome = base + QStringLiteral(".tel");
    try {
        // While the lock is held no workstation adds, renames or removes a row: the keys and names
        // are read once for all the receipts.
        if (!FRighe) {
            const TQueryAperta q = LeggiChiavi(FTabella, {});
            if (!q)
                return std::nullopt;
            FRighe = ChiaviPerNome(*q);
        }
        const QVariantList chiave = PrimaRiga(*FRighe, nome, !IgnoraMaiuscole);
        if (chiave.isEmpty())
            return false;
        return ScriviRiga(Routine, FTabella, chiave,
                          {{"dtinvio", DataInvio}, {"dtricevuta", DataRicevuta}, {"protocollo", Protocollo},
                           {"stato", Esito.toUpper()}});
    } catch (...) {
        SegnalaEccezioneParametri(Routine, {QStringLiteral("Nome file: ") + nome});
        return std::nullopt;
    }
}

bool ScriviEsitoNelRegistroTelematici(const QString& Nome, const QString& Protocollo, const QString& DataInvio,
                                      const QString& DataRicevuta, const QString& Esito, bool IgnoraMaiuscole) {
    try {
        return TRegistroBloccato().ScriviEsito(Nome, Protocollo, DataInvio, DataRicevuta, Esito, IgnoraMaiuscole)
            .value_or(false);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("scrivo nel registro ricevute"), {QStringLiteral("Nome file: ") + Nome});
        return false;
    }
}
