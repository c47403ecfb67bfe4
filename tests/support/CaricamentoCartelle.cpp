/*
 * Fills the file tables from source folders, running the real load once for each distinct starting
 * state and replaying its result afterwards. CaricaCartelle builds a key from the engine, the
 * folders and a fingerprint of the waiting files, then looks it up in a map shared by the whole
 * process. On a miss it copies, loads and keeps what LeggiCaricamento finds; on a hit
 * RipetiCaricamento writes the kept rows and files back. Folder paths must end with a separator,
 * because file names are appended to them directly.
 */
#include "tests/support/CaricamentoCartelle.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDB.h"
#include "framework/LibGlobals.h"
#include "framework/LibSplashForm.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QVariant>
#include <array>
#include <optional>

namespace {

const std::array<QString, 4> TabelleFile = {QStringLiteral("tbl_file_inf"), QStringLiteral("tbl_file_res"),
                                            QStringLiteral("tbl_file_msk"), QStringLiteral("tbl_file_gen")};

struct TRigaFileCaricata {
    QString Tabella, Key1, Testo, UltMod;
};

struct TCaricamentoFatto {
    QList<TRigaFileCaricata> Righe;
    QList<TFileCartella> Lasciati;
};

QHash<QString, TCaricamentoFatto>& CaricamentiFatti() {
    static QHash<QString, TCaricamentoFatto> c;
    return c;
}

// Sorted by name, so that the same files give the same fingerprint whatever order the file system
// lists them in. Hidden files count; subfolders do not.
QStringList FileDellaCartella(const QString& Cartella) {
    return QDir(Cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The rows the real load would find before it stores anything: none, in tables that may not be
// there yet. A failed read answers false, so that the real load runs and reports it.
bool TabelleFileVuote() {
    for (const QString& t : TabelleFile) {
        if (!UniDB->EsisteTabella(t, false))
            continue;
        const TQueryAperta q(EseguiQuery(QStringLiteral("select count(*) as righe from ") + t));
        if (!q || q->IsEmpty() || q->FieldByName(QStringLiteral("righe"))->AsInteger() != 0)
            return false;
    }
    return true;
}

std::optional<TCaricamentoFatto> LeggiCaricamento(const QString& CartellaImporta) {
    TCaricamentoFatto fatto;
    for (const QString& t : TabelleFile) {
        const TQueryAperta q(EseguiQuery(QStringLiteral("select key1, testofile, ultmod from ") + t));
        if (!q)
            return std::nullopt;
        for (; !q->Eof(); q->Next())
            fatto.Righe.append({t, q->FieldByName(QStringLiteral("key1"))->AsString(),
                                q->FieldByName(QStringLiteral("testofile"))->AsString(),
                                q->FieldByName(QStringLiteral("ultmod"))->AsString()});
    }
    // Read after the load has run, so these are the files it left, not those that were waiting.
    std::optional<QList<TFileCartella>> lasciati = LeggiFileCartella(CartellaImporta);
    if (!lasciati)
        return std::nullopt;
    fatto.Lasciati = std::move(*lasciati);
    return fatto;
}

bool RipetiCaricamento(const TCaricamentoFatto& Fatto, const QString& CartellaImporta) {
    for (const QString& t : TabelleFile)
        if (!CreaFileTabella(t))
            return false;
    // One statement a table: a statement a row was some four hundred round trips a test, each
    // with the savepoint the session sets around it.
    const bool scritte = UniDB->InTransazione([&] {
        for (const QString& t : TabelleFile) {
            QStringList righe;
            QVariantList valori;
            for (const TRigaFileCaricata& r : Fatto.Righe) {
                if (r.Tabella != t)
                    continue;
                righe << QStringLiteral("('', '', '')");
                // Three values a row, in the order of the insert's column list: two rows add six
                // values.
                valori << r.Key1 << r.Testo << r.UltMod;
            }
            // A table without kept rows is skipped, since an insert with an empty values list is
            // not valid SQL.
            if (!righe.isEmpty() &&
                UniDB->EseguiSQLValori(QStringLiteral("insert into ") + t +
                                           QStringLiteral(" (key1, testofile, ultmod) values ") + righe.join(u','),
                                       valori, QStringLiteral("RipetiCaricamento"), true) < 0)
                return false;
        }
        return true;
    });
    // The real load takes the waiting files in and deletes them; what it leaves is put back.
    return scritte && RimettiFileCartella(Fatto.Lasciati, CartellaImporta);
}

} // namespace

// Each file adds its name, size, time in milliseconds and digest: a.inf of 3 bytes stamped at 1000
// adds "|a.inf:3:1000:" and the SHA-1 in hex. An empty folder still gives a result, distinct from
// the nullopt of an unreadable file.
std::optional<QString> ImprontaFileCartella(const QString& Cartella) {
    QString impronta;
    for (const QString& nome : FileDellaCartella(Cartella)) {
        QFile f(Cartella + nome);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray dati = f.readAll();
        impronta += u'|' + nome + u':' + QString::number(dati.size()) + u':' +
                    QString::number(f.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) +
                    u':' +
                    QString::fromLatin1(QCryptographicHash::hash(dati, QCryptographicHash::Sha1).toHex());
    }
    return impronta;
}

std::optional<QList<TFileCartella>> LeggiFileCartella(const QString& Cartella) {
    QList<TFileCartella> r;
    for (const QString& nome : FileDellaCartella(Cartella)) {
        QFile f(Cartella + nome);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        r.append({nome, f.readAll(), f.fileTime(QFileDevice::FileModificationTime)});
    }
    return r;
}

bool RimettiFileCartella(const QList<TFileCartella>& File, const QString& Cartella) {
    // Everything goes first, so that files not in the list do not survive. A failure later on
    // leaves the folder as far as it got.
    for (const QString& nome : FileDellaCartella(Cartella))
        if (!QFile::remove(Cartella + nome))
            return false;
    for (const TFileCartella& l : File) {
        QFile f(Cartella + l.Nome);
        // Flushed before the time is set: a write still buffered would stamp it again on closing.
        if (!f.open(QIODevice::WriteOnly) || f.write(l.Dati) != l.Dati.size() || !f.flush() ||
            !f.setFileTime(l.UltimaModifica, QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

bool CaricaCartelle(const QStringList& Cartelle, const QString& CartellaImporta) {
    // The load reads the program's import folder; a splash shown, or rows already stored, would
    // make it differ from the kept one.
    const bool ripetibile = !SplashForm && CartellaImporta == PrgConf.Dirs.ImportaDati &&
                            QDir(CartellaImporta).exists() && TabelleFileVuote();
    // Taken before any copying, because the copies and the load change the folder and the key must
    // describe how it stood at the start.
    const std::optional<QString> inAttesa = ripetibile ? ImprontaFileCartella(CartellaImporta) : std::nullopt;
    // The order of the folders counts, so A|B and B|A are kept apart. The contents of the source
    // folders are not part of the key: they must stay the same while the process runs.
    const QString chiave = QString::number(UniDB->Dialetto()->Motore()) + u'|' + Cartelle.join(u'|') +
                           inAttesa.value_or(QString());
    const auto fatto = CaricamentiFatti().constFind(chiave);
    // Without a fingerprint the key equals that of an empty import folder, so a match counts only
    // when inAttesa holds a value.
    if (inAttesa && fatto != CaricamentiFatti().constEnd())
        return RipetiCaricamento(*fatto, CartellaImporta);
    for (const QString& c : Cartelle)
        if (!CopiaFileModello(c, CartellaImporta))
            return false;
    if (!CreaTabelleDiSistema())
        return false;
    // Kept only after the copies and the load have succeeded. If reading the result back fails,
    // nothing is kept and the call still answers true, as the load itself went well.
    if (inAttesa)
        if (const std::optional<TCaricamentoFatto> letto = LeggiCaricamento(CartellaImporta))
            CaricamentiFatti().insert(chiave, *letto);
    return true;
}

bool FissaUltimaModifica(const QString& Cartella) {
    const QDateTime fissa(QDate(2025, 1, 1), QTime(0, 0));
    for (const QString& nome : FileDellaCartella(Cartella)) {
        QFile f(Cartella + nome);
        // Append opens the file for writing, which setting its time needs, without emptying it as
        // WriteOnly alone would.
        if (!f.open(QIODevice::Append) || !f.setFileTime(fissa, QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}
