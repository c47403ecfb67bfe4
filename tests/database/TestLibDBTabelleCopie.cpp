// Copies between datasets and tables, temporary and in-memory tables on both engines.

#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"

namespace {

// Fills source tables with known rows, copies them between queries, database tables, local
// temporary tables and in-memory tables, then checks counts and chosen values. This function gives
// the common four-column layout; its flag turns the date column into text, so that a source can
// hold something that is not a date. Sorgente in the fixture creates and fills a table from that
// layout. The failure cases compare the target with its state before the copy and check that no
// transaction stays open. Datasets opened by a test have to be closed again, and one test ends by
// expecting NumeroElementi to be 0.
TListaCampiDef Colonne(bool DataComeTesto = false) {
    TListaCampiDef l;
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key1"), tcText, 16);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key2"), tcInteger, 0);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("importo"), tcFloat, 0);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("data"), DataComeTesto ? tcText : tcDate,
                                    DataComeTesto ? 20 : 0);
    return l;
}

// One recorded call of the progress function, kept in order so that a test can check each of them.
struct TChiamata {
    QString Testo;
    int Posizione, Massimo;
};

} // namespace

class TestLibDBTabelleCopie : public DatabaseTest {
protected:
    // A source table of n rows (key2 1..n, importo key2 * 2, data 2025-01-01).
    void Sorgente(const QString& Nome, int n, bool DataComeTesto = false) {
        ASSERT_TRUE(UniDB->CreaTabella(Nome, Colonne(DataComeTesto)));
        TUniTable* t = LockTabella(Nome);
        ASSERT_NE(t, nullptr);
        // key1 is the same in all rows, so key2 is what tells them apart. Each row is appended,
        // filled and then posted; the date is passed as text whether the column is a date or a
        // text.
        for (int i = 1; i <= n; ++i) {
            t->Append();
            ASSERT_TRUE(SetValoreCampo(t,
                                       {QStringLiteral("key1"), QStringLiteral("key2"),
                                        QStringLiteral("importo"), QStringLiteral("data")},
                                       {QStringLiteral("CF"), i, i * 2.0, QStringLiteral("01/01/2025")}));
            t->Post();
        }
        UnlockTabella(t);
    }
};

TEST_P(TestLibDBTabelleCopie, CopiaDataSetDi120RigheConAvanzamento) {
    Sorgente(QStringLiteral("origine"), 120);
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("destinazione"), Colonne()));
    QList<TChiamata> Chiamate;
    const TProgressCallBack Avanzamento = [&](const QString& Testo, int Pos, int Max) {
        Chiamate << TChiamata{Testo, Pos, Max};
        return 0;
    };
    TUniQuery* Src = EseguiQuery(QStringLiteral("select * from origine order by key2"));
    TUniQuery* Dst = EseguiQuery(QStringLiteral("select * from destinazione"));
    ASSERT_TRUE(CopiaDataSet(Src, Dst, Avanzamento));
    // With 120 rows the function is called at rows 50 and 100, then once more with an empty text
    // and two zeros to close the display. There is no call at 120, which is not a multiple of 50.
    ASSERT_EQ(Chiamate.size(), 3);
    EXPECT_EQ(Chiamate[0].Posizione, 50);
    EXPECT_EQ(Chiamate[0].Massimo, 120);
    // The two table names in the message belong to the queries: the caller passes datasets and no
    // names.
    EXPECT_EQ(Chiamate[0].Testo, QStringLiteral("Copia dati in corso...: da origine a destinazione"));
    EXPECT_EQ(Chiamate[1].Posizione, 100);
    EXPECT_EQ(Chiamate[1].Massimo, 120);
    EXPECT_EQ(Chiamate[2].Testo, QString());
    EXPECT_EQ(Chiamate[2].Posizione, 0);
    EXPECT_EQ(Chiamate[2].Massimo, 0);
    ChiudiQuery(Src);
    ChiudiQuery(Dst);
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("destinazione")), 120);
    // The amounts are 2, 4, up to 240. Their sum is twice 120 * 121 / 2, which is 120 * 121 =
    // 14520.
    EXPECT_DOUBLE_EQ(
        EseguiSQLSumCampo(QStringLiteral("destinazione"), QStringLiteral("importo"), QString(), 0).toDouble(),
        120 * 121.0);
}

TEST_P(TestLibDBTabelleCopie, UnaCopiaFallitaLasciaLaDestinazioneComEra) {
    // Row 60 of the source holds a text that is not a date: the whole copy fails.
    Sorgente(QStringLiteral("origine"), 120, true);
    // Row 60 comes after the first progress call at 50, so 59 good rows precede the failure and
    // must be undone with it.
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("origine"), QStringLiteral("key2"), 60,
                                  {QStringLiteral("data")}, {QStringLiteral("non una data")}));
    Sorgente(QStringLiteral("destinazione"), 3);
    // Runs once against a table of the database and once against an empty table in memory, since
    // the target must be restored in both cases.
    for (bool InMemoria : {false, true}) {
        TUniQuery* Src = EseguiQuery(QStringLiteral("select * from origine order by key2"));
        TDataSet* Dst =
            InMemoria ? static_cast<TDataSet*>(UniDB->CreaTabellaVirtuale(Colonne()))
                      : static_cast<TDataSet*>(EseguiQuery(QStringLiteral("select * from destinazione")));
        ASSERT_TRUE(Src && Dst);
        // 3 for the database table and 0 for the one in memory; the failed copy must leave exactly
        // this count.
        const int Prima = Dst->RecordCount();
        RisponditoreTest().Azzera();
        // Position plus maximum is 0 only for the closing call: at row 50 it would be 50 + 120 =
        // 170. Starting at -1 also exposes the case where no call arrives.
        int UltimaChiamata = -1;
        EXPECT_FALSE(CopiaDataSet(Src, Dst, [&](const QString&, int Pos, int Max) {
            UltimaChiamata = Pos + Max;
            return 0;
        }));
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("CopiaDataSet")) ||
                    !RisponditoreTest().Dialoghi().empty());
        EXPECT_EQ(UltimaChiamata, 0); // the progress display is closed in every case
        EXPECT_EQ(Dst->RecordCount(), Prima) << InMemoria;
        ChiudiQuery(Src);
        // Works for either target, the query or the table in memory, as both are held here as a
        // plain dataset.
        UnlockTabella(Dst);
    }
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("destinazione")), 3);
    // A transaction left open by the failure would draw later statements of this session into it.
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());
}

TEST_P(TestLibDBTabelleCopie, UnImportoNulloSiCopiaSenzaErrore) {
    Sorgente(QStringLiteral("origine"), 2);
    // Row 1 keeps its amount and row 2 loses it, so the import meets both a filled and an empty
    // decimal.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update origine set importo = null where key2 = 2")));
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("destinazione"), Colonne()));
    TUniQuery* Src = EseguiQuery(QStringLiteral("select * from origine"));
    // Clears earlier dialogs, so that the empty list checked below speaks for the import alone.
    RisponditoreTest().Azzera();
    ASSERT_TRUE(ImportaTabella(QStringLiteral("destinazione"), Src));
    ChiudiQuery(Src);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("destinazione")), 2);
}

TEST_P(TestLibDBTabelleCopie, DataSetInTabellaTemporaneaLocale) {
    Sorgente(QStringLiteral("origine"), 5);
    TUniQuery* Src = EseguiQuery(QStringLiteral("select * from origine"));
    // Copy mode creates #t from the dataset; append adds to it.
    ASSERT_TRUE(CreaTabellaTempDaDataSet(Src, QStringLiteral("#t"), batCopy, false));
    // #t already holds the 5 rows of the first copy, so the two appends bring it to 10 and then
    // 15.
    ASSERT_TRUE(CopiaDataSetInTabella(Src, QStringLiteral("#t"), batAppend));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("#t")), 10);
    ASSERT_TRUE(CopiaDataSetInTabella(Src, QStringLiteral("#t"), batAppend));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("#t")), 15);
    // No global staging table is left behind.
    const auto Tabelle = UniDB->GetListaTabelle(QString(), false);
    ASSERT_TRUE(Tabelle);
    for (const QString& t : *Tabelle)
        EXPECT_FALSE(t.startsWith(QStringLiteral("##"))) << t.toStdString();
    // Copy mode replaces the rows; any other mode is refused.
    ASSERT_TRUE(CopiaDataSetInTabella(Src, QStringLiteral("#t"), batCopy));
    // Back to 5 and not 20, because copy mode discards the 15 rows already there.
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("#t")), 5);
    EXPECT_FALSE(CopiaDataSetInTabella(Src, QStringLiteral("#t"), TUniDB::batUpdate));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Parametro <> da (batCopy, batAppend)")));
    // The refusal comes with a message and leaves the rows as they were.
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("#t")), 5);
    // A copy that cannot be made leaves the old table and its rows: here the dataset has a
    // column of a type no table column maps to.
    TUniQuery* Conteggio =
        EseguiQuery(QStringLiteral("select key1, count(*) as n from origine group by key1"));
    // The query itself is valid and has to open; it is the copy that must refuse its column n.
    ASSERT_NE(Conteggio, nullptr);
    EXPECT_FALSE(CopiaDataSetInTabella(Conteggio, QStringLiteral("#t"), batCopy));
    ChiudiQuery(Conteggio);
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("#t")), 5);
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());
    // Structure only.
    ASSERT_TRUE(CreaTabellaTempDaDataSet(Src, QStringLiteral("#vuota"), batCopy, true));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("#vuota")), 0);
    ChiudiQuery(Src);
    // Table to table.
    ASSERT_TRUE(CopiaTabella(QStringLiteral("origine"), QStringLiteral("copia")));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("copia")), 5);
}

TEST_P(TestLibDBTabelleCopie, TabelleInMemoria) {
    TListaCampiDef l = Colonne();
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("aliquota"), tcPercent, 0);
    TVirtualTable* v = CreaTabellaVirtuale(l);
    ASSERT_NE(v, nullptr);
    const TCampo* Aliquota = v->FindField(QStringLiteral("aliquota"));
    ASSERT_NE(Aliquota, nullptr);
    // The percentage was declared with size 0 and still gets scale 3, as it would in a database
    // table.
    EXPECT_EQ(Aliquota->DataType(), tdBCD);
    EXPECT_EQ(Aliquota->Size(), 3);
    // A new row: amounts 0, texts and dates empty before the caller fills them.
    v->Append();
    // The third argument is returned for an empty field. The amount gives 0, so it was set on the
    // new row, while key1 below gives back vuoto.
    EXPECT_EQ(GetValoreCampo(v, QStringLiteral("importo"), QStringLiteral("vuoto"), true, varString),
              QVariant(QStringLiteral("0")));
    EXPECT_EQ(GetValoreCampo(v, QStringLiteral("key1"), QStringLiteral("vuoto")),
              QVariant(QStringLiteral("vuoto")));
    ASSERT_TRUE(SetValoreCampo(v, {QStringLiteral("key1")}, {QStringLiteral("A")}));
    v->Post();
    // A field added later keeps the rows.
    ASSERT_TRUE(UniDB->AggiungiCampoTabellaVirtuale(v, QStringLiteral("nota"), tcText, 10));
    EXPECT_EQ(v->RecordCount(), 1);
    // Rows are numbered from 1 here, so this reads the row posted before the field was added.
    EXPECT_EQ(GetValoreCampo(v, 1, QStringLiteral("key1"), QString()), QVariant(QStringLiteral("A")));
    EXPECT_NE(v->FindField(QStringLiteral("nota")), nullptr);
    // An unknown type is refused.
    TListaCampiDef Errata;
    TUniDB::AggiungiCampoListaCampi(Errata, QStringLiteral("x"), tcUnknown, 0);
    EXPECT_EQ(CreaTabellaVirtuale(Errata), nullptr);
    UnlockTabella(v);

    // From a table, with or without its rows.
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("origine"), Colonne()));
    // key2 and data are left out of the row, which counts as one record all the same.
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("origine"),
                                  {QStringLiteral("key1"), QStringLiteral("importo")},
                                  {QStringLiteral("B"), 2.5}));
    for (bool SoloStruttura : {true, false}) {
        TVirtualTable* t = CreaTabellaVirtualeDaTabella(QStringLiteral("origine"), SoloStruttura);
        ASSERT_NE(t, nullptr);
        // The first pass asks for the structure alone and gets no rows, the second gets the one
        // row inserted above. The four fields must be there both times.
        EXPECT_EQ(t->RecordCount(), SoloStruttura ? 0 : 1);
        EXPECT_EQ(t->FieldCount(), 4);
        UnlockTabella(t);
    }
    EXPECT_EQ(CreaTabellaVirtualeDaTabella(QStringLiteral("non_esiste"), false), nullptr);
    // From a query, and a table imported from another.
    TVirtualTable* q = UniDB->CreaTabellaVirtuale(QStringLiteral("select key1 from origine"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->RecordCount(), 1);
    UnlockTabella(q);
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("copia"), QStringLiteral("origine")));
    EXPECT_TRUE(UniDB->ImportaTabella(QStringLiteral("copia"), QStringLiteral("origine"), {}));
    // Stored as B and looked up as b, so case is ignored here too. Asking for varDouble lets the
    // result be compared with 2.5 as a number.
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("copia"), QStringLiteral("key1"), QStringLiteral("b"),
                                QStringLiteral("importo"), 0, true, varDouble),
              QVariant(2.5));
    // Every table opened above has been released by now. A table added to this test without its
    // UnlockTabella would show up here.
    EXPECT_EQ(UniDB->NumeroElementi(), 0);
}

// A dataset's copy in memory holds the rows it shows, in its order, with their values; a copy of
// that copy shares them, yet a change or a new row in either stays its own.
TEST_P(TestLibDBTabelleCopie, CopieInMemoriaDiUnDataSet) {
    Sorgente(QStringLiteral("origine"), 6);
    // The holders used in this test take the place of the explicit close calls made in the others.
    const TQueryAperta q(EseguiQuery(QStringLiteral("select * from origine order by key2 desc")));
    ASSERT_TRUE(q);
    // importo is twice key2, so the filter keeps key2 from 3 to 6. In descending order that is 6,
    // 5, 4, 3.
    q->SetFilter(QStringLiteral("importo > 4"));
    q->SetFiltered(true);
    // Puts the source on its last visible row, the fourth, so that the later check can tell
    // whether the copy moved it.
    q->Last();
    const TTabellaVirtualeAperta prima(CreaTabellaVirtualeDaDataSet(q, false));
    ASSERT_TRUE(prima);
    // Walks the dataset from first to last and leaves it at the end, so a Locate or First is
    // needed before reading or changing a row afterwards.
    const auto chiavi = [](TDataSet* d) {
        QList<int> k;
        for (d->First(); !d->Eof(); d->Next())
            k << d->FieldByName(QStringLiteral("key2"))->AsInteger();
        return k;
    };
    EXPECT_EQ(chiavi(prima), QList<int>({6, 5, 4, 3}));
    EXPECT_EQ(q->RecNo(), 4); // the source is left where it was
    ASSERT_TRUE(prima->Locate(QStringLiteral("key2"), 5));
    EXPECT_DOUBLE_EQ(prima->FieldByName(QStringLiteral("importo"))->AsFloat(), 10);
    EXPECT_EQ(prima->FieldByName(QStringLiteral("data"))->AsString(), QStringLiteral("01/01/2025"));

    const TTabellaVirtualeAperta seconda(CreaTabellaVirtualeDaDataSet(prima, false));
    ASSERT_TRUE(seconda);
    ASSERT_TRUE(seconda->Locate(QStringLiteral("key2"), 5));
    // Changes the shared row 5 in the second copy: its amount goes from 10 to 99 there, and must
    // stay 10 in the first.
    seconda->Edit();
    ASSERT_TRUE(SetValoreCampo(seconda, {QStringLiteral("importo")}, {99.0}));
    seconda->Post();
    seconda->Append();
    ASSERT_TRUE(SetValoreCampo(seconda, {QStringLiteral("key2")}, {7}));
    seconda->Post();
    // Removes key 6 from the first copy, the opposite direction: the second must still show it.
    prima->First();
    prima->Delete();
    // Key 6 is still here and the appended 7 comes last, while the first copy has lost 6 and never
    // gained 7.
    EXPECT_EQ(chiavi(seconda), QList<int>({6, 5, 4, 3, 7}));
    EXPECT_EQ(chiavi(prima), QList<int>({5, 4, 3}));
    ASSERT_TRUE(prima->Locate(QStringLiteral("key2"), 5));
    EXPECT_DOUBLE_EQ(prima->FieldByName(QStringLiteral("importo"))->AsFloat(), 10);
    ASSERT_TRUE(seconda->Locate(QStringLiteral("key2"), 5));
    EXPECT_DOUBLE_EQ(seconda->FieldByName(QStringLiteral("importo"))->AsFloat(), 99);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBTabelleCopie);
