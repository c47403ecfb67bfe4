#pragma once

// The element writers' fixture: the repository's model with the property archive's tables and
// the section tables the writers read, the computation's and the supply's routines in their
// tables, the shipped field maps in the work folder. A return is written in the print target and
// its items read back from its ".C" lines as (module, code, value).

#include "computation/ServiziCalcolo.h"
#include "database/definizioni/LibResUtils.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/PercorsiBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

class TScrittoriTest : public TAnagraficaTest {
protected:
    // The items of one return: "module|code" -> value (continuation pieces joined).
    struct TVoci {
        QMap<QString, QString> Valori;
        QString operator()(int Modulo, const char* Codice) const {
            return Valori.value(QString::number(Modulo) + u'|' + QLatin1String(Codice));
        }
        bool Contiene(int Modulo, const char* Codice) const {
            return Valori.contains(QString::number(Modulo) + u'|' + QLatin1String(Codice));
        }
        // The codes starting with Prefisso, "module|code", in file order of their keys.
        QStringList Codici(const QString& Prefisso) const {
            QStringList r;
            for (auto i = Valori.cbegin(); i != Valori.cend(); ++i)
                if (i.key().section(u'|', 1).startsWith(Prefisso))
                    r << i.key();
            return r;
        }
    };

    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        for (const int IdRes : {11, 19, 28, 71, 72, 74})
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << IdRes << MessaggiMostrati();
        const QDir Modello(QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/"));
        for (const QString& f : Modello.entryList({QStringLiteral("*.DEF")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(Modello.filePath(f), PrgConf.Dirs.Temp + f)) << f.toStdString();
        RegistraServiziCalcolo();
        RegistraServiziTelematico();
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
        // A supply is written only with the producer's partita IVA.
        PrgConf.Copyright.PartitaIva = QStringLiteral("12345678903");
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        PrgConf.Copyright.PartitaIva.clear();
        ImpostaScrittoreCorrente(nullptr);
        RipristinaServiziTelematico();
        TAnagraficaTest::Riordina();
    }

    static QString TabellaImmobili(int IdRes) {
        return GetNomeTabellaDaIdRes(IdRes, 0, QString::fromLatin1(NomeFileResImmobili));
    }
    // A parcel (IdResTerreni) or building (IdResFabbricati) of the return Chiave subject to IRPEF.
    static void Immobile(int IdRes, const QString& Chiave, int Elemento, const TValori& Valori) {
        const QString Id = IdRes == IdResTerreni ? QStringLiteral("idterreno") : QStringLiteral("idfabbrica");
        Inserisci(TabellaImmobili(IdRes), TValori{{QStringLiteral("key1"), Chiave},
                                                  {QStringLiteral("key2"), QString::number(Elemento)},
                                                  {Id, Chiave.right(2) + QString::number(Elemento)},
                                                  {QStringLiteral("soggirpef"), QStringLiteral("X")}} +
                                              Valori);
    }
    // A row of the section of IdRes for the return Chiave (element Elemento when above 0).
    static void Riga(int IdRes, const QString& Chiave, int Elemento, const TValori& Valori) {
        TValori v{{QStringLiteral("key1"), Chiave}};
        if (Elemento > 0)
            v << std::pair{QStringLiteral("key2"), QString::number(Elemento)};
        Inserisci(GetNomeTabellaDaIdRes(IdRes), v + Valori);
    }

    // Writes the return Chiave with the sections Sezioni ("RA#RB#") through the given writer (a
    // new print writer without one); its answer in Esito. The items it left, none when refused.
    TVoci Scrivi(const QString& Chiave, const QString& Sezioni, int* Esito = nullptr, MakeZOV_2025* Scrittore = nullptr) {
        std::unique_ptr<MakeZOV_2025> Proprio;
        if (!Scrittore) {
            Proprio = std::make_unique<MakeZOV_2025>(QString(), STAMPA);
            Scrittore = Proprio.get();
        }
        Scrittore->StringaElaborazione = Sezioni;
        ImpostaScrittoreCorrente(Scrittore);
        PrgConf.CurrDich.CodFiscEsteso = Chiave;
        PrgConf.CurrDich.CodFiscReale = Reale;
        QFile::remove(PrgConf.Dirs.Temp + Chiave + QStringLiteral(".C"));
        const int r = GeneraTelematicoupf(Chiave, false, false);
        ImpostaScrittoreCorrente(nullptr);
        if (Esito)
            *Esito = r;
        else
            EXPECT_EQ(r, 0) << MessaggiMostrati();
        return Leggi(Chiave);
    }
    // The items of the ".C" lines "module|CODE1234value|" ("CODE1234+piece" goes on a value).
    static TVoci Leggi(const QString& Chiave) {
        TVoci v;
        QFile f(PrgConf.Dirs.Temp + Chiave + QStringLiteral(".C"));
        if (!f.open(QIODevice::ReadOnly))
            return v;
        for (const QByteArray& l : f.readAll().split('\n')) {
            const QString Riga = QString::fromLatin1(l).trimmed();
            const qsizetype Barra = Riga.indexOf(u'|');
            if (Barra < 0)
                continue;
            const QString Voce = Riga.mid(Barra + 1).chopped(1);
            const QString Chiave = Riga.left(Barra) + u'|' + Voce.left(8);
            if (Voce.mid(8, 1) == QStringLiteral("+"))
                v.Valori[Chiave] += Voce.mid(9);
            else
                v.Valori[Chiave] = Voce.mid(8).trimmed();
        }
        return v;
    }

    const QString Reale = QStringLiteral("RSSMRA45C12F205C");
    const QString Esteso = QStringLiteral("RSSMRA45C12F205C_2");
};
