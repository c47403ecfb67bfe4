#pragma once

// A checkable list of taxpayers that a window works through one at a time: its counts, the
// selection of all or none, and the running state with the stop question. It holds no widget:
// the windows copy the checks into it and show what it holds.

#include <QList>
#include <QString>

struct TVoceElenco {
    QString CodFisc;
    QString Cognome;
    QString Nome;
    bool Selezionato = false;
};

class TElencoSelezione {
public:
    void Imposta(QList<TVoceElenco> Voci);
    const QList<TVoceElenco>& Voci() const { return FVoci; }
    int Totale() const { return int(FVoci.size()); }
    int Selezionati() const;
    void Seleziona(int Indice, bool Selezionato);
    void SelezionaTutti(bool Selezionato);
    // "Totale: n" and "Selezionati: n", as the status bar shows them.
    QString TestoTotale() const;
    QString TestoSelezionati() const;

    // The run over the checked rows: Avvia, then Prossima until it gives -1 (every checked row
    // done, or a stop asked), then Termina.
    void Avvia();
    // The next checked row after the last one given; -1 at the end or after a stop.
    int Prossima();
    // The rows done so far and the progress (0 to 100) over the checked rows.
    int Fatte() const { return FFatte; }
    int Percentuale() const;
    void Termina();
    bool InEsecuzione() const { return FInEsecuzione; }

    // The click on "Interrompi": "Riprendere l'esecuzione?" with "Riprendi" and "Fine"; "Fine"
    // stops the run before its next row.
    void ChiediInterruzione();
    bool InterrompiOperazione() const { return FInterrompi; }

private:
    QList<TVoceElenco> FVoci;
    bool FInEsecuzione = false;
    bool FInterrompi = false;
    int FPosizione = -1;
    int FFatte = 0;
    int FDaFare = 0;
};
