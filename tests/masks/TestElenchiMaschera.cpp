// The drop-down list of a mask field, in its window: entries whose descriptions begin alike are
// told apart, a description is read whole in its tooltip, the columns' titles read whole.

#include "masks/LibMaskFormCampi.h"
#include "masks/LibMaskFormVista.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/MaschereTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class TestElenchiMaschera : public TFinestraMaschereTest {};

ZOV_SU_ENTRAMBI_I_MOTORI(TestElenchiMaschera);

// The list shown by the drop-down now open, null when none is.
const QTreeWidget* ElencoAperto() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("DropDownMaschera") && w->isVisible())
            return w->findChild<QTreeWidget*>();
    return nullptr;
}

TEST_P(TestElenchiMaschera, VociCheInizianoUgualiSiDistinguono) {
    const QString lunghe[] = {
        QStringLiteral(" se la dichiarazione è stata predisposta dal contribuente"),
        QStringLiteral(" se la dichiarazione è stata predisposta da chi effettua l'invio"),
        QStringLiteral(" se la dichiarazione è stata predisposta da chi effettua l'invio per conto di un altro "
                       "intermediario abilitato alla trasmissione telematica delle dichiarazioni fiscali, con "
                       "una descrizione più larga di qualunque schermo su cui il programma possa girare"),
    };
    const bool r = ApriFinestra(10, [&](TFinestraMaskForm& F) {
        ClearMaskItemsComboBox(1013);
        for (int i = 0; i < 3; ++i)
            AddMaskItemComboBox(1013, QString::number(i + 1), lunghe[i]);
        SetFocusMaskObj(1013);
        F.Sincronizza();
        auto* pulsante = Controllo(F, 1013)->findChild<QToolButton*>();
        ASSERT_NE(pulsante, nullptr);
        pulsante->click();
        QCoreApplication::processEvents();
        const QTreeWidget* lista = ElencoAperto();
        ASSERT_NE(lista, nullptr);
        ASSERT_EQ(lista->topLevelItemCount(), 3);
        EXPECT_EQ(VociNonDistinte(*lista), QStringList());
        EXPECT_EQ(TitoliTagliati(*lista), QStringList());
        // The list stays on the screen, and what it cannot show is in the entry's tooltip.
        const QRect schermo = lista->window()->screen()->availableGeometry();
        EXPECT_TRUE(schermo.contains(lista->window()->frameGeometry()));
        EXPECT_EQ(lista->topLevelItem(2)->toolTip(1), lunghe[2].trimmed());
        const_cast<QWidget*>(lista->window())->hide();
    });
    EXPECT_TRUE(r);
}

} // namespace
