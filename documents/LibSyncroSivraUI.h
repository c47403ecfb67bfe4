#pragma once

// The commands the program hands to the outside desktop program ZuzodaZE: opening a subject's
// registry form, choosing credentials, choosing the folder of returns to port from telematic
// data. A command (TSyncroIn) travels with the address of its reply (TSyncroHeader) through the
// channel; the outcome (TSyncroOut) is read back when the reply arrives.

#include <QChar>
#include <QString>

struct TSyncroIn {
    qint32 Comando = 0;
    qint32 Versione = 0;
    qint32 Valore = 0;
    QString ValoreStr;
};

struct TSyncroOut {
    qint32 Esito = 0;
    qint32 Valore = 0;
    QString ValoreStr;
    qint32 IsFile = 0;
};

struct TSyncroHeader {
    quint8 Tipo = 0;
    quint8 Versione = 0;
    quint16 Messaggio = 0;
    quint32 Finestra = 0;  // who waits for the reply
    quint32 Risultato = 0; // the transport's result, 0 when delivered
};

struct TComandoSyncro {
    qint32 Comando;
    const char* Nome;
    qint32 Versione;
};
// The commands ZuzodaZE knows; "ElencoOperazioni" is never sent.
inline constexpr TComandoSyncro ComandiSyncro[] = {
    {10100, "ElencoOperazioni", 1},
    {10400, "ApriFormAnagrafica", 1},
    {10700, "ApriFormSelezioneCredenzialiSivra", 1},
    {11000, "ApriFormImportazioneDaTelematico", 1},
};

struct TSivraUIAnagParam {
    qint32 IdAnagrafica = 0;
    QChar TipoPersona;
    QChar TipoCodiceFiscale;
    QString CodiceFiscale;
    QString Nome;
    QString Cognome;
};

enum TSelezioneCredenzialiSivra {
    scsvCredenziali,
    scsvCredenziali_Conto,
    scsvCredenziali_Conto_Telemaco,
    scsvCredenziali_Conto_Bilancio_XBRL,
};

struct TSivraUICredParam {
    TSelezioneCredenzialiSivra Selezione = scsvCredenziali;
    QString CodCliente;
    QString Caption;
    QString Identificativo;
    QString Esito;
};

struct TSivraUITelemParam {
    QString Path;
};

// Each sends its command through the channel in force, the reply addressed to Finestra; false
// when it was not delivered, or when the transport answered an error (shown).
bool ApriFormAnagrafica(quint32 Finestra, const TSivraUIAnagParam& Param);
bool ApriFormCredenziali(quint32 Finestra, const TSivraUICredParam& Param);
// The path is not sent: ZuzodaZE asks the user for it.
bool ApriFormImportazioneDaTelematico(quint32 Finestra, const QString& Path);

// A transport result (0 is success) and a command's outcome (Esito 0 is success): anything else
// is shown under the first line and answers false.
bool VerificaRisultatoSyncro(quint32 Codice, const QString& PrimaRiga);
bool VerificaEsitoSyncro(const TSyncroOut& Esito, const QString& PrimaRiga);
