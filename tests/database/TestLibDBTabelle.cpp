// Tables, column types, indexes, defaults, temporary tables and server information on both
// engines.

#include "database/sessione/LibDBValori.h"
#include "platform/Ambiente.h"
#include "platform/IniFile.h"
#include "tests/support/DatabaseTest.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Builds column lists in code, has the session object UniDB turn them into tables, and asks the
// session to read definitions and rows back, so that a wrong mapping in either direction shows as
// a mismatch. The list made here, with one column of each known type, feeds the round trip and the
// defaults test, and ConfrontaListe holds the rules for comparing two lists. Calls that must be
// refused are judged by their result and often by the dialog they raise, which the test responder
// records. Steps inside a test depend on their order, since later checks use tables made earlier.
// The last test points the shared UniDB at an unconnected session and must put it back.
TListaCampiDef TuttiITipi() {
    TListaCampiDef l;
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key1"), tcText, 16);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("testo"), tcText, 20);
    // Text columns alone declare a length here. The 0 on the others leaves the scale to the type,
    // so importo, declared with 0, is expected back with 5.
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("importo"), tcFloat, 0);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("intero"), tcInteger, 0);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("aliquota"), tcPercent, 0);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("data"), tcDate, 0);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("note"), tcMemo, 0);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("grande"), tcExtended, 0);
    return l;
}

// Types and text lengths must match; a decimal column reads back with its own scale.
void ConfrontaListe(const TListaCampiDef& Attesa, const TListaCampiDef& Letta, const char* Origine) {
    // The loop indexes both lists by the expected size, so a length mismatch has to stop here. In
    // a void helper ASSERT leaves the helper alone: the calling test carries on with its next
    // step.
    ASSERT_EQ(Letta.size(), Attesa.size()) << Origine;
    for (int i = 0; i < Attesa.size(); ++i) {
        // Only the name read back is lowered, so names in the expected list must be written in
        // lower case.
        EXPECT_EQ(Letta[i].Nome.toLower(), Attesa[i].Nome) << Origine;
        EXPECT_EQ(Letta[i].Tipo, Attesa[i].Tipo) << Origine << " " << Attesa[i].Nome.toStdString();
        // Decimal scales by type: importo gives 5, aliquota 3, grande 6, and an integer falls
        // through to 0.
        const int Scala = Attesa[i].Tipo == tcFloat      ? 5
                          : Attesa[i].Tipo == tcPercent  ? 3
                          : Attesa[i].Tipo == tcExtended ? 6
                                                         : 0;
        // Text is compared by its declared length, the rest by scale: testo must return 20 as
        // declared, while aliquota, declared with 0, must return 3.
        const int Size = Attesa[i].Tipo == tcText ? Attesa[i].Size : Scala;
        // What size a date or memo column reports is left open; their name and type have already
        // been compared above.
        if (Attesa[i].Tipo != tcDate && Attesa[i].Tipo != tcMemo) {
            EXPECT_EQ(Letta[i].Size, Size) << Origine << " " << Attesa[i].Nome.toStdString();
        }
    }
}

} // namespace

class TestLibDBTabelle : public DatabaseTest {};

TEST_P(TestLibDBTabelle, TuttiITipiDiColonnaTornanoUgualiSuEntrambiIMotori) {
    const TListaCampiDef Lista = TuttiITipi();
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("tipi"), Lista));
    // Created in lower case and looked up in capitals: the lookup has to ignore case on both
    // engines.
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("TIPI"), false));
    EXPECT_FALSE(UniDB->CreaTabella(QStringLiteral("tipi"), Lista)); // exists already

    ConfrontaListe(Lista, UniDB->GetListaCampiTabella(QStringLiteral("tipi")), "tabella");
    // Opened as a dataset, the same table is described from its fields instead of by its name. The
    // cast selects the overload that takes a dataset.
    TUniTable* t = LockTabella(QStringLiteral("tipi"));
    ASSERT_NE(t, nullptr);
    ConfrontaListe(Lista, UniDB->GetListaCampiTabella(static_cast<TDataSet*>(t)), "dataset");
    UnlockTabella(t);
    // The third source is an in-memory table built from the same list. It is released with
    // UnlockTabella, like a table opened from the database.
    TVirtualTable* v = UniDB->CreaTabellaVirtuale(Lista);
    ASSERT_NE(v, nullptr);
    ConfrontaListe(Lista, UniDB->GetListaCampiTabella(static_cast<TDataSet*>(v)), "in memoria");
    UnlockTabella(v);

    // Written and read back at the scale of each column.
    const QString Memo = QString(3000, u'm');
    // Names and values pair up by position, eight of each. The decimals fill their scales exactly:
    // five digits for importo, three for aliquota, six for grande. The memo, at 3000 characters,
    // is far longer than the text columns, and the date travels as text both ways.
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("tipi"),
                                  {QStringLiteral("key1"), QStringLiteral("testo"), QStringLiteral("importo"),
                                   QStringLiteral("intero"), QStringLiteral("aliquota"),
                                   QStringLiteral("data"), QStringLiteral("note"), QStringLiteral("grande")},
                                  {QStringLiteral("K"), QStringLiteral("Àccentata"), 1234.56789, 42, 12.345,
                                   QStringLiteral("05/03/2025"), Memo, 12345678901234.123456}));
    // One slot per requested field, filled in the order of the request and not of the table: testo
    // lands in slot 0 and key1, asked for last, in slot 7.
    QVariantList Valori(8);
    // The row was stored with key K and is looked up with k, so the key comparison must ignore
    // case.
    ASSERT_TRUE(GetValoreCampi(QStringLiteral("tipi"), QStringLiteral("key1"), QStringLiteral("k"),
                               {QStringLiteral("testo"), QStringLiteral("importo"), QStringLiteral("intero"),
                                QStringLiteral("aliquota"), QStringLiteral("data"), QStringLiteral("note"),
                                QStringLiteral("grande"), QStringLiteral("key1")},
                               Valori));
    EXPECT_EQ(Valori[0].toString(), QStringLiteral("Àccentata"));
    EXPECT_DOUBLE_EQ(Valori[1].toDouble(), 1234.56789);
    EXPECT_EQ(Valori[2].toInt(), 42);
    EXPECT_DOUBLE_EQ(Valori[3].toDouble(), 12.345);
    EXPECT_EQ(Valori[4].toString(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(Valori[5].toString(), Memo);
    // The literal has 20 significant digits, more than a double can hold. At this magnitude
    // neighbouring doubles lie about 0.002 apart, so the six decimals cannot return exactly and
    // the check allows 0.01.
    EXPECT_NEAR(Valori[6].toDouble(), 12345678901234.123456, 0.01);
}

TEST_P(TestLibDBTabelle, UnTestoPiuLungoDellaColonnaERifiutato) {
    TListaCampiDef l;
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("cf"), tcText, 16);
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("corta"), l));
    // Both sides of the limit: 16 characters fill the column and are accepted, one more is
    // refused.
    EXPECT_TRUE(InsertValoreCampo(QStringLiteral("corta"), {QStringLiteral("cf")}, {QString(16, u'x')}));
    EXPECT_FALSE(InsertValoreCampo(QStringLiteral("corta"), {QStringLiteral("cf")}, {QString(17, u'x')}));
    // Still one row, which shows that the long text was not cut to 16 characters and stored.
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("corta")), 1);
}

TEST_P(TestLibDBTabelle, ListeDiCampiETipiSconosciuti) {
    struct TCaso {
        char Lettera;
        TTipoCampo Tipo;
    };
    // The mapping is case-sensitive: A is text, but the lower-case a is as unknown as the question
    // mark.
    const TCaso Casi[] = {{'A', tcText},    {'N', tcFloat},  {'S', tcInteger},  {'$', tcPercent},
                          {'D', tcDate},    {'M', tcMemo},   {'E', tcExtended}, {'a', tcUnknown},
                          {'?', tcUnknown}, {'X', tcUnknown}};
    for (const TCaso& c : Casi)
        EXPECT_EQ(TUniDB::ParadoxToTipoCampo(QChar::fromLatin1(c.Lettera)), c.Tipo) << c.Lettera;

    // A definition with the letter X: the message names it and the table is not created.
    TIniFile Res;
    Res.WriteString(QStringLiteral("globale"), QStringLiteral("FileDBF"), QStringLiteral("conx"));
    Res.WriteString(QStringLiteral("key1"), QStringLiteral("TipoCampo"), QStringLiteral("A"));
    Res.WriteString(QStringLiteral("key1"), QStringLiteral("LenCampo"), QStringLiteral("16"));
    Res.WriteString(QStringLiteral("strano"), QStringLiteral("TipoCampo"), QStringLiteral("X"));
    Res.WriteString(QStringLiteral("imp"), QStringLiteral("TipoCampo"), QStringLiteral("N"));
    const TListaCampiDef Lista = UniDB->GetListaCampiTabella(Res);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Tipo campo non trovato: X")));
    // globale does not become a column, while the other three sections do. The third is listed
    // although the reading stopped at the second: its letter N would otherwise have given tcFloat.
    ASSERT_EQ(Lista.size(), 3);
    EXPECT_EQ(Lista[0].Tipo, tcText);
    EXPECT_EQ(Lista[0].Size, 16);
    EXPECT_EQ(Lista[2].Tipo, tcUnknown); // the reading stopped at X
    // One unknown type makes the whole creation fail; no table with just the valid columns may
    // appear.
    EXPECT_FALSE(UniDB->CreaTabella(QStringLiteral("conx"), Lista));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("conx"), false));

    // The column text of the example: key1 and an amount.
    TListaCampiDef Due;
    TUniDB::AggiungiCampoListaCampi(Due, QStringLiteral("key1"), tcText, 20);
    TUniDB::AggiungiCampoListaCampi(Due, QStringLiteral("imp"), tcFloat, 0);
    const QString Testo = UniDB->ListaCampiToSQL(Due);
    // Only the two ends of the text are pinned, so the type written for key1 may differ between
    // the engines. The amount must carry its scale of 5 and its default.
    EXPECT_TRUE(Testo.startsWith(QStringLiteral("(\r\nkey1 "))) << Testo.toStdString();
    EXPECT_TRUE(Testo.endsWith(QStringLiteral(",\r\nimp decimal(15,5) default 0)"))) << Testo.toStdString();
    // True needs every name in the list to be present, whatever its case; a single missing one, as
    // in the next check, makes the answer false.
    EXPECT_TRUE(TUniDB::EsisteCampo(Due, {QStringLiteral("KEY1"), QStringLiteral("imp")}));
    EXPECT_FALSE(TUniDB::EsisteCampo(Due, {QStringLiteral("key1"), QStringLiteral("manca")}));
    EXPECT_EQ(TUniDB::GetTipoCampo(Due, QStringLiteral("IMP")), tcFloat);

    // The same questions asked of a table, and of a table that is not there.
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("due"), Due));
    EXPECT_EQ(UniDB->GetNumeroCampi(QStringLiteral("due")), 2);
    const auto Nomi = UniDB->GetListaNomeCampi(QStringLiteral("due"));
    ASSERT_TRUE(Nomi);
    EXPECT_EQ(*Nomi, (QStringList{QStringLiteral("key1"), QStringLiteral("imp")}));
    EXPECT_EQ(UniDB->GetTipoCampo(QStringLiteral("due"), QStringLiteral("key1")), tcText);
    EXPECT_TRUE(UniDB->EsisteCampo(QStringLiteral("due"), {QStringLiteral("IMP")}));
    // An empty list of names counts as a caller's mistake: the answer is false with a message, not
    // a true because nothing was missing.
    EXPECT_FALSE(UniDB->EsisteCampo(QStringLiteral("due"), QStringList{}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome campo non assegnato")));
    // A missing table is answered according to the kind of result: 0 for a count, no list at all
    // for the names, an empty list for the definitions and false for a field.
    EXPECT_EQ(UniDB->GetNumeroCampi(QStringLiteral("manca")), 0);
    EXPECT_FALSE(UniDB->GetListaNomeCampi(QStringLiteral("manca")));
    EXPECT_TRUE(UniDB->GetListaCampiTabella(QStringLiteral("manca")).isEmpty());
    EXPECT_FALSE(UniDB->EsisteCampo(QStringLiteral("manca"), {QStringLiteral("imp")}));
}

TEST_P(TestLibDBTabelle, EliminaERinominaConIlSuoIndice) {
    // Started before the call, so that the statements it sends are collected. Deleting a table
    // that is not there must succeed without sending a drop; the match is on the lower-case word.
    TRegistroSQL Registro;
    EXPECT_TRUE(UniDB->EliminaTabella(QStringLiteral("non_esiste")));
    for (const QString& t : Registro.Testi)
        EXPECT_FALSE(t.contains(QStringLiteral("drop"))) << t.toStdString();

    TListaCampiDef l;
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key1"), tcText, 16);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key2"), tcInteger, 0);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("imp"), tcFloat, 0);
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("quadro"), l));
    // Creating a table does not create its index; that is a separate call, which receives the
    // table name and no columns.
    EXPECT_FALSE(UniDB->EsisteIndice(QStringLiteral("quadro")));
    ASSERT_TRUE(UniDB->CreaIndice(QStringLiteral("quadro")));
    EXPECT_TRUE(UniDB->EsisteIndice(QStringLiteral("quadro")));
    EXPECT_TRUE(UniDB->RebuildIndice(QStringLiteral("quadro")));
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("quadro"), {QStringLiteral("key1"), QStringLiteral("key2")},
                                  {QStringLiteral("A"), 1}));

    // Renamed with its index, the old name and its index can be created again.
    ASSERT_TRUE(UniDB->RinominaTabella(QStringLiteral("quadro"), QStringLiteral("quadro_old")));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("quadro"), false));
    // The index has to follow the rename. In PostgreSQL index names are unique within a schema, so
    // one left under its old name would block the new index created for quadro below.
    EXPECT_TRUE(UniDB->EsisteIndice(QStringLiteral("quadro_old")));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("quadro_old")), 1);
    // This overload takes the column layout from an existing table instead of a list.
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("quadro"), QStringLiteral("quadro_old")));
    EXPECT_TRUE(UniDB->CreaIndice(QStringLiteral("quadro")));
    EXPECT_TRUE(UniDB->EsisteIndice(QStringLiteral("quadro")));

    // An index with another name is not ours to drop: refused and reported.
    ASSERT_TRUE(UniDB->EliminaIndice(QStringLiteral("quadro")));
    EXPECT_FALSE(UniDB->EsisteIndice(QStringLiteral("quadro")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create index altro_nome on quadro (key1)")));
    // Forgets the dialogs raised so far, so that the check after the refusal cannot be met by an
    // older one.
    RisponditoreTest().Azzera();
    EXPECT_FALSE(UniDB->EliminaIndice(QStringLiteral("quadro")));
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());

    ASSERT_TRUE(UniDB->EliminaTabella(QStringLiteral("quadro_old")));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("quadro_old"), false));
    // The comparison is exact: quadro_old must be gone, and no other table left by an earlier step
    // may be listed beside quadro.
    const auto Tabelle = UniDB->GetListaTabelle(QString(), true);
    ASSERT_TRUE(Tabelle);
    EXPECT_EQ(*Tabelle, QStringList{QStringLiteral("quadro")});
}

TEST_P(TestLibDBTabelle, DefaultDelleColonne) {
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("vincoli"), TuttiITipi()));
    // An index and a row are put in place before the defaults are removed, because the removal
    // must keep both, as checked further down.
    ASSERT_TRUE(UniDB->CreaIndice(QStringLiteral("vincoli")));
    ASSERT_TRUE(
        InsertValoreCampo(QStringLiteral("vincoli"), {QStringLiteral("key1")}, {QStringLiteral("A")}));
    // Starts at a count no table can have, so a call that reported success without setting it
    // would fail the next check.
    int n = -1;
    ASSERT_TRUE(UniDB->GetNumeroVincoliTabella(QStringLiteral("vincoli"), n));
    EXPECT_EQ(n, 7); // every column but the date

    ASSERT_TRUE(UniDB->EliminaVincoliTabella(QStringLiteral("vincoli")));
    ASSERT_TRUE(UniDB->GetNumeroVincoliTabella(QStringLiteral("vincoli"), n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("vincoli")), 1);
    EXPECT_TRUE(UniDB->EsisteIndice(QStringLiteral("vincoli")));
    // Row B is inserted while no defaults exist and names key1 alone, so its importo stays null.
    ASSERT_TRUE(
        InsertValoreCampo(QStringLiteral("vincoli"), {QStringLiteral("key1")}, {QStringLiteral("B")}));
    // The last argument is what comes back for a null field. Receiving the text null proves that
    // importo is empty; with the default still in place it would have been 0.
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("vincoli"), QStringLiteral("key1"), QStringLiteral("B"),
                                QStringLiteral("importo"), QStringLiteral("null")),
              QVariant(QStringLiteral("null")));

    // Only the table name is given, so the defaults are worked out again from its columns. Row B,
    // with its null amount, must not hinder this, and the count returns to 7.
    ASSERT_TRUE(UniDB->CreaVincoliTabella(QStringLiteral("vincoli")));
    ASSERT_TRUE(UniDB->GetNumeroVincoliTabella(QStringLiteral("vincoli"), n));
    EXPECT_EQ(n, 7);
    // Unlike EliminaTabella, which treats a missing table as a success, this call fails on one.
    EXPECT_FALSE(UniDB->EliminaVincoliTabella(QStringLiteral("non_esiste")));

    // A local temporary table stays one.
    ASSERT_TRUE(UniDB->CreaTabellaTemp(QStringLiteral("#vincoli"), TuttiITipi()));
    ASSERT_TRUE(UniDB->EliminaVincoliTabella(QStringLiteral("#vincoli")));
    ASSERT_TRUE(UniDB->GetNumeroVincoliTabella(QStringLiteral("#vincoli"), n));
    EXPECT_EQ(n, 0);
    // A local temporary table is visible to its own session alone. Had removing the defaults
    // turned it into a shared table, this second connection could read it and nothing would be
    // thrown.
    auto Altra = NuovaConnessione();
    EXPECT_THROW(Altra->Esegui(QStringLiteral("select * from #vincoli")), EUniError);

    // A table of dates has nothing to add: a success without a statement.
    TListaCampiDef Date;
    TUniDB::AggiungiCampoListaCampi(Date, QStringLiteral("d1"), tcDate, 0);
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("solo_date"), Date));
    // Created after the table, so that the create statement is not recorded. The loop below rules
    // out statements that begin with alter; queries that look up the columns are allowed.
    TRegistroSQL Registro;
    EXPECT_TRUE(UniDB->CreaVincoliTabella(QStringLiteral("solo_date")));
    for (const QString& t : Registro.Testi)
        EXPECT_FALSE(t.startsWith(QStringLiteral("alter"))) << t.toStdString();
}

TEST_P(TestLibDBTabelle, TabelleTemporaneeLocaliEGlobali) {
    TListaCampiDef l;
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("a"), tcText, 5);
    // A name without "#" is refused.
    EXPECT_FALSE(UniDB->CreaTabellaTemp(QStringLiteral("tmp"), l));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome tabella temporanea non valido")));
    // A refused name must not end up as an ordinary table either.
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("tmp"), false));

    // One # makes a table local to the session, two make a global one that other sessions can see.
    ASSERT_TRUE(UniDB->CreaTabellaTemp(QStringLiteral("#locale"), l));
    ASSERT_TRUE(UniDB->CreaTabellaTemp(QStringLiteral("##globale"), l));
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("#locale"), false));
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("#locale"), {QStringLiteral("a")}, {QStringLiteral("x")}));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("#locale")), 1);
    // Temporary tables are not tables of the database.
    const auto Tabelle = UniDB->GetListaTabelle(QString(), true);
    ASSERT_TRUE(Tabelle);
    EXPECT_FALSE(Tabelle->contains(QStringLiteral("#locale")));

    // A global table whose maker is gone is dropped by the next session that looks for it.
    auto Altra = NuovaConnessione();
    ASSERT_TRUE(Altra);
    // Made with plain SQL on the other connection, and entered by hand in the table of global
    // tables, so that the maker recorded for it can be a session that does not exist.
    Esegui(*Altra, QStringLiteral("create table ##orfana (a varchar(5))"));
    // The maker is written in each engine's own form: a bare number on PostgreSQL, computer name,
    // colon and number on the other.
    Esegui(*Altra, QStringLiteral("insert into zov_tabelle_globali (nome, sessione) values ('##orfana', '") +
                       (IsPostgreSQL() ? QStringLiteral("999999999")
                                       : NomeComputerSistema() + QStringLiteral(":999999999")) +
                       QStringLiteral("')"));
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("##orfana"), false));
    EXPECT_TRUE(UniDB->EsisteTabella(QStringLiteral("##globale"), false)); // its maker lives
    EXPECT_TRUE(UniDB->EliminaTabella(QStringLiteral("##globale")));
}

TEST_P(TestLibDBTabelle, FileEInformazioniDelServer) {
    const QString Db = NomeDatabase();
    EXPECT_GT(UniDB->GetSizeDatabaseFile(Db, Db), 0.0);
    // The expected value is -0.0078125. The factor is written -1.0 because in integers -8 / 1024
    // would give 0.
    EXPECT_DOUBLE_EQ(UniDB->GetMaxSizeDatabaseFile(Db, Db), -1.0 * 8 / 1024);
    // Asking for a file name other than the database's own gives 0, not an error.
    EXPECT_EQ(UniDB->GetSizeDatabaseFile(Db, QStringLiteral("tempdev")), 0.0);
    // Both variables start with values that differ from the expected ones, because the failing
    // call must still reset them to gtInMB and 0.
    TGrowthType Tipo = gtInPerc;
    int Valore = -1;
    EXPECT_FALSE(UniDB->GetGrowthDatabaseFile(Db, QStringLiteral("nessuno"), Tipo, Valore));
    EXPECT_EQ(Tipo, gtInMB);
    EXPECT_EQ(Valore, 0);
    ASSERT_TRUE(UniDB->GetGrowthDatabaseFile(Db, Db, Tipo, Valore));
    EXPECT_EQ(Tipo, gtInPerc);
    EXPECT_GE(Valore, 10); // the tuning leaves it alone
    // No result is checked afterwards; the call just has to return without throwing.
    UniDB->ImpostaPropietaFileDatabase(Db);

    const QDateTime Ora = UniDB->GetDataOraServer();
    EXPECT_TRUE(Ora.isValid());
    const auto Proprieta = UniDB->GetServerProperty();
    ASSERT_TRUE(Proprieta);
    EXPECT_TRUE(Proprieta->contains(QStringLiteral("ProductName")));
    EXPECT_FALSE(UniDB->GetSQLVersion().isEmpty());

    // This session is among the connected ones, counted by program name from a full path.
    EXPECT_GE(UniDB->GetNumeroUtentiConnessi(QString()), 1);
    const TListaUtentiConnessi Utenti = UniDB->GetListaUtentiConnessi();
    ASSERT_FALSE(Utenti.isEmpty());
    // Any listed session will do here, so the first one supplies the program name.
    const QString Programma = Utenti.first().ProgramName;
    // The folder part must be dropped before comparing: the full path and the bare name have to
    // give the same count.
    EXPECT_EQ(UniDB->GetNumeroUtentiConnessi(QStringLiteral("/una/cartella/") + Programma),
              UniDB->GetNumeroUtentiConnessi(Programma));
    EXPECT_GE(UniDB->GetNumeroUtentiConnessi(Programma), 1);
    // A program nobody runs gives 0; it is the empty name above that counts all sessions.
    EXPECT_EQ(UniDB->GetNumeroUtentiConnessi(QStringLiteral("/bin/nessun_programma")), 0);
    // These checks concern the engine that keeps its sessions in the table zov_presenze, so they
    // are left out on PostgreSQL.
    if (!IsPostgreSQL()) {
        // A process that died without closing its session does not count.
        const int Prima = UniDB->GetNumeroUtentiConnessi(QString());
        ASSERT_TRUE(
            EseguiSQL(QStringLiteral("insert into zov_presenze (sessione, host, programma, processo, utente) "
                                     "values (\"") +
                      NomeComputerSistema() + QStringLiteral(":999999999/1\", \"h\", \"p\", \"1\", \"u\")")));
        // The row just inserted is keyed to this computer with process number 999999999, and the
        // count must equal the one taken right before it.
        EXPECT_EQ(UniDB->GetNumeroUtentiConnessi(QString()), Prima);
        int Libero = 0;
        EXPECT_TRUE(UniDB->GetDiskFree(QStringLiteral("C"), Libero));
        EXPECT_GT(Libero, 0);
    }
}

// Tests written with TEST_P run only once they are instantiated, which happens here for both
// engines. The test below needs no engine and stays outside.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBTabelle);

// Without a connection the column lists still work; everything else gives its neutral result.
TEST(TestLibDBTabelleSenzaConnessione, RisultatiNeutri) {
    TUniDB Sessione;
    TListaCampiDef Due;
    TUniDB::AggiungiCampoListaCampi(Due, QStringLiteral("key1"), tcText, 20);
    TUniDB::AggiungiCampoListaCampi(Due, QStringLiteral("imp"), tcFloat, 0);
    EXPECT_TRUE(Sessione.ListaCampiToSQL(Due).contains(QStringLiteral("imp decimal(15,5) default 0")));
    EXPECT_FALSE(Sessione.CreaTabella(QStringLiteral("t"), Due));
    EXPECT_FALSE(Sessione.EsisteTabella(QStringLiteral("t"), true));
    EXPECT_TRUE(Sessione.GetListaCampiTabella(QStringLiteral("t")).isEmpty());
    EXPECT_EQ(Sessione.CreaTabellaVirtuale(Due), nullptr);
    EXPECT_EQ(Sessione.GetNumeroUtentiConnessi(QString()), 0);
    EXPECT_FALSE(Sessione.GetDataOraServer().isValid());
    // Functions such as SQLGetValoreCampo take no session and work on the shared pointer, so it
    // must point to the unconnected one for a while.
    TUniDB* Prima = UniDB;
    UniDB = &Sessione;
    // The caller's fallback, 7, comes back when nothing can be read.
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("t"), QStringLiteral("key1"), QStringLiteral("A"),
                                QStringLiteral("imp"), 7),
              QVariant(7));
    EXPECT_FALSE(UpdateValoreCampo(QStringLiteral("t"), QStringLiteral("key1"), QStringLiteral("A"),
                                   {QStringLiteral("imp")}, {1}));
    EXPECT_FALSE(RicompattaElementi(QStringLiteral("t"), QStringLiteral("A")));
    // Must run before Sessione goes out of scope, or later tests would use a dangling pointer. For
    // this reason the checks since the swap use EXPECT: a failing ASSERT would return and skip
    // this line.
    UniDB = Prima;
    // The neutral results are silent: a missing connection raises no dialog in these calls.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}
