#pragma once

#include <QString>

// The semaphore file guards the configuration files that several workstations share (the yearly
// settings file, the application options, the list of installed applications): a process reads or
// writes one only while it holds "semaforo.txt" in the program folder. Holding it means holding an
// exclusive lock on the file's open description; the system drops that lock when the process ends,
// however it ends, so a crashed process never leaves the others waiting, and a file left on disk
// without a holder blocks nobody.

// Takes the semaphore file PrgConf.FileSemaforo.NomeFile and keeps its handle in
// PrgConf.FileSemaforo.HandleFile; false when another holder has it (or it cannot be created).
bool CreaFileSemaforo();
// Releases it when held: the file is removed and HandleFile becomes 0.
void ChiudiFileSemaforo();

// True at once when the semaphore is free, else the wait window of SemInUseWF with Testo.
bool StartSemaforo(const QString& Testo);
void EndSemaforo();

// Runs Azione (answering bool) while this process holds the semaphore, letting it go however
// Azione ends; false when the wait was interrupted.
template <typename F> bool ConSemaforo(const QString& Testo, F&& Azione) {
    if (!StartSemaforo(Testo))
        return false;
    try {
        const bool r = Azione();
        EndSemaforo();
        return r;
    } catch (...) {
        EndSemaforo();
        throw;
    }
}

// Writes one value of a configuration file: Tipo 0 the yearly settings file, 1 the application
// options, 2 the user's options. Kinds 0 and 1 are shared between workstations and are written
// under the semaphore; nothing is written when the wait for it is interrupted.
void ScriviFileConfigurazione(int Tipo, const QString& Sezione, const QString& Chiave, const QString& Valore);
// Reads one value (Default when missing or when the wait for the semaphore is interrupted).
void LeggiFileConfigurazione(int Tipo, const QString& Sezione, const QString& Chiave, QString& Result,
                             const QString& Default);

// Writes this program's section of the list of installed applications.
bool AggiornaInfoApplicazioni();
