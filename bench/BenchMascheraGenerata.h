#pragma once

// What the mask benchmarks share: a generated layout stored in the run's import folder beside the
// product's model files, loaded as the program loads its definitions, with the lock manager in
// place and the frontispiece's and the section's tables made.

#include "bench/BenchComune.h"
#include "bench/BenchModello.h"
#include "tests/support/PercorsiBuild.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "tests/support/GeneraMaschera.h"

#include <QFile>

// Maschera (generated with the layout file <Nome>.msk) stored as <Nome>.res under IdRes, on the
// database NomeDatabase that UniDB is connected to; the reason when it cannot be, else empty.
// AdElementi makes the section's table one of repeated rows.
inline QString PreparaMascheraGenerata(const QString& NomeDatabase, int IdRes, const TMascheraGenerata& Maschera,
                                       const QString& Nome, bool AdElementi) {
    const QString importa = Cartella().filePath(QStringLiteral("importa/"));
    QDir().mkpath(importa);
    PrgConf.Dirs.ImportaDati = importa;
    const auto scrivi = [&importa](const QString& File, const QString& Testo) {
        QFile f(importa + File);
        return f.open(QIODevice::WriteOnly) && f.write(ByteDaTestoFile(Testo)) >= 0;
    };
    const QString indice = Nome.toUpper() + QStringLiteral(".INF");
    if (!PreparaTabelleFile(NomeDatabase))
        return QStringLiteral("database di prova non disponibile");
    if (!CopiaFileModello(PercorsoSorgenti("/model/"), importa) ||
        !scrivi(Nome + QStringLiteral(".res"), Maschera.Res) || !scrivi(Nome + QStringLiteral(".msk"), Maschera.Msk) ||
        !scrivi(indice, QStringLiteral("[3]\r\nFileRes=zov-2025-fr.res\r\n[%1]\r\nFileRes=%2.res\r\n").arg(IdRes).arg(Nome)))
        return QStringLiteral("file del modello non scritti");
    // The files are stored under the lock manager's named lock.
    if (!CreaTabelleDiSistema() || !CreaResInfoList(indice) ||
        !UniDB->CreaTabella(3, {}, {}, false, false) || !UniDB->CreaTabella(IdRes, {}, {}, false, AdElementi))
        return QStringLiteral("database di prova non disponibile");
    return {};
}

// The taxpayer Chiave's frontispiece row and its row of section IdRes, with Chiave the return in
// use, as the program has them when the section's window opens; the reason when they cannot be
// written, else empty.
inline QString ScriviDichiarazioneGenerata(int IdRes, const QString& Chiave) {
    if (!InsertValoreCampo(GetNomeTabellaDaIdRes(3), {QStringLiteral("key1")}, {Chiave}) ||
        !InsertValoreCampo(GetNomeTabellaDaIdRes(IdRes), {QStringLiteral("key1")}, {Chiave}))
        return QStringLiteral("database di prova non disponibile");
    PrgConf.CurrDich.CodFiscEsteso = Chiave;
    PrgConf.CurrDich.CodFiscReale = Chiave;
    return {};
}
