#pragma once

// The system's user "nobody", as which the tests that run as root start a program of their own,
// and the folders that user can reach.

#include <QString>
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
// While it lives, the calling thread reaches files as that user where the tests run as root (its
// file-system user and group), so that a file without read permission is refused to it as to any
// other user; the process's other threads keep root's rights. A user that is not root is refused
// such a file already: nothing changes. Possibile() is false only for root without that user.
class TFileComeNobody {
public:
    TFileComeNobody();
    ~TFileComeNobody();
    TFileComeNobody(const TFileComeNobody&) = delete;
    TFileComeNobody& operator=(const TFileComeNobody&) = delete;
    bool Possibile() const { return FPossibile; }

private:
    bool FPossibile = false;
    bool FCambiato = false;
    uid_t FUtente = 0;
    gid_t FGruppo = 0;
};
