// The take-over of last year's tables: the maps' grammar, the typed copy in one transaction with
// its trace columns, and the per-table dispatcher with its follow-ups and questions.

#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "imports/Trasco.h"
#include "tests/support/AnnoPrecedenteTest.h"
#include "tests/support/DatabaseTest.h"

#include <QByteArray>

namespace {

// One map text and what reading it must give. RigaErrata counts lines from 1, and 0 marks a valid
// map. A refused map is expected to return no pairs at all, even when the lines before the bad one
// were good.
struct TCasoMappa {
    const char* Nome;
    QString Testo;
    QList<TCoppiaTrasco> Coppie;
    int RigaErrata;
};

} // namespace

TEST(TestMappaTrasco, GrammaticaECasiErrati) {
    QString binario = QString::fromLatin1(QByteArray("1>\n\x01\xff\x7f>\x02", 9));
    QString lunga;
    // The destinations cycle through 1 to 20, so each is named 5000 times in the 100000 lines.
    for (int i = 0; i < 100000; ++i)
        lunga += QStringLiteral("%1>\n").arg(i % 20 + 1);
    // A number with nothing after the > keeps its position, so "5>" gives {5, 5}. A zero on either
    // side drops the line without an error, whereas a number past the limit or below zero refuses
    // the map.
    const TCasoMappa casi[] = {
        {"stessa posizione, zeri e righe vuote ignorati", QStringLiteral("5>\n0>3\n7>0\n\n"), {{5, 5}}, 0},
        {"a parita di destinazione vince l'ultima", QStringLiteral("5>3\n6>3\n"), {{6, 3}}, 0},
        {"fine riga mista", QStringLiteral("1>\r\n2>4\r3>\n"), {{1, 1}, {2, 4}, {3, 3}}, 0},
        {"non numerica", QStringLiteral("1>\na>3\n"), {}, 2},
        {"senza >", QStringLiteral("1>\n5-3\n"), {}, 2},
        {"oltre l'ultima colonna", QStringLiteral("1>\n5>99\n"), {}, 2},
        {"oltre l'ultima colonna di ieri", QStringLiteral("21>1\n"), {}, 1},
        {"due >", QStringLiteral("3>>4\n"), {}, 1},
        {"negativa", QStringLiteral("-2>5\n"), {}, 1},
        {"byte binari", binario, {}, 2},
    };
    for (const TCasoMappa& c : casi) {
        // Both years are given 20 columns, which is why 21 on the left and 99 on the right are
        // each out of range.
        const TMappaTrasco m = LeggiMappaTrasco(c.Testo, 20, 20);
        EXPECT_EQ(m.RigaErrata, c.RigaErrata) << c.Nome;
        EXPECT_EQ(m.Coppie, c.Coppie) << c.Nome;
        // The cause and the bad line go together: a valid map must leave the cause empty, and a
        // refused one must fill it.
        EXPECT_EQ(m.Causa.isEmpty(), c.RigaErrata == 0) << c.Nome;
    }
    // A long map is read once: each destination once, from its last line.
    const TMappaTrasco m = LeggiMappaTrasco(lunga, 20, 20);
    ASSERT_TRUE(m.Valida());
    EXPECT_EQ(m.Coppie.size(), 20);
}

TEST(TestMappaTrasco, ValoriAdattatiAllaColonna) {
    const struct {
        const char* Nome;
        QVariant Valore;
        TCampoDef Colonna;
        QVariant Atteso; // invalid: refused
    } casi[] = {
        {"decimale", 1234.56, {"n", tcFloat, 0}, QStringLiteral("1234.56000")},
        {"decimale da testo del motore", QStringLiteral("1234.56000"), {"n", tcFloat, 0}, QStringLiteral("1234.56000")},
        {"decimale con la virgola", QStringLiteral("12,5"), {"n", tcInteger, 0}, QStringLiteral("13")},
        {"testo in un decimale", QStringLiteral("ABC"), {"n", tcFloat, 0}, QVariant()},
        {"oltre le cifre", 1e7, {"n", tcInteger, 0}, QVariant()},
        {"data", QDate(2024, 3, 5), {"d", tcDate, 0}, QDate(2024, 3, 5)},
        {"data da testo", QStringLiteral("05/03/2024"), {"d", tcDate, 0}, QDate(2024, 3, 5)},
        {"testo in una data", QStringLiteral("domani"), {"d", tcDate, 0}, QVariant()},
        {"numero in un testo", 3.0, {"t", tcText, 5}, QStringLiteral("3")},
        {"testo troppo lungo", QString(300, u'x'), {"t", tcText, 16}, QVariant()},
    };
    for (const auto& c : casi) {
        QVariant r;
        QString errore;
        // The result is compared only when the value is accepted. On a refusal the check is that a
        // message was given, since the caller needs it to explain the failure.
        const bool ok = ValorePerColonna(c.Valore, c.Colonna, r, errore);
        EXPECT_EQ(ok, c.Atteso.isValid()) << c.Nome << ' ' << errore.toStdString();
        if (ok)
            EXPECT_EQ(r, c.Atteso) << c.Nome;
        else
            EXPECT_FALSE(errore.isEmpty()) << c.Nome;
    }
    QVariant r;
    QString errore;
    // A missing value is accepted and stays null. It has its own check because in the table above
    // an invalid Atteso already stands for a refusal.
    EXPECT_TRUE(ValorePerColonna(QVariant(), {"n", tcFloat, 0}, r, errore));
    EXPECT_TRUE(r.isNull());
}

// Fixture for the copies from last year's tables to this year's. The tests fill the tables of
// Precedente, run the copy, then read those of Corrente back as text rows joined by "|".
class TestTrasco : public TAnnoPrecedenteTest {
protected:
    // The base set-up must come first. Each step is wrapped so that a fatal failure inside it also
    // ends this method, instead of going on with half a database.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnnoPrecedenteTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(DefinisciQuadri());
    }

    QString VecchiaRN() const { return Tabella(Precedente, 19); }
    QString NuovaRN() const { return Tabella(Corrente, 19); }

    // Last year's RN rows: key1, n1, d1, t1, newstatus, username.
    void RigheRN(const QList<QStringList>& Valori) {
        // This is the order in which every row must list its values, with ultmoddate seventh. Some
        // tests pass shorter rows that end at t1.
        Righe(VecchiaRN(), {"key1", "n1", "d1", "t1", "newstatus", "username", "ultmoddate"}, Valori);
    }
    QStringList RigheNuovaRN() const {
        return RigheTabella(NuovaRN(), QStringLiteral("key1"), false);
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestTrasco);

TEST_P(TestTrasco, CopiaTipizzataConLeColonneDiTraccia) {
    // The four rows cover the status cases: "M" becomes "RM", "R" and "MR" stay as they are, and
    // an empty status becomes "R".
    RigheRN({{Reale, "1234,56", "05/03/2024", "A1", "M", "utente1", "202405061200"},
             {Estesa, "-7", "", "B2", "R", "utente2", ""},
             {"BNCLRA50A41H501X", "", "", "", "MR", "", ""},
             {"VRDLGU70B02F205X", "0", "", "", "", "utente1", ""}});
    ASSERT_TRUE(TrascoFiles(VecchiaRN(), NuovaRN(), "ZOV-2025-RN.TRC", true, false)) << MessaggiMostrati();
    // An empty number arrives as 0, while an empty date stays empty. The user name gets " VLR-ZOV"
    // appended even when it was empty, and ultmoddate is carried over unchanged.
    EXPECT_EQ(RigheQuery("select key1, n1, d1, t1, n35_a, newstatus, ultmoddate, username from " + NuovaRN() +
                         " order by key1"),
              (QStringList{"BNCLRA50A41H501X|0|||0|MR|| VLR-ZOV",
                           Reale + "|1234,56|05/03/2024|A1|0|RM|202405061200|utente1 VLR-ZOV",
                           Estesa + "|-7||B2|0|R||utente2 VLR-ZOV",
                           "VRDLGU70B02F205X|0|||0|R||utente1 VLR-ZOV"}));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();

    // A table that holds a row is never written by this route.
    const QStringList prima = RigheNuovaRN();
    // The refusal shows in the return value, and the rows are compared with those read just before
    // the second call.
    EXPECT_FALSE(TrascoFiles(VecchiaRN(), NuovaRN(), "ZOV-2025-RN.TRC", true, false));
    EXPECT_EQ(RigheNuovaRN(), prima);
}

TEST_P(TestTrasco, MappaMancanteOErrataNonScriveNulla) {
    RigheRN({{Reale, "1", "", "", "", "", ""}});
    EXPECT_FALSE(TrascoFiles(VecchiaRN(), NuovaRN(), "ZOV-2025-XX.TRC", true, false));
    EXPECT_EQ(TestiDialoghi(), QStringList{"File trasferimento non trovato: ZOV-2025-XX.TRC"});

    for (const QString& riga : {QStringLiteral("a>3"), QStringLiteral("5-3"), QStringLiteral("5>99"),
                                QStringLiteral("3>>4"), QStringLiteral("-2>5")}) {
        // Clears the dialogs of the previous round; otherwise the count of one below would include
        // them.
        RisponditoreTest().Azzera();
        Memorizza("ZOV-2025-RN.TRC", "1>\r\n" + riga + "\r\n");
        EXPECT_FALSE(TrascoFiles(VecchiaRN(), NuovaRN(), "ZOV-2025-RN.TRC", true, false));
        ASSERT_EQ(TestiDialoghi().size(), 1) << riga.toStdString();
        EXPECT_TRUE(TestiDialoghi().first().startsWith("File trasferimento non valido: ZOV-2025-RN.TRC riga 2"))
            << TestiDialoghi().first().toStdString();
        EXPECT_EQ(GetNumeroRecords(NuovaRN()), 0);
    }
}

// A failure at any row leaves the table as it was: all rows or none, the cause said first and the
// map line and the map named in the report's details.
TEST_P(TestTrasco, UnErroreLasciaLaTabellaComEra) {
    // The row to be refused is the third of five, so two good rows come before it and two after.
    RigheRN({{Reale, "1", "", "r1"}, {Estesa, "2", "", "r2"}, {"BNCLRA50A41H501X", "3", "", "FALLISCE"},
             {"VRDLGU70B02F205X", "4", "", "r4"}, {"MRNLCU80A01H501Z", "5", "", "r5"}});
    RifiutaInserimenti(NuovaRN(), "t1");
    EXPECT_FALSE(TrascoFiles(VecchiaRN(), NuovaRN(), "ZOV-2025-RN.TRC", true, false));
    // Zero rows, not two: the rows written before the failure must be undone with it.
    EXPECT_EQ(GetNumeroRecords(NuovaRN()), 0);
    ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi()[0];
    EXPECT_TRUE(d.Testo.startsWith(QStringLiteral("Impossibile scrivere"))) << d.Testo.toStdString();
    for (const char* parte : {"TrascoFiles", "NewFld: ", "OldFld: ", "File Transfer: ZOV-2025-RN.TRC"})
        EXPECT_TRUE(d.Dettagli.contains(QLatin1String(parte))) << parte << d.Dettagli.toStdString();
}

TEST_P(TestTrasco, ValoriCheLaColonnaNonAccoglie) {
    // Last year's columns are all text here, so that any value reaches the copy.
    Definisci(Precedente, {{19, "rn",
                            ConTracce({{"n1", 'A', 20}, {"d1", 'A', 10}, {"t1", 'M', 0}, {"n42_2", 'A', 5}, {"n42_3", 'A', 5}},
                                      false)}});
    const struct {
        QStringList Riga; // key1, n1, t1
        const char* Parte;
    } casi[] = {
        {{Estesa, "ABC", "x"}, "colonna n1: \"ABC\" non è un numero"},
        {{"", "2", "x"}, "colonna key1: valore mancante"},
        {{Estesa, "2", QString(300, u'x')}, "colonna t1: 300 caratteri in una colonna di 16"},
    };
    for (const auto& c : casi) {
        RisponditoreTest().Azzera();
        // Empties the source between cases, so that the bad row is again the second one and the
        // "riga 2" in the message holds each time.
        ASSERT_TRUE(EseguiSQL("delete from " + VecchiaRN()));
        Righe(VecchiaRN(), {"key1", "n1", "t1"}, {{Reale, "1", "ok"}, c.Riga});
        EXPECT_FALSE(TrascoFiles(VecchiaRN(), NuovaRN(), "ZOV-2025-RN.TRC", true, false)) << c.Parte;
        // The first row of each case is valid, so an empty table shows that it was not kept on its
        // own.
        EXPECT_EQ(GetNumeroRecords(NuovaRN()), 0) << c.Parte;
        EXPECT_TRUE(DialogoMostrato(QString::fromUtf8(c.Parte))) << c.Parte << MessaggiMostrati();
        EXPECT_TRUE(DialogoMostrato("Tabella " + NuovaRN() + ", riga 2")) << c.Parte;
    }
}

TEST_P(TestTrasco, RiallineodatiMappaPoiAcconti) {
    RigheRN({{Reale, "1", "", "", "", "", ""}, {Estesa, "2", "", "", "", "", ""}});
    // The advances of table 28 are added up into n35_a of the row with the same key: 300 + 200
    // gives 500 and 1 + 2 gives 3.
    Righe(Tabella(Precedente, 28), {"key1", "x1irpef", "x2irpef"}, {{Reale, "300", "200"}, {Estesa, "1", "2"}});
    ASSERT_TRUE(Riallineodati(19)) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key1, n1, n35_a from " + NuovaRN() + " order by key1"),
              (QStringList{Reale + "|1|500", Estesa + "|2|3"}));

    // A table that already holds rows is left alone, and so are its advances.
    ASSERT_TRUE(EseguiSQL("update " + NuovaRN() + " set n35_a = 9"));
    // Unlike TrascoFiles, which returns false on a table that holds rows, the dispatcher returns
    // true here and simply does nothing.
    ASSERT_TRUE(Riallineodati(19));
    EXPECT_EQ(RigheQuery("select n35_a from " + NuovaRN()), (QStringList{"9", "9"}));
}

TEST_P(TestTrasco, RiallineodatiCreditiSoloEDomande) {
    // Only the credit column is filled: n42_3 must reach cr9_1 of table 42 without the RN table
    // itself being copied.
    Righe(VecchiaRN(), {"key1", "n42_3"}, {{Reale, "150"}});
    ASSERT_TRUE(Riallineodati(42)) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key1, cr9_1 from " + Tabella(Corrente, 42)), QStringList{Reale + "|150"});
    EXPECT_EQ(GetNumeroRecords(NuovaRN()), 0);

    const QString rw = Tabella(Corrente, 92);
    // Last year's RW without rows, then without its table, as on a new office: nothing to carry,
    // nothing asked.
    RisponditoreTest().Azzera();
    ASSERT_TRUE(Riallineodati(92));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    ASSERT_TRUE(Riallineodati(96));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    Righe(Tabella(Precedente, 92), {"key1", "key2", "rw1"}, {{Reale, "1", "conto"}, {Estesa, "1", "casa"}});
    RisponditoreTest().Azzera();
    // The answer is queued before the call that asks the question. A "no" still returns true, but
    // leaves the table empty.
    RisponditoreTest().AccodaRisultato(RispostaNo);
    ASSERT_TRUE(Riallineodati(92));
    EXPECT_EQ(GetNumeroRecords(rw), 0);
    // A fatal check, because the next line reads the first dialog.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo,
              "Si vogliono riportare in questa versione anche\r\nl'eventuale dettaglio del quadro RW?");
    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(Riallineodati(92));
    EXPECT_EQ(RigheQuery("select key1, key2, rw1 from " + rw + " order by key1"),
              (QStringList{Reale + "|1|conto", Estesa + "|1|casa"}));

    // A table without a take-over: nothing asked, nothing written.
    RisponditoreTest().Azzera();
    // Created just before the call, so the statements of the set-up are not counted among the
    // writes.
    TRegistroSQL registro;
    ASSERT_TRUE(Riallineodati(50));
    EXPECT_TRUE(registro.Scritture().isEmpty());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST_P(TestTrasco, SenzaIndiceDellAnnoPrecedenteNulla) {
    RigheRN({{Reale, "1", "", "", "", "", ""}});
    // Last year's RN row is still there. Without the index entry it must be ignored, with a true
    // result and neither a write nor a question.
    ASSERT_TRUE(EseguiSQL("delete from tbl_file_inf where key1 = \"zov-2024.inf\""));
    TRegistroSQL registro;
    ASSERT_TRUE(Riallineodati(19));
    ASSERT_TRUE(Riallineodati(92));
    EXPECT_TRUE(registro.Scritture().isEmpty());
    EXPECT_EQ(GetNumeroRecords(NuovaRN()), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
}

// After the frontispiece, the status of the sections that follow it is rebuilt in their order.
TEST_P(TestTrasco, FrontespizioPoiStatoDeiQuadri) {
    // The order in which the sections must be read. It is not numeric: 72 comes first and 74 comes
    // before 73.
    const QList<int> ordine = {72, 50, 51, 71, 74, 73, 83, 92, 93, 94, 95, 96};
    QList<TDefinizione> correnti;
    for (int IdRes : ordine)
        if (IdRes != 92)
            correnti.append({IdRes, "q" + QString::number(IdRes), ConTracce({}, true)});
    Definisci(Corrente, correnti);
    Definisci(Precedente, {{3, "fr", ConTracce({{"cognome", 'A', 30}}, false)}});
    // The first two columns keep their position and the next three move two places on, so
    // positions 3 and 4 of the new table get nothing from the map.
    Memorizza("ZOV-2025-FRD.TRC", "1>\r\n2>\r\n3>5\r\n4>6\r\n5>7\r\n");
    Righe(Tabella(Precedente, 3), {"key1", "cognome"}, {{Reale, "ROSSI"}, {Estesa, "ROSSI"}});
    // Only the first of the two keys has a row in section 72, which is what tells the two statuses
    // apart at the end.
    Righe(Tabella(Corrente, 72), {"key1", "key2"}, {{Reale, "1"}});
    TRegistroSQL registro;
    ASSERT_TRUE(Riallineodati(3)) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key1, cognome from " + Tabella(Corrente, 3) + " order by key1"),
              (QStringList{Reale + "|ROSSI", Estesa + "|ROSSI"}));
    // The first statement that reads each table, in order.
    QList<int> letti;
    // A table is noted only the first time a statement names it, so later reads do not disturb the
    // order.
    for (const QString& s : registro.Testi)
        for (int IdRes : ordine)
            if (!letti.contains(IdRes) && s.contains(" " + Tabella(Corrente, IdRes), Qt::CaseInsensitive))
                letti << IdRes;
    // Comparing whole lists checks the order and also that none of the sections was skipped.
    EXPECT_EQ(letti, ordine);
    // The place in statosq is the section's number, counted from 1. Position 72 holds "C" for the
    // key with a row in that section and "V" for the one without.
    EXPECT_EQ(RigheQuery("select key1, substr(statosq, 72, 1) from " + Tabella(Corrente, 3) + " order by key1"),
              (QStringList{Reale + "|C", Estesa + "|V"}));
}
