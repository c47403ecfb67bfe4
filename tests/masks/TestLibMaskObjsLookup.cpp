// Coded fields on both engines: descriptions from the general tables and the central registry,
// the lookup grids, the type-ahead and check tables.

#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "masks/LibBldMaskForm.h"
#include "masks/LibMaskForm.h"
#include "shell/LibServiziEsterni.h"
#include "tests/support/MaschereTest.h"

#include <gtest/gtest.h>

namespace {

// Fixture for coded fields on one mask, built from resource 10 over the tables of
// CreaTabelleCodici. Tests address a field by its input type through Campo, then read the
// looked-up text from the label beside it with Descrizione. Letture counts queries, and
// RisponditoreTest records the dialogs, so a test can check both what a field shows and what it
// stays silent about.
class TestCampiCodificati : public TMaschereTest {
protected:
    // The tables come before the mask that looks codes up in them. Azzera comes last, so a dialog
    // raised while building cannot reach the tests that expect none.
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TMaschereTest::Prepara());
        CreaTabelleCodici();
        // PrgConf outlives the test, which is why Riordina clears this name again before the base
        // tears down.
        PrgConf.LookupAU.NomeTabella = GetNomeTabellaDaIdRes(0);
        BuildMaskForm(&Form, 10);
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        PrgConf.LookupAU.NomeTabella.clear();
        TMaschereTest::Riordina();
    }
    // The field of the test mask with that input type.
    TMaskObj& Campo(int TipoInput) { return *Form.TrovaMaskObj(1000 + TipoInput); }
    QString Descrizione(int TipoInput) { return Campo(TipoInput).LabelInput()->Caption; }
    // Counts statements, not mentions: one that names the table twice still adds 1. Case is
    // ignored.
    static int Letture(const TRegistroSQL& Registro, const QString& Tabella) {
        int n = 0;
        for (const QString& t : Registro.Testi)
            n += t.contains(Tabella, Qt::CaseInsensitive);
        return n;
    }

    TMaskForm Form;
};

TEST_P(TestCampiCodificati, DescrizioniDalleTabelle) {
    Campo(102).SetAsString(QStringLiteral("01"));
    EXPECT_EQ(Descrizione(102), QStringLiteral("Piemonte"));
    Campo(100).SetAsString(QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_EQ(Descrizione(100), QStringLiteral("Rossi - Mario"));
    // Prefix, spaces and dashes are dropped before the lookup: "IT 012-345-678 97" is stored as
    // the eleven digits 01234567897.
    Campo(101).SetAsString(QStringLiteral("IT 012-345-678 97"));
    EXPECT_EQ(Campo(101).AsString(), QStringLiteral("01234567897"));
    EXPECT_EQ(Descrizione(101), QStringLiteral("Verdi - Luigi"));

    // The same code again runs no query; another code does.
    {
        // Recording starts after the lookup of "01", so the single read expected below belongs to
        // the two settings of "02".
        const TRegistroSQL registro;
        Campo(102).SetAsString(QStringLiteral("02"));
        Campo(102).SetAsString(QStringLiteral("02"));
        EXPECT_EQ(Letture(registro, QStringLiteral("tbgen_regioni")), 1);
    }
    EXPECT_EQ(Descrizione(102), QStringLiteral("Valle d'aosta"));
    Campo(102).SetAsString(QString());
    EXPECT_EQ(Descrizione(102), QString());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestCampiCodificati, CodiciAssentiEValoriOstili) {
    TMaskObj& regione = Campo(102);
    // Enter, text change and exit follow the path of a user's edit. The exit returns true even for
    // an unknown region: the user is warned by icon and dialog but not held in the field.
    regione.HandleOnEnter();
    regione.TestoCambiato(QStringLiteral("99"));
    EXPECT_TRUE(regione.HandleOnExit());
    EXPECT_EQ(Descrizione(102), QStringLiteral("???"));
    EXPECT_TRUE(regione.LabelInput()->IconaAvviso);
    ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
    EXPECT_EQ(RisponditoreTest().Dialoghi()[0].Testo, QStringLiteral("Valore non presente in tabella"));

    RisponditoreTest().Azzera();
    TMaskObj& tributo = Campo(107);
    tributo.HandleOnEnter();
    // Field 107 treats an unknown code differently from 102: the description stays blank and no
    // dialog appears.
    tributo.TestoCambiato(QStringLiteral("9999"));
    EXPECT_TRUE(tributo.HandleOnExit());
    EXPECT_EQ(Descrizione(107), QString());
    tributo.SetAsString(QStringLiteral("4001"));
    EXPECT_EQ(Descrizione(107), QStringLiteral("Irpef saldo"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();

    // A value is one literal, never SQL.
    QString d;
    EXPECT_FALSE(GetDescrInput(102, QStringLiteral("01\" or \"1\"=\"1"), QStringLiteral("???"), d));
    EXPECT_EQ(d, QStringLiteral("???"));
    EXPECT_FALSE(GetDescrInput(100, QStringLiteral("x' or '1'='1"), QStringLiteral("???"), d));
    Campo(100).SetAsString(QStringLiteral("01\" or \"1\"=\"1"));
    EXPECT_EQ(Descrizione(100), QStringLiteral("???"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestCampiCodificati, GrigliaDeiCodiciFiscaliCompleti) {
    QStringList chiavi;
    TGrigliaSelezione vista;
    // Stands in for the browse grid: it runs the query it is given, collects the keys and picks
    // the first. The order is appended to the SQL, so that text must not end in an order of its
    // own. Locals are captured by reference, so the handler is usable only while this test runs.
    ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione& g, QString& Scelta) {
        vista = g;
        TUniQuery* q = EseguiQuery(g.SQL + QStringLiteral(" order by key1"));
        for (q->First(); !q->Eof(); q->Next())
            chiavi << q->FieldByName(g.CampoChiave)->AsString();
        ChiudiQuery(q);
        Scelta = chiavi.value(0);
        return true;
    };
    TMaskObj& cf = Campo(121);
    cf.HandleOnEditButtonClick(0);
    // Sixteen characters, not bytes: the 15-letter code with an accented letter stays out.
    EXPECT_EQ(chiavi, QStringList({"RSSMRA80A01H501U", "VRDLGU75B02F205X"}));
    EXPECT_EQ(vista.CampoChiave, QStringLiteral("key1"));
    EXPECT_EQ(cf.AsString(), QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_EQ(Descrizione(121), QStringLiteral("Rossi - Mario"));

    // The handler is still installed and appends to this list. Without the clear, its first entry
    // would still be the tax code, and that would be chosen as the region.
    chiavi.clear();
    Campo(102).HandleOnEditButtonClick(0);
    EXPECT_EQ(vista.Caption, QStringLiteral("Regioni"));
    EXPECT_EQ(chiavi, QStringList({"01", "02"}));
    EXPECT_EQ(Descrizione(102), QStringLiteral("Piemonte"));
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestCampiCodificati, RicercaMentreSiDigita) {
    TMaskObj& cf = Campo(100);
    cf.HandleOnEnter();
    // The key is passed by reference and the handler changes it, turning 'r' into 'R'.
    QChar r(u'r');
    cf.HandleOnKeyPress(r);
    EXPECT_EQ(r, QChar(u'R'));
    EXPECT_EQ(cf.Completamenti, QStringList({"RSSMRA80A01H501U"}));
    EXPECT_EQ(Descrizione(100), QStringLiteral("Rossi - Mario"));
    // The test sets text and caret as they stand after the first key, so the next one makes "RX",
    // which begins no code in the table.
    cf.TestoCambiato(QStringLiteral("R"));
    cf.SelStart = 1;
    QChar x(u'X');
    cf.HandleOnKeyPress(x);
    EXPECT_TRUE(cf.Completamenti.isEmpty());
    EXPECT_EQ(Descrizione(100), QString());
    cf.TestoCambiato(QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_TRUE(cf.HandleOnExit());

    TMaskObj& piva = Campo(101);
    piva.HandleOnEnter();
    QChar zero(u'0');
    piva.HandleOnKeyPress(zero);
    EXPECT_EQ(piva.Completamenti, QStringList({"01234567897"}));
    // While typing, the label holds the surname alone; setting the whole number in
    // DescrizioniDalleTabelle gives "Verdi - Luigi".
    EXPECT_EQ(Descrizione(101), QStringLiteral("Verdi"));
    EXPECT_TRUE(piva.HandleOnExit());
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

TEST_P(TestCampiCodificati, TabellaDiControllo) {
    TMaskObj& testo = Campo(1);
    TUniQuery* q = EseguiQuery(QStringLiteral("select key1, regione from tbgen_regioni"));
    ASSERT_TRUE(testo.AssignTabellaDiControllo(q, QStringLiteral("key1")));
    // The query is closed before the first check, so the field must not need it open to refuse
    // "03" or accept "02".
    ChiudiQuery(q);
    testo.HandleOnEnter();
    testo.TestoCambiato(QStringLiteral("03"));
    // Unlike an unknown region, a value outside the check table makes the exit fail, and the field
    // returns to the empty text it had on entry.
    EXPECT_FALSE(testo.HandleOnExit());
    EXPECT_EQ(RisponditoreTest().Dialoghi().back().Testo,
              QStringLiteral("Valore non presente in tabella nel campo Stringa: \"03\".\r\n"
                             "Il campo torna al valore che aveva."));
    EXPECT_EQ(testo.AsString(), QString());
    testo.TestoCambiato(QStringLiteral("02"));
    EXPECT_TRUE(testo.HandleOnExit());

    QList<QStringList> righe;
    // This service receives the rows themselves, not SQL. The choice is read from the first
    // column, so the key must be the first field.
    ServiziEsterni().ViewDBGridFormDefWidth = [&](const TGrigliaSelezione& g, const QList<QStringList>& r,
                                                  QString& Scelta) {
        EXPECT_EQ(g.Campi.value(0), QStringLiteral("key1"));
        righe = r;
        Scelta = r.value(0).value(0);
        return true;
    };
    testo.ViewTabellaDiControllo();
    EXPECT_EQ(righe.size(), 2);
    EXPECT_EQ(testo.AsString(), QStringLiteral("01"));

    // A null query removes the check table: the "03" refused above now passes.
    EXPECT_TRUE(testo.AssignTabellaDiControllo(nullptr, {}));
    testo.TestoCambiato(QStringLiteral("03"));
    EXPECT_TRUE(testo.HandleOnExit());
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestCampiCodificati);

} // namespace
