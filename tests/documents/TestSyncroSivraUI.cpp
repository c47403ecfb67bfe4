// The channel to ZuzodaZE with its stand-in on a local socket: the commands as sent, the replies
// and outcomes as the waiting window reads them, the watchdog's restart, a peer of another user,
// hostile frames, and the null channel.

#include "documents/LibSivraUIForm.h"
#include "documents/LibSyncroSivraUI.h"
#include "documents/LibSyncroSivraUICanale.h"
#include "framework/LibDesktop.h"
#include "framework/LibWaitForm.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString Messaggi() {
    QStringList t;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        t << d.Testo;
    return t.join(QStringLiteral("\n--\n"));
}

// The stand-in under a name of this test program's own: the watchdog looks for ZuzodaZE by the
// name of its executable, and a stand-in of another test program running meanwhile would answer
// for ours.
QString StandIn() {
    static const TCartellaTest Cartella;
    static const QString Copia = [] {
        const QString c =
            Cartella.Percorso(QStringLiteral("zuzodaze-%1").arg(QCoreApplication::applicationPid()));
        if (!QFile::copy(EseguibileFakeZuzodaZE(), c) ||
            !QFile::setPermissions(c, QFile::permissions(EseguibileFakeZuzodaZE())))
            ADD_FAILURE() << "copia del programma di prova non riuscita: " << c.toStdString();
        return c;
    }();
    return Copia;
}

// Waits, with no event loop running, until no process of the program is left; false when one
// still runs after a wait no healthy run comes near.
bool AttendiFine(const QString& Programma) {
    QElapsedTimer t;
    t.start();
    while (IsProgrammaAttivo(Programma))
        if (t.elapsed() > 30000)
            return false;
        else
            QThread::msleep(10);
    return true;
}

// The local channel, recording how often it is asked to start and what the wait window said then.
class TCanaleProva : public TCanaleLocale {
public:
    using TCanaleLocale::TCanaleLocale;
    bool Avvia(bool Flag) override {
        ++Avvii;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TWaitForm*>(w))
                TestoAttesa = f->Riga(1);
        if (Prima)
            Prima();
        return TCanaleLocale::Avvia(Flag);
    }
    int Avvii = 0;
    QString TestoAttesa;
    std::function<void()> Prima;
};

class TestSyncroSivraUI : public testing::Test {
protected:
    void SetUp() override {
        RisponditoreTest().Azzera();
        FPrecedente = ImpostaCanale(nullptr);
    }
    void TearDown() override {
        // The stand-in ends when its channel goes.
        ImpostaCanale(std::move(FPrecedente));
        FCanale = nullptr;
    }
    // The channel in force, starting the stand-in with these options.
    TCanaleProva& Canale(const QStringList& Opzioni, uid_t Uid = ::getuid()) {
        // A socket of its own: a stand-in still ending cannot answer for the next one.
        const QString Socket = Dir.Percorso(QStringLiteral("zz%1.sock").arg(++FSocket));
        auto c = std::make_unique<TCanaleProva>(
            Socket, StandIn(),
            QStringList{QStringLiteral("--socket"), Socket, QStringLiteral("--log"), Log()} +
                Opzioni,
            Uid);
        FCanale = c.get();
        ImpostaCanale(std::move(c));
        return *FCanale;
    }
    QString Log() const { return Dir.Percorso(QStringLiteral("comandi.log")); }
    QStringList Righe() const { return QString::fromUtf8(LeggiFileTest(Log())).split(u'\n', Qt::SkipEmptyParts); }
    int Attesa(TTipoUIForm Tipo, TSivraUIForm** Finestra = nullptr) {
        TSivraUIForm f(*FCanale);
        f.TipoForm = Tipo;
        f.Intervallo = 200;
        if (Finestra)
            *Finestra = &f;
        return f.Esegui();
    }

    TCartellaTest Dir;
    TCanaleProva* FCanale = nullptr;
    int FSocket = 0;
    std::unique_ptr<CanaleZuzodaZE> FPrecedente;
};

TEST_F(TestSyncroSivraUI, ComandiInviati) {
    TCanaleProva& c = Canale({QStringLiteral("--risultato"), QStringLiteral("0")});
    ASSERT_TRUE(c.Avvia(false)) << Messaggi().toStdString();
    TSivraUIAnagParam a;
    a.TipoPersona = u'F';
    a.TipoCodiceFiscale = u'1';
    a.CodiceFiscale = QStringLiteral("RSSMRA45C12F205C");
    EXPECT_TRUE(ApriFormAnagrafica(7, a));
    a.IdAnagrafica = 42;
    EXPECT_TRUE(ApriFormAnagrafica(7, a));
    TSivraUICredParam k;
    k.Caption = QStringLiteral("Titolo");
    k.Identificativo = QStringLiteral("ID-9");
    for (const auto s : {scsvCredenziali, scsvCredenziali_Conto, scsvCredenziali_Conto_Telemaco,
                         scsvCredenziali_Conto_Bilancio_XBRL}) {
        k.Selezione = s;
        EXPECT_TRUE(ApriFormCredenziali(7, k));
    }
    EXPECT_TRUE(ApriFormImportazioneDaTelematico(7, QStringLiteral("/non/inviato")));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << Messaggi().toStdString();
    // Another selection: said, and nothing sent.
    k.Selezione = static_cast<TSelezioneCredenzialiSivra>(9);
    EXPECT_FALSE(ApriFormCredenziali(7, k));
    EXPECT_EQ(Messaggi(), QStringLiteral("Funzione: ApriFormCredenziali\r\nParametro credenziali non valido"));
    EXPECT_EQ(Righe(), (QStringList{QStringLiteral("avvio"),
                                    QStringLiteral("10400|1|0|#TPER=F#TCF=1#CF=RSSMRA45C12F205C"),
                                    QStringLiteral("10400|1|42|"),
                                    QStringLiteral("10700|1|100|Titolo"),
                                    QStringLiteral("10700|1|200|Titolo"),
                                    QStringLiteral("10700|1|210|Titolo"),
                                    QStringLiteral("10700|1|220|ID-9"),
                                    QStringLiteral("11000|1|0|")}));
}

TEST_F(TestSyncroSivraUI, RisposteEdEsiti) {
    const struct {
        QStringList Opzioni;
        int Risultato;
        QString Messaggio;
        QString Percorso;
    } casi[] = {
        {{QStringLiteral("--wparam"), QStringLiteral("0"), QStringLiteral("--esito"), QStringLiteral("0"),
          QStringLiteral("--valore"), QStringLiteral("/dati/porting")},
         1, QString(), QStringLiteral("/dati/porting")},
        {{QStringLiteral("--wparam"), QStringLiteral("20")},
         2, QStringLiteral("ChiudiImportazioneDaTelematico\r\n(SYN_UI_RST) Comando LParam non gestito"), QString()},
        {{QStringLiteral("--wparam"), QStringLiteral("0"), QStringLiteral("--esito"), QStringLiteral("99"),
          QStringLiteral("--valore"), QStringLiteral("dettaglio")},
         2, QStringLiteral("\r\nEsito: \r\nValore: dettaglio"), QString()},
        {{QStringLiteral("--wparam"), QStringLiteral("0"), QStringLiteral("--esito"), QStringLiteral("40")},
         2, QStringLiteral("\r\nEsito: (SYN_UI_ESITO) Lettura del file di input non riuscita\r\nValore: "), QString()},
        // The transport refuses the command at once.
        {{QStringLiteral("--risultato"), QStringLiteral("31")},
         2,
         QStringLiteral("Funzione: ApriFormImportazioneDaTelematico\r\n"
                        "(SYN_UI_RST) Scrittura dell’oggetto SyncroMessage non riuscita"),
         QString()},
        // Hostile replies: refused, and the wait ends naming a reply that could not be read.
        {{QStringLiteral("--risposta"), QStringLiteral("grande")},
         2, QStringLiteral("ChiudiImportazioneDaTelematico\r\n(SYN_UI_RST) Lettura dell’oggetto SyncroMessage non riuscita"),
         QString()},
        {{QStringLiteral("--risposta"), QStringLiteral("rotta")},
         2, QStringLiteral("ChiudiImportazioneDaTelematico\r\n(SYN_UI_RST) Lettura dell’oggetto SyncroMessage non riuscita"),
         QString()},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.Opzioni.join(u' ').toStdString());
        RisponditoreTest().Azzera();
        Canale(QStringList{QStringLiteral("--risultato"), QStringLiteral("0")} + k.Opzioni);
        TSivraUITelemParam p;
        EXPECT_EQ(ApriSivraUIFormImportazioneDaTelematico(p), k.Risultato == 1);
        EXPECT_EQ(p.Path, k.Percorso);
        EXPECT_EQ(Messaggi(), k.Messaggio);
    }
    // The entry point the porting calls.
    Canale({QStringLiteral("--risultato"), QStringLiteral("0"), QStringLiteral("--wparam"), QStringLiteral("0"),
            QStringLiteral("--esito"), QStringLiteral("0"), QStringLiteral("--valore"), QStringLiteral("/scelto")});
    QString Percorso = QStringLiteral("vecchio");
    GetPathImportazioneDaTelematico(Percorso);
    EXPECT_EQ(Percorso, QStringLiteral("/scelto"));
}

TEST_F(TestSyncroSivraUI, AltreFinestre) {
    TCanaleProva& c = Canale({QStringLiteral("--risultato"), QStringLiteral("0"), QStringLiteral("--wparam"),
                              QStringLiteral("0"), QStringLiteral("--esito"), QStringLiteral("0"),
                              QStringLiteral("--valore"), QStringLiteral("1234")});
    ASSERT_TRUE(c.Avvia(false));
    TSivraUIForm a(c);
    a.TipoForm = tuifAnagrafica;
    EXPECT_EQ(a.Esegui(), 1);
    EXPECT_EQ(a.AnagParam.IdAnagrafica, 1234);
    TSivraUIForm k(c);
    k.TipoForm = tuifCredenziali;
    k.CredParam.Selezione = scsvCredenziali_Conto_Bilancio_XBRL;
    EXPECT_EQ(k.Esegui(), 1);
    EXPECT_EQ(k.CredParam.Esito, QStringLiteral("1234"));
    EXPECT_TRUE(k.CredParam.CodCliente.isEmpty());
}

// ZuzodaZE ends while the window waits (the stand-in ends once it has acknowledged the command):
// the watchdog restarts it and the wait ends with nothing.
TEST_F(TestSyncroSivraUI, RiavvioSeZuzodaZESiFerma) {
    TCanaleProva& c = Canale({QStringLiteral("--risultato"), QStringLiteral("0"), QStringLiteral("--muori"),
                              QStringLiteral("100")});
    ASSERT_TRUE(c.Avvia(false));
    TSivraUIForm f(c);
    f.Intervallo = 200;
    EXPECT_EQ(f.Esegui(), 2);
    EXPECT_EQ(c.Avvii, 2);
    EXPECT_EQ(c.TestoAttesa, QStringLiteral("Riavvio di ZuzodaZE in corso..."));
    // The restarted stand-in logged its start before it listened.
    EXPECT_EQ(Righe().count(QStringLiteral("avvio")), 2);
    EXPECT_TRUE(f.TelemParam.Path.isEmpty());
}

// ZuzodaZE ended and no event has told the socket yet: starting it again must not trust the old
// connection.
TEST_F(TestSyncroSivraUI, AvvioDopoFineNonNotificata) {
    TCanaleProva& c = Canale({QStringLiteral("--risultato"), QStringLiteral("0")});
    ASSERT_TRUE(c.Avvia(false));
    // Ended from outside, and waited for with no event loop running meanwhile.
    ASSERT_TRUE(TerminaProgramma(c.NomeEseguibile()));
    ASSERT_TRUE(AttendiFine(c.NomeEseguibile()));
    ASSERT_TRUE(c.Avvia(false));
    EXPECT_EQ(Righe().count(QStringLiteral("avvio")), 2);
}

// A tick that comes while the restart runs does nothing: one restart only.
TEST_F(TestSyncroSivraUI, TickDuranteIlRiavvio) {
    TCanaleProva& c = Canale({QStringLiteral("--risultato"), QStringLiteral("0"), QStringLiteral("--muori"),
                              QStringLiteral("100")});
    ASSERT_TRUE(c.Avvia(false));
    TSivraUIForm f(c);
    f.Intervallo = 100;
    // A tick arrives while the restart is still running.
    c.Prima = [&f] { f.Timer1Timer(); };
    EXPECT_EQ(f.Esegui(), 2);
    EXPECT_EQ(c.Avvii, 2);
}

TEST_F(TestSyncroSivraUI, PeerDiAltroUtenteRifiutato) {
    TCanaleProva& c = Canale({QStringLiteral("--risultato"), QStringLiteral("0")}, ::getuid() + 1);
    EXPECT_FALSE(c.Avvia(false));
    EXPECT_TRUE(Messaggi().startsWith(QStringLiteral("Collegamento con ZuzodaZE rifiutato"))) << Messaggi().toStdString();
    TSivraUITelemParam p;
    EXPECT_FALSE(ApriSivraUIFormImportazioneDaTelematico(p));
    // Started, never given a command.
    const QStringList righe = Righe();
    EXPECT_FALSE(righe.isEmpty());
    EXPECT_TRUE(std::all_of(righe.cbegin(), righe.cend(), [](const QString& r) { return r == QStringLiteral("avvio"); }))
        << righe.join(u',').toStdString();
}

TEST_F(TestSyncroSivraUI, CanaleNullo) {
    ImpostaCanale(std::make_unique<TCanaleNullo>());
    QString Percorso = QStringLiteral("x");
    GetPathImportazioneDaTelematico(Percorso);
    GetPathImportazioneDaTelematico(Percorso);
    EXPECT_TRUE(Percorso.isEmpty());
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(Messaggi(), QStringLiteral("Collegamento con ZuzodaZE non disponibile"));
    EXPECT_FALSE(Messaggi().contains(QStringLiteral("Errore")));
    EXPECT_NE(RisponditoreTest().Dialoghi()[0].Intestazione, QStringLiteral("Errore"));
}

} // namespace
