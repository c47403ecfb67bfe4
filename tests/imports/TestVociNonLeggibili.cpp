// What every way in that reads files the user puts somewhere does with an entry it cannot read,
// and with a taxpayer it cannot take: the exchange file chosen in the window, the accounting
// folder and the telematic folder read at start, the XML folder. Each entry named like a file the
// way reads is listed whatever its kind; one that cannot be read as a file (a folder, a link to
// nothing or to itself, a file without read rights) stops its taxpayer, or the run where the way
// stops whole, before anything is written, named with its cause in Italian. A taxpayer's files
// (the return and its registry cards) are one unit. A file the accounting folder keeps holds only
// what was not brought in.

#include "tests/support/FileTelematicoTest.h"
#include "tests/support/ImportazioniTest.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/UtenteNobody.h"

#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibEccezioni.h"
#include "framework/LibFileIntero.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAscii.h"
#include "imports/LibImportDichForm.h"
#include "imports/RipresaTelematico.h"
#include "platform/Cp1252.h"
#include "shell/LibStatoQuadri.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString A = QStringLiteral("RSSMRA80A01H501U");
const QString B = QStringLiteral("VRDGPP85M10F205V");
// A person who comes only on a registry card of A's exchange file.
const QString P = QStringLiteral("BNCLCU90E45L219J");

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
    // Another workstation that holds the person Codice, as its taxpayer box does.
    void Tieni(const QString& Codice) {
        if (!Altra) {
            Altra = std::make_unique<TLockPeer>(
                QStringList{Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                QStringLiteral("bianchi"), QStringLiteral("pc-altro"), Cartella.Percorso(QStringLiteral("sem.txt")));
            ASSERT_EQ(Altra->Comando(QStringLiteral("init")), 1);
        }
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

} // namespace
