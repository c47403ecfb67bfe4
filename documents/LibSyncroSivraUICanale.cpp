/*
 * Connects the program to ZuzodaZE, either through a local socket or through a null channel that
 * refuses everything. Avvia must succeed before InviaComando, which writes one frame and blocks
 * until the acknowledgement, a lost connection or the deadline. LeggiFrame is the single reader:
 * it splits the incoming bytes into frames, stores acknowledgements in FConsegna and outcomes in
 * FEsito, and announces replies with a queued Risposta. LeggiEsito then hands the stored outcome
 * over. Unreadable input goes to Interrompi, which closes the connection and wakes the waiter with
 * an error.
 */
#include "documents/LibSyncroSivraUICanale.h"

#include "framework/LibEccezioni.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <cerrno>

#include <sys/socket.h>

namespace {

// How long ZuzodaZE may take to acknowledge a command.
constexpr int AttesaConsegna = 5000;

// The one owner of the channel, shared by Canale and ImpostaCanale and empty until the first use.
std::unique_ptr<CanaleZuzodaZE>& CanaleInUso() {
    static std::unique_ptr<CanaleZuzodaZE> c;
    return c;
}

// The program of ZuzodaZE as the machine's settings name it; empty when it is not installed.
QString PercorsoZuzodaZE() {
    return ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Quorvane\\ZuzodaZE"),
                         QStringLiteral("PercorsoZuzodaZE"), {}, false)
        .trimmed();
}

// The prefix is the XML's length in four big-endian bytes, not counting itself: 300 bytes of XML
// give 00 00 01 2C and a frame of 304 bytes.
QByteArray Frame(const QByteArray& Xml) {
    QByteArray f(4, '\0');
    qToBigEndian<quint32>(quint32(Xml.size()), f.data());
    return f + Xml;
}

} // namespace

// The setting is read once, when the channel is made; later changes to it are not noticed. The
// reference stays good only while that channel lives, so a channel taken out with ImpostaCanale
// must outlast the waits that use it.
CanaleZuzodaZE& Canale() {
    std::unique_ptr<CanaleZuzodaZE>& c = CanaleInUso();
    if (!c) {
        const QString Programma = PercorsoZuzodaZE();
        if (Programma.isEmpty())
            c = std::make_unique<TCanaleNullo>();
        else
            c = std::make_unique<TCanaleLocale>(SocketZuzodaZE(), Programma);
    }
    return *c;
}

std::unique_ptr<CanaleZuzodaZE> ImpostaCanale(std::unique_ptr<CanaleZuzodaZE> Nuovo) {
    // After the swap the parameter holds the old channel, which is null if none was made yet.
    // Setting a null channel makes the next Canale() build one from the settings again.
    std::swap(CanaleInUso(), Nuovo);
    return Nuovo;
}

// ---------------------------------------------------------------------------------------------
// No ZuzodaZE
// ---------------------------------------------------------------------------------------------

bool TCanaleNullo::Avvia(bool Flag) {
    Q_UNUSED(Flag);
    if (!FDetto) {
        // Set before the message, so that a call made while it is on screen does not show it
        // twice.
        FDetto = true;
        ViewMessaggio({QStringLiteral("Collegamento con ZuzodaZE non disponibile")}, {}, mtInformation);
    }
    return false;
}

bool TCanaleNullo::InviaComando(TSyncroHeader& Header, const TSyncroIn& Comando) {
    Q_UNUSED(Header);
    Q_UNUSED(Comando);
    return false;
}

bool TCanaleNullo::LeggiEsito(TSyncroOut& Esito) {
    Q_UNUSED(Esito);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The local socket
// ---------------------------------------------------------------------------------------------

QString SocketZuzodaZE() {
    // Qt makes the runtime folder private to the user when it has to create it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("zov-zuzodaze"));
}

// Only stores the settings; the connection is opened by Avvia. The signal serves replies that
// arrive while the event loop runs.
TCanaleLocale::TCanaleLocale(QString Socket, QString Programma, QStringList Argomenti, uid_t UidAtteso)
    : FSocket(std::move(Socket)), FProgramma(std::move(Programma)), FArgomenti(std::move(Argomenti)),
      FUid(UidAtteso) {
    connect(&FConnessione, &QLocalSocket::readyRead, this, &TCanaleLocale::LeggiFrame);
}

QString TCanaleLocale::NomeEseguibile() const {
    return QFileInfo(FProgramma).fileName();
}

// The user id comes from the kernel, not from anything the peer sends. A failed query counts as a
// refusal.
bool TCanaleLocale::PeerFidato() {
    ucred c{};
    socklen_t n = sizeof c;
    return ::getsockopt(int(FConnessione.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &c, &n) == 0 &&
           c.uid == FUid;
}

bool TCanaleLocale::Connesso() {
    if (FConnessione.state() != QLocalSocket::ConnectedState)
        return false;
    // The socket learns that ZuzodaZE ended only when the event loop next runs; a peek tells now,
    // so that a restart asked just after the end really starts it.
    char c;
    // One byte or more means data is waiting and 0 that the peer has closed; an error of EAGAIN
    // means open but quiet. MSG_PEEK leaves the byte for QLocalSocket to read, and MSG_DONTWAIT
    // keeps the test from blocking.
    const ssize_t n = ::recv(int(FConnessione.socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

bool TCanaleLocale::Connetti() {
    FConnessione.abort();
    // Half a frame left from the old connection would be taken for the start of the new stream and
    // shift every length after it.
    FBuffer.clear();
    FConnessione.connectToServer(FSocket);
    return FConnessione.waitForConnected(1000);
}

bool TCanaleLocale::Avvia(bool Flag) {
    Q_UNUSED(Flag);
    // A live connection is kept, and a ZuzodaZE that is already listening is joined; the program
    // is started only when both fail.
    if (!Connesso() && !Connetti()) {
        if (FProgramma.isEmpty() || !QProcess::startDetached(FProgramma, FArgomenti)) {
            ViewMessaggio({QStringLiteral("Impossibile avviare ZuzodaZE"), QStringLiteral("Programma: ") + FProgramma},
                          QStringLiteral("Errore"), mtError);
            return false;
        }
        QElapsedTimer t;
        t.start();
        bool Connesso = false;
        // Connetti is tried before the clock is looked at, so there is at least one attempt. An
        // attempt may itself wait up to a second, so the total can run somewhat past AttesaAvvio.
        // The local Connesso hides the method of that name in this block.
        while (!(Connesso = Connetti()) && t.elapsed() < AttesaAvvio) {
            // Keeps the program's windows responding during the wait; slots may therefore run
            // before Avvia returns.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
        if (!Connesso) {
            ViewMessaggio({QStringLiteral("ZuzodaZE non risponde"), QStringLiteral("Programma: ") + FProgramma},
                          QStringLiteral("Errore"), mtError);
            return false;
        }
    }
    // Whoever listens on our socket must be this user: another could read the commands.
    if (!PeerFidato()) {
        // Closed at once, so that a later InviaComando finds no connection and sends nothing.
        FConnessione.abort();
        ViewMessaggio({QStringLiteral("Collegamento con ZuzodaZE rifiutato"),
                       QStringLiteral("Il programma in ascolto su ") + FSocket +
                           QStringLiteral(" non appartiene all'utente")},
                      QStringLiteral("Errore"), mtError);
        return false;
    }
    return true;
}

bool TCanaleLocale::InviaComando(TSyncroHeader& Header, const TSyncroIn& Comando) {
    // Does not connect by itself: without an earlier Avvia the command is refused with no message.
    if (FConnessione.state() != QLocalSocket::ConnectedState)
        return false;
    QByteArray Xml;
    QXmlStreamWriter w(&Xml);
    w.writeStartElement(QStringLiteral("SyncroIn"));
    w.writeEmptyElement(QStringLiteral("TSyncroHeader"));
    w.writeAttribute(QStringLiteral("Tipo"), QString::number(Header.Tipo));
    w.writeAttribute(QStringLiteral("Versione"), QString::number(Header.Versione));
    w.writeAttribute(QStringLiteral("Messaggio"), QString::number(Header.Messaggio));
    w.writeAttribute(QStringLiteral("Finestra"), QString::number(Header.Finestra));
    w.writeEmptyElement(QStringLiteral("TSyncroIn"));
    w.writeAttribute(QStringLiteral("Comando"), QString::number(Comando.Comando));
    w.writeAttribute(QStringLiteral("Versione"), QString::number(Comando.Versione));
    w.writeAttribute(QStringLiteral("Valore"), QString::number(Comando.Valore));
    w.writeAttribute(QStringLiteral("ValoreStr"), Comando.ValoreStr);
    w.writeEndElement();
    // Cleared before the write, or what an earlier command left behind would pass for the answer
    // to this one.
    FConsegna.reset();
    FEsito.reset();
    FConnessione.write(Frame(Xml));
    const QDeadlineTimer Scadenza(AttesaConsegna);
    // Writes out what is pending first, then reads until LeggiFrame fills FConsegna. The waits
    // share one deadline of 5000 ms: after 1200 ms spent writing, 3800 remain for the
    // acknowledgement. When waitForReadyRead has already run LeggiFrame through the signal, the
    // direct call finds nothing new and returns.
    while (!FConsegna && FConnessione.state() == QLocalSocket::ConnectedState && !Scadenza.hasExpired())
        if (FConnessione.bytesToWrite() > 0)
            FConnessione.waitForBytesWritten(int(Scadenza.remainingTime()));
        else if (FConnessione.waitForReadyRead(int(Scadenza.remainingTime())))
            LeggiFrame();
    if (!FConsegna) {
        ViewMessaggio({QStringLiteral("Il comando non è stato consegnato a ZuzodaZE"),
                       FConnessione.state() == QLocalSocket::ConnectedState ? QStringLiteral("Nessuna risposta")
                                                                          : FConnessione.errorString()},
                      QStringLiteral("Errore"), mtError);
        return false;
    }
    // True means acknowledged, even with an error code; the caller must still check
    // Header.Risultato.
    Header.Risultato = *FConsegna;
    return true;
}

bool TCanaleLocale::LeggiEsito(TSyncroOut& Esito) {
    if (!FEsito)
        return false;
    Esito = *FEsito;
    // An outcome can be read once; a second call answers false until another reply arrives.
    FEsito.reset();
    return true;
}

// Once a frame is unreadable the following bytes cannot be relied on to start at a prefix, so the
// connection is dropped rather than resumed. The next Avvia opens a new one.
void TCanaleLocale::Interrompi(const QString& Causa) {
    FConnessione.abort();
    FBuffer.clear();
    // Logged for the assistance; the user is told by the waiting window's message.
    try {
        RaiseEccezione(Causa);
    } catch (...) {
        DettaglioEccezione(false, QStringLiteral("CanaleZuzodaZE"), {Causa}, {}, 0);
    }
    // The waiting window learns of it as of any reply that could not be read.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT Risposta(30, 0); }, Qt::QueuedConnection);
}

void TCanaleLocale::LeggiFrame() {
    FBuffer += FConnessione.readAll();
    // A read may bring part of a frame or several together, so the bytes gather in FBuffer and the
    // loop takes out each complete frame. With a prefix of 10 it waits until 14 bytes are there.
    while (FBuffer.size() >= 4) {
        const quint32 Lunghezza = qFromBigEndian<quint32>(FBuffer.constData());
        // Checked before waiting for the body, so a huge length cannot make the buffer grow, and 4
        // + Lunghezza cannot wrap around. 1048576 is accepted, 1048577 refused.
        if (Lunghezza > quint32(MassimoFrame))
            return Interrompi(QStringLiteral("Messaggio di ZuzodaZE troppo grande: ") + QString::number(Lunghezza) +
                              QStringLiteral(" byte"));
        if (FBuffer.size() < qsizetype(4 + Lunghezza))
            return;
        const QByteArray Xml = FBuffer.mid(4, Lunghezza);
        // Removed before parsing, so the buffer already starts at the next prefix whatever the
        // frame contains.
        FBuffer.remove(0, 4 + Lunghezza);
        QXmlStreamReader x(Xml);
        if (!x.readNextStartElement())
            return Interrompi(QStringLiteral("Messaggio di ZuzodaZE non valido: ") + x.errorString());
        // Accepts signed and unsigned 32-bit values alike, from -2147483648 to 4294967295, and
        // leaves the cast to the caller. A missing or non-numeric attribute clears Ok, which then
        // stays false, so one test after several reads is enough.
        const auto Intero = [&x](const char* Nome, bool& Ok) {
            bool ok = false;
            const qint64 v = x.attributes().value(QLatin1String(Nome)).toLongLong(&ok);
            Ok = Ok && ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<quint32>::max();
            return v;
        };
        bool Ok = true;
        if (x.name() == QLatin1String("Consegna")) {
            const qint64 r = Intero("Risultato", Ok);
            if (!Ok)
                return Interrompi(QStringLiteral("Consegna di ZuzodaZE non valida"));
            FConsegna = quint32(r);
        } else if (x.name() == QLatin1String("Risposta")) {
            const qint32 WParam = qint32(Intero("WParam", Ok));
            TSyncroOut o;
            // A reply without this element is still announced with its WParam, and leaves FEsito
            // as it was.
            if (x.readNextStartElement() && x.name() == QLatin1String("TSyncroOut")) {
                o.Esito = qint32(Intero("Esito", Ok));
                o.Valore = qint32(Intero("Valore", Ok));
                o.IsFile = qint32(Intero("IsFile", Ok));
                o.ValoreStr = x.attributes().value(QLatin1String("ValoreStr")).toString();
                FEsito = o;
            }
            if (!Ok || x.hasError())
                return Interrompi(QStringLiteral("Risposta di ZuzodaZE non valida"));
            // Announced from the event loop, as a posted message would be: a reply that comes
            // with the acknowledgement reaches a waiter that is not yet waiting.
            QMetaObject::invokeMethod(this, [this, WParam] { Q_EMIT Risposta(WParam, 0); }, Qt::QueuedConnection);
        } else
            return Interrompi(QStringLiteral("Messaggio di ZuzodaZE sconosciuto: ") + x.name().toString());
    }
}
