// A taxpayer's code renamed, duplicated and deleted across every table of the database, on both
// engines: the shipped registry, frontispiece, dependants, itemized lists, IMU payments (a
// 30-character code) and supply register (a further return's key in key2), plus tables of the
// test's own (t1 with a spouse's code and a longer phone column, t2 with a numeric key1, t3 with a
// 10-character column that never holds a code), a further return "…_2" beside the plain one.

#include "tests/support/AccountTest.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/LockPeerClient.h"

#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "masks/LibDistinteForm.h"
#include "shell/LibAccounts.h"
#include "platform/Ambiente.h"
#include "shell/LibRecenti.h"
#include "shell/LibServiziEsterni.h"
#include "taxpayers/LibCloneDichForm.h"
#include "taxpayers/LibDeleteCodFiscForm.h"
#include "taxpayers/LibManutenzioneCodFisc.h"
#include "taxpayers/LibRenameDichForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString A = QStringLiteral("RSSMRA45C12F205C");
const QString A2 = A + QStringLiteral("_2");
const QString N = QStringLiteral("VRDLGU80A01H501Q");
const QString B = QStringLiteral("BNCLCU75B02F205A");
const QString S = QStringLiteral("DMCMRA45C12F205O");
const QString D = QStringLiteral("RSSMRA80A01H501U");
constexpr int IdResFamiliari = 72;

class TestManutenzioneCodFisc : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        for (const int IdRes : {IdResFamiliari, IdResDistinte})
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << MessaggiMostrati();
        ASSERT_TRUE(EseguiSQL(
            QStringLiteral("create table t1 (key1 varchar(20), coniuge varchar(16), telefono varchar(25))")));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table t2 (key1 integer, nota varchar(16))")));
        ASSERT_TRUE(EseguiSQL(QStringLiteral("create table t3 (c10 varchar(10))")));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(A, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(B, {{"cogn_rag_s", "BIANCHI"}, {"nome", "LUCA"}}));
        for (const QString& k : {A, A2, B})
            ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(
                k, {{"key99", "P" + k.left(10)}, {"ultmoddate", "202503151030"}, {"username", "rossi"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci("t1", {{"key1", A}, {"coniuge", S}, {"telefono", A}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci("t1", {{"key1", S}, {"coniuge", A}, {"telefono", A}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci("t2", {{"key1", "1"}, {"nota", A}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci("t3", {{"c10", A.left(10)}}));
        ASSERT_NO_FATAL_FAILURE(
            Inserisci(GetNomeTabellaDaIdRes(IdResFamiliari), {{"key1", B}, {"key2", "1"}, {"gd001004", A}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(IdResDistinte),
                                          {{"key1", A}, {"key2", "E8"}, {"key42", "20250101101010000"}}));
        const auto Versamenti = CreaResInfo(QStringLiteral("ici-2025-bollettino.res"), 28, QStringLiteral("ICI-2025.INF"));
        ASSERT_TRUE(Versamenti);
        TabellaVersamenti = Versamenti->GetNomeTabella();
        ASSERT_TRUE(UniDB->CreaTabella(TabellaVersamenti, UniDB->GetListaCampiTabella(*Versamenti->MemIniFile)));
        ASSERT_TRUE(UniDB->CreaTabella(IdResRegistroDichiarazioni, {}, {}, false, true)) << MessaggiMostrati();
        for (const QString& k : {A, A2})
            ASSERT_NO_FATAL_FAILURE(Inserisci(TabellaVersamenti, {{"key1", k}, {"key2", "1"}, {"codicecomu", "F205"}}));
        ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni),
                                          {{"key1", "RPF25_0001.RPF"}, {"key2", A2}, {"codfisc", A}}));
        // The accounts table made now, so that the runs find it in place.
        ASSERT_EQ(GetNumeroAmministratori(), 0);
        RisponditoreTest().Azzera();
    }

    void Riordina() override {
        FissaAdesso(std::nullopt);
        RipristinaServiziEsterni();
        TAnagraficaTest::Riordina();
    }

    QString Fr() const { return TabellaFrontespizio; }
    // Every row of the tables the runs may touch, for "nothing changed".
    QStringList Istantanea() const {
        QStringList r;
        for (const QString& t : {TabellaScheda, TabellaFrontespizio, GetNomeTabellaDaIdRes(IdResFamiliari),
                                 GetNomeTabellaDaIdRes(IdResDistinte), QStringLiteral("t1"), QStringLiteral("t2"),
                                 QStringLiteral("t3")})
            r << t + QStringLiteral(": ") + RigheQuery(QStringLiteral("select * from ") + t).join(u';');
        r.sort();
        return r;
    }
    QStringList Chiavi(const QString& Tabella) const {
        return RigheQuery(QStringLiteral("select key1 from ") + Tabella + QStringLiteral(" order by key1"));
    }

    // Every text value of every table of the database that is Codice or a further return's key.
    static QStringList DoveCompare(const QString& Codice) {
        QStringList Trovati;
        const std::unique_ptr<QStringList> Tabelle = GetListaTabelle({}, false);
        for (const QString& t : *Tabelle)
            for (const TCampoDef& c : UniDB->GetListaCampiTabella(t))
                if (c.Tipo == tcText || c.Tipo == tcMemo)
                    for (const QString& v : RigheQuery("select " + c.Nome + " from " + t))
                        if (v == Codice || v.startsWith(Codice + "_"))
                            Trovati << t + "." + c.Nome + "=" + v;
        return Trovati;
    }

    static constexpr int IdResRegistroDichiarazioni = 492;
    QString TabellaVersamenti;
    QStringList Memo;
    TManutenzioneCodFisc M{{[this](const QString& Riga) { Memo << Riga; }, {}}};
};

TEST_P(TestManutenzioneCodFisc, RinominaOgniColonnaCheContieneIlCodiceEAncheLeUlterioriDichiarazioni) {
    ASSERT_TRUE(ControllaCodiceFiscale(N, {}, {}, true));
    EXPECT_EQ(AggiornaLabelInfoDich(A), QStringLiteral(" ROSSI MARIO"));
    ASSERT_TRUE(M.Rinomina(A, QStringLiteral(" ") + N + QStringLiteral(" "))) << TestiDialoghi().join(u'\n').toStdString();

    EXPECT_EQ(Chiavi(Fr()), (QStringList{B, N, N + "_2"}));
    EXPECT_EQ(Chiavi(TabellaScheda), (QStringList{B, N}));
    EXPECT_EQ(AggiornaLabelInfoDich(N), QStringLiteral(" ROSSI MARIO"));
    EXPECT_TRUE(AggiornaLabelInfoDich(A).isEmpty());
    // The spouse's code changes, and so does a longer column holding the code; a 10-character one
    // never holds it.
    EXPECT_EQ(RigheQuery("select key1, coniuge, telefono from t1 order by key1"),
              (QStringList{S + "|" + N + "|" + N, N + "|" + S + "|" + N}));
    EXPECT_EQ(RigheQuery("select key1 from " + TabellaVersamenti + " order by key1"), (QStringList{N, N + "_2"}));
    EXPECT_EQ(RigheQuery("select key2, codfisc from " + GetNomeTabellaDaIdRes(IdResRegistroDichiarazioni)),
              QStringList{N + "_2|" + N});
    EXPECT_EQ(DoveCompare(A), QStringList{}) << "no table keeps the old code or a further return's key";
    EXPECT_EQ(RigheQuery("select key1, nota from t2"), QStringList{"1|" + N});
    EXPECT_EQ(RigheQuery("select c10 from t3"), QStringList{A.left(10)});
    EXPECT_EQ(RigheQuery("select key1, gd001004 from " + GetNomeTabellaDaIdRes(IdResFamiliari)),
              QStringList{B + "|" + N});
    EXPECT_EQ(Chiavi(GetNomeTabellaDaIdRes(IdResDistinte)), QStringList{N});

    EXPECT_TRUE(Memo.contains(QStringLiteral("Tabella: t1; Campo: coniuge; Record: 1"))) << Memo.join(u'\n').toStdString();
    EXPECT_TRUE(Memo.contains(QStringLiteral("Tabella: t1; Campo: key1; Record: 1")));
    EXPECT_TRUE(Memo.contains(QStringLiteral("Tabella: t2; Campo: nota; Record: 1")));
    EXPECT_TRUE(Memo.contains("Tabella: " + Fr() + "; Campo: key1 (ulteriori dichiarazioni); Record: 1"));
    EXPECT_TRUE(Memo.contains("Tabella: " + TabellaVersamenti + "; Campo: key1 (ulteriori dichiarazioni); Record: 1"));
    EXPECT_EQ(Memo.last(), QStringLiteral("Operazione completata"));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione completata con successo")));
    // The taxpayer's lock was given back.
    EXPECT_TRUE(Locks->FileLocks().Sezioni().empty());
}

// Every refusal comes before any write, with its own message.
TEST_P(TestManutenzioneCodFisc, RifiutiPrimaDiOgniScrittura) {
    const struct {
        QString Vecchio, Nuovo;
        std::function<void()> Prima;
        QString Messaggio, RigaMemo;
        TCampoCodice Campo;
    } Casi[] = {
        {"", N, {}, "Campo vecchio codice fiscale non assegnato", {}, fcPrimo},
        {A, "  ", {}, "Campo nuovo codice fiscale non assegnato", {}, fcSecondo},
        {A, A.toLower(), {}, "Campo nuovo codice fiscale e vecchio codice fiscale non possono coincidere", {}, fcSecondo},
        {A, "FOXDRA26C24H872A", {}, "Codice fiscale errato.", {}, fcSecondo},
        {A, N + "_2", {}, "Controllo codice fiscale: lunghezza errata", {}, fcSecondo},
        {A, S, {}, "Impossibile completare l'operazione", "Codice fiscale già presente nella tabella: t1", fcNessuno},
        {A, N, [this] { InserisciFrontespizio(N + "_2", {}); }, "Impossibile completare l'operazione",
         "Codice fiscale già presente nella tabella: " + Fr(), fcNessuno},
        {A, N, [] { RisponditoreTest().AccodaRisultato(101); }, "Procedere con la sostituzione del codice fiscale?", {},
         fcNessuno},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(QString(c.Vecchio + " -> " + c.Nuovo).toStdString());
        RisponditoreTest().Azzera();
        Memo.clear();
        if (c.Prima)
            c.Prima();
        const QStringList Prima = Istantanea();
        TRegistroSQL Registro;
        EXPECT_FALSE(M.Rinomina(c.Vecchio, c.Nuovo));
        EXPECT_TRUE(Registro.Scritture().isEmpty()) << Registro.Scritture().join(u'\n').toStdString();
        EXPECT_EQ(Istantanea(), Prima);
        EXPECT_TRUE(DialogoMostrato(c.Messaggio)) << TestiDialoghi().join(u'\n').toStdString();
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("Operazione completata")));
        EXPECT_EQ(M.CampoDaCorreggere(), c.Campo);
        if (!c.RigaMemo.isEmpty()) {
            EXPECT_TRUE(Memo.contains(c.RigaMemo)) << Memo.join(u'\n').toStdString();
            EXPECT_TRUE(Memo.contains("Codice fiscale: " + c.Nuovo + " già presente in una o più tabella"));
        }
    }
}

// A failure at any table undoes every table: whether it comes first (t1) or after the registry
// and the returns have been rewritten (a table that sorts last).
TEST_P(TestManutenzioneCodFisc, UnErroreAnnullaOgniTabella) {
    ASSERT_TRUE(EseguiSQL("create table zz_ultima (key1 varchar(20), coniuge varchar(16))"));
    for (const QString& Tabella : {QStringLiteral("t1"), QStringLiteral("zz_ultima")}) {
        SCOPED_TRACE(Tabella.toStdString());
        ASSERT_NO_FATAL_FAILURE(Inserisci(Tabella, {{"key1", S}, {"coniuge", N}}));
        ASSERT_TRUE(EseguiSQL("create unique index uq_coniuge on " + Tabella + " (coniuge)"));
        if (Tabella != QStringLiteral("t1")) {
            ASSERT_NO_FATAL_FAILURE(Inserisci(Tabella, {{"key1", B}, {"coniuge", A}}));
        }
        RisponditoreTest().Azzera();
        Memo.clear();
        const QStringList Prima = Istantanea();
        EXPECT_FALSE(M.Rinomina(A, N));
        EXPECT_EQ(Istantanea(), Prima);
        EXPECT_EQ(AggiornaLabelInfoDich(A), QStringLiteral(" ROSSI MARIO"));
        EXPECT_TRUE(Memo.contains(QStringLiteral("Operazione annullata: nessuna tabella modificata")));
        EXPECT_TRUE(std::any_of(Memo.begin(), Memo.end(), [&](const QString& r) {
            return r.startsWith("Tabella: " + Tabella + " errore: ");
        })) << Memo.join(u'\n').toStdString();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione annullata: nessuna tabella modificata")));
        EXPECT_TRUE(Locks->FileLocks().Sezioni().empty());
        ASSERT_TRUE(EseguiSQL("delete from " + Tabella + " where key1 <> \"" + A + "\""));
        ASSERT_TRUE(EseguiSQL("drop index uq_coniuge"));
    }
    ASSERT_TRUE(M.Rinomina(A, N));
}

// Another workstation holds the taxpayer: the lock window is given up and nothing changes; the
// taxpayer selected here is refused before any lock.
TEST_P(TestManutenzioneCodFisc, UnDichiaranteInUsoNonSiTocca) {
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso(QStringLiteral("sem.txt")));
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(Altra.Comando("start share " + A + " Stato quadri"), lrPreso);
    const QStringList Prima = Istantanea();
    EXPECT_FALSE(M.Rinomina(A, N));
    EXPECT_FALSE(M.Elimina(A));
    EXPECT_FALSE(M.Duplica(A2, D));
    EXPECT_EQ(Istantanea(), Prima);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate().size(), 3) << "one lock window each";
    ASSERT_EQ(Altra.Comando("end share " + A), 1);

    RisponditoreTest().Azzera();
    PrgConf.CurrDich.CodFiscReale = A;
    PrgConf.CurrDich.CodFiscEsteso = A2;
    EXPECT_FALSE(M.Rinomina(B, A));
    EXPECT_FALSE(M.Elimina(A2));
    EXPECT_EQ(Istantanea(), Prima);
    EXPECT_EQ(TestiDialoghi().filter(QStringLiteral("Per effettuare questa operazione, chiudere prima lo stato quadri"))
                  .size(),
              2);

    // A person with a registry card only, whose card another workstation holds: no return is
    // copied onto the code, and its holder is named.
    PrgConf.CurrDich = {};
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(N, {{"cogn_rag_s", "VERDI"}, {"nome", "LUIGI"}}));
    ASSERT_EQ(Altra.Comando("start key " + N + " Modifica"), lrPreso);
    const QStringList PrimaN = Istantanea();
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    EXPECT_FALSE(M.Duplica(A, N));
    EXPECT_EQ(Istantanea(), PrimaN);
    EXPECT_EQ(TestiDialoghi().value(1).split(QStringLiteral("\r\n")).mid(0, 2),
              (QStringList{"Duplica non effettuata",
                           "La dichiarazione " + N +
                               " è ora in uso da utenteA sul computer pcA (Persone Fisiche - 2025)."}))
        << TestiDialoghi().join(u'\n').toStdString();
}

TEST_P(TestManutenzioneCodFisc, DuplicaLeRigheDelCodiceSottoIlNuovo) {
    ASSERT_TRUE(M.Duplica(A, D)) << TestiDialoghi().join(u'\n').toStdString();
    // Every column kept but key1 (key2, newstatus, ultmoddate, username, the receipt's key99);
    // the further return is not the source's.
    for (const QString& t : {Fr(), TabellaScheda, QStringLiteral("t1")})
        EXPECT_EQ(RigheQuery("select * from " + t + " where key1 = \"" + D + "\"", true).replaceInStrings(D, A),
                  RigheQuery("select * from " + t + " where key1 = \"" + A + "\"", true))
            << t.toStdString();
    EXPECT_EQ(Chiavi(Fr()), (QStringList{B, A, A2, D}));
    EXPECT_EQ(RigheQuery("select count(*) from " + Fr() + " where key1 = \"" + D + "_2\""), QStringList{"0"});
    EXPECT_EQ(RigheQuery("select coniuge, telefono from t1 where key1 = \"" + D + "\""), QStringList{S + "|" + A});
    EXPECT_EQ(AggiornaLabelInfoDich(D), QStringLiteral(" ROSSI MARIO"));
    // The itemized list comes along: D's return opens with its items.
    EXPECT_EQ(RigheQuery("select key2, key42 from " + GetNomeTabellaDaIdRes(IdResDistinte) + " where key1 = \"" + D +
                         "\""),
              QStringList{"E8|20250101101010000"});
    EXPECT_TRUE(Memo.contains(QStringLiteral("Tabella: t1; Record: 1"))) << Memo.join(u'\n').toStdString();
    // Source rows untouched; t2 (numeric key1) never copied.
    EXPECT_EQ(RigheQuery("select count(*) from t1"), QStringList{"3"});
    EXPECT_EQ(RigheQuery("select count(*) from t2"), QStringList{"1"});

    // D is now a key: a second copy onto it is refused before any write.
    RisponditoreTest().Azzera();
    const QStringList Prima = Istantanea();
    TRegistroSQL Registro;
    EXPECT_FALSE(M.Duplica(B, D));
    EXPECT_TRUE(Registro.Scritture().isEmpty());
    EXPECT_EQ(Istantanea(), Prima);
    EXPECT_TRUE(DialogoMostrato("Codice fiscale: " + D + " già presente in una o più tabella"));
}

TEST_P(TestManutenzioneCodFisc, CercaEdEliminaConLeUlterioriDichiarazioni) {
    EXPECT_TRUE(M.Cerca(QStringLiteral(" ") + A));
    EXPECT_TRUE(Memo.contains("Verifica esistenza del codice fiscale: " + A));
    EXPECT_TRUE(Memo.contains("Tabella: " + Fr() + " (1)")) << Memo.join(u'\n').toStdString();
    EXPECT_TRUE(DialogoMostrato("Codice fiscale: " + A + " presente in una o più tabella"));
    EXPECT_FALSE(M.Cerca(QStringLiteral("ZZZ")));
    EXPECT_TRUE(Memo.contains(QStringLiteral("Codice fiscale: ZZZ non trovato")));
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Codice fiscale: non trovato")));

    // A blank code: said, and no statement at all.
    RisponditoreTest().Azzera();
    {
        TRegistroSQL Registro;
        EXPECT_FALSE(M.Elimina(QStringLiteral("   ")));
        EXPECT_FALSE(M.Cerca(QString()));
        EXPECT_TRUE(Registro.Testi.isEmpty()) << Registro.Testi.join(u'\n').toStdString();
        EXPECT_EQ(TestiDialoghi().filter(QStringLiteral("Codice fiscale non assegnato")).size(), 2);
    }

    // "&No" to the question naming the further return: nothing goes.
    RisponditoreTest().Azzera();
    const QStringList Prima = Istantanea();
    RisponditoreTest().AccodaRisultato(100);
    RisponditoreTest().AccodaRisultato(101);
    EXPECT_FALSE(M.Elimina(A));
    EXPECT_TRUE(DialogoMostrato("Saranno eliminate anche le ulteriori dichiarazioni: " + A2));
    EXPECT_EQ(Istantanea(), Prima);

    RisponditoreTest().Azzera();
    Memo.clear();
    ASSERT_TRUE(M.Elimina(A));
    EXPECT_EQ(Chiavi(Fr()), QStringList{B});
    EXPECT_EQ(Chiavi(TabellaScheda), QStringList{B});
    EXPECT_EQ(Chiavi("t1"), QStringList{S});
    EXPECT_EQ(RigheQuery("select nota from t2"), QStringList{A}) << "a numeric key1 is never emptied";
    EXPECT_TRUE(Memo.contains("Tabella: " + Fr() + " elaborata (2)")) << Memo.join(u'\n').toStdString();
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("Operazione completata con successo")));

    // A further return given by itself goes alone.
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(B + "_3", {}));
    RisponditoreTest().Azzera();
    ASSERT_TRUE(M.Elimina(B + "_3"));
    EXPECT_EQ(Chiavi(Fr()), QStringList{B});
}

// A general table keyed by a code of four characters, as the program makes it (the F24 tax codes):
// it holds no return, so "Cerca", "Duplica" and "Elimina" pass it over on both engines instead of
// failing on it, and its rows stay.
TEST_P(TestManutenzioneCodFisc, UnaTabellaDallaChiaveCortaNonFermaLeOperazioni) {
    ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("t4"), {{QStringLiteral("key1"), tcText, 4},
                                                          {QStringLiteral("descr"), tcText, 30}}))
        << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(Inserisci("t4", {{"key1", "1001"}, {"descr", "RITENUTE"}}));
    EXPECT_TRUE(M.Cerca(A)) << TestiDialoghi().join(u'\n').toStdString();
    RisponditoreTest().Azzera();
    EXPECT_TRUE(M.Duplica(A, D)) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Chiavi(Fr()), (QStringList{B, A, A2, D}));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(M.Elimina(D)) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Chiavi(Fr()), (QStringList{B, A, A2}));
    EXPECT_EQ(RigheQuery("select key1, descr from t4"), QStringList{"1001|RITENUTE"});
}

// The recent taxpayers follow a renamed or deleted code at once: none names a return that is
// gone, and a failed run leaves them as they were.
TEST_P(TestManutenzioneCodFisc, IDichiarantiRecentiSeguonoIlCodice) {
    TDichiarantiRecenti Recenti;
    const auto Codici = [&] {
        QStringList r;
        for (const TDichiaranteRecente& d : Recenti.Ordinati())
            r << d.Key1 + u' ' + d.Cognome;
        return r;
    };
    const QDateTime Inizio(QDate(2025, 5, 6), QTime(8, 0));
    int Minuti = 0;
    for (const QString& k : {B, A2, A.toLower()}) {
        FissaAdesso(Inizio.addSecs(60 * ++Minuti));
        Recenti.AddDichiarantiRecenti(k, QStringLiteral("R") + k.left(3), {});
    }
    // A failed rename moves nothing.
    ASSERT_TRUE(EseguiSQL("create unique index uq_coniuge on t1 (coniuge)"));
    ASSERT_NO_FATAL_FAILURE(Inserisci("t1", {{"key1", "ZZ"}, {"coniuge", N}}));
    EXPECT_FALSE(M.Rinomina(A, N));
    EXPECT_EQ(Codici(), (QStringList{A.toLower() + " Rrss", A2 + " RRSS", B + " RBNC"}));
    ASSERT_TRUE(EseguiSQL("drop index uq_coniuge"));

    // A person's code carries its further return; the access times stay.
    ASSERT_TRUE(M.Rinomina(A, N)) << TestiDialoghi().join(u'\n').toStdString();
    EXPECT_EQ(Codici(), (QStringList{N + " Rrss", N + "_2 RRSS", B + " RBNC"}));
    EXPECT_EQ(Recenti.Ordinati().first().LastAccess, Inizio.addSecs(180));
    // A further return renamed alone becomes a person of its own; the person keeps its row.
    ASSERT_TRUE(M.Rinomina(N + "_2", D));
    EXPECT_EQ(Codici(), (QStringList{N + " Rrss", D + " RRSS", B + " RBNC"}));

    // A further return deleted alone leaves the person; the person goes with its further returns.
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(B + "_3", {}));
    Recenti.AddDichiarantiRecenti(B + "_3", {}, {});
    ASSERT_TRUE(M.Elimina(B + "_3"));
    EXPECT_EQ(Codici(), (QStringList{N + " Rrss", D + " RRSS", B + " RBNC"}));
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(N + "_4", {}));
    Recenti.AddDichiarantiRecenti(N + "_4", {}, {});
    ASSERT_TRUE(M.Elimina(N));
    EXPECT_EQ(Codici(), (QStringList{D + " RRSS", B + " RBNC"}));
    // A deletion that does not happen keeps the row.
    RisponditoreTest().AccodaRisultato(101);
    EXPECT_FALSE(M.Elimina(B));
    EXPECT_EQ(Codici(), (QStringList{D + " RRSS", B + " RBNC"}));
}

// Hostile codes stay values; a table whose name cannot reach SQL is left out and named.
TEST_P(TestManutenzioneCodFisc, CodiciOstiliETabelleDalNomeNonValido) {
    ASSERT_TRUE(UniDB->EseguiSQL(QStringLiteral("create table \"t-4; x\" (key1 varchar(20))")));
    const QStringList Prima = Istantanea();
    for (const QString& Codice : {QStringLiteral("A\"B"), QStringLiteral("A'B"), QStringLiteral("x; drop table t1"),
                                 QStringLiteral("x -- y"), QString(200, u'Q'), QStringLiteral("%_"),
                                 QStringLiteral("[x]=y\r\nz")}) {
        SCOPED_TRACE(Codice.toStdString());
        RisponditoreTest().Azzera();
        Memo.clear();
        EXPECT_TRUE(M.Rinomina(Codice, D)) << TestiDialoghi().join(u'\n').toStdString();
        EXPECT_FALSE(M.Cerca(Codice));
        EXPECT_TRUE(M.Elimina(Codice));
        EXPECT_FALSE(DialogoMostrato(QStringLiteral("EseguiSQL")));
        EXPECT_TRUE(Memo.contains(QStringLiteral("Tabella esclusa, nome non valido: t-4; x")));
    }
    EXPECT_EQ(Istantanea(), Prima);
}

// With an administrator only an administrator's login lets a run go on.
TEST_P(TestManutenzioneCodFisc, SoloGliAmministratori) {
    TAccountData Admin;
    Admin.NomeAccount = QStringLiteral("capo");
    Admin.Password = QStringLiteral("segreto1");
    TAccountData Utente;
    Utente.NomeAccount = QStringLiteral("impiegato");
    Utente.Tipo = taUtenteStandard;
    Utente.Password = QStringLiteral("segreto2");
    ASSERT_TRUE(SalvaAccount(Admin));
    ASSERT_TRUE(SalvaAccount(Utente));
    RisponditoreTest().Azzera();
    const QStringList Prima = Istantanea();
    AccodaLogin(QStringLiteral("impiegato"), QStringLiteral("segreto2"));
    EXPECT_FALSE(M.Rinomina(A, N));
    AccodaLogin(QStringLiteral("impiegato"), QStringLiteral("segreto2"));
    EXPECT_FALSE(M.Elimina(A));
    EXPECT_FALSE(M.Duplica(A, D)) << "a cancelled login";
    EXPECT_EQ(TestiDialoghi().filter(QStringLiteral("Operazione riservata agli amministratori")).size(), 2);
    EXPECT_EQ(Istantanea(), Prima);
    AccodaLogin(QStringLiteral("capo"), QStringLiteral("segreto1"));
    EXPECT_TRUE(M.Duplica(A, D)) << TestiDialoghi().join(u'\n').toStdString();
}

// The windows: the fields reach the run, a refusal puts the focus on its field, the memo shows
// the log.
TEST_P(TestManutenzioneCodFisc, LeFinestre) {
    {
        TRenameDichForm f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Sostituzione dichiarante"));
        f.EditPrimo->setText(A);
        f.AggiornaLabel();
        EXPECT_EQ(f.LabelInfoDich->text(), QStringLiteral(" ROSSI MARIO"));
        f.EditSecondo->setText(N);
        f.ButtonElabora->click();
        EXPECT_TRUE(f.MemoResult->toPlainText().contains(QStringLiteral("Operazione completata")));
        EXPECT_EQ(Chiavi(TabellaScheda), (QStringList{B, N}));
    }
    {
        TCloneDichForm f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Duplica dichiarante"));
        QStringList Etichette;
        for (const QLabel* l : f.findChildren<QLabel*>())
            Etichette << l->text();
        EXPECT_TRUE(Etichette.contains(QStringLiteral("Codice fiscale origine:"))) << Etichette.join(u'|').toStdString();
        EXPECT_EQ(f.EditPrimo->actions().first()->toolTip(), QStringLiteral("Elenco anagrafiche"));
        f.EditPrimo->setText(N);
        f.ButtonElabora->click();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Campo destinazione codice fiscale non assegnato")));
    }
    {
        TDeleteCodFiscForm f;
        f.EditCodiceFiscale->setText(N);
        f.ButtonCerca->click();
        EXPECT_TRUE(f.MemoResult->toPlainText().contains("Verifica esistenza del codice fiscale: " + N));
        f.dxBarLargeButton1->click();
        EXPECT_TRUE(f.MemoResult->toPlainText().isEmpty());
        f.ButtonElimina->click();
        EXPECT_EQ(Chiavi(TabellaScheda), QStringList{B});
    }
}

// The edit buttons of the code fields: the registry grid positioned on the typed code (its choice
// goes into the field and the label), the calculator for a new code.
TEST_P(TestManutenzioneCodFisc, PulsantiDeiCampiCodice) {
    TGrigliaSelezione Chiesta;
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& g, QString& Scelta) {
        Chiesta = g;
        Scelta = B;
        return true;
    };
    ServiziEsterni().CreaCodFiscDaForm = [](QString& Codice) {
        Codice = D;
        return true;
    };
    TCloneDichForm f;
    f.EditPrimo->setText(A);
    f.EditPrimo->actions().first()->trigger();
    EXPECT_EQ(Chiesta.SQL, "select key1,part_iva,cogn_rag_s,nome from " + TabellaScheda);
    EXPECT_EQ(Chiesta.ValoreIniziale, A);
    EXPECT_EQ(Chiesta.CampoChiave, QStringLiteral("key1"));
    EXPECT_EQ(f.EditPrimo->text(), B);
    EXPECT_EQ(f.LabelInfoDich->text(), QStringLiteral(" BIANCHI LUCA"));
    f.EditSecondo->actions().first()->trigger();
    EXPECT_EQ(f.EditSecondo->text(), D);
    f.ButtonElabora->click();
    EXPECT_EQ(Chiavi(TabellaScheda), (QStringList{B, A, D}));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestManutenzioneCodFisc);

} // namespace
