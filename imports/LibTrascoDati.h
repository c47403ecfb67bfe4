#pragma once

// The state of the porting window without any widget: what operation runs, whether the user asked
// to stop it, the four status texts, the rows of the run list and the installation folder. The
// porting routines write here and call Aggiorna at their test points; the window copies what it
// holds onto its widgets (and tests read it directly).

#include <QList>
#include <QString>

#include <array>
#include <functional>

class QProcess;

class TTrascoDati {
public:
    // One row of the run list: what ran, its total (unused) and its note.
    struct TRigaElenco {
        QString Descrizione;
        QString Totale;
        QString Note;
    };

    // A long operation runs: a second one is refused with "Attendere completamento operazioni".
    bool OperazioneInCorso = false;
    // The user asked the running operation to stop; it is tested at the operation's test points.
    bool Interrompi = false;
    // The installation folder chosen on the tab "Installazione", with a trailing "/", or empty.
    QString DriveInstallazione;
    // The caption that describes it.
    QString LabelInstallazione = QStringLiteral("Unità di installazione:");
    // The caption over the run list of the tab "Porting fiscali": the step of the run.
    QString LabelPortingFiscali = QStringLiteral("Porting fiscali");
    // "Interrompi" can be pressed: so when the window opens; a fiscal run enables it at its start
    // and disables it at its end.
    bool InterrompiAbilitato = true;

    // The status bar: 0 totals and filter state, 1 the current step, 2 the readers' progress,
    // 3 the count of registry records.
    std::array<QString, 4> Pannelli;
    QList<TRigaElenco> Righe;
    // The row of the run list that has the focus, -1 for none.
    int RigaCorrente = -1;

    // The interface's hook: shows the state and lets events run (repaint, "Interrompi"). Called at
    // every test point; nothing when no window is attached.
    std::function<void()> Aggiorna;

    // "Interrompi": sets the flag and wakes a wait that sleeps between two test points, so that
    // the operation stops at once instead of at the next tick.
    void Interrompere();
    // A wait registers here how to be woken (empty when it ends).
    std::function<void()> Risveglia;

    void ImpostaPannello(int Indice, const QString& Testo);
    // Empties the status texts the operation used.
    void PulisciPannelli();
    // A test point: runs the hook and then the events of the program.
    void ElaboraMessaggi();

    // Waits for a process this program started to end, with the program's events running, and
    // calls Passo (when given) and the test point once a second. "Interrompi" ends the process at
    // once, and only it: false then, true when it ended by itself.
    bool AttendiProcesso(QProcess& Processo, const std::function<void()>& Passo = {});

    // Appends a row and gives it the focus; its index.
    int AggiungiRiga(const QString& Descrizione);
    void ImpostaNota(int Riga, const QString& Nota);
};

// "Attendere completamento operazioni" when an operation runs; true when none does.
bool NessunaOperazioneInCorso(const TTrascoDati& Dati);
