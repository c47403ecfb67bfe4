/*
 * Takes and frees named locks for long operations, and keeps marker rows in the trace log table.
 * The lock functions both pass the kind ltTabella, so a lock is ended with the kind it was started
 * with. The trace functions first resolve the table name and stop when it is empty, then pick the
 * marker's rows through the shared condition of CondizioneChiave. ScriviTraceLog depends on
 * TraceLogPresente to choose between update and insert.
 */
#include "shell/LibOperazioni.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"

#include <optional>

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

// Whether the marker's row is there; nothing when the read failed (reported here), so that a
// writer never takes a failed read for an absent row and inserts a second one.
std::optional<bool> TraceLogPresente(const QString& Tabella, const QString& Identificativo) {
    const QString sql = SQLSelect({}) + SQLFrom(Tabella) + CondizioneChiave(Identificativo);
    try {
        const TQueryAperta q(EseguiQuery(sql));
        // A null query counts as a failed read, not as an absent row.
        if (!q)
            return std::nullopt;
        return !q->IsEmpty();
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("EsisteTraceLog"),
            {QStringLiteral("Identificativo: ") + Identificativo, QStringLiteral("SQL: ") + sql});
        return std::nullopt;
    }
}

} // namespace

bool StartLockOperazione(const QString& NomeLock, const QString& Info, bool ShowWait) {
    return StartLock(NomeLock, ltTabella, Info, ShowWait);
}

// NomeLock must be the name given to StartLockOperazione, as nothing else passed here identifies
// the lock.
bool EndLockOperazione(const QString& NomeLock) {
    return EndLock(NomeLock, ltTabella);
}

bool ScriviTraceLog(const QString& Identificativo, const QString& Descrizione) {
    const QString tabella = NomeTabellaTraceLog();
    if (tabella.isEmpty())
        return false;
    const std::optional<bool> presente = TraceLogPresente(tabella, Identificativo);
    // Tests the optional, not the bool inside it: a failed read stops here, while a contained
    // false goes on to the insert.
    if (!presente)
        return false;
    // The update writes key1 again in the spelling passed in, together with the new text.
    if (*presente)
        return EseguiSQL(QStringLiteral("update ") + tabella + QStringLiteral(" set ") + CampoKey1 +
                         QStringLiteral(" = ") + Letterale(Identificativo) + QStringLiteral(", ") +
                         CampoDescriz + QStringLiteral(" = ") + Letterale(Descrizione) + QLatin1Char(' ') +
                         CondizioneChiave(Identificativo));
    return EseguiSQL(QStringLiteral("insert into ") + tabella + QStringLiteral(" (") + CampoKey1 +
                     QStringLiteral(", ") + CampoDescriz + QStringLiteral(") values (") +
                     Letterale(Identificativo) + QStringLiteral(", ") + Letterale(Descrizione) +
                     QLatin1Char(')'));
}

// Result is cleared first, so no early return leaves the caller's old text in it. An empty Result
// may also be a marker with an empty description: EsisteTraceLog tells the two apart. Exceptions
// of the query are not caught here and reach the caller.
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
    // The name is tested first, so no query is built on an empty table name.
    return !tabella.isEmpty() && TraceLogPresente(tabella, Identificativo).value_or(false);
}

bool CancellaTraceLog(const QString& Identificativo) {
    const QString tabella = NomeTabellaTraceLog();
    if (tabella.isEmpty())
        return false;
    return EseguiSQL(QStringLiteral("delete ") + SQLFrom(tabella) + CondizioneChiave(Identificativo),
                     {tabella});
}
