#pragma once

// The database fixture of the intermediaries, the register and the preparation of a supply: the
// repository's model with the intermediaries' table and the register created empty, the model
// "ZOV" with the program's folders of supply files inside the test's folder, a fixed clock, and no
// intermediary active.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibControlliTelematici.h"
#include "platform/Ambiente.h"
#include "telematic/ServiziTelematico.h"
#include "telematic/LibIntermediari.h"
#include "telematic/LibProdottoInvio.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/JavaFinto.h"

#include <QDir>

class TTelematicoTest : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        for (const int IdRes : {IdResIntermediari, 496})
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << MessaggiMostrati();
        TabellaIntermediari = GetNomeTabellaDaIdRes(IdResIntermediari);
        TabellaRegistro = GetNomeTabellaDaIdRes(496);
        ASSERT_NO_FATAL_FAILURE(RendiCorrente(Proprio));
        PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
        PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
        TPrgConfDirs& d = PrgConf.Dirs;
        d.TelematiciTemp = Cartella.Percorso(QStringLiteral("nontrasmessi")) + u'/';
        d.Telematici = Cartella.Percorso(QStringLiteral("telematici")) + u'/';
        d.Porting = Cartella.Percorso(QStringLiteral("porting")) + u'/';
        d.Configs.Configs = Cartella.Percorso(QStringLiteral("config")) + u'/';
        for (const QString& c : {d.TelematiciTemp, d.Telematici, d.Porting, d.Configs.Configs})
            ASSERT_TRUE(QDir().mkpath(c));
        FissaAdesso(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
        AzzeraIntermediarioAttivo();
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        AzzeraIntermediarioAttivo();
        ImpostaProdottoInvio(nullptr);
        // The services and element writers a case registered would answer the next case, which
        // counts on their absence.
        RipristinaServiziTelematico();
        FissaAdesso(std::nullopt);
        TAnagraficaTest::Riordina();
    }

    void InserisciIntermediario(const QString& Key1, const TValori& Valori) {
        Inserisci(TabellaIntermediari, TValori{{QStringLiteral("key1"), Key1}} + Valori);
    }
    // A register row of the model code Key1 and number Key2 ("" for NULL).
    void Registra(const QString& Key1, const QString& Key2, const QString& NomeFile, const TValori& Altri = {}) {
        TValori v{{QStringLiteral("key1"), Key1}, {QStringLiteral("nomefile"), NomeFile}};
        if (!Key2.isEmpty())
            v << std::pair{QStringLiteral("key2"), Key2};
        Inserisci(TabellaRegistro, v + Altri);
        // The column has a default: a row without a number is made so.
        if (Key2.isEmpty()) {
            ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + TabellaRegistro +
                                  QStringLiteral(" set key2 = null where nomefile = \"") + NomeFile + u'"'));
        }
    }
    // The register's rows, "key1|key2|nomefile|..." in number order, with the columns asked.
    QStringList Registro(const QString& Colonne = QStringLiteral("key1, key2, nomefile")) const {
        return RigheQuery(QStringLiteral("select ") + Colonne + QStringLiteral(" from ") + TabellaRegistro +
                          QStringLiteral(" order by key1, coalesce(key2, 0)"));
    }

    // The control module of "RPF25" installed as the update leaves it, run by Java's stand-in:
    // the controls on, its two jars in PrgConf.Dirs.ControlliTelematici and their digests
    // recorded in the control table (IdRes 493, created by the caller).
    void InstallaControlli(const TJavaFinto& Java) {
        PrgConf.Impostazioni.Globale.ControlloTelematico = true;
        TImpostazioniControlliTelematici& g = ImpostazioniControlliTelematici();
        g.PercorsoJava = Java.Programma();
        g.PathControlliTelematici.clear();
        g.TempoMassimoControlli = 10;
        const QString& c = PrgConf.Dirs.ControlliTelematici;
        const QString Supp = TJavaFinto::CreaJar(c, QStringLiteral("SuppTelem.jar"));
        const QString Modulo = TJavaFinto::CreaJar(c, QStringLiteral("RPF25 mod.jar"));
        const QString Tabella = GetNomeTabellaDaIdRes(493);
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella));
        Inserisci(Tabella, {{"key1", "RPF25"},
                            {"nomejar", "RPF25 mod.jar"},
                            {"classecontrollo", "it.finto.ControlloRPF25"},
                            {"classevisualizza", "it.finto.VisualizzaRPF25"},
                            {"impronte", "SuppTelem.jar=" + Supp + ";RPF25 mod.jar=" + Modulo}});
    }

    // The intermediary's own tax code and a client's.
    const QString Proprio = QStringLiteral("RSSMRA45C12F205C");
    const QString Cliente = QStringLiteral("BNCLGU70A01F205X");
    QString TabellaIntermediari, TabellaRegistro;
};
