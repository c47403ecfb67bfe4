// The version check against the shared version table, on both engines.

#include "shell/LibInfoPC.h"
#include "platform/Ambiente.h"
#include "tests/support/DatabaseTest.h"

namespace {

// Exercises the version check against a real version table created before each test. Program
// identity and clock are fixed, so the row that the check writes can be compared field by field.
// Tests seed rows with Registra, run the check, then read the outcome from Riga, the recorded
// dialogs and the count of update requests.
class TestLibInfoPC : public DatabaseTest {
protected:
    void Prepara() override {
        // PrgConf is shared by the whole program, so it is saved before the first change and put
        // back whole in Riordina.
        Salvato = PrgConf;
        PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
        PrgConf.AppInfo.Build = QStringLiteral("25.1.3.10");
        PrgConf.AppInfo.UserName = QStringLiteral("mario");
        PrgConf.AppInfo.NomeComputer = QStringLiteral("PC-UFFICIO");
        FissaAdesso(QDateTime(QDate(2025, 3, 7), QTime(9, 0)));
        // The version table as the system tables define it.
        ASSERT_TRUE(EseguiSQL(QStringLiteral(
            "create table tbl_app_version (key1 varchar(20) default \"\", anno varchar(10) default \"\", "
            "build varchar(30) default \"\", firstrun date, username varchar(30) default \"\", "
            "computer varchar(30) default \"\", reserved varchar(50) default \"\")")));
        // The hook captures this fixture, so Riordina must clear it before the object goes away.
        ControlloAggiornamentiProgramma = [this] { ++ControlliAggiornamento; };
    }
    void Riordina() override {
        ControlloAggiornamentiProgramma = nullptr;
        FissaAdesso(std::nullopt);
        PrgConf = Salvato;
    }
    // The values go into the SQL text as they are, so they must hold no double quote. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void Registra(const char* Sigla, const char* Anno, const char* Build, const char* Utente = "luisa") {
        ASSERT_TRUE(EseguiSQL(
            QStringLiteral("insert into tbl_app_version (key1, anno, build, firstrun, username, "
                           "computer) values (\"%1\", \"%2\", \"%3\", \"2025/02/01\", \"%4\", \"SERVER\")")
                .arg(QLatin1String(Sigla), QLatin1String(Anno), QLatin1String(Build),
                     QLatin1String(Utente))));
    }
    // build, firstrun (dd/mm/yyyy), user of the row of ZOV 2025; empty when there is none.
    QStringList Riga() {
        // The filter is on key1 alone. A test with ZOV rows for two years cannot use this helper,
        // since the count check below expects a single row.
        TUniQuery* q = EseguiQuery(QStringLiteral(
            "select build, firstrun, username, computer from tbl_app_version where key1 = \"ZOV\""));
        // EXPECT, because ASSERT cannot be used in a function that returns a value; the null case
        // is handled below.
        EXPECT_NE(q, nullptr);
        QStringList r;
        if (q && !q->IsEmpty()) {
            const QVariant data = q->FieldByName(QStringLiteral("firstrun"))->Value();
            // The date may arrive as text or as a date value. Text is cut to its first ten
            // characters, so 2025-03-07T00:00:00 is read as 2025-03-07.
            const QDate d = data.metaType().id() == QMetaType::QString
                                ? QDate::fromString(data.toString().left(10), Qt::ISODate)
                                : data.toDate();
            r << q->FieldByName(QStringLiteral("build"))->AsString()
              << d.toString(QStringLiteral("dd/MM/yyyy"))
              << q->FieldByName(QStringLiteral("username"))->AsString()
              << q->FieldByName(QStringLiteral("computer"))->AsString();
            EXPECT_EQ(q->RecordCount(), 1);
        }
        ChiudiQuery(q);
        return r;
    }
    TPrgConf Salvato;
    // GoogleTest builds a new fixture for each test, so the count starts from zero.
    int ControlliAggiornamento = 0;
};

TEST_P(TestLibInfoPC, PrimoAvvioEBuildPiuRecente) {
    // The table is still empty, so this first run has to insert the row. The dialog texts are
    // printed if the check refuses.
    ASSERT_TRUE(VerificaVersioneApplicazione()) << TestiDialoghi().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Riga(), (QStringList{"25.1.3.10", "07/03/2025", "mario", "PC-UFFICIO"}));

    // Same first three numbers: nothing rewritten, nothing shown.
    PrgConf.AppInfo.Build = QStringLiteral("25.1.3.99");
    PrgConf.AppInfo.UserName = QStringLiteral("altro");
    ASSERT_TRUE(VerificaVersioneApplicazione()) << TestiDialoghi().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Riga().value(0), QStringLiteral("25.1.3.10"));

    // A newer build (compared as numbers): the row follows.
    PrgConf.AppInfo.Build = QStringLiteral("25.1.10.0");
    FissaAdesso(QDateTime(QDate(2025, 4, 1), QTime(8, 0)));
    ASSERT_TRUE(VerificaVersioneApplicazione()) << TestiDialoghi().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Riga(), (QStringList{"25.1.10.0", "01/04/2025", "altro", "PC-UFFICIO"}));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    EXPECT_EQ(ControlliAggiornamento, 0);
}

TEST_P(TestLibInfoPC, BuildPiuVecchiaFermaLAvvio) {
    // The table holds 26 against the running 25, so the first number already differs and the short
    // message is expected.
    Registra("ZOV", "2025", "26.0.0.0");
    EXPECT_FALSE(VerificaVersioneApplicazione());
    ASSERT_EQ(TestiDialoghi().size(), 1);
    EXPECT_EQ(TestiDialoghi()[0],
              QStringLiteral(
                  "Attenzione: per un corretto funzionamento con le altre procedure già installate,\r\n"
                  "è necessario aggiornare l'applicazione corrente alla versione: 26.0.0.0 o superiore\r\n"
                  "\r\nVersione corrente: 25.1.3.10"));
    EXPECT_EQ(ControlliAggiornamento, 1);
    // A refused start must leave the newer build in the table.
    EXPECT_EQ(Riga().value(0), QStringLiteral("26.0.0.0"));

    // Clears the recorded dialogs but not the update count, which therefore reaches 2 at the end.
    RisponditoreTest().Azzera();
    // Now the first number is equal and the second decides: 2 beats 1, although the running
    // program's third number, 3, is above 1.
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update tbl_app_version set build = \"25.2.1.7\"")));
    EXPECT_FALSE(VerificaVersioneApplicazione());
    ASSERT_EQ(TestiDialoghi().size(), 1);
    const QStringList righe = TestiDialoghi()[0].split(QStringLiteral("\r\n"));
    // Must stop the test on failure, because the lines below index up to 10.
    ASSERT_EQ(righe.size(), 11);
    EXPECT_EQ(righe[4], QStringLiteral("Ultima versione installata: 25.2.1.7"));
    EXPECT_EQ(righe[6], QStringLiteral("Installata il: 01/02/2025"));
    EXPECT_EQ(righe[7], QStringLiteral("Nome utente: luisa"));
    EXPECT_EQ(righe[8], QStringLiteral("Nome computer: SERVER"));
    EXPECT_EQ(righe[10], QStringLiteral("Aggiornare l'applicazione alla versione: 25.2.1.7 o superiore"));
    EXPECT_EQ(ControlliAggiornamento, 2);
}

TEST_P(TestLibInfoPC, RigheDiAltriAnniEApplicazioni) {
    Registra("ZOV", "2024", "30.0.0.0"); // another year: not this program's row
    Registra("F24", "", "3.1.0.0");
    // Besides passing, this call registers the program's own 2025 row next to the 2024 one.
    ASSERT_TRUE(VerificaVersioneApplicazione()) << TestiDialoghi().join(QStringLiteral(" | ")).toStdString();
    TBuildWord v;
    GetVersioneApplicazione(1, v); // F24: the row with an empty year
    EXPECT_EQ(v, (TBuildWord{3, 1, 0, 0}));
    GetVersioneApplicazione(2, v);
    EXPECT_EQ(v, (TBuildWord{25, 1, 3, 10}));
    GetVersioneApplicazione(3, v); // no row
    EXPECT_EQ(v, TBuildWord{});
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    // Unlike a missing row, an unknown index is reported in a dialog.
    GetVersioneApplicazione(99, v);
    ASSERT_EQ(TestiDialoghi().size(), 1);
    EXPECT_EQ(TestiDialoghi()[0],
              QStringLiteral(
                  "Funzione: SetMinVersionApp\r\nIndex applicazione non trovata\r\nId applicazione: 99"));
    // One number out of range empties the whole version. 70000 exceeds 65535, and cutting it to 16
    // bits would have given 3.4464.0.0.
    ASSERT_TRUE(
        EseguiSQL(QStringLiteral("update tbl_app_version set build = \"3.70000.0.0\" where key1 = \"F24\"")));
    GetVersioneApplicazione(1, v);
    EXPECT_EQ(v, TBuildWord{});
}

TEST_P(TestLibInfoPC, CodiciISAEPostazione) {
    EXPECT_FALSE(EsisteCodiceISA({})); // no query: the table does not even exist
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table tbgen_2025_isa (key1 varchar(20))")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into tbgen_2025_isa (key1) values (\"AG01U\")")));
    // One match in the list is enough, and case is ignored.
    EXPECT_TRUE(EsisteCodiceISA({QStringLiteral("XX99"), QStringLiteral("ag01u")}));
    // The quotes must be taken as part of the code searched for, not as SQL.
    EXPECT_FALSE(EsisteCodiceISA({QStringLiteral("XX99"), QStringLiteral("\" or \"1\" = \"1")}));
    EXPECT_FALSE(AggiornaInfoPC());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestLibInfoPC);

} // namespace
