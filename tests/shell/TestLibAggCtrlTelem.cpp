/*
 * Drives the update of the telematic control modules from the published lists to the installed
 * files, on each database engine. Prepara publishes two modules, one known to the index and one
 * not; a test then changes a route or installs older files, and runs TAggiornamentoControlli
 * through ConAggiornamento or through the window. Results are read from the jar files in the
 * folder, the catalogue rows in the table and the state of each line, which must agree. A digest
 * reaches the server when Gestione writes it out, so a test that changes one calls Gestione
 * afterwards.
 */
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabellePartenza.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibControlliTelematici.h"
#include "framework/LibGlobals.h"
#include "shell/LibAggCtrlTelem.h"
#include "shell/LibAggCtrlTelemForm.h"
#include "shell/LibOperazioni.h"
#include "tests/support/ModelloTest.h"
#include "tests/support/ServerHttpTest.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

// The control modules against an update server of the test's own that also plays the agency's
// server: the management file, the list of modules, the index and the jar files.

namespace {

// The four bytes of the zip signature, then plain text that tells one file from another; it is not
// a complete archive. The length matters too, since sizes are compared: Jar("installato") is 14
// bytes and Jar("pf nuovo") is 12.
QByteArray Jar(const char* Contenuto) {
    return QByteArray("PK\x03\x04", 4) + Contenuto;
}

// Holds the test's server, the digests it publishes and the name of the control table. The global
// PrgConf points the program at this server and at a folder of the test's own.
class TestAggCtrlTelem : public TModelloTest {
protected:
    void Prepara() override {
        // A fatal failure inside the base leaves just the base's function, so it has to be caught
        // here or the set-up would go on half done.
        ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
        ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
        ASSERT_TRUE(CreaTabellaDiPartenza(IdResControlliTelematici, false, {}, 0));
        Tabella = GetNomeTabellaDaIdRes(IdResControlliTelematici);
        ASSERT_FALSE(Tabella.isEmpty());
        // The trailing slash matters: file names are appended to this path as they are.
        PrgConf.Dirs.ControlliTelematici = Cartella.Percorso(QStringLiteral("Controlli/"));
        QDir().mkpath(PrgConf.Dirs.ControlliTelematici);
        PrgConf.UpgradeInfo.Disabled = false;
        // The program takes the folder of this address and looks there for
        // GestioneControlliTelematici.txt, which is why Gestione publishes its route under the
        // same folder.
        PrgConf.UpgradeInfo.UrlFileIni = Server.Url(QStringLiteral("/uptxt/set-ZOV-25-qz.txt"));
        PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
        // One file per module: a second address must use https, which the test's server does not speak.
        Pubblica(QStringLiteral("a.jar"), Jar("pf nuovo"));
        Pubblica(QStringLiteral("iva.jar"), Jar("iva"));
        // IVA25 stands in the list but not in the index, so its update has to work without a
        // version or dates.
        Elenco({RigaElenco(QStringLiteral("RPF25"), {QStringLiteral("a.jar")}),
                RigaElenco(QStringLiteral("IVA25"), {QStringLiteral("iva.jar")})});
        Indice({RigaIndice(QStringLiteral("RPF25"), QStringLiteral("10"), {QStringLiteral("a.jar")}),
                // The last line of the index is another module's.
                RigaIndice(QStringLiteral("ZZZ99"), QStringLiteral("99"), {QStringLiteral("zzz.jar")})});
        // Comes last because it writes out the digests collected by the Pubblica calls above.
        Gestione();
    }
    void Riordina() override {
        // PrgConf outlives the test: without this the next one would start with the address of a
        // server that is gone.
        PrgConf.UpgradeInfo = {};
        PrgConf.AppInfo.SiglaTel.clear();
        TModelloTest::Riordina();
    }

    // A jar file on the server, with the SHA-256 the management file publishes for it.
    void Pubblica(const QString& Nome, const QByteArray& Contenuto, const QByteArray& Impronta = {}) {
        Server.AggiungiRotta(QStringLiteral("/ae/") + Nome, {Contenuto});
        // A digest given by the caller replaces the true one, which is how a test publishes a file
        // that does not match its digest.
        Impronte[Nome] = Impronta.isEmpty() ? Sha256(Contenuto) : Impronta;
    }
    void Gestione(const QStringList& Esclusi = {}) {
        // An ini text with three sections: the two addresses, the excluded codes as keys without a
        // value, and one name=digest line per published file. A file removed from Impronte simply
        // has no line.
        QString t = QStringLiteral("[Globale]\r\nLinkControlli=%1\r\nLinkIndice=%2\r\n[ControlliDaEscludere]\r\n")
                        .arg(Server.Url(QStringLiteral("/ae/elenco.json")), Server.Url(QStringLiteral("/ae/indice.json")));
        for (const QString& e : Esclusi)
            t += e + QStringLiteral("=\r\n");
        t += QStringLiteral("[SHA256]\r\n");
        for (auto it = Impronte.cbegin(); it != Impronte.cend(); ++it)
            t += it.key() + u'=' + QString::fromLatin1(it.value()) + QStringLiteral("\r\n");
        Server.AggiungiRotta(QStringLiteral("/uptxt/GestioneControlliTelematici.txt"), {t.toLatin1()});
    }
    // The addresses of the jar files, on the test's server unless another base is given.
    QString Links(const QStringList& Jar, const QString& Base = {}) const {
        QStringList l;
        for (const QString& j : Jar)
            l << u'"' + (Base.isEmpty() ? Server.Url(QStringLiteral("/ae/")) : Base) + j + u'"';
        return l.join(u',');
    }
    QString RigaElenco(const QString& Codice, const QStringList& Jar) const {
        // One JSON object on one line, as the list holds one module a line and is not a JSON
        // array. The code fills every %1: RPF25 gives the description Controllo RPF25 and the
        // class it.ae.CtrlRPF25.
        return QStringLiteral("{\"CodiceFornitura\":\"%1\",\"Descrizione\":\"Controllo %1\",\"Link\":[%2],"
                              "\"MainControllo\":\"it.ae.Ctrl%1\",\"MainDiagnostico\":\"it.ae.Diag%1\"}")
            .arg(Codice, Links(Jar));
    }
    QString RigaIndice(const QString& Codice, const QString& Versione, const QStringList& Jar,
                       const QString& Base = {}) const {
        // The fixed date 1/2/2025 10:00:00 is the 20250201100000 that Installa stores, and the
        // version dates match too. Between index and catalogue row, then, the version number is
        // the one value that can call for an update.
        return QStringLiteral("{\"CodiceFornitura\":\"%1\",\"DataPubblicazione\":\"1/2/2025\",\"OraPubblicazione\":"
                              "\"10:00:00\",\"Versione\":\"%2\",\"DataVersione\":\"28/01/2025\",\"Link\":[%3]}")
            .arg(Codice, Versione, Links(Jar, Base));
    }
    void Elenco(const QStringList& Righe) {
        Server.AggiungiRotta(QStringLiteral("/ae/elenco.json"), {Righe.join(QStringLiteral("\r\n")).toLatin1()});
    }
    void Indice(const QStringList& Righe) {
        Server.AggiungiRotta(QStringLiteral("/ae/indice.json"), {Righe.join(QStringLiteral("\r\n")).toLatin1()});
    }

    // An installed module: its files and its catalogue row.
    void Installa(const QString& Codice, const QStringList& File, const QString& Versione,
                  const QByteArray& Contenuto = Jar("installato")) {
        for (const QString& f : File) {
            QFile file(PrgConf.Dirs.ControlliTelematici + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(Contenuto);
        }
        ASSERT_TRUE(InsertValoreCampo(Tabella,
                                      {QStringLiteral("key1"), QStringLiteral("descrizione"), QStringLiteral("nomejar"),
                                       QStringLiteral("datapubblica"), QStringLiteral("versione"),
                                       QStringLiteral("dataversione")},
                                      {Codice, QString(QStringLiteral("Controllo ") + Codice), File.join(u';'),
                                       QStringLiteral("20250201100000"), Versione, QStringLiteral("20250128")}));
    }
    QByteArray FileControllo(const QString& Nome) const {
        QFile f(PrgConf.Dirs.ControlliTelematici + Nome);
        // A missing file gives this text, so a failed comparison shows it as missing instead of
        // empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(manca)");
    }
    QStringList FileControlli() const {
        // The pattern ends in a star to catch leftovers too, such as a download saved under a.jar
        // plus a suffix.
        QStringList f = QDir(PrgConf.Dirs.ControlliTelematici).entryList({QStringLiteral("*.jar*")}, QDir::Files);
        f.sort();
        return f;
    }
    QStringList Catalogo() const { return RigheTabella(Tabella, QStringLiteral("key1"), true); }

    // Runs Azione on the window's work over the control table, held as the window holds it.
    template <typename F> void ConAggiornamento(F Azione) {
        TUniTable* t = LockTabella(Tabella);
        ASSERT_NE(t, nullptr);
        {
            // The inner block destroys the object before the table it works on is unlocked. A
            // failed ASSERT in Azione returns from that lambda alone, so the unlock still runs.
            TAggiornamentoControlli a(t);
            Azione(a);
        }
        UnlockTabella(t);
    }
    static QStringList DaAggiornare(const TAggiornamentoControlli& A) {
        QStringList r;
        // Code and flag in one string, for example RPF25=Si when an update is due, so one
        // comparison covers the order, the modules and the flags.
        for (const TRigaControllo& riga : A.Righe())
            r << riga.Codice + (riga.DaAggiornare ? QStringLiteral("=Si") : QString());
        return r;
    }

    TServerHttpTest Server;
    QString Tabella;
    QMap<QString, QByteArray> Impronte;
};

TEST_P(TestAggCtrlTelem, DecisioneDiAggiornamento) {
    Installa(QStringLiteral("RPF25"), {QStringLiteral("a.jar")}, QStringLiteral("9"));
    TRecordControllo c;
    ASSERT_TRUE(LeggiRecordControllo(RigaElenco(QStringLiteral("RPF25"), {QStringLiteral("a.jar")}), c));
    const auto indice = [&](const QString& Versione, const QString& Data, const QString& Ora,
                            const QString& DataVersione, const QString& Codice = QStringLiteral("RPF25")) {
        TRecordIndice i;
        i.CodiceFornitura = Codice;
        i.Versione = Versione;
        i.DataPubblicazione = Data;
        i.OraPubblicazione = Ora;
        i.DataVersione = DataVersione;
        return i;
    };
    struct TCaso {
        const char* Nome;
        TRecordIndice I;
        bool Atteso;
    };
    // The installed row has version 9, published 20250201 at 100000, with version date 20250128.
    // One second or one day later is enough for an update. 9.0 equals 9 by its numbers, 10 is
    // greater though as text it sorts before 9, and a record for another code is ignored however
    // new.
    const QList<TCaso> casi = {
        {"nessun indice", {}, false},
        {"indice uguale", indice("9", "20250201", "100000", "20250128"), false},
        {"9.0 vale 9", indice("9.0", "20250201", "100000", "20250128"), false},
        {"pubblicato dopo", indice("9", "20250201", "100001", "20250128"), true},
        {"data versione dopo", indice("9", "20250201", "100000", "20250129"), true},
        // Versions by their numbers: 10 is newer than 9.
        {"versione 10", indice("10", "20250201", "100000", "20250128"), true},
        {"altro controllo", indice("99", "20991231", "235959", "20991231", "IVA25"), false},
    };
    TUniQuery* q = EseguiQuery(QStringLiteral("select * from ") + Tabella);
    ASSERT_NE(q, nullptr);
    // The last argument asks for a comparison of file sizes with the server; false keeps these
    // cases to the index and the folder.
    for (const TCaso& k : casi)
        EXPECT_EQ(ControlloDaAggiornare(c, k.I, q, false), k.Atteso) << k.Nome;

    // A file of the module missing from the folder, also one the catalogue names.
    TRecordControllo due = c;
    // b.jar is not in the folder, and that alone calls for an update even with an empty index
    // record.
    due.NomeFileJar2 = QStringLiteral("b.jar");
    EXPECT_TRUE(ControlloDaAggiornare(due, {}, q, false));
    ChiudiQuery(q);
    // The query is closed before the row is changed and opened again after it, so that it reads
    // the new names. Here vecchio.jar is missing from the folder, though the list does not name
    // it.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella + QStringLiteral(" set nomejar = \"a.jar;vecchio.jar\"")));
    q = EseguiQuery(QStringLiteral("select * from ") + Tabella);
    EXPECT_TRUE(ControlloDaAggiornare(c, {}, q, false));
    // Not in the catalogue.
    TRecordControllo iva;
    ASSERT_TRUE(LeggiRecordControllo(RigaElenco(QStringLiteral("IVA25"), {QStringLiteral("iva.jar")}), iva));
    EXPECT_TRUE(ControlloDaAggiornare(iva, {}, q, false));
    ChiudiQuery(q);

    // The sizes: the server's a.jar is not the installed one.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella + QStringLiteral(" set nomejar = \"a.jar\"")));
    q = EseguiQuery(QStringLiteral("select * from ") + Tabella);
    EXPECT_FALSE(ControlloDaAggiornare(c, {}, q, false));
    // With an empty index record and the files in place, the size decides: 12 bytes on the server
    // against 14 installed. Once the same 14 bytes are published, nothing is due.
    EXPECT_TRUE(ControlloDaAggiornare(c, {}, q, true));
    Pubblica(QStringLiteral("a.jar"), Jar("installato"));
    EXPECT_FALSE(ControlloDaAggiornare(c, {}, q, true));
    ChiudiQuery(q);
}

TEST_P(TestAggCtrlTelem, CodiciEsclusiNascostiInOgniMaiuscola) {
    // The codes differ in case in opposite ways, sc25 in the list against SC25 excluded and RPF25
    // against rpf25, so neither side can be taken as already in upper case.
    Elenco({RigaElenco(QStringLiteral("RPF25"), {QStringLiteral("a.jar")}),
            RigaElenco(QStringLiteral("sc25"), {QStringLiteral("b.jar")}),
            RigaElenco(QStringLiteral("IVA25"), {QStringLiteral("iva.jar")})});
    Gestione({QStringLiteral("rpf25"), QStringLiteral("SC25")});
    ConAggiornamento([&](TAggiornamentoControlli& a) {
        QString stato;
        // Connected before LoadInfo, because the state text is sent while it runs; the last text
        // sent is the one kept.
        QObject::connect(&a, &TAggiornamentoControlli::TestoStato, [&](const QString& t) { stato = t; });
        a.LoadInfo();
        EXPECT_EQ(DaAggiornare(a), QStringList{QStringLiteral("IVA25=Si")}) << MessaggiMostrati();
        EXPECT_EQ(stato, QStringLiteral("Totale controlli: 1"));
        EXPECT_EQ(a.RigaCorrente(), 0);
    });
}

TEST_P(TestAggCtrlTelem, AggiornaScriveSoloIDatiDelControllo) {
    // The installed RPF25 has a second file that its new version no longer uses.
    Installa(QStringLiteral("RPF25"), {QStringLiteral("a.jar"), QStringLiteral("b.jar")}, QStringLiteral("9"));
    ConAggiornamento([&](TAggiornamentoControlli& a) {
        a.LoadInfo();
        // RPF25 is due because 10 is newer than 9, IVA25 because the catalogue has no row for it.
        ASSERT_EQ(DaAggiornare(a), (QStringList{QStringLiteral("RPF25=Si"), QStringLiteral("IVA25=Si")}))
            << MessaggiMostrati();
        a.AggiornaControlliTelematici();
        EXPECT_EQ(a.Righe()[0].Stato, QStringLiteral("Download completato a.jar"));
        EXPECT_EQ(a.Righe()[1].Stato, QStringLiteral("Download completato iva.jar"));
        EXPECT_EQ(DaAggiornare(a), (QStringList{QStringLiteral("RPF25"), QStringLiteral("IVA25")}));
        // Everything is current now, the sizes included.
        a.LoadInfo();
        EXPECT_EQ(DaAggiornare(a), (QStringList{QStringLiteral("RPF25"), QStringLiteral("IVA25")}));
    });
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Aggiornamento controlli telematici completato")));
    // b.jar is gone because the new version does not name it, and no half-finished download is
    // left.
    EXPECT_EQ(FileControlli(), (QStringList{QStringLiteral("a.jar"), QStringLiteral("iva.jar")}));
    EXPECT_EQ(FileControllo(QStringLiteral("a.jar")), Jar("pf nuovo"));
    EXPECT_EQ(FileControllo(QStringLiteral("iva.jar")), Jar("iva"));
    // IVA25 is not in the index: its row says nothing of the index's last line (ZZZ99). Each row
    // records the digests of the files it installed, the only ones the control run will start.
    EXPECT_EQ(Catalogo(),
              (QStringList{QStringLiteral("key1=IVA25|descrizione=Controllo IVA25|nomejar=iva.jar|classecontrollo="
                                          "it.ae.CtrlIVA25|classevisualizza=it.ae.DiagIVA25|datapubblica=<null>|"
                                          "versione=<null>|dataversione=<null>|impronte=iva.jar=") +
                               QString::fromLatin1(Sha256(Jar("iva"))),
                           QStringLiteral("key1=RPF25|descrizione=Controllo RPF25|nomejar=a.jar|classecontrollo="
                                          "it.ae.CtrlRPF25|classevisualizza=it.ae.DiagRPF25|datapubblica="
                                          "20250201100000|versione=10|dataversione=20250128|impronte=a.jar=") +
                               QString::fromLatin1(Sha256(Jar("pf nuovo")))}));
}

TEST_P(TestAggCtrlTelem, TestiLunghiTagliatiAllaColonna) {
    // Texts of 150 and 130 characters are cut to 100. PostgreSQL refuses a text longer than its
    // sized column while SQLite stores it whole, so the cut must come before the write.
    Elenco({RigaElenco(QStringLiteral("IVA25"), {QStringLiteral("iva.jar")})
                .replace(QStringLiteral("Controllo IVA25"), QString(150, u'd'))
                .replace(QStringLiteral("it.ae.CtrlIVA25"), QString(130, u'c'))});
    ConAggiornamento([&](TAggiornamentoControlli& a) {
        // No LoadInfo comes first here: the update reads the lists itself.
        a.AggiornaControlliTelematici();
        EXPECT_EQ(a.Righe()[0].Stato, QStringLiteral("Download completato iva.jar")) << MessaggiMostrati();
    });
    EXPECT_EQ(SQLGetValoreCampo(Tabella, QStringLiteral("key1"), QStringLiteral("IVA25"), QStringLiteral("descrizione"),
                                QString()),
              QVariant(QString(100, u'd')));
    EXPECT_EQ(SQLGetValoreCampo(Tabella, QStringLiteral("key1"), QStringLiteral("IVA25"),
                                QStringLiteral("classecontrollo"), QString()),
              QVariant(QString(100, u'c')));
}

TEST_P(TestAggCtrlTelem, ImprontaDiversaRifiutataEInstallatoTenuto) {
    Installa(QStringLiteral("RPF25"), {QStringLiteral("a.jar"), QStringLiteral("b.jar")}, QStringLiteral("9"));
    Elenco({RigaElenco(QStringLiteral("RPF25"), {QStringLiteral("a.jar")})});
    // The file is served whole but with the digest of other content, so the download succeeds and
    // the check after it must refuse.
    Pubblica(QStringLiteral("a.jar"), Jar("pf nuovo"), Sha256("un altro file"));
    Gestione();
    const QStringList prima = Catalogo();
    ConAggiornamento([&](TAggiornamentoControlli& a) {
        a.LoadInfo();
        ASSERT_EQ(DaAggiornare(a), QStringList{QStringLiteral("RPF25=Si")}) << MessaggiMostrati();
        a.AggiornaControlliTelematici();
        EXPECT_EQ(a.Righe()[0].Stato,
                  QStringLiteral("Impronta SHA-256 non corrispondente: controllo non aggiornato a.jar"));
        EXPECT_TRUE(a.Righe()[0].DaAggiornare);
    });
    EXPECT_EQ(FileControllo(QStringLiteral("a.jar")), Jar("installato"));
    // A good update would remove b.jar. It must stay when the new a.jar is refused, so old files
    // cannot be deleted before the digest has been checked.
    EXPECT_EQ(FileControllo(QStringLiteral("b.jar")), Jar("installato"));
    EXPECT_EQ(FileControlli(), (QStringList{QStringLiteral("a.jar"), QStringLiteral("b.jar")}));
    EXPECT_EQ(Catalogo(), prima);

    // A file without a published digest is not even downloaded.
    Impronte.remove(QStringLiteral("a.jar"));
    Gestione();
    // The first part has already fetched the file, so the test compares with the count so far and
    // not with zero.
    const int richieste = Server.Richieste(QStringLiteral("/ae/a.jar"));
    ConAggiornamento([&](TAggiornamentoControlli& a) { a.AggiornaControlliTelematici(); });
    EXPECT_EQ(Server.Richieste(QStringLiteral("/ae/a.jar")), richieste);
    EXPECT_EQ(FileControllo(QStringLiteral("a.jar")), Jar("installato"));
    EXPECT_EQ(Catalogo(), prima);
}

TEST_P(TestAggCtrlTelem, SenzaReteTuttiIControlliInstallatiRestano) {
    Installa(QStringLiteral("RPF25"), {QStringLiteral("a.jar"), QStringLiteral("b.jar")}, QStringLiteral("9"));
    Installa(QStringLiteral("IVA25"), {QStringLiteral("iva.jar")}, QStringLiteral("1"));
    const QStringList prima = Catalogo();
    const QStringList file = FileControlli();

    // The update server on a closed port: the start-up check asks nothing, the window finds nothing.
    PrgConf.UpgradeInfo.UrlFileIni = QStringLiteral("http://127.0.0.1:1/uptxt/set-ZOV-25-qz.txt");
    // At start-up a server that does not answer causes no dialog; the same failure is reported
    // below, where the update was asked for.
    CheckAggiornamentoControlliTelematici();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    ConAggiornamento([&](TAggiornamentoControlli& a) {
        a.AggiornaControlliTelematici();
        EXPECT_TRUE(a.Righe().empty());
    });
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Url controlli telematici non trovato\r\nImpossibile scaricare il "
                                               "file: http://127.0.0.1:1/uptxt/GestioneControlliTelematici.txt\r\n"
                                               "I moduli di controllo si installano con \"Aggiorna Controlli\"")))
        << MessaggiMostrati();

    // The lists arrive, the agency's files do not (closed port): "Continuare" goes on, "&No" stops.
    PrgConf.UpgradeInfo.UrlFileIni = Server.Url(QStringLiteral("/uptxt/set-ZOV-25-qz.txt"));
    const QString chiuso = QStringLiteral("http://127.0.0.1:1/ae/");
    // The index addresses point to the closed port, while those in the list still reach the test's
    // server. The downloads are expected to fail, so for a module in the index its address there
    // is the one that counts.
    Indice({RigaIndice(QStringLiteral("RPF25"), QStringLiteral("10"), {QStringLiteral("a.jar")}, chiuso),
            RigaIndice(QStringLiteral("IVA25"), QStringLiteral("2"), {QStringLiteral("iva.jar")}, chiuso)});
    Pubblica(QStringLiteral("a.jar"), Jar("pf nuovo"));
    Gestione();
    RisponditoreTest().Azzera();
    ConAggiornamento([&](TAggiornamentoControlli& a) {
        a.LoadInfo();
        ASSERT_EQ(DaAggiornare(a), (QStringList{QStringLiteral("RPF25=Si"), QStringLiteral("IVA25=Si")}))
            << MessaggiMostrati();
        a.AggiornaControlliTelematici(); // the default answer: go on
        // Going on after a failure means that the second module is tried too, and the closing
        // message appears even though neither was updated.
        EXPECT_EQ(a.Righe()[0].Stato, QStringLiteral("Download non disponibile: riprovare più tardi a.jar"));
        EXPECT_EQ(a.Righe()[1].Stato, QStringLiteral("Download non disponibile: riprovare più tardi iva.jar"));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Aggiornamento controlli telematici completato")));

        RisponditoreTest().Azzera();
        // Answers are used up in the order in which the dialogs appear, so the one for the error
        // message has to be queued before the one for the question.
        RisponditoreTest().AccodaRisultato(1);   // the download's error message
        RisponditoreTest().AccodaRisultato(101); // "&No": the whole update stops at the first module
        a.AggiornaControlliTelematici();
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("Aggiornamento controlli telematici completato")));
        EXPECT_EQ(TestiDialoghi().filter(QStringLiteral("Continuare con l'operazione")).size(), 1);
        EXPECT_FALSE(a.Occupato());
    });
    EXPECT_EQ(Catalogo(), prima);
    EXPECT_EQ(FileControlli(), file);
    EXPECT_EQ(FileControllo(QStringLiteral("a.jar")), Jar("installato"));
}

// Without an update server the window says who sets it, never a setting's internal name, and where
// the modules are looked for (the setting's folder, which the update fills too); it asks nothing.
TEST_P(TestAggCtrlTelem, SenzaHostDiceComeImpostarlo) {
    PrgConf.UpgradeInfo.UrlFileIni.clear();
    // This folder has no trailing slash, and PercorsoControllo has to add it.
    const QString Moduli = Cartella.Percorso(QStringLiteral("moduli"));
    ImpostazioniControlliTelematici().PathControlliTelematici = Moduli;
    RisponditoreTest().Azzera();
    ConAggiornamento([&](TAggiornamentoControlli& a) {
        a.AggiornaControlliTelematici();
        EXPECT_TRUE(a.Righe().empty());
    });
    EXPECT_EQ(PercorsoControllo(QStringLiteral("a.jar")), Moduli + QStringLiteral("/a.jar"));
    // These settings are global too: left set, this folder would be used by later tests.
    // PercorsoControllo is therefore asked before this line.
    ImpostazioniControlliTelematici().PathControlliTelematici.clear();
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral(
                  "Impossibile scaricare l'elenco dei moduli di controllo.\r\nI moduli di controllo si installano "
                  "con \"Aggiorna Controlli\" (scheda Telematico, gruppo Telematici), che li scarica dal server degli "
                  "aggiornamenti.\r\nNessun server degli aggiornamenti è impostato per questa installazione: "
                  "chiederlo a chi ha installato il programma."
                  "\r\nI moduli di controllo sono cercati nella cartella: ") +
                          Moduli + u'/'});
}

TEST_P(TestAggCtrlTelem, AvvioChiedeEApreLaFinestra) {
    // Without the telematic supply code nothing is asked of the server.
    PrgConf.AppInfo.SiglaTel.clear();
    CheckAggiornamentoControlliTelematici();
    EXPECT_EQ(Server.Richieste(QStringLiteral("/uptxt/GestioneControlliTelematici.txt")), 0);

    PrgConf.AppInfo.SiglaTel = QStringLiteral("RPF25");
    QStringList albero;
    // The handler is queued first and plays the user when the check opens the window. The tree's
    // texts are copied into albero because they are compared after the window has closed.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        // The cast to a reference throws if some other window opens, instead of giving a null
        // pointer to work on.
        auto& f = dynamic_cast<TAggCtrlTelemForm&>(d);
        f.ButtonVerifica->click();
        f.ButtonAggiorna->click();
        for (int i = 0; i < f.TreeListTelematici->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* v = f.TreeListTelematici->topLevelItem(i);
            albero << v->text(0) + u'|' + v->text(2) + u'|' + v->text(3);
        }
        EXPECT_EQ(f.ButtonAggiorna->text(), QStringLiteral("Aggiorna"));
        QStringList pannelli;
        for (const QGroupBox* g : f.findChildren<QGroupBox*>())
            pannelli << g->title();
        EXPECT_TRUE(pannelli.contains(QStringLiteral("Disponibile"))) << pannelli.join(u'|').toStdString();
        return int(QDialog::Accepted);
    });
    CheckAggiornamentoControlliTelematici(); // the default answer opens the window
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Attenzione: controlli telematici da aggiornare.")));
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("AggCtrlTelemForm")});
    EXPECT_EQ(albero, (QStringList{QStringLiteral("RPF25||Download completato a.jar"),
                                   QStringLiteral("IVA25||Download completato iva.jar")}));
    // The operation lock was given back.
    EXPECT_TRUE(StartLockOperazione(QString::fromLatin1(LockAggCtrlTelem), QStringLiteral("prova"), false));
    EXPECT_TRUE(EndLockOperazione(QString::fromLatin1(LockAggCtrlTelem)));

    // Everything current: nothing is asked.
    RisponditoreTest().Azzera();
    CheckAggiornamentoControlliTelematici();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestAggCtrlTelem, RiscaricaEliminaEDettaglio) {
    Installa(QStringLiteral("RPF25"), {QStringLiteral("a.jar"), QStringLiteral("b.jar")}, QStringLiteral("10"));
    ConAggiornamento([&](TAggiornamentoControlli& a) {
        a.LoadInfo();
        TDettaglioControllo locale;
        TDettaglioControllo disponibile;
        // With the first row current, fills one record from the catalogue and one from the
        // server's lists. Both dates end in the same form: 20250201100000 and 1/2/2025 10:00:00
        // give 01/02/2025 10:00:00.
        a.AggiornaDettaglio(locale, disponibile);
        EXPECT_EQ(locale.Descrizione, QStringLiteral("Controllo RPF25"));
        EXPECT_EQ(locale.NomeFileJar, QStringLiteral("a.jar;b.jar"));
        EXPECT_EQ(locale.DataPubb, QStringLiteral("01/02/2025 10:00:00"));
        EXPECT_EQ(locale.DataVer, QStringLiteral("28/01/2025"));
        // The two classes are easily swapped: Classe is MainDiagnostico of the list,
        // ClasseControllo is MainControllo.
        EXPECT_EQ(disponibile.Classe, QStringLiteral("it.ae.DiagRPF25"));
        EXPECT_EQ(disponibile.ClasseControllo, QStringLiteral("it.ae.CtrlRPF25"));
        EXPECT_EQ(disponibile.DataPubb, QStringLiteral("01/02/2025 10:00:00"));
        EXPECT_EQ(disponibile.Versione, QStringLiteral("10"));

        // "Elimina controllo": the files the list names go, the row stays, and it is to be updated again.
        RisponditoreTest().AccodaRisultato(100);
        a.EliminaControllo();
        // b.jar stays because the list names a.jar alone, although the catalogue row names both.
        EXPECT_EQ(FileControlli(), QStringList{QStringLiteral("b.jar")});
        EXPECT_EQ(Catalogo().size(), 1);
        // The installed version is that of the index, yet the missing a.jar makes the module due.
        EXPECT_EQ(DaAggiornare(a), (QStringList{QStringLiteral("RPF25=Si"), QStringLiteral("IVA25=Si")}));

        // "Riscarica controlli": the catalogue emptied, every jar file deleted.
        a.AggiornaControlliTelematici();
        ASSERT_FALSE(FileControlli().isEmpty());
        // The answer 101 declines and must leave the files in place; 100, queued further down,
        // confirms.
        RisponditoreTest().AccodaRisultato(101);
        a.ResetControlliTelematici();
        EXPECT_FALSE(FileControlli().isEmpty());
        RisponditoreTest().AccodaRisultato(100);
        a.ResetControlliTelematici();
        EXPECT_TRUE(FileControlli().isEmpty());
        EXPECT_TRUE(Catalogo().isEmpty());
        EXPECT_EQ(DaAggiornare(a), (QStringList{QStringLiteral("RPF25=Si"), QStringLiteral("IVA25=Si")}));
    });
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestAggCtrlTelem);

} // namespace
