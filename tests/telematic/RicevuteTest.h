#pragma once

// Receipts of the revenue agency written by hand for the tests: a header and documents of 2502-byte
// records, and the fake "Desktop Telematico" installation whose folders hold them.

#include "framework/LibGlobals.h"
#include "framework/LibVer.h"
#include "tests/support/RecordTelematicoTest.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace ricevute_test {

inline const QByteArray Protocollo = "25071510301234567";

// The header of a receipt for the supply file Nome: outcome, supply code, transmission date
// (yyyymmdd) and time 10:30, receipt produced on 16/07/2025.
inline QByteArray Intestazione(const QByteArray& Nome, const QByteArray& Esito = "P",
                               const QByteArray& Codice = "RPF25", const QByteArray& Data = "20250715",
                               const QByteArray& Prot = Protocollo) {
    return RecordRicevuta({{1, 17, Prot},
                           {18, 1, Esito},
                           {28, 5, Codice},
                           {39, 8, Data},
                           {47, 4, "1030"},
                           {53, 8, "20250716"},
                           {524, 50, Nome}});
}

// One document: its outcome ("R" or "Q"), tax code as it stands, name and number.
inline QByteArray Documento(const QByteArray& Esito, const QByteArray& CodiceFiscale,
                            const QByteArray& Numero = "000001", const QByteArray& Nominativo = "ROSSI MARIO",
                            const QByteArray& Prot = Protocollo) {
    return RecordRicevuta(
        {{1, 17, Prot}, {18, 1, Esito}, {39, 16, CodiceFiscale}, {247, 60, Nominativo}, {553, 6, Numero}});
}

// A fake installation of Desktop Telematico in Radice: its program, its log naming the user
// "mario" with the data folder Dati, and PrgConf's setting pointing at it.
inline void InstallaDesktopTelematico(const QString& Radice, const QString& Dati) {
    const QString Dt = Radice.endsWith(u'/') ? Radice : Radice + u'/';
    QDir().mkpath(Dt + QStringLiteral("DesktopTelematico/Logs"));
    QDir().mkpath(Dati);
    ScriviFileTest(Dt + QStringLiteral("DesktopTelematico/Logs/rcp.log"),
                   "2025-12-10 desktopdb - user: mario " + Dati.toUtf8() + "\r\n");
    ScriviFileTest(Dt + QLatin1String(ProgrammaDesktopTelematico), "#!/bin/sh\n");
    PrgConf.Impostazioni.SuDisco.PathDesktopTelematico = Dt;
}

} // namespace ricevute_test
