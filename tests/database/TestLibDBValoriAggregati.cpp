// Aggregates, copies of records and the re-packing of element numbers on both engines.

#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString Tabella = QStringLiteral("elementi");
const QString CF = QStringLiteral("RSSMRA80A01H501U");

} // namespace

class TestLibDBValoriAggregati : public DatabaseTest {
protected:
    void Prepara() override {
        TListaCampiDef l;
        TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key1"), tcText, 16);
        TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key2"), tcInteger, 0);
        TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("descr"), tcText, 20);
        TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("importo"), tcFloat, 0);
        TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("data"), tcDate, 0);
        ASSERT_TRUE(UniDB->CreaTabella(Tabella, l));
        ASSERT_TRUE(UniDB->CreaIndice(Tabella));
    }

    void Riga(const QString& Key1, int Key2, const QString& Descr, double Importo, const QString& Data = {}) {
        ASSERT_TRUE(
            InsertValoreCampo(Tabella,
                              {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("descr"),
                               QStringLiteral("importo"), QStringLiteral("data")},
                              {Key1, Key2, Descr, Importo, Data}));
    }

    // A trigger refuses the statements of kind Operazione ("delete", "update") on the rows of CF in
    // the table "sciolti".
    void RifiutaSuSciolti(const QString& Operazione) {
        const QString Nome = QStringLiteral("rifiuta_") + Operazione;
        const QStringList Testi =
            IsPostgreSQL()
                ? QStringList{QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin "
                                             "if old.key1 = '%2' then raise exception '%1'; end if; "
                                             "if tg_op = 'DELETE' then return old; end if; return new; end $$")
                                  .arg(Nome, CF),
                              QStringLiteral("create trigger %1 before %2 on sciolti for each row execute function %1()")
                                  .arg(Nome, Operazione)}
                : QStringList{QStringLiteral("create trigger %1 before %2 on sciolti when old.key1 = '%3' "
                                             "begin select raise(abort, '%1'); end")
                                  .arg(Nome, Operazione, CF)};
        for (const QString& t : Testi) {
            QSqlQuery q(UniDB->Connessione()->Db());
            ASSERT_TRUE(q.exec(t)) << q.lastError().text().toStdString();
        }
    }

    // "key2:descr:importo" of a return's rows in key2 order.
    QStringList Righe(const QString& Key1) {
        QStringList r;
        TUniQuery* q = EseguiQuery(QStringLiteral("select * from elementi where key1 = \"") + Key1 +
                                   QStringLiteral("\" order by key2"));
        for (q->First(); !q->Eof(); q->Next())
            r << QString::number(GetValoreCampo(q, QStringLiteral("key2"), 0, true, varInteger).toInt()) +
                     u':' + GetValoreCampo(q, QStringLiteral("descr"), QString()).toString() + u':' +
                     GetValoreCampo(q, QStringLiteral("importo"), QString(), true, varString).toString();
        ChiudiQuery(q);
        return r;
    }
};

TEST_P(TestLibDBValoriAggregati, AggregatiSuRigheENessunaRiga) {
    Riga(CF, 1, QStringLiteral("a"), 10.5);
    Riga(CF, 2, QStringLiteral("b"), 4.25);
    struct TCaso {
        const char* Funzione;
        const char* Where;
        QVariant Atteso;
    };
    const TCaso Casi[] = {
        {"count", "", 2},   {"count", "key2 > 5", 0}, // a count over no rows is 0
        {"sum", "", 14.75}, {"sum", "key2 > 5", QStringLiteral("nessuno")},
        {"max", "", 10.5},  {"max", "key2 > 5", QStringLiteral("nessuno")},
    };
    for (const TCaso& c : Casi) {
        const QString Where = QString::fromLatin1(c.Where);
        const QString F = QString::fromLatin1(c.Funzione);
        const QString Campo = F == QLatin1String("count") ? QStringLiteral("*") : QStringLiteral("importo");
        const QVariant Default = QStringLiteral("nessuno");
        const QVariant v = F == QLatin1String("count") ? EseguiSQLCount(Tabella, Campo, Where, Default)
                           : F == QLatin1String("sum") ? EseguiSQLSumCampo(Tabella, Campo, Where, Default)
                                                       : EseguiSQLMax(Tabella, Campo, Where, Default);
        if (c.Atteso.typeId() == QMetaType::QString)
            EXPECT_EQ(v, c.Atteso) << c.Funzione << " " << c.Where;
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), c.Atteso.toDouble()) << c.Funzione << " " << c.Where;
    }
    QVariantList Risultati(2);
    ASSERT_TRUE(
        EseguiSQLSum(Tabella, {QStringLiteral("importo"), QStringLiteral("key2")}, Risultati, QString()));
    EXPECT_DOUBLE_EQ(Risultati[0].toDouble(), 14.75);
    EXPECT_DOUBLE_EQ(Risultati[1].toDouble(), 3);
    // A sum over no rows leaves its result unassigned.
    QVariantList Uno{42};
    ASSERT_TRUE(EseguiSQLSum(Tabella, {QStringLiteral("importo")}, Uno, QStringLiteral("key2 > 5")));
    EXPECT_FALSE(Uno[0].isValid());
    // Two names and three results: refused before any statement.
    TRegistroSQL Registro;
    QVariantList Tre(3);
    EXPECT_FALSE(EseguiSQLSum(Tabella, {QStringLiteral("importo"), QStringLiteral("key2")}, Tre, QString()));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Size campi <> Size Risultato")));
    EXPECT_TRUE(Registro.Testi.isEmpty());
}

TEST_P(TestLibDBValoriAggregati, RicompattaElementiRinumeraSoloQuandoServe) {
    Riga(CF, 1, QStringLiteral("uno"), 1);
    Riga(CF, 3, QStringLiteral("tre"), 3);
    Riga(CF, 4, QStringLiteral("quattro"), 4.5);
    Riga(QStringLiteral("ALTRO"), 7, QStringLiteral("altro"), 7);
    {
        TRegistroSQL Registro;
        ASSERT_TRUE(RicompattaElementi(Tabella, CF));
        EXPECT_FALSE(Registro.Scritture().isEmpty());
    }
    EXPECT_EQ(Righe(CF), (QStringList{QStringLiteral("1:uno:1"), QStringLiteral("2:tre:3"),
                                      QStringLiteral("3:quattro:4,5")}));
    EXPECT_EQ(Righe(QStringLiteral("ALTRO")),
              QStringList{QStringLiteral("7:altro:7")}); // another return is left alone
    EXPECT_EQ(GetNumeroRecords(Tabella), 4);

    // Already packed, or no rows: only the check query.
    for (const QString& Chiave : {CF, QStringLiteral("NESSUNO")}) {
        TRegistroSQL Registro;
        EXPECT_TRUE(RicompattaElementi(Tabella, Chiave));
        EXPECT_TRUE(Registro.Scritture().isEmpty()) << Registro.Scritture().join(u'\n').toStdString();
        EXPECT_EQ(Registro.Testi.size(), 1);
    }
}

TEST_P(TestLibDBValoriAggregati, RicompattaElementiPerDataRinumeraAncheSenzaBuchi) {
    Riga(CF, 1, QStringLiteral("marzo"), 1, QStringLiteral("05/03/2025"));
    Riga(CF, 2, QStringLiteral("gennaio"), 2, QStringLiteral("10/01/2025"));
    Riga(CF, 3, QStringLiteral("febbraio"), 3, QStringLiteral("20/02/2025"));
    ASSERT_TRUE(RicompattaElementi(Tabella, CF, QStringLiteral("data"), QStringLiteral("asc")));
    EXPECT_EQ(Righe(CF), (QStringList{QStringLiteral("1:gennaio:2"), QStringLiteral("2:febbraio:3"),
                                      QStringLiteral("3:marzo:1")}));
    ASSERT_TRUE(RicompattaElementiTutti(Tabella, QString(), QString()));
    EXPECT_EQ(GetNumeroRecords(Tabella), 3);
}

// Every return of the table by one statement, whatever the number of returns: gaps, an element
// number written twice (the row written first stays first), a return already packed; then the
// order of a date field, latest first.
TEST_P(TestLibDBValoriAggregati, RicompattaElementiTuttiInUnaSolaIstruzione) {
    Riga(CF, 1, QStringLiteral("uno"), 1, QStringLiteral("05/03/2025"));
    Riga(CF, 3, QStringLiteral("tre"), 3, QStringLiteral("10/01/2025"));
    Riga(CF, 4, QStringLiteral("quattro"), 4.5, QStringLiteral("20/02/2025"));
    Riga(QStringLiteral("DOPPIO"), 2, QStringLiteral("primo"), 1);
    Riga(QStringLiteral("DOPPIO"), 2, QStringLiteral("secondo"), 2);
    Riga(QStringLiteral("DOPPIO"), 5, QStringLiteral("terzo"), 3);
    Riga(QStringLiteral("PRONTO"), 1, QStringLiteral("a"), 1);
    Riga(QStringLiteral("PRONTO"), 2, QStringLiteral("b"), 2);
    {
        TRegistroSQL Registro;
        ASSERT_TRUE(RicompattaElementiTutti(Tabella));
        EXPECT_EQ(Registro.Scritture().size(), 1) << Registro.Scritture().join(u'\n').toStdString();
    }
    EXPECT_EQ(Righe(CF), (QStringList{QStringLiteral("1:uno:1"), QStringLiteral("2:tre:3"),
                                      QStringLiteral("3:quattro:4,5")}));
    EXPECT_EQ(Righe(QStringLiteral("DOPPIO")), (QStringList{QStringLiteral("1:primo:1"), QStringLiteral("2:secondo:2"),
                                                            QStringLiteral("3:terzo:3")}));
    EXPECT_EQ(Righe(QStringLiteral("PRONTO")), (QStringList{QStringLiteral("1:a:1"), QStringLiteral("2:b:2")}));
    EXPECT_EQ(GetNumeroRecords(Tabella), 8);

    ASSERT_TRUE(RicompattaElementiTutti(Tabella, QStringLiteral("data"), QStringLiteral("desc")));
    EXPECT_EQ(Righe(CF), (QStringList{QStringLiteral("1:uno:1"), QStringLiteral("2:quattro:4,5"),
                                      QStringLiteral("3:tre:3")}));
    EXPECT_EQ(Righe(QStringLiteral("PRONTO")), (QStringList{QStringLiteral("1:a:1"), QStringLiteral("2:b:2")}));
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());

    // An empty table: nothing to do.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from elementi")));
    EXPECT_TRUE(RicompattaElementiTutti(Tabella));
}

TEST_P(TestLibDBValoriAggregati, RicompattaElementiCheFallisceLasciaLeRigheComeErano) {
    Riga(CF, 2, QStringLiteral("due"), 2);
    Riga(CF, 5, QStringLiteral("cinque"), 5);
    // A key column too short for the temporary key makes the copy fail half-way.
    TListaCampiDef l;
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key1"), tcText, 10);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key2"), tcInteger, 0);
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("corti"), l));
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("corti"), {QStringLiteral("key1"), QStringLiteral("key2")},
                                  {QStringLiteral("ABC"), 3}));
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("corti"), {QStringLiteral("key1"), QStringLiteral("key2")},
                                  {QStringLiteral("ABC"), 9}));
    EXPECT_FALSE(RicompattaElementi(QStringLiteral("corti"), QStringLiteral("ABC")));
    TUniQuery* q = EseguiQuery(QStringLiteral("select * from corti order by key2"));
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(GetValoreCampo(q, 1, QStringLiteral("key1"), QString()), QVariant(QStringLiteral("ABC")));
    EXPECT_EQ(GetValoreCampo(q, 2, QStringLiteral("key2"), 0, true, varInteger), QVariant(9));
    ChiudiQuery(q);
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());
    // The table works on afterwards.
    ASSERT_TRUE(RicompattaElementi(Tabella, CF));
    EXPECT_EQ(Righe(CF), (QStringList{QStringLiteral("1:due:2"), QStringLiteral("2:cinque:5")}));
}

// The old rows cannot be deleted (a trigger refuses it for this return) after the copies under
// the temporary key were written: the whole re-packing is undone. The table has no unique key,
// so nothing but the transaction stops copies and originals from both staying.
TEST_P(TestLibDBValoriAggregati, RicompattaElementiConLaCancellazioneRifiutataNonCambiaNulla) {
    ASSERT_TRUE(EseguiSQL(
        QStringLiteral("create table sciolti (key1 varchar(16), key2 integer, descr varchar(20))")));
    for (const auto& [Key1, Key2] : {std::pair{CF, 1}, {CF, 3}, {CF, 4}, {QStringLiteral("ALTRO"), 7}})
        ASSERT_TRUE(
            InsertValoreCampo(QStringLiteral("sciolti"),
                              {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("descr")},
                              {Key1, Key2, QStringLiteral("riga %1").arg(Key2)}));
    ASSERT_NO_FATAL_FAILURE(RifiutaSuSciolti(QStringLiteral("delete")));
    const QStringList Prima = RigheTabella(QStringLiteral("sciolti"), QStringLiteral("key1, key2"));
    ASSERT_EQ(Prima.size(), 4);

    EXPECT_FALSE(RicompattaElementi(QStringLiteral("sciolti"), CF));
    EXPECT_EQ(RigheTabella(QStringLiteral("sciolti"), QStringLiteral("key1, key2")), Prima)
        << "rows under the temporary key, or copies beside the originals";
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());

    // Every return at once, with the return's rows refusing also an update: the statement for the
    // whole table fails, then the return that cannot be packed keeps its rows, the other is packed
    // and the answer is false.
    ASSERT_NO_FATAL_FAILURE(RifiutaSuSciolti(QStringLiteral("update")));
    EXPECT_FALSE(RicompattaElementiTutti(QStringLiteral("sciolti")));
    EXPECT_EQ(RigheTabella(QStringLiteral("sciolti"), QStringLiteral("key1, key2")),
              (QStringList{QStringLiteral("ALTRO|1|riga 7"), Prima[1], Prima[2], Prima[3]}));
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());
}

TEST_P(TestLibDBValoriAggregati, CopiaRecordsECopiaRecord) {
    Riga(CF, 1, QStringLiteral("uno"), 1);
    Riga(CF, 2, QStringLiteral("due"), 2);
    Riga(QStringLiteral("ALTRO"), 1, QStringLiteral("altro"), 9);
    TUniQuery* Src = EseguiQuery(QStringLiteral("select * from elementi order by key1, key2"));
    TUniTable* Dst = LockTabella(Tabella);
    ASSERT_TRUE(Src && Dst);

    // A callback that skips every record copies nothing.
    int Chiamate = 0;
    EXPECT_TRUE(CopiaRecords(CF, Src, QStringLiteral("NUOVO"), Dst,
                             [&](const QString&, TDataSet*, const QString&, TDataSet*) {
                                 ++Chiamate;
                                 return 1;
                             }));
    EXPECT_EQ(Chiamate, 3);
    EXPECT_EQ(GetNumeroRecords(Tabella), 3);
    // The return's records (key1 ignoring case) are copied under the new key.
    EXPECT_TRUE(CopiaRecords(CF.toLower(), Src, QStringLiteral("NUOVO"), Dst));
    EXPECT_EQ(Righe(QStringLiteral("NUOVO")),
              (QStringList{QStringLiteral("1:uno:1"), QStringLiteral("2:due:2")}));

    // CopiaRecord adds only what is missing, by key.
    Src->First();
    EXPECT_TRUE(CopiaRecord(Src, {QStringLiteral("key1")}, {QStringLiteral("ALTRO")}, Dst, 0));
    EXPECT_EQ(GetNumeroRecords(Tabella), 5);
    Src->Last();
    EXPECT_TRUE(CopiaRecord(Src, {QStringLiteral("key1")}, {QStringLiteral("TERZO")}, Dst, 2));
    EXPECT_EQ(GetNumeroRecords(Tabella), 6);
    EXPECT_FALSE(CopiaRecord(Src, {QStringLiteral("key1")}, {QString()}, Dst, 2));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Valore campo chiave non assegnato")));
    UnlockTabella(Dst);
    ChiudiQuery(Src);

    // A source without key1 copies nothing.
    TUniQuery* SenzaChiave = EseguiQuery(QStringLiteral("select descr from elementi"));
    Dst = LockTabella(Tabella);
    EXPECT_TRUE(CopiaRecords(CF, SenzaChiave, QStringLiteral("X"), Dst));
    EXPECT_EQ(GetNumeroRecords(Tabella), 6);
    UnlockTabella(Dst);
    ChiudiQuery(SenzaChiave);
}

TEST_P(TestLibDBValoriAggregati, CopiaRecordsECopiaRecordConUnCampoNonScrivibileFalliscono) {
    // The destination's date column cannot take the source's text: the copy fails and says so,
    // instead of posting the row without it.
    TListaCampiDef l;
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("key1"), tcText, 16);
    TUniDB::AggiungiCampoListaCampi(l, QStringLiteral("data"), tcText, 20);
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("origine"), l));
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("origine"), {QStringLiteral("key1"), QStringLiteral("data")},
                                  {CF, QStringLiteral("non una data")}));
    TUniQuery* Src = EseguiQuery(QStringLiteral("select * from origine"));
    TUniTable* Dst = LockTabella(Tabella);
    RisponditoreTest().Azzera();
    EXPECT_FALSE(CopiaRecords(CF, Src, QStringLiteral("NUOVO"), Dst));
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
    // CopiaRecord alike: the record is not posted without the field, and the failure is reported.
    RisponditoreTest().Azzera();
    Src->First();
    EXPECT_FALSE(CopiaRecord(Src, {QStringLiteral("key1")}, {QStringLiteral("NUOVO")}, Dst, 2));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("CopiaRecord")));
    UnlockTabella(Dst);
    ChiudiQuery(Src);
    EXPECT_EQ(GetNumeroRecords(Tabella), 0);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBValoriAggregati);
