/*
 * Checks the day-count window through CalcolaGiorni, with scripted answers in place of a user. A
 * test first queues what to do in the window, then calls CalcolaGiorni with a default value and
 * compares the number it returns with the expected count or with that default. The message boxes
 * come from the same answerer, which keeps them until it is reset.
 */
#include "taxpayers/Adcalcolagiorni.h"

#include "framework/LibGlobals.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The cast is not checked at run time: use it only in functions queued for a window that
// CalcolaGiorni opens.
TFormCalcologiorni& Calcolatore(QDialog& Finestra) {
    return static_cast<TFormCalcologiorni&>(Finestra);
}

QStringList Messaggi() {
    QStringList testi;
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        testi << d.Testo;
    return testi;
}

// Queues a window that types the two dates, presses "&Calcola" and closes with Chiudi.
void AccodaCalcolo(const QString& Inizio, const QString& Fine,
                   std::function<int(TFormCalcologiorni&)> Chiudi) {
    // Captures by value, because the queued function runs after this one has returned and its
    // parameters are gone.
    RisponditoreTest().AccodaFinestra([=](QDialog& Finestra) {
        TFormCalcologiorni& Form = Calcolatore(Finestra);
        Form.Editinizio->setText(Inizio);
        Form.Editfine->setText(Fine);
        Form.ButtonCalcola->click();
        return Chiudi(Form);
    });
}

// Reads the result after the click, so the queued function hands back what the button set.
int Riporta(TFormCalcologiorni& Form) {
    Form.Button1->click();
    return Form.result();
}

// Each case types the dates, presses "&Calcola" and then "&Riporta"; the default is -1.
TEST(CalcolaGiorni, CountsTheDaysOrNamesTheDateMissing) {
    struct TCaso {
        const char* Inizio;
        const char* Fine;
        int Atteso;
        QStringList Messaggi;
    };
    // The start or the end day is counted, not both: 01/01/2024 to 01/02/2024 gives the 31 days of
    // January. The span from 01/03/2023 to 01/03/2024 gives 366 because 29/02/2024 falls inside
    // it.
    const TCaso casi[] = {
        {"01/01/2024", "01/01/2025", 366, {}},
        {"01/01/2080", "01/01/2081", 366, {}}, // no wrap of the day numbers after 2080
        {"01/03/2023", "01/03/2024", 366, {}},
        {"010124", "01/02/2024", 31, {}},      // typed without slashes, as the date fields accept
        {"15/06/2024", "15/06/2024", -1, {}}, // nothing to count: the default
        {"02/01/2024", "01/01/2024", -1, {}}, // an end before the start counts 0
        {"", "01/01/2025", -1, {QStringLiteral("Manca la data \"inizio\"")}},
        {"01/01/2024", " ", -1, {QStringLiteral("Manca la data \"finale\"")}},
        {"", "", -1, {QStringLiteral("Manca la data \"inizio\""), QStringLiteral("Manca la data \"finale\"")}},
        {"31/02/2024", "01/01/2025", -1, {QStringLiteral("Data non valida: 31/02/2024")}},
        {"01/01/2024", "1/1/25", -1, {QStringLiteral("Data non valida: 1/1/25")}},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.Inizio << " " << c.Fine);
        // Clears the previous case's messages, which would otherwise be counted in this one's.
        RisponditoreTest().Azzera();
        AccodaCalcolo(QString::fromLatin1(c.Inizio), QString::fromLatin1(c.Fine), Riporta);
        // The default -1 cannot be taken for a count, so it shows that the window gave back none.
        EXPECT_EQ(CalcolaGiorni(-1), c.Atteso);
        EXPECT_EQ(Messaggi(), c.Messaggi);
        for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
            EXPECT_EQ(d.Icona, TIconaDialogo::Errore);
    }
}

TEST(CalcolaGiorni, WindowShowsTheCountUnderTheProgramTitle) {
    // PrgConf is shared with the other tests, so the title is kept here and put back at the end.
    const QString titolo = PrgConf.AppInfo.Titolo;
    PrgConf.AppInfo.Titolo = QStringLiteral("Programma di prova");
    AccodaCalcolo(QStringLiteral("01/01/2024"), QStringLiteral("01/01/2025"), [](TFormCalcologiorni& Form) {
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Programma di prova"));
        EXPECT_EQ(Form.Label6->text(), QStringLiteral("Giorni calcolati: 366"));
        EXPECT_EQ(Form.Giorni(), 366);
        return Riporta(Form);
    });
    // The default 0 differs from the expected 366, so the number must come from the window.
    EXPECT_EQ(CalcolaGiorni(0), 366);
    PrgConf.AppInfo.Titolo = titolo;
}

TEST(CalcolaGiorni, AnnullaForgetsTheCountAndTheCloseBoxKeepsIt) {
    AccodaCalcolo(QStringLiteral("01/01/2024"), QStringLiteral("01/02/2024"), [](TFormCalcologiorni& Form) {
        Form.ButtonAnnulla->click();
        EXPECT_FALSE(Form.Giorni().has_value());
        return Form.result();
    });
    // 7 is the default: the 31 days counted before "Annulla" are not returned.
    EXPECT_EQ(CalcolaGiorni(7), 7);

    AccodaCalcolo(QStringLiteral("01/01/2024"), QStringLiteral("01/02/2024"), [](TFormCalcologiorni& Form) {
        Form.close(); // the close box
        return int(QDialog::Rejected);
    });
    // The window's result was Rejected and "&Riporta" was not pressed, yet 31 comes back: what
    // decides is whether a count is held, not how the window ended.
    EXPECT_EQ(CalcolaGiorni(7), 31);

    // A new window starts without a count.
    RisponditoreTest().AccodaFinestra([](QDialog& Finestra) {
        EXPECT_FALSE(Calcolatore(Finestra).Giorni().has_value());
        EXPECT_EQ(Calcolatore(Finestra).Label6->text(), QStringLiteral("Giorni calcolati:"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(CalcolaGiorni(7), 7);
}

} // namespace
