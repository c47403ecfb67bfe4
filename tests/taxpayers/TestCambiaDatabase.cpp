/*
 * Checks how the program lists, adds, switches, duplicates and deletes its databases, working on
 * real ones. The fixture's own database plays the default, and the further databases take its name
 * as a prefix, which keeps tests on one server apart. A test queues its answers first, then drives
 * TCambioDatabase or its window, and afterwards looks at the messages, the list rows and the data.
 * Contents of other databases are read over a separate connection, so looking at them does not
 * move the session. The teardown brings the session back to the fixture's database before the base
 * class finishes.
 */
#include "tests/support/AccountTest.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/LockPeerClient.h"

#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/dialetti/LibDBDialetto.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/tabelle/LibCopiaTabellaDaDatabase.h"
#include "framework/LibDesktop.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "shell/LibAccounts.h"
#include "taxpayers/LibCambiaDatabase.h"
#include "taxpayers/LibCambiaDatabaseForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString Titolo = QStringLiteral("Persone Fisiche - 2025");

// Database names are compared without regard to case; several tests pass the default in capitals
// and expect it to be recognised.
bool Uguali(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The rows of a table of another database, read as the program reads them.
QStringList RigheDi(const QString& Database, const QString& Tabella) {
    // A connection of its own: the session and its locks stay on the database in use while another
    // one is read.
    const auto c = ApriConnessioneDatabase(Database);
    QStringList r;
    // Ordered by the first column, so that two reads of equal tables give equal lists.
    for (const auto& Riga : c->Apri(AnalizzaTestoSQL("select * from " + Tabella + " order by 1").front()).Righe) {
        QStringList v;
        for (const QVariant& x : Riga)
            v << x.toString();
        // The values of a row are joined into one text, as in "1|uno", which makes whole tables
        // comparable with one EXPECT_EQ.
        r << v.join(u'|');
    }
    return r;
}

// Answers one question for a name with "OK". The cast to a reference throws if the next window is
// of another kind, so a misplaced answer does not pass unnoticed.
void RispondiNome(const QString& Nome) {
    RisponditoreTest().AccodaFinestra([Nome](QDialog& d) {
        dynamic_cast<TInputMessaggioForm&>(d).EditInput->setCurrentText(Nome);
        return mrOk;
    });
}

} // namespace

class TestCambiaDatabase : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        // Makes the fixture's database the default one, against which the tests compare archives.
        PrgConf.DBParams.Database = NomeDatabase();
        PrgConf.Dirs.Base = Cartella.Percorso(QStringLiteral("base/"));
        // Differs from the "utenteA" on "pcA" used later for the other workstation, so the two
        // count as separate holders of a lock.
        PrgConf.AppInfo.UserName = QStringLiteral("utenteB");
        PrgConf.AppInfo.NomeComputer = QStringLiteral("pcB");
        Principale.setWindowTitle(Titolo);
        Cambio.FinestraPrincipale = &Principale;
    }
    void Riordina() override {
        // The fixture drops its own database: the session goes back there first.
        if (!Uguali(GetNomeDatabase(), NomeDatabase())) {
            // The locks are closed while the session is still on the database that holds them, and
            // opened again once it is back on the fixture's.
            DoneLocks();
            DisconnettiDatabase();
            ConnettiDatabase(NomeDatabase());
            InitLocks(NomeDatabase());
        }
        // The hook is global. A test stopped by a failed ASSERT may not have cleared it, and it
        // would then break restores in the next test.
        PassoSostituzioneDatabase = nullptr;
        // On the shared server these databases would outlive the test. Names that were never made
        // into a database are in the list too, which is why the drop says "if exists".
        if (IsPostgreSQL())
            for (const QString& n : Creati)
                EliminaDatabaseDelServer(n);
        TAnagraficaTest::Riordina();
    }

    // A name of this test's own (the PostgreSQL server is shared by the tests running together).
    QString Nome(const char* Suffisso) {
        const QString n = NomeDatabase() + u'_' + QLatin1String(Suffisso);
        // Noted as soon as the name is given out, before a database exists, so that a test stopped
        // halfway is still tidied up.
        Creati << n;
        return n;
    }
    // A database of the program: it holds tbl_app_version.
    void CreaArchivio(const QString& Nome, const QStringList& Altro = {}) {
        // A failed ASSERT leaves only this function, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(CreaDatabase(Nome));
        // A failed ASSERT in this function passed to Su ends just the function itself; Su still
        // takes the session back to the fixture's database.
        Su(Nome, [&] {
            ASSERT_TRUE(CreaTabellaVersioneApplicazione());
            for (const QString& SQL : Altro)
                ASSERT_TRUE(EseguiSQL(SQL)) << SQL.toStdString();
        });
    }
    // Connects to the server without naming the database, since PostgreSQL cannot drop the one a
    // connection is on. "force" ends the sessions still open there.
    void EliminaDatabaseDelServer(const QString& Nome) {
        TUniConnection c(CreaDialetto(Motore()));
        c.Connetti(Parametri().Server, Parametri().Username, Parametri().Password);
        c.EseguiPreparato({"drop database if exists \"" + Nome + "\" with (force)", {}});
    }
    // Runs Azione with the session on the database Nome, then back on the fixture's.
    void Su(const QString& Nome, const std::function<void()>& Azione) {
        // Azione does not run when the connection fails, so its statements cannot land in the
        // fixture's database by mistake.
        ASSERT_TRUE(ConnettiDatabase(Nome));
        Azione();
        ASSERT_TRUE(ConnettiDatabase(NomeDatabase()));
    }
    int EventiInit() const {
        int n = 0;
        // The comparison counts as 1 or 0; the tests use the sum to check that the product was
        // told once, or not at all.
        for (const auto& e : Eventi)
            n += e.first == MSG_INIT_PRG_DATABASE;
        return n;
    }
    QStringList Righe() const {
        QStringList r;
        // The server may also list databases of tests running at the same time: rows without this
        // test's prefix are left out.
        for (const TRigaDatabase& d : Cambio.Righe())
            if (d.Nome.startsWith(NomeDatabase(), Qt::CaseInsensitive))
                r << d.Nome + u'|' + d.Descrizione + u'|' + d.Stato;
        // Sorted, so the order of the list itself is not part of the check.
        r.sort();
        return r;
    }
    // Gives -1 for a name not in the list, so a test must check the index before using it on a
    // row.
    int Riga(const QString& Nome) const {
        for (int i = 0; i < Cambio.Righe().size(); ++i)
            if (Uguali(Cambio.Righe()[i].Nome, Nome))
                return i;
        return -1;
    }
    QString UltimoMessaggio() const {
        const QStringList t = TestiDialoghi();
        // An empty text when no message was shown: the comparison in the test then fails instead
        // of reading from an empty list.
        return t.isEmpty() ? QString() : t.last();
    }

    QStringList Creati;
    // Stands in for the program's main window, whose caption a switch has to mark.
    QWidget Principale;
    TCambioDatabase Cambio;
};

// The list holds the program's databases only: the default (in use) and an archive, not another
// application's database nor what a restore leaves beside a database.
TEST_P(TestCambiaDatabase, ListaDeiDatabaseDelProgramma) {
    // Altro has an ordinary name but no version table. Residuo does have the table, as the archive
    // does, so its name is what must keep it out of the list.
    const QString Arch1 = Nome("arch_1"), Altro = Nome("other_app"), Residuo = Nome("rip_202612141730000001");
    ASSERT_NO_FATAL_FAILURE(CreaArchivio(Arch1));
    ASSERT_TRUE(CreaDatabase(Altro));
    ASSERT_NO_FATAL_FAILURE(CreaArchivio(Residuo));
    Cambio.CaricaListaDatabase();
    // A row reads name, description and state. The archive has neither of the last two, hence the
    // bare "||".
    QStringList Attese{NomeDatabase() + "|Predefinito|Attivo", Arch1 + "||"};
    Attese.sort();
    EXPECT_EQ(Righe(), Attese);
    ASSERT_GE(Riga(Arch1), 0);
    const TRigaDatabase& r = Cambio.Righe()[Riga(Arch1)];
    if (IsPostgreSQL()) {
        EXPECT_EQ(r.DataCreazione, QStringLiteral("non disponibile"));
    } else {
        // Not every file system keeps a creation time; the last change then takes its place, and
        // the expected text follows the same choice.
        const QFileInfo File(QDir(Parametri().Server).filePath(Arch1 + ".db"));
        EXPECT_EQ(r.DataCreazione,
                  FormatoDataOra(File.birthTime().isValid() ? File.birthTime() : File.lastModified()));
    }
}

// The window says where the data in use lie, the embedded databases' folder or the server, beside
// the database in use.
TEST_P(TestCambiaDatabase, PercorsoDatiCorrente) {
    TCambiaDatabaseForm f;
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.GruppoPercorso->title(), "Percorso dati corrente: " + Parametri().Server);
    // With an empty path the title check above would pass on its fixed words alone.
    EXPECT_FALSE(Parametri().Server.isEmpty());
    EXPECT_EQ(f.LabelDatabaseCorrente->text(), "Database corrente: " + NomeDatabase());
}

TEST_P(TestCambiaDatabase, NomiDiNuoviDatabase) {
    Cambio.CaricaListaDatabase();
    const QString Ammessi = QStringLiteral("Caratteri ammessi: 0..9, a..z, A..Z, _");
    // Each row pairs a name with the reason it is refused: digits alone, a character outside the
    // allowed set (an accented letter is one), a name the server reserves, or 64 characters where
    // 63 is the limit.
    const struct {
        QString Nome;
        QString Messaggio;
    } Rifiutati[] = {
        {"2024", "Il nome del database non può essere un numero: 2024"},
        {"arch-2", "Sono presenti caratteri non validi: arch-2"},
        {"a/b", "Sono presenti caratteri non validi: a/b"},
        {"..", "Sono presenti caratteri non validi: .."},
        {"x'y", "Sono presenti caratteri non validi: x'y"},
        {"città", "Sono presenti caratteri non validi: città"},
        {"tempdb", "Nome riservato al server: tempdb"},
        {QString(64, u'a'), "Il nome del database non può superare 63 caratteri: " + QString(64, u'a')},
    };
    // The length of the list before the refusals; it must be the same after each of them.
    const int Prima = int(Cambio.Righe().size());
    for (const auto& c : Rifiutati) {
        SCOPED_TRACE(c.Nome.toStdString());
        RisponditoreTest().Azzera();
        RispondiNome(c.Nome);
        Cambio.Aggiungi();
        EXPECT_TRUE(UltimoMessaggio().contains(c.Messaggio)) << UltimoMessaggio().toStdString();
        // The refusals for a wrong character must also tell the user which ones are allowed.
        if (c.Messaggio.startsWith(QLatin1String("Sono presenti"))) {
            EXPECT_TRUE(UltimoMessaggio().contains(Ammessi));
        }
        EXPECT_EQ(Cambio.Righe().size(), Prima);
    }

    // An accepted name is a row only: the database is made when it is activated.
    const QString Arch2 = Nome("arch_2");
    RisponditoreTest().Azzera();
    RispondiNome(Arch2);
    Cambio.Aggiungi();
    EXPECT_TRUE(TestiDialoghi().isEmpty());
    EXPECT_EQ(Cambio.Focus(), Riga(Arch2));
    EXPECT_FALSE(EsisteDatabase(Arch2));

    // The default written in capitals is already there: its row is focused.
    RispondiNome(NomeDatabase().toUpper());
    Cambio.Aggiungi();
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Database già presente"));
    EXPECT_EQ(Cambio.Focus(), Riga(NomeDatabase()));
    // One row more than at the start, for Arch2: the default typed in capitals added none.
    EXPECT_EQ(Cambio.Righe().size(), Prima + 1);
}

// A name added to the list becomes a database when activated, and its row then shows when it was
// made (or that the engine keeps no such time).
TEST_P(TestCambiaDatabase, UnNuovoDatabaseMostraLaDataDiCreazione) {
    ASSERT_TRUE(CreaTabellaVersioneApplicazione());
    const QString Nuovo = Nome("nuovo");
    Cambio.CaricaListaDatabase();
    RispondiNome(Nuovo);
    Cambio.Aggiungi();
    ASSERT_EQ(Cambio.Focus(), Riga(Nuovo));
    // The row exists already, but there is no creation time to show until the database is made.
    EXPECT_EQ(Cambio.Righe()[Riga(Nuovo)].DataCreazione, QString());
    ASSERT_TRUE(Cambio.Attiva()) << TestiDialoghi().join("\n---\n").toStdString();
    // The row is looked up again by name, as its index before the activation need not hold after
    // it.
    const QString Data = Cambio.Righe()[Riga(Nuovo)].DataCreazione;
    if (IsPostgreSQL()) {
        EXPECT_EQ(Data, QStringLiteral("non disponibile"));
    } else {
        const QFileInfo File(QDir(Parametri().Server).filePath(Nuovo + ".db"));
        EXPECT_EQ(Data, FormatoDataOra(File.birthTime().isValid() ? File.birthTime() : File.lastModified()));
    }
    ASSERT_TRUE(Cambio.ApplicaDatabase(NomeDatabase()));
}

// A name added is made a database only by "Attiva": the window says so when it is added, and
// closing the window (Esc, its frame) with such a name asks first; "No" keeps the window and the
// name, "Sì" closes it and nothing is made. A window without one closes at once.
TEST_P(TestCambiaDatabase, UnNomeAggiuntoNonSiPerdeSenzaAvviso) {
    const QString Arch = Nome("arch_3");
    TCambiaDatabaseForm f;
    f.show();
    QCoreApplication::processEvents();
    RisponditoreTest().Azzera();
    // Nothing has been added yet, so Esc closes the window without a question.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(TestiDialoghi(), QStringList{});

    f.show();
    QCoreApplication::processEvents();
    RispondiNome(Arch);
    f.ButtonAdd->click();
    EXPECT_EQ(f.PannelloStato1->text() + u'|' + f.PannelloStato2->text(),
              "Database aggiunto alla lista: " + Arch + "|verrà creato con \"Attiva\"");
    const QString Domanda = "Database aggiunti alla lista e non ancora creati: " + Arch +
                            "\r\nUn database viene creato solo con \"Attiva\": chiudendo la finestra i nomi "
                            "aggiunti non saranno conservati.\r\nChiudere comunque?";
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaNo);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(TestiDialoghi(), QStringList{Domanda});
    // "No" must keep the name as well as the window, or a later "Attiva" would have nothing to
    // create.
    EXPECT_EQ(f.Cambio.NonCreati(), QStringList{Arch});

    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaRisultato(RispostaSi);
    // Closes through the frame this time, not with Esc, and must meet the same question; close()
    // returns true once the window accepts.
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(TestiDialoghi(), QStringList{Domanda});
    EXPECT_FALSE(EsisteDatabase(Arch));
}

// A switch brings the archive up to date from the default, keeps the cards it has, tells the
// product once and marks the caption; the way back copies nothing.
TEST_P(TestCambiaDatabase, CambioVersoUnArchivioEritorno) {
    const QString Arch2 = Nome("arch_2");
    // The default holds two cards. The archive will get its own version of the second, which shows
    // whether a switch adds the missing card and leaves the existing one alone.
    InserisciScheda("AAAAAA00A00A000A", {{"cogn_rag_s", "ALFA"}});
    InserisciScheda("BBBBBB00B00B000B", {{"cogn_rag_s", "BETA"}});
    ASSERT_TRUE(EseguiSQL("create table tbgen_prova (key1 varchar(10), descr varchar(20))"));
    ASSERT_TRUE(EseguiSQL("insert into tbgen_prova values (\"1\", \"uno\")"));
    ASSERT_TRUE(CreaTabellaVersioneApplicazione());
    TAccountData Capo;
    Capo.NomeAccount = QStringLiteral("capo");
    Capo.Password = QStringLiteral("segreto1");
    ASSERT_TRUE(SalvaAccount(Capo));
    // Taken before the switch, as the list the archive's accounts must equal afterwards.
    const QStringList Accounts = RigheDi(NomeDatabase(), "tbl_accounts");
    ASSERT_TRUE(CreaDatabase(Arch2));
    Su(Arch2, [&] {
        ASSERT_TRUE(CreaTabellaVersioneApplicazione());
        ASSERT_TRUE(UniDB->CreaTabella(0, {}, {}, false, true));
        InserisciScheda("BBBBBB00B00B000B", {{"cogn_rag_s", "BETA CAMBIATA"}});
        ASSERT_TRUE(EseguiSQL("create table tbgen_prova (key1 varchar(10), descr varchar(20))"));
        // A row the default does not have: it must be gone after the switch if the table is
        // replaced and not merged.
        ASSERT_TRUE(EseguiSQL("insert into tbgen_prova values (\"9\", \"vecchia\")"));
    });
    const QString Scheda = TabellaScheda;
    const QStringList File = RigheDi(NomeDatabase(), "tbl_file_res");

    Cambio.CaricaListaDatabase();
    // Set before the switch, which is expected to bring the default's cards into the archive as
    // well.
    Cambio.CopiaAnagraficaUnica = true;
    Eventi.clear();
    RisponditoreTest().Azzera();
    ASSERT_TRUE(Cambio.ApplicaDatabase(Arch2)) << TestiDialoghi().join("\n---\n").toStdString();
    EXPECT_TRUE(Uguali(GetNomeDatabase(), Arch2));
    // ALFA arrived from the default, while the card present on both sides kept the archive's "BETA
    // CAMBIATA".
    EXPECT_EQ(RigheQuery("select key1, cogn_rag_s from " + Scheda + " order by key1"),
              QStringList({"AAAAAA00A00A000A|ALFA", "BBBBBB00B00B000B|BETA CAMBIATA"}));
    // Row 9 is gone and row 1 has come: unlike the cards, this table is taken whole from the
    // default.
    EXPECT_EQ(RigheQuery("select * from tbgen_prova"), QStringList{"1|uno"});
    EXPECT_EQ(RigheDi(Arch2, "tbl_file_res"), File);
    EXPECT_EQ(RigheDi(Arch2, "tbl_accounts"), Accounts);
    EXPECT_TRUE(UniDB->EsisteTabella(GetNomeTabellaDaIdRes(3), false)) << "starting tables";
    // The archive was not given this table by hand, so the switch must have made it.
    EXPECT_EQ(EventiInit(), 1);
    EXPECT_EQ(Principale.windowTitle(), Titolo + " [ Database selezionato: " + Arch2 + " ]");
    EXPECT_EQ(UltimoMessaggio(), "Cambio database effettuato\r\nDatabase corrente: " + Arch2);
    ASSERT_GE(Riga(Arch2), 0);
    EXPECT_EQ(Cambio.Righe()[Riga(Arch2)].Stato, QStringLiteral("Attivo"));

    // "Attiva" on the archive in use prepares it again from the default as it now stands.
    {
        // Writes to the default over a second connection while the session stays on the archive.
        // The block closes it before the next switch.
        const auto Predefinito = ApriConnessioneDatabase(NomeDatabase());
        TTestoSQL Riga = AnalizzaTestoSQL("insert into tbgen_prova values ('', '')").front();
        // The values are set as parameters of the analysed statement; the row is looked for below
        // as "2|due".
        Riga.Parametri = {QStringLiteral("2"), QStringLiteral("due")};
        Predefinito->EseguiPreparato(Riga);
    }
    Eventi.clear();
    RisponditoreTest().Azzera();
    // Applying the archive already in use is accepted, whereas the same request for the default is
    // refused as already in use.
    ASSERT_TRUE(Cambio.ApplicaDatabase(Arch2)) << TestiDialoghi().join("\n---\n").toStdString();
    EXPECT_TRUE(Uguali(GetNomeDatabase(), Arch2));
    EXPECT_EQ(RigheQuery("select * from tbgen_prova order by key1"), (QStringList{"1|uno", "2|due"}));
    EXPECT_EQ(RigheDi(Arch2, "tbl_file_res"), File);
    EXPECT_EQ(EventiInit(), 1);
    EXPECT_EQ(UltimoMessaggio(), "Cambio database effettuato\r\nDatabase corrente: " + Arch2);

    // The lock manager follows the database: another workstation on the archive sees our locks.
    ASSERT_TRUE(StartLock(QStringLiteral("PROVA"), ltKey, QStringLiteral("prova"), false));
    {
        // Connects to the archive under another user and computer name. The lock was started after
        // the switch, so the other side can find it taken only if the lock manager now works on
        // the archive.
        TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, Arch2},
                        QStringLiteral("utenteA"), QStringLiteral("pcA"), Cartella.Percorso("semaforo.txt"));
        ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
        EXPECT_EQ(Altra.Comando(QStringLiteral("start key PROVA altra")), lrOccupato);
    }
    EXPECT_TRUE(EndLock(QStringLiteral("PROVA"), ltKey));

    // Back to the default: no table copied, no mark, the product told again.
    Eventi.clear();
    // Made just before the way back, so that it holds the statements of this switch and not the
    // earlier ones.
    TRegistroSQL Registro;
    ASSERT_TRUE(Cambio.ApplicaDatabase(NomeDatabase()));
    EXPECT_TRUE(Uguali(GetNomeDatabase(), NomeDatabase()));
    EXPECT_EQ(Principale.windowTitle(), Titolo);
    EXPECT_EQ(EventiInit(), 1);
    // Looks for statements that begin with insert, create or drop and name a file table; reading
    // those tables would not count.
    EXPECT_TRUE(Registro.Testi.filter(QRegularExpression("^(insert|create|drop)", QRegularExpression::CaseInsensitiveOption))
                    .filter("tbl_file")
                    .isEmpty());
}

// A switch that fails once the old database was left goes back to it and says so.
TEST_P(TestCambiaDatabase, CambioNonRiuscitoTornaAlDatabasePrecedente) {
    const QString Arch2 = Nome("arch_2");
    ASSERT_TRUE(CreaDatabase(Arch2));
    // Gives the archive an account of its own, so that a failed switch which had replaced the
    // accounts would show.
    Su(Arch2, [&] {
        TAccountData Vecchio;
        Vecchio.NomeAccount = QStringLiteral("vecchio");
        Vecchio.Password = QStringLiteral("segreto0");
        ASSERT_TRUE(SalvaAccount(Vecchio));
    });
    const QStringList Accounts = RigheDi(Arch2, "tbl_accounts");
    // Tries the switch and checks that nothing moved: same database, plain caption, product not
    // told, and a message with both the cause and the database in use. It runs once per cause.
    const auto Verifica = [&](const QString& Causa) {
        Eventi.clear();
        RisponditoreTest().Azzera();
        EXPECT_FALSE(Cambio.ApplicaDatabase(Arch2));
        EXPECT_TRUE(Uguali(GetNomeDatabase(), NomeDatabase()));
        EXPECT_EQ(Principale.windowTitle(), Titolo);
        EXPECT_EQ(EventiInit(), 0);
        EXPECT_TRUE(UltimoMessaggio().startsWith("Cambio database non riuscito: ")) << UltimoMessaggio().toStdString();
        EXPECT_TRUE(UltimoMessaggio().contains(Causa)) << UltimoMessaggio().toStdString();
        EXPECT_TRUE(UltimoMessaggio().endsWith("Database corrente: " + NomeDatabase()));
        // The lock manager must be running again after the return, or the program would go on
        // without locks.
        EXPECT_NE(Locks, nullptr);
    };

    // The default lacks a file table.
    ASSERT_TRUE(EseguiSQL("drop table tbl_file_msk"));
    // The message must name the table that could not be found.
    Verifica(QStringLiteral("tbl_file_msk"));
    // The failed attempt left the archive's accounts as they were.
    EXPECT_EQ(RigheDi(Arch2, "tbl_accounts"), Accounts);

    // The archive refuses the connection.
    if (IsPostgreSQL()) {
        TUniConnection c(CreaDialetto(Motore()));
        c.Connetti(Parametri().Server, Parametri().Username, Parametri().Password);
        // PostgreSQL then turns away new connections to this database, though it still exists.
        c.EseguiPreparato({"alter database \"" + Arch2 + "\" allow_connections false", {}});
    } else {
        // An embedded database is a file: filled with 4096 times the letter x, it can no longer be
        // opened as one.
        QFile f(QDir(Parametri().Server).filePath(Arch2 + ".db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    Verifica(QStringLiteral("connessione al database ") + Arch2);
}

TEST_P(TestCambiaDatabase, RifiutiSenzaEffetti) {
    // A taxpayer selected: no window at all.
    PrgConf.CurrDich.CodFiscEsteso = QStringLiteral("RSSMRA80A01H501U");
    CambiaDatabase();
    EXPECT_EQ(TestiDialoghi(), QStringList{"Per effettuare questa operazione, chiudere prima lo stato quadri"});
    EXPECT_TRUE(RisponditoreTest().FinestreMostrate().isEmpty());
    // Cleared again because PrgConf is global: a taxpayer left selected would also block the steps
    // that follow.
    PrgConf.CurrDich.CodFiscEsteso.clear();

    // The database in use activated again: nothing is sent to the server.
    RisponditoreTest().Azzera();
    TRegistroSQL Registro;
    // Written in capitals, so the refusal must come from a comparison that ignores case.
    EXPECT_FALSE(Cambio.ApplicaDatabase(NomeDatabase().toUpper()));
    EXPECT_EQ(TestiDialoghi(), QStringList{"Database già in uso"});
    EXPECT_TRUE(Registro.Testi.isEmpty()) << Registro.Testi.join('\n').toStdString();
}

// A duplicate either arrives complete or leaves nothing: the first half checks the data copied,
// the second breaks the restore halfway.
TEST_P(TestCambiaDatabase, DuplicaTuttoONiente) {
    const QString Arch1 = Nome("arch_1"), Arch3 = Nome("arch_3"), Arch4 = Nome("arch_4");
    ASSERT_NO_FATAL_FAILURE(CreaArchivio(Arch1, {"create table dati (key1 varchar(20), importo decimal(12,2))",
                                                 "insert into dati values (\"A\", 12.50)",
                                                 "insert into dati values (\"B\", 7.00)"}));
    // A temporary folder of the test's own, so that finding it empty afterwards says something
    // about this copy alone.
    PrgConf.Dirs.Temp = Cartella.Percorso(QStringLiteral("temp/"));
    Cambio.CaricaListaDatabase();
    // Duplica works on the focused row and asks for the new name, which is queued on the next
    // line.
    Cambio.SetFocus(Riga(Arch1));
    RispondiNome(Arch3);
    Cambio.Duplica();
    ASSERT_EQ(UltimoMessaggio(), "Duplica del database " + Arch1 + " in " + Arch3 + " effettuato")
        << TestiDialoghi().join("\n---\n").toStdString();
    EXPECT_EQ(RigheDi(Arch3, "dati"), RigheDi(Arch1, "dati"));
    EXPECT_GE(Riga(Arch3), 0);
    EXPECT_TRUE(QDir(PrgConf.Dirs.Temp).entryList(QDir::Files).isEmpty()) << "the copy's file is removed";

    // A restore that breaks leaves no database and no row behind.
    PassoSostituzioneDatabase = [](const char* Passo) {
        // Throws at one named step, when the restore is already under way, so there is something
        // to undo.
        if (QLatin1String(Passo) == QLatin1String("spostamento della copia"))
            throw EUniError(QStringLiteral("guasto simulato"));
    };
    Cambio.SetFocus(Riga(Arch1));
    RispondiNome(Arch4);
    Cambio.Duplica();
    // Cleared at once, so that the checks below and the teardown run without the simulated
    // failure.
    PassoSostituzioneDatabase = nullptr;
    EXPECT_FALSE(EsisteDatabase(Arch4));
    EXPECT_EQ(Riga(Arch4), -1);
    EXPECT_TRUE(UltimoMessaggio().contains("non riuscita")) << UltimoMessaggio().toStdString();
}

// Walks through the reasons for a refusal one after the other on the same list, then deletes the
// archive once none of them applies. The order matters, because the archive must survive up to the
// last step.
TEST_P(TestCambiaDatabase, EliminaSoloUnArchivioLiberoDopoIlBackup) {
    const QString Arch1 = Nome("arch_1"), Solo = Nome("solo_lista");
    ASSERT_NO_FATAL_FAILURE(CreaArchivio(Arch1));
    Cambio.CaricaListaDatabase();

    Cambio.SetFocus(Riga(NomeDatabase()));
    Cambio.Elimina();
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Impossibile eliminare il database predefinito"));

    // In use but not the default: the fixture's database once another is the default.
    PrgConf.DBParams.Database = QStringLiteral("Vareduz");
    // The focus is still on the fixture's row. With "Vareduz" as the default the first refusal no
    // longer applies, so the one for a database in use comes up.
    Cambio.Elimina();
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Impossibile eliminare un database in uso"));
    PrgConf.DBParams.Database = NomeDatabase();

    // A name only in the list goes without a question.
    RispondiNome(Solo);
    Cambio.Aggiungi();
    RisponditoreTest().Azzera();
    // Aggiungi left the focus on the new row, so this removes that name and not a database.
    Cambio.Elimina();
    EXPECT_TRUE(TestiDialoghi().isEmpty());
    EXPECT_EQ(Riga(Solo), -1);

    // Another session on the archive.
    Cambio.SetFocus(Riga(Arch1));
    {
        // The second session stays open for the whole block. Its end frees the archive for the
        // steps after it.
        TUniDB Altra;
        ASSERT_TRUE(Altra.ConnettiServer(Parametri().Server, Parametri().Username, Parametri().Password,
                                         QStringLiteral("auServer")));
        ASSERT_TRUE(Altra.ConnettiDatabase(Arch1));
        Cambio.Elimina();
        EXPECT_TRUE(UltimoMessaggio().startsWith("Impossibile cancellare il database: " + Arch1));
        EXPECT_TRUE(EsisteDatabase(Arch1));
    }

    // A standard user while an administrator exists.
    TAccountData Admin, Utente;
    Admin.NomeAccount = QStringLiteral("capo");
    Admin.Password = QStringLiteral("segreto1");
    Utente.NomeAccount = QStringLiteral("impiegato");
    Utente.Tipo = taUtenteStandard;
    Utente.Password = QStringLiteral("segreto2");
    ASSERT_TRUE(SalvaAccount(Admin));
    ASSERT_TRUE(SalvaAccount(Utente));
    // Queues the login of the standard user, who is then refused although the password is right.
    AccodaLogin(QStringLiteral("impiegato"), QStringLiteral("segreto2"));
    Cambio.Elimina();
    EXPECT_EQ(UltimoMessaggio(), QStringLiteral("Operazione riservata agli amministratori"));
    EXPECT_TRUE(EsisteDatabase(Arch1));

    // Free, confirmed: kept in the backup folder, then dropped.
    AccodaLogin(QStringLiteral("capo"), QStringLiteral("segreto1"));
    RisponditoreTest().AccodaRisultato(100); // &Si
    // The archive is still the focused row. This time the queued login is the administrator's, and
    // the question is answered with "&Si".
    Cambio.Elimina();
    EXPECT_FALSE(EsisteDatabase(Arch1));
    EXPECT_EQ(Riga(Arch1), -1);
    const QStringList Backup =
        QDir(UniDB->GetDirectoryBackup()).entryList({Arch1 + "_*.bak"}, QDir::Files);
    // Exactly one file: the deletion made its backup, and the refused attempts before it left none
    // behind.
    ASSERT_EQ(Backup.size(), 1);
    EXPECT_TRUE(UltimoMessaggio().contains(Backup.first())) << UltimoMessaggio().toStdString();
}

// Needs no database, so it is a plain test outside the fixture. It works on the global settings
// and puts the name back at the end.
TEST(CambiaDatabase, CaptionEPredefinito) {
    const QString Prima = PrgConf.DBParams.Database;
    PrgConf.DBParams.Database.clear();
    // Without a configured name the default is "Vareduz", which the last caption check relies on.
    EXPECT_EQ(DatabasePredefinito(), QStringLiteral("Vareduz"));
    EXPECT_EQ(FormattaCaption(Titolo, "arch_2"), Titolo + " [ Database selezionato: arch_2 ]");
    // A caption that carries a mark gets the new one in its place, not a second one after it.
    EXPECT_EQ(FormattaCaption(Titolo + " [ Database selezionato: arch_2 ]", "arch_3"),
              Titolo + " [ Database selezionato: arch_3 ]");
    // The default takes the mark away, even when it is written in capitals.
    EXPECT_EQ(FormattaCaption(Titolo + " [ Database selezionato: arch_2 ]", "VAREDUZ"), Titolo);
    PrgConf.DBParams.Database = Prima;
}

// Instantiates the parameterised cases above, which gtest would not run otherwise. IsPostgreSQL()
// tells a case which engine it is on.
ZOV_SU_ENTRAMBI_I_MOTORI(TestCambiaDatabase);
