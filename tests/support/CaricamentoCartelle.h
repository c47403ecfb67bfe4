#pragma once

// The start-up load of the program's file tables from source folders, as the fixtures need it
// before nearly every database test. The real load stores some 500 files one by one, each under
// a lock and with commits of its own: about a second a test on SQLite and two on PostgreSQL.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Copies the files of Cartelle, in order, into CartellaImporta and runs the start-up load
// (CreaTabelleDiSistema) on the folder as it then stands: files the caller wrote there before
// (definitions of its own) are loaded along. True when both succeeded.
// The first call of a test process for a set of folders and of waiting files on an engine goes
// the real way and keeps what it left: the rows of the four file tables and the files left in the
// import folder. A later call with the same folders and waiting files of the same names, sizes,
// modification times and contents, on file tables without rows (so that the real load would
// store the same), creates the tables with the program's own routine, writes those rows in one
// transaction and leaves the import folder as the real load left it.
bool CaricaCartelle(const QStringList& Cartelle, const QString& CartellaImporta);

// Gives every file in Cartella one fixed modification time. The load stores each file's time, so
// files a fixture writes into the import folder at every case would otherwise make every load a
// new one; the time lies in the past, so that a file a test writes later is newer.
bool FissaUltimaModifica(const QString& Cartella);

// A file of a folder as it stood: name, contents, modification time.
struct TFileCartella {
    QString Nome;
    QByteArray Dati;
    QDateTime UltimaModifica;
};

// What a load would read of the files in Cartella: each one's name, size, time and a digest of
// its contents. Nothing when one cannot be read, since then the real load must run and meet it.
std::optional<QString> ImprontaFileCartella(const QString& Cartella);
// The files of Cartella; nothing when one cannot be read.
std::optional<QList<TFileCartella>> LeggiFileCartella(const QString& Cartella);
// Leaves Cartella holding exactly File, with their times. False when a file cannot be removed or
// written.
bool RimettiFileCartella(const QList<TFileCartella>& File, const QString& Cartella);
