#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// ZIP archives through libzip. Extraction refuses every entry whose name would land outside the
// target folder (absolute names, ".." steps, links), so an archive can never write elsewhere.
// Returns false with the reason in Errore; entries already written stay in place.
bool EstraiZip(const QString& NomeFileZip, const QString& Cartella, QString& Errore);

// Makes Destinazione a copy of the archive Sorgente with the entries named in Sostituzioni holding
// the new bytes; every other entry is copied as it is. The copy is written beside Destinazione
// under a temporary name and takes its name only when whole, so a failure leaves no half
// archive and an existing Destinazione as it was. An entry named but missing from Sorgente is a
// failure. False with the reason in Errore.
bool CopiaZipSostituendoVoci(const QString& Sorgente, const QString& Destinazione,
                             const QMap<QString, QByteArray>& Sostituzioni, QString& Errore);

struct zip;

// An archive open for reading its entries into memory (a workbook's parts). Each read is capped:
// an entry that declares or yields more bytes than the cap is refused, so a small archive cannot
// fill the memory.
class TLetturaZip {
public:
    TLetturaZip() = default;
    ~TLetturaZip();
    TLetturaZip(const TLetturaZip&) = delete;
    TLetturaZip& operator=(const TLetturaZip&) = delete;

    bool Apri(const QString& NomeFileZip, QString& Errore);
    bool Esiste(const QString& Voce) const;
    // The names of the entries, in the archive's order.
    QStringList Voci() const;
    // The entry's bytes; false with the reason when it is missing, unreadable or over Massimo.
    bool Leggi(const QString& Voce, qint64 Massimo, QByteArray& Dati, QString& Errore) const;

private:
    zip* FArchivio = nullptr;
};
