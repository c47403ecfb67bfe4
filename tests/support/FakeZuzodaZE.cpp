// A stand-in for ZuzodaZE on the local socket, for the channel's tests. It acknowledges every
// command with the transport result asked for, logs it, and then replies with the WParam, Esito
// and text asked for. Options: --socket PATH, --log FILE, --risultato N, --wparam N, --esito N,
// --valore TEXT, --ritardo MS (before the reply, 50 unless told), --muori MS (ends by itself MS
// milliseconds after acknowledging its first command, without replying), --risposta grande|rotta (a
// reply whose length claims 100 MB, or that is not XML). It ends when the program that connected
// to it goes, and after a minute at most.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <unistd.h>
#include <utility>

namespace {

QByteArray Frame(const QByteArray& Xml) {
    QByteArray f(4, '\0');
    qToBigEndian<quint32>(quint32(Xml.size()), f.data());
    return f + Xml;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    for (const char* o : {"socket", "log", "valore", "muori", "risposta"})
        p.addOption(QCommandLineOption(QString::fromLatin1(o), {}, QStringLiteral("v")));
    p.addOption(QCommandLineOption(QStringLiteral("ritardo"), {}, QStringLiteral("v"), QStringLiteral("50")));
    for (const char* o : {"risultato", "wparam", "esito"})
        p.addOption(QCommandLineOption(QString::fromLatin1(o), {}, QStringLiteral("v"), QStringLiteral("0")));
    p.process(app);
    const QString Socket = p.value(QStringLiteral("socket"));
    // Never outlives a test by much, whatever happens to it.
    QTimer::singleShot(60000, &app, [] { ::_exit(0); });

    // Each start is logged, so that a test sees a restart; before listening, so that the line is
    // there as soon as a program could connect.
    if (QFile Log(p.value(QStringLiteral("log"))); Log.open(QIODevice::Append))
        Log.write("avvio\n");
    QLocalServer::removeServer(Socket);
    QLocalServer Server;
    Server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!Server.listen(Socket))
        return 2;
    QObject::connect(&Server, &QLocalServer::newConnection, &app, [&] {
        QLocalSocket* s = Server.nextPendingConnection();
        auto* Buffer = new QByteArray; // lives as long as the process
        // The program that talked to it has gone: so does the stand-in.
        QObject::connect(s, &QLocalSocket::disconnected, &app, [] { ::_exit(0); });
        QObject::connect(s, &QLocalSocket::readyRead, s, [&, s, Buffer] {
            *Buffer += s->readAll();
            while (Buffer->size() >= 4) {
                const quint32 n = qFromBigEndian<quint32>(Buffer->constData());
                if (Buffer->size() < qsizetype(4 + n))
                    return;
                QXmlStreamReader x(Buffer->mid(4, n));
                Buffer->remove(0, 4 + n);
                QStringList Riga;
                while (!x.atEnd())
                    if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("TSyncroIn"))
                        for (const char* a : {"Comando", "Versione", "Valore", "ValoreStr"})
                            Riga << x.attributes().value(QLatin1String(a)).toString();
                QFile Log(p.value(QStringLiteral("log")));
                if (Log.open(QIODevice::Append))
                    Log.write((Riga.join(u'|') + u'\n').toUtf8());
                s->write(Frame("<Consegna Risultato=\"" + p.value(QStringLiteral("risultato")).toLatin1() + "\"/>"));
                if (p.isSet(QStringLiteral("muori"))) {
                    // Ends on the command, not on a time from its start: the program has sent it
                    // and waits, however slowly the machine ran until then.
                    static bool Armato = false;
                    if (!std::exchange(Armato, true))
                        QTimer::singleShot(p.value(QStringLiteral("muori")).toInt(), &app, [] { ::_exit(0); });
                    continue;
                }
                QTimer::singleShot(p.value(QStringLiteral("ritardo")).toInt(), s, [&, s] {
                    const QString Risposta = p.value(QStringLiteral("risposta"));
                    if (Risposta == QLatin1String("grande")) {
                        QByteArray f(4, '\0');
                        qToBigEndian<quint32>(100u * 1024 * 1024, f.data());
                        s->write(f + QByteArray(1024, 'x'));
                        return;
                    }
                    if (Risposta == QLatin1String("rotta")) {
                        s->write(Frame("<Risposta WParam=\"0\"><TSyncroOut Esito="));
                        return;
                    }
                    QByteArray Xml;
                    QXmlStreamWriter w(&Xml);
                    w.writeStartElement(QStringLiteral("Risposta"));
                    w.writeAttribute(QStringLiteral("WParam"), p.value(QStringLiteral("wparam")));
                    w.writeEmptyElement(QStringLiteral("TSyncroOut"));
                    w.writeAttribute(QStringLiteral("Esito"), p.value(QStringLiteral("esito")));
                    w.writeAttribute(QStringLiteral("Valore"), QStringLiteral("0"));
                    w.writeAttribute(QStringLiteral("ValoreStr"), p.value(QStringLiteral("valore")));
                    w.writeAttribute(QStringLiteral("IsFile"), QStringLiteral("0"));
                    w.writeEndElement();
                    s->write(Frame(Xml));
                });
            }
        });
    });
    return app.exec();
}
