/*
 * Checks the conversions between hex digits, raw bytes and numbers, and the exact wording of their
 * errors. The checksum examples run through one parameterised body, while the other tests call the
 * functions directly. ErrorOf hands back the message of a thrown error, so failures are compared
 * as text too.
 */
#include <gtest/gtest.h>

#include "image/AppError.h"
#include "support/ErrorOf.h"
#include "image/HexText.h"

using namespace qb;
using qbtest::ErrorOf;

struct ChecksumCase {
    // Start code plus 20 hex pairs. The checksum is the two's complement of the pairs' sum modulo
    // 256: in the first example 10 + 10 = 20 hex, which gives E0.
    const char* first41;
    const char* checksum;
};

class Checksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksum, IsAppendedToPositionsOneTo41) {
    const std::string in = GetParam().first41;
    // Whatever stands behind position 41 is replaced, be it nothing, a stale checksum or longer
    // text, so the size is 41 + 2 = 43 for each tail.
    for (const std::string& oldTail : {std::string(), std::string("FF"), std::string("FFxyz")}) {
        const std::string out = RecordWithChecksum(in + oldTail);
        EXPECT_EQ(out, in + GetParam().checksum);
        EXPECT_EQ(out.size(), 43u);
        EXPECT_TRUE(IsCompleteRecordLine(out));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Checksum,
    ::testing::Values(ChecksumCase{":1000100000000000000000000000000000000000", "E0"},
                      ChecksumCase{":100000000102030405060708090A0B0C0D0E0F10", "68"},
                      ChecksumCase{":10000000F0000000000000000000000000000000", "00"},
                      // lower-case digits are kept; the checksum is upper case
                      ChecksumCase{":10abcd00000000000000000000000000000000ff", "79"}));

TEST(RecordWithChecksumTest, StartCodeIsAlwaysColonAndPositionOneIgnored) {
    EXPECT_EQ(RecordWithChecksum("X1000100000000000000000000000000000000000"),
              ":1000100000000000000000000000000000000000E0");
}

TEST(RecordWithChecksumTest, NonHexPairNamesThePair) {
    EXPECT_EQ(ErrorOf([] { RecordWithChecksum(":1000G00000000000000000000000000000000000E0"); }),
              "'$G0' ist kein gültiger Integerwert");
    // Pairs are cut by position, so a blank is not skipped but becomes half of the pair.
    EXPECT_EQ(ErrorOf([] { RecordWithChecksum(":10 0100000000000000000000000000000000000E0"); }),
              "'$ 0' ist kein gültiger Integerwert");
}

TEST(HexTextTest, TextToHexAndBack) {
    EXPECT_EQ(TextToHex("AB"), "4142");
    EXPECT_EQ(TextToHex(""), "");
    EXPECT_EQ(TextToHex(std::string("\x00\xBC\xFF", 3)), "00BCFF");
    EXPECT_EQ(HexToText("4142"), "AB");
    // An odd last digit has no partner and is dropped without an error.
    EXPECT_EQ(HexToText("414"), "A");
    EXPECT_EQ(HexToText("6162"), "ab");
    EXPECT_EQ(HexToText("4100"), std::string("A\0", 2));
    EXPECT_EQ(HexToText("e4"), "\xE4");
    EXPECT_EQ(ErrorOf([] { HexToText("41ZZ"); }), "'$ZZ' ist kein gültiger Integerwert");
}

TEST(HexTextTest, HexTextToInt64) {
    EXPECT_EQ(HexTextToInt64("1F"), 31);
    EXPECT_EQ(HexTextToInt64("$1F"), 31);
    EXPECT_EQ(HexTextToInt64("7d"), 125);
    // Sixteen digits fill all 64 bits, so the top bit becomes the sign; a seventeenth, as in the
    // last case below, is an error.
    EXPECT_EQ(HexTextToInt64("FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(ErrorOf([] { HexTextToInt64(""); }), "'' ist kein gültiger Integerwert");
    EXPECT_EQ(ErrorOf([] { HexTextToInt64("G1"); }), "'$G1' ist kein gültiger Integerwert");
    EXPECT_EQ(ErrorOf([] { HexTextToInt64("$"); }), "'$' ist kein gültiger Integerwert");
    EXPECT_EQ(ErrorOf([] { HexTextToInt64("10000000000000000"); }),
              "'$10000000000000000' ist kein gültiger Integerwert");
}

TEST(ErrorBoxTextTest, FullStopOnlyAfterCharactersSortingAfterIt) {
    EXPECT_EQ(ErrorBoxText("'$G1' ist kein gültiger Integerwert"), "'$G1' ist kein gültiger Integerwert.");
    EXPECT_EQ(ErrorBoxText("Listenindex überschreitet das Maximum (3)"), "Listenindex überschreitet das Maximum (3)");
    EXPECT_EQ(ErrorBoxText("Ende."), "Ende.");
    EXPECT_EQ(ErrorBoxText("Ende-"), "Ende-");
    EXPECT_EQ(ErrorBoxText("Ende/"), "Ende/.");
    // The last UTF-8 byte of "ü" is BC, above the full stop's 2E; compared as a signed char it
    // would be negative and get no stop.
    EXPECT_EQ(ErrorBoxText("Grüß dich ü"), "Grüß dich ü.");
    EXPECT_EQ(ErrorBoxText(""), "");
}
