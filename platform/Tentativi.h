#pragma once

// A wait that retries something until it is obtained or the user gives up: a lock another
// workstation holds, the semaphore file, a statement that ran into the engine's lock time-out.
// The wait is an object of its own, apart from the window that shows it: it counts the attempts,
// runs one at a time, decides whether the user may give up and keeps how the wait ended. The
// window only shows the attempts, runs one per tick of its timer and offers to give up.
//
// The answerer runs a wait (Risponditore().EseguiAttesa): the real one shows the window the wait
// makes, the scripted one hands the wait to the test, which drives the attempts itself.

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QDialog;

class TTentativi {
public:
    // How a wait ends: the codes of the window that shows it (QDialog's Accepted and Rejected).
    static constexpr int RisultatoOttenuto = 1;
    static constexpr int RisultatoAnnullato = 0; // the window was closed
    static constexpr int RisultatoAbort = 3;     // "Interrompi operazione"

    // Nome: the wait's name (the answerer records it, the window takes it as its object name);
    // Titolo: the window's caption; MostraAbort: whether the user is offered "Interrompi
    // operazione".
    TTentativi(QString Nome, QString Titolo, int IntervalloMs, bool MostraAbort = true);
    virtual ~TTentativi();
    TTentativi(const TTentativi&) = delete;
    TTentativi& operator=(const TTentativi&) = delete;

    const QString Nome;
    const QString Titolo;
    const bool MostraAbort;
    // The line above the attempts: what the wait is for (an attempt may change it).
    QString Didascalia;

    int Intervallo() const { return FIntervallo; }
    void ImpostaIntervallo(int Ms) { FIntervallo = Ms; }
    // The attempts made so far.
    int Count() const { return FCount; }
    // Set once the wait is over: RisultatoOttenuto, or the code it was given up with.
    std::optional<int> Esito() const { return FEsito; }
    bool Ottenuto() const { return FEsito == RisultatoOttenuto; }

    // One attempt, as one tick of the window's timer: ignored while another one runs (an attempt
    // may let messages run), counted, and the end of the wait when it succeeds.
    void EseguiTentativo();
    // The user asks to stop waiting (RisultatoAbort or RisultatoAnnullato); true when the wait
    // is over, false when it goes on (the wait may ask first, or refuse).
    bool Interrompi(int Risultato);

    // Whoever shows the wait hears here that something it shows has changed.
    std::function<void()> Cambiato;
    // The stop of the program asked for during the wait (TerminaApplicazione, inside an attempt or
    // while giving up): the wait ended there, and whoever ran it raises it again once its window
    // is closed, never through the window's own event handling.
    std::exception_ptr Arresto() const { return FArresto; }

    // The window that shows this wait; only an answerer that shows windows makes it.
    virtual std::unique_ptr<QDialog> CreaFinestra() = 0;

protected:
    // True when what the wait is for has been obtained.
    virtual bool Riprova() = 0;
    // Asked when the user wants to stop waiting; false keeps waiting.
    virtual bool ConsentiChiusura(int Risultato) = 0;
    // Ends the wait from inside an attempt (an error that retrying will not mend).
    void Concludi(int Risultato) { FEsito = Risultato; }
    // Ends the wait with the stop being handled (see Arresto).
    void ConcludiConArresto() {
        FArresto = std::current_exception();
        Concludi(RisultatoAnnullato);
    }

private:
    int FIntervallo;
    int FCount = 0;
    std::optional<int> FEsito;
    std::exception_ptr FArresto;
    bool FTentativoInCorso = false;
    bool FChiusuraInCorso = false;
};
