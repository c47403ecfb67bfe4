#include "platform/Tentativi.h"

#include <QScopeGuard>

TTentativi::TTentativi(QString Nome, QString Titolo, int IntervalloMs, bool MostraAbort)
    : Nome(std::move(Nome)), Titolo(std::move(Titolo)), MostraAbort(MostraAbort), FIntervallo(IntervalloMs) {}

TTentativi::~TTentativi() = default;

void TTentativi::EseguiTentativo() {
    if (FTentativoInCorso || FEsito)
        return;
    bool ottenuto = false;
    {
        // An attempt that raises is over all the same: the next tick makes the next one.
        FTentativoInCorso = true;
        const auto fine = qScopeGuard([this] { FTentativoInCorso = false; });
        ottenuto = Riprova();
    }
    ++FCount;
    if (ottenuto && !FEsito)
        FEsito = RisultatoOttenuto;
    if (Cambiato)
        Cambiato();
}

bool TTentativi::Interrompi(int Risultato) {
    if (FEsito)
        return true;
    // A second request while the first one is still asking ends the wait at once.
    if (FChiusuraInCorso) {
        FEsito = Risultato;
        return true;
    }
    FChiusuraInCorso = true;
    const bool chiudi = ConsentiChiusura(Risultato);
    FChiusuraInCorso = false;
    if (chiudi && !FEsito)
        FEsito = Risultato;
    return FEsito.has_value();
}
