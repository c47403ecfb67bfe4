/*
 * Builds, layer upon layer, the fixtures that mask tests run on: stored definitions and a loaded
 * index, then a session with a current taxpayer and a fixed clock, then the program's real window.
 * Each Prepara runs the layer below before adding its own state. Tests queue a script and open a
 * mask through CreateMaskForm; the events the mask raises come back through Callback and collect
 * in Eventi, where Codici reads them.
 */
#include "tests/support/MaschereTest.h"
#include "tests/support/CaricamentoCartelle.h"
#include "tests/support/PercorsiBuild.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "platform/Ambiente.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

// An empty caption stays in the list, so positions match those of the columns.
QStringList Intestazioni(const QList<TColonnaGriglia>& Colonne) {
    QStringList c;
    for (const TColonnaGriglia& col : Colonne)
        c << col.Caption;
    return c;
}

void TMaschereTest::Prepara() {
    // A fatal assertion only leaves the function it fails in; without the wrapper a failed base
    // setup would go on to load files here.
    ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
    ASSERT_TRUE(CaricaCartelle({PercorsoSorgenti("/model/"), PercorsoDatiTest(QStringLiteral("masks/"))},
                               CartellaImporta))
        << MessaggiMostrati();
    // The index is read from the stored files, so the folders have to be stored first.
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("MASCHERE-TEST.INF"))) << MessaggiMostrati();
    RisponditoreTest().Azzera();
}

void TMaschereTest::Riordina() {
    RipristinaServiziEsterni();
    TModelloTest::Riordina();
}

// Every column is text, and the names are gathered in the order of Colonne: each row must give its
// values in that same order, one per column.
void TMaschereTest::CreaTabellaTesto(const QString& Tabella, const QList<std::pair<QString, int>>& Colonne,
                                     const QList<QStringList>& Righe) {
    TListaCampiDef campi;
    QStringList nomi;
    for (const auto& [nome, lunghezza] : Colonne) {
        campi.append({nome, tcText, lunghezza});
        nomi << nome;
    }
    ASSERT_TRUE(UniDB->CreaTabella(Tabella, campi));
    for (const QStringList& r : Righe) {
        QVariantList valori;
        for (const QString& v : r)
            valori << v;
        ASSERT_TRUE(InsertValoreCampo(Tabella, nomi, valori));
    }
}

void TMaschereTest::CreaTabelleCodici() {
    CreaTabellaTesto(QStringLiteral("tbgen_regioni"), {{QStringLiteral("key1"), 2}, {QStringLiteral("regione"), 40}},
                     {{QStringLiteral("01"), QStringLiteral("PIEMONTE")}, {QStringLiteral("02"), QStringLiteral("VALLE D'AOSTA")}});
    CreaTabellaTesto(QStringLiteral("tbgen_f24_codici_tributo"),
                     {{QStringLiteral("key1"), 4}, {QStringLiteral("descrizion"), 60}},
                     {{QStringLiteral("4001"), QStringLiteral("IRPEF SALDO")}});
    ASSERT_TRUE(UniDB->CreaTabella(0, {}, {}, false, false));
    const QString registro = GetNomeTabellaDaIdRes(0);
    const QStringList campi = {QStringLiteral("key1"), QStringLiteral("part_iva"), QStringLiteral("cogn_rag_s"),
                               QStringLiteral("nome")};
    // Two full tax codes, a short code, and a 15-character code that is 16 bytes long.
    for (const QVariantList& r : QList<QVariantList>{
             {QStringLiteral("RSSMRA80A01H501U"), QString(), QStringLiteral("ROSSI"), QStringLiteral("MARIO")},
             {QStringLiteral("VRDLGU75B02F205X"), QStringLiteral("01234567897"), QStringLiteral("VERDI"),
              QStringLiteral("LUIGI")},
             {QStringLiteral("09876543210"), QStringLiteral("09876543210"), QStringLiteral("BIANCHI SRL"), QString()},
             {QStringLiteral("ÈSSMRA80A01H501"), QString(), QStringLiteral("ÈSSE"), QStringLiteral("ANNA")}})
        ASSERT_TRUE(InsertValoreCampo(registro, campi, r));
}

void TSessioneMaschereTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TMaschereTest::Prepara());
    PrgConf.AppInfo.UserName = QStringLiteral("rossi");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pc-prova");
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    // AltraPostazione hands this same path to its peer, so both workstations meet on one semaphore
    // file inside the test's folder.
    PrgConf.FileSemaforo.NomeFile = Cartella.Percorso(QStringLiteral("semaforo.txt"));
    PrgConf.SelDich.IdRes = 3;
    PrgConf.SelDich.LabelCaption = QStringLiteral("Codice fiscale");
    PrgConf.CurrDich.CodFiscReale = CodFisc;
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    // These two names must be columns of table 3, where the frontispiece row is inserted below.
    PrgConf.CurrDich.NomeCampoCognome = QStringLiteral("cognome");
    PrgConf.CurrDich.NomeCampoNome = QStringLiteral("nome");
    FissaAdesso(QDateTime(QDate(2025, 3, 1), QTime(10, 15)));
    // The tables have to exist before Riga writes the frontispiece row; a failure prints the IdRes
    // it stopped at.
    for (int idRes : {0, 3, 10, 11, 14, 19, 160, 497})
        ASSERT_TRUE(UniDB->CreaTabella(idRes, {}, {}, false, false)) << idRes;
    Riga(3, {QStringLiteral("cognome"), QStringLiteral("nome")}, {QStringLiteral("ROSSI"), QStringLiteral("MARIO")});
    TVistaMaskFormTest::Installa();
}

void TSessioneMaschereTest::Riordina() {
    TVistaMaskFormTest::Disinstalla();
    FissaAdesso(std::nullopt);
    TMaschereTest::Riordina();
    // Comes after the base teardown, so the locks are closed while the settings made by Prepara
    // still stand.
    AzzeraPrgConf();
}

THandleEventCallBack TSessioneMaschereTest::Callback() {
    // The function holds a pointer to this fixture, so it must not be called once the test is
    // over.
    return [this](quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams&) -> qint32 {
        const TEvento e{Msg, wParam, lParam};
        // Recorded before Azione runs, so Azione already finds the event in Eventi. Risposte is
        // read last, so Azione can still set the answer to the very event it is handling.
        Eventi << e;
        if (Azione)
            Azione(e);
        return Risposte.value(Msg, 0);
    };
}

// Taking Eventi.size() before a step and passing it as Da gives only the codes of that step. A Da
// at or past the end gives an empty list; it must not be negative.
QList<quint32> TSessioneMaschereTest::Codici(qsizetype Da) const {
    QList<quint32> r;
    for (qsizetype i = Da; i < Eventi.size(); ++i)
        r << Eventi[i].Msg;
    return r;
}

QString TSessioneMaschereTest::Tabella(int IdRes) {
    return GetNomeTabellaDaIdRes(IdRes);
}

void TSessioneMaschereTest::Riga(int IdRes, const QStringList& Campi, const QVariantList& Valori) {
    // With key1 among the names the row goes in as given. Otherwise name and value are both put in
    // front: cognome, nome with ROSSI, MARIO becomes key1, cognome, nome with RSSMRA80A01H501U,
    // ROSSI, MARIO.
    if (Campi.contains(QStringLiteral("key1"))) {
        ASSERT_TRUE(InsertValoreCampo(Tabella(IdRes), Campi, Valori));
        return;
    }
    ASSERT_TRUE(InsertValoreCampo(Tabella(IdRes), QStringList{QStringLiteral("key1")} + Campi,
                                  QVariantList{CodFisc} + Valori));
}

QString TSessioneMaschereTest::StatoSQ() {
    return ReadStatusSQ(CodFisc);
}

QString TSessioneMaschereTest::RelazSQ() {
    return ReadRelazioniQuadri(CodFisc);
}

// Both texts hold one letter per section at position IdRes - 1, so IdRes 10 sets position 9, and
// an IdRes must lie between 1 and LunghezzaStatoQuadri. Sections not named get V. Each call writes
// both texts whole, so letters set by an earlier call are lost.
void TSessioneMaschereTest::StatoQuadri(const QList<std::pair<int, char>>& Lettere, const QList<int>& DaRicalcolare) {
    QString stato(LunghezzaStatoQuadri, QLatin1Char('V'));
    for (const auto& [idRes, lettera] : Lettere)
        stato[idRes - 1] = QLatin1Char(lettera);
    QString relazioni(LunghezzaStatoQuadri, QLatin1Char('V'));
    for (int idRes : DaRicalcolare)
        relazioni[idRes - 1] = QLatin1Char('R');
    ASSERT_TRUE(ScriviStatusSQ(CodFisc, stato));
    ASSERT_TRUE(ScriviRelazioniQuadri(CodFisc, relazioni));
}

bool TSessioneMaschereTest::Apri(int IdRes, TVistaMaskFormTest::TCopione Copione, const QString& ValoreSelezione,
                                 const QList<int>& Relazioni) {
    // The script has to be queued before the mask opens, since CreateMaskForm plays it.
    TVistaMaskFormTest::Accoda(std::move(Copione));
    return CreateMaskForm(IdRes, {}, QStringLiteral("25.4.15"), Callback(), Relazioni, 0, 0, true, false,
                          ValoreSelezione);
}

// No script is queued here, unlike in Apri; events still reach Eventi through the same callback.
bool TSessioneMaschereTest::Ricalcola(int IdRes, const QList<int>& Chiavi, const QList<int>& Relazioni) {
    return CreateMaskForm(IdRes, Chiavi, {}, Callback(), Relazioni, 0, 0, true, true);
}

std::unique_ptr<TLockPeer> TSessioneMaschereTest::AltraPostazione(const QString& Utente) {
    auto p = std::make_unique<TLockPeer>(
        QStringList{Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()}, Utente,
        QStringLiteral("pc-altro"), PrgConf.FileSemaforo.NomeFile);
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value: the peer is
    // handed over even when its start failed, with the failure recorded.
    EXPECT_EQ(p->Comando(QStringLiteral("init")), 1);
    return p;
}

QScopeGuard<std::function<void()>> TSessioneMaschereTest::LockSenzaMantenimento() {
    // The interval, now one hour (3600000 ms), is changed before the locks are started anew. The
    // guard puts back the earlier interval and nothing else: the lock manager started here stays
    // in use.
    const int intervallo = std::exchange(TLocks::IntervalloMantenimentoMs, 3600000);
    DoneLocks();
    EXPECT_TRUE(InitLocks(NomeDatabase()));
    return QScopeGuard<std::function<void()>>([intervallo] { TLocks::IntervalloMantenimentoMs = intervallo; });
}

void TFinestraMaschereTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TSessioneMaschereTest::Prepara());
    // Comes after the base has installed the test's view, so the program's window is the last one
    // installed.
    InstallaFinestraMaskForm();
}

void AccodaFinestraMaskForm(std::function<void(TFinestraMaskForm& Finestra)> Copione) {
    RisponditoreTest().AccodaFinestra([Copione = std::move(Copione)](QDialog& Finestra) {
        auto* f = Finestra.findChild<TFinestraMaskForm*>();
        Finestra.show();
        // Key events go to the focus widget, which exists only in an active window. A failed wait
        // is recorded, and the script plays all the same.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Finestra));
        QCoreApplication::processEvents();
        if (f && Copione)
            Copione(*f);
        // The dialog's result is whatever the script left; a script that neither accepts nor
        // closes it leaves the initial 0, the value of a rejected dialog.
        return Finestra.result();
    });
}

void DigitaNelCampo(int IdMask, const QString& Testo) {
    SetFocusMaskObj(IdMask);
    QCoreApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), Testo);
    // The focus widget is asked for again, because the typed keys may have moved the focus. The
    // mask window must be active when this function is called.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

bool TFinestraMaschereTest::ApriFinestra(int IdRes, TCopioneFinestra Copione, bool SolaLettura) {
    AccodaFinestraMaskForm(std::move(Copione));
    return CreateMaskForm(IdRes, {}, QStringLiteral("25.4.15"), Callback(), {}, 0, 0, true, false, {}, SolaLettura);
}

// Gives nullptr when the window has no control for the field.
QWidget* TFinestraMaschereTest::Controllo(TFinestraMaskForm& Finestra, int IdMask) {
    TControlloCampo* c = Finestra.ControlloCampo(IdMask);
    return c ? c->Widget() : nullptr;
}

void TFinestraMaschereTest::Premi(TFinestraMaskForm& Finestra, Qt::Key Tasto, Qt::KeyboardModifiers Modificatori) {
    // With no widget in focus the key goes to the window itself, so shortcuts can still be tried.
    QWidget* bersaglio = QApplication::focusWidget();
    QTest::keyClick(bersaglio ? bersaglio : Finestra.Finestra(), Tasto, Modificatori);
}
