/*
 * Keeps a list of rows with their checks and walks through the checked ones from a stored
 * position. Avvia rewinds and counts the checked rows once; Prossima searches on from the last row
 * given, and ChiediInterruzione sets the flag it reads. Checks changed during a run therefore
 * affect what Prossima finds, but not the total behind Percentuale.
 */
#include "imports/LibElencoSelezione.h"

#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"

#include <algorithm>

void TElencoSelezione::Imposta(QList<TVoceElenco> Voci) {
    FVoci = std::move(Voci);
}

int TElencoSelezione::Selezionati() const {
    return int(std::count_if(FVoci.cbegin(), FVoci.cend(), [](const TVoceElenco& v) { return v.Selezionato; }));
}

void TElencoSelezione::Seleziona(int Indice, bool Selezionato) {
    if (Indice >= 0 && Indice < FVoci.size())
        FVoci[Indice].Selezionato = Selezionato;
}

void TElencoSelezione::SelezionaTutti(bool Selezionato) {
    for (TVoceElenco& v : FVoci)
        v.Selezionato = Selezionato;
}

QString TElencoSelezione::TestoTotale() const {
    return QStringLiteral("Totale: ") + QString::number(Totale());
}

QString TElencoSelezione::TestoSelezionati() const {
    return QStringLiteral("Selezionati: ") + QString::number(Selezionati());
}

void TElencoSelezione::Avvia() {
    FInEsecuzione = true;
    FInterrompi = false;
    FPosizione = -1;
    FFatte = 0;
    FDaFare = Selezionati();
}

int TElencoSelezione::Prossima() {
    if (!FInEsecuzione || FInterrompi)
        return -1;
    for (int i = FPosizione + 1; i < FVoci.size(); ++i)
        if (FVoci[i].Selezionato) {
            FPosizione = i;
            // Counted when the row is handed out, before the caller has worked on it: with two
            // rows checked, FFatte is already 2 while the second is being processed.
            ++FFatte;
            return i;
        }
    // Parked past the end, so later calls keep giving -1 even if an earlier row is checked
    // meanwhile.
    FPosizione = int(FVoci.size());
    return -1;
}

int TElencoSelezione::Percentuale() const {
    return PercentualeSuTotale(FDaFare, FFatte);
}

void TElencoSelezione::Termina() {
    FInEsecuzione = false;
}

void TElencoSelezione::ChiediInterruzione() {
    if (!FInEsecuzione)
        return;
    if (ViewQueryMessaggioRigheEtichette({QStringLiteral("Riprendere l'esecuzione?")}, {}, mtWarning,
                                         {mbRetry, mbAbort}, mbRetry,
                                         {QStringLiteral("Riprendi"), QStringLiteral("Fine")}) == mrAbort)
        FInterrompi = true;
}
