/*
 * Runs the deletion of returns and of registry cards against a real database, first through
 * TCancellazioneDichiaranti alone, then through the window that drives it. A run has a fixed
 * order: BuildForm loads the list, rows are checked, Avvia asks for confirmation, Passo is
 * repeated until it returns false, and Termina reports the outcome. Answers to dialogs are queued
 * before the call that shows them. What was deleted is judged by counting rows by key1, where a
 * whole return weighs six rows.
 */
#include "tests/support/AccountTest.h"
#include "tests/support/ImportazioniTest.h"
#include "tests/support/LockPeerClient.h"

#include "database/lock/LibLockUtils.h"
#include "imports/LibDeleteDichForm.h"
#include "imports/ServiziImportazioni.h"
#include "shell/LibAccounts.h"
#include "shell/LibMenuComune.h"
#include "shell/LibRecenti.h"
#include "shell/LibServiziEsterni.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const QString CFCanc = QStringLiteral("RSSMRA80A01H501U");
// The further return's key is the first one's plus "_2", so a deletion that matched keys by prefix
// would take both.
const QString CF2Canc = QStringLiteral("RSSMRA80A01H501U_2");
const QString VERDICanc = QStringLiteral("VRDGPP85M10F205V");
const QString BIANCHI = QStringLiteral("BNCLCU90E45L219J");
constexpr int RispostaFine = 101; // "Riprendi", "Fine"

class TestDeleteDich : public ModelloImportazioni {
protected:
    // A return with a row in every kind of table, and its registry card.
    void Dichiarazione(const QString& Key1) {
        // One row in each of 3, 10, 50 and 51 and two in 22 make the six rows that the tests
        // expect from RigheDi. Table 0 is not written here: a test that needs a row there adds it.
        Riga(3, {"key1", "cognome"}, {Key1, "ROSSI"});
        Riga(10, {"key1", "importo"}, {Key1, 1});
        Riga(22, {"key1", "key2"}, {Key1, 1});
        Riga(22, {"key1", "key2"}, {Key1, 2});
        Riga(50, {"key1", "key2"}, {Key1, 1});
        Riga(51, {"key1", "key2"}, {Key1, 1});
    }
    // Sums the same five tables that Dichiarazione fills, so 6 means untouched and 0 means gone. A
    // table added there must be added here too, and the expected sixes changed.
    int RigheDi(const QString& Key1) {
        int n = 0;
        for (int IdRes : {3, 10, 22, 50, 51})
            n += NumeroRighe(IdRes, Key1);
        return n;
    }
};

// A return goes whole, in every table; the person's further return and registry card stay.
TEST_P(TestDeleteDich, EliminazioneDiUnaDichiarazione) {
    Dichiarazione(CFCanc);
    Dichiarazione(CF2Canc);
    Riga(0, {"key1", "cogn_rag_s"}, {CFCanc, "ROSSI"});
    const QStringList Tabelle = TabelleDichiarazione();
    // The list must also reach tables this test leaves empty, such as 14 and 23. Table 0 must stay
    // out of it, or deleting a return would take the registry card along.
    for (int IdRes : {3, 10, 14, 22, 23, 27, 32, 34, 50, 51})
        EXPECT_TRUE(Tabelle.contains(Tabella(IdRes))) << IdRes;
    EXPECT_FALSE(Tabelle.contains(Tabella(0)));
    // An empty optional is the successful outcome.
    EXPECT_EQ(EliminaDichiarazione(CFCanc, Tabelle), std::nullopt);
    EXPECT_EQ(RigheDi(CFCanc), 0);
    EXPECT_EQ(RigheDi(CF2Canc), 6);
    EXPECT_EQ(NumeroRighe(0, CFCanc), 1);

    // The registry deletion takes the card only.
    TCancellazioneDichiaranti c(TTipoCancellazione::AnagraficaUnica);
    ASSERT_TRUE(c.BuildForm());
    ASSERT_EQ(c.Elenco.Totale(), 1);
    c.Elenco.SelezionaTutti(true);
    // Queued before Avvia, because the confirmation is asked inside that call.
    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(c.Avvia());
    // CFCanc's own return is already gone by now. The warning comes from CF2Canc, yet it names
    // CFCanc, the key of the card about to go.
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("codici fiscali selezionati?")));
    // The person's further return stays without its card: the question says so first.
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Hanno una dichiarazione, che resterà senza scheda anagrafica (1):\r\n") +
                                CFCanc))
        << TestiDialoghi().join(u'\n').toStdString();
    // Each call does one piece of the work and the result says whether to go on, hence the empty
    // body.
    while (c.Passo()) {
    }
    EXPECT_FALSE(c.Termina());
    EXPECT_EQ(NumeroRighe(0, CFCanc), 0);
    EXPECT_EQ(RigheDi(CF2Canc), 6);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione completata: 1 eliminato, 0 non eliminati")));
}

// A return another workstation holds is not deleted: it is named, and the count says so.
TEST_P(TestDeleteDich, DichiarazioneInUsoAltrove) {
    for (const QString& k : {CFCanc, VERDICanc, BIANCHI})
        Dichiarazione(k);
    // A second client on the same database, under another user and workstation name. It takes the
    // key before the deletion starts and keeps it until the end of the test.
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso(QStringLiteral("sem.txt")));
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(Altra.Comando("start key " + VERDICanc + " Modifica dichiarazione"), lrPreso);
    // CF2Canc has no rows in this test and is only a recent entry. It shows that deleting CFCanc
    // removes exactly that key from the recent ones.
    TDichiarantiRecenti Recenti;
    for (const QString& k : {CFCanc, CF2Canc, VERDICanc, BIANCHI})
        Recenti.AddDichiarantiRecenti(k, {}, {});
    TCancellazioneDichiaranti c(TTipoCancellazione::Dichiarazioni);
    ASSERT_TRUE(c.BuildForm());
    c.Elenco.SelezionaTutti(true);
    EXPECT_EQ(c.Elenco.TestoSelezionati(), "Selezionati: 3");
    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(c.Avvia());
    while (c.Passo()) {
    }
    // Read before Termina, which loads the list again: of the three checked, the two deleted are
    // still checked and the held one is not.
    EXPECT_EQ(c.Elenco.Selezionati(), 2) << "the one not deleted is unchecked";
    EXPECT_FALSE(c.Termina());
    EXPECT_TRUE(DialogoMostrato("Operazione completata: 2 eliminati, 1 non eliminato"));
    EXPECT_TRUE(DialogoMostrato(VERDICanc + ": in uso da un altro utente"));
    EXPECT_EQ(RigheDi(CFCanc) + RigheDi(BIANCHI), 0);
    EXPECT_EQ(RigheDi(VERDICanc), 6);
    EXPECT_EQ(c.Elenco.Totale(), 1) << "the list is read again";
    // The recent taxpayers name no deleted return; the person's further return was not deleted.
    QStringList Recentissimi;
    for (const TDichiaranteRecente& r : Recenti.Righe())
        Recentissimi << r.Key1;
    EXPECT_EQ(Recentissimi, (QStringList{CF2Canc, VERDICanc}));

    // Nothing checked: nothing asked, nothing run.
    RisponditoreTest().Azzera();
    // The list was loaded again by Termina, so its remaining row is unchecked and Avvia stops at
    // once with its message.
    EXPECT_FALSE(c.Avvia());
    EXPECT_EQ(TestiDialoghi(), QStringList{"Nessun dichiarante selezionato!"});
    ASSERT_EQ(Altra.Comando("end key " + VERDICanc), 1);
}

// Loading 120 taxpayers says where it is at rows 50 and 100; "Fine" to the stop question ends
// the run before its next row, and the window closes after "Operazione interrotta".
TEST_P(TestDeleteDich, CaricamentoEInterruzione) {
    QStringList Codici;
    for (int i = 0; i < 120; ++i) {
        // Padding to three digits gives CF000 to CF119, so the order by key is also the order of
        // insertion.
        Codici << QStringLiteral("CF%1").arg(i, 3, 10, QLatin1Char('0'));
        Riga(3, {"key1"}, {Codici.back()});
    }
    TCancellazioneDichiaranti c(TTipoCancellazione::Dichiarazioni);
    QStringList Stati;
    // Set before BuildForm, since the loading reports its progress during that call.
    c.Avanzamento = [&](const QString& s, int) { Stati << s; };
    ASSERT_TRUE(c.BuildForm());
    // Counting from zero, the 50th and 100th rows are CF049 and CF099. The last 20 rows reach no
    // further step, and the closing report is an empty text.
    EXPECT_EQ(Stati, (QStringList{"Codice fiscale: CF049", "Codice fiscale: CF099", QString()}));
    EXPECT_EQ(c.Elenco.TestoTotale(), "Totale: 120");

    RegistraServiziImportazioni();
    // Not a result QDialog gives by itself, so the check below fails if the window's function
    // never runs.
    int Risultato = -1;
    QString Finestra;
    // Queued here and run when the menu command opens the window. Capturing by reference holds
    // because the command is executed before these locals end.
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        auto& w = dynamic_cast<TDeleteDichForm&>(d);
        Finestra = w.objectName();
        w.BuildForm();
        EXPECT_EQ(w.cxTreeList1->topLevelItemCount(), 120);
        EXPECT_FALSE(w.ButtonElimina->isEnabled());
        w.cxTreeList1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        EXPECT_TRUE(w.ButtonElimina->isEnabled());
        w.ButtonSelTuttiClick();
        RisponditoreTest().AccodaRisultato(RispostaSi);
        // "Interrompi" is clicked while the first row is deleted, and answered "Fine".
        const auto Mostra = w.Cancellazione().Avanzamento;
        // The window's own progress function is kept and called first, so the window goes on
        // updating. Chiesto lets the click happen once, even if the same status is reported again,
        // and needs the lambda to be mutable.
        w.Cancellazione().Avanzamento = [&w, Mostra, Chiesto = false](const QString& Stato, int p) mutable {
            Mostra(Stato, p);
            if (!Chiesto && Stato == "Codice fiscale: CF000") {
                Chiesto = true;
                RisponditoreTest().AccodaRisultato(RispostaFine);
                w.ButtonElimina->click();
            }
        };
        // The same button starts the run and then offers to stop it. The run is still open when
        // the click returns, and the window is then awaited until it closes.
        w.ButtonElimina->click();
        EXPECT_EQ(w.ButtonElimina->text(), "Interrompi");
        EXPECT_FALSE(w.ButtonSelTutti->isEnabled());
        Risultato = AttendiChiusura(w);
        return Risultato;
    });
    EseguiComandoMenuComune(9303);
    RipristinaServiziEsterni();
    EXPECT_EQ(Finestra, "DeleteDichForm");
    EXPECT_EQ(Risultato, int(QDialog::Rejected));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Riprendere l'esecuzione?")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione interrotta: 1 eliminato, 0 non eliminati")))
        << TestiDialoghi().join(u'\n').toStdString();
    // The stop was asked during CF000, whose deletion is still finished: 120 rows less one leaves
    // 119.
    EXPECT_EQ(Righe(3).size(), 119);
    EXPECT_EQ(NumeroRighe(3, Codici[0]), 0);
}

// While an administrator exists, a standard user's login does not open the deletions.
TEST_P(TestDeleteDich, SoloGliAmministratori) {
    Dichiarazione(CFCanc);
    TAccountData Admin;
    Admin.NomeAccount = QStringLiteral("capo");
    Admin.Password = QStringLiteral("segreto1");
    TAccountData Utente;
    Utente.NomeAccount = QStringLiteral("impiegato");
    // The administrator's type is left at its default; only this account is given the standard
    // one.
    Utente.Tipo = taUtenteStandard;
    Utente.Password = QStringLiteral("segreto2");
    ASSERT_TRUE(SalvaAccount(Admin));
    ASSERT_TRUE(SalvaAccount(Utente));
    RegistraServiziImportazioni();
    RisponditoreTest().Azzera();
    // Each command asks for its own login, so one is queued per turn and two refusals are
    // expected.
    for (const qint32 Comando : {9303, 9304}) {
        AccodaLogin(QStringLiteral("impiegato"), QStringLiteral("segreto2"));
        EseguiComandoMenuComune(Comando);
    }
    RipristinaServiziEsterni();
    EXPECT_EQ(TestiDialoghi().filter(QStringLiteral("Operazione riservata agli amministratori")).size(), 2);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().filter(QStringLiteral("Delete")).size(), 0);
    EXPECT_EQ(RigheDi(CFCanc), 6);
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestDeleteDich);

} // namespace
