// "Cerca testo" on both engines: each search mode, quotes searched as they are, columns of every
// type read as text, the empty text, and the window's memo, status and messages.

#include "database/amministrazione/LibCercaTestoForm.h"
#include "database/sessione/LibDBValori.h"
#include "tests/support/DatabaseTest.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class TestCercaTesto : public DatabaseTest {
protected:
    void Prepara() override {
        TListaCampiDef Campi;
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("key1"), tcText, 20);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("nome"), tcText, 40);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("intero"), tcInteger, 0);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("data"), tcDate, 0);
        TUniDB::AggiungiCampoListaCampi(Campi, QStringLiteral("note"), tcMemo, 0);
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("persone"), Campi));
        ASSERT_TRUE(UniDB->CreaTabella(QStringLiteral("vuota"), Campi));
        for (const QString& Riga :
             {QStringLiteral("\"A1\", \"Abcxyz\", 12345, \"2024/03/01\", null"),
              QStringLiteral("\"A2\", \"D'Angelo\", null, null, \"disse \"\"ciao\"\" e uscì\""),
              QStringLiteral("\"A3\", \"Xyzabc\", null, null, \"MARIO rossi\""),
              QStringLiteral("null, null, null, null, null")})
            ASSERT_TRUE(
                EseguiSQL(QStringLiteral("insert into persone (key1, nome, intero, data, note) values (") +
                          Riga + u')'));
    }
};

TEST_P(TestCercaTesto, OgniModoConfrontaDoveDeve) {
    const struct {
        const char* Testo;
        TModoCercaTesto Modo;
        int Righe;
    } Casi[] = {
        {"abc", ctIniziaPer, 1},  // "Abcxyz" begins with it; "Xyzabc" only ends with it
        {"abc", ctFiniscePer, 1}, // "Xyzabc"
        {"abc", ctContiene, 2},      {"XYZ", ctIniziaPer, 1}, // without regard to case
        {"rossi", ctFiniscePer, 1},  {"mario", ctIniziaPer, 1},
        {"a", ctIniziaPer, 3},                                    // key1 of three rows
        {"nessuno", ctContiene, 0},  {"D'A", ctIniziaPer, 1},     // an apostrophe is searched as it stands
        {"'", ctContiene, 1},        {"\"ciao\"", ctContiene, 1}, // and so are double quotes
        {"\"", ctContiene, 1},       {"uscì", ctFiniscePer, 1},
        {"234", ctContiene, 1},      // an integer read as text
        {"2024-03", ctIniziaPer, 1}, // a date read as text
        {"", ctContiene, 3},         // every row with any value; the empty row has none
    };
    for (const auto& c : Casi)
        EXPECT_EQ(EsisteTesto(QStringLiteral("persone"), QString::fromUtf8(c.Testo), c.Modo), c.Righe)
            << c.Testo << " modo " << int(c.Modo);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST_P(TestCercaTesto, TabellaVuotaOIlleggibileDaZero) {
    EXPECT_EQ(EsisteTesto(QStringLiteral("vuota"), {}, ctContiene), 0);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    // A missing table or a name that is no table's is reported, never searched.
    EXPECT_EQ(EsisteTesto(QStringLiteral("mancante"), QStringLiteral("x"), ctContiene), 0);
    EXPECT_EQ(EsisteTesto(QStringLiteral("persone where 1=1 --"), QStringLiteral("x"), ctContiene), 0);
    EXPECT_TRUE(DialogoMostrato(QStringLiteral("EsisteTesto")));
    EXPECT_EQ(RigheTabella(QStringLiteral("persone"), QStringLiteral("key1")).size(), 4);
}

TEST_P(TestCercaTesto, LaFinestraElencaLeTabelleCheHannoIlTesto) {
    TCercaTestoForm Form;
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Cerca testo"));
    EXPECT_TRUE(Form.RadioGroupLike->button(ctContiene)->isChecked());
    Form.EditTesto->setText(QStringLiteral("d'angelo"));
    Form.ButtonCerca->click();
    EXPECT_EQ(Form.MemoResult->toPlainText(),
              QStringLiteral("Verifica esistenza testo: d'angelo\nTabella: persone (1)"));
    EXPECT_EQ(TestiDialoghi(),
              QStringList{QStringLiteral("Testo: <d'angelo> presente in una o più tabella")});
    EXPECT_EQ(Form.TestoStato(0), QString());

    Form.RadioGroupLike->button(ctIniziaPer)->setChecked(true);
    Form.EditTesto->setText(QStringLiteral("angelo"));
    Form.ButtonCerca->click();
    // Each search after the first is set apart by an empty line.
    EXPECT_TRUE(Form.MemoResult->toPlainText().endsWith(
        QStringLiteral("(1)\n\nVerifica esistenza testo: angelo\nTesto: <angelo> non trovato")));
    EXPECT_EQ(TestiDialoghi().back(), QStringLiteral("Testo: non trovato"));

    Form.ButtonPulisci->click();
    EXPECT_TRUE(Form.MemoResult->toPlainText().isEmpty());
}

TEST_P(TestCercaTesto, ApriCercaTestoFormMostraLaFinestra) {
    bool Mostrata = false;
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        Mostrata = dynamic_cast<TCercaTestoForm*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    ApriCercaTestoForm();
    EXPECT_TRUE(Mostrata);
}

} // namespace

ZOV_SU_ENTRAMBI_I_MOTORI(TestCercaTesto);
