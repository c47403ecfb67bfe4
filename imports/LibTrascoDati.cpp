/*
 * Keeps a long operation responsive and stoppable. Routines write panels and rows, then reach a
 * test point that refreshes the window and runs pending events. A stop request sets a flag the
 * operation must test itself, and wakes the local event loop of a process wait.
 */
#include "imports/LibTrascoDati.h"

#include "framework/LibUtilsMessaggi.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

void TTrascoDati::Interrompere() {
    Interrompi = true;
    if (Risveglia)
        Risveglia();
}

void TTrascoDati::ImpostaPannello(int Indice, const QString& Testo) {
    if (Indice >= 0 && Indice < int(Pannelli.size()))
        Pannelli[size_t(Indice)] = Testo;
}

void TTrascoDati::PulisciPannelli() {
    for (QString& p : Pannelli)
        p.clear();
    if (Aggiorna)
        Aggiorna();
}

void TTrascoDati::ElaboraMessaggi() {
    if (Aggiorna)
        Aggiorna();
    // Handlers run inside this call, so Interrompi may have changed on return.
    QCoreApplication::processEvents();
}

bool TTrascoDati::AttendiProcesso(QProcess& Processo, const std::function<void()>& Passo) {
    QEventLoop Ciclo;
    QTimer Secondo;
    Secondo.setInterval(1000);
    QObject::connect(&Secondo, &QTimer::timeout, &Ciclo, [&] {
        if (Passo)
            Passo();
        ElaboraMessaggi();
        if (Interrompi)
            Ciclo.quit();
    });
    QObject::connect(&Processo, &QProcess::finished, &Ciclo, &QEventLoop::quit);
    Risveglia = [&Ciclo] { Ciclo.quit(); };
    Secondo.start();
    // A process already ended emits no further finished signal, so entering the loop would sleep
    // until a stop request.
    if (Processo.state() != QProcess::NotRunning && !Interrompi)
        Ciclo.exec();
    Secondo.stop();
    // The lambda refers to the local Ciclo and must not outlive it.
    Risveglia = nullptr;
    // The process state decides, not Interrompi or the exit code.
    if (Processo.state() == QProcess::NotRunning)
        return true;
    Processo.kill();
    Processo.waitForFinished(5000);
    return false;
}

int TTrascoDati::AggiungiRiga(const QString& Descrizione) {
    Righe.append({Descrizione, {}, {}});
    RigaCorrente = int(Righe.size()) - 1;
    return RigaCorrente;
}

void TTrascoDati::ImpostaNota(int Riga, const QString& Nota) {
    if (Riga >= 0 && Riga < Righe.size())
        Righe[Riga].Note = Nota;
}

bool NessunaOperazioneInCorso(const TTrascoDati& Dati) {
    if (!Dati.OperazioneInCorso)
        return true;
    ViewMessaggioStr(QStringLiteral("Attendere completamento operazioni"));
    return false;
}
