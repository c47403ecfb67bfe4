// Loading, saving, deleting and copying the row of a mask: the transaction around a save and what
// it undoes, saves that fail and say so, the marks of the dependent sections, the duplicate of a
// row with its own lists, and hostile keys, on both engines.

#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/MaschereTest.h"

#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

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
        RisponditoreTest().AccodaRisultato(RispostaNo); // "Annulla" while the server is away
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
    EXPECT_TRUE(domanda.startsWith(QStringLiteral("Impossibile raggiungere l'archivio dei lock delle postazioni.")))
        << domanda.toStdString();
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
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Duplica non effettuata: dichiarazione verificata"))) << MessaggiMostrati();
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
