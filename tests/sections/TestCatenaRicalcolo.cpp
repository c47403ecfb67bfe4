// The recalculation marks of an employee's return on the shipped model with every section module
// of the program, on both engines: a save or a recompute marks the sections that read it, never
// the one that set it going, so that "Ricalcolo" leaves the return clean whatever order the user
// saved the sections in, the return can be marked verified and "Passaggio F24" leaves it so.

#include "computation/EF24Nomi.h"
#include "computation/ServiziCalcolo.h"
#include "framework/LibGlobals.h"
#include "framework/LibLogForm.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "platform/Ambiente.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/AddizionaleComunale.h"
#include "sections/ServiziQuadri.h"
#include "shell/LibSelezione.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/DipendenteTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMap>
#include <algorithm>

namespace {

// The sections the user saves, by their number in the section tree and their table.
// What a save of the section may mark: the sections that read it.
struct TQuadroSalvato {
    const char* Nome;
    int Numero;
    int IdRes;
    QList<int> Dipendenti;
};
const TQuadroSalvato RP{"RP", 109, 11, {19}};
const TQuadroSalvato RN{"RN", 122, 19, {17, 28, 36}};
const TQuadroSalvato RV{"RV", 123, 17, {28, 36}};
const TQuadroSalvato DE{"Debiti", 409, 28, {}};
constexpr int IdResRX = 36;

} // namespace

class TestCatenaRicalcolo : public TDipendenteTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TDipendenteTest::Prepara());
        // An employee for the whole year with a spouse, medical expenses and withheld surcharges.
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(7, {{"key2", "1"}, {"rc001001", "2"}, {"rc001002", "1"},
                                                  {"rc001003", "32000"}, {"rc006001", "365"},
                                                  {"rc009001", "32000"}, {"rc010001", "3000"}, {"rc011001", "380"}, {"rc012001", "150"},
                                                  {"rc013001", "40"}, {"rc015001", "45"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(RP.IdRes, {{"key2", "1"}, {"e1_sp", "1200"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciRiga(72, {{"key2", "1"}, {"gd001001", "X"}, {"gd001005", "12"}}));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        NomiF24Correnti = {};
        ImpostaScrittoreCorrente(nullptr);
        RipristinaServiziEsterni();
        TDipendenteTest::Riordina();
    }

    // The return as the user left it before RN: the computed sections' rows gone, the marks as
    // the saves of RC and of the dependants left them.
    void Inizio() {
        for (const int idRes : {RN.IdRes, RV.IdRes, DE.IdRes})
            ASSERT_TRUE(EseguiSQL("delete from " + Tabella(idRes) + " where key1 = " + Letterale(Reale)));
        ASSERT_TRUE(UpdateStatusSQ(0, Reale)) << MessaggiMostrati();
        ASSERT_TRUE(SegnaQuadriDaRivedere(Reale, {36, 19, 17, -7, 19, -72}));
    }
    // The return as the user leaves it after saving RP, RN, RV and the dependants in their masks.
    void QuadriSalvati() {
        ASSERT_NO_FATAL_FAILURE(Inizio());
        for (const TQuadroSalvato& q : {RP, RN, RV, DE})
            ASSERT_TRUE(ApriESalva(q)) << q.Nome << MessaggiMostrati();
    }
    // The same return recomputed and verified, ready to be handed over to the F24.
    void Verificata() {
        ASSERT_NO_FATAL_FAILURE(QuadriSalvati());
        ASSERT_TRUE(RicalcoloGenerale()) << MessaggiMostrati();
        ASSERT_TRUE(SetDichiarazioneVerificata(Reale, true, false));
    }
    // Opens the section from the tree and saves it as the user does: whether the save went through.
    static bool ApriESalva(const TQuadroSalvato& Quadro) {
        bool salvato = false;
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) { salvato = F.SalvaMaschera(false, true); });
        OpenMaskByNumber(Quadro.Numero);
        return salvato;
    }
    // The sections marked "Da ricalcolare", by IdRes.
    QList<int> Marcati() const {
        const QString marche = ReadRelazioniQuadri(Reale);
        QList<int> marcati;
        for (int i = 0; i < marche.size(); ++i)
            if (marche[i] == u'R')
                marcati << i + 1;
        return marcati;
    }
    static std::string Ordine(const QList<TQuadroSalvato>& Quadri) {
        std::string o;
        for (const TQuadroSalvato& q : Quadri)
            o += std::string(q.Nome) + ' ';
        return o;
    }
};

// The saves in their natural order leave nothing to recalculate; in every other order each save
// clears its own section's mark and never marks the section that set it going, and "Ricalcolo"
// then leaves every section clean, so that the return can be marked verified.
TEST_P(TestCatenaRicalcolo, OgniOrdineDiSalvataggioFinisceSenzaQuadriDaRicalcolare) {
    QList<TQuadroSalvato> ordine = {RP, RN, RV, DE};
    ASSERT_NO_FATAL_FAILURE(Inizio());
    for (const TQuadroSalvato& q : ordine)
        ASSERT_TRUE(ApriESalva(q)) << q.Nome << MessaggiMostrati();
    EXPECT_EQ(Marcati(), QList<int>{}) << MessaggiMostrati();
    EXPECT_GT(ValoreRiga(RV.IdRes, Reale, 113), 0) << "RV computed the municipal surcharge";

    std::sort(ordine.begin(), ordine.end(), [](const auto& a, const auto& b) { return a.Numero < b.Numero; });
    do {
        SCOPED_TRACE(Ordine(ordine));
        ASSERT_NO_FATAL_FAILURE(Inizio());
        for (const TQuadroSalvato& q : ordine) {
            const QList<int> prima = Marcati();
            ASSERT_TRUE(ApriESalva(q)) << q.Nome << MessaggiMostrati();
            const QList<int> dopo = Marcati();
            EXPECT_FALSE(dopo.contains(q.IdRes)) << q.Nome;
            for (const int marcato : dopo)
                EXPECT_TRUE(prima.contains(marcato) || q.Dipendenti.contains(marcato))
                    << q.Nome << " marked " << marcato;
        }
        EXPECT_TRUE(RicalcoloGenerale()) << MessaggiMostrati();
        EXPECT_EQ(Marcati(), QList<int>{});
        EXPECT_FALSE(EsistonoQuadriDaRicalcolare(Reale));
    } while (std::next_permutation(ordine.begin(), ordine.end(),
                                   [](const auto& a, const auto& b) { return a.Numero < b.Numero; }));
    EXPECT_FALSE(DialogoMostrato(QStringLiteral("Errore"))) << MessaggiMostrati();
}

// "Passaggio F24" on a verified return recomputes it, hands it over and leaves it verified with
// no section to recalculate: it can be handed over again and stays verifiable. Debiti, read only,
// still shows the balances of RN and RV beside the advances.
TEST_P(TestCatenaRicalcolo, IlPassaggioF24LasciaLaDichiarazioneVerificabile) {
    ASSERT_NO_FATAL_FAILURE(Verificata());
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        RisponditoreTest().AccodaFinestra([](QDialog&) { return int(QDialog::Rejected); });
        ExecuteMenuCommand(203);
        EXPECT_TRUE(IsDichiarazioneVerificata(Reale)) << MessaggiMostrati();
        EXPECT_EQ(Marcati(), QList<int>{}) << MessaggiMostrati();
    }

    const double saldoIrpef = ValoreRiga(RN.IdRes, Reale, 202) - ValoreRiga(RN.IdRes, Reale, 204);
    const double regionale = ValoreRiga(RV.IdRes, Reale, 110) - ValoreRiga(RV.IdRes, Reale, 111);
    const double comunale = ValoreRiga(RV.IdRes, Reale, 121) - ValoreRiga(RV.IdRes, Reale, 122);
    EXPECT_NE(saldoIrpef, 0);
    EXPECT_NE(comunale, 0);
    bool mostrata = false;
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) {
        mostrata = true;
        EXPECT_TRUE(F.AvvisiLayout.isEmpty()) << F.AvvisiLayout.join(u'\n').toStdString();
        EXPECT_DOUBLE_EQ(GetMaskFloat(170), saldoIrpef);
        EXPECT_DOUBLE_EQ(GetMaskFloat(171), regionale);
        EXPECT_DOUBLE_EQ(GetMaskFloat(172), comunale);
        // The municipal advance still to pay, what the employer withheld left out.
        EXPECT_DOUBLE_EQ(GetMaskFloat(1143), ValoreRiga(RV.IdRes, Reale, 127));
        EXPECT_GT(GetMaskFloat(143) + GetMaskFloat(145), 0);
    });
    OpenMaskByNumber(DE.Numero);
    EXPECT_TRUE(mostrata) << MessaggiMostrati();
}

// A return made through the masks without its RX ever opened cannot be verified until
// "Ricalcolo" has made RX; then "Passaggio F24" hands over RX's three balances beside the
// advances of Debiti, and the return's print, made of the supply's records, holds RX1-RX3.
TEST_P(TestCatenaRicalcolo, IlRicalcoloFaRXEIlPassaggioF24NePassaISaldi) {
    ServiziEsterni().QuadriNonCalcolati = QuadriCalcolatiMancanti;
    PrgConf.GestioneVerificata = true;
    ASSERT_NO_FATAL_FAILURE(QuadriSalvati());
    ASSERT_TRUE(RigheQuery("select key1 from " + Tabella(IdResRX)).isEmpty());

    TSelezioneSQ selezione({});
    RisponditoreTest().Azzera();
    selezione.CambiaStatoVerificata(true);
    EXPECT_FALSE(IsDichiarazioneVerificata(Reale));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("In quanto non sono stati calcolati i quadri:\r\nQuadro RX")))
        << MessaggiMostrati();

    RisponditoreTest().Azzera();
    ExecuteMenuCommand(202);
    const double saldi[] = {ValoreRiga(RN.IdRes, Reale, 202) - ValoreRiga(RN.IdRes, Reale, 204),
                            ValoreRiga(RV.IdRes, Reale, 110) - ValoreRiga(RV.IdRes, Reale, 111),
                            ValoreRiga(RV.IdRes, Reale, 121) - ValoreRiga(RV.IdRes, Reale, 122)};
    for (int rigo = 0; rigo < 3; ++rigo) {
        EXPECT_GT(saldi[rigo], 12) << "RX" << rigo + 1;
        EXPECT_DOUBLE_EQ(ValoreRiga(IdResRX, Reale, 103 + 5 * rigo), saldi[rigo]) << "RX" << rigo + 1;
    }
    RisponditoreTest().Azzera();
    selezione.CambiaStatoVerificata(true);
    ASSERT_TRUE(IsDichiarazioneVerificata(Reale)) << MessaggiMostrati();

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFinestra([](QDialog&) { return int(QDialog::Rejected); });
    ExecuteMenuCommand(203);
    EXPECT_TRUE(IsDichiarazioneVerificata(Reale)) << MessaggiMostrati();
    QMap<int, double> passati;
    for (const QString& r : RigheQuery("select tipoimpost, impostadeb from " + NomeTabellaF24(IdResF24Debiti) +
                                       " where key1 = " + Letterale(Reale)))
        if (const double importo = r.section(u'|', 1).toDouble(); importo > 0)
            passati[r.section(u'|', 0, 0).toInt()] = importo;
    const QStringList acconti = RigheQuery("select x1irpef, x2irpef, x1comun from " + Tabella(DE.IdRes) +
                                           " where key1 = " + Letterale(Reale));
    ASSERT_EQ(acconti.size(), 1);
    QMap<int, double> attesi{{1, saldi[0]}, {2, saldi[1]}, {3, saldi[2]}};
    const int tipiAcconto[] = {50, 70, 80};
    for (int i = 0; i < 3; ++i)
        if (const double a = acconti[0].section(u'|', i, i).toDouble(); a > 0)
            attesi[tipiAcconto[i]] = a;
    EXPECT_GE(attesi.size(), 5);
    EXPECT_EQ(passati, attesi) << MessaggiMostrati();

    // The print writer's items of RX.
    const QDir modello(QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/"));
    for (const QString& f : modello.entryList({QStringLiteral("*.DEF")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(modello.filePath(f), PrgConf.Dirs.Temp + f)) << f.toStdString();
    RegistraServiziTelematico();
    QMap<QString, double> voci;
    {
        MakeZOV_2025 stampa(QString(), STAMPA);
        stampa.StringaElaborazione = QStringLiteral("RX#");
        ImpostaScrittoreCorrente(&stampa);
        EXPECT_EQ(GeneraTelematicoupf(Reale, false, false), 0) << MessaggiMostrati();
        ImpostaScrittoreCorrente(nullptr);
    }
    QFile righe(PrgConf.Dirs.Temp + Reale + QStringLiteral(".C"));
    ASSERT_TRUE(righe.open(QIODevice::ReadOnly));
    for (const QByteArray& l : righe.readAll().split('\n'))
        if (const QString voce = QString::fromLatin1(l).trimmed().section(u'|', 1, 1); voce.startsWith(u"RX"))
            voci[voce.left(8)] = voce.mid(8).trimmed().toDouble();
    EXPECT_EQ(voci.value(QStringLiteral("RX001001")), saldi[0]);
    EXPECT_EQ(voci.value(QStringLiteral("RX002001")), saldi[1]);
    EXPECT_EQ(voci.value(QStringLiteral("RX003001")), saldi[2]);
}

// A recomputation that fails hands nothing over: the debts it would have left out are not passed
// without them, the user is told, and the return is left unverified.
TEST_P(TestCatenaRicalcolo, IlPassaggioF24NonPassaDebitiNonCalcolati) {
    ASSERT_NO_FATAL_FAILURE(Verificata());
    ServiziProgramma().RicalcolaQuadroRX = [] { return false; };
    RisponditoreTest().Azzera();
    ExecuteMenuCommand(203);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Passaggio all'F24 non eseguito: i debiti della dichiarazione non "
                                               "sono stati calcolati tutti.\r\nIl ricalcolo della dichiarazione non "
                                               "è riuscito.")))
        << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select count(*) from " + NomeTabellaF24(IdResF24Debiti)), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(IsDichiarazioneVerificata(Reale));
}

// "Ricalcolo" says that it is done, which sections it recomputed, which it could not and which are
// still to be recalculated; without a return it says that none is selected.
TEST_P(TestCatenaRicalcolo, IlRicalcoloDiceCosaHaFatto) {
    ASSERT_NO_FATAL_FAILURE(QuadriSalvati());
    // RC saved again: RN and RV are to be recalculated, and RN's recompute fails.
    ASSERT_TRUE(SegnaQuadriDaRivedere(Reale, {36, 19, 17, -7}));
    ServiziProgramma().RicalcolaQuadroRN = [] { return false; };
    RisponditoreTest().Azzera();
    ExecuteMenuCommand(202);
    const QString rn = QStringLiteral("Quadro RN - Determinazione dell'IRPEF");
    const QStringList dopoRN = {QStringLiteral("Quadro RV - Addizionale regionale e comunale all'IRPEF"),
                                QStringLiteral("Quadro RX - Risultato della dichiarazione"),
                                QStringLiteral("Debiti - Saldi, acconti e rateizzazione"),
                                QStringLiteral("Frontespizio")};
    ASSERT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
    const QStringList primo = QStringList{QStringLiteral("Ricalcolo terminato."), QStringLiteral("Quadri ricalcolati:")} +
                              dopoRN +
                              QStringList{QStringLiteral("Non è stato possibile ricalcolare:"), rn,
                                          QStringLiteral("Quadri ancora da ricalcolare:"), rn};
    EXPECT_EQ(TestiDialoghi().front().split(QStringLiteral("\r\n")), primo);

    RegistraServiziCalcolo();
    RisponditoreTest().Azzera();
    ExecuteMenuCommand(202);
    const QStringList secondo =
        QStringList{QStringLiteral("Ricalcolo terminato."), QStringLiteral("Quadri ricalcolati:"), rn} + dopoRN;
    EXPECT_EQ(TestiDialoghi(), QStringList{secondo.join(QStringLiteral("\r\n"))});

    ASSERT_TRUE(SetDichiarazioneVerificata(Reale, true, false));
    RisponditoreTest().Azzera();
    ExecuteMenuCommand(202);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("La dichiarazione è verificata: nessun quadro è stato modificato.")))
        << MessaggiMostrati();

    PrgConf.CurrDich = {};
    RisponditoreTest().Azzera();
    ExecuteMenuCommand(202);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("non selezionato"))) << MessaggiMostrati();
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestCatenaRicalcolo);
