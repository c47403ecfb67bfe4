// Loading, saving, deleting and copying the row of a mask: the transaction around a save and what
// it undoes, saves that fail and say so, the marks of the dependent sections, the duplicate of a
// row with its own lists, and hostile keys, on both engines.

#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/MaschereTest.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <utility>

namespace {

using TCodici = QList<quint32>;

const QString Verdi = QStringLiteral("VRDLGU75B02F205X");

class TestMaskFormRecord : public TSessioneMaschereTest {
protected:
    static QString Relazione(int IdRes) { return RelazSQ().mid(IdRes - 1, 1); }
    static QString Relazioni(const QList<int>& IdRes) {
        const QString r = RelazSQ();
        QString t;
        for (int i : IdRes)
            t += r.mid(i - 1, 1);
        return t;
    }
    static QStringList Righe(int IdRes, const QString& Colonne, const QString& Ordine = QStringLiteral("key1")) {
        return RigheQuery(QStringLiteral("select ") + Colonne + QStringLiteral(" from ") + Tabella(IdRes) +
                          QStringLiteral(" order by ") + Ordine);
    }
    // The other workstation, "bianchi" on "pc-altro", with the test's definitions loaded.
    std::unique_ptr<TLockPeer> PostazioneB() {
        auto b = AltraPostazione();
        EXPECT_EQ(b->Comando(QStringLiteral("indice MASCHERE-TEST.INF")), 1);
        return b;
    }
    // Opens the window of the section, types the value into the field and saves: whether it saved.
    bool DigitaESalva(int IdRes, int IdMask, const QString& Valore) {
        bool salvato = false;
        EXPECT_TRUE(Apri(IdRes, [&](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(IdMask, Valore));
            salvato = F.SalvaMaschera(false, true);
        })) << MessaggiMostrati();
        return salvato;
    }
    // The section's row as an office has it: an income not typed yet, a withholding of 6000.
    static void RigaDiPartenza() {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(14)));
        Riga(14, {QStringLiteral("importo"), QStringLiteral("numero")}, {100, 6000});
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestMaskFormRecord);

TEST_P(TestMaskFormRecord, TransazioneAnnullataDa76ERiprese91DopoIlCommit) {
    StatoQuadri({{7, 'C'}, {14, 'C'}, {19, 'C'}}, {7, 14});
    Riga(19, {QStringLiteral("reddito")}, {100});
    Riga(0, {QStringLiteral("cogn_rag_s")}, {QStringLiteral("ROSSI")});
    Risposte[MSG_ON_SAVE_DB_INIT_TRANSACTION] = 1;
    Risposte[MSG_ON_AFTER_SAVE_DB] = 2;
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_AFTER_INIT_MASK_FORM)
            AssignIdMaskExtToAnagrUnica({QStringLiteral("cogn_rag_s")}, {101});
    };
    // The other mask, open under this one, records its resumptions and whether a transaction
    // was open then.
    QList<bool> ripreseInTransazione;
    const auto esterna = [&](quint32 Msg, qint32, qint32, THandleEventParams&) -> qint32 {
        if (Msg == MSG_DORIPRESA)
            ripreseInTransazione << UniDB->Connessione()->InTransaction();
        return 0;
    };
    bool primo = true, secondo = false, modificato = false;
    QString relazioniDopoRifiuto;
    QStringList righeDopoRifiuto, registroDopoRifiuto;
    TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest&) {
        ripreseInTransazione.clear();
        Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(101, QStringLiteral("VERDI")));
            primo = F.SalvaMaschera(false, true);
            modificato = F.QuadroModificato();
            relazioniDopoRifiuto = RelazSQ();
            righeDopoRifiuto = Righe(14, QStringLiteral("testo"));
            registroDopoRifiuto = Righe(0, QStringLiteral("cogn_rag_s"));
            Risposte[MSG_ON_AFTER_SAVE_DB] = 0;
            secondo = F.SalvaMaschera(false, true);
        }, {}, {19, -7});
    });
    ASSERT_TRUE(CreateMaskForm(19, {}, {}, esterna, {}));
    EXPECT_FALSE(primo);
    EXPECT_TRUE(modificato);
    EXPECT_EQ(relazioniDopoRifiuto.mid(6, 1) + relazioniDopoRifiuto.mid(13, 1) + relazioniDopoRifiuto.mid(18, 1),
              QStringLiteral("RRV"));
    EXPECT_TRUE(righeDopoRifiuto.isEmpty());
    EXPECT_EQ(registroDopoRifiuto, QStringList({QStringLiteral("ROSSI")}));
    EXPECT_TRUE(secondo) << MessaggiMostrati();
    EXPECT_EQ(ripreseInTransazione, QList<bool>({false}));
    EXPECT_EQ(Righe(14, QStringLiteral("testo")), QStringList({QStringLiteral("VERDI")}));
    EXPECT_EQ(Righe(0, QStringLiteral("key1, cogn_rag_s")), QStringList({CodFisc + QStringLiteral("|VERDI")}));
    // Section 19, whose mask opened this one and is still open, is not marked: it takes the saved
    // values at its resumption and recomputes on its own save.
    EXPECT_EQ(Relazioni({19, 7, 14}), QStringLiteral("VVV"));
}

// A field linked to the registry writes its columns into the card its code names when there is
// one; a code without a card gets none made for it, and the section's row keeps what was typed.
TEST_P(TestMaskFormRecord, UnCampoCollegatoScriveSoloSuUnaSchedaEsistente) {
    Riga(0, {QStringLiteral("key1"), QStringLiteral("cogn_rag_s")}, {Verdi, QStringLiteral("VERDI")});
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_AFTER_INIT_MASK_FORM)
            AssignIdMaskToAnagrUnica(142, {QStringLiteral("cogn_rag_s")}, {101});
    };
    const struct {
        QString Codice;
        QStringList Registro;
    } casi[] = {
        {QStringLiteral("ZZZNNN99A01H501X"), {Verdi + QStringLiteral("|VERDI")}},
        {Verdi, {Verdi + QStringLiteral("|BIANCHI")}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Codice.toStdString());
        bool salvato = false;
        ASSERT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_TRUE(V.Digita(142, c.Codice));
            ASSERT_TRUE(V.Digita(101, QStringLiteral("BIANCHI")));
            salvato = F.SalvaMaschera(false, true);
        }));
        EXPECT_TRUE(salvato) << MessaggiMostrati();
        EXPECT_EQ(Righe(0, QStringLiteral("key1, cogn_rag_s")), c.Registro);
        EXPECT_EQ(Righe(14, QStringLiteral("key42, testo")), QStringList({c.Codice + QStringLiteral("|BIANCHI")}));
    }
}

TEST_P(TestMaskFormRecord, SalvataggiFallitiLoDiconoETengonoLaModifica) {
    PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = true;
    auto altra = AltraPostazione();
    struct TCaso {
        const char* Nome;
        std::function<void()> Prepara;
        std::function<void(TVistaMaskFormTest&)> Modifica;
        QString Messaggio;
        std::function<void()> Riordina;
    };
    const auto testo = [](TVistaMaskFormTest& V) { ASSERT_TRUE(V.Digita(101, QStringLiteral("nuovo"))); };
    const TCaso casi[] = {
        {"due righe",
         [] {
             Riga(14, {QStringLiteral("testo")}, {QStringLiteral("uno")});
             Riga(14, {QStringLiteral("testo")}, {QStringLiteral("due")});
         },
         testo, QStringLiteral("Impossibile salvare il quadro: RecordCount > 1!\r\nKey1: ") + CodFisc + QStringLiteral("\r\nKey2: 0"),
         [] { ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(14))); }},
        {"nuovo codice annullato", [] { PrgConf.CurrDich.CodFiscEsteso.clear(); }, testo, QString(),
         [] { PrgConf.CurrDich.CodFiscEsteso = CodFisc; }},
        {"tabella bloccata",
         [&] { EXPECT_EQ(altra->Comando(QStringLiteral("start tbl ") + Tabella(14) + QStringLiteral(" Import")), 0); },
         testo, QString(), [&] { EXPECT_EQ(altra->Comando(QStringLiteral("end tbl ") + Tabella(14)), 1); }},
        {"valore rifiutato all'uscita", [] {},
         [](TVistaMaskFormTest& V) { ASSERT_TRUE(V.Digita(105, QStringLiteral("31/02/2025"))); },
         QStringLiteral("Data inesistente"), [] {}},
    };
    for (const TCaso& c : casi) {
        // Closing a mask recomputes the section's state: each case starts from the same marks.
        ASSERT_NO_FATAL_FAILURE(StatoQuadri({{14, 'C'}, {19, 'C'}}, {14}));
        c.Prepara();
        Eventi.clear();
        RisponditoreTest().Azzera();
        bool salvato = true, modificato = false;
        QString relazioni;
        QStringList domande;
        Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
            c.Modifica(V);
            salvato = F.SalvaMaschera(false, true);
            modificato = F.QuadroModificato() && F.PannelliStato[1] == QStringLiteral("Modificato");
            relazioni = Relazioni({14, 19});
            // Closed without saving: the edit is given up on purpose.
            RisponditoreTest().AccodaRisultato(RispostaNo);
            EXPECT_TRUE(V.ChiudiFinestra());
            for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
                domande << d.Testo;
        });
        EXPECT_FALSE(salvato) << c.Nome;
        EXPECT_TRUE(modificato) << c.Nome;
        EXPECT_FALSE(Codici().contains(MSG_ON_AFTER_SAVE_DB)) << c.Nome;
        EXPECT_EQ(relazioni, QStringLiteral("RV")) << c.Nome;
        EXPECT_TRUE(domande.contains(QStringLiteral("Salvare il quadro prima di uscire?"))) << c.Nome;
        if (!c.Messaggio.isEmpty()) {
            EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << c.Nome << "\n" << MessaggiMostrati();
        }
        c.Riordina();
    }
    EXPECT_TRUE(Righe(14, QStringLiteral("testo")).isEmpty());
}

// Another workstation saves the section after this window read it (the lock list let it, as a list
// that is wrong would): this window's save writes nothing over it and says who saved it and when;
// what was typed stays on screen, read-only, and closing asks before it is dropped.
TEST_P(TestMaskFormRecord, UnSalvataggioNonScriveSopraQuelloCheUnAltraPostazioneHaSalvatoDopoLaLettura) {
    PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = true;
    ASSERT_NO_FATAL_FAILURE(RigaDiPartenza());
    auto b = PostazioneB();
    QStringList statoDopoB, messaggi, domande;
    bool salvato = true, ancora = true, modificabile = true, chiusaAlNo = true;
    QString digitato;
    ASSERT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
        ASSERT_EQ(b->Comando(QStringLiteral("salva 14 107 7000")), 1);
        ASSERT_EQ(b->Comando(QStringLiteral("end share ") + CodFisc), 1);
        statoDopoB = StatoDatabase(NomeDatabase());
        ASSERT_TRUE(V.Digita(102, QStringLiteral("31000")));
        salvato = F.SalvaMaschera(false, true);
        messaggi = TestiDialoghi();
        ancora = F.SalvaMaschera(false, true);
        digitato = F.TrovaMaskObj(102)->AsString();
        // Read-only, yet enabled: what it shows can be selected and copied.
        ASSERT_TRUE(V.ImpostaFocus(cmCampo, F.TrovaMaskObj(107)));
        modificabile = !F.TrovaMaskObj(107)->ReadOnly() || !F.TrovaMaskObj(107)->Enabled();
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(RispostaNo);
        chiusaAlNo = V.ChiudiFinestra();
        RisponditoreTest().AccodaRisultato(RispostaSi);
        EXPECT_TRUE(V.ChiudiFinestra());
        for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
            domande << d.Testo;
    })) << MessaggiMostrati();
    EXPECT_FALSE(salvato);
    EXPECT_FALSE(ancora);
    EXPECT_EQ(digitato, QStringLiteral("31000,00"));
    EXPECT_FALSE(modificabile);
    EXPECT_FALSE(chiusaAlNo);
    ASSERT_EQ(messaggi.size(), 1) << messaggi.join(u'\n').toStdString();
    const QStringList righe = messaggi[0].split(QStringLiteral("\r\n"));
    EXPECT_EQ(righe.value(0), QStringLiteral("Il quadro non è stato salvato."));
    EXPECT_TRUE(righe.value(1).startsWith(
        QStringLiteral("Dopo la lettura di questo quadro, un'altra postazione lo ha modificato (bianchi il: ")))
        << righe.value(1).toStdString();
    EXPECT_TRUE(righe.last().startsWith(QStringLiteral("I valori digitati restano nella finestra")));
    const QString domanda = QStringLiteral("I valori digitati in questo quadro non sono stati salvati e andranno "
                                           "persi.\r\nProcedere comunque?");
    EXPECT_EQ(domande, (QStringList{domanda, domanda}));
    // Nothing of this window reached the database: the row is the other workstation's.
    EXPECT_EQ(Righe(14, QStringLiteral("numero, username")), QStringList{QStringLiteral("7000|bianchi")});
    EXPECT_EQ(StatoDatabase(NomeDatabase()), statoDopoB);
}

// The server stops with a section open and a value typed: the save is refused while the locks
// cannot be reached, the value stays typed, and the save goes through once the server is back;
// nothing but the section's row and the taxpayer's section states changes.
class TestMaskFormRecordInterruzione : public TestMaskFormRecord {
protected:
    bool ServerProprio() const override { return true; }
    void Riordina() override {
        RiprendiServer();
        TestMaskFormRecord::Riordina();
    }
    // The server restarts and the other workstation (B) takes the taxpayer at once, not waiting for
    // this one to take its locks back: this workstation has lost its return to it.
    void DichiarazionePresaDopoUnRiavvio(std::unique_ptr<TLockPeer>& B) {
        ASSERT_NO_FATAL_FAILURE(RiavviaServer());
        B = PostazioneB();
        ASSERT_EQ(B->Comando(QStringLiteral("riconferma 0")), 1);
        ASSERT_EQ(B->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestMaskFormRecordInterruzione);

TEST_P(TestMaskFormRecordInterruzione, IlValoreDigitatoSiSalvaQuandoIlServerTorna) {
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("vecchio")});
    const QStringList prima = StatoDatabase(NomeDatabase());
    bool rifiutato = false, modificato = false, salvato = false;
    QString valore, domanda;
    ASSERT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(101, QStringLiteral("nuovo")));
        ASSERT_NO_FATAL_FAILURE(InterrompiServer());
        RisponditoreTest().AccodaRisultato(RispostaNo); // no retry while the server is away
        rifiutato = !F.SalvaMaschera(false, true);
        modificato = F.QuadroModificato();
        valore = F.TrovaMaskObj(101)->AsString();
        domanda = TestiDialoghi().join(u'\n');
        ASSERT_NO_FATAL_FAILURE(RiprendiServer());
        RisponditoreTest().Azzera();
        salvato = F.SalvaMaschera(false, true);
    })) << MessaggiMostrati();
    EXPECT_TRUE(rifiutato);
    EXPECT_TRUE(modificato);
    EXPECT_EQ(valore, QStringLiteral("nuovo"));
    EXPECT_TRUE(domanda.startsWith(QStringLiteral("Non è stato possibile salvare:"))) << domanda.toStdString();
    EXPECT_TRUE(salvato) << MessaggiMostrati();
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
    EXPECT_EQ(Righe(14, QStringLiteral("testo")), QStringList{QStringLiteral("nuovo")});
    const QStringList dopo = StatoDatabase(NomeDatabase());
    ASSERT_EQ(dopo.size(), prima.size());
    for (qsizetype i = 0; i < prima.size(); ++i) {
        const QString tabella = prima[i].section(u':', 0, 0);
        if (tabella != Tabella(14) && tabella != Tabella(3)) {
            EXPECT_EQ(dopo[i], prima[i]);
        }
    }
}

// The server restarts while this workstation holds the taxpayer and it does not come back in time:
// another workstation takes the taxpayer. Whether that one saves before this window's save or
// after, this window saves nothing, says who holds the return now and keeps what was typed; the
// other's values stay. Every window of the taxpayer is read-only until it is selected again.
TEST_P(TestMaskFormRecordInterruzione, UnaDichiarazionePresaDaUnAltraPostazioneDopoUnRiavvioNonSiSalvaPiu) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "la vita del server di SQLite è quella della sua macchina: un riavvio ferma ogni programma";
    const auto mantenimento = LockSenzaMantenimento();
    for (const bool altraPrima : {true, false}) {
        SCOPED_TRACE(altraPrima ? "l'altra postazione salva prima" : "l'altra postazione salva dopo");
        ASSERT_NO_FATAL_FAILURE(RigaDiPartenza());
        ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
        std::unique_ptr<TLockPeer> b;
        QStringList messaggi, statoDopoB;
        bool salvato = true;
        QString mostrato;
        ASSERT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_NO_FATAL_FAILURE(DichiarazionePresaDopoUnRiavvio(b));
            if (altraPrima) {
                ASSERT_EQ(b->Comando(QStringLiteral("salva 14 107 7000")), 1);
            }
            ASSERT_TRUE(V.Digita(102, QStringLiteral("31000")));
            RisponditoreTest().Azzera();
            salvato = F.SalvaMaschera(false, true);
            messaggi = TestiDialoghi();
            if (!altraPrima) {
                ASSERT_EQ(b->Comando(QStringLiteral("salva 14 107 7000")), 1);
            }
            mostrato = F.TrovaMaskObj(102)->AsString();
            statoDopoB = StatoDatabase(NomeDatabase());
            RisponditoreTest().AccodaRisultato(RispostaSi); // the close drops what was typed
        })) << MessaggiMostrati();
        EXPECT_FALSE(salvato);
        EXPECT_EQ(mostrato, QStringLiteral("31000,00"));
        ASSERT_EQ(messaggi.size(), 1) << messaggi.join(u'\n').toStdString();
        EXPECT_TRUE(messaggi[0].startsWith(QStringLiteral("Il quadro non è stato salvato.\r\nLa dichiarazione ") +
                                           CodFisc + QStringLiteral(" è ora in uso da bianchi sul computer pc-altro (")))
            << messaggi[0].toStdString();
        EXPECT_EQ(Righe(14, QStringLiteral("numero, username")), QStringList{QStringLiteral("7000|bianchi")});
        EXPECT_EQ(StatoDatabase(NomeDatabase()), statoDopoB);

        // Until the taxpayer is selected again its windows only show, and no recalculation writes.
        bool solaLettura = false;
        RisponditoreTest().Azzera();
        ASSERT_TRUE(Apri(19, [&](TMaskForm& F, TVistaMaskFormTest&) { solaLettura = F.QuadroSolaConsultazione(); }));
        EXPECT_TRUE(solaLettura);
        EXPECT_TRUE(DialogoMostrato(QStringLiteral(" è ora in uso da bianchi sul computer pc-altro"))) << MessaggiMostrati();
        EXPECT_FALSE(Ricalcola(14));
        EXPECT_EQ(StatoDatabase(NomeDatabase()), statoDopoB);

        // Selected again once the other one let it go, the return is this workstation's again.
        ASSERT_EQ(b->Comando(QStringLiteral("end share ") + CodFisc), 1);
        EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
        ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
        EXPECT_TRUE(DigitaESalva(14, 102, QStringLiteral("31500"))) << MessaggiMostrati();
        EXPECT_EQ(Righe(14, QStringLiteral("numero, username")), QStringList{QStringLiteral("7000|rossi")});
        EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
    }
}

// A window that saved while its workstation held the return, and then lost it: the next save is
// refused like the first one would have been. Its check is made anew at every save.
TEST_P(TestMaskFormRecordInterruzione, UnaFinestraCheHaSalvatoEPoiPersoLaDichiarazioneNonSalvaPiu) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "la vita del server di SQLite è quella della sua macchina: un riavvio ferma ogni programma";
    const auto mantenimento = LockSenzaMantenimento();
    ASSERT_NO_FATAL_FAILURE(RigaDiPartenza());
    ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
    std::unique_ptr<TLockPeer> b;
    bool primo = false, secondo = true;
    QStringList messaggi;
    ASSERT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(102, QStringLiteral("31000")));
        primo = F.SalvaMaschera(false, true);
        ASSERT_NO_FATAL_FAILURE(DichiarazionePresaDopoUnRiavvio(b));
        ASSERT_TRUE(V.Digita(102, QStringLiteral("32000")));
        RisponditoreTest().Azzera();
        secondo = F.SalvaMaschera(false, true);
        messaggi = TestiDialoghi();
        RisponditoreTest().AccodaRisultato(RispostaSi); // the close drops what was typed
    })) << MessaggiMostrati();
    EXPECT_TRUE(primo);
    EXPECT_FALSE(secondo);
    ASSERT_EQ(messaggi.size(), 1) << messaggi.join(u'\n').toStdString();
    EXPECT_TRUE(messaggi[0].startsWith(QStringLiteral("Il quadro non è stato salvato.\r\nLa dichiarazione ") + CodFisc +
                                       QStringLiteral(" è ora in uso da bianchi sul computer pc-altro (")))
        << messaggi[0].toStdString();
    EXPECT_EQ(Righe(14, QStringLiteral("importo, numero")), QStringList{QStringLiteral("31000|6000")});
    ASSERT_EQ(b->Comando(QStringLiteral("salva 14 107 7000")), 1);
    EXPECT_EQ(Righe(14, QStringLiteral("importo, numero, username")), QStringList{QStringLiteral("31000|7000|bianchi")});
    EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
}

// Every workstation of an office may run as one user. The other one took the return while this
// one did not answer, saved the section and closed; this one then takes its lock back (nobody
// holds it) and writes the section's table itself. Its window, read before the other's save, still
// writes nothing over it: the row changed after the read, and this workstation did not hold the
// return all along.
TEST_P(TestMaskFormRecordInterruzione, UnaFinestraLettaPrimaDelSalvataggioDiUnAltraPostazioneNonLoCancella) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "la vita del server di SQLite è quella della sua macchina: un riavvio ferma ogni programma";
    const auto mantenimento = LockSenzaMantenimento();
    ASSERT_NO_FATAL_FAILURE(RigaDiPartenza());
    ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
    bool salvato = true;
    QStringList messaggi;
    ASSERT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_NO_FATAL_FAILURE(RiavviaServer());
        {
            auto b = AltraPostazione(PrgConf.AppInfo.UserName);
            ASSERT_EQ(b->Comando(QStringLiteral("indice MASCHERE-TEST.INF")), 1);
            ASSERT_EQ(b->Comando(QStringLiteral("riconferma 0")), 1);
            ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
            ASSERT_EQ(b->Comando(QStringLiteral("salva 14 107 333")), 1);
            ASSERT_EQ(b->Comando(QStringLiteral("fine")), 1);
        }
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella(14) + QStringLiteral(" set testo = \"proprio\" where key1 = \"") +
                              CodFisc + u'"'))
            << MessaggiMostrati();
        ASSERT_TRUE(V.Digita(102, QStringLiteral("31000")));
        RisponditoreTest().Azzera();
        salvato = F.SalvaMaschera(false, true);
        messaggi = TestiDialoghi();
        RisponditoreTest().AccodaRisultato(RispostaSi); // the close drops what was typed
    })) << MessaggiMostrati();
    EXPECT_FALSE(salvato);
    ASSERT_EQ(messaggi.size(), 1) << messaggi.join(u'\n').toStdString();
    EXPECT_TRUE(messaggi[0].startsWith(QStringLiteral("Il quadro non è stato salvato.\r\nDopo la lettura di questo quadro, "
                                                      "un'altra postazione lo ha modificato (rossi il: ")))
        << messaggi[0].toStdString();
    EXPECT_EQ(Righe(14, QStringLiteral("importo, numero, testo")), QStringList{QStringLiteral("100|333|proprio")});
    EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
}

// A window made read-only because another workstation took its return, closed: it asks before
// dropping values only when the user typed some. What the section's own computations wrote, as the
// window opened and at the refused save, is no typing of the user's; a value typed after them is.
TEST_P(TestMaskFormRecordInterruzione,
       UnaFinestraRimastaSenzaLaDichiarazioneChiedeDiLasciareSoloIValoriDigitati) {
    if (!IsPostgreSQL())
        GTEST_SKIP()
            << "la vita del server di SQLite è quella della sua macchina: un riavvio ferma ogni programma";
    PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = true;
    const auto mantenimento = LockSenzaMantenimento();
    // The section computes a field of its own as its window opens and as it saves.
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_AFTER_INIT_MASK_FORM || e.Msg == MSG_ON_SAVE_DB)
            SetMaskString(107, QStringLiteral("8000"));
    };
    const QString domanda =
        QStringLiteral("I valori digitati in questo quadro non sono stati salvati e andranno "
                       "persi.\r\nProcedere comunque?");
    for (const bool digitato : {false, true}) {
        SCOPED_TRACE(digitato ? "un valore digitato" : "nulla digitato");
        ASSERT_NO_FATAL_FAILURE(RigaDiPartenza());
        ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
        std::unique_ptr<TLockPeer> b;
        bool salvato = true;
        QStringList domande;
        ASSERT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
            ASSERT_NO_FATAL_FAILURE(DichiarazionePresaDopoUnRiavvio(b));
            if (digitato) {
                ASSERT_TRUE(V.Digita(102, QStringLiteral("31000")));
            }
            salvato = F.SalvaMaschera(false, true);
            EXPECT_TRUE(F.QuadroSolaConsultazione());
            RisponditoreTest().Azzera();
            if (digitato)
                RisponditoreTest().AccodaRisultato(RispostaSi);
            EXPECT_TRUE(V.ChiudiFinestra());
            domande = TestiDialoghi();
        })) << MessaggiMostrati();
        EXPECT_FALSE(salvato);
        EXPECT_EQ(domande, digitato ? QStringList{domanda} : QStringList())
            << domande.join(u'\n').toStdString();
        EXPECT_EQ(Righe(14, QStringLiteral("importo, numero")), QStringList{QStringLiteral("100|6000")});
        // Selected again once the other one let it go, the return is this workstation's again.
        ASSERT_EQ(b->Comando(QStringLiteral("end share ") + CodFisc), 1);
        EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
        ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
        EXPECT_TRUE(DigitaESalva(14, 102, QStringLiteral("31500"))) << MessaggiMostrati();
        EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
    }
}

// The other way round: the other workstation held the taxpayer when the server restarted and did
// not come back in time; this one took it. Whether this one saves first or not, the other one's
// save writes nothing.
TEST_P(TestMaskFormRecordInterruzione, UnAltraPostazioneCheHaPersoLaDichiarazioneNonLaSalvaSopraQuesta) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "la vita del server di SQLite è quella della sua macchina: un riavvio ferma ogni programma";
    const int attesa = std::exchange(TLocks::AttesaRiconfermaMs, 0);
    const auto ripristina = qScopeGuard([attesa] { TLocks::AttesaRiconfermaMs = attesa; });
    for (const bool questaPrima : {true, false}) {
        SCOPED_TRACE(questaPrima ? "questa postazione salva prima" : "questa postazione salva dopo");
        ASSERT_NO_FATAL_FAILURE(RigaDiPartenza());
        auto b = PostazioneB();
        ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrPreso);
        ASSERT_NO_FATAL_FAILURE(RiavviaServer());
        ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false)) << MessaggiMostrati();
        const auto salvaB = [&] { EXPECT_EQ(b->Comando(QStringLiteral("salva 14 107 7000")), 0) << b->Messaggi(); };
        if (!questaPrima)
            salvaB();
        EXPECT_TRUE(DigitaESalva(14, 102, QStringLiteral("31000"))) << MessaggiMostrati();
        if (questaPrima)
            salvaB();
        EXPECT_EQ(Righe(14, QStringLiteral("importo, numero, username")),
                  QStringList{QStringLiteral("31000|6000|rossi")});
        EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
    }
}

// A workstation still running when the server restarts keeps its return: the other one waits for it
// as before the restart, whether it asks before this one takes its lock back or after, and this
// one saves with no message.
TEST_P(TestMaskFormRecordInterruzione, DopoUnRiavvioLaPostazioneCheGiraTieneLaDichiarazioneELAltraAspetta) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "la vita del server di SQLite è quella della sua macchina: un riavvio ferma ogni programma";
    for (const bool altraPrima : {true, false}) {
        SCOPED_TRACE(altraPrima ? "l'altra postazione chiede prima" : "questa postazione salva prima");
        ASSERT_NO_FATAL_FAILURE(RigaDiPartenza());
        ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
        ASSERT_NO_FATAL_FAILURE(RiavviaServer());
        auto b = PostazioneB();
        if (altraPrima) {
            EXPECT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrOccupato);
        }
        RisponditoreTest().Azzera();
        EXPECT_TRUE(DigitaESalva(14, 102, QStringLiteral("31000")));
        EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
        EXPECT_EQ(b->Comando(QStringLiteral("seleziona ") + CodFisc), lrOccupato);
        EXPECT_EQ(Righe(14, QStringLiteral("importo, numero")), QStringList{QStringLiteral("31000|6000")});
        EXPECT_TRUE(EndLock(CodFisc, ltShareKey));
    }
}

// Two workstations run when the server restarts, and the other one closes: this one goes on. It
// selects another taxpayer, saves and closes with no message.
TEST_P(TestMaskFormRecordInterruzione, DopoUnRiavvioLaChiusuraDiUnAltraPostazioneNonFermaQuesta) {
    const QString Altro = QStringLiteral("VRDLGU75B02F205X");
    ASSERT_TRUE(StartLock(CodFisc, ltShareKey, QStringLiteral("Stato quadri"), false));
    auto b = PostazioneB();
    ASSERT_EQ(b->Comando(QStringLiteral("seleziona ") + Altro), lrPreso);
    ASSERT_NO_FATAL_FAILURE(RiavviaServer());
    ASSERT_EQ(b->Comando(QStringLiteral("fine")), 1);
    RisponditoreTest().Azzera();
    ASSERT_TRUE(EndLock(CodFisc, ltShareKey));
    ASSERT_TRUE(StartLock(Altro, ltShareKey, QStringLiteral("Stato quadri"), false));
    PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = Altro;
    EXPECT_TRUE(DigitaESalva(19, 101, QStringLiteral("1500")));
    EXPECT_TRUE(EndLock(Altro, ltShareKey));
    DoneLocks();
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty()) << RisponditoreTest().FinestreMostrate().join(u' ').toStdString();
    EXPECT_EQ(RigheQuery(QStringLiteral("select key1 from ") + Tabella(19)), QStringList{Altro});
    ASSERT_TRUE(InitLocks(NomeDatabase()));
}

// A mandatory field left empty refuses the save before the section is asked: the message says so
// and the focus goes to the field. An amount reading zero is empty.
TEST_P(TestMaskFormRecord, UnCampoObbligatorioVuotoFermaIlSalvataggio) {
    ASSERT_TRUE(UniDB->CreaTabella(86, {}, {}, false, false));
    struct TCaso {
        const char* Nome;
        std::function<void(TVistaMaskFormTest&)> Compila;
        int Focus;
        const char* Campo;
    };
    const TCaso casi[] = {
        {"descrizione vuota", [](TVistaMaskFormTest& V) { ASSERT_TRUE(V.Digita(109, QStringLiteral("150"))); }, 101,
         "Descrizione della rata"},
        {"importo zero",
         [](TVistaMaskFormTest& V) {
             SetMaskObbligatorio({109}, true);
             ASSERT_TRUE(V.Digita(101, QStringLiteral("Rata")));
             ASSERT_TRUE(V.Digita(109, QStringLiteral("0")));
         },
         109, "Importo della rata"},
    };
    for (const TCaso& c : casi) {
        RisponditoreTest().Azzera();
        Eventi.clear();
        Apri(86, [&](TMaskForm& F, TVistaMaskFormTest& V) {
            c.Compila(V);
            EXPECT_FALSE(F.SalvaMaschera(false, true)) << c.Nome;
            ASSERT_NE(F.CurrMaskObj, nullptr);
            EXPECT_EQ(F.CurrMaskObj->IdMask(), c.Focus) << c.Nome;
            EXPECT_TRUE(V.HaFocus(cmCampo)) << c.Nome;
            EXPECT_TRUE(F.QuadroModificato()) << c.Nome;
        });
        // The message names the field the user must fill, as its definition describes it.
        EXPECT_EQ(TestiDialoghi().value(0),
                  QStringLiteral("Campo obbligatorio non compilato:\r\n") + QString::fromUtf8(c.Campo))
            << c.Nome;
        EXPECT_FALSE(Codici().contains(MSG_ON_SAVE_DB)) << c.Nome;
    }
    EXPECT_TRUE(Righe(86, QStringLiteral("descr")).isEmpty());
}

// Two rows where the section has one: neither is shown, and the message says how to mend it.
TEST_P(TestMaskFormRecord, DueRigheDiUnQuadroSingoloNonSiCaricano) {
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("uno")});
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("due")});
    QString testo = QStringLiteral("non letto");
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { testo = F.TrovaMaskObj(101)->AsString(); });
    EXPECT_TRUE(testo.isEmpty());
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Numero elementi > 1\r\nPer risolvere il problema effettuare il "
                                               "controllo elementi dal menu Archivi.")))
        << MessaggiMostrati();
    EXPECT_FALSE(Codici().contains(MSG_DORIPRESA));
}

TEST_P(TestMaskFormRecord, NuovoCodiceChiestoESalvataggioDiUnaMascheraVuota) {
    PrgConf.CurrDich.CodFiscEsteso.clear();
    RisponditoreTest().AccodaFinestra([](QDialog& D) {
        static_cast<TInputMessaggioForm&>(D).EditInput->setCurrentText(QStringLiteral("  NUOVO01  "));
        return mrOk;
    });
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        ASSERT_TRUE(V.Digita(102, QStringLiteral("12")));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        EXPECT_EQ(F.CurrKey1, QStringLiteral("NUOVO01"));
    });
    EXPECT_EQ(Righe(14, QStringLiteral("key1, importo")), QStringList({QStringLiteral("NUOVO01|12")}));

    // Nothing typed: the section decides.
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    RisponditoreTest().Azzera();
    QList<bool> salvati;
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) {
        salvati << F.SalvaMaschera(false, true);
        Risposte[MSG_ON_QUADRO_VUOTO] = 1;
        salvati << F.SalvaMaschera(false, true);
    });
    EXPECT_EQ(salvati, QList<bool>({false, true}));
    EXPECT_EQ(TestiDialoghi().first(), QStringLiteral("Nessun campo compilato.\r\nIl quadro non verrà salvato."));
    EXPECT_EQ(Righe(14, QStringLiteral("key1")), QStringList({QStringLiteral("NUOVO01"), CodFisc}));
}

TEST_P(TestMaskFormRecord, ValoriPerTipoDiColonnaAndataERitorno) {
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) {
        SetMaskString(101, QStringLiteral("Testo"));
        SetMaskFloat(102, 1234.567);
        SetMaskFloat(103, -12.345);
        SetMaskString(104, QStringLiteral("X"));
        SetMaskString(105, QStringLiteral("01/02/2025"));
        SetMaskString(106, QStringLiteral("28/02/2024"));
        SetMaskInteger(107, 42);
        SetMaskString(108, QStringLiteral("prima riga"));
        EXPECT_TRUE(F.QuadroModificato());
        EXPECT_TRUE(F.SalvaMaschera(false, true));
    });
    EXPECT_EQ(Righe(14, QStringLiteral("testo, importo, centesimi, casella, data, datacompatta, numero, note")),
              QStringList({QStringLiteral("Testo|1235|-12,35|X|01/02/2025|20240228|42|prima riga")}));
    QStringList letti;
    Apri(14, [&](TMaskForm&, TVistaMaskFormTest&) {
        for (int id = 101; id <= 108; ++id)
            letti << GetMaskString(id);
    });
    EXPECT_EQ(letti, QStringList({"Testo", "1235,00", "-12,35", "X", "01/02/2025", "28/02/2024", "42", "prima riga"}));
}

// A field's number is seen fresh after every change of its text: typed, written by the program,
// the row read again (also where the stored value is the one the field was last written from)
// and the row changed by another and read again.
TEST_P(TestMaskFormRecord, IlValoreDiUnCampoSegueDigitazioneScritturaERilettura) {
    Riga(14, {QStringLiteral("centesimi")}, {10.5});
    EXPECT_TRUE(Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(GetMaskFloat(103), 10.5);
        ASSERT_TRUE(V.Digita(103, QStringLiteral("30,75")));
        EXPECT_EQ(GetMaskFloat(103), 30.75);
        ASSERT_TRUE(F.CaricaQuadro(false));
        EXPECT_EQ(GetMaskString(103), QStringLiteral("10,50"));
        EXPECT_EQ(GetMaskFloat(103), 10.5);
        SetMaskFloat(103, 1.25);
        EXPECT_EQ(GetMaskFloat(103), 1.25);
        ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + Tabella(14) + QStringLiteral(" set centesimi = 20.25")));
        ASSERT_TRUE(F.CaricaQuadro(false));
        EXPECT_EQ(GetMaskFloat(103), 20.25);
    }));
}

// ---------------------------------------------------------------------------------------------
// Delete and duplicate

TEST_P(TestMaskFormRecord, CancellazioneDelQuadroSingoloSegnaEChiude) {
    StatoQuadri({{14, 'C'}, {19, 'C'}});
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("Mario")});
    RisponditoreTest().AccodaRisultato(RispostaSi);
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(F.CancellaElemento());
        EXPECT_TRUE(V.ChiusuraRichiesta);
        EXPECT_EQ(F.ExitResult, 2);
    }, {}, {19});
    EXPECT_TRUE(Righe(14, QStringLiteral("key1")).isEmpty());
    EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo, QStringLiteral("Si conferma la cancellazione?"));
    EXPECT_TRUE(Codici().contains(MSG_ON_AFTER_DELETE_DB));
    EXPECT_EQ(Relazione(19), QStringLiteral("R"));
    EXPECT_EQ(StatoSQ().mid(13, 1), QStringLiteral("V"));
}

TEST_P(TestMaskFormRecord, DuplicaDiUnElementoSulloStessoDichiarante) {
    for (int n = 1; n <= 3; ++n)
        Riga(11, {QStringLiteral("key2"), QStringLiteral("a")}, {n, QStringLiteral("A%1").arg(n)});
    PrgConf.CurrDich.Elemento = 2;
    RisponditoreTest().AccodaRisultato(RispostaSi);
    qsizetype inizio = 0;
    Apri(11, [&](TMaskForm& F, TVistaMaskFormTest&) {
        inizio = Eventi.size();
        F.Duplica();
        EXPECT_EQ(F.LabelElementi.Testo, QStringLiteral("Totale elementi: 4"));
        EXPECT_EQ(F.CurrKey2, 2);
    });
    QList<TEvento> e;
    for (const TEvento& x : Eventi.mid(inizio))
        if (x.Msg == MSG_ON_SAVE_DB || x.Msg == MSG_BEFORE_DUPLICA_ELEMENTO || x.Msg == MSG_AFTER_DUPLICA_ELEMENTO)
            e << x;
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].Msg, MSG_ON_SAVE_DB);
    EXPECT_EQ(e[1].Msg, MSG_BEFORE_DUPLICA_ELEMENTO);
    EXPECT_EQ(e[1].wParam, 2);
    EXPECT_EQ(e[2].Msg, MSG_AFTER_DUPLICA_ELEMENTO);
    EXPECT_EQ(e[2].wParam, 4);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Duplica effettuata\r\nCodice fiscale: ") + CodFisc +
                                QStringLiteral("\r\nElemento: 4")))
        << MessaggiMostrati();
    EXPECT_EQ(Righe(11, QStringLiteral("key2, a"), QStringLiteral("key2")),
              QStringList({"1|A1", "2|A2", "3|A3", "4|A2"}));
}

TEST_P(TestMaskFormRecord, DuplicaSuUnAltroDichiarante) {
    Riga(3, {QStringLiteral("key1"), QStringLiteral("cognome")}, {Verdi, QStringLiteral("VERDI")});
    ASSERT_TRUE(ScriviStatusSQ(Verdi, QString(100, QLatin1Char('V'))));
    Riga(14, {QStringLiteral("testo"), QStringLiteral("key42")}, {QStringLiteral("FALLISCE"), QStringLiteral("20250101000000000")});
    Riga(14, {QStringLiteral("key1"), QStringLiteral("testo")}, {Verdi, QStringLiteral("di Verdi")});
    Riga(497, {QStringLiteral("key1"), QStringLiteral("key2"), QStringLiteral("key42"), QStringLiteral("descriz"),
               QStringLiteral("importo")},
         {CodFisc, QStringLiteral("importo"), QStringLiteral("20250101000000000"), QStringLiteral("voce"), 10});
    ASSERT_NO_FATAL_FAILURE(RifiutaInserimenti(Tabella(14), QStringLiteral("testo")));
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [](const TGrigliaSelezione& G, QString& Scelta) {
        EXPECT_EQ(G.Caption, QStringLiteral("Elenco"));
        EXPECT_EQ(G.ValoreIniziale, CodFisc);
        Scelta = Verdi;
        return true;
    };
    // A failing append keeps the row it was to replace.
    RisponditoreTest().AccodaRisultato(RispostaSi);
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { F.Duplica(); });
    EXPECT_EQ(Righe(14, QStringLiteral("key1, testo")),
              QStringList({CodFisc + QStringLiteral("|FALLISCE"), Verdi + QStringLiteral("|di Verdi")}));
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Duplica effettuata")));

    ASSERT_TRUE(UpdateValoreCampo(Tabella(14), QStringLiteral("key1"), CodFisc, {QStringLiteral("testo")},
                                  {QStringLiteral("copia")}));
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { F.Duplica(); }, {}, {19});
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Identificativo già presente.\r\nSi vuole sostituire?"))) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Duplica effettuata\r\nCodice fiscale: ") + Verdi +
                                QStringLiteral("\r\nElemento: 0")))
        << MessaggiMostrati();
    const QStringList righe = Righe(14, QStringLiteral("key1, testo, key42"));
    ASSERT_EQ(righe.size(), 2);
    EXPECT_TRUE(righe[1].startsWith(Verdi + QStringLiteral("|copia|")));
    const QString chiave = righe[1].section(u'|', 2);
    EXPECT_EQ(chiave.size(), 17);
    EXPECT_NE(chiave, QStringLiteral("20250101000000000"));
    EXPECT_EQ(Righe(497, QStringLiteral("key1, key42, descriz, importo"), QStringLiteral("key1")),
              QStringList({CodFisc + QStringLiteral("|20250101000000000|voce|10"),
                           Verdi + u'|' + chiave + QStringLiteral("|voce|10")}));
    EXPECT_EQ(ReadRelazioniQuadri(Verdi).mid(18, 1), QStringLiteral("V"));
    EXPECT_EQ(ReadStatusSQ(Verdi).mid(13, 1), QStringLiteral("C"));

    // A verified return takes no copy.
    ASSERT_TRUE(SetDichiarazioneVerificata(Verdi, true, false));
    RisponditoreTest().Azzera();
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { F.Duplica(); });
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Duplica non effettuata\r\nDichiarante ") + Verdi +
                                QStringLiteral(": verificata: togliere la spunta per copiarvi i dati")))
        << MessaggiMostrati();
    EXPECT_EQ(Righe(14, QStringLiteral("key1, testo")),
              QStringList({CodFisc + QStringLiteral("|copia"), Verdi + QStringLiteral("|copia")}));
}

// ---------------------------------------------------------------------------------------------
// Hostile keys and a missing table

TEST_P(TestMaskFormRecord, ChiaviOstiliETabellaMancante) {
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("Mario")});
    const QString ostile = QStringLiteral("x\" or \"1\"=\"1");
    PrgConf.CurrDich.CodFiscEsteso = ostile;
    EXPECT_TRUE(Ricalcola(14));
    EXPECT_TRUE(Eventi.isEmpty());
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_EQ(F.EditMode(), emInserimento);
        EXPECT_TRUE(F.TrovaMaskObj(101)->AsString().isEmpty());
        ASSERT_TRUE(V.Digita(101, QStringLiteral("ostile")));
        EXPECT_TRUE(F.SalvaMaschera(false, true));
    });
    EXPECT_EQ(Righe(14, QStringLiteral("key1, testo")),
              QStringList({CodFisc + QStringLiteral("|Mario"), ostile + QStringLiteral("|ostile")}));

    PrgConf.CurrDich.CodFiscEsteso.clear();
    Eventi.clear();
    EXPECT_TRUE(Ricalcola(14));
    EXPECT_TRUE(Ricalcola(11));
    EXPECT_TRUE(Eventi.isEmpty());

    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table ") + Tabella(14)));
    RisponditoreTest().Azzera();
    bool caricato = true;
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { caricato = F.CaricaQuadro(true); });
    EXPECT_FALSE(caricato);
    EXPECT_TRUE(DialogoMostrato(Tabella(14))) << MessaggiMostrati();
    EXPECT_FALSE(Ricalcola(14));
}

} // namespace
