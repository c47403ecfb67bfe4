// The frontispiece: the boxes the status text ticks, the field rules, the boxes read when the mask
// opens, the checks of a save, the sequence number a new return gets under the table's lock while
// another workstation creates one, and the hand-over from the taxpayer selector to a new return's
// frontispiece. Every case runs beside the person's further return ("..._2"), whose row must not
// change.

#include "sections/QuadroFrontespizio.h"

#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "masks/LibMaskObjs.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"
#include "program/ColonneFrontespizio.h"
#include "program/Y317Servizi.h"
#include "sections/QuadroRX.h"
#include "sections/ServiziQuadri.h"
#include "shell/LibSelezione.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/MaschereTest.h"
#include "tests/support/QuadriTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// A status text of 99 sections all empty but those given.
QString Stato(std::initializer_list<std::pair<int, char>> Sezioni, int Lunghezza = 99) {
    QString s(Lunghezza, u'V');
    for (const auto& [idRes, c] : Sezioni)
        s[idRes - 1] = QLatin1Char(c);
    return s;
}

QStringList Messaggi() {
    QStringList m;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        m << d.Testo;
    return m;
}

} // namespace

// A section counts when its character is anything but "V" or "O"; a box of several sections when
// one of them counts; a text shorter than 99 characters ticks nothing.
TEST(CaselleFrontespizio, IlTestoDiStatoSpuntaLeCaselle) {
    const TCasellaQuadri rc{156, {7}};
    const TCasellaQuadri rp{158, {11, 74, 71}};
    const struct {
        const char* Nome;
        QString StatoSQ;
        bool RC, RP;
    } casi[] = {
        {"vuoto", Stato({}), false, false},
        {"C e R", Stato({{7, 'C'}, {74, 'R'}}), true, true},
        {"anno precedente", Stato({{7, 'O'}, {11, 'O'}}), false, false},
        {"altro carattere", Stato({{7, ' '}, {71, 'M'}}), true, true},
        {"98 caratteri", Stato({{7, 'C'}, {11, 'C'}}, 98), false, false},
        {"nessun testo", QString(), false, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        EXPECT_EQ(CasellaDaStato(c.StatoSQ, rc), c.RC);
        EXPECT_EQ(CasellaDaStato(c.StatoSQ, rp), c.RP);
    }
}

class TestQuadroFrontespizio : public TQuadriTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        // The notes the selector shows beside a return.
        ASSERT_TRUE(UniDB->CreaTabella(IdResAppunti, {}, {}, false, true)) << MessaggiMostrati();
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Estesa, {{"cognome", "ROSSI"}, {"statosq", Stato({{7, 'C'}})}}));
        RigaEstesa = Riga(Estesa, Tutte);
        RisponditoreTest().Azzera();
    }

    static constexpr int IdResAppunti = 498;
    static constexpr int IdResIntermediari = 201;
    static bool Apri(TVistaMaskFormTest::TCopione Copione) {
        TVistaMaskFormTest::Accoda(std::move(Copione));
        return ApriMascheraFrontespizio();
    }
    static QStringList Riga(const QString& Key1, const QStringList& Colonne) {
        return RigheQuery(SQLSelect(Colonne) + SQLFrom(Tabella(3)) +
                          SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, Key1)));
    }
    static void ImpostaStato(const QString& Key1, const QString& StatoSQ) {
        ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Key1, {QStringLiteral("statosq")}, {StatoSQ}));
    }
    static int Focus(TMaskForm& F) { return F.CurrMaskObj ? F.CurrMaskObj->IdMask() : 0; }

    // The further return's row is as the case found it.
    void Riordina() override {
        if (UniDB) {
            EXPECT_EQ(Riga(Estesa, Tutte), RigaEstesa);
        }
        TQuadriTest::Riordina();
    }
    const QStringList Tutte = {"cognome", "nome", "key3", "statosq", "firmadich", "qc_rc", "statociv"};
    QStringList RigaEstesa;
};

// Each rule of a field, on the mask of the current return.
TEST_P(TestQuadroFrontespizio, LeRegoleDeiCampi) {
    const struct {
        const char* Nome;
        std::function<void(TVistaMaskFormTest&)> Azione;
        QList<std::pair<int, QString>> Attesi;
        QStringList MessaggiAttesi;
        QList<std::pair<int, bool>> SolaLettura;
    } casi[] = {
        {"109 6 senza 130",
         [](TVistaMaskFormTest& V) {
             ASSERT_TRUE(V.Digita(109, "6"));
             V.Esci();
         },
         {{109, ""}},
         {},
         {}},
        {"109 6 con 130",
         [](TVistaMaskFormTest& V) {
             SetMaskString(130, QStringLiteral("RSSMRA80A01H501U"));
             ASSERT_TRUE(V.Digita(109, "6"));
             V.Esci();
         },
         {{109, "6"}},
         {},
         {}},
        {"147 2 svuota 1472",
         [](TVistaMaskFormTest& V) {
             SetMaskString(147, QStringLiteral("1"));
             SetMaskString(1472, QStringLiteral("3"));
             ASSERT_TRUE(V.Digita(147, "2"));
             V.Esci();
             EXPECT_EQ(GetMaskString(1472), QString());
             V.Digita(1472, "");
         },
         {},
         {},
         {{1472, true}}},
        {"1472 con 147 1",
         [](TVistaMaskFormTest& V) {
             SetMaskString(147, QStringLiteral("1"));
             V.Digita(1472, "3");
         },
         {},
         {},
         {{1472, false}}},
        {"date incompatibili",
         [](TVistaMaskFormTest& V) {
             SetMaskString(135, QStringLiteral("14/01/2025"));
             ASSERT_TRUE(V.Digita(133, "15/01/2025"));
             V.Esci();
         },
         {},
         {"Date incompatibili"},
         {}},
        {"date compatibili",
         [](TVistaMaskFormTest& V) {
             SetMaskString(135, QStringLiteral("01/02/2025"));
             ASSERT_TRUE(V.Digita(133, "15/01/2025"));
             V.Esci();
         },
         {{133, "15/01/2025"}, {135, "01/02/2025"}},
         {},
         {}},
        // A date of the engagement outside the year is refused naming the field, which goes back
        // to the date it had.
        {"data dell'impegno fuori dai limiti",
         [](TVistaMaskFormTest& V) {
             SetMaskString(139, QStringLiteral("10/05/2025"));
             ASSERT_TRUE(V.Digita(139, "01/01/2026"));
             V.Esci();
         },
         {{139, "10/05/2025"}},
         {"Data fuori dai limiti nel campo Data dell'impegno: \"01/01/2026\".\r\nMin: 01/01/2025\r\n"
          "Max: 31/12/2025\r\nIl campo torna al valore che aveva."},
         {}},
        {"fine senza inizio",
         [](TVistaMaskFormTest& V) {
             ASSERT_TRUE(V.Digita(135, "01/02/2025"));
             V.Esci();
         },
         {},
         {"Date inizio non inserita"},
         {}},
        {"135 svuota 134",
         [](TVistaMaskFormTest& V) {
             SetMaskString(133, QStringLiteral("15/01/2025"));
             SetMaskString(134, QStringLiteral("X"));
             ASSERT_TRUE(V.Digita(135, "01/02/2025"));
             V.Esci();
         },
         {{134, ""}},
         {},
         {}},
        {"119 svuota 120",
         [](TVistaMaskFormTest& V) {
             SetMaskString(120, QStringLiteral("1"));
             SetMaskString(119, QStringLiteral("X"));
             V.Digita(106, "");
         },
         {{120, ""}},
         {},
         {}},
        {"caselle senza integrativa",
         [](TVistaMaskFormTest& V) { V.Digita(163, "X"); },
         {},
         {},
         {{163, true}}},
        {"caselle con integrativa",
         [](TVistaMaskFormTest& V) {
             SetMaskString(1124, QStringLiteral("X"));
             V.Digita(163, "X");
             EXPECT_EQ(GetMaskCountComboBox(163), 1);
         },
         {},
         {},
         {{163, false}}},
        {"firma e numero non modificabili",
         [](TVistaMaskFormTest& V) {
             V.Digita(193, "");
             EXPECT_TRUE(GetMaskObj(193)->ReadOnly());
             V.Digita(1101, "5");
         },
         {},
         {},
         {{1101, true}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        RisponditoreTest().Azzera();
        EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest& V) {
            c.Azione(V);
            for (const auto& [idMask, valore] : c.Attesi)
                EXPECT_EQ(GetMaskString(idMask), valore) << idMask;
            for (const auto& [idMask, solaLettura] : c.SolaLettura)
                EXPECT_EQ(GetMaskObj(idMask)->ReadOnly(), solaLettura) << idMask;
        }));
        EXPECT_EQ(Messaggi(), c.MessaggiAttesi);
    }
}

// The intermediary: its button picks the tax code from the intermediaries' table, and a code
// left in the field is checked, with what is wrong said.
TEST_P(TestQuadroFrontespizio, LIntermediarioDallaTabellaFornitori) {
    const QString intermediario = QStringLiteral("BNCNNA70A41F205X");
    ASSERT_TRUE(UniDB->CreaTabella(IdResIntermediari, {}, {}, false, true)) << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(IdResIntermediari),
                                      {{"key1", intermediario}, {"cognome", "BIANCHI"}}));
    QString caption;
    ServiziEsterni().ViewDBGridFormDefWidth = [&](const TGrigliaSelezione& g, const QList<QStringList>&, QString& s) {
        caption = g.Caption;
        s = intermediario;
        return true;
    };
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        F.DoHandleEvent(MSG_ON_CLICK_EDIT_BUTTON, 137, 0);
        EXPECT_EQ(GetMaskString(137), intermediario);
        ASSERT_TRUE(V.Digita(137, "RSSMRA80A01H501"));
        V.Esci();
    }));
    EXPECT_EQ(caption, QStringLiteral("Elenco"));
    EXPECT_EQ(Messaggi().size(), 1) << MessaggiMostrati();
    RipristinaServiziEsterni();
}

// The boxes as the mask opens: the sections the status text gives as filled that hold data, the
// land and buildings subject to IRPEF, the debts; a status text too short ticks no section and not
// the debts. A section whose row holds only zeros (RX computed with no balances) ticks nothing.
TEST_P(TestQuadroFrontespizio, LeCaselleDeiQuadriCompilati) {
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(7, {{"key2", "1"}, {"rc001001", "2"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(19, {{"ra_1", "120"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRX, {{"key2", "1"}, {"rx001001", "0"}, {"rx001002", "0"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(50, {{"key2", "1"}, {"idterreno", "T1"}, {"soggirpef", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(51, {{"key2", "1"}, {"idfabbrica", "F1"}, {"soggirpef", "X"}}));
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(28, {{"rb011009", "5"}}));
    // The further return's status and debts would tick other boxes.
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(28, Estesa, {{"rb011003_18", "9"}}));
    const auto caselle = [] {
        QStringList c;
        for (int idMask : {154, 155, 156, 159, 160, 163, 157, 180})
            c << GetMaskString(idMask);
        return c;
    };
    ASSERT_NO_FATAL_FAILURE(
        ImpostaStato(Reale, Stato({{7, 'C'}, {19, 'R'}, {14, 'O'}, {17, 'V'}, {IdResRX, 'C'}})));
    EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(caselle(), (QStringList{"X", "X", "X", "X", "", "", "", "X"}));
        const auto rx = std::find_if(std::begin(CaselleQuadriCompilati), std::end(CaselleQuadriCompilati),
                                     [](const TCasellaQuadroCompilato& c) { return qstrcmp(c.Quadro, "RX") == 0; });
        EXPECT_EQ(GetMaskString(rx->IdMask), QString());
    }));
    ASSERT_NO_FATAL_FAILURE(ImpostaStato(Reale, Stato({{7, 'C'}, {19, 'R'}}, 98)));
    EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(caselle(), (QStringList{"X", "X", "", "", "", "", "", ""}));
    }));
    // No debts: box 180 empty. A land table that cannot be built leaves its box empty, with the
    // reason shown; the buildings still tick theirs.
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(28) + " where key1 = \"" + Reale + "\""));
    ASSERT_NO_FATAL_FAILURE(ImpostaStato(Reale, Stato({})));
    ASSERT_TRUE(UniDB->EliminaTabella(Tabella(50)));
    EXPECT_TRUE(Apri([&](TMaskForm&, TVistaMaskFormTest&) {
        EXPECT_EQ(caselle(), (QStringList{"", "X", "", "", "", "", "", ""}));
    }));
    EXPECT_FALSE(Messaggi().isEmpty());
}

// A frontispiece opened and closed untouched, by its key in the program's window, asks nothing:
// the boxes ticked again from the sections at opening are the ones it holds.
TEST_P(TestQuadroFrontespizio, ChiusoSenzaModificheNonChiedeDiSalvare) {
    PrgConf.Impostazioni.ApplicazioneUtente.ChiediConfermaExitMaskForm = true;
    ASSERT_NO_FATAL_FAILURE(InserisciRiga(7, {{"key2", "1"}, {"rc001001", "2"}}));
    ASSERT_NO_FATAL_FAILURE(ImpostaStato(Reale, Stato({{7, 'C'}})));
    // Saved once: its row holds the boxes its sections tick.
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) { EXPECT_TRUE(F.SalvaMaschera(true, false)) << MessaggiMostrati(); }));
    ASSERT_EQ(Riga(Reale, {"qc_rc"}), QStringList{"X"});
    const QStringList salvata = Riga(Reale, Tutte);
    RisponditoreTest().Azzera();
    InstallaFinestraMaskForm();
    const auto ripristina = qScopeGuard([] { TVistaMaskFormTest::Installa(); });
    bool chiusa = false;
    AccodaFinestraMaskForm([&](TFinestraMaskForm& F) {
        EXPECT_FALSE(F.Form().QuadroModificato());
        QWidget* bersaglio = QApplication::focusWidget();
        QTest::keyClick(bersaglio ? bersaglio : static_cast<QWidget*>(F.Finestra()), Qt::Key_Escape);
        chiusa = !F.Finestra()->isVisible();
    });
    EXPECT_TRUE(ApriMascheraFrontespizio());
    EXPECT_TRUE(chiusa);
    EXPECT_EQ(Messaggi(), QStringList());
    EXPECT_EQ(Riga(Reale, Tutte), salvata);
}

// The checks of a save, in their order.
TEST_P(TestQuadroFrontespizio, IControlliDelSalvataggio) {
    const QString firmatario = QStringLiteral("RSSMRA80A01H501U");
    // Signatures missing, "No": the checks go on and the missing codice carica refuses the save,
    // the focus on it.
    RisponditoreTest().AccodaRisultato(101);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        SetMaskString(193, QString());
        SetMaskString(130, firmatario);
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_EQ(GetMaskString(193), QString());
        EXPECT_EQ(Focus(F), 131);
    }));
    EXPECT_EQ(Messaggi(),
              (QStringList{"Non sono state indicate le firme\r\nVuoi la compilazione automatica delle firme",
                           "Non è stato indicato il CODICE CARICA"}));
    EXPECT_EQ(Riga(Reale, {"cfrapp"}), QStringList{""});

    // The intermediary's signature without the intermediary: refused before the date is looked at.
    RisponditoreTest().Azzera();
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        SetMaskString(193, QStringLiteral("X"));
        SetMaskString(194, QStringLiteral("X"));
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_EQ(Focus(F), 137);
        // With it, the date of the engagement is what is missing.
        SetMaskString(137, firmatario);
        EXPECT_FALSE(F.SalvaMaschera(false, true));
        EXPECT_EQ(Focus(F), 139);
    }));
    EXPECT_EQ(Messaggi(), (QStringList{"Non è stato indicato il CODICE FISCALE DELL'INTERMEDIARIO",
                                       "Non è stata indicata la DATA DELL'IMPEGNO"}));

    // "Sì" signs for both; RE ticked without the ISA box: said, and saved.
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(100);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        SetMaskString(193, QString());
        SetMaskString(137, firmatario);
        SetMaskString(139, QStringLiteral("10/05/2025"));
        SetMaskString(163, QStringLiteral("X"));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_EQ(Messaggi(), (QStringList{"Non sono state indicate le firme\r\nVuoi la compilazione automatica delle firme",
                                       "Casella \"ISA\" assente in presenza di quadri E-F-G"}));
    EXPECT_EQ(Riga(Reale, {"firmadich", "firmaint", "cfintermed", "qc_re"}),
              QStringList{"X|X|" + firmatario + "|X"});
}

// The recompute of the general recalculation ticks the boxes again from the sections that hold
// data, their states brought up to date first: boxes and states left for empty sections are
// cleared, the return is signed as the window's save signs it, the rest of the row is written back
// as it is and no check runs. An integrative return
// keeps the boxes its user ticked; a return without a row gets none.
TEST_P(TestQuadroFrontespizio, IlRicalcoloRispuntaLeCaselleDaiQuadri) {
    ASSERT_NO_FATAL_FAILURE(ImpostaStato(Reale, Stato({{7, 'C'}, {36, 'C'}})));
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Reale,
                                  {QStringLiteral("qc_rc"), QStringLiteral("qc_rx")}, {"X", "X"}));
    const QStringList colonne = {"cognome", "key3"};
    const QStringList prima = Riga(Reale, colonne);
    EXPECT_TRUE(RicalcolaMascheraFrontespizio()) << MessaggiMostrati();
    EXPECT_EQ(Riga(Reale, colonne), prima);
    // Signed as the window's save signs it by its default answer.
    EXPECT_EQ(Riga(Reale, {"firmadich"}), QStringList{"X"});
    EXPECT_EQ(Riga(Reale, {"qc_rc", "qc_rx"}), QStringList{"|"});
    EXPECT_EQ(Riga(Reale, {"statosq"}).value(0).left(99), Stato({}));

    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Reale,
                                  {QStringLiteral("integrativa"), QStringLiteral("qc_rc")}, {"1", "X"}));
    EXPECT_TRUE(RicalcolaMascheraFrontespizio()) << MessaggiMostrati();
    EXPECT_EQ(Riga(Reale, {"qc_rc"}), QStringList{"X"});
    EXPECT_EQ(CaselleQuadriDiscordanti(Reale), std::optional<QStringList>(QStringList{}));

    Dichiarazione(QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_TRUE(RicalcolaMascheraFrontespizio()) << MessaggiMostrati();
    EXPECT_TRUE(Riga(QStringLiteral("RSSMRA80A01H501U"), {"key1"}).isEmpty());
    EXPECT_TRUE(Messaggi().isEmpty()) << MessaggiMostrati();
}

// A new return: the frontispiece opens in insert mode with the taxpayer's signature; saved, its
// row has the person's names from the registry and the number after the highest one.
TEST_P(TestQuadroFrontespizio, UnaNuovaDichiarazioneHaIlNumeroSuccessivo) {
    const QString nuovo = QStringLiteral("RSSMRA80A01H501U");
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(nuovo, {{"cogn_rag_s", "BIANCHI"}, {"nome", "ANNA"}}));
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Estesa, {QStringLiteral("key3")}, {7}));
    RigaEstesa = Riga(Estesa, Tutte);
    Dichiarazione(nuovo);
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest& V) {
        EXPECT_TRUE(IsEditModeInserimento());
        EXPECT_EQ(GetMaskString(193), QStringLiteral("X"));
        V.ImpostaFocus(cmCampo, GetMaskObj(1101));
        EXPECT_EQ(GetMaskInteger(1101), 8);
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
        EXPECT_EQ(GetMaskInteger(1101), 8);
    }));
    EXPECT_EQ(Riga(nuovo, {"cognome", "nome", "key3", "firmadich"}), QStringList{"BIANCHI|ANNA|8|X"});
    // Saved again, it keeps its number.
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        SetMaskString(109, QStringLiteral("2"));
        EXPECT_TRUE(F.SalvaMaschera(false, true)) << MessaggiMostrati();
    }));
    EXPECT_EQ(Riga(nuovo, {"key3", "statociv"}), QStringList{"8|2"});
    EXPECT_TRUE(Messaggi().isEmpty()) << MessaggiMostrati();
}

// Another workstation creating a return holds the table: the new number is read once it lets
// go, after its row, so the two returns never share one. Given up, the row is kept without a
// number, which its next save gives.
TEST_P(TestQuadroFrontespizio, IlNumeroSiLeggeSottoIlLockDellaTabella) {
    const QString nuovo = QStringLiteral("RSSMRA80A01H501U");
    const QString altro = QStringLiteral("BNCNNA70A41F205X");
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(nuovo, {{"cogn_rag_s", "BIANCHI"}, {"nome", "ANNA"}}));
    TLockPeer altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso("semaforo.txt"));
    ASSERT_EQ(altra.Comando(QStringLiteral("init")), 1);
    const QString lock = NomeLockNumeroProgressivo(Tabella(3)).toUpper();
    ASSERT_EQ(altra.Comando("start tbl " + lock + " Creazione"), lrPreso);
    Dichiarazione(nuovo);

    // Given up: saved without a number, and told.
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) { EXPECT_TRUE(F.SalvaMaschera(true, false)) << MessaggiMostrati(); }));
    EXPECT_EQ(Riga(nuovo, {"coalesce(key3, 0)"}), QStringList{"0"});
    EXPECT_TRUE(Messaggi().join(u'\n').contains("Numero progressivo del dichiarante non assegnato")) << MessaggiMostrati();

    // Waited for: the other workstation writes its return with number 1 and lets the table go;
    // the next save of this return then reads 1 and takes 2.
    RisponditoreTest().Azzera();
    int tentativi = 0;
    RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
        t.EseguiTentativo();
        EXPECT_FALSE(t.Ottenuto());
        InserisciFrontespizio(altro, {{"key3", "1"}});
        EXPECT_EQ(altra.Comando("end tbl " + lock), 1);
        while (!t.Ottenuto() && ++tentativi < 5)
            t.EseguiTentativo();
    });
    EXPECT_TRUE(Apri([&](TMaskForm& F, TVistaMaskFormTest&) {
        SetMaskString(109, QStringLiteral("1"));
        EXPECT_TRUE(F.SalvaMaschera(true, false)) << MessaggiMostrati();
    }));
    EXPECT_EQ(tentativi, 1);
    EXPECT_EQ(Riga(nuovo, {"key3"}), QStringList{"2"});
    EXPECT_EQ(Riga(altro, {"key3"}), QStringList{"1"});
    EXPECT_TRUE(Messaggi().isEmpty()) << MessaggiMostrati();
}

// The hand-over: "Sì" to the creation of an unknown taxpayer opens the frontispiece through the
// program's event and its routine table; saved, the selector keeps the taxpayer; closed without
// saving, nothing is written and the selector lets it go. A further return created beside its
// base gets a row of its own.
TEST_P(TestQuadroFrontespizio, IlSelettoreApreIlFrontespizioDellaNuovaDichiarazione) {
    const QString nuovo = QStringLiteral("RSSMRA80A01H501U");
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(nuovo, {{"cogn_rag_s", "BIANCHI"}, {"nome", "ANNA"}}));
    ASSERT_TRUE(EseguiSQL("delete from " + Tabella(3) + " where key1 <> \"" + Estesa + "\""));
    RegistraServiziQuadri();
    PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    PrgConf.CurrDich.NomeCampoNome = QStringLiteral("nome");
    PrgConf.CurrDich.CodFiscReale.clear();
    PrgConf.CurrDich.CodFiscEsteso.clear();
    QList<quint32> eventi;
    TSelezioneSQ selezione{[&](quint32 Msg, qint32 wParam, qint32 lParam) {
        eventi << Msg;
        THandleEventParams p{};
        return Msg == MSG_ON_NEW_DICH ? OnProgramEvent(Msg, wParam, lParam, p) : 0;
    }};
    const auto seleziona = [&](const QString& Codice, TVistaMaskFormTest::TCopione Copione) {
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(100); // "Sì"
        TVistaMaskFormTest::Accoda(std::move(Copione));
        selezione.ImpostaTestoDich(Codice);
        return selezione.ConvalidaDichiarante(false, true);
    };

    // "Annulla": no row, no taxpayer.
    EXPECT_FALSE(seleziona(nuovo, [](TMaskForm&, TVistaMaskFormTest& V) {
        EXPECT_TRUE(IsEditModeInserimento());
        EXPECT_TRUE(V.ChiudiFinestra());
    }));
    EXPECT_TRUE(eventi.contains(MSG_ON_NEW_DICH)) << MessaggiMostrati();
    EXPECT_TRUE(Riga(nuovo, {"key1"}).isEmpty());
    EXPECT_TRUE(PrgConf.CurrDich.CodFiscEsteso.isEmpty());

    // Saved: the first number of an empty table, the names from the registry.
    EXPECT_TRUE(seleziona(nuovo, [](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_EQ(GetMaskString(193), QStringLiteral("X"));
        EXPECT_TRUE(F.SalvaMaschera(true, false)) << MessaggiMostrati();
    }));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, nuovo);
    EXPECT_EQ(Riga(nuovo, {"cognome", "nome", "key3", "firmadich"}), QStringList{"BIANCHI|ANNA|1|X"});

    // Its further return: a row of its own, the base's left as it was.
    const QString nuovo2 = nuovo + QStringLiteral("_2");
    EXPECT_TRUE(seleziona(nuovo2, [](TMaskForm& F, TVistaMaskFormTest&) {
        EXPECT_TRUE(F.SalvaMaschera(true, false)) << MessaggiMostrati();
    }));
    EXPECT_EQ(PrgConf.CurrDich.CodFiscEsteso, nuovo2);
    EXPECT_EQ(Riga(nuovo2, {"cognome", "key3"}), QStringList{"BIANCHI|2"});
    EXPECT_EQ(Riga(nuovo, {"cognome", "key3"}), QStringList{"BIANCHI|1"});
    RipristinaServiziProgramma();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestQuadroFrontespizio);
