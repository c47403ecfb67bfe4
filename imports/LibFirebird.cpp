/*
 * Opens a Firebird archive through Qt's QIBASE driver, runs statements on it and reads fields from
 * the results. For a local server the file's header is checked before the driver gets the path, so
 * an unsupported file is refused with its own message. Connetti registers a named Qt connection,
 * which EseguiQuery looks up by name and Disconnetti removes. Queries come back already on their
 * first row, and the field readers fall back on the caller's default when there is no query, row
 * or value.
 */
#include "imports/LibFirebird.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "imports/LibUtilitaPorting.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TFirebird ArchivioFirebird;

namespace {

const QString Driver = QStringLiteral("QIBASE");
// The header page of an archive: its type (1) in byte 0, the on-disk structure in bytes 18-19
// (little-endian), with the high bit set by Firebird.
constexpr int PosizioneVersione = 18;
constexpr quint16 FlagFirebird = 0x8000;
constexpr quint16 VersioneSupportata = 12;

bool ServerLocale(const QString& Server) {
    const QString s = Server.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           s.compare(QLatin1String("LocalServer"), Qt::CaseInsensitive) == 0;
}

// Reports the exception being handled under the routine's name with its lines, the cause first.
void Segnala(const QString& Routine, const QString& Causa, const QStringList& Righe) {
    // Thrown only to be caught at once: the cause travels in the exception, since
    // SegnalaEccezioneParametri is passed just the routine and the lines.
    try {
        RaiseEccezione(Causa);
    } catch (...) {
        SegnalaEccezioneParametri(Routine, Righe);
    }
}

} // namespace

bool VerificaArchivioFirebird(const QString& NomeFile, QString& Errore) {
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly)) {
        Errore = QStringLiteral("Impossibile leggere l'archivio: ") + NomeFile + QStringLiteral(" (") +
                 f.errorString() + QLatin1Char(')');
        return false;
    }
    const QByteArray Testata = f.read(PosizioneVersione + 2);
    if (Testata.size() < PosizioneVersione + 2 || Testata.at(0) != 1) {
        Errore = QStringLiteral("Il file non è un archivio Firebird: ") + NomeFile;
        return false;
    }
    // Bytes 0C 80 give 0x800C: the high bit is set and the rest is 12, so the file is accepted.
    // Going through quint8 keeps a byte of 0x80 or more from being sign-extended.
    const quint16 Versione = quint16(quint8(Testata.at(PosizioneVersione))) |
                             quint16(quint16(quint8(Testata.at(PosizioneVersione + 1))) << 8);
    if (!(Versione & FlagFirebird)) {
        Errore = QStringLiteral("Il file non è un archivio Firebird: ") + NomeFile;
        return false;
    }
    if ((Versione & ~FlagFirebird) != VersioneSupportata) {
        Errore = QStringLiteral("Archivio di versione non supportata: ") + NomeFile +
                 QStringLiteral(" (va convertito con gbak)");
        return false;
    }
    return true;
}

int TQueryFirebird::IndiceCampo(const QString& Nome) const {
    if (FIndici.isEmpty()) {
        const QSqlRecord Record = record();
        // Walked backwards because insert overwrites: when two columns share a name, the first
        // one's index is the one that stays.
        for (int i = Record.count() - 1; i >= 0; --i)
            FIndici.insert(Record.fieldName(i).toLower(), i);
    }
    return FIndici.value(Nome.toLower(), -1);
}

QString PasswordFirebird() {
    // The management product's archives are made with this password: without the setting they open
    // as they come, and an office that changed it says so in the setting.
    return ReadRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), QStringLiteral("FirebirdPassword"),
                         QStringLiteral("K7t_R2mix"), false);
}

TFirebird::~TFirebird() {
    if (FConnesso)
        Disconnetti();
}

bool TFirebird::Connetti(const QString& Server, const QString& Database) {
    const QStringList Righe{QStringLiteral("Server: ") + Server, QStringLiteral("Database: ") + Database};
    // The earlier archive is closed before the new one is checked, so a failed attempt leaves
    // nothing connected.
    if (FConnesso)
        Disconnetti();
    if (!QSqlDatabase::isDriverAvailable(Driver)) {
        Segnala(QStringLiteral("TFirebird.Connetti"),
                QStringLiteral("Driver Firebird (QIBASE) non disponibile: installare libqt6sql6-ibase"), Righe);
        return false;
    }
    QString Errore;
    // On a remote server the path belongs to that machine, so the file cannot be examined from
    // here.
    if (ServerLocale(Server) && !VerificaArchivioFirebird(Database, Errore)) {
        Segnala(QStringLiteral("TFirebird.Connetti"), Errore, Righe);
        return false;
    }
    // The object's address keeps the connections of two live TFirebird objects apart in Qt's
    // global list.
    FNomeConnessione = QStringLiteral("zov_firebird_") + QString::number(quintptr(this), 16);
    {
        // Db lives in its own block because removeDatabase needs every handle to the connection
        // gone; the error text is copied out before the block ends.
        QSqlDatabase Db = QSqlDatabase::addDatabase(Driver, FNomeConnessione);
        if (!ServerLocale(Server))
            Db.setHostName(Server.trimmed());
        Db.setDatabaseName(Database);
        Db.setUserName(ReadRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting),
                                     QStringLiteral("FirebirdUtente"), QStringLiteral("SYSDBA"), false));
        Db.setPassword(PasswordFirebird());
        if (Db.open()) {
            FConnesso = true;
            return true;
        }
        Errore = Db.lastError().text();
    }
    QSqlDatabase::removeDatabase(FNomeConnessione);
    FNomeConnessione.clear();
    Segnala(QStringLiteral("TFirebird.Connetti"), Errore, Righe);
    return false;
}

// Queries obtained from EseguiQuery should be released before this, as removing the connection
// leaves them unusable.
void TFirebird::Disconnetti() {
    if (!FNomeConnessione.isEmpty()) {
        QSqlDatabase::database(FNomeConnessione, false).close();
        QSqlDatabase::removeDatabase(FNomeConnessione);
    }
    FNomeConnessione.clear();
    FConnesso = false;
}

// Null means not connected, which is not reported, or a failed statement. A statement that gives
// no rows still returns a query, with isValid() false.
std::unique_ptr<TQueryFirebird> TFirebird::EseguiQuery(const QString& SQL, bool Silenzioso) {
    if (!FConnesso)
        return nullptr;
    auto Query = std::make_unique<TQueryFirebird>(QSqlDatabase::database(FNomeConnessione, false));
    if (!Query->exec(SQL)) {
        if (!Silenzioso)
            Segnala(QStringLiteral("TFirebird.EseguiQuery"), Query->lastError().text(), {QStringLiteral("SQL: ") + SQL});
        return nullptr;
    }
    // Already on the first row: a caller that starts its loop with next() would skip it.
    Query->first();
    return Query;
}

void TFirebird::ChiudiQuery(std::unique_ptr<TQueryFirebird>& Query) {
    Query.reset();
}

bool TFirebird::EsisteTabella(const QString& NomeTabella, bool Silenzioso) {
    if (!FConnesso)
        return false;
    const QString SQL = QStringLiteral("select count(*) from ") + NomeTabella;
    // The name reaches the statement as it is: only a plain identifier is sent.
    static const QRegularExpression Identificatore(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!Identificatore.match(NomeTabella).hasMatch()) {
        if (!Silenzioso)
            Segnala(QStringLiteral("TFirebird.EsisteTabella"), QStringLiteral("Nome tabella non valido"),
                    {QStringLiteral("Nome tabella: ") + NomeTabella, QStringLiteral("SQL: ") + SQL});
        return false;
    }
    // A count gives one row even for an empty table, so the table is found whether or not it holds
    // data; a failed statement gives null and so false.
    std::unique_ptr<TQueryFirebird> Query = EseguiQuery(SQL, Silenzioso);
    return Query && Query->isValid();
}

QVariant TFirebird::GetValoreCampo(const TQueryFirebird* Query, const QString& NomeCampo, const QVariant& Default) {
    if (!Query || !Query->isValid())
        return Default;
    const int i = Query->IndiceCampo(NomeCampo);
    if (i < 0 || Query->isNull(i))
        return Default;
    return Query->value(i);
}

// The default goes through the same conversion as a field's value, so a default that is neither
// empty nor a date does not come back as it was given.
QVariant TFirebird::GetValoreCampoData(const TQueryFirebird* Query, const QString& NomeCampo, const QVariant& Default) {
    const QVariant Valore = GetValoreCampo(Query, NomeCampo, Default);
    QString Testo;
    // A date column is first put in text form, 5 March 2021 as "05/03/2021", so that it and dates
    // stored as text share the check below.
    if (Valore.typeId() == QMetaType::QDate || Valore.typeId() == QMetaType::QDateTime)
        Testo = Valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    else
        Testo = Valore.toString().trimmed();
    // Returned untouched, so an empty default keeps its own type and nullness.
    if (Testo.isEmpty())
        return Valore;
    const QString Data = NormalizzaData(Testo);
    // Text that is not a valid date gives an empty string, not the default.
    return IsValidDateStr(Data) ? DateToYYYYMMDD(Data) : QString();
}
