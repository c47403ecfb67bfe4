/*
 * Checks that decoding and encoding Windows-1252 undo each other for all 256 byte values, and that
 * an unmappable character becomes a question mark.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray tutti;
    for (int b = 0; b < 256; ++b)
        tutti.append(char(b));
    EXPECT_EQ(CodificaCp1252(DecodificaCp1252(tutti)), tutti);
}

TEST(Cp1252, MapsTheHighTableAndReplacesWhatItCannotWrite) {
    EXPECT_EQ(DecodificaCp1252("\x80 \xe0 \x9c"), QString::fromUtf8("€ à œ"));
    EXPECT_EQ(CodificaCp1252(QString::fromUtf8("€ è ™ ✓")), QByteArray("\x80 \xe8 \x99 ?"));
}
