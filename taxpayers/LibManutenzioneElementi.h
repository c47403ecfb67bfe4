#pragma once

// The element numbers (key2) of repeated rows: renumbered 1..n for chosen taxpayers and sections
// ("Controllo elementi"), and chosen elements of one return deleted with the rest renumbered
// ("Cancella elementi"). The objects hold no widget: the windows show their lists and pass the
// ticked rows; progress and the stop request go through callbacks.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A section of repeated rows of the definition index.
struct TTabellaElementi {
    int IdRes = 0;
    QString Titolo;
    QString Nome;
};

// Every section of repeated rows, IdRes 3 up to the last of the index, in IdRes order.
QList<TTabellaElementi> TabelleElementi();
// "yyyyMMddHHmm" as "dd/mm/yyyy hh:mm"; a text that is not such a time as it is.
QString TestoUltimaModifica(const QString& UltModDate);

// How a run goes on: each step is told, and the stop request is asked before each one.
struct TAvanzamentoElementi {
    std::function<void(const QString& Testo, int Percentuale)> Passo;
    std::function<bool()> Interrotto;
};

// The question of a click on "Interrompi": true when the user chose "Fine".
bool RichiestaFine();

class TControlloElementi {
public:
    struct TDichiarante {
        QString Codice, Cognome, Nome;
    };

    // The element sections and the taxpayers of the selection table, by key1; false when the
    // taxpayers cannot be read (reported).
    bool BuildListView();
    // Renumbers the elements of every chosen taxpayer in every chosen table, each return and table
    // on its own (a renumbering is all or nothing), under the taxpayer's key lock; a return
    // selected here or in use at another workstation is left. Shows the closing text, with the
    // returns left and those that could not be renumbered. False when stopped.
    bool Elabora(const QStringList& Codici, const QStringList& NomiTabelle, const TAvanzamentoElementi& Avanzamento);

    QList<TTabellaElementi> Tabelle;
    QList<TDichiarante> Dichiaranti;
    // The failures of the last run: "<code> - <table>".
    QStringList NonRicompattati;
    // The returns the last run left because they were in use: "<code>: <where>".
    QStringList InUso;
};

class TCancellaElementi {
public:
    struct TQuadro {
        QString Titolo, Tabella, UltimaModifica;
    };
    struct TRigaElemento {
        int Numero = 0;
        QString UltimaModifica, Utente;
    };
    enum TEsito { ceNulla, ceCompletata, ceInterrotta };

    // The element sections holding rows of Codice, with the time of the latest change of its rows.
    QList<TQuadro> BuildListQuadri(const QString& Codice);
    // The elements of Codice in the table, by number.
    QList<TRigaElemento> BuildListElem(const QString& Tabella, const QString& Codice);
    // Deletes the elements Numeri (in their order, until a stop) and renumbers the rest, in one
    // transaction under the taxpayer's key lock; shows the closing text.
    TEsito Elimina(const QString& Tabella, const QString& Codice, const QList<int>& Numeri,
                   const TAvanzamentoElementi& Avanzamento);
};

// The windows: "Controllo elementi" (with Chiedi, after the customer-service warning) and
// "Cancella elementi".
void ControlloElementi(bool Chiedi);
void CancellaElementi();
