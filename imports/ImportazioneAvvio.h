#pragma once

// The window of the imports the program makes as it starts (the exchange folders of the accounting
// products): "...Ripresa da Contabilità in corso...", the file at hand with its count, a bar and
// "Interrompi". While it shows the main window takes no command, but its close is taken: it stops
// the import as "Interrompi" does, without asking, and the program ends once the import has
// stopped. What stops an import is asked between two steps, so that what was written is whole:
// a return written with its computation, or left "Da ricalcolare" and named.

#include <QString>
#include <QStringList>

class TProgressForm;

class TAvanzamentoAvvio {
public:
    // Shows the window for Totale files.
    explicit TAvanzamentoAvvio(qsizetype Totale);
    ~TAvanzamentoAvvio();
    TAvanzamentoAvvio(const TAvanzamentoAvvio&) = delete;
    TAvanzamentoAvvio& operator=(const TAvanzamentoAvvio&) = delete;

    // The file at hand (Indice from 0): its count and name, the bar back at its start.
    void File(qsizetype Indice, const QString& NomeFile);
    // What of it is being done, the bar at its start.
    void Fase(const QString& Testo);
    // How far that has gone, from 0 to 100.
    void Percentuale(int Valore);
    // Whether the import is to stop here: "Interrompi" answered "Fine", or the main window was
    // closed. Lets pending events run, so that either can come.
    bool Interrotta();

private:
    TProgressForm* FForm = nullptr;
    QString FFase;
    qsizetype FTotale = 0;
    // The main window was taking commands when the window showed: it takes them again after.
    bool FMainFormAbilitata = false;
};

// Whether the main window has been closed while the program was starting: an import of the start
// that has not begun then does not begin, and leaves its files for the next start.
bool ChiusuraAllAvvio();
