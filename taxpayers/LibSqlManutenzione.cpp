/*
 * Sends the maintenance statements through the session's one connection and turns results into
 * plain lists. Reads go through Leggi or Apri, changes through EseguiIstruzione, and both repeat
 * after a lock time-out by way of ReExecuteDataSetOnError. Failures are raised, so callers need a
 * catch of their own.
 */
#include "taxpayers/LibSqlManutenzione.h"

#include "database/definizioni/LibResUtils.h"

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"

namespace {

// Raises instead of returning null, so the callers use the pointer unchecked.
TUniConnection* Connessione() {
    if (!UniDB || !UniDB->Connesso())
        throw EUniError(QStringLiteral("Nessuna connessione al database"));
    return UniDB->Connessione();
}

// A read kept by scope, waiting out a lock time-out like every statement of the session.
void Apri(TUniQuery& Q, const QString& SQL) {
    Q.SetSQL(PreparaTestoSQL(SQL));
    ReExecuteDataSetOnError(&Q);
}

// PerRiga sees the query standing on the current row; Q ends with this call, so keep values, not
// references to it.
template <typename F> void Leggi(const QString& SQL, F&& PerRiga) {
    TUniQuery Q(Connessione());
    Apri(Q, SQL);
    for (Q.First(); !Q.Eof(); Q.Next())
        PerRiga(Q);
}

} // namespace

int EseguiIstruzione(const QString& SQL) {
    TTestoSQL Testo;
    TUniConnection* c = Connessione();
    if (!AnalizzaTestoProgramma(SQL, Testo))
        throw EUniError(QStringLiteral("Istruzione non valida: ") + MascheraValoriSQL(SQL), teTestoSQLNonValido);
    // The message shows the statement with its values masked, as it may end up on screen or in a
    // log.
    TUniSQL Comando(c);
    // Comando keeps a pointer to Testo, which is declared earlier and so outlives it.
    Comando.Analizzato = &Testo;
    ReExecuteDataSetOnError(&Comando);
    return Comando.RowsAffected;
}

void InserisciRighe(const QString& Tabella, const QStringList& Colonne, const QList<QStringList>& Righe) {
    // Well under the engines' limit on the parameters of one statement.
    constexpr int RighePerIstruzione = 200;
    const QString Inizio = QStringLiteral("insert into ") + Tabella + QStringLiteral(" (") + Colonne.join(u',') +
                           QStringLiteral(") values ");
    // 450 rows go out as 200, 200 and 50; an empty list sends nothing. A failure in a later batch
    // comes after the earlier ones have run.
    for (qsizetype i = 0; i < Righe.size(); i += RighePerIstruzione) {
        QStringList Valori;
        for (const QStringList& r : Righe.mid(i, RighePerIstruzione)) {
            QStringList v;
            for (const QString& t : r)
                v << Letterale(t);
            Valori << u'(' + v.join(u',') + u')';
        }
        EseguiIstruzione(Inizio + Valori.join(u','));
    }
}

QStringList LeggiRiga(const QString& SQL) {
    QStringList Valori;
    bool Letta = false;
    Leggi(SQL, [&](TUniQuery& Q) {
        // Leggi has no early exit: further rows are still walked, and skipped here.
        if (Letta)
            return;
        Letta = true;
        for (int i = 0; i < Q.FieldCount(); ++i)
            Valori << Q.Fields(i)->AsString();
    });
    return Valori;
}

QList<qint64> LeggiConteggi(const QString& SQL) {
    QList<qint64> Conteggi;
    // Text that is not a whole number, such as an empty one, gives 0.
    for (const QString& v : LeggiRiga(SQL))
        Conteggi << v.toLongLong();
    return Conteggi;
}

QStringList LeggiValori(const QString& SQL) {
    QStringList Valori;
    Leggi(SQL, [&](TUniQuery& Q) { Valori << Q.Fields(0)->AsString(); });
    return Valori;
}

QList<TDefCampo> LeggiColonne(const QString& Tabella) {
    TUniQuery Q(Connessione());
    // The false condition brings back no rows, just the column definitions.
    Apri(Q, QStringLiteral("select * from ") + Tabella + QStringLiteral(" where 1=0"));
    return Q.DefinizioniCampi();
}

QString TitoloTabella(const QString& Tabella) {
    const QString Titolo = TitoloDefinitoTabella(Tabella);
    return Titolo.isEmpty() ? Tabella : Titolo;
}
