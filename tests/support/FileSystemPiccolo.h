#pragma once

// A file system of its own for a test, of a few hundred KB (tmpfs), mounted on a new folder for
// the fixture's life, so that a disk that fills up is met for real. Mounting needs the right to
// (root, where the system lets a process mount): without it the test is skipped, naming why.

#include <QString>
#include <QTemporaryDir>

class TFileSystemPiccolo {
public:
    explicit TFileSystemPiccolo(int KB);
    // Unmounts it (at once, or when its last file is closed) and removes its folder.
    ~TFileSystemPiccolo();
    TFileSystemPiccolo(const TFileSystemPiccolo&) = delete;
    TFileSystemPiccolo& operator=(const TFileSystemPiccolo&) = delete;

    // Why it could not be mounted; empty when it is.
    const QString& Motivo() const { return FMotivo; }
    const QString& Cartella() const { return FCartella; }
    // Takes what room is left with one file, until the system says it is full; false when it
    // did not fill up.
    bool Riempi();
    // Gives back the room Riempi took.
    void Libera();

private:
    QTemporaryDir FBase;
    QString FCartella;
    QString FMotivo;
};
