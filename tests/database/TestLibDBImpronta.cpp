// The same rows written and read through the session give the same text on both engines, and the
// same text from one version of the session to the next: its fingerprint is fixed here. Values
// that tempt a statement's text (apostrophes, double quotes, ";" and "--" inside literals,
// exponent numbers, dates, decimals at their scale, nulls) go in through EseguiSQL and the
// dataset, and come back through GetValoreCampo, field texts, Locate and both filters.

#include "database/dialetti/LibDBDialetto.h"
#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace {

// Half of these rows are inserted outside the transaction and half inside, so the number should
// stay even. Later steps look for rows 0, 6 and 11 by their contents, and the fixed fingerprint
// depends on the count.
constexpr int NumeroRighe = 120;

// Row i takes entry i % 9 with its number appended as testo, and entry (i + 4) % 9 as note. Row 11
// thus has the text detto "il Moro"11. Adding, removing or reordering entries changes nearly every
// row and so the fingerprint.
const QString Testi[] = {
    QStringLiteral("D'Amico"),         QStringLiteral("O''Brien"),     QStringLiteral("detto \"il Moro\""),
    QStringLiteral("a;b -- c /* d */"), QStringLiteral("Nicolò Süß"),  QStringLiteral("?"),
    QStringLiteral("x'); drop table impronta"), QStringLiteral(""),      QStringLiteral("[quadra]"),
};

// A number as the program may write it into its text: plain, signed, with decimals or an exponent.
QString Numero(int i) {
    // The row number picks the form: 5 gives "6.25", 6 gives "-6.5", 7 gives "7e2", which is 700,
    // 8 gives "85E-3", which is 0.085, and 9 gives "9".
    switch (i % 5) {
    case 0:
        return QString::number(i * 1.25, 'f', 2);
    case 1:
        return QStringLiteral("-") + QString::number(i) + QStringLiteral(".5");
    case 2:
        return QString::number(i) + QStringLiteral("e2");
    case 3:
        return QString::number(i) + QStringLiteral("5E-3");
    default:
        return QString::number(i);
    }
}

QString Insert(int i) {
    // Every seventh row has no date. The day stops at 28, so each month gets a valid one: row 11
    // gives 1961/12/12.
    const QString Data = i % 7 == 0 ? QStringLiteral("null")
                                     : Letterale(QStringLiteral("%1/%2/%3")
                                                     .arg(1950 + i % 60)
                                                     .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
    // All seven values go through a single arg call, which replaces the markers in one pass;
    // chained calls would search the values already inserted for further markers.
    return QStringLiteral("insert into impronta (key1, n, testo, importo, perc, nascita, note) values (%1, %2, "
                          "%3, %4, %5, %6, %7)")
        .arg(Letterale(QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'))), QString::number(i % 9),
             Letterale(Testi[i % std::size(Testi)] + QString::number(i)), Numero(i),
             QString::number((i % 40) * 0.125, 'f', 3), Data,
             i % 3 == 0 ? QStringLiteral("null") : Letterale(Testi[(i + 4) % std::size(Testi)]));
}

// Every row of the query as the readers give it.
QStringList Lettura(const QString& SQL) {
    QStringList r;
    TQueryAperta q(EseguiQuery(SQL));
    // An unreadable query becomes a line of the result, so the fingerprint check fails and its
    // message shows which query it was.
    if (!q)
        return {QStringLiteral("(illeggibile) ") + SQL};
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList Riga;
        for (int i = 0; i < q->FieldCount(); ++i) {
            const QString& Nome = q->Fields(i)->FieldName();
            // Each value is written in three readings: the field's own text, GetValoreCampo asked
            // for a string with "<vuoto>" as its default, and GetValoreCampo without a type. A
            // change in how just one of them treats nulls or decimals therefore changes the text.
            Riga << Nome + u'=' + q->Fields(i)->AsString() + u'/' +
                        GetValoreCampo(q, Nome, QStringLiteral("<vuoto>"), true, varString).toString() +
                        u'/' + GetValoreCampo(q, Nome, QVariant(), true).toString();
        }
        r << Riga.join(u'|');
    }
    return r;
}

// SHA-1 serves here only as a short checksum of the joined lines, so the order of the lines counts
// as much as their content.
QString Impronta(const QStringList& Righe) {
    return QString::fromLatin1(
        QCryptographicHash::hash(Righe.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

class TestLibDBImpronta : public DatabaseTest {
protected:
    void Prepara() override {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table impronta (key1 varchar(16), n decimal(6,0) default 0, "
                                             "testo varchar(60) default \"\", importo decimal(15,5) default 0, "
                                             "perc decimal(6,3), nascita date, note text)")));
    }
};

TEST_P(TestLibDBImpronta, StesseRigheStessoTesto) {
    // Collects the outcome of every later step, in order; the fingerprint at the end covers all of
    // it.
    QStringList Risultato;
    // Half the rows one by one, half inside a transaction where a failing statement undoes only
    // itself.
    for (int i = 0; i < NumeroRighe / 2; ++i)
        ASSERT_TRUE(EseguiSQL(Insert(i))) << Insert(i).toStdString();
    UniDB->Connessione()->StartTransaction();
    for (int i = NumeroRighe / 2; i < NumeroRighe; ++i) {
        ASSERT_TRUE(EseguiSQL(Insert(i))) << Insert(i).toStdString();
        // Rows 60, 80 and 100 are each followed by an insert into a column that doesn't exist.
        // PostgreSQL refuses further statements in a transaction after an error unless it returns
        // to a savepoint, so the next insert succeeding shows that the session recovered.
        if (i % 20 == 0) {
            EXPECT_FALSE(EseguiSQL(QStringLiteral("insert into impronta (key1, nessuna) values (\"Z\", 1)"),
                                   {}, {}, false));
        }
    }
    UniDB->Connessione()->Commit();
    int Righe = 0;
    // The session's own entry, which takes text whose literals are already between apostrophes.
    ASSERT_TRUE(UniDB->EseguiSQL(PreparaTestoSQL(QStringLiteral("update impronta set importo = importo * 2, note = "
                                                                "\"it's \"\"x\"\"\" where n = 3 and importo >= -1.5e1")),
                                 Righe, {}, true));
    // Rows 3, 12, 21 and so on up to 111 have n = 3. The limit -1.5e1 is -15, which leaves out
    // -21.5, -66.5 and -111.5, so 10 of the 13 rows are changed.
    Risultato << QStringLiteral("update %1").arg(Righe);
    ASSERT_TRUE(UniDB->EseguiSQL(QStringLiteral("delete from impronta where nascita < '1955/01/01' and n <> 0"),
                                 Righe, {}, true));
    // The delete removes rows 1 to 4, 60 to 62 and 64, eight in all. Row 0 stays, as its date is
    // null and its n is 0, and the Locate below depends on that.
    Risultato << QStringLiteral("delete %1").arg(Righe);

    // Changes through a whole table and through a query.
    {
        TTabellaAperta t(LockTabella(QStringLiteral("impronta")));
        ASSERT_TRUE(t);
        // Finds row 0, stored as "D'Amico0", since the search ignores case.
        ASSERT_TRUE(t->Locate(QStringList{QStringLiteral("testo")}, QVariantList{QStringLiteral("d'amico0")}));
        t->Edit();
        // Texts given to a field use the program's Italian form, with a decimal comma and the day
        // first, unlike the point and year-first dates in the SQL statements.
        t->FieldByName(QStringLiteral("importo"))->SetAsString(QStringLiteral("1234,56789"));
        t->FieldByName(QStringLiteral("nascita"))->SetAsString(QStringLiteral("29/02/2000"));
        t->Post();
        t->Append();
        t->FieldByName(QStringLiteral("key1"))->SetAsString(QStringLiteral("K9999"));
        t->FieldByName(QStringLiteral("testo"))->SetAsString(QStringLiteral("nuova \"riga\" ' ;"));
        t->FieldByName(QStringLiteral("perc"))->SetValue(12.5);
        t->Post();
    }
    {
        TQueryAperta q(EseguiQuery(QStringLiteral("select * from impronta where key1 = \"K0011\"")));
        ASSERT_TRUE(q);
        ASSERT_EQ(q->RecordCount(), 1);
        q->Edit();
        q->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("cambiata 'qui'"));
        q->Post();
    }

    Risultato << Lettura(QStringLiteral("select * from impronta order by key1"));
    Risultato << Lettura(QStringLiteral("select key1, importo from impronta where importo > 2.5e2 and perc <= "
                                        "3.5 or testo = \"O''Brien1\" order by key1"));
    // The aggregates are given names because Lettura writes the column name into its text, and the
    // two engines name an unaliased count(*) differently.
    Risultato << Lettura(QStringLiteral("select count(*) as c, sum(n) as s from impronta where nascita "
                                        "between \"1960/01/01\" and \"1990/12/31\""));

    // Search and both filters on one dataset.
    TQueryAperta q(EseguiQuery(QStringLiteral("select * from impronta order by key1")));
    ASSERT_TRUE(q);
    // The searches cover different case, two fields at once, a date, a number with a decimal comma
    // and a value that no row has. Only row 0, edited above, can match 29/02/2000, since the
    // generated days stop at 28.
    for (const auto& [Campi, Valori] : std::initializer_list<std::pair<QStringList, QVariantList>>{
             {{QStringLiteral("testo")}, {QStringLiteral("DETTO \"IL MORO\"11")}},
             {{QStringLiteral("n"), QStringLiteral("testo")}, {6, QStringLiteral("x'); drop table impronta6")}},
             {{QStringLiteral("nascita")}, {QStringLiteral("29/02/2000")}},
             {{QStringLiteral("importo")}, {QStringLiteral("-6,5")}},
             {{QStringLiteral("testo")}, {QStringLiteral("nessuno")}},
         }) {
        const bool Trovata = q->Locate(Campi, Valori);
        // A failed search writes 0 instead of RecNo, so the text doesn't depend on where the
        // dataset is left after a miss.
        Risultato << QStringLiteral("locate %1 %2").arg(Trovata).arg(Trovata ? q->RecNo() : 0);
    }
    for (const char* Filtro : {"testo like 'D''%'", "importo >= 100 and not (nascita is null)",
                               "note = 'a;b -- c /* d */' or perc < 0.5", "[testo] like '%\"%'"}) {
        q->SetFilter(QString::fromUtf8(Filtro));
        q->SetFiltered(true);
        QStringList Chiavi;
        for (q->First(); !q->Eof(); q->Next())
            Chiavi << q->FieldByName(QStringLiteral("key1"))->AsString();
        Risultato << QString::fromUtf8(Filtro) + QStringLiteral(": ") + Chiavi.join(u',');
    }
    // The dataset's own filter is switched off first, so that the count below reflects the
    // FilterSQL condition alone.
    q->SetFiltered(false);
    ASSERT_TRUE(UniDB->FilterSQL(q, QStringLiteral("testo like '%''%' and n >= 2")));
    q->Refresh();
    Risultato << QStringLiteral("filtro SQL %1").arg(q->RecordCount());

    // The checksum can't tell which line differs, so a failure prints the whole text. When a
    // change of output is intended, compare that text with the earlier one before replacing the
    // value.
    EXPECT_EQ(Impronta(Risultato), QStringLiteral("9e9c1eba096144cb98ba462e5d0e737291f4e2f0")) << Risultato.join(u'\n').toStdString();
    // Not even the three refused inserts may leave a dialog behind.
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

// The session reads rows through the engine's own library: columns and values come out as
// Qt's driver and the dialect's reading rules make them, for every kind of column and for nulls.
TEST_P(TestLibDBImpronta, LetturaComeIlDriverDiQt) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table tipi (a varchar(10), b text, c integer, d decimal(15,5), "
                                         "e float, f date, g datetime, h boolean, i decimal(6,0))")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into tipi values (\"x'y\", \"testo lungo\", -7, 1234.56789, "
                                         "2.5e-3, \"2024/02/29\", \"2025-03-05 12:34:56.789\", true, 42)")));
    // Sets only c, so every other column is also read as a null.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into tipi (c) values (8)")));
    QSqlDatabase Db = UniDB->Connessione()->Db();
    if (IsPostgreSQL()) {
        // Columns the program does not create, which the engine's library reads as Qt's driver does.
        QSqlQuery Extra(Db);
        ASSERT_TRUE(Extra.exec(QStringLiteral("alter table tipi add column bb bytea, add column tt time, "
                                              "add column tz timestamptz, add column o oid, add column rp regproc, "
                                              "add column x xid, add column ci cid, add column ttz timetz")));
        // Only the row with c = -7 is filled, which leaves the added columns null in the other
        // row.
        ASSERT_TRUE(Extra.exec(QStringLiteral("update tipi set bb = '\\x00ff27'::bytea, tt = '10:11:12', "
                                              "tz = '2025-01-02 03:04:05+01', o = 12, rp = 'now', x = '5', ci = '1', "
                                              "ttz = '10:11:12+02' where c = -7")));
    }
    const QString Select = QStringLiteral("select * from tipi order by c");
    TQueryAperta Sessione(EseguiQuery(Select));
    ASSERT_TRUE(Sessione);
    QSqlQuery Qt(Db);
    // Set before exec, as the policy applies to queries run afterwards. It makes the driver return
    // decimals as doubles instead of text.
    Qt.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    ASSERT_TRUE(Qt.exec(Select));
    const TDialettoDB& Dialetto = *UniDB->Dialetto();
    const QList<TDefCampo> Colonne = UniDB->Dialetto()->DescriviColonne(Db, Qt);
    // An ASSERT, because the loops below index the session's fields up to this size.
    ASSERT_EQ(Sessione->FieldCount(), Colonne.size());
    for (int i = 0; i < Colonne.size(); ++i) {
        const TDefCampo& d = Sessione->Fields(i)->Definizione();
        EXPECT_EQ(d.Nome, Colonne[i].Nome);
        EXPECT_EQ(d.Tipo, Colonne[i].Tipo) << d.Nome.toStdString();
        EXPECT_EQ(d.Size, Colonne[i].Size) << d.Nome.toStdString();
        EXPECT_EQ(d.Precisione, Colonne[i].Precisione) << d.Nome.toStdString();
    }
    int Righe = 0;
    // Both readers advance together and their rows are paired by position, which holds because
    // both run the same text ordered by c, whose values differ.
    for (Sessione->First(); Qt.next(); Sessione->Next(), ++Righe) {
        ASSERT_FALSE(Sessione->Eof());
        for (int i = 0; i < Colonne.size(); ++i) {
            const QVariant Atteso = Dialetto.ValoreLetto(Qt.value(i), Colonne[i]);
            const QVariant& Letto = Sessione->Fields(i)->Valore();
            // The type is checked on its own because QVariant can treat values of different
            // numeric types as equal.
            EXPECT_EQ(Letto.typeId(), Atteso.typeId()) << Colonne[i].Nome.toStdString();
            EXPECT_EQ(Letto, Atteso) << Colonne[i].Nome.toStdString();
            EXPECT_EQ(Letto.isNull(), Atteso.isNull()) << Colonne[i].Nome.toStdString();
        }
    }
    // Proves that the loop compared both rows; without it, a query giving no rows would pass
    // unnoticed.
    EXPECT_EQ(Righe, 2);
    EXPECT_TRUE(Sessione->Eof());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibDBImpronta);
