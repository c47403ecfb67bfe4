/*
 * Unpacks ZIP archives to disk, rewrites chosen entries in a copy of an archive, and reads single
 * entries into memory or as a stream, through libzip. Extraction checks an entry's name, parent
 * folders and Unix link mode before writing it, and stops at the first failure. Rewriting works on
 * a temporary copy that takes the destination's name as the last step. For reading, the archive
 * must be opened first: its handle serves the lookups and the entry streams, and the whole-entry
 * read is a loop over such a stream, so both obey the same cap.
 */
#include "platform/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <cstdio>
#include <memory>

namespace {

// zip_discard drops pending changes instead of writing them, so leaving a function early never
// rewrites the archive.
struct TChiudiArchivio {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct TChiudiVoce {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The entry's path below the folder, or empty when the name must be refused.
QString PercorsoSicuro(const QString& Radice, const QString& Nome) {
    // Backslashes become slashes first, so that the tests below see one separator: "a\..\b" is
    // split as "a/../b" and refused for its ".." step. A colon in second place refuses drive names
    // such as "C:x".
    QString n = Nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || (n.size() > 1 && n[1] == QLatin1Char(':')))
        return {};
    for (const QString& parte : n.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (parte == QLatin1String(".."))
            return {};
    // The cleaned path must still lie strictly below Radice. A name such as "." cleans to Radice
    // itself and is refused here; the slash in the comparison keeps "/t/outside" from passing for
    // something below "/t/out".
    const QString completo = QDir::cleanPath(Radice + QLatin1Char('/') + n);
    if (!completo.startsWith(Radice + QLatin1Char('/')))
        return {};
    return completo;
}

// A folder on the way that is a link could lead outside the target: refuse it.
bool PassaPerCollegamento(const QString& Radice, const QString& Percorso) {
    // Walks from the parent of Percorso up to Radice, both excluded: for "/t/a/b.txt" under "/t"
    // only "/t/a" is tested. Comparing lengths is enough to stop because Percorso begins with
    // Radice. The last component is left to the caller.
    QString p = QFileInfo(Percorso).path();
    while (p.size() > Radice.size()) {
        if (QFileInfo(p).isSymLink())
            return true;
        p = QFileInfo(p).path();
    }
    return false;
}

} // namespace

bool EstraiZip(const QString& NomeFileZip, const QString& Cartella, QString& Errore) {
    Errore.clear();
    int codice = 0;
    std::unique_ptr<zip_t, TChiudiArchivio> z(
        zip_open(QFile::encodeName(NomeFileZip).constData(), ZIP_RDONLY, &codice));
    // With no archive handle to ask, the message has to be built from the code zip_open stored.
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, codice);
        Errore = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    if (!QDir().mkpath(Cartella)) {
        Errore = QStringLiteral("Impossibile creare la cartella: ") + Cartella;
        return false;
    }
    // Absolute and cleaned, because PercorsoSicuro and PassaPerCollegamento compare paths with it
    // as plain text.
    const QString radice = QDir::cleanPath(QFileInfo(Cartella).absoluteFilePath());

    const zip_int64_t voci = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < voci; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            Errore = QString::fromUtf8(zip_strerror(z.get()));
            return false;
        }
        const QString nome = QString::fromUtf8(st.name);
        const QString destinazione = PercorsoSicuro(radice, nome);
        if (destinazione.isEmpty() || PassaPerCollegamento(radice, destinazione)) {
            Errore = QStringLiteral("Voce dell'archivio fuori dalla cartella di destinazione: ") + nome;
            return false;
        }
        // Entries that are links (Unix mode in the external attributes) are refused too.
        zip_uint8_t os = 0;
        zip_uint32_t attributi = 0;
        // The upper 16 bits hold the Unix mode, and 0170000 masks its file type. For example
        // 0xA1FF0000 shifts to 0120777, whose type is 0120000, a link.
        if (zip_file_get_external_attributes(z.get(), zip_uint64_t(i), 0, &os, &attributi) == 0 &&
            os == ZIP_OPSYS_UNIX && ((attributi >> 16) & 0170000) == 0120000) {
            Errore = QStringLiteral("Collegamento simbolico nell'archivio: ") + nome;
            return false;
        }
        // The test is on the stored name, since cleaning has already removed the trailing slash
        // from destinazione.
        if (nome.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(destinazione)) {
                Errore = QStringLiteral("Impossibile creare la cartella: ") + destinazione;
                return false;
            }
            continue;
        }
        // An archive need not list a folder before the files in it, so the parents are made here
        // as well.
        if (!QDir().mkpath(QFileInfo(destinazione).path())) {
            Errore = QStringLiteral("Impossibile creare la cartella: ") + QFileInfo(destinazione).path();
            return false;
        }
        std::unique_ptr<zip_file_t, TChiudiVoce> f(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
        if (!f) {
            Errore = QString::fromUtf8(zip_strerror(z.get()));
            return false;
        }
        // A target that is a link is replaced, never written through.
        if (QFileInfo(destinazione).isSymLink())
            QFile::remove(destinazione);
        // The bytes go to a temporary file that replaces the target only at commit(); returning
        // before that leaves an existing target as it was.
        QSaveFile out(destinazione);
        if (!out.open(QIODevice::WriteOnly)) {
            Errore = out.errorString() + QStringLiteral(": ") + destinazione;
            return false;
        }
        char buf[65536];
        zip_int64_t n;
        // A failed write leaves the loop with n still positive, so it passes the read check below
        // and is reported by commit(), which fails after a write error.
        while ((n = zip_fread(f.get(), buf, sizeof buf)) > 0)
            if (out.write(buf, n) != n)
                break;
        if (n < 0) {
            Errore = QString::fromUtf8(zip_file_strerror(f.get()));
            return false;
        }
        if (!out.commit()) {
            Errore = out.errorString() + QStringLiteral(": ") + destinazione;
            return false;
        }
    }
    return true;
}

TLetturaZip::~TLetturaZip() {
    if (FArchivio)
        zip_discard(FArchivio);
}

bool CopiaZipSostituendoVoci(const QString& Sorgente, const QString& Destinazione,
                             const QMap<QString, QByteArray>& Sostituzioni, QString& Errore) {
    Errore.clear();
    const QString Temporaneo = Destinazione + QStringLiteral(".parziale");
    // NewOnly below refuses an existing file, so a leftover from an interrupted run must go first.
    QFile::remove(Temporaneo);
    const auto Fallito = [&](const QString& Motivo) {
        Errore = Motivo;
        QFile::remove(Temporaneo);
        return false;
    };
    // A new file of the destination's folder, never with the master's permissions: the archive's
    // rewrite keeps those of the file it rewrites.
    QFile Origine(Sorgente), Copia(Temporaneo);
    // Comparing the count with the source's size catches a short read as well as a short write,
    // and flush() brings out errors still held back by buffering.
    if (!Origine.open(QIODevice::ReadOnly) || !Copia.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        Copia.write(Origine.readAll()) != Origine.size() || !Copia.flush())
        return Fallito(QStringLiteral("Copia dell'archivio non riuscita: ") + Sorgente);
    // Closed before libzip opens the same file by name.
    Copia.close();
    int codice = 0;
    std::unique_ptr<zip_t, TChiudiArchivio> z(zip_open(QFile::encodeName(Temporaneo).constData(), 0, &codice));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, codice);
        const QString Motivo = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return Fallito(QStringLiteral("Archivio non valido: ") + Sorgente + QStringLiteral(" (") + Motivo + u')');
    }
    // The buffers are read when the archive is closed: Sostituzioni outlives zip_close.
    for (auto i = Sostituzioni.cbegin(); i != Sostituzioni.cend(); ++i) {
        const zip_int64_t Indice = zip_name_locate(z.get(), i.key().toUtf8().constData(), 0);
        if (Indice < 0)
            return Fallito(QStringLiteral("Voce mancante nell'archivio: ") + i.key());
        // The final 0 leaves the buffer's ownership with Sostituzioni; libzip only points at it.
        zip_source_t* Dati = zip_source_buffer(z.get(), i.value().constData(), zip_uint64_t(i.value().size()), 0);
        // On success the archive owns the source; only after a failure is it still ours to free.
        if (!Dati || zip_file_replace(z.get(), zip_uint64_t(Indice), Dati, ZIP_FL_ENC_UTF_8) != 0) {
            if (Dati)
                zip_source_free(Dati);
            return Fallito(QString::fromUtf8(zip_strerror(z.get())));
        }
    }
    if (zip_close(z.get()) != 0)
        return Fallito(QString::fromUtf8(zip_strerror(z.get())));
    // A successful zip_close has already freed the handle, so the deleter must not run on it.
    // After a failed one the handle is still valid and the deleter discards it.
    z.release();
    // rename() puts the whole copy in place in one step, over the old file if there is one.
    if (std::rename(QFile::encodeName(Temporaneo).constData(), QFile::encodeName(Destinazione).constData()) != 0)
        return Fallito(QStringLiteral("Impossibile scrivere il file: ") + Destinazione);
    return true;
}

bool TLetturaZip::Apri(const QString& NomeFileZip, QString& Errore) {
    int codice = 0;
    // On failure the handle stays null, which the other methods test before using it.
    FArchivio = zip_open(QFile::encodeName(NomeFileZip).constData(), ZIP_RDONLY, &codice);
    if (FArchivio)
        return true;
    zip_error_t e;
    zip_error_init_with_code(&e, codice);
    Errore = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return false;
}

bool TLetturaZip::Esiste(const QString& Voce) const {
    return FArchivio && zip_name_locate(FArchivio, Voce.toUtf8().constData(), 0) >= 0;
}

QStringList TLetturaZip::Voci() const {
    QStringList r;
    const zip_int64_t n = FArchivio ? zip_get_num_entries(FArchivio, 0) : 0;
    // An entry whose name cannot be had is skipped, so the list can be shorter than the entry
    // count.
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* Nome = zip_get_name(FArchivio, zip_uint64_t(i), 0))
            r << QString::fromUtf8(Nome);
    return r;
}

// Takes ownership of Voce, which the destructor closes. The device opens itself, so a new object
// can be read at once.
TVoceZip::TVoceZip(zip_file* Voce, const QString& Nome, qint64 Massimo)
    : FVoce(Voce), FNome(Nome), FMassimo(Massimo) {
    open(QIODevice::ReadOnly);
}

TVoceZip::~TVoceZip() {
    zip_fclose(FVoce);
}

qint64 TVoceZip::readData(char* Dati, qint64 Massimo) {
    // The error is sticky: QIODevice may hand over bytes gathered before a failure and report it
    // only at the next read, which must fail again.
    if (!FErrore.isEmpty())
        return -1;
    // FLetti counts the bytes unpacked so far, including those QIODevice buffers ahead of the
    // caller. Reaching the cap exactly is allowed: with a cap of 100, reads of 60 and 40 pass,
    // while 60 and 41 fail and the last block is withheld.
    const zip_int64_t n = zip_fread(FVoce, Dati, zip_uint64_t(Massimo));
    if (n < 0)
        FErrore = QStringLiteral("Voce illeggibile nell'archivio: ") + FNome + QStringLiteral(" (") +
                  QString::fromUtf8(zip_file_strerror(FVoce)) + u')';
    // The declared size is only a claim: the reading stops at the cap whatever it says.
    else if ((FLetti += n) > FMassimo)
        FErrore = QStringLiteral("Voce troppo grande nell'archivio: ") + FNome;
    if (FErrore.isEmpty())
        return n;
    setErrorString(FErrore);
    return -1;
}

std::unique_ptr<TVoceZip> TLetturaZip::ApriVoce(const QString& Voce, qint64 Massimo, QString& Errore) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (!FArchivio || zip_stat(FArchivio, Voce.toUtf8().constData(), 0, &st) != 0) {
        Errore = QStringLiteral("Voce mancante nell'archivio: ") + Voce;
        return nullptr;
    }
    // Refuses early on the declared size, before unpacking anything. An entry that declares no
    // size, or too small a one, is stopped by the count in readData.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(Massimo)) {
        Errore = QStringLiteral("Voce troppo grande nell'archivio: ") + Voce;
        return nullptr;
    }
    zip_file_t* f = zip_fopen_index(FArchivio, st.index, 0);
    if (!f) {
        Errore = QString::fromUtf8(zip_strerror(FArchivio));
        return nullptr;
    }
    return std::make_unique<TVoceZip>(f, Voce, Massimo);
}

bool TLetturaZip::Leggi(const QString& Voce, qint64 Massimo, QByteArray& Dati, QString& Errore) const {
    Dati.clear();
    const std::unique_ptr<TVoceZip> v = ApriVoce(Voce, Massimo, Errore);
    if (!v)
        return false;
    char buffer[65536];
    for (;;) {
        // Zero marks the end of the entry, so an empty entry succeeds with Dati empty. On an error
        // the part already gathered is dropped, so the caller never gets a truncated entry.
        const qint64 n = v->read(buffer, sizeof buffer);
        if (n < 0) {
            Errore = v->Errore();
            Dati.clear();
            return false;
        }
        if (n == 0)
            return true;
        Dati.append(buffer, qsizetype(n));
    }
}
