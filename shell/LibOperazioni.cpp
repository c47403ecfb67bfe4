#include "shell/LibOperazioni.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"

namespace {

constexpr int IdResTraceLog = 495;

QString NomeTabellaTraceLog() {
    return GetNomeTabellaDaIdRes(IdResTraceLog);
}

// "key1 = "<identifier>"": the identifier travels as a literal of the program's SQL text, which
// the session binds as a value.
QString CondizioneChiave(const QString& Identificativo) {
    return SQLWhere(SQLConfrontoStr(CampoKey1, 0, Identificativo));
}

} // namespace

bool StartLockOperazione(const QString& NomeLock, const QString& Info, bool ShowWait) {
    return StartLock(NomeLock, ltTabella, Info, ShowWait);
}

bool EndLockOperazione(const QString& NomeLock) {
    return EndLock(NomeLock, ltTabella);
}

bool ScriviTraceLog(const QString& Identificativo, const QString& Descrizione) {
    const QString tabella = NomeTabellaTraceLog();
    if (tabella.isEmpty())
        return false;
    if (EsisteTraceLog(Identificativo))
        return EseguiSQL(QStringLiteral("update ") + tabella + QStringLiteral(" set ") + CampoKey1 +
                         QStringLiteral(" = ") + Letterale(Identificativo) + QStringLiteral(", ") +
                         CampoDescriz + QStringLiteral(" = ") + Letterale(Descrizione) + QLatin1Char(' ') +
                         CondizioneChiave(Identificativo));
    return EseguiSQL(QStringLiteral("insert into ") + tabella + QStringLiteral(" (") + CampoKey1 +
                     QStringLiteral(", ") + CampoDescriz + QStringLiteral(") values (") +
                     Letterale(Identificativo) + QStringLiteral(", ") + Letterale(Descrizione) +
                     QLatin1Char(')'));
}

void LeggiTraceLog(const QString& Identificativo, QString& Result) {
    Result.clear();
    const QString tabella = NomeTabellaTraceLog();
    if (tabella.isEmpty())
        return;
    const TQueryAperta q(
        EseguiQuery(SQLSelect({CampoDescriz}) + SQLFrom(tabella) + CondizioneChiave(Identificativo)));
    if (q && !q->IsEmpty())
        Result = q->Fields(0)->AsString();
}

bool EsisteTraceLog(const QString& Identificativo) {
    const QString tabella = NomeTabellaTraceLog();
    if (tabella.isEmpty())
        return false;
    const QString sql = SQLSelect({}) + SQLFrom(tabella) + CondizioneChiave(Identificativo);
    try {
        const TQueryAperta q(EseguiQuery(sql));
        return q && !q->IsEmpty();
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("EsisteTraceLog"),
            {QStringLiteral("Identificativo: ") + Identificativo, QStringLiteral("SQL : ") + sql});
        return false;
    }
}

bool CancellaTraceLog(const QString& Identificativo) {
    const QString tabella = NomeTabellaTraceLog();
    if (tabella.isEmpty())
        return false;
    return EseguiSQL(QStringLiteral("delete ") + SQLFrom(tabella) + CondizioneChiave(Identificativo),
                     {tabella});
}
