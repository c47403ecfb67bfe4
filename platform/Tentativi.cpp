#include "platform/Tentativi.h"

TTentativi::TTentativi(QString Nome, QString Titolo, int IntervalloMs, bool MostraAbort)
    : Nome(std::move(Nome)), Titolo(std::move(Titolo)), MostraAbort(MostraAbort), FIntervallo(IntervalloMs) {}

TTentativi::~TTentativi() = default;

void TTentativi::EseguiTentativo() {
    if (FTentativoInCorso || FEsito)
        return;
    FTentativoInCorso = true;
    const bool ottenuto = Riprova();
    ++FCount;
    FTentativoInCorso = false;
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
