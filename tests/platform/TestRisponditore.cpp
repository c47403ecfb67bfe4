#include "platform/Risponditore.h"
#include "tests/support/TestSupport.h"

#include <QDialog>
#include <gtest/gtest.h>

TEST(Risponditore, ScriptedAnswersThenDefaults) {
    TRisponditoreScritto& r = RisponditoreTest();
    TRichiestaDialogo domanda;
    domanda.Pulsanti = {QStringLiteral("&Si"), QStringLiteral("&No")};
    domanda.PulsantePredefinito = 1;

    r.AccodaRisultato(100);
    EXPECT_EQ(Risponditore().Dialogo(domanda).Risultato, 100);
    EXPECT_EQ(Risponditore().Dialogo(domanda).Risultato, 101);
    TRichiestaDialogo messaggio;
    messaggio.PulsanteOk = true;
    EXPECT_EQ(Risponditore().Dialogo(messaggio).Risultato, 1);
    EXPECT_EQ(r.Dialoghi().size(), 3u);
}

TEST(Risponditore, ModalWindowsNeverBlock) {
    QDialog finestra;
    finestra.setObjectName(QStringLiteral("TProvaForm"));
    EXPECT_EQ(Risponditore().EseguiFinestra(finestra), QDialog::Rejected);
    RisponditoreTest().AccodaFinestra([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(Risponditore().EseguiFinestra(finestra), QDialog::Accepted);
    EXPECT_EQ(RisponditoreTest().FinestreMostrate(), (QStringList{QStringLiteral("TProvaForm"), QStringLiteral("TProvaForm")}));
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
    TRichiestaDialogo ConCasella = Messaggio;
    ConCasella.TestoCasella = QStringLiteral("Non ricordarmelo più");
    TRichiestaDialogo Domanda;
    Domanda.Pulsanti = {QStringLiteral("Riprendi"), QStringLiteral("Fine")};
    r.AccodaRisultato(101);
    QString Riga = QStringLiteral("A");
    QList<TAvvisoRaccolto> Avvisi;
    {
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
        Avvisi = Raccolta.Avvisi();
    }
    ASSERT_EQ(Avvisi.size(), 2);
    EXPECT_EQ(Avvisi[0].Contesto, QStringLiteral("A"));
    EXPECT_EQ(Avvisi[1].Contesto, QStringLiteral("B"));
    EXPECT_EQ(Avvisi[1].Richiesta.Testo, QStringLiteral("scheda mancante"));
    ASSERT_EQ(r.Dialoghi().size(), 2u);
    EXPECT_EQ(r.Dialoghi()[0].Pulsanti, Domanda.Pulsanti);
    EXPECT_EQ(r.Dialoghi()[1].TestoCasella, ConCasella.TestoCasella);
    EXPECT_EQ(r.FinestreMostrate(), QStringList{QStringLiteral("TProvaForm")});
    EXPECT_EQ(&Risponditore(), &r);
    Risponditore().Dialogo(Messaggio);
    EXPECT_EQ(r.Dialoghi().size(), 3u) << "after the run a message is shown again";
}

// The program's filters in Qt's form, the patterns named once.
TEST(Risponditore, FiltersNameTheirPatternsOnce) {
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
