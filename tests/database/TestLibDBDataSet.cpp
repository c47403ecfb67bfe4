// The client-side dataset on both engines: navigation, field values, writing back through
// queries and tables, search and client filter; and the in-memory table.

#include "database/sessione/LibDBAttesaLockForm.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>

// Exercises the client-side dataset against a small table that the fixture builds anew for each
// case. Rows are opened either through an ordered query or as the whole table, and then moved
// through, edited, searched and filtered. What reached the database is read back over a separate
// connection, so a value that merely sits in the dataset's memory cannot pass for a written one.
// Two cases hold a row locked from a second connection to drive the retry window. The in-memory
// table is checked on its own, with rows built by the test. Whatever a case opens has to be closed
// the same way it was opened.
class TestLibDBDataSet : public DatabaseTest {
protected:
    // The insert leaves note out, so it takes its default of an empty text, while cognome, importo
    // and the others are given. Later cases rely on these exact rows, on their number and on their
    // key order.
    void Prepara() override {
        ASSERT_TRUE(EseguiSQL(QStringLiteral(
            "create table quadro (key1 varchar(16), key2 decimal(6,0) default 0, cognome varchar(20) "
            "default \"\", importo decimal(15,5) default 0, perc decimal(6,3) default 0, nascita date, "
            "note text default \"\")")));
        // Rossi and rossini share key1 and differ in the case of the first letter, which gives the
        // case-sensitive and prefix searches something to tell apart. Two rows have a null date,
        // and one date is a leap day.
        const char* Righe[] = {
            "(\"AAA\", 1, \"Rossi\", 10.5, 1.25, \"1980/01/01\")",
            "(\"AAA\", 2, \"rossini\", 2, 0, \"1990/12/31\")", "(\"BBB\", 1, \"Bianchi\", 0.1, 0, null)",
            "(\"CCC\", 1, \"Verdi\", 300, 100, \"2000/02/29\")", "(\"DDD\", 1, \"Neri\", -4.75, 0, null)"};
        for (const char* r : Righe)
            ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into quadro (key1, key2, cognome, importo, perc, "
                                                 "nascita) values ") +
                                  QLatin1String(r)));
    }
    // Condizione lands between the table name and "order by", so it must be a whole "where" clause
    // or empty. The ordering fixes the record numbers the cases use: 1 Rossi, 2 rossini, 3
    // Bianchi, 4 Verdi, 5 Neri.
    TUniQuery* Apri(const QString& Condizione = {}) {
        return EseguiQuery(QStringLiteral("select * from quadro ") + Condizione +
                           QStringLiteral(" order by key1, key2"));
    }
    // The rows of the key through a query, or the whole table.
    TDataSet* ApriDataSet(bool DaTabella, const QString& Key1) {
        // Key1 is ignored for a table, so a caller must Locate its row before editing or deleting.
        // The casts give both branches of the conditional one common pointer type.
        return DaTabella ? static_cast<TDataSet*>(LockTabella(QStringLiteral("quadro")))
                         : static_cast<TDataSet*>(Apri(QStringLiteral("where key1 = \"") + Key1 + u'"'));
    }
    // DaTabella must be the value the dataset was opened with: the static_cast to TUniQuery is not
    // checked at run time.
    static void ChiudiDataSet(TDataSet* d, bool DaTabella) {
        if (DaTabella) {
            UnlockTabella(d);
        } else {
            auto* q = static_cast<TUniQuery*>(d);
            ChiudiQuery(q);
        }
    }
    // The rows as another workstation reads them.
    QList<QVector<QVariant>> Righe(const QString& Colonne) {
        // A fresh connection sees only what has been committed. The rows come in key order, so
        // callers pick them by position: with the starting rows, [2] is BBB and last() is DDD.
        auto c = NuovaConnessione();
        return c
            ->Apri({QStringLiteral("select ") + Colonne + QStringLiteral(" from quadro order by key1, key2"),
                    {}})
            .Righe;
    }
};

TEST_P(TestLibDBDataSet, NavigazioneETipiDeiCampi) {
    TUniQuery* q = Apri();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->RecordCount(), 5);
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    QStringList Cognomi;
    // Eof turns true when Next is called on the last record, not on reaching it, so Neri is still
    // collected and RecNo stays at 5 afterwards.
    for (q->First(); !q->Eof(); q->Next())
        Cognomi << q->FieldByName(QStringLiteral("COGNOME"))->AsString();
    EXPECT_EQ(Cognomi, (QStringList{"Rossi", "rossini", "Bianchi", "Verdi", "Neri"}));
    EXPECT_EQ(q->RecNo(), 5);
    q->Prior();
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_FALSE(q->Eof());
    // MoveBy returns the distance really covered: from record 4, a request for -10 stops at record
    // 1 and gives -3.
    EXPECT_EQ(q->MoveBy(-10), -3);
    EXPECT_TRUE(q->Bof());
    q->SetRecNo(3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("key1"))->AsString(), QStringLiteral("BBB"));
    q->Last();
    // Unlike stepping onto the last record with Next, Last sets Eof at once.
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->RecNo(), 5);

    // Column kinds as the table types give them.
    q->First();
    const TCampo* key1 = q->FieldByName(QStringLiteral("key1"));
    EXPECT_EQ(key1->DataType(), tdStringa);
    EXPECT_EQ(key1->Size(), 16);
    EXPECT_EQ(key1->FieldNo(), 1);
    // For decimal columns Size is the scale, not the total digits: 0 for key2, 3 for perc, 5 for
    // importo. The scale also goes with the kind: 0 and 3 give tdBCD here, 5 gives tdFMTBcd.
    EXPECT_EQ(q->FieldByName(QStringLiteral("key2"))->DataType(), tdBCD);
    EXPECT_EQ(q->FieldByName(QStringLiteral("key2"))->Size(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("importo"))->DataType(), tdFMTBcd);
    EXPECT_EQ(q->FieldByName(QStringLiteral("importo"))->Size(), 5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("perc"))->DataType(), tdBCD);
    EXPECT_EQ(q->FieldByName(QStringLiteral("perc"))->Size(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("nascita"))->DataType(), tdData);
    EXPECT_EQ(q->FieldByName(QStringLiteral("note"))->DataType(), tdMemo);

    // The text form uses a decimal comma and drops the trailing zeros of the five-place scale,
    // while Value gives the plain number.
    EXPECT_EQ(q->FieldByName(QStringLiteral("importo"))->AsString(), QStringLiteral("10,5"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("importo"))->Value(), QVariant(10.5));
    EXPECT_EQ(q->FieldByName(QStringLiteral("key2"))->AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("nascita"))->Value(), QVariant(QDate(1980, 1, 1)));
    EXPECT_EQ(q->FieldByName(QStringLiteral("nascita"))->AsString(), QStringLiteral("01/01/1980"));
    q->SetRecNo(3);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("nascita"))->IsNull());
    // A null reads as an empty text, so AsString alone cannot tell null from empty; IsNull can.
    EXPECT_EQ(q->FieldByName(QStringLiteral("nascita"))->AsString(), QString());
    // An unknown column gives a null pointer from FindField but an exception from FieldByName.
    EXPECT_EQ(q->FindField(QStringLiteral("nessuno")), nullptr);
    EXPECT_THROW(q->FieldByName(QStringLiteral("nessuno")), EUniError);
    ChiudiQuery(q);

    // With no rows, Bof and Eof are both true and RecNo is 0, yet the columns are still described
    // and their fields read as null.
    q = Apri(QStringLiteral("where key1 = \"ZZZ\""));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_TRUE(q->Eof());
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->RecNo(), 0);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("cognome"))->IsNull());
    ChiudiQuery(q);
}


// A working table dropped and made again under the same name, with other columns, is described
// as it now is, never as the session first read it; several columns of one length share a type.
TEST_P(TestLibDBDataSet, TabellaDiLavoroRifattaDescrittaDiNuovo) {
    using C = TUniDB::TCampoDef;
    const QString Nome = QStringLiteral("#lavoro");
    // Between the two versions nota goes from a memo in third place to a text of 30 in second
    // place, and codice shrinks from 9 to 4. A description kept from the first version would
    // therefore be wrong both by name and by position. In the first version codice and altro share
    // the length 9.
    const struct {
        TUniDB::TListaCampiDef Campi;
        int SizeCodice, SizeNota;
        TTipoDatoCampo TipoNota;
    } Versioni[] = {
        {{C{"key1", TUniDB::tcText, 16}, C{"codice", TUniDB::tcText, 9}, C{"nota", TUniDB::tcMemo},
          C{"altro", TUniDB::tcText, 9}},
         9, 0, tdMemo},
        {{C{"key1", TUniDB::tcText, 16}, C{"nota", TUniDB::tcText, 30}, C{"codice", TUniDB::tcText, 4}},
         4, 30, tdStringa},
    };
    for (const auto& v : Versioni) {
        // The drop must succeed on the first pass too, before this case has created the table.
        ASSERT_TRUE(UniDB->EliminaTabella(Nome));
        ASSERT_TRUE(UniDB->CreaTabellaTemp(Nome, v.Campi));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into ") + Nome + QStringLiteral(" (key1, codice) values (\"A\", \"B\")")));
        TUniQuery* q = EseguiQuery(QStringLiteral("select * from ") + Nome);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->FieldByName(QStringLiteral("key1"))->Size(), 16);
        EXPECT_EQ(q->FieldByName(QStringLiteral("codice"))->DataType(), tdStringa);
        EXPECT_EQ(q->FieldByName(QStringLiteral("codice"))->Size(), v.SizeCodice);
        EXPECT_EQ(q->FieldByName(QStringLiteral("nota"))->DataType(), v.TipoNota);
        // The memo version has no length to compare; its SizeNota of 0 is only a filler.
        if (v.TipoNota == tdStringa) {
            EXPECT_EQ(q->FieldByName(QStringLiteral("nota"))->Size(), v.SizeNota);
        }
        EXPECT_EQ(q->FieldByName(QStringLiteral("codice"))->AsString(), QStringLiteral("B"));
        ChiudiQuery(q);
    }
    EXPECT_TRUE(UniDB->EliminaTabella(Nome));
}
TEST_P(TestLibDBDataSet, ModificheDaQueryEDaTabella) {
    // Through a query (rows found by their values) and through a whole table (rows by row id).
    for (bool DaTabella : {false, true}) {
        SCOPED_TRACE(DaTabella ? "tabella" : "query");
        TDataSet* d = ApriDataSet(DaTabella, QStringLiteral("AAA"));
        ASSERT_NE(d, nullptr);
        // "aaa" finds AAA because the search ignores case, and the second key value picks rossini
        // rather than Rossi. The table pass needs this step, since all the rows are open there.
        ASSERT_TRUE(d->Locate(QStringList{QStringLiteral("key1"), QStringLiteral("key2")},
                              QVariantList{QStringLiteral("aaa"), 2}));
        d->Edit();
        // The text is read with a decimal comma and cut to the column's five places: 1234,567891
        // becomes 1234.56789.
        d->FieldByName(QStringLiteral("importo"))->SetValue(QStringLiteral("1234,567891"));
        d->FieldByName(QStringLiteral("nascita"))->SetAsString(QStringLiteral("05/03/2025"));
        d->FieldByName(QStringLiteral("note"))
            ->SetValue(DaTabella ? QStringLiteral("t") : QStringLiteral("q"));
        d->Post();
        // Decimals keep the scale of their column.
        EXPECT_DOUBLE_EQ(d->FieldByName(QStringLiteral("importo"))->AsFloat(), 1234.56789);
        EXPECT_EQ(d->FieldByName(QStringLiteral("nascita"))->AsString(), QStringLiteral("05/03/2025"));

        // A new row gets the column defaults it did not set.
        d->Append();
        d->FieldByName(QStringLiteral("key1"))
            ->SetValue(DaTabella ? QStringLiteral("T") : QStringLiteral("Q"));
        d->FieldByName(QStringLiteral("key2"))->SetValue(1);
        d->Post();
        EXPECT_EQ(d->FieldByName(QStringLiteral("cognome"))->AsString(), QString());
        // This is the check that proves the default arrived: the empty cognome above would read
        // the same if it were null.
        EXPECT_FALSE(d->FieldByName(QStringLiteral("importo"))->IsNull());
        EXPECT_EQ(d->FieldByName(QStringLiteral("importo"))->AsFloat(), 0.0);

        // Edit the new row at once, then delete another.
        d->Edit();
        d->FieldByName(QStringLiteral("cognome"))->SetValue(QStringLiteral("Nuovo"));
        d->Post();
        ASSERT_TRUE(d->Locate(QStringLiteral("cognome"),
                              DaTabella ? QStringLiteral("ROSSINI") : QStringLiteral("ROSSI")));
        d->Delete();
        ChiudiDataSet(d, DaTabella);
        // Once the dataset is closed, UniDB must count no elements left over from the pass.
        EXPECT_EQ(UniDB->NumeroElementi(), 0);
    }
    const auto r = Righe(QStringLiteral("key1, cognome, importo, nascita, note"));
    QStringList Visti;
    for (const auto& Riga : r)
        Visti << Riga[0].toString() + u'/' + Riga[1].toString();
    EXPECT_EQ(Visti, (QStringList{"BBB/Bianchi", "CCC/Verdi", "DDD/Neri", "Q/Nuovo", "T/Nuovo"}));
}

// A date a dataset writes is kept as the engine's ISO text of it, as Qt writes it, from the first
// year to the last: the engine compares and sorts those texts.
TEST_P(TestLibDBDataSet, DateScritteComeTestoIso) {
    // Years below 1000 show whether the text is padded to four digits. "0999-12-31" sorts before
    // "1000-01-01", whereas an unpadded "999-12-31" would sort after it.
    const QDate Date[] = {QDate(1, 1, 1),    QDate(999, 12, 31), QDate(1000, 1, 1),
                          QDate(1980, 1, 1), QDate(2024, 2, 29), QDate(9999, 12, 31)};
    TDataSet* d = ApriDataSet(true, {});
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < int(std::size(Date)); ++i) {
        d->Append();
        d->FieldByName(QStringLiteral("key1"))->SetValue(QStringLiteral("DATE"));
        // Numbering key2 from 1 keeps the rows in the order of the array, so the read below can
        // compare them by index.
        d->FieldByName(QStringLiteral("key2"))->SetValue(i + 1);
        d->FieldByName(QStringLiteral("nascita"))->SetValue(Date[i]);
        d->Post();
    }
    ChiudiDataSet(d, true);
    auto c = NuovaConnessione();
    const auto r =
        c->Apri({QStringLiteral("select 'x' || nascita, nascita from quadro where key1 = ? order by key2"),
                 {QStringLiteral("DATE")}})
            .Righe;
    ASSERT_EQ(r.size(), qsizetype(std::size(Date)));
    for (int i = 0; i < int(std::size(Date)); ++i) {
        EXPECT_EQ(r[i][0].toString(), u'x' + Date[i].toString(Qt::ISODate)) << i;
        EXPECT_EQ(r[i][1].toDate(), Date[i]) << i;
    }
}

// A row another workstation changed since it was read is neither overwritten nor deleted, whether
// a query or a whole table read it (the engine's row id may outlive the change).
TEST_P(TestLibDBDataSet, RigaCambiataDaAltriNonVieneSovrascritta) {
    auto Altra = NuovaConnessione();
    for (const bool DaTabella : {false, true})
        for (const bool Cancella : {false, true}) {
            SCOPED_TRACE(std::string(DaTabella ? "tabella" : "query") + (Cancella ? ", delete" : ", post"));
            TDataSet* d = ApriDataSet(DaTabella, QStringLiteral("BBB"));
            ASSERT_NE(d, nullptr);
            // The row must be read before the other connection's update, otherwise the dataset
            // would hold the new values and there would be no conflict.
            ASSERT_TRUE(d->Locate(QStringLiteral("key1"), QStringLiteral("BBB")));
            // The update touches importo while the dataset edits cognome, so comparing just the
            // edited column would miss it. Adding 1 makes a real change on each of the four
            // passes: 0.1, 1.1, 2.1 and so on.
            Esegui(*Altra, QStringLiteral("update quadro set importo = importo + 1 where key1 = 'BBB'"));
            if (Cancella) {
                EXPECT_THROW(d->Delete(), EUniError);
            } else {
                d->Edit();
                d->FieldByName(QStringLiteral("cognome"))->SetValue(QStringLiteral("Mio"));
                EXPECT_THROW(d->Post(), EUniError);
                // A refused Post keeps the dataset in edit state with the change pending, so
                // Cancel has to drop it before closing.
                EXPECT_EQ(d->State(), dsModifica);
                d->Cancel();
            }
            ChiudiDataSet(d, DaTabella);
            // Finding Bianchi at the third place shows both that "Mio" was not written and that
            // the row was not deleted.
            EXPECT_EQ(Righe(QStringLiteral("cognome"))[2][0].toString(), QStringLiteral("Bianchi"));
        }
}

// A value the engine would store as it already holds costs no statement: a null text over a
// null column (what a mask writes for an empty field). A real change is
// still written, checked against the row as read; without read-back the row keeps what was
// written.
TEST_P(TestLibDBDataSet, UnNulloScrittoSuUnNulloNonMandaIstruzioni) {
    // The starting rows have no null cognome, so one is made here for the null-over-null write.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update quadro set cognome = null where key1 = \"BBB\"")));
    for (const bool Rilegge : {true, false}) {
        SCOPED_TRACE(Rilegge ? "rilegge" : "non rilegge");
        TUniTable* t = LockTabella(QStringLiteral("quadro"));
        ASSERT_NE(t, nullptr);
        t->SetRileggiScritte(Rilegge);
        ASSERT_TRUE(t->Locate(QStringLiteral("key1"), QStringLiteral("BBB")));
        {
            // The inner block ends this log before the next one is created, so the second counts
            // just the statements of the real change.
            TRegistroSQL registro;
            t->Edit();
            // The value is a QVariant holding a null QString, not an empty QVariant, and it must
            // still count as equal to the null in the column.
            t->FieldByName(QStringLiteral("cognome"))->SetValue(QVariant(QString()));
            t->Post();
            EXPECT_TRUE(registro.Testi.isEmpty()) << registro.Testi.join(u'\n').toStdString();
        }
        TRegistroSQL registro;
        t->Edit();
        t->FieldByName(QStringLiteral("note"))->SetValue(QStringLiteral("scritta"));
        t->Post();
        EXPECT_EQ(registro.Scritture().size(), 1);
        // With read-back on, the update is followed by one more statement that reads the row
        // again; with it off, the update is alone.
        EXPECT_EQ(registro.Testi.size(), Rilegge ? 2 : 1) << registro.Testi.join(u'\n').toStdString();
        EXPECT_EQ(t->FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("scritta"));
        UnlockTabella(t);
        const auto r = Righe(QStringLiteral("cognome, note"));
        EXPECT_TRUE(r[2][0].isNull());
        EXPECT_EQ(r[2][1].toString(), QStringLiteral("scritta"));
        // Empties note again for the second pass: writing "scritta" over "scritta" would be no
        // change and would send no statement.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update quadro set note = \"\"")));
    }
}

TEST_P(TestLibDBDataSet, NavigareSalvaLaRigaInModifica) {
    TUniTable* t = LockTabella(QStringLiteral("quadro"));
    ASSERT_NE(t, nullptr);
    t->First();
    t->Edit();
    t->FieldByName(QStringLiteral("perc"))->SetValue(12.3456);
    // Next is called with the edit still pending and no Post: moving away must write the row by
    // itself. The value then takes the column's three places, 12.3456 becoming 12.346.
    t->Next();
    EXPECT_EQ(t->State(), dsNavigazione);
    UnlockTabella(t);
    EXPECT_DOUBLE_EQ(Righe(QStringLiteral("perc"))[0][0].toDouble(), 12.346);
}

TEST_P(TestLibDBDataSet, LocateIgnoraMaiuscole) {
    TUniQuery* q = Apri();
    ASSERT_NE(q, nullptr);
    q->SetRecNo(4);
    EXPECT_FALSE(q->Locate(QStringLiteral("cognome"), QStringLiteral("nessuno")));
    // A search that fails leaves the current record where it was.
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_TRUE(q->Locate(QStringLiteral("cognome"), QStringLiteral("ROSSINI")));
    EXPECT_EQ(q->RecNo(), 2);
    // With the third argument false, case counts and "ROSSINI" no longer finds rossini.
    EXPECT_FALSE(q->Locate(QStringList{QStringLiteral("cognome")}, {QStringLiteral("ROSSINI")}, false));
    // The fourth argument allows a match on the beginning of the text. The current record,
    // rossini, matches "ross" too, but the result is record 1, so the search starts from the first
    // row and not from the current one.
    EXPECT_TRUE(q->Locate(QStringList{QStringLiteral("cognome")}, {QStringLiteral("ross")}, true, true));
    EXPECT_EQ(q->RecNo(), 1);
    // The searched text is converted to the column's type before comparing: day/month/year for a
    // date, and a decimal comma for the number below.
    EXPECT_TRUE(q->Locate(QStringLiteral("nascita"), QStringLiteral("29/02/2000")));
    EXPECT_EQ(q->FieldByName(QStringLiteral("key1"))->AsString(), QStringLiteral("CCC"));
    EXPECT_TRUE(q->Locate(QStringLiteral("importo"), QStringLiteral("0,1")));
    EXPECT_EQ(q->FieldByName(QStringLiteral("key1"))->AsString(), QStringLiteral("BBB"));
    ChiudiQuery(q);
}

TEST_P(TestLibDBDataSet, FiltroLatoClient) {
    TUniQuery* q = Apri();
    ASSERT_NE(q, nullptr);
    // Righe is the number of rows the filter should keep. For example "importo > 2" with a date
    // present keeps Rossi (10.5) and Verdi (300): rossini is exactly 2, and Bianchi and Neri have
    // no date. In the last case the parentheses matter, since Verdi belongs to CCC and only
    // rossini is left.
    struct TCaso {
        const char* Filtro;
        bool IgnoraMaiuscole;
        int Righe;
    } Casi[] = {
        {"cognome like 'ross%'", true, 2},
        {"cognome like 'ross%'", false, 1},
        {"key1 = 'aaa'", true, 2},
        {"importo > 2 and not (nascita is null)", false, 2},
        {"nascita is null or [key1] = 'CCC'", false, 3},
        {"perc <> 0", false, 2},
        {"key1 = 'AAA' and (key2 = 2 or cognome = 'Verdi')", false, 1},
    };
    for (const auto& c : Casi) {
        // From the second pass on the filter is already active, so changing its text or its case
        // rule must take effect on an active filter as well.
        q->SetFiltroIgnoraMaiuscole(c.IgnoraMaiuscole);
        q->SetFilter(QString::fromUtf8(c.Filtro));
        q->SetFiltered(true);
        EXPECT_EQ(q->RecordCount(), c.Righe) << c.Filtro;
    }
    q->SetFiltered(false);
    EXPECT_EQ(q->RecordCount(), 5);
    q->SetFilter(QStringLiteral("campo_inesistente = 1"));
    // While the filter is off, SetFilter accepts the text and the error comes when it is switched
    // on. The dataset must then stay unfiltered with its five rows. The same holds for the
    // unclosed quote below.
    EXPECT_THROW(q->SetFiltered(true), EUniError);
    EXPECT_FALSE(q->Filtered());
    EXPECT_EQ(q->RecordCount(), 5);
    q->SetFilter(QStringLiteral("cognome = 'x"));
    EXPECT_THROW(q->SetFiltered(true), EUniError);
    EXPECT_EQ(q->RecordCount(), 5);
    ChiudiQuery(q);
}

// Rows changed, removed and added among the rows read: each read sees the row as it now stands,
// a value of the current record read in place stays what it was while other rows are read, the
// filter and the search see the changes, and a refresh reads the table again.
TEST_P(TestLibDBDataSet, RigheCambiateTraLeRigheLette) {
    for (bool DaTabella : {false, true}) {
        SCOPED_TRACE(DaTabella ? "tabella" : "query");
        // One of the two holders is null on each pass, and d only borrows the other's pointer. The
        // case has no closing call of its own, so d must not be used beyond their scope.
        TTabellaAperta t(DaTabella ? LockTabella(QStringLiteral("quadro")) : nullptr);
        TQueryAperta q(DaTabella ? nullptr : Apri());
        TDataSet* d = DaTabella ? static_cast<TDataSet*>(t.get()) : q.get();
        ASSERT_NE(d, nullptr);
        const int Cognome = d->FieldByName(QStringLiteral("cognome"))->Indice();
        // The rows in the dataset's order (a table's is the engine's): compared sorted.
        auto Cognomi = [&] {
            QStringList r;
            // ValoreRiga counts rows from 1 up to RecordCount, so under a filter just the visible
            // rows are collected. It does not move the current record.
            for (int i = 1; i <= d->RecordCount(); ++i)
                r << d->ValoreRiga(i, Cognome).toString();
            r.sort();
            return r;
        };
        auto Imposta = [&](const char* Campo, const QVariant& Valore) {
            d->FieldByName(QLatin1String(Campo))->SetValue(Valore);
        };
        ASSERT_TRUE(d->Locate(QStringLiteral("cognome"), QStringLiteral("Bianchi")));
        d->Edit();
        Imposta("cognome", QStringLiteral("Bianco"));
        d->Post();
        ASSERT_TRUE(d->Locate(QStringLiteral("cognome"), QStringLiteral("rossini")));
        d->Delete();
        // Two rows are added and the first of them is then deleted, so a removal falls among the
        // added rows as well as among those read from the database.
        for (const char* Nuovo : {"Gialli", "Viola"}) {
            d->Append();
            Imposta("key1", QStringLiteral("EEE"));
            Imposta("key2", Nuovo[0] == 'G' ? 1 : 2);
            Imposta("cognome", QLatin1String(Nuovo));
            d->Post();
        }
        ASSERT_TRUE(d->Locate(QStringLiteral("cognome"), QStringLiteral("Gialli")));
        d->Delete();
        EXPECT_EQ(Cognomi(), (QStringList{"Bianco", "Neri", "Rossi", "Verdi", "Viola"}));

        // A value of the current record read in place stays as it is while other rows are read.
        ASSERT_TRUE(d->Locate(QStringLiteral("cognome"), QStringLiteral("Verdi")));
        // This is a reference, not a copy. The next line reads the same column of the other rows,
        // which would change it if they shared one buffer.
        const QVariant& InPosto = d->FieldByName(QStringLiteral("cognome"))->Valore();
        EXPECT_EQ(Cognomi().size(), 5);
        EXPECT_EQ(InPosto.toString(), QStringLiteral("Verdi"));

        d->SetFilter(QStringLiteral("cognome like 'B%' or cognome = 'Viola'"));
        d->SetFiltered(true);
        EXPECT_EQ(Cognomi(), (QStringList{"Bianco", "Viola"}));
        d->SetFiltered(false);
        EXPECT_FALSE(d->Locate(QStringLiteral("cognome"), QStringLiteral("Gialli")));
        // A row added then changed, and a row changed twice, are written as they now stand.
        ASSERT_TRUE(d->Locate(QStringLiteral("cognome"), QStringLiteral("viola")));
        d->Edit();
        Imposta("importo", 7);
        d->Post();
        ASSERT_TRUE(d->Locate(QStringLiteral("cognome"), QStringLiteral("Bianco")));
        d->Edit();
        // This row was already posted once as Bianco, so the check against the row as read has to
        // use the values of that first Post; with the original ones the write would be refused.
        Imposta("cognome", QStringLiteral("Bianchi"));
        d->Post();

        d->Refresh();
        EXPECT_EQ(d->RecordCount(), 5);
        QStringList Scritte;
        for (const QVector<QVariant>& r : Righe(QStringLiteral("key1, cognome, importo")))
            Scritte << r[0].toString() + u' ' + r[1].toString() + u' ' + QString::number(r[2].toDouble());
        EXPECT_EQ(Scritte, (QStringList{"AAA Rossi 10.5", "BBB Bianchi 0.1", "CCC Verdi 300", "DDD Neri -4.75",
                                        "EEE Viola 7"}));
        // The table as it was, for the other kind of dataset.
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from quadro where key1 = \"EEE\"")));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into quadro (key1, key2, cognome, importo, perc, nascita) "
                                             "values (\"AAA\", 2, \"rossini\", 2, 0, \"1990/12/31\")")));
    }
}

TEST_P(TestLibDBDataSet, TabellaInMemoria) {
    TVirtualTable v;
    // For valore the third value is the scale, so 1.234 is kept as 1.23, as checked further down.
    // The table is active and empty as soon as its columns are made.
    v.CreaColonne({{QStringLiteral("codice"), tdStringa, 5, 0}, {QStringLiteral("valore"), tdBCD, 2, 6}});
    EXPECT_TRUE(v.Active());
    EXPECT_TRUE(v.IsEmpty());
    for (const auto& [Codice, Valore] : {std::pair{"A", 1.234}, std::pair{"b", 2.0}, std::pair{"C", 3.5}}) {
        v.Append();
        v.FieldByName(QStringLiteral("codice"))->SetValue(QString::fromUtf8(Codice));
        v.FieldByName(QStringLiteral("valore"))->SetValue(Valore);
        v.Post();
    }
    EXPECT_EQ(v.RecordCount(), 3);
    EXPECT_TRUE(v.Locate(QStringLiteral("codice"), QStringLiteral("B")));
    v.Edit();
    v.FieldByName(QStringLiteral("valore"))->SetValue(QStringLiteral("7,5"));
    v.Post();
    v.SetFilter(QStringLiteral("valore > 3"));
    v.SetFiltered(true);
    // The rows now hold 1.23, 7.5 and 3.5, so two of them are above 3.
    EXPECT_EQ(v.RecordCount(), 2);
    v.SetFiltered(false);
    v.First();
    EXPECT_DOUBLE_EQ(v.FieldByName(QStringLiteral("valore"))->AsFloat(), 1.23);
    v.Delete();
    EXPECT_EQ(v.RecordCount(), 2);
    // After a delete the following row becomes current: removing "A" lands on "b".
    EXPECT_EQ(v.FieldByName(QStringLiteral("codice"))->AsString(), QStringLiteral("b"));
    EXPECT_THROW(v.FieldByName(QStringLiteral("valore"))->SetValue(1), EUniError); // not editing
}

TEST_P(TestLibDBDataSet, FinestraDiAttesaDelBlocco) {
    auto Altra = NuovaConnessione();
    Altra->StartTransaction();
    // The update is left uncommitted, so the other connection keeps its lock on DDD and the
    // statement below has to wait for it.
    Esegui(*Altra, QStringLiteral("update quadro set cognome = 'Altro' where key1 = 'DDD'"));
    // The lock time-out's length is not what this case checks.
    UniDB->Connessione()->ImpostaTimeoutLock(50);

    QString TestoRighe;
    QList<int> Conteggi;
    // The window's ticks: the other workstation commits once the first retry has met its lock.
    RisponditoreTest().AccodaAttesa<TTentativiTimeoutLock>([&](TTentativiTimeoutLock& t) {
        TestoRighe = t.Didascalia;
        // The limit of ten attempts makes the case fail instead of hanging if the lock is never
        // released.
        for (int i = 0; i < 10 && !t.Esito(); ++i) {
            t.EseguiTentativo();
            Conteggi << t.Count();
            if (i == 0)
                Altra->Commit();
        }
    });
    EXPECT_TRUE(EseguiSQL(QStringLiteral("update quadro set importo = 1 where key1 = \"DDD\"")));
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), QStringList{QStringLiteral("TAttesaLockForm")});
    EXPECT_TRUE(TestoRighe.startsWith(
        QStringLiteral("Timeout della richiesta di blocco: Transazione in corso da un'altra applicazione\n"
                       "Numero transazioni in corso: 0")));
    // The first attempt runs before the commit and must fail, so at least two are needed. The
    // exact number depends on when the lock is seen to be free.
    ASSERT_GE(Conteggi.size(), 2);
    EXPECT_EQ(Conteggi[0], 1);
    EXPECT_EQ(Conteggi[1], 2);
    EXPECT_EQ(UltimoNumeroTentativiLock(), Conteggi.size());
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
    // The other workstation's name survives because the retried statement sets just importo.
    EXPECT_EQ(Righe(QStringLiteral("cognome, importo")).last()[0].toString(), QStringLiteral("Altro"));
}

TEST_P(TestLibDBDataSet, InterrompiOperazione) {
    auto Altra = NuovaConnessione();
    Altra->StartTransaction();
    Esegui(*Altra, QStringLiteral("update quadro set cognome = 'Altro' where key1 = 'DDD'"));
    UniDB->Connessione()->ImpostaTimeoutLock(50);
    RisponditoreTest().AccodaAttesa<TTentativiTimeoutLock>([&](TTentativiTimeoutLock& t) {
        t.EseguiTentativo();
        EXPECT_FALSE(t.Interrompi(TTentativi::RisultatoAnnullato)); // closing the window is not giving up
        EXPECT_TRUE(t.Interrompi(TTentativi::RisultatoAbort));
    });
    // The lock is never released during the wait, so only the abort can end it. The statement then
    // reports failure and one dialog tells the user of the interruption.
    EXPECT_FALSE(EseguiSQL(QStringLiteral("update quadro set importo = 1 where key1 = \"DDD\"")));
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QStringLiteral("interrotta")));
    Altra->Rollback();
    EXPECT_EQ(Righe(QStringLiteral("importo")).last()[0].toDouble(), -4.75);
}

// TEST_P cases run only once they are instantiated, which happens here. The case below uses plain
// TEST, and GoogleTest does not allow both kinds under one suite name, hence its separate suite.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBDataSet);

// An escaped "%" or "_" matches itself; a row found by its bookmark after the filter changes, and
// read in place without moving.
TEST(TestLibDBDataSetInMemoria, FiltroConEscapeESegnalibro) {
    TVirtualTable v;
    v.CreaColonne({{QStringLiteral("codice"), tdStringa, 10, 0}});
    for (const char* c : {"10%", "100", "a_b", "axb", "O'NEIL", "a\\b"}) {
        v.Append();
        v.Fields(0)->SetValue(QString::fromUtf8(c));
        v.Post();
    }
    // The C++ literals double each backslash, so '10\\%' reaches the filter as 10\% and matches
    // just "10%". Without an escape, "_" stands for one character, and 'a_b' keeps a_b, axb and
    // a\b. A doubled quote inside the text stands for one quote.
    struct TCaso {
        const char* Filtro;
        int Righe;
    } Casi[] = {
        {"codice like '10%'", 2},
        {"codice like '10\\%' escape '\\'", 1},
        {"codice like 'a_b'", 3},
        {"codice like 'a\\_b' escape '\\'", 1},
        {"codice like 'a\\\\b' escape '\\'", 1},
        {"codice like 'O''N%'", 1},
        {"codice like 'a!_%' escape '!'", 1},
    };
    for (const TCaso& c : Casi) {
        v.SetFilter(QString::fromUtf8(c.Filtro));
        v.SetFiltered(true);
        EXPECT_EQ(v.RecordCount(), c.Righe) << c.Filtro;
    }
    // The filter is still active from the loop, so the bad two-character escape is refused by
    // SetFilter itself, and the filter ends up switched off.
    EXPECT_THROW(v.SetFilter(QStringLiteral("codice like 'a' escape 'xy'")), EUniError);
    EXPECT_FALSE(v.Filtered());

    v.SetFilter(QStringLiteral("codice like 'a%'"));
    v.SetFiltered(true);
    v.Last();
    // The filter shows a_b, axb and a\b, and the bookmark is taken on the third. It has to follow
    // the row and not the position, because without the filter the same row is the sixth.
    const int segnalibro = v.Segnalibro();
    EXPECT_EQ(v.ValoreRiga(1, 0).toString(), QStringLiteral("a_b"));
    EXPECT_EQ(v.RecNo(), 3);
    v.SetFiltered(false);
    EXPECT_TRUE(v.VaiASegnalibro(segnalibro));
    EXPECT_EQ(v.Fields(0)->AsString(), QStringLiteral("a\\b"));
    v.SetFilter(QStringLiteral("codice = '100'"));
    v.SetFiltered(true);
    // A bookmark to a row the filter hides is refused, and the current record stays on the one
    // visible row.
    EXPECT_FALSE(v.VaiASegnalibro(segnalibro));
    EXPECT_EQ(v.Fields(0)->AsString(), QStringLiteral("100"));
    // Only one row passes the filter, so asking for row 2 gives an invalid QVariant instead of an
    // exception.
    EXPECT_FALSE(v.ValoreRiga(2, 0).isValid());
}
