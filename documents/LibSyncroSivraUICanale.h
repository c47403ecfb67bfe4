#pragma once

// The channel to ZuzodaZE. The program only needs it to start ZuzodaZE, deliver a command with
// its reply address, read the outcome back and say when ZuzodaZE has answered (Risposta, whose
// WParam is the transport result). Without ZuzodaZE on this machine the channel is a null one
// that says so once. The local channel talks to ZuzodaZE over a local socket in the user's
// runtime folder, in length-prefixed XML frames, and trusts only a peer of the same user.

#include "documents/LibSyncroSivraUI.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

class CanaleZuzodaZE : public QObject {
    Q_OBJECT
public:
    // Makes sure ZuzodaZE runs and takes commands, starting it when needed. The flag is unused.
    virtual bool Avvia(bool Flag) = 0;
    // Delivers the command; the transport's result goes into Header.Risultato.
    virtual bool InviaComando(TSyncroHeader& Header, const TSyncroIn& Comando) = 0;
    // The outcome ZuzodaZE left for the last command.
    virtual bool LeggiEsito(TSyncroOut& Esito) = 0;
    // The number copied into the header: the program's replies come as a signal, so none.
    virtual quint16 MessaggioIntestazione() const { return 0; }
    // ZuzodaZE's program file name, to tell whether it still runs.
    virtual QString NomeEseguibile() const = 0;

Q_SIGNALS:
    // ZuzodaZE has finished the command: WParam is the transport result, LParam unused.
    void Risposta(qint32 WParam, qint32 LParam);
};

// The channel in force: made at first use from the machine setting PercorsoZuzodaZE (the null
// channel without it).
CanaleZuzodaZE& Canale();
// Replaces the channel in force and gives back the previous one.
std::unique_ptr<CanaleZuzodaZE> ImpostaCanale(std::unique_ptr<CanaleZuzodaZE> Nuovo);

// No ZuzodaZE on this machine: starting says so, once per run, and nothing else happens.
class TCanaleNullo : public CanaleZuzodaZE {
    Q_OBJECT
public:
    bool Avvia(bool Flag) override;
    bool InviaComando(TSyncroHeader& Header, const TSyncroIn& Comando) override;
    bool LeggiEsito(TSyncroOut& Esito) override;
    QString NomeEseguibile() const override { return {}; }

private:
    bool FDetto = false;
};

// "$XDG_RUNTIME_DIR/zov-zuzodaze" (the user's runtime folder, private to the user).
QString SocketZuzodaZE();

class TCanaleLocale : public CanaleZuzodaZE {
    Q_OBJECT
public:
    // Frames longer than this are refused.
    static constexpr qint32 MassimoFrame = 1024 * 1024;

    TCanaleLocale(QString Socket, QString Programma, QStringList Argomenti = {}, uid_t UidAtteso = ::getuid());
    bool Avvia(bool Flag) override;
    bool InviaComando(TSyncroHeader& Header, const TSyncroIn& Comando) override;
    bool LeggiEsito(TSyncroOut& Esito) override;
    QString NomeEseguibile() const override;

    // How long a start may take before it counts as failed.
    int AttesaAvvio = 10000;

private:
    bool Connesso();
    bool Connetti();
    bool PeerFidato();
    void LeggiFrame();
    void Interrompi(const QString& Causa);

    QString FSocket;
    QString FProgramma;
    QStringList FArgomenti;
    uid_t FUid;
    QLocalSocket FConnessione;
    QByteArray FBuffer;
    std::optional<quint32> FConsegna;
    std::optional<TSyncroOut> FEsito;
};
