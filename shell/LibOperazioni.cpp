#include "shell/LibOperazioni.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "database/lock/LibLockUtils.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"

namespace {

constexpr int IdResTraceLog = 495;

QString NomeTabellaTraceLog() {
    return GetNomeTabellaDaIdRes(IdResTraceLog);
}

// "key1 = "<identifier>"": the identifier travels as a literal of the program's SQL text, which
// the session binds as a value.
QString CondizioneChiave(const QString& Identificativo) {
    return SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Identificativo));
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
        return EseguiSQL(QStringLiteral("update ") + tabella + QStringLiteral(" set key1 = ") +
                         Letterale(Identificativo) + QStringLiteral(", descriz = ") + Letterale(Descrizione) +
                         QLatin1Char(' ') + CondizioneChiave(Identificativo));
    return EseguiSQL(QStringLiteral("insert into ") + tabella + QStringLiteral(" (key1, descriz) values (") +
                     Letterale(Identificativo) + QStringLiteral(", ") + Letterale(Descrizione) +
                     QLatin1Char(')'));
}

void LeggiTraceLog(const QString& Identificativo, QString& Result) {
    Result.clear();
    const QString tabella = NomeTabellaTraceLog();
    if (tabella.isEmpty())
        return;
    TUniQuery* q = EseguiQuery(SQLSelect({QStringLiteral("descriz")}) + SQLFrom(tabella) +
                               CondizioneChiave(Identificativo));
    if (q && !q->IsEmpty())
        Result = q->Fields(0)->AsString();
    ChiudiQuery(q);
}

bool EsisteTraceLog(const QString& Identificativo) {
    const QString tabella = NomeTabellaTraceLog();
    if (tabella.isEmpty())
        return false;
    const QString sql = SQLSelect({}) + SQLFrom(tabella) + CondizioneChiave(Identificativo);
    TUniQuery* q = nullptr;
    try {
        q = EseguiQuery(sql);
        const bool esiste = q && !q->IsEmpty();
        ChiudiQuery(q);
        return esiste;
    } catch (...) {
        SegnalaEccezioneParametri(
            QStringLiteral("EsisteTraceLog"),
            {QStringLiteral("Identificativo: ") + Identificativo, QStringLiteral("SQL : ") + sql});
        ChiudiQuery(q);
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
