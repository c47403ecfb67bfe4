#include "database/dialetti/LibDBDialetto.h"

#include <QDateTime>
#include <QRegularExpression>

TIndirizzoServer AnalizzaNomeServer(const QString& Server) {
    TIndirizzoServer r;
    const QString s = Server.trimmed();
    if (!s.startsWith(QLatin1String("pg:"), Qt::CaseInsensitive)) {
        r.Host = s;
        return r;
    }
    r.Motore = mdPostgreSQL;
    r.Host = s.mid(3);
    static const QRegularExpression Porta(QStringLiteral(":(\\d{1,5})$"));
    const auto m = Porta.match(r.Host);
    if (m.hasMatch()) {
        r.Porta = m.captured(1).toInt();
        r.Host.chop(m.capturedLength());
    }
    return r;
}

QString ComponiNomeServer(const TIndirizzoServer& Indirizzo) {
    if (Indirizzo.Motore == mdSQLite)
        return Indirizzo.Host;
    // A host with ':' of its own (an IPv6 address) always gets the port, so that its last part is
    // not read as one.
    const bool Porta = Indirizzo.Porta != TIndirizzoServer().Porta || Indirizzo.Host.contains(u':');
    return QStringLiteral("pg:") + Indirizzo.Host +
           (Porta ? u':' + QString::number(Indirizzo.Porta) : QString());
}

namespace {

// "yyyy-mm-dd" at the start of t, in characters or bytes, read directly: for every date of every
// row read.
template <typename T> QDate DataIso(const T* t, qsizetype n) {
    if (n < 10 || t[4] != '-' || t[7] != '-')
        return {};
    int Parti[3] = {0, 0, 0};
    const int Inizi[3] = {0, 5, 8}, Lunghezze[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = Inizi[k]; i < Inizi[k] + Lunghezze[k]; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return {};
            Parti[k] = Parti[k] * 10 + (t[i] - '0');
        }
    return QDate(Parti[0], Parti[1], Parti[2]);
}

// The same for a date kept as text, as SQLite keeps them (and what follows it).
QDate DataIso(const QString& t) {
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return QDate::fromString(t.left(10), Qt::ISODate);
    return DataIso(reinterpret_cast<const char16_t*>(t.utf16()), t.size());
}

} // namespace

QDate DataIsoGrezza(const char* Testo, qsizetype Lunghezza) {
    return DataIso(Testo, Lunghezza);
}

QVariant TDialettoDB::ValoreLetto(const QVariant& Grezzo, const TDefCampo& Def) const {
    if (Grezzo.isNull())
        return {};
    // A value that already has its column's type is kept as it is (no copy of the text).
    const int Tipo = Grezzo.typeId();
    switch (Def.Tipo) {
    case tdStringa:
    case tdMemo:
        return Tipo == QMetaType::QString ? Grezzo : QVariant(Grezzo.toString());
    case tdIntero:
        return Tipo == QMetaType::LongLong ? Grezzo : QVariant(Grezzo.toLongLong());
    case tdFloat:
    case tdBCD:
    case tdFMTBcd:
        return Tipo == QMetaType::Double ? Grezzo : QVariant(Grezzo.toDouble());
    case tdData:
        if (Grezzo.typeId() == QMetaType::QDate)
            return Grezzo;
        if (Grezzo.typeId() == QMetaType::QDateTime)
            return Grezzo.toDateTime().date();
        return DataIso(Grezzo.toString());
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

QString TDialettoDB::SelectConIdRiga(const QString& Tabella, const QString& Condizione) const {
    return QStringLiteral("select ") + FFatti.IdRiga + QStringLiteral(", * from ") + Tabella +
           (Condizione.isEmpty() ? QString() : QStringLiteral(" where (") + Condizione + u')');
}

QString TDialettoDB::AdattaDefinizione(QSqlDatabase& Db, const QString& Testo) const {
    // "#name" (quoted by the text's analysis) is a table of this connection only.
    static const QRegularExpression Temporanea(QStringLiteral("^(\\s*create\\s+)(table\\s+\"#[^#])"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString t = Testo;
    t.replace(Temporanea, QStringLiteral("\\1temporary \\2"));
    return AdattaTipi(Db, t);
}

TUniConnection::TRisultato TDialettoDB::InfoServer(TUniConnection& c, TInfoServer Info,
                                                   const QString&) const {
    const QString& Select = FFatti.SelectInfoServer[Info];
    if (Select.isEmpty())
        throw EUniError(QStringLiteral("Informazione non disponibile per ") + FFatti.NomeProdotto);
    return c.Apri({Select, {}});
}

TTipoDatoCampo TDialettoDB::TipoDecimale(int Cifre, int Decimali) {
    return Cifre <= 14 && Decimali <= 4 ? tdBCD : tdFMTBcd;
}

std::unique_ptr<TDialettoDB> CreaDialetto(TMotoreDB Motore) {
    return Motore == mdPostgreSQL ? CreaDialettoPostgreSQL() : CreaDialettoSQLite();
}

std::unique_ptr<TDialettoDB> CreaDialettoPerServer(const QString& Server) {
    return CreaDialetto(AnalizzaNomeServer(Server).Motore);
}
