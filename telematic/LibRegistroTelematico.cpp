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
#include <functional>

namespace {

const QString InfoAggiornamento = QStringLiteral("Aggiornamento registro telematici");

QString OggiTesto() {
    return Oggi().toString(QStringLiteral("dd/MM/yyyy"));
}

// The first row (in register order) whose nomefile is Nome, under the register's lock, changed by
// Modifica and written back. Exactly: the case of the name counts too. A name without a row
// changes nothing and answers false; a failure is reported under Routine.
bool AggiornaRiga(const QString& Routine, const QString& Nome, bool Esatto, const QString& InfoLock,
                  const std::function<void(TDataSet*)>& Modifica) {
    try {
        const QString tabella = TabellaRegistroTelematici();
        if (tabella.isEmpty() || Nome.isEmpty())
            return false;
        const TTabellaAperta blocco(LockTabella(tabella, InfoLock, false, true));
        if (!blocco)
            return false;
        const TQueryAperta q(EseguiQuery(QStringLiteral("select * ") + SQLFrom(tabella) +
                                         SQLWhere(SQLConfrontoStr(QStringLiteral("nomefile"), 0, Nome)) +
                                         SQLOrderBy({QStringLiteral("key1"), QStringLiteral("key2")})));
        if (!q)
            return false;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString n = TestoValore(GetValoreCampo(q, QStringLiteral("nomefile"), QString()));
            if (n.compare(Nome, Esatto ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
                continue;
            q->Edit();
            Modifica(q);
            q->Post();
            return true;
        }
        return false;
    } catch (...) {
        SegnalaEccezioneParametri(Routine, {QStringLiteral("Nome file: ") + Nome});
        return false;
    }
}

void Scrivi(TDataSet* d, const QString& Campo, const QString& Valore) {
    d->FieldByName(Campo)->SetAsString(Valore);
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

int GetUltimoNumeroRegistroTelematici() {
    const QString tabella = TabellaRegistroTelematici();
    if (tabella.isEmpty())
        return 0;
    const TQueryAperta q(EseguiQuery(QStringLiteral("select max(key2) as ultimo ") + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, PrgConf.AppInfo.Sigla))));
    if (!q || q->IsEmpty())
        return 0;
    return GetValoreCampo(q, QStringLiteral("ultimo"), 0).toInt();
}

bool EsisteFileNelRegistroTelematici(const QString& Percorso) {
    const QString tabella = TabellaRegistroTelematici();
    const QString nome = QFileInfo(Percorso).fileName();
    if (tabella.isEmpty() || nome.isEmpty())
        return false;
    const TQueryAperta q(EseguiQuery(SQLSelect({QStringLiteral("key1")}) + SQLFrom(tabella) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("nomefile"), 0, nome))));
    return q && !q->IsEmpty();
}

bool MemorizzaRegistroTelematici(const QString& Percorso) {
    const QString nome = QFileInfo(Percorso).fileName();
    try {
        const QString tabella = TabellaRegistroTelematici();
        if (tabella.isEmpty() || nome.isEmpty())
            return false;
        // The number is read under the lock that the insert holds: a second workstation waits for
        // it and then reads the number written here.
        const TTabellaAperta blocco(LockTabella(tabella, InfoAggiornamento, false, true));
        if (!blocco)
            return false;
        const int numero = GetUltimoNumeroRegistroTelematici() + 1;
        return InsertValoreCampo(tabella,
                                 {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("nomefile"),
                                  QStringLiteral("intermed"), QStringLiteral("dtcreazion"), QStringLiteral("stcontroll"),
                                  QStringLiteral("dtinvio"), QStringLiteral("dtricevuta")},
                                 {PrgConf.AppInfo.Sigla, numero, nome, IntermediarioAttivo().Key, OggiTesto(),
                                  StatoDaControllare, QString(), QString()});
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("MemorizzaRegistroTelematici"), {QStringLiteral("Percorso: ") + Percorso});
        return false;
    }
}

bool MemorizzaDataControlloNelRegistroTelematici(const QString& Percorso, const QString& Stato) {
    return AggiornaRiga(QStringLiteral("MemorizzaDataControlloNelRegistroTelematici"), QFileInfo(Percorso).fileName(),
                        false, {}, [&](TDataSet* d) { Scrivi(d, QStringLiteral("stcontroll"), Stato); });
}

bool MemorizzaEsportatoInSendora(const QString& Percorso) {
    return AggiornaRiga(QStringLiteral("MemorizzaEsportatoInSendora"), QFileInfo(Percorso).fileName(), false, {},
                        [](TDataSet* d) {
                            Scrivi(d, QStringLiteral("dtinvio"), OggiTesto());
                            Scrivi(d, QStringLiteral("stcontroll"), StatoEsportatoInSendora);
                        });
}

bool MemorizzaDataInvioNelRegistroTelematici(const QString& Nome, const QString& Data) {
    return AggiornaRiga(QStringLiteral("MemorizzaDataInvioNelRegistroTelematici"), Nome + QStringLiteral(".tel"),
                        false, {}, [&](TDataSet* d) { Scrivi(d, QStringLiteral("dtinvio"), Data); });
}

bool ScriviEsitoNelRegistroTelematici(const QString& Nome, const QString& Protocollo, const QString& DataInvio,
                                      const QString& DataRicevuta, const QString& Esito, bool IgnoraMaiuscole) {
    const QString base = QFileInfo(Nome.trimmed()).completeBaseName();
    if (base.isEmpty())
        return false;
    return AggiornaRiga(QStringLiteral("scrivo nel registro ricevute"), base + QStringLiteral(".tel"),
                        !IgnoraMaiuscole, {}, [&](TDataSet* d) {
                            Scrivi(d, QStringLiteral("dtinvio"), DataInvio);
                            Scrivi(d, QStringLiteral("dtricevuta"), DataRicevuta);
                            Scrivi(d, QStringLiteral("protocollo"), Protocollo);
                            Scrivi(d, QStringLiteral("stato"), Esito.toUpper());
                        });
}
