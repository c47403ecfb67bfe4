#pragma once

#include <QString>

// ZIP archives through libzip. Extraction refuses every entry whose name would land outside the
// target folder (absolute names, ".." steps, links), so an archive can never write elsewhere.
// Returns false with the reason in Errore; entries already written stay in place.
bool EstraiZip(const QString& NomeFileZip, const QString& Cartella, QString& Errore);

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
    // The entry's bytes; false with the reason when it is missing, unreadable or over Massimo.
    bool Leggi(const QString& Voce, qint64 Massimo, QByteArray& Dati, QString& Errore) const;

private:
    zip* FArchivio = nullptr;
};
