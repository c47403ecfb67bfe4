#pragma once

// The fiscal porting runs on each engine: this process is one workstation holding the operation
// locks, the porting utility is the stand-in built beside the tests (its runs logged in the
// test's folder, its answers a drive folder that holds the installation's server file), and the
// return programs are small shell scripts the tests write into the program folder.

#include "database/lock/LibLockUtils.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "imports/LibTrascoDati.h"
#include "imports/LibTrascoForm.h"
#include "imports/LibUtilitaPorting.h"
#include "platform/Ambiente.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

class TPortingFiscaliTest : public DatabaseTest {
protected:
    void Prepara() override {
        Salvato = PrgConf;
        PrgConf.AppInfo.UserName = QStringLiteral("utenteB");
        PrgConf.AppInfo.NomeComputer = QStringLiteral("pcB");
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        PrgConf.FileSemaforo.NomeFile = Dir.Percorso(QStringLiteral("semaforo.txt"));
        PrgConf.Dirs.Porting = Dir.Percorso(QStringLiteral("Porting/"));
        PrgConf.Dirs.Configs.Configs = Dir.Percorso(QStringLiteral("Configs/"));
        PrgConf.Dirs.App = Dir.Percorso(QStringLiteral("App/"));
        for (const QString& d : {PrgConf.Dirs.Porting, PrgConf.Dirs.Configs.Configs, PrgConf.Dirs.App})
            ASSERT_TRUE(QDir().mkpath(d));
        Lurvina = Dir.Percorso(QStringLiteral("lurvina/"));
        ASSERT_TRUE(QDir().mkpath(Lurvina + QStringLiteral("Quib-Std")));
        ScriviFileTest(FileServerConfig(Lurvina), "[Instance]\r\n");
        Imposta(QStringLiteral("Utilita"), QCoreApplication::applicationDirPath() + QStringLiteral("/zov_stub_trascodv"));
        qputenv("ZOV_STUB_REGISTRO", QFile::encodeName(Dir.Percorso(QStringLiteral("argomenti.log"))));
        qputenv("ZOV_STUB_ESITO", QFile::encodeName(QStringLiteral("OK|") + Lurvina));
        for (const char* v : {"ZOV_STUB_ATTESA", "ZOV_STUB_CODICE", "ZOV_STUB_COPIA"})
            qunsetenv(v);
        ASSERT_TRUE(InitLocks(NomeDatabase()));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        DoneLocks();
        for (const char* v : {"ZOV_STUB_REGISTRO", "ZOV_STUB_ESITO"})
            qunsetenv(v);
        PrgConf = Salvato;
    }

    // A value of the porting settings in the machine's registry file.
    static void Imposta(const QString& Nome, const QString& Valore) {
        ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, QLatin1String(ChiaveRegistroPorting), Nome, Valore, false));
    }
    // Writes the return program of the index as a shell script (executable unless told) and sets
    // it, under its name in the program folder (Relativo) or its whole path.
    QString Programma(int Indice, const QByteArray& Corpo, bool Eseguibile = true, bool Relativo = false) {
        const QString Nome = QStringLiteral("prog%1.sh").arg(Indice);
        const QString File = PrgConf.Dirs.App + Nome;
        ScriviFileTest(File, "#!/bin/sh\n" + Corpo);
        QFile::Permissions Permessi = QFile::ReadOwner | QFile::WriteOwner;
        if (Eseguibile)
            Permessi |= QFile::ExeOwner;
        EXPECT_TRUE(QFile::setPermissions(File, Permessi));
        Imposta(QStringLiteral("Programma") + QString::number(Indice), Relativo ? Nome : File);
        return File;
    }
    // What the runs did, in order: the exports (by the text file of their first table), then
    // every run of the utility by its first switch.
    QStringList Passi() const {
        QStringList p;
        for (const QString& t : {QStringLiteral("#OMN_ANA"), QStringLiteral("#VER_ANA"), QStringLiteral("#TER")})
            if (QFileInfo::exists(NomeFileTrasco(t)))
                p << QStringLiteral("esporta ") + t;
        for (const QByteArray& l : LeggiFileTest(Dir.Percorso(QStringLiteral("argomenti.log"))).split('\n'))
            if (!l.isEmpty())
                p << QString::fromUtf8(l).section(QLatin1Char('\t'), 0, 0);
        return p;
    }
    // The run list as "description|note" lines.
    QStringList Righe() const {
        QStringList r;
        for (const TTrascoDati::TRigaElenco& e : Dati.Righe)
            r << e.Descrizione + QLatin1Char('|') + e.Note;
        return r;
    }

    TCartellaTest Dir;
    TPrgConf Salvato;
    TTrascoDati Dati;
    TAperture Aperture;
    QString Lurvina;
};
