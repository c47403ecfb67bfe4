#include "tests/support/FixtureShell.h"
#include "tests/support/ListaLockTest.h"

#include "database/sessione/LibDBValori.h"
#include "database/lock/LibLockUtils.h"
#include "database/definizioni/LibResUtils.h"
#include "shell/LibStatoQuadri.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString CF = QStringLiteral("RSSMRA80A01H501U");
const QString ALTRO = QStringLiteral("BNCLCU75B02F205X");
const QString VUOTO = QString(100, QLatin1Char('V'));

class TestLibStatoQuadri : public ModelloStatoQuadri {};

TEST_P(TestLibStatoQuadri, LetturaDeiTestiVuotiODanneggiati) {
    struct TCaso {
        const char* Nome;
        QString StatoSQ, RelazSQ;
        QString StatoLetto, RelazLetto;
    };
    const QString Corta = QStringLiteral("CRV");
    const QList<TCaso> Casi = {
        {"colonne vuote", {}, {}, VUOTO, VUOTO},
        {"relazsq con una lettera estranea", Corta, QStringLiteral("RVX"), Corta, VUOTO},
        {"relazsq in minuscolo", Corta, QStringLiteral("rvv"), Corta, VUOTO},
        {"testi validi e corti", Corta, QStringLiteral("RVV"), Corta, QStringLiteral("RVV")},
    };
    int n = 0;
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const QString cf = QStringLiteral("CF%1").arg(++n);
        Frontespizio(cf, c.StatoSQ, c.RelazSQ);
        EXPECT_EQ(ReadStatusSQ(cf), c.StatoLetto);
        EXPECT_EQ(ReadRelazioniQuadri(cf), c.RelazLetto);
    }
    // No frontispiece row reads as empty columns; an empty tax code reads nothing.
    EXPECT_EQ(ReadStatusSQ(QStringLiteral("NESSUNO")), VUOTO);
    EXPECT_EQ(ReadRelazioniQuadri(QStringLiteral("NESSUNO")), VUOTO);
    EXPECT_EQ(ReadStatusSQ({}), QString());
    EXPECT_EQ(ReadRelazioniQuadri({}), QString());
    EXPECT_TRUE(EsistonoQuadriDaRicalcolare({}));
    EXPECT_FALSE(EsistonoQuadriDaRicalcolare(QStringLiteral("CF1")));
    EXPECT_TRUE(EsistonoQuadriDaRicalcolare(QStringLiteral("CF4")));
}

TEST_P(TestLibStatoQuadri, ScritturaDelTestoConOraEUtente) {
    ASSERT_TRUE(ScriviStatusSQ(CF, Testo({{10, 'C'}})));
    EXPECT_EQ(Valore(3, CF, QStringLiteral("statosq")), Testo({{10, 'C'}}));
    EXPECT_EQ(Valore(3, CF, QStringLiteral("ultmoddate")), QStringLiteral("202505060708"));
    EXPECT_EQ(Valore(3, CF, QStringLiteral("username")), QStringLiteral("mario"));
    ASSERT_TRUE(ScriviRelazioniQuadri(CF, Testo({{25, 'R'}})));
    EXPECT_EQ(NumeroRighe(3, CF), 1);
    EXPECT_EQ(ReadRelazioniQuadri(CF), Testo({{25, 'R'}}));
    EXPECT_TRUE(ScriviStatusSQ({}, VUOTO));
}

TEST_P(TestLibStatoQuadri, SalvataggioDiUnQuadroConDipendenti) {
    // Section 10 was saved; it declares 20 and -25 as dependants, 30 and 40 too. 20 is empty,
    // 25 was pending, 30 is compiled; 40 is empty but was left pending by an earlier run.
    Frontespizio(CF, Testo({{10, 'C'}, {25, 'C'}, {30, 'C'}}), Testo({{25, 'R'}, {40, 'R'}}));
    ASSERT_TRUE(SegnaQuadriDaRivedere(CF, {20, -25, 30, 0, 999}));
    const QString r = ReadRelazioniQuadri(CF);
    EXPECT_EQ(r[19], QLatin1Char('V')) << "an empty dependant is never pending";
    EXPECT_EQ(r[24], QLatin1Char('V')) << "a dependant declared with a minus is cleared";
    EXPECT_EQ(r[29], QLatin1Char('R'));
    EXPECT_EQ(r[39], QLatin1Char('V')) << "empty sections are never pending";
    EXPECT_EQ(r.count(QLatin1Char('R')), 1);
    EXPECT_TRUE(EsistonoQuadriDaRicalcolare(CF));
    EXPECT_TRUE(SegnaQuadriDaRivedere({}, {10}));
    // The next save that changes no mark leaves the row as it is, its last change included.
    ASSERT_TRUE(EseguiSQL("update " + GetNomeTabellaDaIdRes(3) + " set ultmoddate = \"202401010000\""));
    TRegistroSQL registro;
    ASSERT_TRUE(SegnaQuadriDaRivedere(CF, {20, -25, 30, 0, 999}));
    EXPECT_TRUE(registro.Scritture().isEmpty()) << registro.Scritture().join(u'\n').toStdString();
    EXPECT_EQ(ReadRelazioniQuadri(CF), r);
}

TEST_P(TestLibStatoQuadri, RelazioniPiuLungheDelloStatoNonRomponoLaMarcatura) {
    // statosq of 30 characters, relazsq of 100: the positions only relazsq holds stay as they are,
    // the last one both hold is marked like any other.
    Frontespizio(CF, Testo({{10, 'C'}}, 30, 'C'), Testo({{50, 'R'}}));
    ASSERT_TRUE(SegnaQuadriDaRivedere(CF, {10, 30, 60}));
    const QString r = ReadRelazioniQuadri(CF);
    ASSERT_EQ(r.size(), 100);
    EXPECT_EQ(r[9], QLatin1Char('R'));
    EXPECT_EQ(r[29], QLatin1Char('R')) << "the last position both texts hold";
    EXPECT_EQ(r[49], QLatin1Char('R'));
    EXPECT_EQ(r[59], QLatin1Char('V'));
}

TEST_P(TestLibStatoQuadri, AggiornamentoDelloStatoDiUnQuadro) {
    // 10 empty with previous year's data, 20 with a row to be reviewed ("MR"), 25 compiled.
    Frontespizio(CF, Testo({{10, 'O'}, {25, 'V'}}), Testo({{10, 'R'}, {20, 'R'}, {25, 'R'}}));
    Riga(20, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("newstatus")},
         {CF, 1, QStringLiteral("MR")});
    Riga(20, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("newstatus")},
         {CF, 2, QStringLiteral("R")});
    Riga(25, {QStringLiteral("key1"), QStringLiteral("newstatus")}, {CF, QString()});
    int Notifiche = 0;
    NotificaMainForm = [&](quint32 Msg, qint32 w, qint32 l) {
        EXPECT_EQ(Msg, 1147u);
        EXPECT_EQ(w, 50058);
        EXPECT_EQ(l, 0);
        ++Notifiche;
    };

    EXPECT_EQ(GetStatusCompilazione(10, CF), QLatin1Char('V'));
    EXPECT_EQ(GetStatusCompilazione(20, CF), QLatin1Char('R'));
    EXPECT_EQ(GetStatusCompilazione(25, CF), QLatin1Char('C'));

    ASSERT_TRUE(UpdateStatusSQ(10, CF));
    EXPECT_EQ(ReadStatusSQ(CF)[9], QLatin1Char('O'))
        << "a single-section update keeps the previous year's mark";
    EXPECT_EQ(ReadRelazioniQuadri(CF)[9], QLatin1Char('V'));
    ASSERT_TRUE(UpdateStatusSQ(20, CF));
    EXPECT_EQ(ReadStatusSQ(CF)[19], QLatin1Char('R'));
    EXPECT_EQ(ReadRelazioniQuadri(CF)[19], QLatin1Char('R'))
        << "only an empty section clears its pending mark";

    ASSERT_TRUE(UpdateStatusSQ(0, CF));
    const QString s = ReadStatusSQ(CF);
    EXPECT_EQ(s[9], QLatin1Char('V')) << "the all-sections update overwrites the previous year's mark";
    EXPECT_EQ(s[19], QLatin1Char('R'));
    EXPECT_EQ(s[24], QLatin1Char('C'));
    EXPECT_EQ(s[2], QLatin1Char('C')) << "the frontispiece itself has its row";
    EXPECT_EQ(Notifiche, 3);

    // Clearing the flags of section 20: "MR" keeps its "M", "R" becomes empty, the section "C".
    ASSERT_TRUE(RimuoviFlagDaRivedere(CF, 20));
    EXPECT_EQ(SQLGetValoreCampo(Tabella(20), {QStringLiteral("key1"), QStringLiteral("key2")}, {CF, 1},
                                QStringLiteral("newstatus"), QString(), false)
                  .toString(),
              QStringLiteral("M"));
    EXPECT_EQ(SQLGetValoreCampo(Tabella(20), {QStringLiteral("key1"), QStringLiteral("key2")}, {CF, 2},
                                QStringLiteral("newstatus"), QString(), false)
                  .toString(),
              QString());
    EXPECT_EQ(ReadStatusSQ(CF)[19], QLatin1Char('C'));

    // Every section at once.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(25), QStringLiteral("key1"), CF, {QStringLiteral("newstatus")},
                                  {QStringLiteral("RX")}));
    ASSERT_TRUE(UpdateStatusSQ(25, CF));
    EXPECT_EQ(ReadStatusSQ(CF)[24], QLatin1Char('R'));
    RimuoviFlagDaRivedereTutti(CF);
    EXPECT_EQ(Valore(25, CF, QStringLiteral("newstatus")), QStringLiteral("X"));
    EXPECT_EQ(ReadStatusSQ(CF)[24], QLatin1Char('C'));
    NotificaMainForm = nullptr;
}

// Several sections of a return at once: each gets its own state from its own rows (another
// return's rows count for nothing), an empty one keeps the previous year's mark; one section whose
// rows cannot be read fails the update and leaves both texts as they were.
TEST_P(TestLibStatoQuadri, AggiornamentoDiPiuQuadriInsieme) {
    const QString Stato = Testo({{10, 'O'}, {20, 'C'}, {25, 'C'}}), Relazioni = Testo({{10, 'R'}, {20, 'R'}});
    Frontespizio(CF, Stato, Relazioni);
    Riga(20, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("newstatus")}, {CF, 1, QStringLiteral("MR")});
    Riga(20, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("newstatus")}, {CF, 2, QString()});
    Riga(25, {QStringLiteral("key1"), QStringLiteral("newstatus")}, {ALTRO, QStringLiteral("R")});
    ASSERT_TRUE(UpdateStatusSQ(QList<int>{10, 20, 25}, CF));
    const QString s = ReadStatusSQ(CF), r = ReadRelazioniQuadri(CF);
    EXPECT_EQ(QString(s[9]) + s[19] + s[24], QStringLiteral("ORV"));
    EXPECT_EQ(QString(r[9]) + r[19] + r[24], QStringLiteral("VRV"));

    ASSERT_TRUE(ScriviStatusSQ(CF, Stato));
    ASSERT_TRUE(ScriviRelazioniQuadri(CF, Relazioni));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + Tabella(25)));
    EXPECT_FALSE(UpdateStatusSQ(QList<int>{10, 20, 25}, CF));
    EXPECT_EQ(ReadStatusSQ(CF), Stato);
    EXPECT_EQ(ReadRelazioniQuadri(CF), Relazioni);
}

// The states of a return whose frontispiece row is made are brought up to date as UpdateStatusSQ
// brings them; a return without that row gets none, and no row is made for it.
TEST_P(TestLibStatoQuadri, GliStatiDiUnaDichiarazioneSenzaFrontespizioNonLoCreano) {
    const QStringList Chiavi{QStringLiteral("key1"), QStringLiteral("key2")};
    Riga(20, Chiavi, {ALTRO, 1});
    EXPECT_TRUE(AggiornaStatiFrontespizioFatto({20}, ALTRO));
    EXPECT_EQ(NumeroRighe(3, ALTRO), 0);
    Frontespizio(CF, Testo({}), Testo({{20, 'R'}}));
    Riga(20, Chiavi, {CF, 1});
    ASSERT_TRUE(AggiornaStatiFrontespizioFatto({20}, CF));
    EXPECT_EQ(ReadStatusSQ(CF), Testo({{20, 'C'}}));
    EXPECT_EQ(ReadRelazioniQuadri(CF), Testo({{20, 'R'}}));
}

// In the transaction that wrote a return's status texts, the reads that follow take them as written
// without a statement, its own marks' write after them included; a write of the frontispiece table
// by anything else of the session is read again, and so is every read outside that transaction:
// another workstation's change committed meanwhile is seen at once, never a text kept from before.
TEST_P(TestLibStatoQuadri, ITestiScrittiDallaTransazioneSonoQuelliChePoiLegge) {
    Frontespizio(CF, Testo({{10, 'C'}}), Testo({}));
    Riga(20, {QStringLiteral("key1"), QStringLiteral("key2")}, {CF, 1});
    const auto Letture = [](const TRegistroSQL& Registro) {
        return Registro.Testi.filter(QRegularExpression(QStringLiteral("^\\s*select .*relazsq"))).size();
    };
    TUniConnection* c = UniDB->Connessione();
    c->StartTransaction();
    ASSERT_TRUE(UpdateStatusSQ(QList<int>{20}, CF));
    {
        TRegistroSQL Registro;
        EXPECT_EQ(ReadRelazioniQuadri(CF), VUOTO);
        ASSERT_TRUE(SegnaQuadriDaRivedere(CF, {20}));
        EXPECT_EQ(ReadRelazioniQuadri(CF), Testo({{20, 'R'}}));
        EXPECT_EQ(Letture(Registro), 0) << Registro.Testi.join(u'\n').toStdString();
    }
    // The session's own write of the table by another statement is read.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella(3) + QStringLiteral(" set relazsq = \"") +
                          Testo({{10, 'R'}}) + QStringLiteral("\"")));
    EXPECT_EQ(ReadRelazioniQuadri(CF), Testo({{10, 'R'}}));
    ASSERT_TRUE(SegnaQuadriDaRivedere(CF, {20}));
    c->Commit();
    // Another workstation's change once the transaction is over: outside a transaction and in the
    // next one, the row as it is now.
    const auto Altra = NuovaConnessione();
    Altra->Esegui(QStringLiteral("update ") + Tabella(3) + QStringLiteral(" set relazsq = '") + Testo({{30, 'R'}}) +
                  QStringLiteral("'"));
    EXPECT_EQ(ReadRelazioniQuadri(CF), Testo({{30, 'R'}}));
    c->StartTransaction();
    EXPECT_EQ(ReadRelazioniQuadri(CF), Testo({{30, 'R'}}));
    c->Rollback();
    // Nor is a text kept from a transaction rolled back.
    c->StartTransaction();
    ASSERT_TRUE(SegnaQuadriDaRivedere(CF, {-30, 20}));
    c->Rollback();
    EXPECT_EQ(ReadRelazioniQuadri(CF), Testo({{30, 'R'}}));
}

// The texts are written by one statement on the taxpayer's key; the table must end as the
// program's general write through a locked dataset (the first row of the key changed, or a row
// added) leaves it: a key with two rows, a key without a row, a key in another case, quotes in
// the key and in the values.
TEST_P(TestLibStatoQuadri, ScritturaDelloStatoComeQuellaDelDatasetBloccato) {
    // A damaged or older database may hold two rows of one key.
    ASSERT_TRUE(UniDB->EliminaIndice(Tabella(3)));
    PrgConf.AppInfo.UserName = QStringLiteral("d'Angelo \"Gino\"");
    const QString Ostile = QStringLiteral("O'NEIL \"X\" or 1=1");
    const QStringList Colonne{QStringLiteral("key1"), QStringLiteral("statosq"), QStringLiteral("cognome")};
    struct TCaso {
        const char* Nome;
        QString CodFisc;
        QList<QVariantList> Righe; // key1, statosq, cognome (tells the rows apart)
    };
    const QList<TCaso> Casi = {
        {"due righe della stessa chiave", CF, {{CF, "CCC", "PRIMA"}, {CF, "RRR", "SECONDA"}, {ALTRO, "OOO", "ALTRO"}}},
        {"nessuna riga della chiave", CF, {{ALTRO, "OOO", "ALTRO"}}},
        {"chiave scritta in minuscolo", CF, {{CF.toLower(), "CCC", "MINUSCOLO"}}},
        {"virgolette e apici", Ostile, {{Ostile, "CCC", "OSTILE"}, {ALTRO, "OOO", "ALTRO"}}},
    };
    const QString Nuovo = QStringLiteral("V'C\"R");
    const auto Tabella3 = [] {
        QStringList r;
        const TQueryAperta q(EseguiQuery(QStringLiteral("select key1, statosq, relazsq, ultmoddate, username, cognome from ") +
                                         Tabella(3) + QStringLiteral(" order by cognome, statosq")));
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList Campi;
            for (int i = 0; i < q->FieldCount(); ++i)
                Campi << (q->Fields(i)->IsNull() ? QStringLiteral("<null>") : q->Fields(i)->AsString());
            r << Campi.join(u'|');
        }
        return r;
    };
    const auto Prepara = [&](const TCaso& c) {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(3)));
        for (const QVariantList& v : c.Righe)
            Riga(3, Colonne, v);
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(c.Nome);
        ASSERT_NO_FATAL_FAILURE(Prepara(c));
        ASSERT_TRUE(SetValoreCampo(Tabella(3), {QStringLiteral("key1")}, {c.CodFisc},
                                   {QStringLiteral("statosq"), QStringLiteral("ultmoddate"), QStringLiteral("username")},
                                   {Nuovo, UltimaModificaAdesso(), PrgConf.AppInfo.UserName}, 2));
        const QStringList Atteso = Tabella3();
        ASSERT_NO_FATAL_FAILURE(Prepara(c));
        ASSERT_TRUE(ScriviStatusSQ(c.CodFisc, Nuovo));
        EXPECT_EQ(Tabella3(), Atteso);
    }
    EXPECT_EQ(ReadStatusSQ(Ostile), Nuovo);
    EXPECT_EQ(Valore(3, Ostile, QStringLiteral("username")), PrgConf.AppInfo.UserName);
}

// The write takes the frontispiece table's lock and gives it back; a caller that holds the lock for
// its run (an import) keeps it after the write.
TEST_P(TestLibStatoQuadri, LockDellaTabellaNellaScritturaDelloStato) {
    Frontespizio(CF, Testo({}), Testo({}));
    ASSERT_TRUE(UpdateStatusSQ(QList<int>{10}, CF));
    EXPECT_FALSE(TabellaBloccata(Tabella(3)));
    ASSERT_TRUE(StartLockNomeTabella(Tabella(3), QStringLiteral("Importazione"), false));
    ASSERT_TRUE(UpdateStatusSQ(QList<int>{10}, CF, true));
    EXPECT_TRUE(TabellaBloccata(Tabella(3)));
    EXPECT_TRUE(EndLockNomeTabella(Tabella(3)));
}

TEST_P(TestLibStatoQuadri, AggiornamentoRifiutatoSenzaScrivere) {
    Frontespizio(CF, Testo({{10, 'C'}}, 5, 'C'), Testo({}));
    EXPECT_TRUE(UpdateStatusSQ(10, {}));
    EXPECT_FALSE(UpdateStatusSQ(42, CF)) << "a section without definition";
    EXPECT_FALSE(UpdateStatusSQ(10, CF)) << "a position beyond the stored text";
    EXPECT_EQ(Valore(3, CF, QStringLiteral("statosq")), Testo({{10, 'C'}}, 5, 'C'));
    EXPECT_FALSE(RimuoviFlagDaRivedere(CF, 0)) << "the central registry has no state";

    // Without the frontispiece's definition nothing reads or writes the texts.
    FreeResInfoList();
    EXPECT_EQ(ReadStatusSQ(CF), QString());
    EXPECT_EQ(ReadRelazioniQuadri(CF), QString());
    EXPECT_FALSE(ScriviStatusSQ(CF, VUOTO));
    EXPECT_FALSE(UpdateStatusSQ(0, CF));
    EXPECT_FALSE(SegnaQuadriDaRivedere(CF, {10}));
}

TEST_P(TestLibStatoQuadri, DichiarazioneVerificata) {
    Frontespizio(CF, {}, {});
    struct TCaso {
        bool Verificata, Registra;
        const char* Key20;
        const char* Key21;
        const char* Key22;
    };
    // From a marked row with time and user.
    const QList<TCaso> Casi = {
        {true, true, "X", "06/05/2025 07:08:09", "mario"},
        {false, false, "", "06/05/2025 07:08:09", "mario"},
        {true, false, "X", "06/05/2025 07:08:09", "mario"},
        {false, true, "", "", ""},
    };
    for (const TCaso& c : Casi) {
        SCOPED_TRACE(testing::Message() << c.Verificata << c.Registra);
        ASSERT_TRUE(SetDichiarazioneVerificata(CF, c.Verificata, c.Registra));
        bool v = !c.Verificata;
        QString Data, Utente;
        ASSERT_TRUE(LeggiDichiarazioneVerificata(CF, v, Data, Utente));
        EXPECT_EQ(v, c.Verificata);
        EXPECT_EQ(IsDichiarazioneVerificata(CF), c.Verificata);
        EXPECT_EQ(Valore(3, CF, QStringLiteral("key20")), QLatin1String(c.Key20));
        EXPECT_EQ(Data, QLatin1String(c.Key21));
        EXPECT_EQ(Utente, QLatin1String(c.Key22));
    }
    // Nothing to mark is not a success.
    EXPECT_FALSE(SetDichiarazioneVerificata(QStringLiteral("NESSUNO"), true, true));
    EXPECT_EQ(NumeroRighe(3, QStringLiteral("NESSUNO")), 0);
    EXPECT_FALSE(IsDichiarazioneVerificata(QStringLiteral("NESSUNO")));
}

TEST_P(TestLibStatoQuadri, CancellazioneEPresenzaDelDichiarante) {
    Frontespizio(CF, {}, {});
    Frontespizio(ALTRO, {}, {});
    Riga(10, {QStringLiteral("key1")}, {CF});
    EXPECT_TRUE(EsisteDichiarante(CF, 10));
    EXPECT_FALSE(EsisteDichiarante(ALTRO, 10));
    EXPECT_FALSE(EsisteDichiarante(CF, 42));

    EXPECT_TRUE(CancellaDichiarante(CF));
    EXPECT_FALSE(EsisteDichiarante(CF, 3));
    EXPECT_TRUE(EsisteDichiarante(ALTRO, 3));
    // Nothing deleted: a taxpayer that is not there, or an empty key.
    EXPECT_FALSE(CancellaDichiarante(CF));
    EXPECT_FALSE(CancellaDichiarante({}));
    // The key lock was released each time.
    EXPECT_TRUE(StartLock(CF, ltKey, {}, false));
    EXPECT_TRUE(EndLock(CF, ltKey));
}

TEST_P(TestLibStatoQuadri, CodiciFiscaliConVirgoletteOApiciToccanoSoloLeProprieRighe) {
    Frontespizio(CF, Testo({{10, 'C'}}), Testo({{10, 'R'}}));
    ASSERT_TRUE(SetDichiarazioneVerificata(CF, true, true));
    Riga(20, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("newstatus")},
         {CF, 1, QStringLiteral("R")});
    for (const QString& Ostile : {QStringLiteral("X\" or key1 <> \"Y"), QStringLiteral("X' or '1'='1"),
                                  QStringLiteral("\"\""), QStringLiteral("%")}) {
        SCOPED_TRACE(Ostile.toStdString());
        EXPECT_TRUE(ScriviStatusSQ(Ostile, VUOTO));
        EXPECT_TRUE(SegnaQuadriDaRivedere(Ostile, {-10}));
        EXPECT_TRUE(UpdateStatusSQ(0, Ostile));
        EXPECT_TRUE(SetDichiarazioneVerificata(Ostile, false, true));
        EXPECT_TRUE(RimuoviFlagDaRivedere(Ostile, 20));
        EXPECT_TRUE(CancellaDichiarante(Ostile));
        EXPECT_EQ(NumeroRighe(3, Ostile), 0);
        EXPECT_EQ(Valore(3, CF, QStringLiteral("statosq")), Testo({{10, 'C'}}));
        EXPECT_EQ(Valore(3, CF, QStringLiteral("relazsq")), Testo({{10, 'R'}}));
        EXPECT_TRUE(IsDichiarazioneVerificata(CF));
        EXPECT_EQ(GetStatusCompilazione(20, CF), QLatin1Char('R'));
    }
}

// The columns of an existing card are written; a code without a card gets none made for it.
TEST_P(TestLibStatoQuadri, AnagraficaUnica) {
    ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(0), {QStringLiteral("key1")}, {CF}));
    ASSERT_TRUE(SetValoriAnagraficaUnica(CF, {QStringLiteral("nome")}, {QStringLiteral("MARIO")}));
    ASSERT_TRUE(SetValoriAnagraficaUnica(CF, {QStringLiteral("cogn_rag_s")}, {QStringLiteral("ROSSI")}));
    EXPECT_EQ(NumeroRighe(0, CF), 1);
    EXPECT_EQ(Valore(0, CF, QStringLiteral("nome")), QStringLiteral("MARIO"));
    EXPECT_EQ(Valore(0, CF, QStringLiteral("cogn_rag_s")), QStringLiteral("ROSSI"));

    EXPECT_TRUE(SetValoriAnagraficaUnica(ALTRO, {QStringLiteral("cogn_rag_s")}, {QStringLiteral("BIANCHI")}));
    EXPECT_EQ(NumeroRighe(0, ALTRO), 0);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibStatoQuadri);

TEST(EstraiCodFiscReale, ParteDavantiAlPrimoTrattino) {
    const std::pair<const char*, const char*> Casi[] = {
        {"RSSMRA80A01H501U_2", "RSSMRA80A01H501U"},
        {"RSSMRA80A01H501U", "RSSMRA80A01H501U"},
        {"A_B_C", "A"},
        {"_X", ""},
        {"", ""},
    };
    for (const auto& [Chiave, Atteso] : Casi)
        EXPECT_EQ(EstraiCodFiscReale(QLatin1String(Chiave)), QLatin1String(Atteso)) << Chiave;
}

} // namespace
