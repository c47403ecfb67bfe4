#include "shell/LibRecenti.h"

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "platform/Ambiente.h"
#include "shell/LibImpostazioni.h"

#include <QSet>
#include <algorithm>

namespace {

const QLatin1Char Separatore('*');

QDateTime TestoInDataOra(const QString& Testo) {
    const QString t = Testo.trimmed();
    const QDate data = TestoInData(t.section(QLatin1Char(' '), 0, 0));
    const QTime ora = QTime::fromString(t.section(QLatin1Char(' '), 1, 1), QStringLiteral("hh:mm:ss"));
    return data.isValid() ? QDateTime(data, ora.isValid() ? ora : QTime(0, 0)) : QDateTime();
}

} // namespace

QString TDichiarantiRecenti::InTesto(const TDichiaranteRecente& Riga) {
    return QStringList{Riga.Key1, Riga.Cognome, Riga.Nome, FormatoDataOra(Riga.LastAccess)}.join(Separatore);
}

TDichiaranteRecente TDichiarantiRecenti::DaTesto(const QString& Testo) {
    // The fourth part takes the rest of the text.
    const QStringList parti = Testo.split(Separatore);
    return {parti.value(0).trimmed(), parti.value(1).trimmed(), parti.value(2).trimmed(),
            TestoInDataOra(parti.mid(3).join(Separatore))};
}

void TDichiarantiRecenti::InitDichiarantiRecenti() {
    try {
        FRighe.clear();
        const QString tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
        if (tabella.isEmpty())
            return;
        QSet<QString> esistenti;
        {
            const TQueryAperta q(EseguiQuery(SQLSelect({CampoKey1}) + SQLFrom(tabella)));
            if (!q)
                return;
            for (q->First(); !q->Eof(); q->Next())
                esistenti.insert(GetValoreCampo(q, CampoKey1, QString()).toString().toUpper());
        }
        for (const QString& testo : PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti) {
            const TDichiaranteRecente riga = DaTesto(testo);
            if (riga.Key1.isEmpty() || !esistenti.contains(riga.Key1.toUpper()))
                continue;
            FRighe << riga;
        }
        AggiornaDichiarantiRecenti();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("InitDichiarantiRecenti"));
    }
}

void TDichiarantiRecenti::AddDichiarantiRecenti(const QString& Key1, const QString& Cognome,
                                                const QString& Nome) {
    try {
        auto it = std::find_if(FRighe.begin(), FRighe.end(), [&](const TDichiaranteRecente& r) {
            return r.Key1.compare(Key1, Qt::CaseInsensitive) == 0;
        });
        if (it == FRighe.end())
            it = FRighe.insert(FRighe.end(), TDichiaranteRecente{});
        *it = {Key1, Cognome, Nome, Adesso()};
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AddDichiarantiRecenti"));
    }
}

void TDichiarantiRecenti::AggiornaDichiarantiRecenti() {
    try {
        const QString registro = GetNomeTabellaDaIdRes(0);
        if (FRighe.isEmpty() || registro.isEmpty())
            return;
        QStringList condizioni;
        for (const TDichiaranteRecente& r : FRighe)
            condizioni << SQLConfrontoStr(CampoKey1, 0, r.Key1);
        const TQueryAperta q(EseguiQuery(QStringLiteral("select key1,cogn_rag_s,nome from ") + registro +
                                         QLatin1Char(' ') + SQLWhere(condizioni.join(QStringLiteral(" or ")))));
        if (q) {
            for (TDichiaranteRecente& r : FRighe) {
                if (!q->Locate(CampoKey1, r.Key1))
                    continue;
                r.Cognome = GetValoreCampo(q, QStringLiteral("cogn_rag_s"), QString()).toString();
                r.Nome = GetValoreCampo(q, QStringLiteral("nome"), QString()).toString();
            }
        }
    } catch (...) {
        SegnalaEccezione(QStringLiteral("AggiornaDichiarantiRecenti"));
    }
}

QList<TDichiaranteRecente> TDichiarantiRecenti::Ordinati() const {
    QList<TDichiaranteRecente> righe = FRighe;
    std::stable_sort(righe.begin(), righe.end(),
                     [](const TDichiaranteRecente& a, const TDichiaranteRecente& b) {
                         return a.LastAccess > b.LastAccess;
                     });
    return righe;
}

void TDichiarantiRecenti::DoneDichiarantiRecenti() {
    try {
        if (!EsisteTabellaImpostazioni())
            return;
        // Newest first: the settings keep only the first MaxDocumentiRecenti entries, and they
        // must be the most recent ones, not the first ever added.
        QStringList testi;
        for (const TDichiaranteRecente& r : Ordinati()) {
            if (testi.size() == MaxDocumentiRecenti)
                break;
            testi << InTesto(r);
        }
        PrgConf.Impostazioni.ApplicazioneUtente.DocumentiRecenti = testi;
        SalvaImpostazioni();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("DoneDichiarantiRecenti"));
    }
}
