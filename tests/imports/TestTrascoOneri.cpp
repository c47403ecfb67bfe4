// Family members and instalment deductions taken over once per database, and the renumbering of
// the instalments from their years (hidden command 19).

#include "database/lock/LibLockForm.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "imports/TrascoOneri.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibBatchForm.h"
#include "tests/support/AnnoPrecedenteTest.h"
#include "tests/support/LockPeerClient.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>

// Gives this year's and the previous year's archives the same tables. The tests fill the previous
// year's, start the takeover and read what arrived in this year's.
class TestTrascoOneri : public TAnnoPrecedenteTest {
protected:
    void Prepara() override {
        // An ASSERT that fails in a called function ends only that function, so the wrapper is
        // needed to stop here too instead of going on with missing tables.
        ASSERT_NO_FATAL_FAILURE(TAnnoPrecedenteTest::Prepara());
        for (const QString& indice : {Corrente, Precedente})
            ASSERT_NO_FATAL_FAILURE(Definisci(indice, DefinizioniOneri()));
    }

    // Returns each row as key1|key2|columns, ordered by the keys so that the comparison does not
    // depend on the order in which the engine returns rows. An empty field shows as two adjacent
    // bars.
    static QStringList Righe71(const QString& Colonne) {
        return RigheQuery("select key1, key2, " + Colonne + " from " + Tabella(Corrente, 71) + " order by key1, key2");
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestTrascoOneri);

// A row at instalment 10 has had its last one and is dropped. The row at 9 becomes 10, its
// arr_nrata goes from 3 to 4 and its iva_nrata from 9 to 10, and it is renumbered from element 2
// to 1. The Estesa row has no counter but is taken over with its giov_spesa and giov_rata. In both
// surviving rows rata_70 is emptied and newstatus turns from M to R.
TEST_P(TestTrascoOneri, RateEdilizieAncoraDaGodere) {
    Righe(Tabella(Precedente, 71),
          {"key1", "key2", "rata10", "arr_nrata", "iva_nrata", "anno", "importo", "giov_spesa", "giov_rata", "rata_50",
           "rata_70", "note", "username", "newstatus"},
          {{Reale, "1", "10", "", "", "2015", "100", "", "", "5", "7", "finita", "u", "M"},
           {Reale, "2", "9", "3", "9", "2016", "200", "", "", "6", "7", "nota", "u", "M"},
           {Estesa, "1", "", "", "", "", "", "1000", "100", "8", "7", "", "u", "M"}});
    ASSERT_TRUE(TrascoOneriAnnoPrecedente()) << MessaggiMostrati();
    EXPECT_EQ(Righe71("rata10, arr_nrata, iva_nrata, anno, importo, giov_spesa, giov_rata, rata_50, rata_70, note, "
                      "newstatus, username"),
              (QStringList{Reale + "|1|10|4|10|2016|200|0|0|6||nota|R|u",
                           Estesa + "|1|||||0|1000|100|8|||R|u"}));
    QString marca;
    LeggiTraceLog("fromedi25", marca);
    // Only the beginning of the mark, the user's name, is compared; the test does not fix what
    // follows it.
    EXPECT_TRUE(marca.startsWith("utente1 ")) << marca.toStdString();
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

// Values written otherwise than the program writes them are read as before: counters with blanks or
// a leading zero, a code of blanks only, element number 0.
TEST_P(TestTrascoOneri, RateScritteAltrimentiLetteComeSempre) {
    // " 9" becomes 10, "3 " becomes 4 and "02" becomes 3. The third row has no counter and a code
    // made of a tab alone, which counts as empty, so it is left out. The row with an empty key2
    // arrives as element 1.
    Righe(Tabella(Precedente, 71), {"key1", "key2", "rata10", "arr_nrata", "pcc_cod", "anno"},
          {{Reale, "1", " 9", "", "", "2016"},
           {Reale, "2", "3 ", "", "", "2022"},
           {Reale, "3", "", "", "\t", "2020"},
           {Estesa, "", "", "02", "", "2021"}});
    ASSERT_TRUE(TrascoOneriAnnoPrecedente()) << MessaggiMostrati();
    EXPECT_EQ(Righe71("rata10, arr_nrata, anno"),
              (QStringList{Reale + "|1|10||2016", Reale + "|2|4||2022", Estesa + "|1||3|"}));
}

// A verified return takes no instalment, whether the rows are copied by one statement (this
// year's table empty: building renovation) or row by row (a row already there: energy saving); it
// is named for each table, and the other return takes its rows.
TEST_P(TestTrascoOneri, UnaDichiarazioneVerificataNonRiceveRate) {
    Righe(Tabella(Corrente, 3), {"key1"}, {{Reale}, {Estesa}});
    ASSERT_TRUE(SetDichiarazioneVerificata(Estesa, true, true));
    // Both returns still have an instalment to come, 2 to 3 and 3 to 4, so only the verified mark
    // can explain why Estesa's is missing.
    Righe(Tabella(Precedente, 71), {"key1", "key2", "rata10", "anno"}, {{Reale, "1", "2", "2023"}, {Estesa, "1", "3", "2022"}});
    Righe(Tabella(Precedente, 74), {"key1", "key2", "numerorata"}, {{Reale, "1", "2"}, {Estesa, "1", "3"}});
    // This row keeps its 9, while the previous year's element 1 arrives as element 2 with
    // instalment 3.
    Righe(Tabella(Corrente, 74), {"key1", "key2", "numerorata"}, {{Reale, "1", "9"}});
    ASSERT_TRUE(TrascoOneriAnnoPrecedente()) << MessaggiMostrati();
    EXPECT_EQ(Righe71("rata10"), QStringList{Reale + "|1|3"});
    EXPECT_EQ(RigheQuery("select key1, key2, numerorata from " + Tabella(Corrente, 74) + " order by key1, key2"),
              (QStringList{Reale + "|1|9", Reale + "|2|3"}));
    QStringList detti;
    // One message for each table, in the order 71 then 74. Table 72 has no message because the
    // test gives it no rows to take over.
    for (const int IdRes : {71, 74})
        detti << "Dati dell'anno precedente non riportati nella tabella " + Tabella(Corrente, IdRes) + ":\r\n" +
                     RigaDichiarazioneVerificata(Estesa, TViaVerificata::UnaVolta);
    EXPECT_EQ(TestiDialoghi(), detti);
}

TEST_P(TestTrascoOneri, RateEnergeticheEFamiliari) {
    // Only counter 1 goes on, as 2: the values 0, 10 and empty are dropped. The surviving element
    // 3 is renumbered to 1 and its opzione is emptied, while imp_rata stays 3.
    Righe(Tabella(Precedente, 74), {"key1", "key2", "numerorata", "opzione", "imp_rata"},
          {{Reale, "1", "0", "X", "1"}, {Reale, "2", "10", "X", "2"}, {Reale, "3", "1", "X", "3"}, {Estesa, "1", "", "X", "4"}});
    // 1990: 12 months over 21 in 2024, but a dependant for 6; 2010: 21 only after 2024.
    Righe(Tabella(Precedente, 72), {"key1", "key2", "gd001004", "gd002004", "gd002005", "gd003004", "gd003005", "nfigli"},
          {{Reale, "1", "BNCLRA60A41H501X", "RSSGNN90A01H501X", "6", "RSSLCU10A01H501X", "12", "2"},
           {Estesa, "1", "", "RSSGNN90A01H501X", "", "", "", ""}});
    ASSERT_TRUE(TrascoOneriAnnoPrecedente()) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key1, key2, numerorata, opzione, imp_rata, newstatus from " + Tabella(Corrente, 74)),
              QStringList{Reale + "|1|2||3|R"});
    // gd002005 limits gd002010: 6 months there give 6, while a blank gives the full 12. For the
    // person born in 2010, gd003005 keeps its 12 and gd003010 stays empty.
    EXPECT_EQ(RigheQuery("select key1, key2, gd001004, gd002005, gd002010, gd003005, gd003010, nfigli, newstatus from " +
                         Tabella(Corrente, 72) + " order by key1"),
              (QStringList{Reale + "|1|BNCLRA60A41H501X|6|6|12||2|R", Estesa + "|1|||12||||R"}));
}

// The rows taken over follow those already there, numbered on; a second start takes nothing.
TEST_P(TestTrascoOneri, AccodateDopoQuellePresentiUnaVolta) {
    Righe(Tabella(Corrente, 71), {"key1", "key2", "anno"}, {{Reale, "1", "2023"}, {Reale, "2", "2024"}});
    Righe(Tabella(Corrente, 72), {"key1", "key2", "nfigli"}, {{Reale, "1", "1"}, {Reale, "2", "2"}});
    // Element 2 is inserted before element 1 on purpose: the takeover follows key2, not the order
    // of insertion. Old element 1 (2020, instalment 5 to 6) becomes 3 and old element 2 (2022, 3
    // to 4) becomes 4.
    Righe(Tabella(Precedente, 71), {"key1", "key2", "rata10", "anno"}, {{Reale, "2", "3", "2022"}, {Reale, "1", "5", "2020"}});
    Righe(Tabella(Precedente, 72), {"key1", "key2", "nfigli"}, {{Reale, "2", "4"}, {Reale, "1", "3"}});
    ASSERT_TRUE(TrascoOneriAnnoPrecedente()) << MessaggiMostrati();
    EXPECT_EQ(Righe71("anno, rata10"),
              (QStringList{Reale + "|1|2023|", Reale + "|2|2024|", Reale + "|3|2020|6", Reale + "|4|2022|4"}));
    EXPECT_EQ(RigheQuery("select key2, nfigli from " + Tabella(Corrente, 72) + " order by key2"),
              (QStringList{"1|1", "2|2", "3|3", "4|4"}));
    // Each takeover has its own mark. The one for table 74 is written even though the test put no
    // rows there to copy.
    for (const char* marca : {"fromfam25", "fromedi25", "fromene25"})
        EXPECT_TRUE(EsisteTraceLog(QLatin1String(marca))) << marca;

    // Finding the marks counts as success, so the second start returns true while the tables stay
    // at four rows.
    ASSERT_TRUE(TrascoOneriAnnoPrecedente());
    EXPECT_EQ(GetNumeroRecords(Tabella(Corrente, 71)), 4);
    EXPECT_EQ(GetNumeroRecords(Tabella(Corrente, 72)), 4);
}

// Two workstations starting together: the other one copies and marks while this one waits for
// the lock, which then finds the mark and copies nothing.
TEST_P(TestTrascoOneri, DuePostazioniCopianoUnaVolta) {
    Righe(Tabella(Precedente, 72), {"key1", "key2", "nfigli"}, {{Reale, "1", "3"}});
    // A second client with its own user and machine name, on the same database and semaphore file,
    // so that the lock is really contended.
    TLockPeer altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("bianchi"), QStringLiteral("pc-altro"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(altra.Comando(QStringLiteral("init")), 1);
    // The other workstation must hold the lock before the takeover starts, otherwise there would
    // be no wait and the callback below would not come into play.
    ASSERT_EQ(altra.Comando(QStringLiteral("start tbl fromfam25 Recupero")), lrPreso);
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        // The mark is written before the lock is released. In the opposite order this workstation
        // could get the lock, find no mark and copy the row.
        EXPECT_TRUE(ScriviTraceLog(QStringLiteral("fromfam25"), QStringLiteral("dall'altra postazione")));
        EXPECT_EQ(altra.Comando(QStringLiteral("end tbl fromfam25")), 1);
        // The release may not be seen at the first attempt, so up to five are made, stopping as
        // soon as the lock is obtained.
        for (int i = 0; i < 5 && !t.Ottenuto(); ++i)
            t.EseguiTentativo();
    });
    ASSERT_TRUE(TrascoFamiliariAnnoPrecedente()) << MessaggiMostrati();
    // The previous year does have a row to copy, so zero rows here means that the mark was looked
    // up again after the wait.
    EXPECT_EQ(GetNumeroRecords(Tabella(Corrente, 72)), 0);
    QString marca;
    LeggiTraceLog(QStringLiteral("fromfam25"), marca);
    // The text is still the other workstation's: the late one has not written its own mark over
    // it.
    EXPECT_EQ(marca, QStringLiteral("dall'altra postazione"));
}

// Without this model's archive the 730's is read; without either nothing is copied or marked,
// and a failed copy leaves neither rows nor mark, so that the next start tries again.
TEST_P(TestTrascoOneri, ArchivioDel730SenzaArchivioOCopiaFallita) {
    // Takes the previous year's archive out of the list of archives. The 730's is not defined yet
    // either, so the takeover succeeds without a mark, and an archive arriving later can still be
    // read.
    ASSERT_TRUE(EseguiSQL("delete from tbl_file_inf where key1 = \"zov-2024.inf\""));
    ASSERT_TRUE(TrascoOneriAnnoPrecedente());
    EXPECT_FALSE(EsisteTraceLog(QStringLiteral("fromfam25")));

    Definisci(Precedente730, DefinizioniOneri());
    // Two rows, neither of which may remain after the failure: a copy is kept whole or not at all.
    Righe(Tabella(Precedente730, 72), {"key1", "key2", "gd001004"}, {{Estesa, "1", "BNCLRA60A41H501X"}, {Reale, "1", "FALLISCE"}});
    Righe(Tabella(Precedente730, 74), {"key1", "key2", "numerorata"}, {{Reale, "1", "1"}});
    RifiutaInserimenti(Tabella(Corrente, 72), QStringLiteral("gd001004"));
    // One failed takeover makes the overall result false, although the others are carried through:
    // table 74 still gets its row, from instalment 1 to 2, together with its mark.
    EXPECT_FALSE(TrascoOneriAnnoPrecedente());
    EXPECT_EQ(GetNumeroRecords(Tabella(Corrente, 72)), 0);
    EXPECT_FALSE(EsisteTraceLog(QStringLiteral("fromfam25")));
    // An ASSERT because the next statement indexes the first dialog.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Dettagli.contains(QStringLiteral("TrascoFamiliari")))
        << RisponditoreTest().Dialoghi()[0].Dettagli.toStdString();
    // The others went on.
    EXPECT_EQ(RigheQuery("select key1, numerorata from " + Tabella(Corrente, 74)), QStringList{Reale + "|2"});
    EXPECT_TRUE(EsisteTraceLog(QStringLiteral("fromene25")));
}

// The instalment is 2025 minus the year, so 2024 gives 1 and 2015 gives 10. Years outside 2015 to
// 2024, an empty text and one that is not a number give an empty string.
TEST(TestRataDaAnno, AnniDellaRidefinizione) {
    const std::pair<const char*, const char*> casi[] = {
        {"2024", "1"}, {"2023", "2"}, {"2019", "6"}, {"2015", "10"}, {"2014", ""}, {"2025", ""}, {"", ""}, {"abc", ""}};
    for (const auto& [anno, rata] : casi)
        EXPECT_EQ(RataDaAnno(QLatin1String(anno)), QLatin1String(rata)) << anno;
}

TEST_P(TestTrascoOneri, Comando19SoloIContribuentiSpuntati) {
    const QString rp3 = Tabella(Corrente, 71);
    // For Reale, 2024 gives 1 and 2019 gives 6, while 2014 is out of range and stays blank.
    // Element 4 already has a 3 and keeps it, although 2020 would give 5. Estesa's row could be
    // numbered too, but it is not ticked and stays blank.
    Righe(rp3, {"key1", "key2", "anno", "rata10"},
          {{Reale, "1", "2024", ""}, {Reale, "2", "2019", ""}, {Reale, "3", "2014", ""}, {Reale, "4", "2020", "3"},
           {Estesa, "1", "2024", ""}});
    // Only Reale is given a name, yet the list offered shows the same name beside Estesa.
    Righe(GetNomeTabellaDaIdRes(0), {"key1", "cogn_rag_s", "nome"}, {{Reale, "ROSSI", "MARIO"}});
    QStringList offerti;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& f = dynamic_cast<TBatchForm&>(d);
        // Lets the window handle its pending events before its list is read and ticked.
        QCoreApplication::processEvents();
        // Read while the window is open, because the temporary table is gone once the command
        // returns.
        offerti = RigheQuery("select key1, cogn_rag_s, nome from #RataRP order by key1");
        // Ticks the first row only, which is Reale in the order of key1.
        f.Elaborazione->ImpostaSpunta(0, true);
        f.BtnElabora->click();
        return f.result();
    });
    RideterminaRataRPIIIA();
    EXPECT_EQ(offerti, (QStringList{Reale + "|ROSSI|MARIO", Estesa + "|ROSSI|MARIO"}));
    EXPECT_EQ(RigheQuery("select key1, key2, rata10 from " + rp3 + " order by key1, key2"),
              (QStringList{Reale + "|1|1", Reale + "|2|6", Reale + "|3|", Reale + "|4|3", Estesa + "|1|"})) << MessaggiMostrati();
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("#RataRP"), false));
    // The run ends saying what it did, and the row it left as it was because its year has no instalment.
    const QStringList chiusura = {"Rideterminazione delle rate del quadro RP III-A terminata", "Dichiaranti aggiornati: 1",
                                  "Elementi lasciati senza numero rata: 1",
                                  "Dichiarante " + Reale +
                                      ": elemento n. 3, anno 2014: numero rata non indicato, l'anno non è tra il 2015 e il 2024"};
    // A single dialog holds the whole report. It counts returns, not rows: two elements were
    // numbered but one return was updated. Element 4, which already had its number, is not among
    // those left without one.
    EXPECT_EQ(TestiDialoghi(), QStringList{chiusura.join("\r\n")});

    // With no row to renumber the command says so.
    ASSERT_TRUE(EseguiSQL("delete from " + rp3));
    RisponditoreTest().Azzera();
    // No handler for the window is queued this time, since the command has to stop before opening
    // it.
    RideterminaRataRPIIIA();
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Non sono stati trovati contribuenti")});
    EXPECT_FALSE(UniDB->EsisteTabella(QStringLiteral("#RataRP"), false));
}
