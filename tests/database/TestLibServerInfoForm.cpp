// The server information on both engines: every subject answers from the engine itself, and the
// window shows each as a table under its button.

#include "database/amministrazione/LibServerInfoForm.h"
#include "database/sessione/LibDBValori.h"
#include "platform/Ambiente.h"
#include "tests/support/DatabaseTest.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Needs a session but no model: the questions go to the server itself.
class TestServerInfo : public DatabaseTest {};

// Gives the column names in the order of the answer, so a comparison fails on a changed order as
// well as on a changed name.
QStringList NomiColonne(const TUniConnection::TRisultato& r) {
    QStringList Nomi;
    for (const TDefCampo& c : r.Colonne)
        Nomi << c.Nome;
    return Nomi;
}

TEST_P(TestServerInfo, OgniArgomentoRispondeDalMotore) {
    // The enumeration's last value serves as its count, so a subject added before it is tested
    // here without a change. The index is printed on failure to tell which one it was.
    for (int i = 0; i < isNumeroInfo; ++i) {
        const auto r = UniDB->GetInfoServer(TInfoServer(i));
        // An assertion, because the lines below read through the optional. The width check that
        // follows matters to the window, which fills a table with one cell for each column.
        ASSERT_TRUE(r.has_value()) << i;
        EXPECT_FALSE(r->Colonne.isEmpty()) << i;
        for (const auto& Riga : r->Righe)
            EXPECT_EQ(Riga.size(), r->Colonne.size()) << i;
        // A login without the right to see the server's own processes may see no service.
        if (i != isServizi) {
            EXPECT_FALSE(r->Righe.isEmpty()) << i;
        }
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());

    const auto Versione = UniDB->GetInfoServer(isVersione);
    EXPECT_EQ(NomiColonne(*Versione),
              (QStringList{QStringLiteral("Index"), QStringLiteral("Name"), QStringLiteral("Internal_Value"),
                           QStringLiteral("Character_Value")}));
    // The second row is expected to be the product version; its text in the last column must match
    // what the dialect reads on its own from the same connection.
    EXPECT_EQ(Versione->Righe[1][1].toString(), QStringLiteral("ProductVersion"));
    QSqlDatabase Db = UniDB->Connessione()->Db();
    EXPECT_EQ(Versione->Righe[1][3].toString(), UniDB->Dialetto()->VersioneServer(Db));

    // The name is compared without regard to case. Trovato stays false both when the database
    // isn't listed and when its size is 0.
    const auto Databases = UniDB->GetInfoServer(isDatabase);
    bool Trovato = false;
    for (const auto& Riga : Databases->Righe)
        if (Riga[0].toString().compare(NomeDatabase(), Qt::CaseInsensitive) == 0)
            Trovato = Riga[1].toDouble() > 0;
    EXPECT_TRUE(Trovato) << "the test database with its size";

    const auto Utenti = UniDB->GetInfoServer(isUtenti);
    EXPECT_EQ(NomiColonne(*Utenti), (QStringList{QStringLiteral("hostname"), QStringLiteral("program_name"),
                                                 QStringLiteral("hostprocess"), QStringLiteral("loginame")}));
}

TEST_P(TestServerInfo, DataOraMostraUnaColonnaDataoraserver) {
    TServerInfoForm Form;
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Informazioni SQL Server"));
    // The buttons are indexed by the same enumeration as the subjects, so the count is asserted
    // before one is picked.
    ASSERT_EQ(Form.Pulsanti.size(), int(isNumeroInfo));
    EXPECT_EQ(Form.Pulsanti[isDataOra]->text(), QStringLiteral("Data ora"));
    Form.Pulsanti[isDataOra]->click();
    ASSERT_EQ(Form.TreeListInfo->columnCount(), 1);
    EXPECT_EQ(Form.TreeListInfo->horizontalHeaderItem(0)->text(), QStringLiteral("dataoraserver"));
    ASSERT_EQ(Form.TreeListInfo->rowCount(), 1);
    // Text in another format gives an invalid date. The comparison with the local clock allows a
    // whole day, because time zones alone can set the two many hours apart.
    const QDateTime Letta =
        QDateTime::fromString(Form.TreeListInfo->item(0, 0)->text(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    EXPECT_TRUE(Letta.isValid()) << Form.TreeListInfo->item(0, 0)->text().toStdString();
    // The server's own clock, in the server's time zone.
    EXPECT_LT(qAbs(Letta.secsTo(Adesso())), 24 * 3600);
    EXPECT_EQ(Form.TestoStato(0), QStringLiteral("Totale elementi: 1"));
    EXPECT_EQ(Form.LabelHeader->text(), QStringLiteral(" Data ora"));

    // No answer (no session): the list stays as it was.
    TUniDB* Sessione = std::exchange(UniDB, nullptr);
    Form.Pulsanti[isSessioni]->click();
    // The session is put back before anything is asserted: a failed assertion leaves the test at
    // once and would otherwise leave UniDB null for the teardown and later tests.
    UniDB = Sessione;
    ASSERT_EQ(Form.TreeListInfo->columnCount(), 1);
    EXPECT_EQ(Form.TreeListInfo->horizontalHeaderItem(0)->text(), QStringLiteral("dataoraserver"));
    EXPECT_EQ(Form.TestoStato(0), QStringLiteral("Totale elementi: 1"));

    // Another button: it alone stays down, and the list is built again from its answer.
    Form.Pulsanti[isVersione]->click();
    // Checks the buttons left up as well as the one pressed: the earlier Data ora button must have
    // come up by itself.
    for (int i = 0; i < Form.Pulsanti.size(); ++i)
        EXPECT_EQ(Form.Pulsanti[i]->isChecked(), i == isVersione) << i;
    ASSERT_EQ(Form.TreeListInfo->columnCount(), 4);
    EXPECT_EQ(Form.TreeListInfo->horizontalHeaderItem(3)->text(), QStringLiteral("Character_Value"));
    EXPECT_EQ(Form.TreeListInfo->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(Form.LabelHeader->text(), QStringLiteral(" Versione"));
}

} // namespace

ZOV_SU_ENTRAMBI_I_MOTORI(TestServerInfo);
