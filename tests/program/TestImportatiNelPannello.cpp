// A taxpayer brought in by an import, in the running program with every subsystem: the taxpayer
// panel names it as it names one typed through the windows, and the status bar shows its whole
// code and its name.

#include "imports/KRipresaAscii.h"
#include "platform/Cp1252.h"
#include "shell/LibMainForm.h"
#include "tests/support/ProgrammaCompletoTest.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

namespace {

const QString Verdi = QStringLiteral("VRDGPP80A01F205X");

// The lines as an exchange file holds them.
QByteArray Ascii(const QStringList& Righe) {
    return CodificaCp1252(Righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The panels of the main window's status bar, in order.
QList<QLabel*> Pannelli() {
    const auto* barra = MainForm->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    return barra ? barra->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : QList<QLabel*>();
}

// Whether the status bar's panel shows its whole text: as wide as the text needs.
bool PannelloIntero(const QLabel* Pannello) {
    return Pannello->minimumWidth() >= Pannello->fontMetrics().horizontalAdvance(Pannello->text());
}

} // namespace

class TestImportatiNelPannello : public ProgrammaCompletoTest {};

// VERDI GIUSEPPE's return and card from the exchange file's window, then his code typed in the
// taxpayer box: his name under the box, "Codice fiscale: " and the whole code in the status bar,
// his name beside it.
TEST_P(TestImportatiNelPannello, IlDichiaranteImportatoENominatoComeUnoDigitato) {
    NelProgramma([] {
        const TCartellaTest cartella;
        const QString file = cartella.Percorso(Verdi + QStringLiteral(".ZOV"));
        ScriviFileTest(file, Ascii({"[3]", "key1=" + Verdi, "cognome=VERDI", "nome=GIUSEPPE"}));
        ScriviFileTest(cartella.Percorso(Verdi + QStringLiteral(".aun")),
                       Ascii({"[0]", "key1=" + Verdi, "cogn_rag_s=VERDI", "nome=GIUSEPPE"}));
        TRipresaAscii ripresa;
        ASSERT_TRUE(ripresa.Importa(file)) << TestiDialoghi().join(u'\n').toStdString();

        MainForm->EditDich->setEditText(Verdi);
        ASSERT_TRUE(MainForm->ConvalidaDichiarante(false, true));
        EXPECT_EQ(MainForm->LabelSottoDich->text(), QStringLiteral("VERDI GIUSEPPE"));
        const QList<QLabel*> pannelli = Pannelli();
        ASSERT_GE(pannelli.size(), 2);
        EXPECT_EQ(pannelli[0]->text(), QStringLiteral("Codice fiscale: ") + Verdi);
        EXPECT_TRUE(PannelloIntero(pannelli[0])) << pannelli[0]->minimumWidth();
        EXPECT_EQ(pannelli[1]->text(), QStringLiteral("VERDI GIUSEPPE"));
        EXPECT_TRUE(PannelloIntero(pannelli[1])) << pannelli[1]->minimumWidth();
    });
}

INSTANTIATE_TEST_SUITE_P(Motori, TestImportatiNelPannello, testing::Values(mdSQLite, mdPostgreSQL), NomeMotoreTest);
