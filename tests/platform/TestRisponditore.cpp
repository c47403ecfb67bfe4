/*
 * Tests the object that answers the program's dialogs, reached through Risponditore(). In most
 * tests a scripted answerer is in force: it takes queued results first, then defaults, and records
 * what it was asked. A collection can stand in front of it for the length of a scope, keeping
 * plain messages and passing the rest on. The Qt answerer is created apart and its real choosers
 * are driven by a timer. The last test covers the conversion of file filters.
 */
#include "platform/Risponditore.h"
#include "tests/support/TestSupport.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

TEST(Risponditore, ScriptedAnswersThenDefaults) {
    TRisponditoreScritto& r = RisponditoreTest();
    TRichiestaDialogo domanda;
    // A button's result is 100 plus its position, so "&Si" gives 100 and "&No", the default here,
    // gives 101.
    domanda.Pulsanti = {QStringLiteral("&Si"), QStringLiteral("&No")};
    domanda.PulsantePredefinito = 1;

    // A queued result serves one dialog only: the same question asked again gets its default
    // button.
    r.AccodaRisultato(100);
    EXPECT_EQ(Risponditore().Dialogo(domanda).Risultato, 100);
    EXPECT_EQ(Risponditore().Dialogo(domanda).Risultato, 101);
    TRichiestaDialogo messaggio;
    messaggio.PulsanteOk = true;
    EXPECT_EQ(Risponditore().Dialogo(messaggio).Risultato, 1);
    // Dialogs answered by default are recorded as well as scripted ones. The count is exact, so
    // the record must be empty when the test starts.
    EXPECT_EQ(r.Dialoghi().size(), 3u);
}

TEST(Risponditore, ModalWindowsNeverBlock) {
    QDialog finestra;
    finestra.setObjectName(QStringLiteral("TProvaForm"));
    EXPECT_EQ(Risponditore().EseguiFinestra(finestra), QDialog::Rejected);
    // The queued function receives the window, and what it returns becomes the result. With
    // nothing queued, as above, the window counts as rejected.
    RisponditoreTest().AccodaFinestra([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(Risponditore().EseguiFinestra(finestra), QDialog::Accepted);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), (QStringList{QStringLiteral("TProvaForm"), QStringLiteral("TProvaForm")}));
}

// The file and folder choosers of the running program read in Italian where Qt's own catalogue and
// file model do not: a folder is a "Cartella", a date is day/month/year whatever the system's
// language, the columns' titles are Italian and none is cut, however narrow the chooser.
TEST(Risponditore, SceltaFileInItaliano) {
    TCartellaTest Dir;
    QDir().mkpath(Dir.Percorso("archivio"));
    QFile documento(Dir.Percorso("lettera.pdf"));
    ASSERT_TRUE(documento.open(QIODevice::WriteOnly));
    // Set while the file is open, as setFileTime requires. The 7th of March shows a swapped day
    // and month, and 8:05 a missing leading zero.
    ASSERT_TRUE(documento.setFileTime(QDateTime(QDate(2025, 3, 7), QTime(8, 5)), QFileDevice::FileModificationTime));
    documento.close();
    // The variable hides the namespace of the same name, but Qt::Horizontal below still compiles,
    // because a name before :: is looked up only among namespaces, types and templates.
    const std::unique_ptr<TRisponditore> Qt = CreaRisponditoreQt();
    for (const bool Cartella : {false, true}) {
        SCOPED_TRACE(Cartella ? "folder chooser" : "file chooser");
        QStringList visti;
        // Scheduled before the chooser opens because the call that opens it blocks: the timer
        // fires inside the chooser's own event loop, inspects it and closes it.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Texts and titles are read through the proxy, since they are what the user sees; the
            // model beneath only supplies the rows.
            const QAbstractProxyModel* lista = d->proxyModel();
            ASSERT_NE(lista, nullptr);
            const auto* file = qobject_cast<const QFileSystemModel*>(lista->sourceModel());
            ASSERT_NE(file, nullptr);
            const QModelIndex radice = file->index(QDir::cleanPath(Dir.Percorso()));
            // The file system model fills in the background, so the rows must be waited for. The
            // folder chooser lists only "archivio", the file chooser "lettera.pdf" as well.
            EXPECT_TRUE(QTest::qWaitFor([&] { return file->rowCount(radice) == (Cartella ? 1 : 2); }));
            for (int r = 0; r < file->rowCount(radice); ++r) {
                QStringList colonne;
                for (int c = 0; c < 4; ++c)
                    colonne << lista->mapFromSource(file->index(r, c, radice)).data().toString();
                visti << colonne.join(u'|');
            }
            const auto* vista = d->findChild<QTreeView*>();
            ASSERT_NE(vista, nullptr);
            // Narrowed as a user may leave it: the list scrolls, no title is cut.
            d->resize(d->minimumSizeHint().width(), d->height());
            // Lets the new width reach the header before its sections are measured.
            QCoreApplication::processEvents();
            QStringList titoli;
            for (int c = 0; c < 4; ++c) {
                titoli << lista->headerData(c, Qt::Horizontal).toString();
                // The name column and hidden columns are not measured. For the others, a section
                // at least as wide as its size hint shows its whole title.
                if (c > 0 && !vista->header()->isSectionHidden(c)) {
                    EXPECT_GE(vista->header()->sectionSize(c), vista->header()->sectionSizeHint(c)) << c;
                }
            }
            EXPECT_EQ(titoli, (QStringList{"Nome", "Dimensione", "Tipo", "Data di modifica"}));
            // Ends the blocked call below, which then returns an empty string for a cancelled
            // choice.
            d->reject();
        });
        if (Cartella)
            EXPECT_EQ(Qt->SceltaCartella(QStringLiteral("Cartella"), Dir.Percorso()), QString());
        else
            EXPECT_EQ(Qt->SceltaFile({QStringLiteral("Documento"), Dir.Percorso(), {}, {}, false}), QString());
        // Sorting makes the checks independent of the order in which the model lists entries:
        // "archivio" comes before "lettera.pdf".
        visti.sort();
        // Fails if the timer's function stopped before reading a row, and keeps front() from being
        // called on an empty list.
        ASSERT_FALSE(visti.isEmpty());
        EXPECT_TRUE(visti.front().startsWith(QStringLiteral("archivio|"))) << visti.join(u'\n').toStdString();
        // Sections count from 0, so 2 is the type column and 3 the modification date.
        EXPECT_EQ(visti.front().section(u'|', 2, 2), QStringLiteral("Cartella"));
        if (!Cartella) {
            EXPECT_EQ(visti.back().section(u'|', 3, 3), QStringLiteral("07/03/2025 08:05"))
                << visti.join(u'\n').toStdString();
        }
    }
}

// While a run collects, a plain message is noted under the label of that moment and answered OK;
// a question, a message whose check box is read back and a window still reach the answerer in
// force, which is back when the collection ends.
TEST(Risponditore, PlainMessagesAreCollectedForTheLengthOfARun) {
    TRisponditoreScritto& r = RisponditoreTest();
    r.Azzera();
    TRichiestaDialogo Messaggio;
    Messaggio.PulsanteOk = true;
    Messaggio.Testo = QStringLiteral("scheda mancante");
    // Differs from the plain message only by its check box text, which is enough to have it shown
    // and not collected.
    TRichiestaDialogo ConCasella = Messaggio;
    ConCasella.TestoCasella = QStringLiteral("Non ricordarmelo più");
    TRichiestaDialogo Domanda;
    Domanda.Pulsanti = {QStringLiteral("Riprendi"), QStringLiteral("Fine")};
    // Queued before the plain messages on purpose: had one of them reached the scripted answerer,
    // it would have used up the 101 meant for the question.
    r.AccodaRisultato(101);
    QString Riga = QStringLiteral("A");
    QList<TAvvisoRaccolto> Avvisi;
    {
        // The label function runs at each message, not once at the start, so changing Riga between
        // two messages gives them the labels A and B. The collection lasts until this block
        // closes.
        const TRaccoltaAvvisi Raccolta([&Riga] { return Riga; });
        EXPECT_EQ(Risponditore().Dialogo(Messaggio).Risultato, 1);
        Riga = QStringLiteral("B");
        EXPECT_EQ(Risponditore().Dialogo(Messaggio).Risultato, 1);
        EXPECT_EQ(Risponditore().Dialogo(Domanda).Risultato, 101);
        Risponditore().Dialogo(ConCasella);
        QDialog Finestra;
        Finestra.setObjectName(QStringLiteral("TProvaForm"));
        Risponditore().EseguiFinestra(Finestra);
        EXPECT_FALSE(Risponditore().Interattivo());
        // Copied out here because Raccolta ends with the block.
        Avvisi = Raccolta.Avvisi();
    }
    ASSERT_EQ(Avvisi.size(), 2);
    EXPECT_EQ(Avvisi[0].Contesto, QStringLiteral("A"));
    EXPECT_EQ(Avvisi[1].Contesto, QStringLiteral("B"));
    EXPECT_EQ(Avvisi[1].Richiesta.Testo, QStringLiteral("scheda mancante"));
    // Only the question and the message with a check box got through, in the order they were
    // asked.
    ASSERT_EQ(r.Dialoghi().size(), 2u);
    EXPECT_EQ(r.Dialoghi()[0].Pulsanti, Domanda.Pulsanti);
    EXPECT_EQ(r.Dialoghi()[1].TestoCasella, ConCasella.TestoCasella);
    EXPECT_EQ(r.FinestreMostrate(), QStringList{QStringLiteral("TProvaForm")});
    // The addresses are compared: the same answerer must be back, with its record intact, not an
    // equal one.
    EXPECT_EQ(&Risponditore(), &r);
    Risponditore().Dialogo(Messaggio);
    EXPECT_EQ(r.Dialoghi().size(), 3u) << "after the run a message is shown again";
}

// The program's filters in Qt's form, the patterns named once.
TEST(Risponditore, FiltersNameTheirPatternsOnce) {
    // Filtro alternates descriptions and patterns split by bars, with semicolons between patterns;
    // Qt wants spaces and double semicolons. Patterns are added in parentheses unless the
    // description already ends with them: "Immagini|*.png;*.jpg" becomes "Immagini (*.png *.jpg)".
    // In the last case the parentheses stand in the middle, so the pattern is added at the end all
    // the same.
    const struct {
        const char* Filtro;
        const char* Qt;
    } Casi[] = {
        {"Testo|*.txt|Tutti|*.*", "Testo (*.txt);;Tutti (*.*)"},
        {"Microsoft Excel (*.xlsx)|*.xlsx", "Microsoft Excel (*.xlsx)"},
        {"Immagini|*.png;*.jpg", "Immagini (*.png *.jpg)"},
        {"Immagini (*.png *.jpg)|*.png;*.jpg|Pagina web (*.html)|*.html", "Immagini (*.png *.jpg);;Pagina web (*.html)"},
        {"Documento (*.odt) di testo|*.odt", "Documento (*.odt) di testo (*.odt)"},
    };
    for (const auto& c : Casi)
        EXPECT_EQ(FiltroQt(QString::fromUtf8(c.Filtro)), QString::fromUtf8(c.Qt)) << c.Filtro;
}
