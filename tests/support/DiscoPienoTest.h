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

private:
    QString FCartella, FRiempimento, FMotivo;
    bool FMontato = false;
};
