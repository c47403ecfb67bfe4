// The export of chosen returns to XML table files on both engines: the taxpayers' list, the files
// an export leaves in the exchange folder, their content read back, and the refusals and stops
// that must leave the folder as it was.

#include "tests/support/AnagraficaTest.h"

#include "database/backup/LibXMLTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "platform/Ambiente.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibOperazioni.h"
#include "taxpayers/LibEsportaDich.h"
#include "taxpayers/LibEsportaDichForm.h"

#include <QDir>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A has a front page, a registry card and rows in several tables, all keyed by this code.
const QString AEsp = QStringLiteral("RSSMRA45C12F205C");
// A second return of the same taxpayer, keyed with a suffix. It has no card of its own: the one
// under AEsp serves both.
const QString A2Esp = AEsp + QStringLiteral("_2");
// B has a front page and no card, so the list has to leave it out.
const QString BEsp = QStringLiteral("BNCLCU75B02F205A");
// C is never among the codes the tests export, so its rows show whether an export takes more than
// it was asked for.
const QString C = CreaCodiceFiscale(u"NERI", u"CARLO", u"M", u"03/04/1960", u"F205", false);
// The spouse has a card and no front page; what leads to her is column gd001004 of A's row in
// Familiari.
const QString SEsp = CreaCodiceFiscale(u"VERDI", u"ANNA", u"F", u"01/02/1950", u"F205", false);
constexpr int IdResRCEsp = 7, IdResFamiliariEsp = 72;

// Every row of a dataset, each value as the program writes it, "<null>" for a null.
QStringList RigheDataSet(TDataSet* d) {
    QStringList Righe;
    // Starts from the first row wherever the cursor stood, and leaves the dataset at its end.
    for (d->First(); !d->Eof(); d->Next()) {
        QStringList r;
        for (int i = 0; i < d->FieldCount(); ++i)
            r << d->Fields(i)->FieldName() + u'=' +
                     (d->Fields(i)->IsNull() ? QStringLiteral("<null>") : TestoValore(d->Fields(i)->Value()));
        // A row becomes name=value pairs in column order, such as key1=RSSMRA45C12F205C|1x=uno, so
        // a comparison covers names and order as well as values.
        Righe << r.join(u'|');
    }
    return Righe;
}

// The rows of a file as RigheDataSet gives them; "(illeggibile)" when it cannot be read.
QStringList RigheFile(const QString& NomeFile) {
    TVirtualTable* v = XMLToTabellaVirtuale(NomeFile);
    if (!v)
        return {QStringLiteral("(illeggibile)")};
    const QStringList r = RigheDataSet(v);
    // The rows are already copied into strings, so the table can be given back before returning.
    UnlockTabella(v);
    return r;
}

// Gives database rows in the same form as RigheFile, so that the two lists can be compared
// directly.
QStringList RigheDB(const QString& SQL) {
    const TQueryAperta Q(EseguiQuery(SQL));
    return Q ? RigheDataSet(Q) : QStringList{QStringLiteral("(illeggibile)")};
}

// Each test starts from the same small archive: four front pages, three cards, and rows that
// belong, or must not belong, to an export of A's returns.
class TestEsportaDich : public TAnagraficaTest {
protected:
    void Prepara() override {
        // A fatal failure inside the base set-up only returns from that function; the macro is
        // what stops this one as well.
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        for (const int IdRes : {IdResRCEsp, IdResFamiliariEsp})
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << MessaggiMostrati();
        Rc = GetNomeTabellaDaIdRes(IdResRCEsp);
        Familiari = GetNomeTabellaDaIdRes(IdResFamiliariEsp);
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("note_x"), {{"key1", tcText, 20}, {"testo", tcMemo, 0}}));
        // A has a row here too, yet no file is expected for this table, while note_x gets one.
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("zov_2024_fr"), {{"key1", tcText, 20}, {"nome", tcText, 20}}));
        PrgConf.SelDich.IdRes = 3;
        PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
        PrgConf.CurrDich.NomeCampoNome = QStringLiteral("nome");
        // These three values joined by underscores are the text expected in the export's trace,
        // ZOV_rossi_pc-prova.
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        PrgConf.AppInfo.UserName = QStringLiteral("rossi");
        PrgConf.AppInfo.NomeComputer = QStringLiteral("pc-prova");
        // A fixed clock makes the trace's name predictable: 2 January 2025 at 03:04:05 gives
        // EsportaDich_20250102030405.
        FissaAdesso(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        // cfrapp begins like a tax code and holds a quote: it must neither upset the search for
        // cards nor bring one into the export.
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(AEsp, {{"cognome", "ROSSI"}, {"nome", "MARIO"}, {"cfrapp", "RSSMRA' OR 1=1"}}));
        // MARIA ANTONIETTA is 16 characters long, as a person's tax code is, and ultmoddate is a
        // run of digits. Neither may be taken for the code of a person whose card is to be
        // exported.
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(
            A2Esp, {{"cognome", "ROSSI"}, {"nome", "MARIA ANTONIETTA"}, {"ultmoddate", "202503151030"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(BEsp, {{"cognome", "BIANCHI"}, {"nome", "LUCA"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(C, {{"cognome", "NERI"}, {"nome", "CARLO"}}));
        // A2Esp and BEsp get no card: the first is found under AEsp, the second is reported as
        // missing.
        for (const QString& k : {AEsp, C, SEsp})
            ASSERT_NO_FATAL_FAILURE(InserisciScheda(k, {}));
        // The spouse gets no other data, so au_2025 is expected to hold her card while
        // au_2025_altro holds A's row alone.
        for (const QString& k : {AEsp, C})
            ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(k, {}));
        // Three rows share key1 and differ in key2, so the file has to carry every row of a code
        // and not just the first.
        for (int n = 1; n <= 3; ++n)
            ASSERT_NO_FATAL_FAILURE(Inserisci(Rc, {{"key1", AEsp}, {"key2", QString::number(n)}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Rc, {{"key1", C}, {"key2", "1"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(Familiari, {{"key1", AEsp}, {"gd001004", SEsp}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(QStringLiteral("note_x"), {{"key1", A2Esp}, {"testo", "nota"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(QStringLiteral("zov_2024_fr"), {{"key1", AEsp}, {"nome", "MARIO"}}));
        // Drops the dialogs of the set-up, so that a test sees only those it causes.
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        // Done here so that the date fixed by Prepara does not reach later tests.
        FissaAdesso({});
        TAnagraficaTest::Riordina();
    }

    // Exports the codes into the folder; the outcome.
    TEsportazioneDichiaranti::TEsito Esporta(const QString& Cartella, const QStringList& Codici,
                                             const TAvanzamentoElementi& Avanzamento = {}) {
        // ButtonEsportaClick takes the codes but not the folder, which it reads from the settings;
        // it must be set before the call.
        PrgConf.Dirs.ImpExpDich = Cartella;
        TEsportazioneDichiaranti e;
        return e.ButtonEsportaClick(Codici, Avanzamento);
    }
    static QStringList File(const QString& Cartella) {
        // Hidden entries and directories are listed too, so a work file or folder left behind
        // would show. Sorting by name lets two listings be compared.
        return QDir(Cartella).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString Rc, Familiari;
};

// Of the four front pages three are listed: A2Esp counts as present through A's card, and only
// BEsp is missing.
TEST_P(TestEsportaDich, LaListaPrendeIDichiarantiConSchedaPerIlCodiceReale) {
    TEsportazioneDichiaranti e;
    ASSERT_TRUE(e.LoadDichiaranti());
    QStringList Codici;
    for (const auto& d : std::as_const(e.Dichiaranti))
        Codici << d.Codice;
    ASSERT_EQ(Codici.size(), 3);
    // NERI sorts before ROSSI. The two ROSSI returns are checked without regard to their order.
    EXPECT_EQ(Codici[0], C) << "by surname";
    EXPECT_TRUE(Codici.contains(AEsp) && Codici.contains(A2Esp)) << Codici.join(u',').toStdString();
    const QString Riga = BEsp + QStringLiteral("   (BIANCHI LUCA)");
    EXPECT_EQ(e.Mancanti, QStringList{Riga});
    EXPECT_TRUE(DialogoMostrato(
        QStringLiteral("I seguenti codici fiscali non saranno elaborati in quanto non presenti in ANAGRAFICA CENTRALE")));
    EXPECT_TRUE(DialogoMostrato(Riga));

    // The form loads a list of its own, so the dialogs of the first load are dropped.
    RisponditoreTest().Azzera();
    TEsportaDichForm f;
    f.LoadDichiaranti();
    ASSERT_EQ(f.cxTreeList1->topLevelItemCount(), 3);
    EXPECT_FALSE(f.ButtonEsporta->isEnabled());
    // Ticking a row in code must enable the button just as a user's click would, and clearing
    // every tick must disable it again.
    f.cxTreeList1->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(f.ButtonEsporta->isEnabled());
    f.ButtonDeselTutti->click();
    EXPECT_FALSE(f.ButtonEsporta->isEnabled());
}

// The chosen returns' rows, one file per table, the registry cards of them and of the persons
// their rows name; an earlier export's files replaced, the folder's other files kept.
TEST_P(TestEsportaDich, LEsportazioneScriveUnFilePerTabellaEPerIlRegistro) {
    TCartellaTest Dir;
    // The folder's own name contains the prefix of the exported files. A match on the whole path
    // would also take altro.xml, which has to survive.
    QString Scambio = Dir.Percorso(QStringLiteral("2025ZOV@scambio")) + u'/';
    ASSERT_TRUE(QDir().mkpath(Scambio));
    // Only the first name carries the export's prefix; the other two must still be there
    // afterwards.
    for (const char* n : {"2025ZOV@zov_2025_rd.xml", "2025USP@x.xml", "altro.xml"})
        ScriviFileTest(Scambio + QString::fromLatin1(n), "<xml/>");

    ASSERT_TRUE(CreaTabellaImpostazioni());
    // Given without its delimiter, kept and saved with it.
    Scambio.chop(1);
    QStringList Stato;
    // Only the progress callback is given; the second one, which asks for a stop, stays empty.
    const TAvanzamentoElementi Avanzamento{[&Stato](const QString& Testo, int) { Stato << Testo; }, {}};
    ASSERT_EQ(Esporta(Scambio, {AEsp, A2Esp}, Avanzamento), TEsportazioneDichiaranti::edCompletata)
        << MessaggiMostrati();
    // The status names each table as the user reads it.
    EXPECT_TRUE(Stato.contains(QStringLiteral("Tabella: Anagrafica centrale"))) << Stato.join(u'|').toStdString();
    const QString Titolo = ReadStringRes(IdResFamiliariEsp, "globale", "Titolo", {});
    // An empty title would make the next check look for a bare "Tabella: ".
    ASSERT_FALSE(Titolo.isEmpty());
    EXPECT_TRUE(Stato.contains("Tabella: " + Titolo));
    EXPECT_FALSE(Stato.contains("Tabella: " + Familiari));
    Scambio += u'/';
    // Clearing the value in memory first proves that the folder comes back from the saved
    // settings.
    PrgConf.Dirs.ImpExpDich.clear();
    ASSERT_TRUE(CaricaImpostazioni());
    EXPECT_EQ(PrgConf.Dirs.ImpExpDich, Scambio);
    // The end says how many taxpayers were exported, and where.
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral("Operazione completata\r\nDichiaranti esportati: 2\r\n"
                                         "Cartella: ") +
                          Scambio});
    const QString P = Scambio + QStringLiteral("2025ZOV@");
    // The listing is exact: it has no file for zov_2024_fr and nothing left over from the work of
    // the export.
    EXPECT_EQ(File(Scambio), (QStringList{"2025USP@x.xml", "2025ZOV@au_2025.xml", "2025ZOV@au_2025_altro.xml",
                                           "2025ZOV@note_x.xml", "2025ZOV@" + Familiari + ".xml",
                                           "2025ZOV@" + TabellaFrontespizio + ".xml", "2025ZOV@" + Rc + ".xml",
                                           "altro.xml"}));
    const auto Chiavi = [](const QStringList& Righe) {
        QStringList k;
        // Keeps what precedes the first bar, which is key1 as long as that is the table's first
        // column: key1=X|key2=1 gives key1=X.
        for (const QString& r : Righe)
            k << r.section(u'|', 0, 0);
        return k;
    };
    EXPECT_EQ(Chiavi(RigheFile(P + TabellaFrontespizio + ".xml")), (QStringList{"key1=" + AEsp, "key1=" + A2Esp}));
    // A's three rows, without the one of C.
    EXPECT_EQ(Chiavi(RigheFile(P + Rc + ".xml")), (QStringList(3, "key1=" + AEsp)));
    EXPECT_EQ(Chiavi(RigheFile(P + "au_2025.xml")), (QStringList{"key1=" + AEsp, "key1=" + SEsp}))
        << "the spouse named in A's return, not the name, the time or the quoted text";
    EXPECT_EQ(Chiavi(RigheFile(P + "au_2025_altro.xml")), (QStringList{"key1=" + AEsp}));
    EXPECT_EQ(LeggiFileTest(Scambio + "altro.xml"), QByteArray("<xml/>"));

    QString Traccia;
    LeggiTraceLog(QStringLiteral("EsportaDich_20250102030405"), Traccia);
    EXPECT_EQ(Traccia, QStringLiteral("ZOV_rossi_pc-prova"));
}

TEST_P(TestEsportaDich, IFileRilettiUguaglianoLeRighe) {
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("valori_x"), {{"key1", tcText, 20},
                                                                {"testo", tcText, 40},
                                                                {"nota", tcMemo, 0},
                                                                {"importo", tcFloat, 0},
                                                                {"data", tcDate, 0}}));
    // Holds markup characters, both quotes, a line break and a non-ASCII sign. Values are written
    // as XML attributes, where a parser turns a raw line break into a space, so CR LF survives
    // only if it is escaped.
    const QString Speciale = QStringLiteral("& < ' \" a\r\nb €");
    // Longer than 65535 characters, the most a 16-bit length can count.
    const QString Lungo = QString(70000, u'x');
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("valori_x"), {"key1", "testo", "nota", "importo", "data"},
                                  {AEsp, Speciale, Lungo, 1234.5, QDate(2024, 2, 29)}))
        << MessaggiMostrati();
    // The columns not named here stay null, and must be read back as null rather than as empty
    // text.
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("valori_x"), {"key1", "importo"}, {A2Esp, -0.01}));
    TCartellaTest Dir;
    const QString Cartella = Dir.Percorso() + u'/';
    ASSERT_EQ(Esporta(Cartella, {AEsp, A2Esp}), TEsportazioneDichiaranti::edCompletata) << MessaggiMostrati();
    for (const QString& t : {QStringLiteral("valori_x"), TabellaFrontespizio, QStringLiteral("au_2025")}) {
        // The spouse's code is in the query because the au_2025 file carries her card as well; in
        // the other two tables it matches nothing.
        const QStringList Db = RigheDB("select * from " + t + " where key1 in (\"" + AEsp + "\",\"" + A2Esp + "\",\"" + SEsp +
                                       "\") order by key1");
        EXPECT_EQ(RigheFile(Cartella + "2025ZOV@" + t + ".xml"), Db) << t.toStdString();
    }
    const QStringList v = RigheFile(Cartella + "2025ZOV@valori_x.xml");
    ASSERT_EQ(v.size(), 2);
    // Literal values are checked too, since the comparison above would not notice a mistake made
    // alike on both sides.
    EXPECT_TRUE(v[0].contains("testo=" + Speciale) && v[0].contains("nota=" + Lungo) &&
                v[0].contains("importo=1234,5") && v[0].contains("data=29/02/2024"));
    EXPECT_TRUE(v[1].contains("importo=-0,01") && v[1].contains("data=<null>"))
        << v[1].toStdString();

    // A column name that is not an XML name.
    TVirtualTable* t = CreaTabellaVirtuale({{"key1", tcText, 20}, {"1x", tcText, 5}});
    ASSERT_TRUE(t);
    t->Append();
    t->FieldByName("key1")->SetAsString(AEsp);
    t->FieldByName("1x")->SetAsString("uno");
    t->Post();
    const QString Nome = Cartella + "colonne.xml";
    EXPECT_TRUE(DataSetToXML(t, Nome, true));
    UnlockTabella(t);
    const QByteArray Xml = LeggiFileTest(Nome);
    // A name starting with a digit is not valid in XML, so the attribute is called c1 and rs:name
    // keeps the real name, from which the reader restores 1x.
    EXPECT_TRUE(Xml.contains("name=\"c1\"") && Xml.contains("rs:name=\"1x\"") && Xml.contains("c1=\"uno\"")) << Xml.constData();
    EXPECT_EQ(RigheFile(Nome), QStringList{"key1=" + AEsp + "|1x=uno"});
}

// Refusals before anything is written, a stop and a failed write: the folder as it was.
TEST_P(TestEsportaDich, RifiutiInterruzioniEFallimentiLascianoLaCartellaComEra) {
    EXPECT_EQ(Esporta({}, {AEsp}), TEsportazioneDichiaranti::edNulla);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Percorso non assegnato")));
    TCartellaTest Dir;
    EXPECT_EQ(Esporta(Dir.Percorso("manca"), {AEsp}), TEsportazioneDichiaranti::edNulla);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Percorso non trovato")));

    const QString Cartella = Dir.Percorso();
    ScriviFileTest(Cartella + "/2025ZOV@zov_2025_rd.xml", "<vecchio/>");
    // Taken after the earlier export's file is planted, so that file is part of what must remain.
    const QStringList Prima = File(Cartella);
    RisponditoreTest().Azzera();
    EXPECT_EQ(Esporta(Cartella, {}), TEsportazioneDichiaranti::edNulla);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nessun dichiarante selezionato")));
    // The folder is kept even though the export was refused for want of codes.
    EXPECT_EQ(PrgConf.Dirs.ImpExpDich, Cartella + u'/') << "kept with its delimiter";

    int Passi = 0;
    // The stop is requested once three progress calls have arrived, so it falls on an export
    // already under way.
    EXPECT_EQ(Esporta(Cartella, {AEsp}, {[&](const QString&, int) { ++Passi; }, [&] { return Passi >= 3; }}),
              TEsportazioneDichiaranti::edInterrotta);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione interrotta")));
    EXPECT_EQ(File(Cartella), Prima);

    // A table the writer cannot write: the export stops, nothing of it reaches the folder.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table blob_x (key1 varchar(20), dati ") +
                          (IsPostgreSQL() ? QStringLiteral("bytea)") : QStringLiteral("blob)"))));
    // The binary column stays null in this row, so it is the column's type and not its content
    // that stops the export.
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("blob_x"), {"key1"}, {AEsp}));
    RisponditoreTest().Azzera();
    EXPECT_EQ(Esporta(Cartella, {AEsp}), TEsportazioneDichiaranti::edFallita);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("blob_x"))) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Operazione completata")));
    EXPECT_EQ(File(Cartella), Prima);
    // A listing compares names only; the content shows that the old file was not rewritten.
    EXPECT_EQ(LeggiFileTest(Cartella + "/2025ZOV@zov_2025_rd.xml"), QByteArray("<vecchio/>"));

    // A folder where nothing can be written.
    RisponditoreTest().Azzera();
    // /proc exists, so it passes the check for a missing folder, but no file can be created in it,
    // not even by root.
    EXPECT_EQ(Esporta(QStringLiteral("/proc/"), {AEsp}), TEsportazioneDichiaranti::edFallita);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Impossibile scrivere nella cartella: /proc/")));
    EXPECT_EQ(LeggiFileTest(Cartella + "/2025ZOV@zov_2025_rd.xml"), QByteArray("<vecchio/>"));
}

// TEST_P bodies run only when the suite is instantiated; this does it for both engines.
ZOV_SU_ENTRAMBI_I_MOTORI(TestEsportaDich);

} // namespace
