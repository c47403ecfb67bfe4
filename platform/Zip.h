#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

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
struct zip_file;

// One entry of an archive read as it unpacks, for parts too large to hold whole. Reading more
// than the cap fails: read() answers -1 and Errore() names the cause, as it does for damaged data.
class TVoceZip : public QIODevice {
public:
    TVoceZip(zip_file* Voce, const QString& Nome, qint64 Massimo);
    ~TVoceZip() override;
    bool isSequential() const override { return true; }
    // Why the reading stopped early; empty while it has not.
    const QString& Errore() const { return FErrore; }

protected:
    qint64 readData(char* Dati, qint64 Massimo) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file* FVoce;
    QString FNome, FErrore;
    qint64 FMassimo, FLetti = 0;
};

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
    // The entry open for reading as it unpacks, capped at Massimo; null with the reason when it is
    // missing, declares more than the cap or cannot be opened. It must not outlive the archive.
    std::unique_ptr<TVoceZip> ApriVoce(const QString& Voce, qint64 Massimo, QString& Errore) const;

private:
    zip* FArchivio = nullptr;
};
