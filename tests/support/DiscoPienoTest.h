#pragma once

// A full disk made for real: a tiny file system of its own (tmpfs) mounted on a folder of the
// test and filled to its last byte. Mounting takes the administrator's right, which the tests
// have here and in CI; where it is refused Motivo() says why and the test skips, naming it.

#include <QString>

class TDiscoPieno {
public:
    // Mounts the file system on Cartella (made when missing) and fills it.
    explicit TDiscoPieno(const QString& Cartella, qint64 Byte = 2 * 1024 * 1024);
    // Unmounts it, whatever is still open on it.
    ~TDiscoPieno();
    TDiscoPieno(const TDiscoPieno&) = delete;
    TDiscoPieno& operator=(const TDiscoPieno&) = delete;

    bool Pronto() const { return FMotivo.isEmpty(); }
    // Why it could not be made.
    const QString& Motivo() const { return FMotivo; }
    // Space for the files the test writes next: the filler goes.
    void Libera();
    // Full again, as made: the filler takes what room is left.
    void Riempi();

private:
    QString FCartella, FRiempimento, FMotivo;
    bool FMontato = false;
};

// The answer of a backup of Database into Cartella on a full disk, as the user meets it: one
// message that says so in Italian, with the folder and the room the copy needs, the engine's or
// the dump program's own words only in its details; checked on the test's answerer.
void VerificaBackupSuDiscoPieno(const QString& Database, const QString& Cartella);
