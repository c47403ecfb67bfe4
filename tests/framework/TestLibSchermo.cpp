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

// A message naming a file or a folder longer than any screen can show in one line (a name of 274
// characters, a deep path, as header or as text) stays on the screen: such a word is cut in its
// middle, its start and end kept; the words around it are as written.
TEST(MessaggiEntroLoSchermo, NomiLunghiTagliatiNelMezzo) {
    InstallaTitoliInteri();
    const QString Nome = QStringLiteral("inizio") + QString(262, u'x') + QStringLiteral("ZZ.tel");
    const QString Percorso = QStringLiteral("/dati/") + QStringLiteral("cartella-dello-studio/").repeated(30) + Nome;
    TRichiestaDialogo semplice;
    semplice.Titolo = QStringLiteral("Attenzione");
    semplice.Testo = QStringLiteral("Nome del file troppo lungo: ") + Nome + QStringLiteral("\r\nFile: ") + Percorso;
    semplice.PulsanteOk = true;
    TRichiestaDialogo task = semplice;
    task.TaskDialog = true;
    task.Intestazione = Percorso;
    for (const TRichiestaDialogo& r : {semplice, task}) {
        SCOPED_TRACE(r.TaskDialog ? "task dialog" : "message box");
        const std::unique_ptr<QMessageBox> box = CreaMessageBox(r);
        Mostra(*box);
        const QRect schermo = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().width(), schermo.width());
        const QString Mostrato = box->text() + box->informativeText();
        EXPECT_TRUE(Mostrato.contains(QStringLiteral("Nome del file troppo lungo: inizio"))) << Mostrato.toStdString();
        EXPECT_TRUE(Mostrato.contains(QStringLiteral("ZZ.tel"))) << Mostrato.toStdString();
        EXPECT_TRUE(Mostrato.contains(QChar(0x2026))) << Mostrato.toStdString();
        EXPECT_FALSE(Mostrato.contains(Nome));
    }
    // A message whose words all fit is shown as written.
    TRichiestaDialogo breve = semplice;
    breve.Testo = QStringLiteral("Il file 1012_0007_ZOV.tel è già presente nella cartella TELEMATICI!");
    EXPECT_EQ(CreaMessageBox(breve)->text(), breve.Testo);
}

} // namespace
