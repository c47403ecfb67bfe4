#pragma once

// The wait for ZuzodaZE: while it shows its own window the program's main window is disabled and
// a local event loop runs until the reply comes (read and checked by the closer of the task) or a
// watchdog finds ZuzodaZE gone (restarted, and the wait abandoned). The result is 1 (confirmed)
// or 2 (cancelled).

#include "documents/LibSyncroSivraUI.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

class CanaleZuzodaZE;
class QWidget;

enum TTipoUIForm { tuifAnagrafica, tuifCredenziali, tuifImportazioneDaTelematico };

class TSivraUIForm : public QObject {
    Q_OBJECT
public:
    explicit TSivraUIForm(CanaleZuzodaZE& Canale, QObject* Parent = nullptr);
    ~TSivraUIForm() override;

    TTipoUIForm TipoForm = tuifImportazioneDaTelematico;
    TSivraUIAnagParam AnagParam;
    TSivraUICredParam CredParam;
    TSivraUITelemParam TelemParam;
    // The watchdog's interval.
    int Intervallo = 2000;

    // Sends the task's command and waits: 1 when ZuzodaZE confirmed, 2 otherwise.
    int Esegui();
    // The reply address the commands carry.
    quint32 Finestra() const { return FFinestra; }
    // Waiting for ZuzodaZE (the window disabled).
    bool InAttesa() const { return FInAttesa; }
    // The watchdog's tick: ZuzodaZE gone is restarted and the wait abandoned.
    void Timer1Timer();

private:
    void Apri();
    void Chiudi(qint32 WParam, qint32 LParam);
    void Termina(int Risultato);

    CanaleZuzodaZE& FCanale;
    QEventLoop FCiclo;
    QTimer Timer1;
    QPointer<QWidget> FPrincipale;
    quint32 FFinestra;
    int FRisultato = 0;
    bool FInAttesa = false;
    bool FInTick = false;
};

// The folder of the returns to port, chosen in ZuzodaZE: true when the user confirmed there,
// Param.Path then holding it.
bool ApriSivraUIFormImportazioneDaTelematico(TSivraUITelemParam& Param);
// The chosen folder, or empty.
void GetPathImportazioneDaTelematico(QString& Path);
