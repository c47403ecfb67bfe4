// The possession periods: IRPEF days of 2024 and IMU months of each half of 2025 from a purchase
// and a sale date, a month of the transfer going to whoever holds more than half of it (the buyer
// on equal days), and the dates refused with a message that names them.

#include "imu/PeriodiImu.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the dates as the fields hold them, day/month/year, empty for no purchase
// or no sale. The expected results are text too, empty rather than "0" where no day or month is
// due.
struct TCasoPeriodi {
    const char* Caso;
    const char* Acquisto;
    const char* Cessione;
    const char* Giorni;
    const char* MesiPrimo;
    const char* MesiSecondo;
};

// Fixes the year at 2025, so Giorni refers to 2024 and the two month counts to 2025. The outcome
// goes to Assegnati because the periods take the return value.
TPeriodiImmobile Periodi(const char* Acquisto, const char* Cessione, bool& Assegnati) {
    TPeriodiImmobile p;
    Assegnati = AssegnaPeriodiDaDate(QString::fromLatin1(Acquisto), QString::fromLatin1(Cessione), 2025, p);
    return p;
}

} // namespace

TEST(PeriodiImu, GiveTheDaysOf2024AndTheMonthsOfEachHalfOf2025) {
    RisponditoreTest().Azzera();
    // The day of sale is not the seller's: a sale on 01/07/2024 leaves 31+28+31+30+31+30 = 181
    // days. A purchase on 16 March has 16 days of 31, so March counts and the first half gives 4;
    // on 17 March it has 15, and April to June give 3.
    const TCasoPeriodi casi[] = {
        // IRPEF 2024, a leap year counted on 365 days.
        {"purchase in 2024", "02/01/2024", "", "364", "6", "6"},
        {"sale in July 2024", "", "01/07/2024", "181", "", ""},
        {"sale in 2023", "", "10/10/2023", "", "", ""},
        {"sale 1 March 2024, 29 February held and not counted", "", "01/03/2024", "59", "", ""},
        {"purchase in the first year of the fields", "01/01/1900", "", "365", "6", "6"},
        // IMU 2025: purchases.
        {"purchase 16 March", "16/03/2025", "", "", "4", "6"},
        {"purchase 17 March", "17/03/2025", "", "", "3", "6"},
        {"purchase 15 February, equal days to the buyer", "15/02/2025", "", "", "5", "6"},
        {"purchase 16 April, equal days to the buyer", "16/04/2025", "", "", "3", "6"},
        {"purchase 1 July", "01/07/2025", "", "", "", "6"},
        // IMU 2025: sales.
        {"sale 16 May", "", "16/05/2025", "365", "4", ""},
        {"sale 17 May", "", "17/05/2025", "365", "5", ""},
        {"sale 10 July", "", "10/07/2025", "365", "6", ""},
        {"sale 16 September, equal days not the seller's", "", "16/09/2025", "365", "6", "2"},
        {"held 1 to 15 March", "01/03/2025", "16/03/2025", "", "", ""},
        {"held 1 to 16 March", "01/03/2025", "17/03/2025", "", "1", ""},
        {"held 1 to 14 February, equal days to the buyer", "01/02/2025", "15/02/2025", "", "1", ""},
        {"bought and sold the same day", "01/03/2025", "01/03/2025", "", "", ""},
    };
    for (const TCasoPeriodi& c : casi) {
        SCOPED_TRACE(c.Caso);
        bool assegnati = false;
        const TPeriodiImmobile p = Periodi(c.Acquisto, c.Cessione, assegnati);
        // Stops the whole test at the first refused row, since the periods below would not have
        // been filled.
        ASSERT_TRUE(assegnati);
        EXPECT_EQ(p.Giorni, QLatin1String(c.Giorni));
        EXPECT_EQ(p.MesiPrimo, QLatin1String(c.MesiPrimo));
        EXPECT_EQ(p.MesiSecondo, QLatin1String(c.MesiSecondo));
        EXPECT_EQ(p.SoggettoIrpef, p.Giorni.isEmpty() ? QString() : QStringLiteral("X"));
        // One half with months is enough for the mark: the purchase of 1 July has none in the
        // first half and 6 in the second.
        EXPECT_EQ(p.SoggettoImu, p.MesiPrimo.isEmpty() && p.MesiSecondo.isEmpty() ? QString() : QStringLiteral("X"));
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
}

TEST(PeriodiImu, WithoutDatesTheYearIsWholeAndTheMasksAssignNothing) {
    EXPECT_EQ(CalcolaGiorniPossesso({}, {}, 2024), QStringLiteral("365"));
    EXPECT_EQ(CalcolaGiorniPossesso({}, {}, 2023), QStringLiteral("365"));
    EXPECT_EQ(MesiPrimoSemestre({}, {}, 2025), QStringLiteral("6"));
    EXPECT_EQ(MesiSecondoSemestre({}, {}, 2025), QStringLiteral("6"));
    // The sale on 1 July leaves no day of July, so the months are March, with 16 days of 31, to
    // June.
    EXPECT_EQ(CalcolaMesiPossesso(QDate(2025, 3, 16), QDate(2025, 7, 1)), QStringLiteral("4"));
    // Starts at true so that the false expected below can only come from the call.
    bool assegnati = true;
    Periodi("", "", assegnati);
    EXPECT_FALSE(assegnati);
}

// A purchase after the sale, or a text that is no date of the fields, changes nothing and says
// which date is wrong.
TEST(PeriodiImu, WrongDatesAssignNothingAndNameTheField) {
    // 01/01/1899 falls just before the first year accepted in the table above, 1900. Messaggio is
    // a part of the text shown, not the whole of it.
    const struct {
        const char* Acquisto;
        const char* Cessione;
        const char* Messaggio;
    } casi[] = {
        {"10/05/2025", "09/05/2025", "Data acquisto più recente di data cessione"},
        {"31/02/2025", "", "Data acquisto non valida: \"31/02/2025\""},
        {"1/2/25", "", "Data acquisto non valida"},
        {"", "2025-03-16", "Data cessione non valida"},
        {"01/01/1899", "", "Data acquisto non valida"},
        {"", "01/01/2200", "Data cessione non valida"},
        {"abc", "", "Data acquisto non valida"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Acquisto + std::string(" / ") + c.Cessione);
        // Emptied for each row, so that the single message expected below is the one of this row.
        RisponditoreTest().Azzera();
        TPeriodiImmobile p;
        // A value no calculation here would give shows that a refused date leaves the periods as
        // they were.
        p.Giorni = QStringLiteral("7");
        EXPECT_FALSE(AssegnaPeriodiDaDate(QString::fromLatin1(c.Acquisto), QString::fromLatin1(c.Cessione), 2025, p));
        EXPECT_EQ(p.Giorni, QStringLiteral("7"));
        ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
        EXPECT_TRUE(RisponditoreTest().Dialoghi()[0].Testo.contains(QString::fromUtf8(c.Messaggio)))
            << RisponditoreTest().Dialoghi()[0].Testo.toStdString();
    }
}
