#include "tests/support/FixtureShell.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibEccezioni.h"
#include "framework/LibWaitForm.h"
#include "program/Y317Prg.h"
#include "shell/LibMenuComune.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibServiziAnagrafica.h"
#include "taxpayers/LibStatoCompilazione.h"
#include "taxpayers/adattendere.h"

#include <QLabel>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>

// The rebuild of the compilation status over the small model of the status suites (frontispiece
// 3, sections 10, 20 and 25, the central registry as 99), on both engines.

namespace {

const QString CF = QStringLiteral("RSSMRA45C12F205C");
const QString CF2 = QStringLiteral("RSSMRA45C12F205C_2");
const QString ALTRO = QStringLiteral("BNCLCU75B02F205X");
const QString STATOSQ = QStringLiteral("statosq");

class TestLibStatoCompilazione : public ModelloStatoQuadri {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(ModelloStatoQuadri::Prepara());
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    }
    void Riordina() override {
        NotificaMainForm = nullptr;
        TerminazioneForzata = false;
        RipristinaServiziEsterni();
        ModelloStatoQuadri::Riordina();
    }
    static QString Stato(const QString& CodFisc) { return Valore(3, CodFisc, STATOSQ); }
};

TEST_P(TestLibStatoCompilazione, ReimpostaStatoCompilazione) {
    struct TCaso {
        const char* Nome;
        QString Prima;
        QList<int> Posizioni;
        QString Dopo;
    };
    const QList<TCaso> Casi = {
        {"compilato e da rivedere diventano anno precedente, l'anno precedente vuoto",
         QStringLiteral("VCRO"),
         {},
         QStringLiteral("VOOV")},
        {"le posizioni elencate da 4 a 99 diventano vuote, le altre restano",
         Testo({{3, 'C'}, {4, 'C'}, {10, 'R'}, {20, 'C'}, {99, 'C'}, {100, 'C'}}),
         {2, 3, 4, 10, 99, 100},
         Testo({{3, 'O'}, {20, 'O'}, {100, 'O'}})},
        {"una posizione oltre il testo è ignorata",
         QStringLiteral("CCCCC"),
         {5, 6, 50},
         QStringLiteral("OOOOV")},
        {"un testo vuoto resta vuoto", QString(), {4}, QString()},
    };
    QList<QString> Codici;
    for (const TCaso& c : Casi) {
        Codici << QStringLiteral("CF%1").arg(Codici.size());
        Frontespizio(Codici.last(), c.Prima, {});
    }
    // One listed position list per run: each case runs over its own copy of the table.
    for (qsizetype i = 0; i < Casi.size(); ++i) {
        SCOPED_TRACE(Casi[i].Nome);
        ASSERT_TRUE(
            UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), Codici[i], {STATOSQ}, {Casi[i].Prima}));
        ASSERT_TRUE(ReimpostaStatoCompilazione(3, Casi[i].Posizioni));
        EXPECT_EQ(Stato(Codici[i]), Casi[i].Dopo);
    }

    const QStringList Prima = RigheTabella(Tabella(3), QStringLiteral("key1"));
    EXPECT_FALSE(ReimpostaStatoCompilazione(4, {}));
    EXPECT_FALSE(ReimpostaStatoCompilazione(0, {}));
    EXPECT_EQ(RigheTabella(Tabella(3), QStringLiteral("key1")), Prima);
}

// A row that cannot be written half way (a trigger refuses it): no row changes, so that running
// the reset again after the failure cannot turn the previous year's marks of the rows already
// done into empty ones.
TEST_P(TestLibStatoCompilazione, ReimpostaStatoCompilazioneTuttoONiente) {
    Frontespizio(QStringLiteral("A1"), QStringLiteral("VCRO"), {});
    Frontespizio(QStringLiteral("B2"), QStringLiteral("CCOO"), {});
    Frontespizio(QStringLiteral("C3"), QStringLiteral("ROCV"), {});
    const QString t = Tabella(3);
    const QStringList Trigger =
        IsPostgreSQL()
            ? QStringList{QStringLiteral(
                              "create function rifiuta_stato() returns trigger language plpgsql as "
                              "$$ begin if new.key1 = 'B2' then raise exception 'rifiutato'; end if; "
                              "return new; end $$"),
                          QStringLiteral("create trigger rifiuta before update on %1 for each row execute "
                                         "function rifiuta_stato()")
                              .arg(t)}
            : QStringList{QStringLiteral("create trigger rifiuta before update on %1 when new.key1 = 'B2' "
                                         "begin select raise(abort, 'rifiutato'); end")
                              .arg(t)};
    for (const QString& s : Trigger) {
        QSqlQuery q(UniDB->Connessione()->Db());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
    }
    const QStringList Prima = RigheTabella(t, QStringLiteral("key1"));

    EXPECT_FALSE(ReimpostaStatoCompilazione(3, {}));
    EXPECT_EQ(RigheTabella(t, QStringLiteral("key1")), Prima);
    EXPECT_FALSE(UniDB->Connessione()->InTransaction());
    // The refusal is said by its cause; the trigger's own words stay in the detail.
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
    const TRichiestaDialogo& d = RisponditoreTest().Dialoghi()[0];
    EXPECT_TRUE(d.Testo.endsWith(QStringLiteral(": i controlli della tabella non accettano i valori.")))
        << d.Testo.toStdString();
    EXPECT_TRUE(d.Dettagli.contains(QStringLiteral("rifiutato"))) << d.Dettagli.toStdString();
}

TEST_P(TestLibStatoCompilazione, RicostruzioneDiUnaTabella) {
    // CF has rows in section 25 and a registry card; the statosq texts are stale.
    Frontespizio(CF, Testo({{10, 'C'}, {25, 'V'}, {99, 'V'}}), {});
    Frontespizio(CF2, Testo({{10, 'R'}, {25, 'C'}, {99, 'C'}}), {});
    Frontespizio(ALTRO, Testo({{10, 'O'}}), {});
    Riga(25, {QStringLiteral("key1")}, {CF});
    Riga(99, {QStringLiteral("key1")}, {CF});

    ASSERT_TRUE(RicostuisciStatusCompletoByIdFile(25));
    EXPECT_EQ(Stato(CF)[24], u'C');
    EXPECT_EQ(Stato(CF2)[24], u'V') << "the extended key is a return of its own";

    // Section 10 exists but has no row: its stale states go, the previous year's mark stays.
    ASSERT_TRUE(RicostuisciStatusCompletoByIdFile(10));
    EXPECT_EQ(Stato(CF)[9], u'V');
    EXPECT_EQ(Stato(CF2)[9], u'V');
    EXPECT_EQ(Stato(ALTRO)[9], u'O');

    // The frontispiece also recomputes the registry's position 99 in this model.
    ASSERT_TRUE(RicostuisciStatusCompletoByIdFile(3));
    EXPECT_EQ(Stato(CF)[2], u'C');
    EXPECT_EQ(Stato(CF)[98], u'C');
    EXPECT_EQ(Stato(CF2)[98], u'V');
    EXPECT_EQ(FormAttesa(), nullptr) << "the wait window is closed at the end";

    // Another model keeps position 99 as it stands.
    PrgConf.AppInfo.Sigla = QStringLiteral("FDF");
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), CF2, {STATOSQ}, {Testo({{99, 'C'}})}));
    ASSERT_TRUE(RicostuisciStatusCompletoByIdFile(3));
    EXPECT_EQ(Stato(CF2)[98], u'C');

    const QStringList Prima = RigheTabella(Tabella(3), QStringLiteral("key1"));
    for (int IdRes : {2, 100, 0, -1}) {
        SCOPED_TRACE(IdRes);
        EXPECT_FALSE(RicostuisciStatusCompletoByIdFile(IdRes));
    }
    EXPECT_EQ(RigheTabella(Tabella(3), QStringLiteral("key1")), Prima);

    // A section whose rows cannot be read: every state stays as stored and the rebuild fails.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("alter table %1 rename column key1 to chiave").arg(Tabella(25))));
    EXPECT_FALSE(RicostuisciStatusCompletoByIdFile(25));
    EXPECT_EQ(RigheTabella(Tabella(3), QStringLiteral("key1")), Prima);
    EXPECT_EQ(FormAttesa(), nullptr);
}

TEST_P(TestLibStatoCompilazione, RicostruzioneCompletaEInterruzione) {
    Frontespizio(CF, Testo({{10, 'C'}, {20, 'C'}}), {});
    Frontespizio(ALTRO, Testo({{10, 'O'}, {25, 'R'}}), {});
    Riga(20, {QStringLiteral("key1"), QStringLiteral("key2")}, {CF, 1});
    RicostuisciStatusCompleto();
    EXPECT_EQ(Stato(CF), Testo({{3, 'C'}, {20, 'C'}}));
    EXPECT_EQ(Stato(ALTRO), Testo({{3, 'C'}, {10, 'O'}}))
        << "an empty section keeps the previous year's mark, as its own update does";
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    // The program is ended while the first section is stored: nothing else is computed.
    Frontespizio(QStringLiteral("ZZZ"), Testo({{10, 'C'}}), {});
    int Aggiornamenti = 0;
    NotificaMainForm = [&](quint32, qint32, qint32) {
        if (++Aggiornamenti == 1)
            TerminaApplicazione(false);
    };
    RicostuisciStatusCompleto();
    EXPECT_EQ(Aggiornamenti, 1);
    EXPECT_TRUE(TerminazioneForzata);
}

// The rebuild of one section over every taxpayer gives each the texts that the section's update
// of that taxpayer alone gives: the engines' reading of keys (case), of the review flag (case,
// among other letters), the empty, null, damaged and too short texts, the previous year's mark
// and an extended key, for a section with rows and for one without any.
TEST_P(TestLibStatoCompilazione, RicostruzioneComeAggiornamentoDiOgniDichiarante) {
    const QStringList Chiavi = {QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("CCC"),
                                QStringLiteral("DDD"), QStringLiteral("EEE"), CF, CF2};
    const auto Popola = [&] {
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella(3)));
        Frontespizio(Chiavi[0], Testo({{10, 'O'}, {25, 'C'}}), Testo({{25, 'R'}, {30, 'R'}}));
        Frontespizio(Chiavi[1], QString(), QStringLiteral("XYZ"));
        Frontespizio(Chiavi[2], Testo({{25, 'V'}}), QString());
        Frontespizio(Chiavi[3], Testo({{10, 'C'}, {25, 'O'}}), Testo({{10, 'R'}, {25, 'R'}}));
        Frontespizio(Chiavi[4], QStringLiteral("VVVCC"), QStringLiteral("VVVVV"));
        Frontespizio(Chiavi[5], Testo({{25, 'R'}}), Testo({{25, 'R'}}));
        Frontespizio(Chiavi[6], Testo({{25, 'C'}, {10, 'R'}}), Testo({{10, 'r'}}));
    };
    ASSERT_NO_FATAL_FAILURE(Popola());
    Riga(25, {QStringLiteral("key1"), QStringLiteral("newstatus")}, {QStringLiteral("aaa"), QString()});
    Riga(25, {QStringLiteral("key1"), QStringLiteral("newstatus")}, {QStringLiteral("ccc"), QStringLiteral("xr")});
    Riga(25, {QStringLiteral("key1"), QStringLiteral("newstatus")}, {QStringLiteral("CCC"), QString()});
    Riga(25, {QStringLiteral("key1"), QStringLiteral("newstatus")}, {CF, QStringLiteral("N")});
    Riga(25, {QStringLiteral("key1"), QStringLiteral("newstatus")}, {QStringLiteral("EEE"), QString()});
    const auto Testi = [] {
        return RigheQuery(QStringLiteral("select key1, statosq, relazsq from %1 order by key1").arg(Tabella(3)));
    };
    for (int IdRes : {10, 25}) {
        SCOPED_TRACE(IdRes);
        ASSERT_NO_FATAL_FAILURE(Popola());
        RisponditoreTest().Azzera();
        EXPECT_FALSE(RicostuisciStatusCompletoByIdFile(IdRes)) << "EEE's texts are too short";
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Posizione %1 fuori dal testo di 5 caratteri").arg(IdRes)));
        const QStringList Ricostruiti = Testi();

        ASSERT_NO_FATAL_FAILURE(Popola());
        for (const QString& Chiave : Chiavi)
            EXPECT_EQ(UpdateStatusSQ(IdRes, Chiave), Chiave != Chiavi[4]) << Chiave.toStdString();
        EXPECT_EQ(Ricostruiti, Testi());
    }
    EXPECT_EQ(Stato(QStringLiteral("CCC"))[24], u'R');
    EXPECT_EQ(Stato(QStringLiteral("AAA"))[24], u'C');
    EXPECT_EQ(Stato(QStringLiteral("AAA"))[9], u'O');
}

// The texts are written in one statement per section (for up to a thousand taxpayers), whether
// the section has rows or none at all, and each section is read once: not a statement per
// taxpayer.
TEST_P(TestLibStatoCompilazione, RicostruzioneInPocheIstruzioni) {
    for (int i = 0; i < 5; ++i)
        Frontespizio(QStringLiteral("CF%1").arg(i), Testo({{10, 'C'}, {25, 'C'}}), {});
    Riga(25, {QStringLiteral("key1")}, {QStringLiteral("CF1")});
    TRegistroSQL Registro;
    ASSERT_TRUE(RicostuisciStatusCompletoByIdFile(10));
    const auto Letture = [&Registro](int IdRes) {
        return std::count_if(Registro.Testi.cbegin(), Registro.Testi.cend(), [IdRes](const QString& t) {
            return t.startsWith(QLatin1String("select"), Qt::CaseInsensitive) && t.contains(Tabella(IdRes));
        });
    };
    EXPECT_EQ(Registro.Scritture().size(), 1) << Registro.Scritture().join(u'\n').toStdString();
    EXPECT_EQ(Letture(10), 1);
    EXPECT_EQ(Stato(QStringLiteral("CF3"))[9], u'V');

    Registro.Testi.clear();
    ASSERT_TRUE(RicostuisciStatusCompletoByIdFile(25));
    EXPECT_EQ(Registro.Scritture().size(), 1) << Registro.Scritture().join(u'\n').toStdString();
    EXPECT_EQ(Letture(25), 1);
    EXPECT_EQ(Stato(QStringLiteral("CF1"))[24], u'C');
    EXPECT_EQ(Stato(QStringLiteral("CF2"))[24], u'V');
}

// A frontispiece row that another workstation changes while the rebuild runs is not written back
// from what the rebuild had read: its own update reads it again.
TEST_P(TestLibStatoCompilazione, RicostruzioneNonSovrascriveUnaRigaCambiata) {
    Frontespizio(QStringLiteral("A1"), Testo({}), Testo({}));
    Frontespizio(QStringLiteral("B2"), Testo({}), Testo({}));
    Riga(25, {QStringLiteral("key1")}, {QStringLiteral("B2")});
    TRegistroSQL Registro;
    bool Cambiata = false;
    DBMonitor->Osservatore = [&](const QString& t) {
        if (Cambiata || !t.startsWith(QLatin1String("update"), Qt::CaseInsensitive))
            return;
        Cambiata = true;
        ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), QStringLiteral("B2"),
                                      {QStringLiteral("relazsq")}, {Testo({{30, 'R'}})}));
    };
    ASSERT_TRUE(RicostuisciStatusCompletoByIdFile(25));
    ASSERT_TRUE(Cambiata);
    EXPECT_EQ(Valore(3, QStringLiteral("B2"), QStringLiteral("relazsq")), Testo({{30, 'R'}}));
    EXPECT_EQ(Stato(QStringLiteral("B2"))[24], u'C');
    EXPECT_EQ(Stato(QStringLiteral("A1"))[24], u'V');
}

// The program's wiring: command 9307 of the common menu once the taxpayers' services are in place,
// and a table just created or ported.
TEST_P(TestLibStatoCompilazione, ComandoDelMenuEdEventiDelProdotto) {
    Frontespizio(CF, Testo({{10, 'C'}, {20, 'O'}}), {});
    Riga(10, {QStringLiteral("key1")}, {CF});
    THandleEventParams p;

    EseguiComandoMenuComune(9307);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("non disponibile")));
    EXPECT_EQ(Stato(CF)[2], u'V');
    RegistraServiziAnagrafica();
    EseguiComandoMenuComune(9307);
    EXPECT_EQ(Stato(CF)[2], u'C');

    // The frontispiece just created: its states computed again, then reset for the new year.
    ASSERT_TRUE(UpdateValoreCampo(Tabella(3), QStringLiteral("key1"), CF, {STATOSQ},
                                  {Testo({{10, 'C'}, {20, 'O'}})}));
    ASSERT_EQ(OnProgramEvent(MSG_AFTER_CREATE_FILE_DBF, 3, 0, p), 0);
    EXPECT_EQ(Stato(CF), Testo({{3, 'O'}, {10, 'O'}}));
    // A section ported from the previous year: only its state is computed.
    ASSERT_EQ(OnProgramEvent(MSG_IMPORTA_DA_TELEMATICO, 20, 0, p), 0);
    EXPECT_EQ(Stato(CF), Testo({{3, 'O'}, {10, 'O'}}));
    ASSERT_EQ(OnProgramEvent(MSG_IMPORTA_DA_TELEMATICO, 10, 0, p), 0);
    EXPECT_EQ(Stato(CF), Testo({{3, 'O'}, {10, 'C'}}));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibStatoCompilazione);

TEST(FinestreDiAttesa, FinestraCondivisa) {
    MostraFormAttesa(QStringLiteral("A"));
    ASSERT_NE(FormAttesa(), nullptr);
    EXPECT_EQ(FormAttesa()->windowTitle(), QStringLiteral("Attenzione"));
    EXPECT_FALSE(FormAttesa()->isVisible()) << "nothing is shown without a screen";
    MostraFormAttesa(QStringLiteral("B"));
    EXPECT_EQ(FormAttesa()->Riga(1), QStringLiteral("A"));
    AggiornaTestoFormAttesa(QStringLiteral("B"));
    EXPECT_EQ(FormAttesa()->Riga(1), QStringLiteral("B"));
    AggiornaFormAttesa(4, QStringLiteral("Quadro: 4 di 99"));
    EXPECT_EQ(FormAttesa()->Riga(4), QStringLiteral("Quadro: 4 di 99"));
    ChiudiFormAttesa();
    EXPECT_EQ(FormAttesa(), nullptr);
    AggiornaTestoFormAttesa(QStringLiteral("C"));
    AggiornaFormAttesa(2, QStringLiteral("C"));
    ChiudiFormAttesa();
    EXPECT_EQ(FormAttesa(), nullptr);
}

TEST(FinestreDiAttesa, Attendere) {
    PrgConf.AppInfo.Titolo = QStringLiteral("Persone Fisiche - 2025");
    OpenAttendereForm({});
    ASSERT_NE(AttendereForm(), nullptr);
    EXPECT_EQ(AttendereForm()->Label1->text(),
              QStringLiteral("... attendere il completamento dell'operazione ...."));
    EXPECT_EQ(AttendereForm()->windowTitle(), PrgConf.AppInfo.Titolo);
    EXPECT_EQ(AttendereForm()->ProgressBar1->maximum(), 0) << "a busy bar";
    EXPECT_FALSE(AttendereForm()->isVisible());
    OpenAttendereForm(QStringLiteral("Generazione documenti in corso"));
    EXPECT_EQ(AttendereForm()->Label1->text(), QStringLiteral("Generazione documenti in corso"));
    CloseAttendereForm();
    EXPECT_EQ(AttendereForm(), nullptr);
    CloseAttendereForm();
    EXPECT_EQ(AttendereForm(), nullptr);
}

} // namespace
