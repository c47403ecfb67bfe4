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
