#pragma once

// A file written whole under its name, or not at all.
//
// It is made in the folder of its name, so that naming it is never a copy from one file system to
// another: without a name where the file system allows it, else under a hidden provisional name
// (".<name>.parziale-<letters>"). Every write is checked; once complete the file is forced to the
// disk, its length compared with what was written and its content checked by the caller, and only
// then it takes its name: where a file of that name may not be replaced, only while the name is
// still free. A process that dies meanwhile leaves no file under the name, and no file at all
// where it had none yet; a provisional file left behind is removed by a later file of the same
// folder once nobody has written it for a day (several workstations may share the folder).
//
// QSaveFile cannot stand in for it: its commit does not check the last write of its buffer, so on
// a full disk it left an empty file under the name and answered that it was written.

#include <QByteArrayView>
#include <QString>

#include <functional>

// Where a test stops a writing process: called with the step reached ("aperto", "scrittura",
// "su disco", "controllato", "nome provvisorio" where the file takes one before its own,
// "nominato").
inline std::function<void(const char* Passo)> PassoFileIntero;
// Tests: the provisional name also where the file system could keep the file without one.
inline bool FileInteroSempreConNome = false;

class TFileIntero {
public:
    enum TNome {
        SoloSeLibero, // a file of that name is never replaced
        Sostituisce,  // a file of that name is replaced in one step
    };
    // What makes a file complete beyond its length: the cause that refuses it, empty when whole.
    using TControllo = std::function<QString(const TFileIntero&)>;

    // Opens the file that will be Nome. Raises ECausaNota naming the file and the cause.
    TFileIntero(QString Nome, TNome Modo);
    // A file not concluded leaves nothing behind.
    ~TFileIntero();
    TFileIntero(const TFileIntero&) = delete;
    TFileIntero& operator=(const TFileIntero&) = delete;

    // Appends the bytes. Raises ECausaNota naming the file and the cause (a full disk...).
    void Scrivi(QByteArrayView Dati);
    // What was written is dropped: the file starts again empty.
    void Svuota();
    qint64 Scritti() const { return FScritti; }
    // Up to Lunghezza bytes from Posizione of what was written (for a TControllo); how many.
    // Raises ECausaNota when the file cannot be read.
    qint64 Leggi(qint64 Posizione, char* Dati, qint64 Lunghezza) const;
    // Forced to the disk, its length checked and Controllo passed, the file takes its name.
    // Raises ECausaNota with the cause otherwise; nothing is then left behind.
    void Concludi(const TControllo& Controllo = {});

    const QString& Nome() const { return FNome; }

private:
    [[noreturn]] void Fallisci(const QString& Azione, int Errore) const;
    void Passo(const char* Nome) const;
    // A hidden provisional name beside the file's own, random: the caller makes sure it is free.
    QString NomeProvvisorio() const;
    // A new provisional file, made by this process (its descriptor).
    int ApriProvvisorio(QString& Provvisorio) const;
    void Nomina();

    QString FNome;
    TNome FModo;
    int FDescrittore = -1;
    QString FProvvisorio; // empty while the file has no name
    qint64 FScritti = 0;
    bool FConcluso = false;
};

// The files a TFileIntero of Nome left under a provisional name beside it, whole or not: a process
// that stopped before Nome took its name leaves one there. Raises ECausaNota when the folder cannot
// be read.
QStringList CopieProvvisorie(const QString& Nome);

// Da copied into A as a TFileIntero writes it, Controllo included. Raises ECausaNota naming the
// file that could not be read or written and the cause.
void CopiaFileIntero(const QString& Da, const QString& A, TFileIntero::TNome Modo,
                     const TFileIntero::TControllo& Controllo = {});

// Da copied into A as a new file of A's folder, made as the program makes every file of the data
// folder (LibPermessiFile.h), replacing a file of that name: never with Da's permissions. False,
// with the cause in Errore, when it could not be.
bool CopiaFileNuovo(const QString& Da, const QString& A, QString& Errore);
