#include "database/dialetti/LibDBDialetto.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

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

// Cifre (decimal digits, the first maybe "0") times 10^Spostamento, in steps of the scale: rounded
// half away from zero to whole steps, and written with Scala decimals.
QString TestoDaCifre(QVarLengthArray<char, 64>& Cifre, int Spostamento, int Scala, bool Negativo) {
    if (Spostamento >= 0) {
        Cifre.insert(Cifre.end(), Spostamento, '0');
    } else {
        const qsizetype Tenute = qMax<qsizetype>(0, Cifre.size() + Spostamento);
        const bool Su = Tenute < Cifre.size() && -Spostamento <= Cifre.size() && Cifre[Tenute] >= '5';
        Cifre.resize(Tenute);
        if (Su) {
            qsizetype i = Cifre.size() - 1;
            for (; i >= 0 && Cifre[i] == '9'; --i)
                Cifre[i] = '0';
            if (i < 0)
                Cifre.insert(Cifre.begin(), '1');
            else
                ++Cifre[i];
        }
    }
    qsizetype Zeri = 0;
    while (Zeri < Cifre.size() - 1 && Cifre[Zeri] == '0')
        ++Zeri;
    Cifre.remove(0, Zeri);
    if (Cifre.size() <= Scala)
        Cifre.insert(Cifre.begin(), Scala + 1 - Cifre.size(), '0');
    if (Scala > 0)
        Cifre.insert(Cifre.end() - Scala, '.');
    const bool Zero = std::all_of(Cifre.cbegin(), Cifre.cend(), [](char c) { return c == '0' || c == '.'; });
    if (Negativo && !Zero)
        Cifre.insert(Cifre.begin(), '-');
    return QString::fromLatin1(Cifre.constData(), Cifre.size());
}

// "d.ddd…e±XX" as the digits without the point, and the power of ten of the last one.
int CifreScientifiche(std::string_view Testo, QVarLengthArray<char, 64>& Cifre) {
    const size_t e = Testo.find('e');
    Cifre.clear();
    for (const char c : Testo.substr(0, e))
        if (c != '.')
            Cifre.append(c);
    const std::string_view Esponente = Testo.substr(e + 1);
    int x = 0;
    std::from_chars(Esponente.data() + (Esponente.front() == '+'), Esponente.data() + Esponente.size(), x);
    return x - int(Cifre.size() - 1);
}

} // namespace

QString TestoDecimale(double Valore, int Scala) {
    if (!std::isfinite(Valore) || Scala < 0)
        return QString::number(Valore, 'g', 15);
    const double Assoluto = std::fabs(Valore);
    const bool Negativo = Valore < 0;
    QVarLengthArray<char, 64> Cifre;
    // The value is the digits times 10^(power + scale) steps of the scale. Fifteen digits, unless
    // the scale reaches beyond them (a long decimal column): then as many as the value holds.
    // The shortest digits that read back as the value are its 15 digits whenever they are no
    // more than 15 of a normal number (the next 15-digit value lies farther than its binary
    // neighbours): they are found without the engine of Qt's exact printing.
    char Breve[32];
    const auto Fine = std::to_chars(Breve, Breve + sizeof Breve, Assoluto, std::chars_format::scientific).ptr;
    int Potenza = CifreScientifiche({Breve, size_t(Fine - Breve)}, Cifre);
    if (Cifre.size() <= 15 && (Assoluto == 0 || Assoluto >= std::numeric_limits<double>::min()))
        return TestoDaCifre(Cifre, Potenza + Scala, Scala, Negativo);
    const auto Forma = [&](int Precisione) {
        return CifreScientifiche(QString::number(Assoluto, 'e', Precisione).toStdString(), Cifre) + Scala;
    };
    int Spostamento = Forma(14);
    if (Spostamento > 0)
        Spostamento = Forma(QLocale::FloatingPointShortest);
    return TestoDaCifre(Cifre, Spostamento, Scala, Negativo);
}

namespace {

// "yyyy-mm-dd" (and what follows it), as the engines keep dates, or "yyyy/mm/dd" as the program
// writes them in SQL, at the start of t, in characters or bytes: read directly, for every date of
// every row read.
template <typename T> QDate DataIso(const T* t, qsizetype n) {
    if (n < 10 || (t[4] != '-' && t[4] != '/') || t[7] != t[4])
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

// The same for a date kept as text, as SQLite keeps them.
QDate DataIso(const QString& t) {
    if (const QDate d = DataIso(reinterpret_cast<const char16_t*>(t.utf16()), t.size()); d.isValid())
        return d;
    return QDate::fromString(t.left(10), Qt::ISODate);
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
