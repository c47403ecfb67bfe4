#pragma once

// Telematic-layout files of one return, as another program leaves them in the exchange folder:
// the header "A", the frontispiece "B", detail records "C" with their slots, the trailer "Z".

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct TFrontespizioProva {
    QString CodFisc;
    QString Cognome;
    QString Nome;
    QString Nascita = QStringLiteral("15011980"); // ddmmyyyy
    QString Comune = QStringLiteral("ROMA");
    QString Provincia = QStringLiteral("RM");
    QString Sesso = QStringLiteral("M");
    QString PartitaIva = {};
};

QByteArray RecordA();
QByteArray RecordB(const TFrontespizioProva& F);
// A detail record: each (code, value) in the next slot, in order.
QByteArray RecordC(const QString& CodFisc, const QList<QPair<QString, QString>>& Caselle);
QByteArray RecordZ();
// A, B, the details, Z.
QByteArray FileTelematicoProva(const TFrontespizioProva& F, const QList<QByteArray>& Dettagli);
