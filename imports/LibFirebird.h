#pragma once

// Read access to the Firebird archives of the management product whose subject registry the
// porting takes over: one connection, a few read operations, nothing ever written.
//
// The connection goes through Qt's "QIBASE" driver (the Firebird client library). An empty server,
// "localhost" or "LocalServer" opens the archive file through the embedded engine; another name
// is a Firebird server, the archive a path on it. User and password are settings of the machine's
// registry file (section "Software\Quorvane\Porting": "FirebirdUtente", default SYSDBA;
// "FirebirdPassword", default the password the management product gives its archives). The
// embedded engine of Firebird 3 opens on-disk structure 12 only; an older archive is recognised
// from its header and refused with the way to convert it.

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

// The password the archives are opened with: the setting "FirebirdPassword", or its default.
QString PasswordFirebird();

// A query on an archive: its columns found by name ignoring case, the names read once.
class TQueryFirebird : public QSqlQuery {
public:
    using QSqlQuery::QSqlQuery;
    // The column's position; -1 when the query has no such column.
    int IndiceCampo(const QString& Nome) const;

private:
    mutable QHash<QString, int> FIndici; // lower-case names, filled at the first look-up
};

class TFirebird {
public:
    TFirebird() = default;
    ~TFirebird();
    TFirebird(const TFirebird&) = delete;
    TFirebird& operator=(const TFirebird&) = delete;

    // False after the report naming server and archive.
    bool Connetti(const QString& Server, const QString& Database);
    void Disconnetti();
    bool Connesso() const { return FConnesso; }

    // The statement's rows, standing on the first one (not valid when there is none); nullptr when
    // not connected or the statement fails (reported unless Silenzioso). Closed by ChiudiQuery.
    std::unique_ptr<TQueryFirebird> EseguiQuery(const QString& SQL, bool Silenzioso);
    void ChiudiQuery(std::unique_ptr<TQueryFirebird>& Query);
    // Whether the table can be read (also when it has no rows).
    bool EsisteTabella(const QString& NomeTabella, bool Silenzioso);
    // The column of the current row (name compared ignoring case: Firebird keeps names in upper
    // case); Default when the query, the column or the value is missing.
    QVariant GetValoreCampo(const TQueryFirebird* Query, const QString& NomeCampo, const QVariant& Default);
    // The same as a date "yyyymmdd"; empty text when the value is no date.
    QVariant GetValoreCampoData(const TQueryFirebird* Query, const QString& NomeCampo, const QVariant& Default);

private:
    QString FNomeConnessione;
    bool FConnesso = false;
};

// The one connection of the porting window.
extern TFirebird ArchivioFirebird;

// Whether an archive file on this machine can be opened by the embedded engine; otherwise the
// cause in Errore ("Archivio di versione non supportata: ..." for an older on-disk structure).
bool VerificaArchivioFirebird(const QString& NomeFile, QString& Errore);
