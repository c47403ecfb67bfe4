/*
 * Parses a server string into engine, host and port, creates the matching SQL dialect, and
 * converts raw column values to the type their field definition declares. The engine chosen by the
 * parser is what the factory expects.
 */
#include "database/LibDBDialetto.h"

#include <QDateTime>
#include <QRegularExpression>

TIndirizzoServer AnalizzaNomeServer(const QString& Server) {
    TIndirizzoServer r;
    const QString s = Server.trimmed();
    // Without the prefix the whole trimmed text becomes Host, and engine and port keep their
    // defaults.
    if (!s.startsWith(QLatin1String("pg:"), Qt::CaseInsensitive)) {
        r.Host = s;
        return r;
    }
    r.Motore = mdPostgreSQL;
    r.Host = s.mid(3);
    // Only a final colon with digits counts as a port: "pg:db1:5433" gives Host "db1" and Porta
    // 5433.
    static const QRegularExpression Porta(QStringLiteral(":(\\d{1,5})$"));
    const auto m = Porta.match(r.Host);
    if (m.hasMatch()) {
        r.Porta = m.captured(1).toInt();
        r.Host.chop(m.capturedLength());
    }
    return r;
}

QVariant TDialettoDB::ValoreLetto(const QVariant& Grezzo, const TDefCampo& Def) const {
    // Leaving early keeps NULL distinct from an empty text, 0 or false.
    if (Grezzo.isNull())
        return {};
    switch (Def.Tipo) {
    case tdStringa:
    case tdMemo:
        return Grezzo.toString();
    case tdIntero:
        return Grezzo.toLongLong();
    case tdFloat:
    case tdBCD:
    case tdFMTBcd:
        return Grezzo.toDouble();
    case tdData:
        if (Grezzo.typeId() == QMetaType::QDate)
            return Grezzo;
        if (Grezzo.typeId() == QMetaType::QDateTime)
            return Grezzo.toDateTime().date();
        // Ten characters drop any time part: "2024-03-05 10:30:00" still gives 2024-03-05.
        return QDate::fromString(Grezzo.toString().left(10), Qt::ISODate);
    case tdDataOra:
        if (Grezzo.typeId() == QMetaType::QDateTime)
            return Grezzo;
        return QDateTime::fromString(Grezzo.toString(), Qt::ISODate);
    case tdBooleano:
        return Grezzo.toBool();
    default:
        return Grezzo;
    }
}

QString TDialettoDB::IdentificatoreQuotato(const QString& Nome) const {
    // Doubling inner quotes keeps them inside the identifier: a"b becomes "a""b".
    return u'"' + QString(Nome).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

std::unique_ptr<TDialettoDB> CreaDialetto(TMotoreDB Motore) {
    return Motore == mdPostgreSQL ? CreaDialettoPostgreSQL() : CreaDialettoSQLite();
}

// Decimal columns: up to 14 digits and 4 decimals are BCD fields, wider ones FMTBcd fields.
TTipoDatoCampo TipoDecimale(int Cifre, int Decimali) {
    // Either limit alone forces tdFMTBcd, as with 10 digits and 5 decimals.
    return Cifre <= 14 && Decimali <= 4 ? tdBCD : tdFMTBcd;
}
