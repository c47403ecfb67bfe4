// The words of the messages that say what the program did or could not do, each driven through the
// path a user takes and compared with the words the user sees, over every subsystem: a save that
// did not reach the server names the card and the lists as their windows do, the wait for a lock
// says a stopped workstation only where one may be, the XML import and the RP III-A batch end with
// one message that says what was done, "Selezione database" names the database just activated,
// and the register counts the rows it saved.

#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "framework/LibDesktop.h"
#include "imports/KRipresaAsciiScrittura.h"
#include "imports/LibImportDichForm.h"
#include "imports/TrascoOneri.h"
#include "masks/LibDistinteForm.h"
#include "masks/LibFinestraDistinte.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskObjs.h"
#include "platform/Risponditore.h"
#include "sections/Addistinta_mutui.h"
#include "sections/QuadroRP.h"
#include "taxpayers/LibCambiaDatabaseForm.h"
#include "taxpayers/LibMaskAnagrafica.h"
#include "telematic/LibRegTelForm.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/QuadriTest.h"
#include "tests/support/Tastiera.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace parole_dei_messaggi {

// The table of section RP III-A.
constexpr int IdResRPIIIA = 71;

class TestParoleDeiMessaggi : public TQuadriTest {
protected:
    bool ServerProprio() const override { return true; }
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
        // The municipalities the registry card reads its code's place of birth in.
        ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), ComuniDiProva));
    }
    void Riordina() override {
        RiprendiServer();
        TQuadriTest::Riordina();
    }

    // The note of the wait for a lock another workstation holds, started with Opzioni.
    QString NotaDellAttesa(const QStringList& Opzioni) {
        TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                        QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile, Opzioni);
        EXPECT_EQ(Altra.Comando(QStringLiteral("init")), 1);
        EXPECT_EQ(Altra.Comando(QStringLiteral("start key K1 Modifica")), lrPreso);
        QString Nota;
        RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
            t.EseguiTentativo();
            Nota = t.Nota;
        });
        EXPECT_FALSE(StartLock(QStringLiteral("K1"), ltKey, QStringLiteral("Apertura"), true));
        EXPECT_EQ(Altra.Comando(QStringLiteral("end key K1")), 1);
        return Nota;
    }

    // The second line of each message shown: what a save that did not reach the server names.
    static QStringList CosaNonSalvato() {
        QStringList r;
        for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi()) {
            const QStringList Righe = d.Testo.split(QStringLiteral("\r\n"));
            r << (Righe.value(0) == QStringLiteral("Non è stato possibile salvare:") ? Righe.value(1) : d.Testo);
        }
        return r;
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestParoleDeiMessaggi);

// Each row drives one message through its path and gives the words shown and the words the window
// it names uses for the same thing.
TEST_P(TestParoleDeiMessaggi, OgniMessaggioNominaLeCoseComeLeFinestre) {
    struct TRiga {
        const char* Messaggio;
        // Drives the path; gives what the message said and the words it must say.
        std::function<void(QStringList& Detto, QStringList& Atteso)> Percorso;
    };
    const TRiga Righe[] = {
        {"il salvataggio della scheda anagrafica durante un'interruzione del server",
         [&](QStringList& Detto, QStringList& Atteso) {
             TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
                 ASSERT_TRUE(V.Digita(caCognome, QStringLiteral("ROSSINI")));
                 V.Esci();
                 ASSERT_NO_FATAL_FAILURE(InterrompiServer());
                 RisponditoreTest().Azzera();
                 EXPECT_FALSE(F.SalvaMaschera(false, true));
                 Detto = CosaNonSalvato();
                 // The card's window is titled by its caption; the person by the real code.
                 Atteso = QStringList(2, QStringLiteral("Scheda \"") + F.Caption + QStringLiteral("\" del contribuente ") +
                                             Reale);
                 ASSERT_NO_FATAL_FAILURE(RiprendiServer());
                 F.ChiudiMaschera(0);
             });
             EXPECT_TRUE(ApriMaskAnagraficaUnica()) << MessaggiMostrati();
         }},
        {"il salvataggio di una distinta durante un'interruzione del server",
         [&](QStringList& Detto, QStringList& Atteso) {
             RisponditoreTest().AccodaFinestra([&](QDialog& d) {
                 auto& f = dynamic_cast<TFinestraDistinte&>(d);
                 f.Form().Nuova();
                 f.Form().ImpostaDescrizione(0, QStringLiteral("visita"));
                 EXPECT_TRUE(f.Form().ImpostaImporto(0, QStringLiteral("120")));
                 EXPECT_NO_FATAL_FAILURE(InterrompiServer());
                 RisponditoreTest().Azzera();
                 EXPECT_FALSE(f.Form().SalvaDistinte());
                 Detto = CosaNonSalvato();
                 // The list named by the words of its window's title after the return's code.
                 Atteso = QStringList(2, QStringLiteral("Distinta \"") +
                                             f.windowTitle().section(QStringLiteral(" - "), 2) +
                                             QStringLiteral("\" della dichiarazione ") + Reale);
                 EXPECT_NO_FATAL_FAILURE(RiprendiServer());
                 return int(QDialog::Rejected);
             });
             TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
                 TMaskObj* c = F.TrovaMaskObj(CampiRP::SpeseFranchigia2);
                 ASSERT_TRUE(V.ImpostaFocus(cmCampo, c));
                 c->HandleOnEditButtonClick(GetMaskEditButtonIndex(CampiRP::SpeseFranchigia2, QStringLiteral("Distinta")));
                 F.ChiudiMaschera(0);
             });
             EXPECT_TRUE(ApriQuadroRP()) << MessaggiMostrati();
         }},
        {"il salvataggio della distinta dei mutui durante un'interruzione del server",
         [&](QStringList& Detto, QStringList& Atteso) {
             TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
                 TDistinteMutuiForm Lista(CampiRP::InteressiDistinta, QStringLiteral("E7"), CampiRP::ChiaveDistinte,
                                          QStringLiteral("20250101101010000"), 4000, true);
                 ASSERT_TRUE(Lista.BuildDistinteForm()) << MessaggiMostrati();
                 Lista.Nuova();
                 ASSERT_TRUE(Lista.ImpostaCella(0, cmDescrizione, QStringLiteral("Casa")));
                 ASSERT_TRUE(Lista.ImpostaCella(0, cmInteressi, QStringLiteral("1500")));
                 ASSERT_NO_FATAL_FAILURE(InterrompiServer());
                 RisponditoreTest().Azzera();
                 EXPECT_FALSE(Lista.SalvaDistinteMutui());
                 Detto = CosaNonSalvato();
                 // The list named by the words of its window's title after the return's code.
                 Atteso = QStringList(2, QStringLiteral("Distinta Mutui \"") + Lista.Caption.section(QStringLiteral(" - "), 2) +
                                             QStringLiteral("\" della dichiarazione ") + Reale);
                 ASSERT_NO_FATAL_FAILURE(RiprendiServer());
                 F.ChiudiMaschera(0);
             });
             EXPECT_TRUE(ApriQuadroRP()) << MessaggiMostrati();
         }},
        {"l'attesa di un lock di una postazione di un'altra macchina",
         [&](QStringList& Detto, QStringList& Atteso) {
             Detto = {NotaDellAttesa({QStringLiteral("macchina=altra-macchina")})};
             // The PostgreSQL server knows the other machine's program is still connected to it.
             Atteso = {IsPostgreSQL()
                           ? QStringLiteral(
                                 "Il lock è di un programma al lavoro su un'altra postazione, collegato al "
                                 "server: si libera quando quel programma finisce l'operazione o viene "
                                 "chiuso.")
                           : QStringLiteral(
                                 "Il lock può essere di una postazione in cui il programma si è fermato "
                                 "senza chiudersi: avviare di nuovo il programma su quella postazione lo "
                                 "libera.")};
         }},
        {"l'attesa di un lock di un programma aperto su questo computer",
         [&](QStringList& Detto, QStringList& Atteso) {
             Detto = {NotaDellAttesa({})};
             Atteso = {QStringLiteral("Il lock è di un programma aperto su questo computer: chiuderlo lo libera.")};
         }},
        {"la chiusura dell'importazione XML fermata da una scrittura rifiutata",
         [&](QStringList& Detto, QStringList& Atteso) {
             const QString Frontespizio = GetNomeTabellaDaIdRes(3);
             const QString Altro = QStringLiteral("VRDGNI70B02F205J");
             ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Altro, {{"cognome", "FALLISCE"}}));
             const QString Cartella = this->Cartella.Percorso(QStringLiteral("xml/"));
             ASSERT_TRUE(QDir().mkpath(Cartella));
             ASSERT_TRUE(UniDB->TabellaToXML(Frontespizio, Cartella + QStringLiteral("2025ZOV@") + Frontespizio +
                                                               QStringLiteral(".xml"),
                                             true));
             ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Frontespizio + QStringLiteral(" where key1 = ") +
                                   Letterale(Altro)));
             RifiutaInserimenti(Frontespizio, QStringLiteral("cognome"));
             TImportazioneDichiaranti Importazione;
             Importazione.ImpostaCartella(Cartella);
             ASSERT_TRUE(Importazione.LoadDichiaranti()) << MessaggiMostrati();
             for (int i = 0; i < Importazione.Elenco.Totale(); ++i)
                 Importazione.Elenco.Seleziona(i, Importazione.Elenco.Voci()[i].CodFisc == Altro);
             EXPECT_FALSE(Importazione.ImportaDichiaranti());
             Detto = TestiDialoghi();
             // One message: what was done, the taxpayer refused with the section as its window is
             // titled.
             Atteso = {QStringList{QStringLiteral("Importazione non completata"), QString(),
                                   QStringLiteral("Dichiaranti importati: 0"),
                                   QStringLiteral("Dichiarante non importato: ") + Altro,
                                   QStringLiteral("Impossibile scrivere in \"") + TitoloQuadro(3) +
                                       QStringLiteral("\": i controlli della tabella non accettano i valori.")}
                           .join(QStringLiteral("\r\n"))};
         }},
        {"la chiusura della rideterminazione delle rate RP III-A che non elabora nessuno",
         [&](QStringList& Detto, QStringList& Atteso) {
             ASSERT_NO_FATAL_FAILURE(InserisciRiga(IdResRPIIIA, Reale, {{"key2", "1"}, {"anno", "2024"}}));
             TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                             QStringLiteral("utenteA"), QStringLiteral("pcA"), PrgConf.FileSemaforo.NomeFile);
             ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
             ASSERT_EQ(Altra.Comando(QStringLiteral("start key ") + Reale + QStringLiteral(" Modifica dichiarazione")),
                       lrPreso);
             AccodaElaborazioneDiTutti();
             RideterminaRataRPIIIA();
             Detto = TestiDialoghi();
             // One message, the run's own: the return left out because another workstation holds it.
             Atteso = {QStringLiteral("Nessun identificativo elaborato\r\nIdentificativi non elaborati perché in "
                                      "uso:\r\n") +
                       Reale};
             EXPECT_EQ(Altra.Comando(QStringLiteral("end key ") + Reale), 1);
         }},
        {"il salvataggio del registro dei telematici con una riga cambiata su due",
         [&](QStringList& Detto, QStringList& Atteso) {
             ASSERT_TRUE(UniDB->CreaTabella(496, {}, {}, false, true)) << MessaggiMostrati();
             for (const char* n : {"1", "2"})
                 ASSERT_TRUE(InsertValoreCampo(GetNomeTabellaDaIdRes(496), {"key1", "key2", "nomefile"},
                                               {QStringLiteral("ZOV"), QLatin1String(n),
                                                QStringLiteral("1012_000%1_ZOV.tel").arg(QLatin1String(n))}));
             RisponditoreTest().AccodaFinestra([&](QDialog& d) {
                 auto& f = dynamic_cast<TRegTelForm&>(d);
                 f.show();
                 EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
                 QTreeView& v = *f.TreeListReg;
                 QTest::mouseClick(v.viewport(), Qt::LeftButton, {},
                                   v.visualRect(f.Modello()->index(1, crNomeFile)).center());
                 DigitaDaTastiera(QStringLiteral("Visita"));
                 PremiNelFocus(Qt::Key_Tab);
                 QTest::mouseClick(f.ButtonSalva, Qt::LeftButton);
                 Detto = TestiDialoghi();
                 // The one row changed, not the two shown.
                 Atteso = {QStringLiteral("Operazione completata\r\nRighe salvate: 1")};
                 f.close();
                 return 0;
             });
             EXPECT_TRUE(RegistroTelematico()) << MessaggiMostrati();
         }},
        {"\"Selezione database\" dopo \"Attiva\"",
         [&](QStringList& Detto, QStringList& Atteso) {
             const QString Nuovo = NomeDatabase() + QStringLiteral("_attivato");
             PrgConf.DBParams.Database = NomeDatabase();
             PrgConf.Dirs.Base = this->Cartella.Percorso(QStringLiteral("base/"));
             ASSERT_TRUE(CreaTabellaVersioneApplicazione());
             QWidget Principale;
             Principale.setWindowTitle(QStringLiteral("Persone Fisiche - 2025"));
             {
                 TCambiaDatabaseForm f;
                 f.Cambio.FinestraPrincipale = &Principale;
                 f.show();
                 QCoreApplication::processEvents();
                 RisponditoreTest().AccodaFinestra([Nuovo](QDialog& d) {
                     dynamic_cast<TInputMessaggioForm&>(d).EditInput->setCurrentText(Nuovo);
                     return int(mrOk);
                 });
                 f.ButtonAdd->click();
                 EXPECT_TRUE(f.Cambio.Attiva()) << MessaggiMostrati();
                 // The window and the message name the database just activated.
                 Detto = QStringList{f.LabelDatabaseCorrente->text()} + TestiDialoghi().mid(TestiDialoghi().size() - 1);
                 Atteso = {QStringLiteral("Database corrente: ") + Nuovo,
                           QStringLiteral("Cambio database effettuato\r\nDatabase corrente: ") + Nuovo};
                 // And again after the way back.
                 EXPECT_TRUE(f.Cambio.ApplicaDatabase(NomeDatabase())) << MessaggiMostrati();
                 Detto << f.LabelDatabaseCorrente->text();
                 Atteso << QStringLiteral("Database corrente: ") + NomeDatabase();
             }
             if (IsPostgreSQL()) {
                 TUniConnection c(CreaDialetto(Motore()));
                 c.Connetti(Parametri().Server, Parametri().Username, Parametri().Password);
                 c.EseguiPreparato({QStringLiteral("drop database if exists \"") + Nuovo + QStringLiteral("\" with (force)"), {}});
             }
         }},
    };
    for (const TRiga& r : Righe) {
        SCOPED_TRACE(r.Messaggio);
        RisponditoreTest().Azzera();
        QStringList Detto, Atteso;
        r.Percorso(Detto, Atteso);
        EXPECT_FALSE(Atteso.isEmpty()) << "the row reached its message";
        EXPECT_EQ(Detto, Atteso);
    }
}

} // namespace parole_dei_messaggi
