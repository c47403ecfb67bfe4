// Dialogs read their titles whole: once shown, a dialog is as wide as its title needs beside the
// frame's icon and buttons, within the screen, whether it sizes itself (a message box fixes its
// size as it shows) or not; a dialog already wider keeps its width.

#include "framework/LibGlobals.h"
#include "framework/LibDesktop.h"
#include "framework/LibSchermo.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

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

} // namespace
