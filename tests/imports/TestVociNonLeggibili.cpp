// What every way in that reads files the user puts somewhere does with an entry it cannot read,
// and with a taxpayer it cannot take: the exchange file chosen in the window, the accounting
// folder and the telematic folder read at start, the XML folder. Each entry named like a file the
// way reads is listed whatever its kind; one that cannot be read as a file (a folder, a link to
// nothing or to itself, a file without read rights) stops its taxpayer, or the run where the way
// stops whole, before anything is written, named with its cause in Italian. A taxpayer's files
// (the return and its registry cards) are one unit. A file the accounting folder keeps holds only
// what was not brought in, and nothing is written twice from one file: what a start wrote from a
// file it then could not replace or delete (stopped dead in between, a file that could not be
// written) is recorded with its rows, and passed over at the next start.

#include "tests/support/FileTelematicoTest.h"
#include "tests/support/ImportazioniTest.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/UtenteNobody.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAscii.h"
#include "imports/LibFileImportati.h"
#include "imports/LibImportDichForm.h"
#include "imports/RipresaTelematico.h"
#include "platform/Cp1252.h"
#include "shell/LibStatoQuadri.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString A = QStringLiteral("RSSMRA80A01H501U");
const QString B = QStringLiteral("VRDGPP85M10F205V");
// A person who comes only on a registry card of A's exchange file.
const QString P = QStringLiteral("BNCLCU90E45L219J");
// The taxpayers of a file brought in whole, from each folder.
const QString C = QStringLiteral("GLLPRI75C03H501X");
const QString D = QStringLiteral("FRRLGU60D04F205Z");
const QString E = QStringLiteral("MRNSFN82H12L736K");

// The maps of the telematic folder.
const QByteArray MappaRS = "RS001001|3|AN\r\nRS002001|4|NU\r\n";
const QByteArray MappaRF = "RF001001|2|AN\r\nRF002001|3|NU\r\n";
const QByteArray MappaRG = "RG001001|2|AN\r\n";
const QByteArray MappaRE = "RE001001|3|AN\r\nRE002001|4|NU\r\n";

// What an entry the way reads is made.
enum class TVoce { Cartella, CollegamentoANulla, CollegamentoASeStesso, SenzaLettura };

struct TTipoVoce {
    TVoce Voce;
    const char* Nome;
    // The cause the message gives.
    const char* Causa;
};
const TTipoVoce TipiVoce[] = {
    {TVoce::Cartella, "una cartella", "è una cartella"},
    {TVoce::CollegamentoANulla, "un collegamento a nulla", "è un collegamento a un file che non esiste"},
    {TVoce::CollegamentoASeStesso, "un collegamento a se stesso",
     "è un collegamento che rimanda a se stesso o forma un ciclo"},
    {TVoce::SenzaLettura, "un file senza permesso di lettura", "permesso negato"},
};

class TestVociNonLeggibili : public ModelloImportazioni {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(ModelloImportazioni::Prepara());
        ASSERT_TRUE(UniDB->CreaTabella(495, {}, {}, false, false));
        ASSERT_NO_FATAL_FAILURE(MemorizzaMappa("ZOV-2025-RS.DEF", MappaRS));
        ASSERT_NO_FATAL_FAILURE(MemorizzaMappa("ZOV-2025-RG.DEF", MappaRG));
        ASSERT_NO_FATAL_FAILURE(MemorizzaMappa("ZOV-2025-RE.DEF", MappaRE));
        File(Temp + "ZOV-2025-RF.DEF", MappaRF);
        Finestra = Cartella.Percorso(QStringLiteral("finestra/"));
        Xml = Cartella.Percorso(QStringLiteral("xml/"));
        for (const QString& c : {Finestra, Xml})
            ASSERT_TRUE(QDir().mkpath(c));
    }
    void Riordina() override {
        Altra.reset();
        ModelloImportazioni::Riordina();
    }

    // The lines of a return file of the persons given, each with its section 10 (importo n), and
    // of its registry companion, a card for each person of Schede.
    static QStringList Dichiarazioni(const QList<std::pair<QString, int>>& Persone) {
        QStringList r;
        for (const auto& [cf, importo] : Persone)
            r << "[3]" << "key1=" + cf << "cognome=C" + cf.left(3) << "[10]" << "key1=" + cf
              << "importo=" + QString::number(importo);
        return r;
    }
    static QStringList Schede(const QStringList& Persone) {
        QStringList r;
        for (const QString& cf : Persone)
            r << "[0]" << "key1=" + cf << "cogn_rag_s=SCHEDA " + cf.left(3);
        return r;
    }
    void Scrivi(const QString& Percorso, const QStringList& Righe) { File(Percorso, TestoAscii(Righe)); }
    // The entry Percorso made of the kind given (a file of the bytes Dati without read rights).
    static void Rendi(const QString& Percorso, TVoce Voce, const QByteArray& Dati = "[3]\r\n") {
        QFile::remove(Percorso);
        switch (Voce) {
        case TVoce::Cartella:
            ASSERT_TRUE(QDir().mkpath(Percorso));
            break;
        case TVoce::CollegamentoANulla:
            ASSERT_TRUE(QFile::link(Percorso + QStringLiteral(".manca"), Percorso));
            break;
        case TVoce::CollegamentoASeStesso:
            ASSERT_EQ(::symlink(QFile::encodeName(Percorso).constData(), QFile::encodeName(Percorso).constData()), 0);
            break;
        case TVoce::SenzaLettura:
            ScriviFileTest(Percorso, Dati);
            ASSERT_TRUE(QFile::setPermissions(Percorso, QFileDevice::WriteOwner));
            break;
        }
    }
    static QStringList Voci(const QString& Cartella) {
        return QDir(Cartella).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QString Messaggi() { return TestiDialoghi().join(u'\n'); }
    // Another workstation, started.
    void AvviaAltra() {
        if (Altra)
            return;
        Altra = std::make_unique<TLockPeer>(
            QStringList{Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
            QStringLiteral("bianchi"), QStringLiteral("pc-altro"), Cartella.Percorso(QStringLiteral("sem.txt")));
        ASSERT_EQ(Altra->Comando(QStringLiteral("init")), 1);
    }
    // That workstation holds the person Codice, as its taxpayer box does.
    void Tieni(const QString& Codice) {
        ASSERT_NO_FATAL_FAILURE(AvviaAltra());
        ASSERT_EQ(Altra->Comando(QStringLiteral("seleziona ") + Codice), lrPreso);
    }
    // That workstation closes: its locks go.
    void Libera() {
        ASSERT_TRUE(Altra);
        ASSERT_EQ(Altra->Comando(QStringLiteral("fine")), 1);
        Altra.reset();
    }
    // The XML folder of the taxpayers A and B as the export leaves it, their rows then gone.
    void CartellaXml() {
        Riga(3, {"key1", "cognome"}, {A, "ROSSI"});
        Riga(3, {"key1", "cognome"}, {B, "VERDI"});
        Riga(10, {"key1", "importo"}, {A, 1});
        Riga(10, {"key1", "importo"}, {B, 2});
        Riga(0, {"key1", "cogn_rag_s"}, {A, "ROSSI"});
        Riga(0, {"key1", "cogn_rag_s"}, {B, "VERDI"});
        for (const int IdRes : {3, 10, 14, 0, 500}) {
            ASSERT_TRUE(UniDB->TabellaToXML(Tabella(IdRes), TabellaXml(IdRes), true));
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdRes)));
        }
    }
    QString TabellaXml(int IdRes) const { return Xml + "2025ZOV@" + Tabella(IdRes) + ".xml"; }
    // The XML import of every taxpayer listed; whether it completed.
    bool ImportaXml() {
        TImportazioneDichiaranti i;
        i.ImpostaCartella(Xml);
        if (!i.LoadDichiaranti())
            return false;
        i.Elenco.SelezionaTutti(true);
        return i.ImportaDichiaranti();
    }
    // The records of what of the folders' files is in, by the workstation that wrote them.
    static QStringList Registrazioni() {
        return RigheQuery("select computer from " + Tabella(IdResFileImportati) + " order by computer");
    }
    // A start whose rewrite of the files it keeps is stopped before anything of it is written: what
    // it brought in from them stays in them, recorded.
    static void AvvioConRiscritturaFermata() {
        PassoFileIntero = [](const char* Passo) {
            if (QByteArray(Passo) == "aperto")
                throw ECausaNota({QStringLiteral("fermato")});
        };
        const auto Ripristina = qScopeGuard([] { PassoFileIntero = {}; });
        ImportazioneFromContabilita();
    }
    void FileTelematico(const QString& Codice, const QString& Compensi) {
        File(Morvelant + "RPF_" + Codice + ".ZOV",
             FileTelematicoProva({Codice, "COGNOME", "NOME"}, {RecordC(Codice, {{"RE001001", Compensi}})}));
    }

    QString Finestra, Xml;
    std::unique_ptr<TLockPeer> Altra;
};

// Each way in × each kind of entry it cannot read: nothing of that taxpayer is written (of no
// taxpayer, where the way stops whole), the others come in as the way promises, the entry stays
// where it was and the message names it with its cause.
TEST_P(TestVociNonLeggibili, UnaVoceCheNonSiPuoLeggereFermaIlSuoDichiarante) {
    for (const TTipoVoce& t : TipiVoce) {
        const QString Causa = QString::fromUtf8(t.Causa);
        // ---- The exchange file chosen in the window: the run stops whole, nothing written. ----
        {
            SCOPED_TRACE(std::string("finestra, il file di scambio è ") + t.Nome);
            RisponditoreTest().Azzera();
            const QString f = Finestra + B + ".ZOV";
            ASSERT_NO_FATAL_FAILURE(Rendi(f, t.Voce, TestoAscii(Dichiarazioni({{B, 2}}))));
            std::optional<TDirittiDiNobody> Nobody;
            if (t.Voce == TVoce::SenzaLettura)
                Nobody.emplace(QStringList{Cartella.Percorso(), Finestra});
            if (Nobody && !Nobody->Attivo()) {
                std::cerr << "Caso saltato: " << Nobody->Motivo().toStdString() << "\n";
            } else {
                TRipresaAscii r;
                EXPECT_FALSE(r.Importa(f));
                Nobody.reset();
                // A name that leads to nothing is not found; anything else there is said for what it is.
                const QString Atteso = t.Voce == TVoce::CollegamentoANulla
                                           ? QStringLiteral("File non trovato")
                                           : "Impossibile leggere il file " + f + ": " + Causa;
                EXPECT_EQ(TestiDialoghi(), QStringList{Atteso});
                EXPECT_EQ(NumeroRighe(3, B), 0);
            }
            Nobody.reset();
            QDir(f).removeRecursively();
            QFile::remove(f);
        }
        // ---- Its registry card that cannot be read: nothing of the file is written. ----
        {
            SCOPED_TRACE(std::string("finestra, l'anagrafica è ") + t.Nome);
            RisponditoreTest().Azzera();
            const QString f = Finestra + "coppia.ZOV";
            Scrivi(f, Dichiarazioni({{A, 1}, {B, 2}}));
            ASSERT_NO_FATAL_FAILURE(Rendi(Finestra + "coppia.aun", t.Voce, TestoAscii(Schede({A, B}))));
            Scrivi(Finestra + "coppia.au2", {"[500]", "key1=" + A, "cod_att_=1"});
            std::optional<TDirittiDiNobody> Nobody;
            if (t.Voce == TVoce::SenzaLettura)
                Nobody.emplace(QStringList{Cartella.Percorso(), Finestra});
            if (Nobody && !Nobody->Attivo()) {
                std::cerr << "Caso saltato: " << Nobody->Motivo().toStdString() << "\n";
            } else {
                TRipresaAscii r;
                EXPECT_FALSE(r.Importa(f));
                Nobody.reset();
                ASSERT_EQ(TestiDialoghi().size(), 1) << Messaggi().toStdString();
                const QStringList Righe = TestiDialoghi()[0].split(QStringLiteral("\r\n"));
                EXPECT_EQ(Righe.value(0), QStringLiteral("Importazione non completata"));
                EXPECT_EQ(Righe.value(1), "Impossibile leggere il file " + Finestra + "coppia.aun: " + Causa);
                EXPECT_TRUE(Righe.value(3).startsWith(QStringLiteral("Nessun dato è stato importato")))
                    << Messaggi().toStdString();
                for (const QString& cf : {A, B}) {
                    EXPECT_EQ(NumeroRighe(3, cf), 0);
                    EXPECT_EQ(NumeroRighe(0, cf), 0);
                    EXPECT_EQ(NumeroRighe(500, cf), 0);
                }
            }
            Nobody.reset();
            QDir(Finestra).removeRecursively();
            QDir().mkpath(Finestra);
        }
        // ---- The accounting folder: B's unit stays whole where it is, named; A comes in. ----
        for (const bool Compagno : {false, true}) {
            SCOPED_TRACE(std::string("contabilità, ") + (Compagno ? "l'anagrafica" : "il file delle dichiarazioni") +
                         " è " + t.Nome);
            RisponditoreTest().Azzera();
            Scrivi(Ombrisca + A + ".zov", Dichiarazioni({{A, 1}}));
            Scrivi(Ombrisca + A + ".aun", Schede({A}));
            const QString Rotto = Ombrisca + B + (Compagno ? ".aun" : ".zov");
            const QString Sano = Ombrisca + B + (Compagno ? ".zov" : ".aun");
            Scrivi(Sano, Compagno ? Dichiarazioni({{B, 2}}) : Schede({B}));
            ASSERT_NO_FATAL_FAILURE(Rendi(Rotto, t.Voce, TestoAscii(Compagno ? Schede({B}) : Dichiarazioni({{B, 2}}))));
            std::optional<TDirittiDiNobody> Nobody;
            if (t.Voce == TVoce::SenzaLettura)
                Nobody.emplace(QStringList{Cartella.Percorso(), Ombrisca});
            if (Nobody && !Nobody->Attivo()) {
                std::cerr << "Caso saltato: " << Nobody->Motivo().toStdString() << "\n";
            } else {
                EXPECT_FALSE(ImportazioneFromContabilita());
                Nobody.reset();
                EXPECT_EQ(Valore(10, A, "importo"), "1");
                EXPECT_EQ(Valore(0, A, "cogn_rag_s"), "SCHEDA RSS");
                EXPECT_EQ(NumeroRighe(3, B), 0);
                EXPECT_EQ(NumeroRighe(0, B), 0);
                EXPECT_EQ(Voci(Ombrisca), (QStringList{B + ".aun", B + ".zov"})) << "the unit stays whole, A's files go";
                EXPECT_FALSE(QDir(Ombrisca + CartellaNonImportati).exists());
                EXPECT_TRUE(DialogoMostrato("I file/s indicati non possono essere letti")) << Messaggi().toStdString();
                EXPECT_TRUE(DialogoMostrato("Impossibile leggere il file " + Rotto + ": " + Causa))
                    << Messaggi().toStdString();
                EXPECT_TRUE(DialogoMostrato(Sano + ": non importato con i file dello stesso dichiarante"))
                    << Messaggi().toStdString();
            }
            Nobody.reset();
            QDir(Ombrisca).removeRecursively();
            QDir().mkpath(Ombrisca);
            for (const int IdRes : {3, 10, 14, 0, 500})
                ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdRes)));
        }
        // ---- The telematic folder: B's entry stays, named; A comes in. ----
        {
            SCOPED_TRACE(std::string("telematico, il file è ") + t.Nome);
            RisponditoreTest().Azzera();
            FileTelematico(A, "1000");
            const QString Rotto = Morvelant + "RPF_" + B + ".ZOV";
            ASSERT_NO_FATAL_FAILURE(
                Rendi(Rotto, t.Voce, FileTelematicoProva({B, "VERDI", "NOME"}, {RecordC(B, {{"RE001001", "2000"}})})));
            std::optional<TDirittiDiNobody> Nobody;
            if (t.Voce == TVoce::SenzaLettura)
                Nobody.emplace(QStringList{Cartella.Percorso(), Morvelant, Temp});
            if (Nobody && !Nobody->Attivo()) {
                std::cerr << "Caso saltato: " << Nobody->Motivo().toStdString() << "\n";
            } else {
                EXPECT_FALSE(KRipresaAscii::ImportazioneFromContabilita());
                Nobody.reset();
                EXPECT_EQ(Valore(14, A, "re001001"), "1000");
                EXPECT_EQ(NumeroRighe(3, B), 0);
                EXPECT_EQ(NumeroRighe(14, B), 0);
                EXPECT_EQ(Voci(Morvelant), QStringList{"RPF_" + B + ".ZOV"});
                EXPECT_TRUE(DialogoMostrato("Impossibile leggere il file " + Rotto + ": " + Causa))
                    << Messaggi().toStdString();
            }
            Nobody.reset();
            QDir(Morvelant).removeRecursively();
            QDir().mkpath(Morvelant);
            for (const int IdRes : {3, 10, 14, 0, 500})
                ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdRes)));
        }
        // ---- The XML folder: a table's file or the registry's that cannot be read stops the run
        // before anything is deleted or written. ----
        for (const int IdRes : {10, 0}) {
            SCOPED_TRACE(std::string("cartella XML, la tabella ") + std::to_string(IdRes) + " è " + t.Nome);
            RisponditoreTest().Azzera();
            ASSERT_NO_FATAL_FAILURE(CartellaXml());
            Riga(10, {"key1", "importo"}, {B, 7}); // what the run would replace
            ASSERT_NO_FATAL_FAILURE(Rendi(TabellaXml(IdRes), t.Voce, LeggiFileTest(TabellaXml(IdRes))));
            std::optional<TDirittiDiNobody> Nobody;
            if (t.Voce == TVoce::SenzaLettura)
                Nobody.emplace(QStringList{Cartella.Percorso(), Xml, Temp});
            if (Nobody && !Nobody->Attivo()) {
                std::cerr << "Caso saltato: " << Nobody->Motivo().toStdString() << "\n";
            } else {
                EXPECT_FALSE(ImportaXml());
                Nobody.reset();
                EXPECT_EQ(NumeroRighe(3, A), 0);
                EXPECT_EQ(NumeroRighe(0, A), 0);
                EXPECT_EQ(Valore(10, B, "importo"), "7") << "nothing deleted";
                EXPECT_TRUE(DialogoMostrato("File: " + TabellaXml(IdRes))) << Messaggi().toStdString();
                EXPECT_TRUE(DialogoMostrato("Il file non può essere aperto: " + Causa)) << Messaggi().toStdString();
            }
            Nobody.reset();
            QDir(Xml).removeRecursively();
            QDir().mkpath(Xml);
            for (const int IdRes2 : {3, 10, 14, 0, 500})
                ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdRes2)));
        }
    }
}

// A person held by another workstation who comes only on a registry card of an exchange file is
// left out, and the closing message has its "in uso" lines; the accounting folder keeps that card
// (and the return file, empty, beside it) and brings it in at a later start once it is free. The
// telematic files carry no registry card, and the XML folder lists only persons with a return.
TEST_P(TestVociNonLeggibili, UnaPersonaDellaSolaAnagraficaTenutaAltroveELasciataFuori) {
    ASSERT_NO_FATAL_FAILURE(Tieni(P));
    // From the window.
    Scrivi(Finestra + "a.ZOV", Dichiarazioni({{A, 1}}));
    Scrivi(Finestra + "a.aun", Schede({A, P}));
    TRipresaAscii r;
    EXPECT_FALSE(r.Importa(Finestra + "a.ZOV"));
    EXPECT_EQ(Valore(0, A, "cogn_rag_s"), "SCHEDA RSS");
    EXPECT_EQ(NumeroRighe(0, P), 0);
    for (const QString& Parte : QStringList{QStringLiteral("Anagrafiche centrali importate: 1"),
                                            QStringLiteral("Anagrafiche centrali in uso da altri programmi: 1"),
                                            "Dichiarante " + P + " non importato.",
                                            "La dichiarazione " + P + " è ora in uso da bianchi sul computer pc-altro"})
        EXPECT_TRUE(DialogoMostrato(Parte)) << Parte.toStdString() << "\n" << Messaggi().toStdString();

    // From the accounting folder: A's return and card come in, P's card stays, alone.
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(0)));
    RisponditoreTest().Azzera();
    Scrivi(Ombrisca + A + ".zov", Dichiarazioni({{A, 1}}));
    Scrivi(Ombrisca + A + ".aun", Schede({A, P}));
    EXPECT_FALSE(ImportazioneFromContabilita()) << "something stays: said";
    EXPECT_EQ(Valore(0, A, "cogn_rag_s"), "SCHEDA RSS");
    EXPECT_EQ(NumeroRighe(0, P), 0);
    EXPECT_EQ(Voci(Ombrisca), (QStringList{A + ".aun", A + ".zov"}));
    EXPECT_EQ(LeggiFileTest(Ombrisca + A + ".zov"), QByteArray()) << "the return file stays, empty";
    EXPECT_EQ(LeggiFileTest(Ombrisca + A + ".aun"), TestoAscii(Schede({P})));
    EXPECT_TRUE(DialogoMostrato("Dichiarante " + P + " non importato.")) << Messaggi().toStdString();
    EXPECT_TRUE(DialogoMostrato("Anagrafiche centrali in uso da altri programmi: 1")) << Messaggi().toStdString();
    // A changed meanwhile stays as changed; P comes in once free.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(0) + " set cogn_rag_s = " + Letterale("CAMBIATA") + " where key1 = " + Letterale(A)));
    ASSERT_NO_FATAL_FAILURE(Libera());
    RisponditoreTest().Azzera();
    EXPECT_TRUE(ImportazioneFromContabilita());
    EXPECT_EQ(Valore(0, A, "cogn_rag_s"), "CAMBIATA");
    EXPECT_EQ(Valore(0, P, "cogn_rag_s"), "SCHEDA BNC");
    EXPECT_TRUE(Voci(Ombrisca).isEmpty()) << Voci(Ombrisca).join(u' ').toStdString();
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Messaggi().toStdString();
}

// A file the accounting folder keeps holds only what was not brought in: a taxpayer it brought in
// and that was changed since is never written again from it, at the next start or at any later
// one; the one left out comes in once free, and its file goes. A file nothing of which came in
// (its one taxpayer verified) stays byte for byte as it was: no mark is written over it.
TEST_P(TestVociNonLeggibili, UnFileLasciatoNellaCartellaNonRiportaIDichiarantiGiaImportati) {
    const QString V = QStringLiteral("NREDNC70A01F205D");
    Riga(3, {"key1", "cognome", "key20"}, {V, "VERIFICATA", "X"});
    ASSERT_NO_FATAL_FAILURE(Tieni(A));
    Scrivi(Ombrisca + "scambio.zov", Dichiarazioni({{A, 1}, {B, 55555}}));
    Scrivi(Ombrisca + "scambio.aun", Schede({A, B}));
    Scrivi(Ombrisca + "scambio.au2", {"[500]", "key1=" + A, "cod_att_=1", "[500]", "key1=" + B, "cod_att_=2"});
    const QByteArray Verificata = TestoAscii(Dichiarazioni({{V, 3}}));
    File(Ombrisca + V + ".zov", Verificata);
    EXPECT_FALSE(ImportazioneFromContabilita()) << "something stays: said";
    EXPECT_EQ(Valore(10, B, "importo"), "55555");
    EXPECT_EQ(NumeroRighe(3, A), 0);
    EXPECT_EQ(NumeroRighe(0, A), 0);
    EXPECT_EQ(Voci(Ombrisca), (QStringList{V + ".zov", "scambio.au2", "scambio.aun", "scambio.zov"}));
    EXPECT_EQ(LeggiFileTest(Ombrisca + "scambio.zov"), TestoAscii(Dichiarazioni({{A, 1}})));
    EXPECT_EQ(LeggiFileTest(Ombrisca + "scambio.aun"), TestoAscii(Schede({A})));
    EXPECT_EQ(LeggiFileTest(Ombrisca + "scambio.au2"), TestoAscii({"[500]", "key1=" + A, "cod_att_=1"}));
    EXPECT_EQ(LeggiFileTest(Ombrisca + V + ".zov"), Verificata) << "a file nothing of which came in is untouched";
    const QString m = Messaggi();
    EXPECT_TRUE(m.contains("Le dichiarazioni verificate o in uso da altri programmi non sono state importate: nei "
                           "file/s indicati restano soltanto i loro dati"))
        << m.toStdString();
    EXPECT_TRUE(m.contains(Ombrisca +
                           "scambio.zov\r\n    Dichiaranti importati: 1\r\n    Dichiaranti in uso da altri "
                           "programmi: 1\r\n    Dichiarante " +
                           A + " non importato."))
        << m.toStdString();

    // B changed and saved: a later start with A still held writes nothing of B again.
    ASSERT_TRUE(EseguiSQL("update " + Tabella(10) + " set importo = 77777 where key1 = " + Letterale(B)));
    ASSERT_TRUE(EseguiSQL("update " + Tabella(0) + " set cogn_rag_s = " + Letterale("CAMBIATA") + " where key1 = " + Letterale(B)));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ImportazioneFromContabilita());
    EXPECT_EQ(Valore(10, B, "importo"), "77777");
    EXPECT_EQ(Valore(0, B, "cogn_rag_s"), "CAMBIATA");
    EXPECT_EQ(Valore(500, B, "cod_att_"), "2");
    EXPECT_EQ(NumeroRighe(3, A), 0);
    EXPECT_TRUE(DialogoMostrato("Dichiaranti importati: 0")) << Messaggi().toStdString();

    // A free, V's mark taken away: both come in, B stays as changed, the files go.
    ASSERT_NO_FATAL_FAILURE(Libera());
    ASSERT_TRUE(SetDichiarazioneVerificata(V, false, true));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(ImportazioneFromContabilita()) << Messaggi().toStdString();
    EXPECT_EQ(Valore(10, A, "importo"), "1");
    EXPECT_EQ(Valore(0, A, "cogn_rag_s"), "SCHEDA RSS");
    EXPECT_EQ(Valore(500, A, "cod_att_"), "1");
    EXPECT_EQ(Valore(10, V, "importo"), "3");
    EXPECT_EQ(Valore(10, B, "importo"), "77777");
    EXPECT_EQ(Valore(0, B, "cogn_rag_s"), "CAMBIATA");
    EXPECT_TRUE(Voci(Ombrisca).isEmpty()) << Voci(Ombrisca).join(u' ').toStdString();
}

// The file kept is replaced whole in one step: a write stopped at any of its steps (as a process
// killed there would leave it) leaves the file as it was, its left-out taxpayer in it, and names
// what could not be done.
TEST_P(TestVociNonLeggibili, UnaRiscritturaFermataLasciaIlFileComEra) {
    ASSERT_NO_FATAL_FAILURE(Tieni(A));
    for (const char* Fermata : {"aperto", "scrittura", "su disco", "controllato"}) {
        SCOPED_TRACE(Fermata);
        RisponditoreTest().Azzera();
        const QByteArray Prima = TestoAscii(Dichiarazioni({{A, 1}, {B, 2}}));
        File(Ombrisca + "scambio.zov", Prima);
        PassoFileIntero = [Fermata](const char* Passo) {
            if (QByteArray(Passo) == Fermata)
                throw ECausaNota({QStringLiteral("fermato")});
        };
        const auto Ripristina = qScopeGuard([] { PassoFileIntero = {}; });
        ImportazioneFromContabilita();
        PassoFileIntero = {};
        EXPECT_EQ(LeggiFileTest(Ombrisca + "scambio.zov"), Prima);
        EXPECT_EQ(Voci(Ombrisca), QStringList{"scambio.zov"});
        EXPECT_TRUE(DialogoMostrato("non è stato possibile togliere dal file i dati importati")) << Messaggi().toStdString();
        EXPECT_EQ(NumeroRighe(3, A), 0);
    }
}

// What a stopped rewrite left in the file it kept keeps coming in again while the file is the one
// it was: the taxpayer brought in and changed since stays as changed, and the file is then left
// as a run to the end leaves it, its records gone. Another file under that name is imported whole
// even with the same bytes: one dropped anew with the first one's modification time, or the same
// bytes written again over the first one.
TEST_P(TestVociNonLeggibili, UnFileRipresoDopoUnaRiscritturaFermataNonRiportaCioCheHaPortato) {
    ASSERT_NO_FATAL_FAILURE(Tieni(A));
    const QString F = Ombrisca + "scambio.zov";
    const QByteArray Dati = TestoAscii(Dichiarazioni({{A, 1}, {B, 55555}}));
    enum class TFile { Stesso, NuovoConLaStessaData, RiscrittoUguale };
    const struct {
        TFile File;
        const char* Nome;
    } Casi[] = {{TFile::Stesso, "lo stesso file"},
                {TFile::NuovoConLaStessaData, "un file nuovo, con gli stessi byte e la stessa data"},
                {TFile::RiscrittoUguale, "gli stessi byte scritti di nuovo sul file"}};
    for (const auto& k : Casi) {
        SCOPED_TRACE(k.Nome);
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(10)));
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella(3)));
        File(F, Dati);
        AvvioConRiscritturaFermata();
        ASSERT_EQ(LeggiFileTest(F), Dati);
        ASSERT_EQ(Valore(10, B, "importo"), "55555");
        ASSERT_FALSE(Registrazioni().isEmpty());
        ASSERT_TRUE(EseguiSQL("update " + Tabella(10) + " set importo = 77777 where key1 = " + Letterale(B)));
        struct stat Prima {};
        ASSERT_EQ(::stat(QFile::encodeName(F).constData(), &Prima), 0);
        const QByteArray Nome = QFile::encodeName(F);
        switch (k.File) {
        case TFile::Stesso:
            break;
        case TFile::NuovoConLaStessaData: {
            // The first one kept aside: the new one cannot take its inode.
            ASSERT_TRUE(QFile::rename(F, F + ".vecchio"));
            File(F, Dati);
            const timespec Tempi[] = {{0, UTIME_OMIT}, Prima.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, Nome.constData(), Tempi, 0), 0);
            break;
        }
        case TFile::RiscrittoUguale: {
            File(F, Dati);
            const timespec Tempi[] = {{0, UTIME_OMIT}, {Prima.st_mtim.tv_sec + 1, Prima.st_mtim.tv_nsec}};
            ASSERT_EQ(::utimensat(AT_FDCWD, Nome.constData(), Tempi, 0), 0);
            break;
        }
        }
        RisponditoreTest().Azzera();
        EXPECT_FALSE(ImportazioneFromContabilita()) << "A stays: said";
        EXPECT_EQ(Valore(10, B, "importo"), k.File == TFile::Stesso ? "77777" : "55555");
        EXPECT_EQ(NumeroRighe(3, A), 0);
        EXPECT_EQ(LeggiFileTest(F), TestoAscii(Dichiarazioni({{A, 1}})));
        EXPECT_EQ(Registrazioni(), QStringList());
        EXPECT_TRUE(DialogoMostrato(F + (k.File == TFile::Stesso ? "\r\n    Dichiaranti importati: 0\r\n    Dichiaranti "
                                                                   "già importati da questo file: 1\r\n"
                                                                 : "\r\n    Dichiaranti importati: 1\r\n")))
            << Messaggi().toStdString();
        QFile::remove(F + ".vecchio");
    }
}

// The records of a file go with it: those of every workstation once a run replaces the file, and
// at the end of a run this workstation's records of a file no longer in its folder (another's
// folder of the same name may hold its own), none while an entry that may be that file cannot be
// read.
TEST_P(TestVociNonLeggibili, LeRegistrazioniVannoColFile) {
    ASSERT_NO_FATAL_FAILURE(Tieni(A));
    // A file kept whole by a stopped rewrite on the workstation Computer, B recorded.
    const auto Fermato = [&](const QString& Nome, const char* Computer) {
        PrgConf.AppInfo.NomeComputer = QLatin1String(Computer);
        Scrivi(Ombrisca + Nome, Dichiarazioni({{A, 1}, {B, 2}}));
        AvvioConRiscritturaFermata();
        PrgConf.AppInfo.NomeComputer.clear();
    };
    ASSERT_NO_FATAL_FAILURE(Fermato("altra.zov", "pc-altro"));
    ASSERT_EQ(Registrazioni(), QStringList{"pc-altro"});
    EXPECT_FALSE(ImportazioneFromContabilita());
    EXPECT_EQ(LeggiFileTest(Ombrisca + "altra.zov"), TestoAscii(Dichiarazioni({{A, 1}})));
    EXPECT_EQ(Registrazioni(), QStringList());

    ASSERT_NO_FATAL_FAILURE(Fermato("altra.zov", "pc-altro"));
    ASSERT_NO_FATAL_FAILURE(Fermato("questa.zov", ""));
    ASSERT_EQ(Registrazioni(), (QStringList{"", "pc-altro"}));
    for (const QString& f : Voci(Ombrisca))
        ASSERT_TRUE(QFile::remove(Ombrisca + f));
    ASSERT_NO_FATAL_FAILURE(Rendi(Ombrisca + "x.zov", TVoce::Cartella));
    EXPECT_FALSE(ImportazioneFromContabilita());
    EXPECT_EQ(Registrazioni(), (QStringList{"", "pc-altro"})) << "x.zov may be the file";
    ASSERT_TRUE(QDir(Ombrisca + "x.zov").removeRecursively());
    EXPECT_TRUE(ImportazioneFromContabilita());
    EXPECT_EQ(Registrazioni(), QStringList{"pc-altro"});
}

// One run at a time works on a file, on any workstation. While another holds it this one waits:
// given up, nothing of the file is written and it stays, named; once the other let it go, this
// one reads what the other left in it (never what it read before) or, the file gone, does nothing.
TEST_P(TestVociNonLeggibili, UnFileCheUnAltraPostazioneImportaNonEImportatoDueVolte) {
    ASSERT_NO_FATAL_FAILURE(AvviaAltra());
    const QString F = Ombrisca + "scambio.zov";
    // The other workstation at work on the file as it now is.
    const auto Prende = [&] {
        const QString Chiave = "RIPRESA_" + LeggiFileConImpronta(F).Impronta;
        EXPECT_EQ(Altra->Comando("start key " + Chiave + " Importazione"), lrPreso);
        return Chiave;
    };
    Scrivi(F, Dichiarazioni({{B, 2}, {C, 3}}));
    const QByteArray Dati = LeggiFileTest(F);
    QString Chiave = Prende();
    EXPECT_FALSE(ImportazioneFromContabilita());
    EXPECT_EQ(NumeroRighe(3, B), 0);
    EXPECT_EQ(NumeroRighe(3, C), 0);
    EXPECT_EQ(LeggiFileTest(F), Dati);
    EXPECT_TRUE(DialogoMostrato(F + ": un altro programma lo sta importando")) << Messaggi().toStdString();

    // The other brings B in and keeps C meanwhile; then, the file holding B again, brings it in
    // whole and the file goes.
    for (const bool Intero : {false, true}) {
        SCOPED_TRACE(Intero ? "il file importato tutto" : "il file con C soltanto");
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
            if (Intero)
                QFile::remove(F);
            else
                Scrivi(F, Dichiarazioni({{C, 3}}));
            EXPECT_EQ(Altra->Comando("end key " + Chiave), 1);
            t.EseguiTentativo();
        });
        EXPECT_TRUE(ImportazioneFromContabilita()) << Messaggi().toStdString();
        EXPECT_EQ(NumeroRighe(3, B), 0) << "read before the other workstation brought it in";
        EXPECT_EQ(NumeroRighe(3, C), 1);
        EXPECT_TRUE(Voci(Ombrisca).isEmpty()) << Voci(Ombrisca).join(u' ').toStdString();
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << Messaggi().toStdString();
        Scrivi(F, Dichiarazioni({{B, 2}}));
        Chiave = Prende();
    }
    ASSERT_EQ(Altra->Comando("end key " + Chiave), 1);
}

// A start ended dead at any step of its imports of the two folders (after each rename, link,
// unlink or statement that leaves something, as a killed process ends there; one run for each
// step), then the next
// start: a taxpayer or card the ended run wrote, changed since by the user, is never written
// again, and the others come in once. The file with a taxpayer held elsewhere keeps it alone,
// with its card, as a run to the end leaves it; the files brought in whole go, with their cards
// (the return file marked done too); nothing stays recorded; the message counts apart what the
// kept file had brought in.
TEST_P(TestVociNonLeggibili, UnAvvioFermatoAOgniPassoNonScriveDueVolte) {
    ASSERT_NO_FATAL_FAILURE(Tieni(A));
    const QString F = Ombrisca + "scambio.zov";
    const auto Prima = [&] {
        for (const int IdRes : {3, 10, 14, 0, 98, 500, IdResFileImportati})
            EXPECT_TRUE(EseguiSQL("delete from " + Tabella(IdRes)));
        for (const QString& c : {Ombrisca, Morvelant})
            EXPECT_TRUE(QDir(c).removeRecursively() && QDir().mkpath(c));
        Scrivi(F, Dichiarazioni({{A, 1}, {B, 55555}}));
        Scrivi(Ombrisca + "scambio.aun", Schede({A, B}));
        Scrivi(Ombrisca + "tutto.zov", Dichiarazioni({{C, 66666}, {E, 88888}}));
        Scrivi(Ombrisca + "tutto.aun", Schede({C}));
        FileTelematico(D, "D1");
        QProcessEnvironment Ambiente = AmbienteFiglio();
        Ambiente.insert(QStringLiteral("ZOV_FIGLIO_CARTELLA"), Cartella.Percorso());
        return Ambiente;
    };
    const auto Cambia = [](int IdRes, const QString& Codice, const QString& Colonna, const QString& Valore) {
        ASSERT_TRUE(EseguiSQL("update " + Tabella(IdRes) + " set " + Colonna + " = " + Letterale(Valore) +
                              " where key1 = " + Letterale(Codice)));
    };
    FermaAOgniOperazione(
        QStringLiteral("TestVociNonLeggibiliFiglio.AvviaLeImportazioni"), Prima, [&](const TFermataFiglio& Figlio) {
            ASSERT_TRUE(Figlio.SessioniFinite());
            // What the ended run wrote, the user then changes and saves.
            const bool DentroB = NumeroRighe(10, B) > 0, DentroC = NumeroRighe(10, C) > 0, DentroE = NumeroRighe(10, E) > 0,
                       SchedaB = NumeroRighe(0, B) > 0, SchedaC = NumeroRighe(0, C) > 0,
                       DentroD = NumeroRighe(14, D) > 0;
            for (const auto& [Dentro, IdRes, Codice, Colonna, Valore] :
                 {std::tuple{DentroB, 10, B, "importo", "77777"}, {DentroC, 10, C, "importo", "77777"},
                  {DentroE, 10, E, "importo", "77777"},
                  {SchedaB, 0, B, "cogn_rag_s", "CAMBIATA"}, {SchedaC, 0, C, "cogn_rag_s", "CAMBIATA"},
                  {DentroD, 14, D, "re001001", "CAMBIATO"}})
                if (Dentro) {
                    ASSERT_NO_FATAL_FAILURE(Cambia(IdRes, Codice, QLatin1String(Colonna), QLatin1String(Valore)));
                }
            const bool BNelFile = LeggiFileTest(F).contains(B.toLatin1());
            RisponditoreTest().Azzera();
            EXPECT_TRUE(KRipresaAscii::ImportazioneFromContabilita()) << Messaggi().toStdString();
            EXPECT_FALSE(ImportazioneFromContabilita()) << "A stays: said";
            EXPECT_EQ(Valore(10, B, "importo"), DentroB ? "77777" : "55555");
            EXPECT_EQ(Valore(0, B, "cogn_rag_s"), SchedaB ? "CAMBIATA" : "SCHEDA VRD");
            EXPECT_EQ(Valore(10, C, "importo"), DentroC ? "77777" : "66666");
            EXPECT_EQ(Valore(10, E, "importo"), DentroE ? "77777" : "88888");
            EXPECT_EQ(Valore(0, C, "cogn_rag_s"), SchedaC ? "CAMBIATA" : "SCHEDA GLL");
            EXPECT_EQ(Valore(14, D, "re001001"), DentroD ? "CAMBIATO" : "D1");
            EXPECT_EQ(NumeroRighe(3, A), 0);
            EXPECT_EQ(NumeroRighe(0, A), 0);
            EXPECT_EQ(Voci(Ombrisca), (QStringList{"scambio.aun", "scambio.zov"}));
            EXPECT_EQ(LeggiFileTest(F), TestoAscii(Dichiarazioni({{A, 1}})));
            EXPECT_EQ(LeggiFileTest(Ombrisca + "scambio.aun"), TestoAscii(Schede({A})));
            EXPECT_TRUE(Voci(Morvelant).isEmpty()) << Voci(Morvelant).join(u' ').toStdString();
            EXPECT_EQ(Registrazioni(), QStringList());
            EXPECT_TRUE(DialogoMostrato("Dichiarante " + A + " non importato.")) << Messaggi().toStdString();
            if (BNelFile) {
                EXPECT_TRUE(DialogoMostrato(DentroB ? "Dichiaranti già importati da questo file: 1"
                                                    : "Dichiaranti importati: 1"))
                    << Messaggi().toStdString();
            }
        },
        true);
}

// A file whose lines come before any frontispiece is refused, set aside with the line and the
// cause; nothing of it is written.
TEST_P(TestVociNonLeggibili, UnFileSenzaFrontespizioInTestaERifiutato) {
    Scrivi(Ombrisca + A + ".zov", QStringList{"[10]", "key1=" + A, "importo=1"} + Dichiarazioni({{B, 2}}));
    EXPECT_FALSE(ImportazioneFromContabilita());
    EXPECT_EQ(NumeroRighe(3, B), 0);
    EXPECT_EQ(NumeroRighe(10, A), 0);
    EXPECT_TRUE(Voci(Ombrisca + CartellaNonImportati).contains(A + ".zov"));
    EXPECT_TRUE(DialogoMostrato("Riga 1: \"[10]\"")) << Messaggi().toStdString();
    EXPECT_TRUE(DialogoMostrato("precede l'intestazione [3]")) << Messaggi().toStdString();
}

// The XML import finds a held taxpayer held before it asks whether to replace its registry card:
// no question about it, the "in uso" lines at the end.
TEST_P(TestVociNonLeggibili, LaCartellaXmlNonChiedeDiUnDichiaranteTenutoAltrove) {
    ASSERT_NO_FATAL_FAILURE(CartellaXml());
    Riga(0, {"key1", "cogn_rag_s"}, {A, "ROSSI QUI"});
    ASSERT_NO_FATAL_FAILURE(Tieni(A));
    EXPECT_FALSE(ImportaXml());
    EXPECT_FALSE(DialogoMostrato("già presente all'interno dell'anagrafica centrale")) << Messaggi().toStdString();
    EXPECT_TRUE(DialogoMostrato("Dichiarante " + A + " non importato.")) << Messaggi().toStdString();
    EXPECT_EQ(Valore(0, A, "cogn_rag_s"), "ROSSI QUI");
    EXPECT_EQ(Valore(10, B, "importo"), "2");
}

// A lock list that cannot be read is never taken for another workstation's hold: the run stops
// there with the cause, nothing of the taxpayer at hand written, none after it reached, and no
// taxpayer counted "in uso".
TEST_P(TestVociNonLeggibili, UnaListaDeiLockIlleggibileFermaLImportazione) {
    Scrivi(Finestra + "a.ZOV", Dichiarazioni({{A, 1}, {B, 2}}));
    // The list's table, set apart on a connection of the test's own to the lock store and a view
    // without its columns under its name: every read of the list fails until it is named back.
    const auto NelloStore = [](const QString& SQL) {
        const QString Copia = QStringLiteral("store_del_test");
        bool Eseguita = false;
        {
            QSqlDatabase Db;
            for (const QString& Nome : QSqlDatabase::connectionNames())
                if (Nome.startsWith(QLatin1String("locks_")))
                    Db = QSqlDatabase::cloneDatabase(Nome, Copia);
            QSqlQuery q(Db);
            Eseguita = Db.open() && q.exec(SQL);
            EXPECT_TRUE(Eseguita) << SQL.toStdString() << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(Copia);
        return Eseguita;
    };
    const QString Lista = QStringLiteral("locks_") + NomeDatabase().toLower();
    const auto RimettiLista = [&] {
        return NelloStore("drop view " + Lista) && NelloStore("alter table " + Lista + "_altrove rename to " + Lista);
    };
    ASSERT_TRUE(NelloStore("alter table " + Lista + " rename to " + Lista + "_altrove"));
    auto Rimetti = qScopeGuard([&] { RimettiLista(); });
    ASSERT_TRUE(NelloStore("create view " + Lista + " as select 1 as nulla"));
    // "Annulla" to every offer to try again.
    for (int i = 0; i < 10; ++i)
        RisponditoreTest().AccodaRisultato(RispostaNo);
    TRipresaAscii r;
    EXPECT_FALSE(r.Importa(Finestra + "a.ZOV"));
    Rimetti.dismiss();
    ASSERT_TRUE(RimettiLista());
    EXPECT_TRUE(r.Fermata());
    for (const QString& cf : {A, B}) {
        EXPECT_EQ(NumeroRighe(3, cf), 0);
        EXPECT_EQ(NumeroRighe(10, cf), 0);
    }
    const QString m = TestiDialoghi().value(TestiDialoghi().size() - 1);
    EXPECT_TRUE(m.startsWith(QStringLiteral("Importazione non completata"))) << Messaggi().toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("Dichiaranti non elaborati: 2"))) << m.toStdString();
    EXPECT_TRUE(m.contains("L'importazione si è fermata qui:\r\nDichiarante: " + A)) << m.toStdString();
    EXPECT_TRUE(m.contains("Impossibile verificare che la dichiarazione " + A + " non sia in uso da un'altra postazione."))
        << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("in uso da altri programmi"))) << m.toStdString();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestVociNonLeggibili);

// The process UnAvvioFermatoAOgniPassoNonScriveDueVolte stops: the start's imports of the two
// folders, in the program's order, stopped dead right after the operation its parent tells.
TEST(TestVociNonLeggibiliFiglio, AvviaLeImportazioni) {
    if (qEnvironmentVariableIntValue("ZOV_FIGLIO_OPERAZIONE") <= 0)
        GTEST_SKIP() << "solo come processo figlio di UnAvvioFermatoAOgniPassoNonScriveDueVolte";
    ImpostaProgrammaImportazioni(qEnvironmentVariable("ZOV_FIGLIO_CARTELLA"));
    const QString Database = ConnettiDatabaseDelPadre();
    ASSERT_FALSE(Database.isEmpty());
    ASSERT_TRUE(InitLocks(Database));
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("imp.inf")));
    ASSERT_TRUE(ArmaFermataDelPadre()) << "libreria di fermata non caricata";
    KRipresaAscii::ImportazioneFromContabilita();
    ImportazioneFromContabilita();
    DisarmaFermata();
    DoneLocks();
    FreeResInfoList();
    FreeConnessioneSQLServer(UniDB);
}

} // namespace
