/*
 * Builds the SQL tests that find values SQLite stored outside a column's declared kind; both
 * functions return nothing on another engine or without a session.
 */
#include "database/dialetti/LibDBValoriFuoriTipo.h"

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"

namespace {

// SQLite's columns have an affinity, not a type: they keep what they are given.
bool ColonneSenzaTipo() {
    return UniDB && UniDB->Dialetto() && UniDB->Dialetto()->Motore() == mdSQLite;
}

} // namespace

QStringList CondizioniNumeroFuoriTipo(const QString& Valore, TTipoCampo Tipo) {
    const TInfoTipoCampo* info = InfoTipoCampo(Tipo);
    if (!ColonneSenzaTipo() || !info)
        return {};
    // With Precisione 10 and Scala 2 the last limit is 1e8: 99999999.99 passes, 100000000 is
    // caught. A null meets none of the three.
    return {QStringLiteral("typeof(%1) not in ('integer', 'real', 'null')").arg(Valore),
            QStringLiteral("%1 <> round(%1, %2)").arg(Valore).arg(info->Scala),
            QStringLiteral("abs(%1) >= 1e%2").arg(Valore).arg(info->Precisione - info->Scala)};
}

QString CondizioneNonIntero(const QString& Valore) {
    if (!ColonneSenzaTipo())
        return {};
    return QStringLiteral("typeof(%1) not in ('integer', 'null')").arg(Valore);
}
