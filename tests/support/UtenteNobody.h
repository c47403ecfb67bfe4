#pragma once

// The system's user "nobody", as which the tests that run as root start a program of their own,
// and the folders that user can reach.

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

struct TUtenteNobody {
    uid_t Utente;
    gid_t Gruppo;
};
std::optional<TUtenteNobody> UtenteNobody();
// Whether that user may reach the path with the access Modo (access(2)'s bits): asked of the
// system as that user, so that the modes of every folder above it, and whatever else decides,
// are not guessed.
bool RaggiungibileDaNobody(const QString& Percorso, int Modo);
// A folder of this test program that user can enter, made at the first call in the first
// temporary folder it can reach (TMPDIR, /tmp, /var/tmp, /dev/shm): a clone, or the temporary
// folder named for the tests, may lie below a folder closed to other users. Empty when there is
// none, or no such user.
QString CartellaPerNobody();
// A copy of the file, with its permissions, in the folder Cartella of CartellaPerNobody(), made
// once; empty when there is no such folder or that user cannot run the copy.
QString CopiaPerNobody(const QString& File, const QString& Cartella);
// This thread's file rights are those of the system's user "nobody" for as long as it lives,
// where the tests run as root (setfsuid: only this thread, only its file accesses; the database
// connections already open go on as they were). The folders given are opened to that user; the
// ones above them must let it in already. Attivo() false, with the reason, where it cannot be:
// the case then runs only when a user other than root runs the suite. For a user other than root
// nothing changes: a file's own mode already keeps it out.
class TDirittiDiNobody {
public:
    explicit TDirittiDiNobody(const QStringList& Cartelle);
    ~TDirittiDiNobody();
    TDirittiDiNobody(const TDirittiDiNobody&) = delete;
    TDirittiDiNobody& operator=(const TDirittiDiNobody&) = delete;
    bool Attivo() const { return FAttivo; }
    const QString& Motivo() const { return FMotivo; }

private:
    void Ripristina();
    bool FAttivo = false;
    bool FCambiato = false;
    QString FMotivo;
};
