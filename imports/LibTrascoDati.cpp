#include "imports/LibTrascoDati.h"

#include "framework/LibUtilsMessaggi.h"

#include <QCoreApplication>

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
    QCoreApplication::processEvents();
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
