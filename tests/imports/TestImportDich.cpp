// The import of returns from a folder of XML table files: the list with its registry marks, the
// import with rename, replace and erase, each taxpayer all or nothing, and the files whose names
// or contents are refused.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "imports/LibImportDichForm.h"
#include "shell/LibOperazioni.h"
#include "tests/support/ImportazioniTest.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <functional>
#include <unistd.h>

class TestImportDich : public ModelloImportazioni {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(ModelloImportazioni::Prepara());
        ASSERT_TRUE(UniDB->CreaTabella(495, {}, {}, false, false));
        Folder = Cartella.Percorso(QStringLiteral("xml/"));
        QDir().mkpath(Folder);
        // The exporting installation: A, and D with a further return D_2.
        Riga(3, {"key1", "cognome", "nome"}, {A, "ROSSI", "MARIO"});
        Riga(3, {"key1", "cognome", "nome"}, {D, "VERDI", "GINO"});
        Riga(3, {"key1", "cognome"}, {QString(D + "_2"), "VERDI"});
        Riga(10, {"key1", "importo", "note"}, {A, 1, "cartella"});
        Riga(10, {"key1", "importo"}, {D, 2});
        Riga(10, {"key1", "importo"}, {QString(D + "_2"), 3});
        Riga(22, {"key1", "key2", "descr"}, {D, 1, "uno"});
        Riga(22, {"key1", "key2", "descr"}, {D, 2, "due"});
        Riga(0, {"key1", "cogn_rag_s"}, {A, "ROSSI CARTELLA"});
        Riga(0, {"key1", "cogn_rag_s"}, {D, "VERDI"});
        for (int IdRes : {3, 10, 22, 0})
            Esporta(Tabella(IdRes));
        // Files of another year or model, which must not be read.
        for (const char* altro : {"2024ZOV@", "2025USP@"})
            ASSERT_TRUE(UniDB->TabellaToXML(Tabella(10), Folder + QLatin1String(altro) + Tabella(10) + ".xml", true));
        for (int IdRes : {3, 10, 22, 0})
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(IdRes)));
        // This installation: A and its further return A_2, A's registry card.
        Riga(3, {"key1", "cognome"}, {A, "LOCALE"});
        Riga(10, {"key1", "importo"}, {A, 9});
        Riga(10, {"key1", "importo"}, {QString(A + "_2"), 8});
        Riga(0, {"key1", "cogn_rag_s"}, {A, "ROSSI LOCALE"});
        // The other year's file differs: its rows would show.
        ASSERT_TRUE(UniDB->TabellaToXML(Tabella(10), Folder + "2024ZOV@" + Tabella(10) + ".xml", true));
        Importazione.ImpostaCartella(Folder);
        RisponditoreTest().Azzera();
    }

    static std::string MessaggiMostrati() { return TestiDialoghi().join(u'\n').toStdString(); }

    void Esporta(const QString& T) { ASSERT_TRUE(UniDB->TabellaToXML(T, Folder + "2025ZOV@" + T + ".xml", true)); }

    // Loads the list and checks the rows of the codes given.
    void Seleziona(const QStringList& Codici) {
        ASSERT_TRUE(Importazione.LoadDichiaranti()) << MessaggiMostrati();
        for (int i = 0; i < Importazione.Elenco.Totale(); ++i)
            Importazione.Elenco.Seleziona(i, Codici.contains(Importazione.Elenco.Voci()[i].CodFisc));
    }
    QStringList Codici(int IdRes) const {
        return RigheQuery("select key1 from " + Tabella(IdRes) + " order by key1");
    }

    TImportazioneDichiaranti Importazione;
    QString Folder;
    const QString A = QStringLiteral("RSSMRA45C12F205C");
    const QString D = CreaCodiceFiscale(u"Verdi", u"Gino", u"M", u"02/02/1970", u"F205", false);
    const QString X = CreaCodiceFiscale(u"Bianchi", u"Laura", u"F", u"01/01/1960", u"H501", false);
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestImportDich);

// The list: A present, D not; once D has a card, D_2 is present too (a person's further return).
TEST_P(TestImportDich, ElencoConAnagraficaPresente) {
    ASSERT_TRUE(Importazione.LoadDichiaranti()) << MessaggiMostrati();
    ASSERT_EQ(Importazione.Elenco.Totale(), 3);
    EXPECT_EQ(Importazione.Elenco.Voci()[0].Cognome, "ROSSI");
    EXPECT_EQ(Importazione.Elenco.Voci()[0].Nome, "MARIO");
    EXPECT_EQ(Importazione.GiaPresente, (QStringList{"Si", "No", "No"}));
    Riga(0, {"key1"}, {D});
    ASSERT_TRUE(Importazione.LoadDichiaranti());
    EXPECT_EQ(Importazione.GiaPresente, (QStringList{"Si", "Si", "Si"}));

    // A folder without the list file.
    Importazione.ImpostaCartella(Cartella.Percorso(QStringLiteral("vuota")));
    EXPECT_FALSE(Importazione.LoadDichiaranti());
    EXPECT_TRUE(DialogoMostrato("File non trovato: "));
    EXPECT_EQ(Importazione.Elenco.Totale(), 0);
}

// Everyone imported with the sections deleted first: A's rows are the folder's, A_2 is untouched
// and A's card is replaced, never lost; D and D_2 get every table's rows and D's card. "Sostituisci
// tutti" asks no more; only this year's model's files are read; the trace row is written.
TEST_P(TestImportDich, ImportaConEliminazioneESostituisciTutti) {
    Seleziona({A, D, D + "_2"});
    RisponditoreTest().AccodaRisultato(101); // Sostituisci tutti
    ASSERT_TRUE(Importazione.ImportaDichiaranti()) << MessaggiMostrati();
    EXPECT_EQ(TestiDialoghi(), (QStringList{"Il codice " + A + " è già presente all'interno dell'anagrafica centrale\r\n"
                                                               "Sostituirlo prima di procedere?",
                                            "Operazione completata"}));
    EXPECT_EQ(RigheQuery("select key1, cognome from " + Tabella(3) + " order by key1"),
              (QStringList{A + "|ROSSI", D + "|VERDI", D + "_2|VERDI"}));
    EXPECT_EQ(RigheQuery("select key1, importo, note from " + Tabella(10) + " order by key1"),
              (QStringList{A + "|1|cartella", A + "_2|8|", D + "|2|", D + "_2|3|"}));
    EXPECT_EQ(RigheQuery("select key1, key2, descr from " + Tabella(22) + " order by key1, key2"),
              (QStringList{D + "|1|uno", D + "|2|due"}));
    EXPECT_EQ(RigheQuery("select key1, cogn_rag_s from " + Tabella(0) + " order by key1"),
              (QStringList{A + "|ROSSI CARTELLA", D + "|VERDI"}));
    EXPECT_FALSE(UniDB->EsisteTabella("#imp_" + Tabella(10), false));
    const QStringList Tracce = RigheQuery("select key1 from " + GetNomeTabellaDaIdRes(495));
    EXPECT_TRUE(Tracce.filter(QRegularExpression("^ImportaDich_\\d{14}$")).size() == 1) << Tracce.join(u',').toStdString();
}

// A folder that brings land parcels: the closing message lists, after the count, the parcels of
// each imported return whose kind for IMU is still to be given.
TEST_P(TestImportDich, ITerreniSenzaTipoSonoElencatiAllaFine) {
    Riga(50, {"key1", "key2", "reddito"}, {D, 1, 200});
    Esporta(Tabella(50));
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(50)));
    const QStringList Terreni = {"IMU non calcolata per i terreni di " + D + " senza un \"Tipo terreno\" valido:",
                                 "Terreno n. 1, comune F205: Indicare il \"Tipo terreno\" ai fini IMU."};
    SimulaTerreniSenzaTipo({{D, Terreni}});
    Seleziona({D, D + "_2"});
    ASSERT_TRUE(Importazione.ImportaDichiaranti()) << MessaggiMostrati();
    EXPECT_EQ(TerreniChiesti, (QStringList{D, D + "_2"}));
    EXPECT_EQ(TestiDialoghi().last(), (QStringList{"Operazione completata", {}} + Terreni).join(QStringLiteral("\r\n")));
    EXPECT_EQ(Codici(50), QStringList{D});
}

// A table the folder brings twice (names differing only in case) holds the taxpayer's rows once:
// the second copy replaces what the first one wrote.
TEST_P(TestImportDich, TabellaPortataDueVolte) {
    ASSERT_TRUE(QFile::copy(Folder + "2025ZOV@" + Tabella(22) + ".xml", Folder + "2025ZOV@" + Tabella(22).toUpper() + ".xml"));
    Seleziona({D});
    ASSERT_TRUE(Importazione.ImportaDichiaranti()) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key1, key2, descr from " + Tabella(22) + " order by key1, key2"),
              (QStringList{D + "|1|uno", D + "|2|due"}));
    EXPECT_EQ(RigheQuery("select key1, importo from " + Tabella(10) + " order by key1"),
              (QStringList{A + "|9", A + "_2|8", D + "|2"}));
}

// Without the deletion, a taxpayer's card stays as it is; "&No" skips the taxpayer, "&Interrompi"
// stops the run before the next.
TEST_P(TestImportDich, NoSaltaInterrompiFerma) {
    Importazione.EliminaQuadri = false;
    Seleziona({A, D});
    RisponditoreTest().AccodaRisultato(102); // &No for A
    ASSERT_TRUE(Importazione.ImportaDichiaranti());
    EXPECT_EQ(RigheQuery("select key1, importo from " + Tabella(10) + " order by key1"),
              (QStringList{A + "|9", A + "_2|8", D + "|2"}));
    EXPECT_EQ(RigheQuery("select key1, cogn_rag_s from " + Tabella(0) + " order by key1"),
              (QStringList{A + "|ROSSI LOCALE", D + "|VERDI"}));

    RisponditoreTest().Azzera();
    Seleziona({A, D + "_2"});
    RisponditoreTest().AccodaRisultato(103); // &Interrompi at A
    EXPECT_FALSE(Importazione.ImportaDichiaranti());
    EXPECT_TRUE(DialogoMostrato("Operazione interrotta"));
    EXPECT_EQ(Codici(10), (QStringList{A, A + "_2", D}));
}

// A rename: an empty answer and a wrong code are asked again, the code is upper-cased, D_2 keeps
// its "_2"; the rows and the card come under the new code. A cancelled rename skips the taxpayer.
TEST_P(TestImportDich, RinominaDelCodice) {
    Importazione.ModificaCodiceFiscale = true;
    Seleziona({D, D + "_2"});
    for (const QString& r : {QString(), QStringLiteral("ABC"), X.toLower()})
        RisponditoreTest().AccodaInput(r);
    RisponditoreTest().AccodaInput(X);
    RisponditoreTest().AccodaRisultato(100); // X is in the registry by then: Sostituisci
    ASSERT_TRUE(Importazione.ImportaDichiaranti()) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato("Attenzione codice fiscale non assegnato"));
    ASSERT_GE(RisponditoreTest().Inputs().size(), 4u);
    EXPECT_EQ(RisponditoreTest().Inputs()[0].Titolo, "Rinomina codice fiscale");
    EXPECT_EQ(RisponditoreTest().Inputs()[0].Domanda, "Nuovo codice fiscale");
    EXPECT_EQ(RisponditoreTest().Inputs()[0].Valore, D);
    EXPECT_EQ(Codici(3), (QStringList{X, X + "_2", A}));
    EXPECT_EQ(RigheQuery("select key1, key2, descr from " + Tabella(22) + " order by key2"),
              (QStringList{X + "|1|uno", X + "|2|due"}));
    EXPECT_EQ(Codici(0), (QStringList{X, A}));

    RisponditoreTest().Azzera();
    Seleziona({A});
    RisponditoreTest().AccodaInput(std::nullopt);
    ASSERT_TRUE(Importazione.ImportaDichiaranti());
    EXPECT_TRUE(DialogoMostrato("Attenzione questo dichiarante non verrà elaborato"));
    EXPECT_EQ(RigheQuery("select importo from " + Tabella(10) + " where key1 = \"" + A + "\""), QStringList{"9"});
}

// A taxpayer whose rows cannot all be written stays as it was, and the run stops: one message,
// the closing one, says what was done (the taxpayer imported before, the one refused with the
// section and the cause, the one not reached), the engine's words under it.
TEST_P(TestImportDich, FallimentoDiUnaTabellaAnnullaIlDichiarante) {
    // A row the table refuses, in the folder only.
    ASSERT_TRUE(EseguiSQL("insert into " + Tabella(22) + " (key1, key2, descr) values (\"" + D + "\", 3, \"FALLISCE\")"));
    Esporta(Tabella(22));
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(22)));
    RifiutaInserimenti(Tabella(22), QStringLiteral("descr"));
    Riga(3, {"key1", "cognome"}, {D, "PRIMA"});
    Seleziona({A, D, D + "_2"});
    RisponditoreTest().AccodaRisultato(100); // Sostituisci A
    EXPECT_FALSE(Importazione.ImportaDichiaranti());
    ASSERT_EQ(TestiDialoghi().size(), 2u) << MessaggiMostrati();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().back();
    EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
    EXPECT_EQ(d.Testo, QStringList({"Importazione non completata", "", "Dichiaranti importati: 1",
                                    "Dichiarante non importato: " + D,
                                    "Impossibile scrivere in \"" + Tabella(22) +
                                        "\": i controlli della tabella non accettano i valori.",
                                    "Dichiaranti non elaborati: 1"})
                           .join("\r\n"));
    EXPECT_FALSE(d.Dettagli.isEmpty()) << "the engine's own words, for who asks";
    EXPECT_EQ(RigheQuery("select cognome from " + Tabella(3) + " where key1 = \"" + D + "\""), QStringList{"PRIMA"});
    EXPECT_EQ(RigheQuery("select key1, importo from " + Tabella(10) + " order by key1"),
              (QStringList{A + "|1", A + "_2|8"}));
    EXPECT_EQ(Codici(0), QStringList{A});
    EXPECT_EQ(RigheQuery("select key1 from " + GetNomeTabellaDaIdRes(495) + " where key1 like \"ImportaDich_%\"").size(), 1);
}

// A long closing report goes to the scrollable window, titled as the message would be: after a
// stop, "Operazione interrotta", with the taxpayers imported and those not reached.
TEST_P(TestImportDich, UnResocontoLungoVaNellaFinestraScorrevole) {
    const bool Pronta = std::exchange(InterfacciaPronta, true);
    const auto Ripristina = qScopeGuard([Pronta] { InterfacciaPronta = Pronta; });
    Riga(50, {"key1", "key2", "reddito"}, {D, 1, 200});
    Esporta(Tabella(50));
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(50)));
    QStringList Terreni{"IMU non calcolata per i terreni di " + D + " senza un \"Tipo terreno\" valido:"};
    for (int i = 1; i <= 40; ++i)
        Terreni << "Terreno n. " + QString::number(i) + ", comune F205: Indicare il \"Tipo terreno\" ai fini IMU.";
    SimulaTerreniSenzaTipo({{D, Terreni}});
    Seleziona({D, D + "_2"});
    RisponditoreTest().AccodaRisultato(103); // D has its card by then: &Interrompi at D_2
    QStringList Memo;
    QString Titolo;
    RisponditoreTest().AccodaFinestra([&](QDialog& Finestra) {
        auto& f = dynamic_cast<TMsgMemoForm&>(Finestra);
        Memo = f.Righe();
        Titolo = f.LabelHeader->text();
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(Importazione.ImportaDichiaranti());
    EXPECT_EQ(Titolo, "Operazione interrotta");
    EXPECT_EQ(Memo, (QStringList{"Operazione interrotta", "", "Dichiaranti importati: 1", "Dichiaranti non elaborati: 1",
                                 ""} +
                     Terreni));
    EXPECT_EQ(TestiDialoghi().size(), 1u) << "only the question, no box for the report: " << MessaggiMostrati();
}

// Files naming no table of the model are listed and create nothing; a file that declares a
// document type is refused before it is read, and nothing is imported.
TEST_P(TestImportDich, FileRifiutati) {
    const QByteArray Tabella10 = LeggiFileTest(Folder + "2025ZOV@" + Tabella(10) + ".xml");
    ScriviFileTest(Folder + "2025ZOV@tbl;drop.xml", Tabella10);
    ScriviFileTest(Folder + "2025ZOV@tabella_ignota.xml", Tabella10);
    Seleziona({D});
    ASSERT_TRUE(Importazione.ImportaDichiaranti()) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato("Tabella non prevista dal modello: 2025ZOV@tbl;drop.xml"));
    EXPECT_TRUE(DialogoMostrato("Tabella non prevista dal modello: 2025ZOV@tabella_ignota.xml"));
    EXPECT_FALSE(UniDB->EsisteTabella("#imp_tabella_ignota", false));
    EXPECT_FALSE(UniDB->EsisteTabella("tabella_ignota", false));

    RisponditoreTest().Azzera();
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(10) + " where key1 = \"" + D + "\""));
    QByteArray Entita = Tabella10;
    Entita.replace("?>", "?><!DOCTYPE x [<!ENTITY e \"espansa\">]>");
    ScriviFileTest(Folder + "2025ZOV@" + Tabella(23) + ".xml", Entita);
    EXPECT_FALSE(Importazione.ImportaDichiaranti());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato("tipo di documento")) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato("Importazione non completata"));
    EXPECT_EQ(Codici(10), (QStringList{A, A + "_2"}));
}

// A file cut short, not well formed, declaring a document type or that cannot be opened (a file
// this user may not read) stops the run before anything is imported, with one
// error that names the file, its line where it has one and what is wrong in Italian (the reader's
// English only in the details), never "interrotta"; no temporary table is left.
TEST_P(TestImportDich, FileDanneggiatoNonImportaNulla) {
    const QString File = Folder + "2025ZOV@" + Tabella(22) + ".xml";
    const QByteArray Testo = LeggiFileTest(File);
    const qsizetype UltimaRiga = Testo.lastIndexOf("<z:row");
    const QString Linea = QString::number(Testo.left(UltimaRiga).count('\n') + 1);
    const QString LineaDichiarazione = QString::number(Testo.left(Testo.indexOf("?>")).count('\n') + 1);
    const auto Scrivi = [&](const QByteArray& Dati) { return [&, Dati] { ScriviFileTest(File, Dati); }; };
    const struct {
        const char* Caso;
        std::function<void()> Prepara;
        QStringList Righe;
        bool ConDettagli;
    } Casi[] = {
        {"cut short", Scrivi(Testo.left(UltimaRiga + 10)),
         {"Riga del file: " + Linea, "Il file finisce prima della chiusura dei suoi elementi: è incompleto"}, true},
        {"not well formed", Scrivi(QByteArray(Testo).insert(UltimaRiga + 6, " <<")),
         {"Riga del file: " + Linea, "Il testo non è XML ben formato"}, true},
        {"document type", Scrivi(QByteArray(Testo).replace("?>", "?>\n<!DOCTYPE x [<!ENTITY e \"espansa\">]>")),
         {"Riga del file: " + QString::number(LineaDichiarazione.toInt() + 1),
          "Il file dichiara un tipo di documento o delle entità: non viene letto"},
         false},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        c.Prepara();
        Seleziona({D});
        EXPECT_FALSE(Importazione.ImportaDichiaranti());
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
        const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
        EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
        EXPECT_EQ(d.Testo, QStringLiteral("Importazione non completata\r\nFile: ") + File + QStringLiteral("\r\n") +
                               c.Righe.join(QStringLiteral("\r\n")));
        EXPECT_EQ(d.Dettagli.isEmpty(), !c.ConDettagli) << "the reader's own words, for who asks";
        EXPECT_EQ(Codici(10), (QStringList{A, A + "_2"}));
        EXPECT_EQ(Codici(0), QStringList{A});
        for (int IdRes : {3, 10, 22, 0})
            EXPECT_FALSE(UniDB->EsisteTabella("#imp_" + Tabella(IdRes), false)) << IdRes;
    }
    // Root reads any file: only another user meets one it may not read.
    if (::geteuid() != 0) {
        ScriviFileTest(File, Testo);
        ASSERT_TRUE(QFile::setPermissions(File, QFileDevice::WriteOwner));
        RisponditoreTest().Azzera();
        Seleziona({D});
        EXPECT_FALSE(Importazione.ImportaDichiaranti());
        EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Importazione non completata\r\nFile: ") + File +
                                               QStringLiteral("\r\nIl file non può essere aperto: permesso negato")});
    }
}

// The list's own file cut short, not well formed, declaring a document type or that cannot be
// opened (a folder of its name) is said in one error naming the file, its line and the cause in
// Italian, with no routine's name, and the list stays empty.
TEST_P(TestImportDich, ElencoDaUnFileDanneggiatoDettoUnaVolta) {
    const QString File = Folder + "2025ZOV@" + Tabella(3) + ".xml";
    const QByteArray Testo = LeggiFileTest(File);
    const qsizetype UltimaRiga = Testo.lastIndexOf("<z:row");
    const QString Linea = QString::number(Testo.left(UltimaRiga).count('\n') + 1);
    const struct {
        const char* Caso;
        QByteArray Dati;
        QStringList Righe;
    } Casi[] = {
        {"cut short", Testo.left(UltimaRiga + 10),
         {"File XML non leggibile: " + File, "Riga del file: " + Linea,
          "Il file finisce prima della chiusura dei suoi elementi: è incompleto"}},
        {"not well formed", QByteArray(Testo).insert(UltimaRiga + 6, " <<"),
         {"File XML non leggibile: " + File, "Riga del file: " + Linea, "Il testo non è XML ben formato"}},
        {"document type", QByteArray(Testo).replace("?>", "?>\n\n<!DOCTYPE x [<!ENTITY e \"espansa\">]>"),
         {"File: " + File, "Riga del file: " + QString::number(Testo.left(Testo.indexOf("?>")).count('\n') + 3),
          "Il file dichiara un tipo di documento o delle entità: non viene letto"}},
    };
    const auto Leggi = [&](const QStringList& Righe) {
        EXPECT_FALSE(Importazione.LoadDichiaranti());
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
        const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
        EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
        EXPECT_EQ(d.Testo, Righe.join(QStringLiteral("\r\n")));
        EXPECT_EQ(Importazione.Elenco.Totale(), 0);
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        ScriviFileTest(File, c.Dati);
        Leggi(c.Righe);
    }
    RisponditoreTest().Azzera();
    ASSERT_TRUE(QFile::remove(File));
    ASSERT_TRUE(QDir().mkpath(File));
    Leggi({"File: " + File, "Il file non può essere aperto: è una cartella"});
}

// A column the file declares of another kind than the table's is converted value by value; a
// value that does not convert leaves the taxpayer as it was.
TEST_P(TestImportDich, ColonnaDiAltroTipoConvertitaPerValore) {
    const QString File = Folder + "2025ZOV@" + Tabella(10) + ".xml";
    QString Testo = QString::fromUtf8(LeggiFileTest(File));
    const QString Numerica = Testo;
    Testo.replace(QRegularExpression(R"((<s:AttributeType name="importo"[^>]*>\s*<s:datatype )[^/]*/>)"),
                  R"(\1dt:type="string" dt:maxLength="20"/>)");
    ASSERT_NE(Testo, Numerica);
    ScriviFileTest(File, Testo.toUtf8());
    Seleziona({D});
    ASSERT_TRUE(Importazione.ImportaDichiaranti()) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key1, importo from " + Tabella(10) + " order by key1"),
              (QStringList{A + "|9", A + "_2|8", D + "|2"}));

    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(10) + " where key1 = \"" + D + "\""));
    ScriviFileTest(File, Testo.replace(R"(importo="2")", R"(importo="due")").toUtf8());
    RisponditoreTest().Azzera();
    Seleziona({D});
    EXPECT_FALSE(Importazione.ImportaDichiaranti());
    // The value refused is said once, in the closing message, with its section and column: the
    // other box is the question about D's card.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 2u) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato("Importazione non completata"));
    EXPECT_TRUE(DialogoMostrato(Tabella(10) + ", colonna importo: ")) << MessaggiMostrati();
    EXPECT_EQ(Codici(10), (QStringList{A, A + "_2"}));
}

// A value the file's own column does not take (a number that is not one) is refused in one error
// message that names the file, the section, the row, the field and the value, and nothing is
// imported.
TEST_P(TestImportDich, ValoreRifiutatoInUnSoloMessaggio) {
    const QString File = Folder + "2025ZOV@" + Tabella(10) + ".xml";
    QString Testo = QString::fromUtf8(LeggiFileTest(File));
    ASSERT_TRUE(Testo.contains(R"(importo="2")"));
    ScriviFileTest(File, Testo.replace(R"(importo="2")", R"(importo="due")").toUtf8());
    Seleziona({D});
    EXPECT_FALSE(Importazione.ImportaDichiaranti());
    // The error is the run's closing message.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi().front();
    EXPECT_EQ(d.Icona, TIconaDialogo::Errore) << MessaggiMostrati();
    for (const char* interno : {"XMLToTabella", "#imp_", "interrotta"})
        EXPECT_FALSE(d.Testo.contains(QLatin1String(interno))) << MessaggiMostrati();
    for (const QString& atteso :
         QStringList{QStringLiteral("Importazione non completata"), QStringLiteral("File: ") + File,
                     QStringLiteral("Riga: 2"), QStringLiteral("Valore non valido per il campo importo: \"due\"")})
        EXPECT_TRUE(d.Testo.contains(atteso)) << atteso.toStdString() << "\n" << MessaggiMostrati();
    for (int IdRes : {3, 10, 22, 0})
        EXPECT_FALSE(UniDB->EsisteTabella("#imp_" + Tabella(IdRes), false)) << IdRes;
}

// The window: the list with its marks and counters, the selection buttons, and an import from it.
TEST_P(TestImportDich, FinestraElencoESelezione) {
    PrgConf.Dirs.ImpExpDich = Folder;
    TImportDichForm f;
    EXPECT_EQ(f.windowTitle(), "Importazione");
    EXPECT_TRUE(f.CheckBoxEraseDich->isChecked());
    f.LoadDichiaranti();
    ASSERT_EQ(f.cxTreeList1->topLevelItemCount(), 3);
    EXPECT_EQ(f.cxTreeList1->topLevelItem(1)->text(1), D);
    EXPECT_EQ(f.cxTreeList1->topLevelItem(1)->text(2), "VERDI");
    EXPECT_EQ(f.cxTreeList1->topLevelItem(0)->text(4), "Si");
    EXPECT_EQ(f.cxTreeList1->topLevelItem(1)->text(4), "No");
    EXPECT_EQ(f.Pannello[0]->text(), "Totale: 3");
    EXPECT_FALSE(f.ButtonImporta->isEnabled());
    // The tax codes and names read whole.
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(ColonneTagliate(*f.cxTreeList1), QStringList());
    f.ButtonSelTuttiClick();
    EXPECT_EQ(f.Pannello[1]->text(), "Selezionati: 3");
    f.ButtonDeselTuttiClick();
    EXPECT_FALSE(f.ButtonImporta->isEnabled());
    f.cxTreeList1->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(f.ButtonImporta->isEnabled());
    EXPECT_EQ(f.Pannello[1]->text(), "Selezionati: 1");
    f.ButtonImportaClick();
    EXPECT_TRUE(DialogoMostrato("Operazione completata")) << MessaggiMostrati();
    EXPECT_EQ(f.ButtonImporta->text(), "Importa");
    EXPECT_EQ(Codici(22), (QStringList{D, D}));
    EXPECT_EQ(Codici(10), (QStringList{A, A + "_2", D}));
}
