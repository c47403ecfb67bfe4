// Dialogs read their titles whole: once shown, a dialog is as wide as its title needs beside the
// frame's icon and buttons, within the screen, whether it sizes itself (a message box fixes its
// size as it shows) or not; a dialog already wider keeps its width.

#include "framework/LibGlobals.h"
#include "framework/LibDesktop.h"
#include "framework/LibSchermo.h"
#include "platform/Risponditore.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

void Mostra(QWidget& Finestra) {
    Finestra.show();
    QCoreApplication::processEvents();
}

TEST(TitoliInteri, OgniDialogoLargoQuantoIlSuoTitolo) {
    InstallaTitoliInteri();
    InstallaTitoliInteri();
    const QString titolo = QStringLiteral("Utente di \"Desktop Telematico\" - scelta della cartella degli archivi");

    QDialog semplice;
    semplice.setWindowTitle(titolo);
    semplice.resize(120, 80);
    Mostra(semplice);
    EXPECT_EQ(TitoloNonLeggibile(semplice), QStringList());

    QMessageBox messaggio(QMessageBox::Information, titolo, QStringLiteral("Fatto."));
    Mostra(messaggio);
    EXPECT_EQ(TitoloNonLeggibile(messaggio), QStringList());

    TInputMessaggioForm domanda;
    domanda.setWindowTitle(titolo);
    domanda.LabelIstruzione->setText(QStringLiteral("Scegliere:"));
    Mostra(domanda);
    EXPECT_EQ(TitoloNonLeggibile(domanda), QStringList());

    // A title longer than any screen: the dialog as wide as the screen, and on it.
    QDialog lungo;
    lungo.setWindowTitle(titolo.repeated(8));
    Mostra(lungo);
    const QRect schermo = lungo.screen()->availableGeometry();
    EXPECT_TRUE(schermo.contains(lungo.frameGeometry()));
    EXPECT_EQ(lungo.frameGeometry().width(), schermo.width());

    QDialog largo;
    largo.setWindowTitle(QStringLiteral("Breve"));
    largo.resize(700, 300);
    Mostra(largo);
    EXPECT_EQ(largo.width(), 700);
}

// A message reads its title whole as it shows and after any later layout of its window: the task
// dialog from its own size, the message box also with its details open.
TEST(TitoliInteri, MessaggiLarghiQuantoIlLoroTitolo) {
    InstallaTitoliInteri();
    TRichiestaDialogo breve;
    breve.Titolo = QStringLiteral("Persone Fisiche - 2025");
    breve.Intestazione = QStringLiteral("Informazione");
    breve.Testo = QStringLiteral("Fatto.");
    breve.PulsanteOk = true;
    TRichiestaDialogo conDettagli = breve;
    conDettagli.Dettagli = QStringLiteral("Tipo eccezione: EUniError");
    TRichiestaDialogo semplice = conDettagli;
    semplice.TaskDialog = false;
    for (const TRichiestaDialogo& r : {breve, conDettagli, semplice})
        EXPECT_EQ(TitoliMessaggiNonLeggibili({r}), QStringList()) << r.TaskDialog << " " << r.Dettagli.toStdString();

    const std::unique_ptr<QMessageBox> box = CreaMessageBox(semplice);
    Mostra(*box);
    // The details' toggle, the one button of its role: the box sizes itself again as they open.
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::ActionRole)
            b->click();
    ASSERT_TRUE(box->findChild<QTextEdit*>() && box->findChild<QTextEdit*>()->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(TitoloNonLeggibile(*box), QStringList());
}

} // namespace
