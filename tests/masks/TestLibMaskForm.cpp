// The mask session: the events a section receives in window mode and in recalculation mode,
// nesting of masks, refusals of the entries and reports of a failing callback, on both engines.

#include "database/sessione/LibDBValori.h"
#include "framework/LibProgressForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "shell/LibMainForm.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/MaschereTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using TCodici = QList<quint32>;

class TestMaskForm : public TSessioneMaschereTest {
protected:
    // Elements 1..N of the repeated section, field "a" holding "A<n>".
    static void Elementi(const QList<int>& Numeri, const QHash<int, QString>& Stati = {}) {
        for (int n : Numeri)
            Riga(11, {QStringLiteral("key2"), QStringLiteral("a"), QStringLiteral("newstatus")},
                 {n, QStringLiteral("A%1").arg(n), Stati.value(n)});
    }
    static QList<qint32> WParam(const QList<TEvento>& Eventi, quint32 Msg) {
        QList<qint32> r;
        for (const TEvento& e : Eventi)
            if (e.Msg == Msg)
                r << e.wParam;
        return r;
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestMaskForm);

TEST_P(TestMaskForm, FinestraSingoloEventiUscitaCampoESalva) {
    StatoQuadri({{14, 'C'}});
    Riga(14, {QStringLiteral("testo"), QStringLiteral("importo"), QStringLiteral("newstatus"),
              QStringLiteral("ultmoddate"), QStringLiteral("username")},
         {QStringLiteral("Mario"), 1234, QString(), QStringLiteral("202503011015"), QStringLiteral("Rossi")});
    TCodici apertura, uscita, manuale, salva;
    const bool r = Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        apertura = Codici();
        EXPECT_EQ(F.GetStatusInfo(0, 0, 0).size(), 16);
        EXPECT_EQ(F.PannelliStato[0], QStringLiteral("Variazione"));
        EXPECT_EQ(F.PannelliStato[4], QStringLiteral("rossi il: 01/03/2025 10:15"));
        EXPECT_EQ(F.PannelliStato[5], QStringLiteral("Ver. 25.4.15"));
        EXPECT_EQ(F.TrovaMaskObj(101)->AsString(), QStringLiteral("Mario"));
        EXPECT_EQ(F.EditInfoKey1.Testo, CodFisc);
        EXPECT_FALSE(F.QuadroModificato());

        const qsizetype prima = Eventi.size();
        ASSERT_TRUE(V.Digita(101, QStringLiteral("Luigi")));
        EXPECT_TRUE(F.QuadroModificato());
        EXPECT_EQ(F.PannelliStato[1], QStringLiteral("Modificato"));
        V.Esci();
        uscita = Codici(prima);
        EXPECT_EQ(WParam(Eventi.mid(prima), MSG_ON_EXIT), QList<qint32>({101}));
        EXPECT_EQ(WParam(Eventi.mid(prima), MSG_CALCOLO).first(), 101);

        // With the checks off no field event reaches the section.
        F.CheckBoxDisabilitaControlliCambiata(true);
        const qsizetype dopo = Eventi.size();
        ASSERT_TRUE(V.Digita(101, QStringLiteral("Carlo")));
        V.Esci();
        manuale = Codici(dopo);
        F.CheckBoxDisabilitaControlliCambiata(false);

        ASSERT_TRUE(V.ImpostaFocus(cmInfoKey1, nullptr));
        const qsizetype inizio = Eventi.size();
        EXPECT_TRUE(F.SalvaMaschera(false, true));
        salva = Codici(inizio);
        EXPECT_FALSE(F.QuadroModificato());
        // "Salva ed esci" closes the window and tells the opener which code was saved.
        EXPECT_TRUE(F.SalvaMaschera(true, true));
        EXPECT_TRUE(V.ChiusuraRichiesta);
    });
    EXPECT_TRUE(r);
    EXPECT_EQ(PrgConf.LastCodFiscMaskForm, CodFisc);
    EXPECT_EQ(apertura, TCodici({MSG_INIT_MASK_FORM, MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_CALCOLO,
                                 MSG_AFTER_INIT_MASK_FORM}));
    EXPECT_EQ(uscita, TCodici({MSG_ON_ENTER, MSG_ON_EXIT, MSG_CALCOLO, MSG_ON_ENTER}));
    EXPECT_TRUE(manuale.isEmpty()) << manuale.size();
    EXPECT_EQ(salva, TCodici({MSG_ON_SAVE_DB, MSG_ON_SAVE_DB_INIT_TRANSACTION, MSG_ON_AFTER_SAVE_DB,
                              MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_CALCOLO}));
    EXPECT_EQ(Codici().last(), MSG_FREE_MASK_FORM);
    EXPECT_EQ(RigheQuery(QStringLiteral("select testo, importo, newstatus, ultmoddate, username from ") +
                         Tabella(14)),
              QStringList({QStringLiteral("Carlo|1234||202503011015|rossi")}));
    EXPECT_EQ(StatoSQ().at(13), QLatin1Char('C'));
    EXPECT_EQ(MaskFormCorrente, nullptr);
}

TEST_P(TestMaskForm, RigaDaRivedereInCalcoloManualeEDichiarazioneVerificata) {
    Riga(14, {QStringLiteral("testo"), QStringLiteral("newstatus")}, {QStringLiteral("Mario"), QStringLiteral("RM")});
    TCodici codici;
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) {
        codici = Codici();
        EXPECT_TRUE(F.CheckBoxDaRivedere.Spuntata);
        EXPECT_TRUE(F.CheckBoxDisabilitaControlli.Spuntata);
        EXPECT_TRUE(F.CheckBoxDisabilitaControlli.Visibile);
        EXPECT_TRUE(F.QuadroDaRivedere() && F.CalcoloManuale());
    });
    EXPECT_EQ(codici, TCodici({MSG_INIT_MASK_FORM, MSG_SETUP_CAMPI, MSG_AFTER_INIT_MASK_FORM}));

    ASSERT_TRUE(UpdateValoreCampo(Tabella(14), QStringLiteral("key1"), CodFisc, {QStringLiteral("newstatus")}, {QString()}));
    ASSERT_TRUE(SetDichiarazioneVerificata(CodFisc, true, false));
    Eventi.clear();
    RisponditoreTest().Azzera();
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest& V) {
        codici = Codici();
        EXPECT_TRUE(F.QuadroSolaConsultazione());
        EXPECT_TRUE(F.TrovaMaskObj(101)->ReadOnly());
        EXPECT_FALSE(V.Digita(101, QStringLiteral("x")));
        EXPECT_FALSE(F.SalvaQuadro());
    });
    EXPECT_EQ(codici, TCodici({MSG_INIT_MASK_FORM, MSG_SETUP_CAMPI, MSG_AFTER_INIT_MASK_FORM}));
    EXPECT_EQ(TestiDialoghi(), QStringList({QStringLiteral(
                                   "Quadro di sola consultazione\r\n\r\nPer riattivare il quadro agire sul flag di Verificata")}));
}

// ---------------------------------------------------------------------------------------------
// Recalculation

TEST_P(TestMaskForm, RicalcoloDiTreElementiSenzaFinestraETransazione) {
    Elementi({1, 2, 3});
    QList<bool> inTransazione;
    QList<int> elementi;
    Azione = [&](const TEvento& e) {
        if (e.Msg == MSG_ON_SAVE_DB_RICALCOLO || e.Msg == MSG_ON_AFTER_SAVE_DB_RICALCOLO)
            inTransazione << UniDB->Connessione()->InTransaction();
        if (e.Msg == MSG_CALCOLO)
            elementi << GetMaskInteger(15);
    };
    CreateMainForm();
    QList<std::pair<qint32, qint32>> chiuse;
    MainForm->HandleEvent = [&](quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) -> qint32 {
        if (Msg == MSG_AFTER_FREE_MASKFORM)
            chiuse.append({wParam, lParam});
        return 0;
    };
    ASSERT_TRUE(Ricalcola(11));
    QCoreApplication::processEvents();
    FreeMainForm();
    const TCodici elemento = {MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_IF_ESEGUI_RICALCOLO, MSG_CALCOLO,
                              MSG_ON_SAVE_DB_RICALCOLO, MSG_ON_AFTER_SAVE_DB_RICALCOLO};
    EXPECT_EQ(Codici(), TCodici{MSG_INIT_MASK_FORM} + elemento + elemento + elemento + TCodici{MSG_FREE_MASK_FORM});
    EXPECT_EQ(inTransazione, QList<bool>(6, false));
    EXPECT_EQ(elementi, QList<int>({1, 2, 3}));
    EXPECT_EQ(chiuse, (QList<std::pair<qint32, qint32>>{{11, 1}}));
    EXPECT_EQ(RigheQuery(QStringLiteral("select distinct ultmoddate, username from ") + Tabella(11)),
              QStringList({QStringLiteral("202503011015|rossi")}));

    // Only the elements asked for, within those that exist.
    Eventi.clear();
    PrgConf.ShowProgressMaskForm = true;
    QStringList piedi;
    Azione = [&](const TEvento& e) {
        if (e.Msg == MSG_SETUP_CAMPI)
            piedi << MaskFormCorrente->ProgressForm->LabelFooter->text();
    };
    ASSERT_TRUE(Ricalcola(11, {2, 7}));
    EXPECT_EQ(Codici(), TCodici{MSG_INIT_MASK_FORM} + elemento + TCodici{MSG_FREE_MASK_FORM});
    EXPECT_EQ(piedi, QStringList({QStringLiteral("Elemento 2 [ 1 di 2 ]")}));
    PrgConf.ShowProgressMaskForm = false;

    // 98 answered 1 skips the computation alone.
    Eventi.clear();
    Azione = nullptr;
    Risposte[MSG_IF_ESEGUI_RICALCOLO] = 1;
    ASSERT_TRUE(Ricalcola(11, {1}));
    EXPECT_EQ(Codici(), TCodici({MSG_INIT_MASK_FORM, MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_IF_ESEGUI_RICALCOLO,
                                 MSG_ON_SAVE_DB_RICALCOLO, MSG_ON_AFTER_SAVE_DB_RICALCOLO, MSG_FREE_MASK_FORM}));
}

TEST_P(TestMaskForm, RicalcoloDiMilleElementiSenzaWidget) {
    QList<int> numeri;
    for (int n = 1; n <= 1000; ++n)
        numeri << n;
    ASSERT_TRUE(UniDB->InTransazione([&] {
        Elementi(numeri);
        return true;
    }));
    ASSERT_TRUE(QApplication::allWidgets().isEmpty());
    bool widget = false;
    int vuoti = 0;
    Azione = [&](const TEvento& e) {
        widget = widget || !QApplication::allWidgets().isEmpty();
        vuoti += e.Msg == MSG_ON_QUADRO_VUOTO;
        if (e.Msg == MSG_CALCOLO)
            SetMaskFloat(104, GetMaskInteger(15) * 1.5);
    };
    ASSERT_TRUE(Ricalcola(11));
    EXPECT_FALSE(widget);
    EXPECT_EQ(vuoti, 0);
    EXPECT_EQ(Codici().count(MSG_ON_AFTER_SAVE_DB_RICALCOLO), 1000);
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, a, d from ") + Tabella(11) + QStringLiteral(" where key2 in (1, 1000) order by key2")),
              QStringList({QStringLiteral("1|A1|1,5"), QStringLiteral("1000|A1000|1500")}));
}

TEST_P(TestMaskForm, RicalcoloSenzaDescrizioniNeAiuti) {
    CreaTabellaTesto(QStringLiteral("tbgen_regioni"), {{QStringLiteral("key1"), 2}, {QStringLiteral("regione"), 40}},
                     {{QStringLiteral("01"), QStringLiteral("PIEMONTE")}});
    Riga(10, {QStringLiteral("f102"), QStringLiteral("f107")}, {QStringLiteral("01"), QStringLiteral("9999")});
    TRegistroSQL registro;
    ASSERT_TRUE(Ricalcola(10));
    for (const QString& t : registro.Testi)
        for (const char* tabella : {"tbgen_", "tbl_file_gen"})
            EXPECT_FALSE(t.contains(QLatin1String(tabella))) << t.toStdString();
    EXPECT_TRUE(Codici().contains(MSG_ON_AFTER_SAVE_DB_RICALCOLO));
    EXPECT_TRUE(TestiDialoghi().isEmpty()) << MessaggiMostrati();
}

TEST_P(TestMaskForm, RicalcoloDiRigheManualiBuchiENessunaRiga) {
    // No row: nothing is created, no event.
    EXPECT_TRUE(Ricalcola(11));
    EXPECT_TRUE(Ricalcola(14));
    EXPECT_TRUE(Eventi.isEmpty());

    Elementi({1, 2, 4}, {{2, QStringLiteral("M")}});
    EXPECT_FALSE(Ricalcola(11));
    const TCodici calcolato = {MSG_SETUP_CAMPI, MSG_DORIPRESA, MSG_IF_ESEGUI_RICALCOLO, MSG_CALCOLO,
                               MSG_ON_SAVE_DB_RICALCOLO, MSG_ON_AFTER_SAVE_DB_RICALCOLO};
    const TCodici manuale = {MSG_SETUP_CAMPI, MSG_ON_SAVE_DB_RICALCOLO, MSG_ON_AFTER_SAVE_DB_RICALCOLO};
    EXPECT_EQ(Codici(), TCodici{MSG_INIT_MASK_FORM} + calcolato + manuale + TCodici{MSG_SETUP_CAMPI} + calcolato +
                            TCodici{MSG_FREE_MASK_FORM});
    ASSERT_EQ(TestiDialoghi().size(), 1);
    EXPECT_TRUE(TestiDialoghi()[0].startsWith(QStringLiteral("Numero elementi = 0\r\nSQL: select * from ") + Tabella(11)));
    EXPECT_TRUE(TestiDialoghi()[0].contains(QStringLiteral("key2 = 3")));
    EXPECT_EQ(RigheQuery(QStringLiteral("select key2, newstatus from ") + Tabella(11) + QStringLiteral(" order by key2")),
              QStringList({QStringLiteral("1|"), QStringLiteral("2|M"), QStringLiteral("4|")}));
}

TEST_P(TestMaskForm, RicalcoloConLaTabellaTenutaDaUnAltraPostazione) {
    Elementi({1, 2});
    auto altra = AltraPostazione();
    ASSERT_EQ(altra->Comando(QStringLiteral("start tbl ") + Tabella(11) + QStringLiteral(" Import")), 0);
    EXPECT_FALSE(Ricalcola(11));
    EXPECT_TRUE(Eventi.isEmpty());
    // The run holds the table for itself until it ends.
    ASSERT_EQ(altra->Comando(QStringLiteral("end tbl ") + Tabella(11)), 1);
    long long durante = -1;
    Azione = [&](const TEvento& e) {
        if (e.Msg == MSG_ON_AFTER_SAVE_DB_RICALCOLO && durante < 0)
            durante = altra->Comando(QStringLiteral("start tbl ") + Tabella(11) + QStringLiteral(" Import"));
    };
    EXPECT_TRUE(Ricalcola(11));
    EXPECT_EQ(durante, 1);
    EXPECT_EQ(altra->Comando(QStringLiteral("start tbl ") + Tabella(11) + QStringLiteral(" Import")), 0);
}

// ---------------------------------------------------------------------------------------------
// Entries, nesting and failing callbacks

TEST_P(TestMaskForm, RifiutiDelleEntrateLascianoLaMascheraCorrente) {
    TMaskForm esterna;
    ASSERT_EQ(MaskFormCorrente, &esterna);
    struct TCaso {
        const char* Nome;
        std::function<bool()> Apri;
        QString Messaggio;
    };
    const TCaso casi[] = {
        {"callback nulla", [] { return CreateMaskForm(14, {}, {}, nullptr, {}); },
         QStringLiteral("Errore nella funzione: CreateMaskForm\r\nHandleEvent = nil")},
        {"ricalcolo fuori SQ", [this] { return Ricalcola(0); },
         QStringLiteral("Errore nella funzione: CreateMaskForm\r\nQuadro fuori SQ e ricalcolo?")},
        {"IdRes senza definizione", [this] { return Apri(77, {}); },
         QStringLiteral("Errore nella funzione: CreateMaskForm\r\nIdRes: 77 non trovato")},
    };
    for (const TCaso& c : casi) {
        RisponditoreTest().Azzera();
        EXPECT_FALSE(c.Apri()) << c.Nome;
        EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << c.Nome << "\n" << MessaggiMostrati();
        EXPECT_EQ(MaskFormCorrente, &esterna) << c.Nome;
    }
    // Without the window's unit a mask cannot be shown, and says so.
    TVistaMaskFormTest::Disinstalla();
    RisponditoreTest().Azzera();
    EXPECT_FALSE(Apri(14, {}));
    EXPECT_EQ(TestiDialoghi(), QStringList({QStringLiteral("Finestra della maschera: non disponibile")}));
    EXPECT_EQ(MaskFormCorrente, &esterna);
    EXPECT_TRUE(Eventi.isEmpty());
}

TEST_P(TestMaskForm, RicalcoloDentroUnEventoEMascheraCorrente) {
    Riga(19, {QStringLiteral("reddito")}, {100});
    QList<int> correnti;
    int dopo = -1;
    Azione = [&](const TEvento& e) {
        if (MaskFormCorrente)
            correnti << MaskFormCorrente->CurrIdRes;
        if (e.Msg == MSG_AFTER_INIT_MASK_FORM && MaskFormCorrente->CurrIdRes == 14) {
            correnti.clear();
            EXPECT_TRUE(Ricalcola(19));
            dopo = GetMaskIdRes();
        }
    };
    EXPECT_TRUE(Apri(14, {}));
    ASSERT_FALSE(correnti.isEmpty());
    EXPECT_EQ(correnti.first(), 19);
    EXPECT_EQ(dopo, 14);
}

TEST_P(TestMaskForm, CallbackCheSollevaRiportaLoStatoERisponde0) {
    Riga(14, {QStringLiteral("testo")}, {QStringLiteral("Mario")});
    Azione = [](const TEvento& e) {
        if (e.Msg == MSG_CALCOLO)
            throw std::runtime_error("guasto nel calcolo");
    };
    Risposte[MSG_CALCOLO] = 7;
    qint32 risposta = -1;
    Apri(14, [&](TMaskForm& F, TVistaMaskFormTest&) { risposta = F.DoHandleEvent(MSG_CALCOLO, 101, 0); });
    EXPECT_EQ(risposta, 0);
    for (const char* parte : {"guasto nel calcolo", "DoHandleEvent (TMaskForm)", "Quadro: Quadro di prova",
                              "Messaggio: MSG_CALCOLO", "WParam: 101", "Key1: RSSMRA80A01H501U",
                              "Edit mode: Modifica"})
        EXPECT_TRUE(DialogoMostrato(QLatin1String(parte))) << parte << "\n" << MessaggiMostrati();
}

} // namespace
