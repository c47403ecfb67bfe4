// Field values and records on both engines: readers, writers by dataset and by key, statements
// with typed values, deletions.

#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"

#include <functional>

namespace {} // namespace

// Checks the reading, writing and deleting of field values against one small table, "righe", with
// the same tests on both engines. Prepara builds the table with five known rows, and the tests
// trace their expected numbers back to those rows. A typical test writes through one routine, then
// reads back through another, so that an error in either shows. Two recorders say what happened on
// the way: the dialogs kept by RisponditoreTest() and the statement texts kept by TRegistroSQL.
// Both pile up, so they are cleared before a check that nothing was shown or sent.
class TestLibDBValori : public DatabaseTest {
protected:
    // Five rows share one key1, so key2 or nome tells them apart: row 3 is key2 3, "riga 3", 4.5.
    // The insert leaves out data and note, and later tests count on rows without a date. Changing
    // a row, a column length or the order of the columns changes expected values in many tests.
    void Prepara() override {
        TListaCampiDef Campi;
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("key1"), tcText, 16);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("key2"), tcInteger, 0);
        // The length of 20 is used by the tests that write 21 characters here and expect a
        // refusal.
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("nome"), tcText, 20);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("importo"), tcFloat, 0);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("data"), tcDate, 0);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("note"), tcMemo, 0);
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("righe"), Campi));
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(InsertValoreCampo(QStringLiteral("righe"),
                                          {QStringLiteral("key1"), QStringLiteral("key2"),
                                           QStringLiteral("nome"), QStringLiteral("importo")},
                                          {QStringLiteral("RSSMRA80A01H501U"), i,
                                           QString(QStringLiteral("riga ") + QString::number(i)), i * 1.5}));
        // Drops what the setup may have shown, so that a test can ask for no dialogs, or for
        // exactly one, and mean its own.
        RisponditoreTest().Azzera();
    }

    // The order by key2 makes record number and key2 the same for the five starting rows, which is
    // why the tests can move to record 3 and expect key2 3. The caller closes the query with
    // ChiudiQuery.
    TUniQuery* Righe() { return EseguiQuery(QStringLiteral("select * from righe order by key2")); }
};

TEST_P(TestLibDBValori, GetValoreCampoConvertePerTipoRisultatoEDaIlDefaultSeVuoto) {
    // Row 1 gets one value for each kind of conversion: a text that reads as a number, a date
    // written day/month/year, and a null. Its importo stays 1.5 from the setup.
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 1,
                                  {QStringLiteral("nome"), QStringLiteral("data"), QStringLiteral("note")},
                                  {QStringLiteral("7"), QStringLiteral("05/03/2025"), QVariant()}));
    TUniQuery* q = Righe();
    ASSERT_NE(q, nullptr);
    q->First();
    // Tipo is the variant type asked of the reader; Atteso carries both the value and the type
    // that must come back.
    struct TCaso {
        const char* Campo;
        int Tipo;
        QVariant Atteso;
    };
    const TCaso Casi[] = {
        {"nome", varInteger, 7},                       // text 7 as an integer
        {"nome", varVariant, QStringLiteral("7")},     // as stored
        {"importo", varString, QStringLiteral("1,5")}, // a number as the program writes it
        {"importo", varDouble, 1.5},
        {"key2", varInteger, 1},
        {"data", varVariant, QStringLiteral("05/03/2025")}, // dates as their text
        {"note", varVariant, QStringLiteral("vuoto")},      // null: the default
    };
    for (const TCaso& c : Casi) {
        const QVariant v =
            GetValoreCampo(q, QString::fromLatin1(c.Campo), QStringLiteral("vuoto"), true, c.Tipo);
        EXPECT_EQ(v, c.Atteso) << c.Campo << " " << c.Tipo;
        // The type needs its own check because QVariant compares numbers by value: an integer 1
        // equals a double 1.0, so the line above would accept a number of the wrong type.
        EXPECT_EQ(v.typeId(), c.Atteso.typeId()) << c.Campo << " " << c.Tipo;
    }
    // An empty text gives the default too; a missing field says so and gives the default.
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 2,
                                  {QStringLiteral("nome")}, {QString()}));
    // The query was run before the update, so it is closed and run again; the check then reads the
    // new row whatever an open result would show.
    ChiudiQuery(q);
    q = Righe();
    q->SetRecNo(2);
    EXPECT_EQ(GetValoreCampo(q, QStringLiteral("nome"), 99), QVariant(99));
    // An empty value and a missing field both give the default 99, but only the missing field is a
    // mistake of the caller. The true in the next call asks for the dialog; with false, further
    // down, the same mistake passes in silence.
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Nome campo non trovato")));
    EXPECT_EQ(GetValoreCampo(q, QStringLiteral("manca"), 99, true), QVariant(99));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome campo non trovato")));
    // Without this the dialog of the call above would still be on record and the check for no
    // dialogs would fail.
    RisponditoreTest().Azzera();
    EXPECT_EQ(GetValoreCampo(q, QStringLiteral("manca"), 99, false), QVariant(99));
    EXPECT_TRUE(TestiDialoghi().isEmpty());
    // A text that is not an integer is reported and gives the default.
    EXPECT_EQ(GetValoreCampo(q, QStringLiteral("key1"), -1, true, varInteger), QVariant(-1));
    // A null number or date gives the default as a null text does; a name in another case is found.
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 3,
                                  {QStringLiteral("importo"), QStringLiteral("data")}, {QVariant(), QVariant()}));
    ChiudiQuery(q);
    q = Righe();
    q->SetRecNo(3);
    EXPECT_EQ(GetValoreCampo(q, QStringLiteral("importo"), 99, true, varDouble), QVariant(99));
    EXPECT_EQ(GetValoreCampo(q, QStringLiteral("data"), 99), QVariant(99));
    EXPECT_EQ(GetValoreCampo(q, QStringLiteral("NOME"), 99), QVariant(QStringLiteral("riga 3")));
    ChiudiQuery(q);
}

TEST_P(TestLibDBValori, GetValoreCampoPerNumeroRecordCampoEChiave) {
    TUniQuery* q = Righe();
    ASSERT_NE(q, nullptr);
    q->SetRecNo(3);
    // The overload with a record number moves the dataset there and leaves it there. Asked for
    // record 3 while on 3 it stays; asked from 5 it ends on 3, so a caller looping over the same
    // dataset loses its place.
    EXPECT_EQ(GetValoreCampo(q, 3, QStringLiteral("key2"), 0, true, varInteger), QVariant(3));
    EXPECT_EQ(q->RecNo(), 3);
    q->SetRecNo(5);
    EXPECT_EQ(GetValoreCampo(q, 3, QStringLiteral("key2"), 0, true, varInteger), QVariant(3));
    EXPECT_EQ(q->RecNo(), 3);
    // Record number 0 stands for the current record: the dataset is on 4, and key2 reads 4.
    q->SetRecNo(4);
    EXPECT_EQ(GetValoreCampo(q, 0, QStringLiteral("key2"), 0, true, varInteger), QVariant(4));
    // Field numbers are 1-based; one past the last is reported.
    EXPECT_EQ(GetValoreCampo(q, 2, 2, 0, true, varInteger), QVariant(2));
    EXPECT_EQ(GetValoreCampo(q, 2, 99, QStringLiteral("d"), true), QVariant(QStringLiteral("d")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Numero campo non trovato")));
    // By key, ignoring case; the found record stays current; no record: the default, silently.
    RisponditoreTest().Azzera();
    // "RIGA 4" finds "riga 4", whose key2 is 4. The arguments run key field, key value, field to
    // read, default.
    EXPECT_EQ(GetValoreCampo(q, QStringLiteral("nome"), QStringLiteral("RIGA 4"), QStringLiteral("key2"), 0,
                             true, varInteger),
              QVariant(4));
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_EQ(
        GetValoreCampo(q, QStringLiteral("nome"), QStringLiteral("nessuna"), QStringLiteral("key2"), -1),
        QVariant(-1));
    EXPECT_TRUE(TestiDialoghi().isEmpty());
    ChiudiQuery(q);
    // Without a dataset: the default.
    EXPECT_EQ(GetValoreCampo(nullptr, QStringLiteral("key2"), 5), QVariant(5));
}

TEST_P(TestLibDBValori, SQLGetValoreCampoConUnaOPiuChiavi) {
    // Records the texts of the statements sent from here on, which lets the test tell a call
    // refused beforehand from one that was sent and found nothing.
    TRegistroSQL Registro;
    // An empty key sends nothing.
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("righe"), QStringLiteral("key1"), QString(),
                                QStringLiteral("nome"), QStringLiteral("d")),
              QVariant(QStringLiteral("d")));
    EXPECT_TRUE(Registro.Testi.isEmpty());
    // The key compares ignoring case.
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("righe"), QStringLiteral("key1"),
                                QStringLiteral("rssmra80a01h501u"), QStringLiteral("key1"), QString()),
              QVariant(QStringLiteral("RSSMRA80A01H501U")));
    // Two keys, one of them a number; a value holding quotes matches nothing and changes nothing.
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("righe"), {QStringLiteral("key1"), QStringLiteral("key2")},
                                {QStringLiteral("RSSMRA80A01H501U"), 4}, QStringLiteral("nome"), QString()),
              QVariant(QStringLiteral("riga 4")));
    // The key value would close its own quotes if it were pasted into the statement: the condition
    // would then hold for "riga 1" and return that name. Getting "nessuno" shows that the whole
    // text was compared as one value.
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("righe"), {QStringLiteral("key1"), QStringLiteral("nome")},
                                {QStringLiteral("x\" or \"1\"=\"1"), QStringLiteral("riga 1")},
                                QStringLiteral("nome"), QStringLiteral("nessuno"), true),
              QVariant(QStringLiteral("nessuno")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Record non trovato")));
    // Wrong calls are refused before any statement.
    Registro.Testi.clear();
    // The lookups above sent statements and showed a dialog; both records start empty again so
    // that the checks below concern the wrong calls alone.
    RisponditoreTest().Azzera();
    EXPECT_EQ(
        SQLGetValoreCampo(QStringLiteral("righe"), QStringList{}, QVariantList{}, QStringLiteral("nome"), 1),
        QVariant(1));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome campo chiave non assegnato")));
    // One key name with two values: the counts must agree, and the default 1 comes back.
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("righe"), {QStringLiteral("key1")}, {1, 2},
                                QStringLiteral("nome"), 1),
              QVariant(1));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Size nome campi <> Valori")));
    EXPECT_TRUE(Registro.Testi.isEmpty());
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("righe")), 5);
}

TEST_P(TestLibDBValori, GetValoreCampiLeggeIPiuCampiDellaPrimaRiga) {
    // The caller sizes the list, one place for each field asked, and the routine fills the places
    // in the order of the fields. The list of three at the end of this test, given for a single
    // field, is refused for that reason.
    QVariantList Valori(2);
    ASSERT_TRUE(GetValoreCampi(QStringLiteral("righe"), QStringLiteral("nome"), QStringLiteral("riga 2"),
                               {QStringLiteral("key2"), QStringLiteral("importo")}, Valori));
    EXPECT_EQ(Valori[0].toInt(), 2);
    // Row 2 holds 2 * 1.5 = 3.
    EXPECT_DOUBLE_EQ(Valori[1].toDouble(), 3.0);
    ASSERT_TRUE(SQLGetValoreCampi(QStringLiteral("righe"), {QStringLiteral("key1"), QStringLiteral("key2")},
                                  {QStringLiteral("RSSMRA80A01H501U"), 5},
                                  {QStringLiteral("nome"), QStringLiteral("data")}, Valori));
    EXPECT_EQ(Valori[0], QVariant(QStringLiteral("riga 5")));
    EXPECT_EQ(Valori[1], QVariant(QString())); // empty: the readers' default of this routine
    // No row has this name, so the answer is false; the last argument, true, also asks for the
    // dialog that names the table.
    EXPECT_FALSE(GetValoreCampi(QStringLiteral("righe"), QStringLiteral("nome"), QStringLiteral("nessuna"),
                                {QStringLiteral("key2"), QStringLiteral("importo")}, Valori, true));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Dato inesistente in tabella: righe")));
    QVariantList Tre(3);
    EXPECT_FALSE(GetValoreCampi(QStringLiteral("righe"), QStringLiteral("nome"), QStringLiteral("riga 1"),
                                {QStringLiteral("key2")}, Tre));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Size campi <> valori")));
}

TEST_P(TestLibDBValori, SetValoreCampoSuDataSetAssegnaPerTipoDiCampo) {
    TUniTable* t = LockTabella(QStringLiteral("righe"));
    ASSERT_NE(t, nullptr);
    // On a dataset SetValoreCampo only fills the current record. Opening the record with Append or
    // Edit before it, and closing it with Post or Cancel after it, is left to the caller.
    t->Append();
    ASSERT_TRUE(SetValoreCampo(
        t,
        {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("importo"), QStringLiteral("data")},
        {QStringLiteral("VRDLGU80A01H501X"), 9, QString(), QStringLiteral("05/03/2025")}));
    t->Post();
    UnlockTabella(t);
    // The empty text given for importo became 0. Had the column stayed null, the reader would have
    // returned its default, the text "null", instead of "0".
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("righe"), QStringLiteral("key1"),
                                QStringLiteral("VRDLGU80A01H501X"), QStringLiteral("importo"),
                                QStringLiteral("null"), true, varString),
              QVariant(QStringLiteral("0")));
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("righe"), QStringLiteral("key1"),
                                QStringLiteral("VRDLGU80A01H501X"), QStringLiteral("data"), QString()),
              QVariant(QStringLiteral("05/03/2025")));

    // Wrong calls: a missing field, counts that differ; nothing is posted.
    t = LockTabella(QStringLiteral("righe"));
    t->First();
    t->Edit();
    EXPECT_FALSE(SetValoreCampo(t, {QStringLiteral("manca")}, {1}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome campo non trovato")));
    EXPECT_FALSE(SetValoreCampo(t, {QStringLiteral("nome")}, {1, 2}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Numero campi differente da numero valori")));
    // Gives up the edit opened above, so neither refused call can leave a half-changed record to
    // be written.
    t->Cancel();
    UnlockTabella(t);
    // UnlockTabella also clears the caller's pointer, so a released table cannot be used again
    // through it.
    EXPECT_EQ(t, nullptr);
}

TEST_P(TestLibDBValori, SetValoreCampoPerChiaveSecondoIlModo) {
    // Esiste says whether the key is in the table before the call, RigheDopo how many rows there
    // are after it. NomeDopo is not a name to look for in the table: "cambiato" marks the cases
    // where importo must have been written, "riga 1" a row left as it was, and nullptr a row that
    // does not exist.
    struct TCaso {
        int Modo;
        const char* Chiave;
        bool Esiste;
        int RigheDopo;
        const char* NomeDopo;
    };
    // Mode 0 changes only, 1 adds only, 2 changes or adds.
    const TCaso Casi[] = {
        {0, "riga 1", true, 5, "cambiato"}, {0, "nuova", false, 5, nullptr},
        {1, "riga 1", true, 5, "riga 1"},   {1, "nuova", false, 6, "cambiato"},
        {2, "riga 1", true, 5, "cambiato"}, {2, "nuova", false, 6, "cambiato"},
    };
    for (const TCaso& c : Casi) {
        // Each case runs through both overloads, the one that takes the table's name and the one
        // that takes a table already locked, since they must agree.
        for (bool PerTabella : {true, false}) {
            // Every pass must start from the same five rows. A "nuova" left by an earlier pass
            // would turn an adding case into a changing one, and an importo of 12.5 left in row 1
            // would hide a write that did not happen.
            ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from righe where nome = \"nuova\"")));
            ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 1,
                                          {QStringLiteral("nome"), QStringLiteral("importo")},
                                          {QStringLiteral("riga 1"), 1.5}));
            const QString Chiave = QString::fromLatin1(c.Chiave);
            // The key field is also a changed field: an added row keeps its key.
            const QStringList Campi{QStringLiteral("importo")};
            // The only changed field is importo, written with a decimal comma and read back as
            // 12.5. An added row takes its nome from the key list, which is why the lookup by nome
            // below finds "nuova".
            const QVariantList Valori{QStringLiteral("12,5")};
            bool Ok;
            if (PerTabella) {
                Ok = SetValoreCampo(QStringLiteral("righe"), {QStringLiteral("nome")}, {Chiave}, Campi,
                                    Valori, quint8(c.Modo));
            } else {
                TUniTable* t = LockTabella(QStringLiteral("righe"));
                Ok = SetValoreCampo(t, {QStringLiteral("nome")}, {Chiave}, Campi, Valori, quint8(c.Modo));
                UnlockTabella(t);
            }
            // Leaving the table alone is also a success: mode 0 with a missing key and mode 1 with
            // a key already there both answer true. A caller cannot tell from the answer whether a
            // row was written.
            EXPECT_TRUE(Ok) << c.Modo << c.Chiave << PerTabella;
            EXPECT_EQ(GetNumeroRecords(QStringLiteral("righe")), c.RigheDopo)
                << c.Modo << c.Chiave << PerTabella;
            // The default -1 stands for "no such row", as no row here holds that amount.
            const double Importo = SQLGetValoreCampo(QStringLiteral("righe"), QStringLiteral("nome"), Chiave,
                                                     QStringLiteral("importo"), -1.0, false, varDouble)
                                       .toDouble();
            // Three outcomes follow. Mode 1 with "nuova" writes, so 12.5; mode 1 with "riga 1"
            // finds the row and leaves it, so 1.5; mode 0 with "nuova" has no row to change, so
            // -1.
            const bool Scritto = c.NomeDopo && QString::fromLatin1(c.NomeDopo) == QLatin1String("cambiato");
            if (Scritto)
                EXPECT_DOUBLE_EQ(Importo, 12.5) << c.Modo << c.Chiave << PerTabella;
            else if (c.Esiste)
                EXPECT_DOUBLE_EQ(Importo, 1.5) << c.Modo << c.Chiave << PerTabella;
            else
                EXPECT_DOUBLE_EQ(Importo, -1.0) << c.Modo << c.Chiave << PerTabella;
        }
    }
    // An empty key name is refused.
    EXPECT_FALSE(SetValoreCampo(QStringLiteral("righe"), {QString()}, {1}, {QStringLiteral("nome")}, {1}, 2));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Nome campo chiave non assegnato")));
}

TEST_P(TestLibDBValori, StatementConValoriTipizzati) {
    // Numbers are bound as numbers, a number written with a decimal comma too; dates as dates.
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 2,
                                  {QStringLiteral("importo"), QStringLiteral("data")},
                                  {QStringLiteral("1234,56"), QStringLiteral("31/12/2024")}));
    // The condition picks row 2 alone, so the sum is simply its stored amount.
    EXPECT_DOUBLE_EQ(
        EseguiSQLSumCampo(QStringLiteral("righe"), QStringLiteral("importo"), QStringLiteral("key2 = 2"), 0)
            .toDouble(),
        1234.56);
    // Conditions write dates as year/month/day, while values are passed as day/month/year. Only
    // row 2 has a date, 31/12/2024, and a null date satisfies no comparison, so the count is 1.
    EXPECT_EQ(EseguiSQLCount(QStringLiteral("righe"), QStringLiteral("*"),
                             QStringLiteral("data < \"2025/01/01\""), -1)
                  .toInt(),
              1);
    // A text longer than its column is refused and writes nothing; a value holding quotes and a
    // semicolon is stored exactly.
    EXPECT_FALSE(
        InsertValoreCampo(QStringLiteral("righe"), {QStringLiteral("key1"), QStringLiteral("nome")},
                          {QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("123456789012345678901")}));
    // Holds both kinds of quote, a semicolon and a comment mark, each of which would cut or change
    // a statement built by joining texts.
    const QString Strano = QStringLiteral("d'Ar\"c; --x");
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("righe"), {QStringLiteral("key1"), QStringLiteral("nome")},
                                  {QStringLiteral("X"), Strano}));
    // Five rows plus the one just added; the refused text of 21 characters left none.
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("righe")), 6);
    EXPECT_EQ(SQLGetValoreCampo(QStringLiteral("righe"), QStringLiteral("key1"), QStringLiteral("x"),
                                QStringLiteral("nome"), QString()),
              QVariant(Strano));
    // Wrong calls change nothing.
    EXPECT_FALSE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 1, {}, {}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("NomeCampo non assegnato")));
    EXPECT_FALSE(InsertValoreCampo(QStringLiteral("righe"), {QStringLiteral("nome")}, {1, 2}));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Size NomeCampi <> Valori")));
}

// A write the engine refuses is told by what could not be written and why, alike on both engines;
// the engine's own words and the statement only in the message's detail. Nothing is written.
TEST_P(TestLibDBValori, ScritturaRifiutataDettaConLaSuaCausa) {
    // The table has no unique key of its own, so the first case depends on this index. Its key1 is
    // in lower case and must still count as the key of row 1.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create unique index righe_chiave on righe (key1, key2)")));
    // The third case needs this refusal: its key is new and its text fits the column, so neither
    // the index nor the length would stop it. The macro matters because an ASSERT failing inside a
    // helper ends only the helper, not the test.
    ASSERT_NO_FATAL_FAILURE(RifiutaInserimenti(QStringLiteral("righe"), QStringLiteral("nome"), true));
    const QStringList Chiave{QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("nome")};
    const struct {
        const char* Caso;
        // The write is kept as a call, not as a result, so that it runs inside the loop after the
        // dialogs are cleared.
        std::function<bool()> Scrivi;
        QString Causa;
    } Casi[] = {
        {"chiave gia presente",
         [&] { return InsertValoreCampo(QStringLiteral("righe"), Chiave, {QStringLiteral("rssmra80a01h501u"), 1, {}}); },
         QStringLiteral("esiste già una riga con la stessa chiave.")},
        {"testo troppo lungo",
         [] {
             return UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 2, {QStringLiteral("nome")},
                                      {QStringLiteral("123456789012345678901")});
         },
         QStringLiteral("un valore non è ammesso dalla sua colonna (troppo lungo, troppo grande o non un numero).")},
        {"controllo della tabella",
         [&] { return InsertValoreCampo(QStringLiteral("righe"), Chiave, {QStringLiteral("X"), 9, QStringLiteral("FALLISCE")}); },
         QStringLiteral("i controlli della tabella non accettano i valori.")},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(c.Scrivi());
        // ASSERT and not EXPECT, because the next line takes the first dialog and must not run
        // when there is none. Exactly one also means that a failure is not reported twice.
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'|').toStdString();
        const TRichiestaDialogo& d = RisponditoreTest().Dialoghi()[0];
        EXPECT_EQ(d.Testo, QStringLiteral("Impossibile scrivere nel database: ") + c.Causa);
        EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
        EXPECT_TRUE(d.Dettagli.contains(QStringLiteral("SQL: "))) << d.Dettagli.toStdString();
    }
    // Shows both that no row was added and that row 2, the target of the update, kept its name.
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, nome from righe order by key2")),
              (QStringList{"1|riga 1", "2|riga 2", "3|riga 3", "4|riga 4", "5|riga 5"}));
}

// A null meant for a text column is written as the empty text, by update and insert alike: the
// row is then found by an empty text as one written with "" is, on both engines.
TEST_P(TestLibDBValori, TestoNulloScrittoComeTestoVuoto) {
    // Covers the ways a text can be missing: an invalid QVariant for nome, a null QString for
    // note, and in row 2 an empty text that is not null. All must end up the same in the table.
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 1,
                                  {QStringLiteral("nome"), QStringLiteral("note")}, {QVariant(), QString()}));
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 2,
                                  {QStringLiteral("nome"), QStringLiteral("note")},
                                  {QStringLiteral(""), QStringLiteral("")}));
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("righe"),
                                  {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("nome")},
                                  {QStringLiteral("X"), 9, QVariant()}));
    // The insert of row 9 did not name note, so the condition asks nothing of that column there.
    // Rows 3 to 5 drop out because their nome is filled.
    EXPECT_EQ(
        RigheQuery(QStringLiteral("select key2 from righe where nome = \"\" and (note = \"\" or key2 = 9) "
                                  "order by key2")),
        (QStringList{"1", "2", "9"}));
    // With -1 as the default, 0 can only be a real count.
    EXPECT_EQ(EseguiSQLCount(QStringLiteral("righe"), QStringLiteral("*"), QStringLiteral("nome is null"), -1)
                  .toInt(),
              0);
}

// A table whose rows cannot be counted is no empty one: the count says so, and the error is shown.
TEST_P(TestLibDBValori, UnaTabellaCheNonSiPuoContareNonEVuota) {
    EXPECT_GT(GetNumeroRecords(QStringLiteral("righe")), 0);
    // A caller that looks for an empty table must compare with 0: a test for "not above 0" would
    // take the failed count for an empty table.
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("tabella_mancante")), -1);
    EXPECT_FALSE(RisponditoreTest().Dialoghi().empty());
}

// Every way of writing keeps a decimal at its column's scale, as PostgreSQL's numeric does: a
// statement with bound values, an update by key, a dataset's post. The row is then found by the
// value as the column holds it.
TEST_P(TestLibDBValori, DecimaliScrittiAllaScalaDellaColonna) {
    // Expected results are 8 in the integer column, from 7.6, and 1.23457 in importo, which keeps
    // five decimals.
    ASSERT_TRUE(InsertValoreCampo(QStringLiteral("righe"),
                                  {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("importo")},
                                  {QStringLiteral("A"), 7.6, 1.234567}));
    // A half goes away from zero: -2.000005 becomes -2.00001, not -2.
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 1,
                                  {QStringLiteral("importo")}, {-2.000005}));
    TUniTable* t = LockTabella(QStringLiteral("righe"));
    ASSERT_NE(t, nullptr);
    t->Append();
    // The same rule through the dataset: -2.5 becomes -3, and 0.1000049 falls back to 0.1.
    ASSERT_TRUE(SetValoreCampo(t, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("importo")},
                               {QStringLiteral("B"), -2.5, 0.1000049}));
    t->Post();
    UnlockTabella(t);
    // In key2 order the rows are -3, 1 and 8, hence B, the starting row, A. RigheQuery joins the
    // fields with a bar and writes amounts with a decimal comma.
    EXPECT_EQ(
        RigheQuery(QStringLiteral("select key1, key2, importo from righe where key1 in (\"A\", \"B\") or "
                                  "key2 = 1 order by key2")),
        (QStringList{"B|-3|0,1", "RSSMRA80A01H501U|1|-2,00001", "A|8|1,23457"}));
    // The match is exact, so a row that had kept 1.234567 would not be found by 1.23457.
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1 from righe where importo in (1.23457, -2.00001, 0.1) "
                                        "order by key1")),
              (QStringList{"A", "B", "RSSMRA80A01H501U"}));
}

// A text that is not a number, meant for a numeric column, is refused: nothing is written in
// its place (no 0), the row keeps its value and the failure is reported.
TEST_P(TestLibDBValori, TestoNonNumericoPerUnaColonnaNumericaRifiutato) {
    EXPECT_FALSE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 1,
                                   {QStringLiteral("importo")}, {QStringLiteral("abc")}));
    EXPECT_DOUBLE_EQ(
        EseguiSQLSumCampo(QStringLiteral("righe"), QStringLiteral("importo"), QStringLiteral("key2 = 1"), 0)
            .toDouble(),
        1.5);
    // This text begins like a number; it must be refused whole and not stored as 1.5.
    EXPECT_FALSE(InsertValoreCampo(QStringLiteral("righe"),
                                   {QStringLiteral("key1"), QStringLiteral("importo")},
                                   {QStringLiteral("X"), QStringLiteral("1.5x")}));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("righe")), 5);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("non è un numero valido per il campo importo")))
        << TestiDialoghi().join(u'\n').toStdString();
}

TEST_P(TestLibDBValori, EliminazioniPerChiave) {
    TRegistroSQL Registro;
    // EliminaRecords takes a null or empty key as a key not given and answers false without
    // sending anything. DeleteRecords, below, differs: there a null is a condition of its own.
    EXPECT_FALSE(EliminaRecords(QStringLiteral("righe"), QStringLiteral("key2"), QVariant()));
    EXPECT_FALSE(EliminaRecords(QStringLiteral("righe"), QStringLiteral("nome"), QString()));
    EXPECT_TRUE(Registro.Testi.isEmpty());
    EXPECT_TRUE(EliminaRecords(QStringLiteral("righe"), QStringLiteral("key2"), 5));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("righe")), 4);

    // Conditions joined by the operator as given; a null value is "is null".
    ASSERT_TRUE(UpdateValoreCampo(QStringLiteral("righe"), QStringLiteral("key2"), 4,
                                  {QStringLiteral("data")}, {QStringLiteral("01/01/2025")}));
    // Leaves only the statements of the next call, so that the last one is its delete.
    Registro.Testi.clear();
    EXPECT_TRUE(DeleteRecords(QStringLiteral("righe"), {QStringLiteral("key2"), QStringLiteral("data")},
                              {1, QVariant()}, QStringLiteral("AND")));
    ASSERT_FALSE(Registro.Testi.isEmpty());
    // The operator goes into the statement as the caller wrote it, here in capitals; the call
    // after this one passes it in lower case.
    EXPECT_TRUE(Registro.Testi.last().contains(QStringLiteral("AND ( data is null)")))
        << Registro.Testi.last().toStdString();
    // Of rows 1 to 4, only row 1 has both key2 1 and no date, so three are left.
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("righe")), 3);
    EXPECT_TRUE(DeleteRecords(QStringLiteral("righe"), {QStringLiteral("data"), QStringLiteral("key2")},
                              {QVariant(), 2}, QStringLiteral("or")));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("righe")), 1); // key2 2 and every row without a date but 4
    // The operator is checked even with one condition, where it would join nothing. Row 4 exists
    // and would have been deleted, so the count of 1 below proves the refusal.
    EXPECT_FALSE(
        DeleteRecords(QStringLiteral("righe"), {QStringLiteral("key2")}, {4}, QStringLiteral("xor")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operatore non valido")));
    EXPECT_EQ(GetNumeroRecords(QStringLiteral("righe")), 1);
}

// TEST_P only defines the tests; they run for the engines this line supplies, so it must name the
// class above.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBValori);
