// The accounts store on both engines: the table kept through layout changes, the rules of a
// stored account, expiry, the login checks, and passwords that cannot be read back.

#include "tests/support/FixtureShell.h"

#include "database/sessione/LibDBValori.h"
#include "framework/LibInternet.h"
#include "framework/LibUtils.h"
#include "shell/LibAccounts.h"

#include "platform/Cp1252.h"

#include <QPasswordDigestor>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString Tabella = QLatin1String(TabellaAccounts);

// Adds a ready-made valid account and a compact list of names to the shared fixture. Each test
// runs once per database engine, so an expectation must hold on both unless it asks IsPostgreSQL
// first.
class TestAccounts : public FixtureAccounts {
protected:
    // The fixed expiry date of the password lets a test see whether a save keeps it or drops it.
    // Fields not set here keep the defaults of TAccountData.
    static TAccountData Account(const QString& Nome, int Tipo, const QString& Password) {
        TAccountData a;
        a.NomeAccount = Nome;
        a.Tipo = Tipo;
        a.Password = Password;
        a.DataScadenzaPassword = QStringLiteral("30/05/2025");
        return a;
    }
    // A null list becomes one made-up name. Without this a failed read would look like an empty
    // table and pass the tests that expect no accounts.
    static QStringList Nomi() {
        const std::unique_ptr<QStringList> l = GetListaAccounts();
        return l ? *l : QStringList{QStringLiteral("(illeggibile)")};
    }
};

TEST_P(TestAccounts, UnaTabellaDiAltreColonneSiRicostruisceSenzaPerdereAccount) {
    // Each entry gives name, type and length. Thirty characters cannot hold a digest: the prefix
    // pbkdf2-sha256$600000$ takes 21 and the base64 of 32 bytes takes 44, before the salt is
    // counted.
    const TCampoDef Key1{"key1", tcText, 20}, Tipo{"tipoaccount", tcInteger, 0},
        Scadenza{"scadenzaaccount", tcDate, 0}, Psw{"psw", tcText, 30};
    const struct {
        const char* Caso;
        TListaCampiDef Campi;
    } Casi[] = {
        // The first layout: a password column too narrow for a digest.
        {"psw di 30",
         {Key1,
          Tipo,
          Scadenza,
          {"scadenzapsw", tcDate, 0},
          {"disabilitascadenzapsw", tcInteger, 0},
          {"dirittidistampa", tcInteger, 0},
          Psw,
          {"descrizione", tcText, 30},
          {"info", tcText, 50},
          {"reserved", tcText, 50}}},
        {"colonne mancanti e una in più", {Key1, Tipo, Scadenza, Psw, {"vecchia", tcText, 10}}},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        UniDB->EliminaTabella(Tabella);
        ASSERT_TRUE(UniDB->CreaTabella(Tabella, c.Campi));
        ASSERT_TRUE(InsertValoreCampo(Tabella, {"key1", "tipoaccount", "psw"}, {"Mario", 0, "x"}));
        ASSERT_TRUE(InsertValoreCampo(Tabella, {"key1", "tipoaccount", "scadenzaaccount"},
                                      {"Luigi", 1, "31/12/2025"}));
        // The second round meets a table already in the present layout: the check must then
        // succeed again and leave columns and rows as they are.
        for (int Volta = 0; Volta < 2; ++Volta) {
            EXPECT_TRUE(VerificaTabellaAccounts());
            EXPECT_EQ(GetListaCampiTabella(Tabella).size(), 10);
            EXPECT_EQ(Nomi(), (QStringList{"Luigi", "Mario"}));
            EXPECT_EQ(GetNumeroAmministratori(), 1);
            TAccountData a;
            ASSERT_TRUE(GetAccount(QStringLiteral("luigi"), a));
            EXPECT_EQ(a.Tipo, 1);
            EXPECT_EQ(a.DataScadenzaAccount, QStringLiteral("31/12/2025"));
        }
        // The widened column now takes a digest.
        EXPECT_TRUE(
            SalvaAccount(Account(QStringLiteral("Mario"), taAmministratore, QStringLiteral("Segreto1"))));
        EXPECT_TRUE(VerificaPasswordAccount(QStringLiteral("Mario"), QStringLiteral("segreto1")));
    }
}

// The first layout kept each password scrambled, a form that gives it back, as it came out or
// written in hexadecimal: the rebuild turns every one into a digest inside its transaction, so each
// account logs in with its password; one that cannot be read locks that account alone and is named.
TEST_P(TestAccounts, LaRicostruzioneConverteLePasswordDelPrimoFormato) {
    // This layout already has ten columns, the number expected after a rebuild, so a count of
    // columns would not tell it from the present one; the width of psw does.
    const TListaCampiDef PrimoFormato{{"key1", tcText, 20},
                                      {"tipoaccount", tcInteger, 0},
                                      {"scadenzaaccount", tcDate, 0},
                                      {"scadenzapsw", tcDate, 0},
                                      {"disabilitascadenzapsw", tcInteger, 0},
                                      {"dirittidistampa", tcInteger, 0},
                                      {"psw", tcText, 30},
                                      {"descrizione", tcText, 30},
                                      {"info", tcText, 50},
                                      {"reserved", tcText, 50}};
    // The text is in upper case because passwords are brought to upper case before they are
    // compared; segreto1 typed at login must match it after the conversion.
    const QByteArray Cifrati = CriptaByte(QByteArrayLiteral("SEGRETO1"));
    // The same scrambled bytes in two ways: as Windows-1252 text or as hexadecimal digits. Neither
    // carries a mark, so the conversion has to tell them apart by content.
    const struct {
        const char* Caso;
        QString Forma;
    } Casi[] = {
        {"cifrata", DecodificaCp1252(Cifrati)},
        {"cifrata in esadecimale", QString::fromLatin1(StrToHex(Cifrati))},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        // The count of dialogs at the end of the loop must cover this case alone; a message left
        // from the first case would raise it to two.
        RisponditoreTest().Azzera();
        UniDB->EliminaTabella(Tabella);
        ASSERT_TRUE(UniDB->CreaTabella(Tabella, PrimoFormato));
        ASSERT_TRUE(InsertValoreCampo(Tabella, {"key1", "tipoaccount", "psw"}, {"Mario", 0, c.Forma}));
        // Too short to be a password once unscrambled: not taken for one.
        ASSERT_TRUE(InsertValoreCampo(Tabella, {"key1", "tipoaccount", "psw"}, {"Luigi", 0, "#!"}));
        // An empty password is a different case from an unreadable one: Anna stays without a
        // digest, and the message about unreadable passwords must not name her.
        ASSERT_TRUE(InsertValoreCampo(Tabella, {"key1", "tipoaccount", "psw"}, {"Anna", 1, ""}));

        EXPECT_TRUE(VerificaTabellaAccounts()) << TestiDialoghi().join(u'\n').toStdString();
        EXPECT_EQ(VerificaLoginAccount(QStringLiteral("Mario"), QStringLiteral("segreto1")).Messaggio, QString());
        EXPECT_FALSE(VerificaPasswordAccount(QStringLiteral("Mario"), QStringLiteral("segreto2")));
        EXPECT_FALSE(VerificaPasswordAccount(QStringLiteral("Luigi"), QStringLiteral("#!")));
        const QString Psw = RigheQuery("select key1, psw from " + Tabella + " order by key1").join(u'\n');
        // Rows come as key and value joined by a bar, in name order. Anna and Luigi must end right
        // after the bar, and Mario must hold a digest of 600000 rounds; the closing anchor leaves
        // no room for a further row.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Anna\\|\nLuigi\\|\nMario\\|pbkdf2-sha256\\$600000\\$[^\n]+$"))
                        .match(Psw)
                        .hasMatch())
            << Psw.toStdString();
        EXPECT_TRUE(DialogoMostrato(QStringLiteral("Password non leggibile per gli account:\r\nLuigi")))
            << TestiDialoghi().join(u'\n').toStdString();
        EXPECT_EQ(RisponditoreTest().Dialoghi().size(), 1u) << TestiDialoghi().join(u'\n').toStdString();
    }
}

TEST_P(TestAccounts, SalvaLeggiECancella) {
    // Asked before a save has taken place. Nomi must give an empty list here, not its placeholder,
    // so a store without accounts has to read as empty rather than as a failure.
    EXPECT_EQ(GetNumeroAmministratori(), 0);
    EXPECT_EQ(Nomi(), QStringList());

    TAccountData Mario = Account(QStringLiteral(" Mario "), taAmministratore, QStringLiteral("Segreto1"));
    // No print right and an expiry date both contradict what an administrator gets, so the
    // different values read back below must come from the store's own rules.
    Mario.DirittiDiStampa = 0;
    Mario.DataScadenzaAccount = QStringLiteral("31/12/2025");
    Mario.Descrizione = QStringLiteral("Titolare");
    ASSERT_TRUE(SalvaAccount(Mario));
    // One record takes several reads in turn, so GetAccount has to overwrite old values: the date
    // 30/05/2025 left by the first read must be gone once the account no longer has one.
    TAccountData Letto;
    ASSERT_TRUE(GetAccount(QStringLiteral("MARIO"), Letto));
    EXPECT_EQ(Letto.NomeAccount, QStringLiteral("Mario"));
    EXPECT_EQ(Letto.Tipo, taAmministratore);
    // An administrator may always print and never expires.
    EXPECT_EQ(Letto.DirittiDiStampa, 1);
    EXPECT_EQ(Letto.DataScadenzaAccount, QString());
    EXPECT_EQ(Letto.DataScadenzaPassword, QStringLiteral("30/05/2025"));
    EXPECT_EQ(Letto.Descrizione, QStringLiteral("Titolare"));
    // The read leaves the password empty although one is stored. A record read and saved again
    // thus keeps its password, since an empty one on an existing account means no change.
    EXPECT_EQ(Letto.Password, QString());
    EXPECT_EQ(GetNumeroAmministratori(), 1);
    EXPECT_EQ(GetTipoAccount(QStringLiteral("mario")), taAmministratore);
    // Passwords compare without regard to case.
    EXPECT_TRUE(VerificaPasswordAccount(QStringLiteral("mario"), QStringLiteral("segreto1")));
    EXPECT_FALSE(VerificaPasswordAccount(QStringLiteral("mario"), QStringLiteral("segreto2")));

    // A change without a new password keeps the old one; a password that never expires has no date.
    Mario.Password.clear();
    Mario.Descrizione = QStringLiteral("Socio");
    Mario.DisabilitaScadenzaPassword = 1;
    ASSERT_TRUE(SalvaAccount(Mario));
    ASSERT_TRUE(GetAccount(QStringLiteral("Mario"), Letto));
    EXPECT_EQ(Letto.Descrizione, QStringLiteral("Socio"));
    EXPECT_EQ(Letto.DisabilitaScadenzaPassword, 1);
    EXPECT_EQ(Letto.DataScadenzaPassword, QString());
    EXPECT_TRUE(VerificaPasswordAccount(QStringLiteral("Mario"), QStringLiteral("SEGRETO1")));

    TAccountData Luigi = Account(QStringLiteral("Luigi"), taUtenteStandard, QStringLiteral("Luigi123"));
    Luigi.DataScadenzaAccount = QStringLiteral("31/12/2025");
    ASSERT_TRUE(SalvaAccount(Luigi));
    ASSERT_TRUE(GetAccount(QStringLiteral("Luigi"), Letto));
    EXPECT_EQ(Letto.DirittiDiStampa, 0);
    EXPECT_EQ(Letto.DataScadenzaAccount, QStringLiteral("31/12/2025"));
    EXPECT_EQ(GetNumeroAmministratori(), 1);
    EXPECT_EQ(Nomi(), (QStringList{"Luigi", "Mario"}));
    QList<TAccountData> Elenco;
    ASSERT_TRUE(GetElencoAccounts(Elenco));
    EXPECT_EQ(Elenco.size(), 2);

    EXPECT_TRUE(CancellaAccount(QStringLiteral("LUIGI")));
    EXPECT_FALSE(EsisteAccount(QStringLiteral("Luigi")));
    EXPECT_EQ(GetTipoAccount(QStringLiteral("Luigi")), -1);
    EXPECT_EQ(Nomi(), QStringList{"Mario"});
}

TEST_P(TestAccounts, NessunaPasswordSiPuoRileggere) {
    // Two accounts share one password, which is what gives the comparison of their digests below
    // its meaning.
    for (const char* Nome : {"Mario", "Luigi"})
        ASSERT_TRUE(SalvaAccount(Account(QLatin1String(Nome), taAmministratore, QStringLiteral("Segreto1"))));
    const QString Tutto = RigheTabella(Tabella, QStringLiteral("key1"), true).join(u'\n');
    const QString Cifrata = CriptaStringa(QStringLiteral("SEGRETO1"));
    // The forms looked for are the plain text, the scrambled text, its hexadecimal digits and the
    // plain text in base64. Ignoring case covers segreto1 and hexadecimal digits in either case.
    for (const QString& Forma :
         {QStringLiteral("SEGRETO1"), Cifrata, QString::fromLatin1(StrToHex(Cifrata.toLatin1())),
          QString::fromLatin1(QByteArrayLiteral("SEGRETO1").toBase64())})
        EXPECT_FALSE(Tutto.contains(Forma, Qt::CaseInsensitive)) << Forma.toStdString();
    const QString DigestMario =
        SQLGetValoreCampo(Tabella, QStringLiteral("key1"), QStringLiteral("Mario"), QStringLiteral("psw"), {})
            .toString();
    const QString DigestLuigi =
        SQLGetValoreCampo(Tabella, QStringLiteral("key1"), QStringLiteral("Luigi"), QStringLiteral("psw"), {})
            .toString();
    EXPECT_TRUE(DigestMario.startsWith(QStringLiteral("pbkdf2-sha256$600000$"))) << DigestMario.toStdString();
    // Each account has its salt: the same password gives different digests.
    EXPECT_NE(DigestMario, DigestLuigi);
}

TEST_P(TestAccounts, ScadenzaDegliUtentiStandard) {
    // Today is 1 March 2025.
    Riga(QStringLiteral("Oggi"), taUtenteStandard, QStringLiteral("01/03/2025"));
    Riga(QStringLiteral("Ieri"), taUtenteStandard, QStringLiteral("28/02/2025"));
    Riga(QStringLiteral("Domani"), taUtenteStandard, QStringLiteral("02/03/2025"));
    Riga(QStringLiteral("Senza"), taUtenteStandard);
    Riga(QStringLiteral("Capo"), taAmministratore, QStringLiteral("01/01/2020"));
    // An account expires on its date, not the day after: with today at 01/03/2025 the date 01/03
    // is expired and 02/03 is not. No date means no expiry, an administrator is exempt even with a
    // date in 2020, and an unknown name is not expired; the login reports it as not found.
    const struct {
        const char* Nome;
        bool Scaduto;
    } Casi[] = {{"oggi", true},   {"Ieri", true},  {"Domani", false},
                {"Senza", false}, {"Capo", false}, {"Nessuno", false}};
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        EXPECT_EQ(IsAccountScaduto(QLatin1String(c.Nome)), c.Scaduto);
    }
    // A date that cannot be read is no way in (SQLite keeps what it is given).
    if (!IsPostgreSQL()) {
        // PostgreSQL is left out because its date column refuses such text. Domani was not expired
        // in the cases above, so the change comes from the unreadable date alone.
        ASSERT_TRUE(EseguiSQL(
            QStringLiteral("update tbl_accounts set scadenzaaccount = \"mai\" where key1 = \"Domani\"")));
        EXPECT_TRUE(IsAccountScaduto(QStringLiteral("Domani")));
    }
    // Expiry is told before the password is looked at.
    EXPECT_EQ(VerificaLoginAccount(QStringLiteral("Oggi"), QStringLiteral("Segreto1")).Messaggio,
              QStringLiteral("Account scaduto"));
}

TEST_P(TestAccounts, LoginNellOrdineDeiControlli) {
    Riga(QStringLiteral("Mario"), taAmministratore);
    // The first two rows pair a good password with a bad name, so the refusal must come from the
    // name. SuPassword tells that the refusal concerns the password. Blanks alone count as no
    // name, and the last row differs from the stored account in case alone.
    const struct {
        const char* Nome;
        const char* Password;
        const char* Messaggio;
        bool SuPassword;
    } Casi[] = {
        {"  ", "Segreto1", "Nome account non assegnato", false},
        {"Nessuno", "Segreto1", "Nome account non trovato", false},
        {"Mario", "Sbagliata", "Password non valida", true},
        {"mario", "SEGRETO1", "", false},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Nome);
        const TEsitoLoginAccount e = VerificaLoginAccount(QLatin1String(c.Nome), QLatin1String(c.Password));
        EXPECT_EQ(e.Messaggio, QLatin1String(c.Messaggio));
        EXPECT_EQ(e.SuPassword, c.SuPassword);
    }
}

TEST_P(TestAccounts, DatiNonValidiNonSiSalvano) {
    // Starts from an account that would be accepted and changes one field, so that field is the
    // sole reason for the refusal. A new rule on accounts must keep this base valid, or the cases
    // would pass for the wrong reason.
    const auto Con = [](auto Modifica) {
        TAccountData a = Account(QStringLiteral("Mario"), taUtenteStandard, QStringLiteral("Segreto1"));
        Modifica(a);
        return a;
    };
    // Some values sit one step past a limit: 21 characters for a name column of 20, and 31 for a
    // description of 30. 31/02/2025 has the right shape but is no day of the calendar. An empty
    // password is refused here because the account does not exist yet.
    const struct {
        const char* Caso;
        TAccountData Dati;
    } Casi[] = {
        {"nome vuoto", Con([](TAccountData& a) { a.NomeAccount = QStringLiteral("  "); })},
        {"nome troppo lungo", Con([](TAccountData& a) { a.NomeAccount = QString(21, u'x'); })},
        {"tipo sconosciuto", Con([](TAccountData& a) { a.Tipo = 2; })},
        {"password corta", Con([](TAccountData& a) { a.Password = QStringLiteral("Abc12"); })},
        {"password lunga", Con([](TAccountData& a) { a.Password = QString(17, u'a'); })},
        {"nuovo senza password", Con([](TAccountData& a) { a.Password.clear(); })},
        {"scadenza account non data",
         Con([](TAccountData& a) { a.DataScadenzaAccount = QStringLiteral("31/02/2025"); })},
        {"scadenza password non data",
         Con([](TAccountData& a) { a.DataScadenzaPassword = QStringLiteral("99/99"); })},
        {"descrizione lunga", Con([](TAccountData& a) { a.Descrizione = QString(31, u'd'); })},
    };
    for (const auto& c : Casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(SalvaAccount(c.Dati));
        EXPECT_FALSE(RisponditoreTest().Dialoghi().empty()) << "the refusal is reported";
        // Nothing written: the table holds no row, or was not even made.
        EXPECT_TRUE(!UniDB->EsisteTabella(Tabella, false) || GetNumeroRecords(Tabella) == 0);
    }
}

TEST_P(TestAccounts, RinominaSoloVersoUnNomeLibero) {
    Riga(QStringLiteral("Mario"), taAmministratore);
    Riga(QStringLiteral("Luigi"), taUtenteStandard);
    EXPECT_TRUE(RinominaAccount(QStringLiteral("mario"), QStringLiteral(" Giuseppe ")));
    EXPECT_EQ(Nomi(), (QStringList{"Giuseppe", "Luigi"}));
    // The password goes with the account, so its digest cannot depend on the name.
    EXPECT_TRUE(VerificaPasswordAccount(QStringLiteral("Giuseppe"), QStringLiteral("Segreto1")));
    for (const QString& Nuovo : {QStringLiteral("LUIGI"), QString(), QString(21, u'x')})
        EXPECT_FALSE(RinominaAccount(QStringLiteral("Giuseppe"), Nuovo)) << Nuovo.toStdString();
    EXPECT_FALSE(RinominaAccount(QStringLiteral("Nessuno"), QStringLiteral("Carlo")));
    // The same account in another case.
    EXPECT_TRUE(RinominaAccount(QStringLiteral("Luigi"), QStringLiteral("LUIGI")));
    // The new name was already taken, but by the very account being renamed, and that must not
    // count as a clash.
    EXPECT_EQ(Nomi(), (QStringList{"Giuseppe", "LUIGI"}));
}

TEST_P(TestAccounts, UnNomeOstileNonTrovaNessunAccount) {
    Riga(QStringLiteral("Mario"), taAmministratore);
    // Luigi has expired on purpose: a name condition that matched every row would reach him, and
    // IsAccountScaduto would then answer true instead of false.
    Riga(QStringLiteral("Luigi"), taUtenteStandard, QStringLiteral("01/01/2020"));
    // Quote marks, the LIKE wildcard and a statement separator must be compared as plain
    // characters of a name.
    for (const QString& Ostile :
         {QStringLiteral("x\" or \"1\"=\"1"), QStringLiteral("x' or '1'='1"), QStringLiteral("%"),
          QStringLiteral("Mario\"; delete from tbl_accounts; --")}) {
        SCOPED_TRACE(Ostile.toStdString());
        EXPECT_FALSE(EsisteAccount(Ostile));
        EXPECT_EQ(GetTipoAccount(Ostile), -1);
        EXPECT_FALSE(IsAccountScaduto(Ostile));
        EXPECT_EQ(VerificaLoginAccount(Ostile, QStringLiteral("Segreto1")).Messaggio,
                  QStringLiteral("Nome account non trovato"));
        EXPECT_FALSE(RinominaAccount(Ostile, QStringLiteral("Carlo")));
        CancellaAccount(Ostile);
        EXPECT_EQ(Nomi(), (QStringList{"Luigi", "Mario"}));
    }
    // Such a name is only a name.
    const QString Nome = QStringLiteral("x\" or \"1\"=\"1");
    ASSERT_TRUE(SalvaAccount(Account(Nome, taUtenteStandard, QStringLiteral("Segreto1"))));
    EXPECT_TRUE(EsisteAccount(Nome));
    EXPECT_EQ(GetTipoAccount(Nome), taUtenteStandard);
    EXPECT_EQ(GetNumeroAmministratori(), 1);
    EXPECT_TRUE(CancellaAccount(Nome));
    EXPECT_EQ(Nomi(), (QStringList{"Luigi", "Mario"}));
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestAccounts);

TEST(DigestPassword, SoloUnaFormaIntegraConfermaLaPassword) {
    const QString d = FixtureAccounts::DigestProva();
    // The four parts are scheme, rounds, salt and digest. Their count is asserted before Con and
    // mid index into them.
    const QStringList Parti = d.split(u'$');
    ASSERT_EQ(Parti.size(), 4);
    EXPECT_TRUE(VerificaDigestPassword(QStringLiteral("segreto1"), d));
    EXPECT_FALSE(VerificaDigestPassword(QStringLiteral("segreto2"), d));
    const auto Con = [&](int Indice, const QString& Valore) {
        QStringList p = Parti;
        p[Indice] = Valore;
        return p.join(u'$');
    };
    // The right password is offered each time, so the form is what must cause the refusal.
    // 99999999999 does not fit a 32-bit integer, 1 is a valid count but gives a different digest,
    // and AAAA is good base64 for three bytes, far short of 32.
    for (const QString& Forma :
         {QString(), QStringLiteral("SEGRETO1"), Parti.mid(0, 3).join(u'$'), Con(0, QStringLiteral("md5")),
          Con(1, QStringLiteral("0")), Con(1, QStringLiteral("x")), Con(1, QStringLiteral("99999999999")),
          Con(1, QStringLiteral("1")), Con(2, QString()), Con(2, QStringLiteral("!!")),
          Con(3, QStringLiteral("AAAA")), Con(3, QStringLiteral("!!"))})
        EXPECT_FALSE(VerificaDigestPassword(QStringLiteral("Segreto1"), Forma)) << Forma.toStdString();
}

// The forms already stored were derived by Qt's PBKDF2: each must still confirm its password (in
// upper case, as UTF-8) and no other, at any count of rounds.
TEST(DigestPassword, LeFormeGiaSalvateConfermanoLaPassword) {
    const QByteArray Sale("sale-di-prova-16");
    // Builds the stored text by hand with Qt. The password is used as given, so callers pass it
    // already in upper case.
    const auto Forma = [&](const QString& Password, int Iterazioni) {
        const QByteArray Digest =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Password.toUtf8(), Sale, Iterazioni, 32);
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
            .arg(Iterazioni)
            .arg(QString::fromLatin1(Sale.toBase64()), QString::fromLatin1(Digest.toBase64()));
    };
    // A single round is accepted here and refused in the test above: here the digest was really
    // derived with it, there the count alone was altered.
    for (const int Iterazioni : {1, 1000, 600000}) {
        const QString d = Forma(QStringLiteral("SEGRETO1"), Iterazioni);
        EXPECT_TRUE(VerificaDigestPassword(QStringLiteral("segreto1"), d)) << Iterazioni;
        EXPECT_FALSE(VerificaDigestPassword(QStringLiteral("segreto2"), d)) << Iterazioni;
    }
    // Upper case has to reach accented letters too: perché1 becomes PERCHÉ1, whose É is two bytes
    // in UTF-8. Without the accent it is another password.
    EXPECT_TRUE(VerificaDigestPassword(QStringLiteral("perché1"), Forma(QStringLiteral("PERCHÉ1"), 1000)));
    EXPECT_FALSE(VerificaDigestPassword(QStringLiteral("perche1"), Forma(QStringLiteral("PERCHÉ1"), 1000)));
}

} // namespace
