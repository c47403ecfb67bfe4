// What an employee's return leaves to pay, made as a user makes it on the shipped model and both
// engines: RC typed with the employer's withholdings, RV opened and saved, "Ricalcolo", "Verificata"
// and "Passaggio F24", then the summary page of the model print. The municipal surcharge's advance
// the employer withheld is paid already: only the rest reaches Debiti, the F24 archive and the
// summary. "Ricalcolo" says what it computed, and a return with nothing to pay computes an RX with
// nothing in it without a word, which verification and the hand-over take as computed.

#include "computation/EF24Nomi.h"
#include "framework/LibImporti.h"
#include "framework/LibLogForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "program/y317sriepilogo.h"
#include "shell/LibSelezione.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/DipendenteTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QDialog>
#include <QMap>
#include <QTextEdit>

namespace test_debiti_dipendente {

constexpr int NumeroRC = 406, NumeroRV = 123, NumeroDebiti = 409;
constexpr int IdResRV = 17, IdResDebiti = 28, IdResRX = 36;
// RV17: the advance due, withheld by the employer, still to pay; Debiti's advance to pay.
constexpr int AccontoDovuto = 124, AccontoTrattenuto = 125, AccontoDaVersare = 127;
constexpr int ForzaAccontoDebiti = 1142, AccontoDebiti = 1143;
// The F24 archive's tax type of the municipal surcharge's advance (tax code 3843).
constexpr int TipoAccontoComunale = 80;
// The summary page's field of that advance.
const QString CampoAccontoRiepilogo = QStringLiteral("132");

class TestDebitiDipendente : public TDipendenteTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TDipendenteTest::Prepara());
        // The check the program's start installs: a return with RN cannot be verified without RX.
        ServiziEsterni().QuadriNonCalcolati = QuadriCalcolatiMancanti;
        PrgConf.GestioneVerificata = true;
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        NomiF24Correnti = {};
        RipristinaServiziEsterni();
        TDipendenteTest::Riordina();
    }

    // The employee of the whole year in Milan: RC typed with the integrative treatment's code and
    // the withholdings of the surcharges, the advance of the municipal one withheld as given; RV
    // opened and saved.
    static void Dipendente(const char* AccontoTrattenutoRC) {
        ASSERT_NO_FATAL_FAILURE(DigitaRC(AccontoTrattenutoRC));
        ApriESalva(NumeroRV);
    }
    // RC's employment deleted as the user deletes it.
    static void CancellaRC() {
        bool cancellato = false;
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
            RisponditoreTest().AccodaRisultato(RispostaSi);
            cancellato = F.CancellaElemento();
        });
        OpenMaskByNumber(NumeroRC);
        ASSERT_TRUE(cancellato) << MessaggiMostrati();
    }
    // "Verificata" ticked in the taxpayer panel: whether the return is verified.
    bool Verifica() {
        TSelezioneSQ selezione({});
        RisponditoreTest().Azzera();
        selezione.CambiaStatoVerificata(true);
        return IsDichiarazioneVerificata(Reale);
    }
    // "Passaggio F24", its log window closed (its lines into Log, when given): the debts of the
    // archive by tax type (those not 0).
    QMap<int, double> PassaggioF24(QStringList* Log = nullptr) {
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaFinestra([Log](QDialog& Finestra) {
            if (Log)
                *Log = RigheLog(*static_cast<TLogForm&>(Finestra).RichEdit1);
            return int(QDialog::Rejected);
        });
        ExecuteMenuCommand(203);
        QMap<int, double> debiti;
        for (const QString& r : RigheQuery("select tipoimpost, impostadeb from " + NomeTabellaF24(IdResF24Debiti) +
                                           " where key1 = " + Letterale(Reale)))
            if (const double importo = r.section(u'|', 1).toDouble(); importo != 0)
                debiti[r.section(u'|', 0, 0).toInt()] += importo;
        return debiti;
    }
    // The summary page of the model print: its fields as written, by field.
    static QMap<QString, QString> Riepilogo() {
        QMap<QString, QString> campi;
        TServiziProgramma& s = ServiziProgramma();
        const TServiziProgramma prima = s;
        s.fastInitpagepdf = [](const QString&, const QString&, int, bool) { return true; };
        s.FastScrivodatopdf = [&](const QString& Campo, const QString& Valore, bool, quint8, int, bool, quint8) {
            campi[Campo] = Valore;
            return true;
        };
        s.FastDonePagePdf = [](const QString&, int, bool) { return true; };
        StampaRiepilogo(PrgConf.CurrDich.CodFiscEsteso, 1);
        s = prima;
        return campi;
    }
    // What the Debiti mask shows of the plan: code, description, maximum and chosen instalments.
    static QStringList PianoMostrato() {
        QStringList piano;
        TVistaMaskFormTest::Accoda([&](TMaskForm&, TVistaMaskFormTest&) {
            for (const int IdMask : {102, 103, 104, 105})
                piano << GetMaskString(IdMask).trimmed();
        });
        OpenMaskByNumber(NumeroDebiti);
        return piano;
    }
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestDebitiDipendente);

// The advance partly withheld: Debiti, the F24 archive and the summary carry the rest only; wholly
// withheld: nothing is handed over for it and the summary leaves its cell empty. The summary's
// plan is the one Debiti holds and shows.
TEST_P(TestDebitiDipendente, AccontoComunaleTrattenutoDalDatoreDiLavoro) {
    const struct {
        const char* Trattenuto;
        bool Parziale;
    } Casi[] = {{"45", true}, {"900", false}};
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Trattenuto);
        ASSERT_NO_FATAL_FAILURE(Dipendente(c.Trattenuto));
        const QString fine = Ricalcolo();
        EXPECT_FALSE(fine.contains(QStringLiteral("Nessun campo compilato"))) << fine.toStdString();

        const double dovuto = ValoreRiga(IdResRV, Reale, AccontoDovuto);
        const double trattenuto = ValoreRiga(IdResRV, Reale, AccontoTrattenuto);
        const double daVersare = ValoreRiga(IdResRV, Reale, AccontoDaVersare);
        ASSERT_GT(dovuto, 45) << "the advance due";
        EXPECT_EQ(trattenuto, QString::fromLatin1(c.Trattenuto).toDouble());
        EXPECT_EQ(daVersare, c.Parziale ? dovuto - trattenuto : 0);
        EXPECT_EQ(ValoreRiga(IdResDebiti, Reale, AccontoDebiti), daVersare);

        ASSERT_TRUE(Verifica()) << MessaggiMostrati();
        const QMap<int, double> passati = PassaggioF24();
        EXPECT_TRUE(IsDichiarazioneVerificata(Reale)) << MessaggiMostrati();
        EXPECT_GT(passati.value(1), 0) << "the IRPEF balance";
        EXPECT_EQ(passati.value(TipoAccontoComunale), daVersare);
        EXPECT_EQ(passati.contains(TipoAccontoComunale), c.Parziale);

        const QMap<QString, QString> riepilogo = Riepilogo();
        EXPECT_EQ(riepilogo.value(CampoAccontoRiepilogo).toDouble(), daVersare);
        EXPECT_EQ(riepilogo.contains(CampoAccontoRiepilogo), c.Parziale);
        const QStringList piano = PianoMostrato();
        EXPECT_EQ(piano, (QStringList{"1", "Versamento entro il 30/06/2025", "7", "1"}));
        EXPECT_EQ((QStringList{riepilogo.value("11"), riepilogo.value("12"), riepilogo.value("13"),
                               riepilogo.value("14")}),
                  piano);

        ASSERT_TRUE(SetDichiarazioneVerificata(Reale, false, false));
        ASSERT_NO_FATAL_FAILURE(CancellaRC());
    }
}

// The rest of the advance withheld, 11,00 €, is not due: the hand-over logs it so and counts it
// neither among the debts passed nor in their total, the archive holds none, and the summary page
// shows it not due. Forced in Debiti (which keeps whole euros) to 12 it is still not due, to 13 it is
// passed, counted and printed as an amount.
TEST_P(TestDebitiDipendente, AccontoComunaleNonSuperioreAlMinimo) {
    const struct {
        const char* Forzato; // typed in Debiti over the advance computed
        double Resto;
        bool Dovuto;
        const char* Riepilogo;
    } Casi[] = {{nullptr, 11, false, "11 non dovuto"}, {"12", 12, false, "12 non dovuto"}, {"13", 13, true, "13"}};
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Resto);
        // Of the employee's advance due, 77,00 €, the employer withheld 66,00 €.
        ASSERT_NO_FATAL_FAILURE(Dipendente("66"));
        (void)Ricalcolo();
        ASSERT_EQ(ValoreRiga(IdResRV, Reale, AccontoDovuto), 77);
        if (c.Forzato)
            ApriESalva(NumeroDebiti, [&](TVistaMaskFormTest& V) {
                ASSERT_TRUE(V.Digita(ForzaAccontoDebiti, QStringLiteral("X")));
                V.Esci();
                ASSERT_TRUE(V.Digita(AccontoDebiti, QLatin1String(c.Forzato)));
            });
        ASSERT_EQ(ValoreRiga(IdResDebiti, Reale, AccontoDebiti), c.Resto);

        ASSERT_TRUE(Verifica()) << MessaggiMostrati();
        QStringList log;
        const QMap<int, double> passati = PassaggioF24(&log);
        double totale = 0;
        for (const double importo : passati)
            totale += importo;
        const QString riga = QStringLiteral("Debito Acconto addizionale - 3843 - € ") + QString::number(c.Resto) +
                             QStringLiteral(",00 - Anno in delega: 2025");
        // Written as every amount said to the user, the thousands marked.
        const QString importoTotale = ImportoScritto(totale);
        if (c.Dovuto) {
            EXPECT_TRUE(log.contains(QStringLiteral("V• ") + riga)) << log.join(u'\n').toStdString();
            EXPECT_EQ(passati.value(TipoAccontoComunale), c.Resto);
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("G• ") + riga + QStringLiteral(": non dovuto: non supera 12,00 €")))
                << log.join(u'\n').toStdString();
            EXPECT_FALSE(passati.contains(TipoAccontoComunale));
            EXPECT_TRUE(log.contains(QStringLiteral("G Debiti non dovuti (non superano il minimo di versamento): 1, "
                                                    "totale € ") + QString::number(c.Resto) + QStringLiteral(",00")))
                << log.join(u'\n').toStdString();
        }
        EXPECT_TRUE(log.contains(QStringLiteral("G Debiti passati all'archivio F24: ") + QString::number(passati.size()) +
                                 QStringLiteral(", totale € ") + importoTotale))
            << log.join(u'\n').toStdString();
        EXPECT_EQ(log.last(), QStringLiteral("G Passaggio dati terminato... per continuare chiudere la finestra"));

        const QMap<QString, QString> riepilogo = Riepilogo();
        EXPECT_EQ(riepilogo.value(CampoAccontoRiepilogo), QLatin1String(c.Riepilogo));

        ASSERT_TRUE(SetDichiarazioneVerificata(Reale, false, false));
        ASSERT_NO_FATAL_FAILURE(CancellaRC());
    }
}

// "Ricalcolo" names the sections it computed, and adds no list of sections still to compute
// when none is left.
TEST_P(TestDebitiDipendente, IlRicalcoloDiceCosaHaCalcolato) {
    ASSERT_NO_FATAL_FAILURE(Dipendente("45"));
    const QString fine = Ricalcolo();
    EXPECT_EQ(fine.split(QStringLiteral("\r\n")),
              (QStringList{"Ricalcolo terminato.", "Quadri ricalcolati:", "Quadro RN - Determinazione dell'IRPEF",
                           "Quadro RV - Addizionale regionale e comunale all'IRPEF",
                           "Quadro RX - Risultato della dichiarazione", "Debiti - Saldi, acconti e rateizzazione",
                           "Frontespizio"}));
}

// A return left with nothing to pay nor to claim: "Ricalcolo" computes RX all the same, without a
// message, leaving nothing of the balances an earlier computation had put there; the return is
// verified and handed over, its balances gone from the F24 archive too.
TEST_P(TestDebitiDipendente, UnRXSenzaImportiECalcolato) {
    ASSERT_NO_FATAL_FAILURE(Dipendente("45"));
    (void)Ricalcolo();
    ASSERT_GT(ValoreRiga(IdResRX, Reale, 103), 0) << "RX1's IRPEF to pay";
    ASSERT_TRUE(Verifica()) << MessaggiMostrati();
    ASSERT_GT(PassaggioF24().value(1), 0);
    ASSERT_TRUE(SetDichiarazioneVerificata(Reale, false, false));

    // No employment any more: no income, no tax, no surcharge.
    ASSERT_NO_FATAL_FAILURE(CancellaRC());

    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        const QString fine = Ricalcolo();
        EXPECT_EQ(TestiDialoghi().size(), 1) << fine.toStdString();
        EXPECT_FALSE(fine.contains(QStringLiteral("Nessun campo compilato"))) << fine.toStdString();
        EXPECT_TRUE(fine.contains(QStringLiteral("Quadro RX - Risultato della dichiarazione"))) << fine.toStdString();
        EXPECT_FALSE(fine.contains(QStringLiteral("Non è stato possibile"))) << fine.toStdString();
        EXPECT_EQ(RigheQuery("select key1 from " + Tabella(IdResRX)), QStringList{Reale});
        for (const int IdMask : {103, 104, 108, 109, 113, 114})
            EXPECT_EQ(ValoreRiga(IdResRX, Reale, IdMask), 0) << IdMask;
    }

    ASSERT_TRUE(Verifica()) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("non sono stati calcolati"))) << MessaggiMostrati();
    const QMap<int, double> passati = PassaggioF24();
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Passaggio all'F24 non eseguito"))) << MessaggiMostrati();
    EXPECT_TRUE(IsDichiarazioneVerificata(Reale)) << MessaggiMostrati();
    EXPECT_EQ(passati, (QMap<int, double>{})) << MessaggiMostrati();
}

} // namespace test_debiti_dipendente
