// The greeting line codec of record 1 and its code page.
#include <gtest/gtest.h>

#include "image/AppError.h"
#include "records/Greeting.h"

namespace gr = qb::greeting;

namespace {

// Takes unsigned values because a braced list of char would reject constants such as 0xE4 where
// char is signed; the cast then keeps one byte per value.
std::string Bytes(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s += static_cast<char>(v);
    return s;
}

}  // namespace

TEST(GreetingCodePage, EveryByteComesBackThroughItsCharacter) {
    // The counter is wider than a byte: an unsigned char would wrap from 255 to 0 and the loop
    // would never end.
    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        unsigned char back = 0;
        ASSERT_TRUE(gr::ByteOfChar(gr::CharOfByte(byte), back)) << b;
        EXPECT_EQ(back, byte) << b;
        // The count-and-character constructor gives a string of length one for byte 0 too, which a
        // C string would make empty.
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(gr::BytesOfText(gr::TextOfBytes(one)), one) << b;
    }
}

TEST(GreetingCodePage, MapsTheCharactersOfTheHighRange) {
    EXPECT_EQ(gr::CharOfByte(0x80), u'€');
    EXPECT_EQ(gr::CharOfByte(0x8A), u'Š');
    EXPECT_EQ(gr::CharOfByte(0x9F), u'Ÿ');
    EXPECT_EQ(gr::CharOfByte(0xBC), u'¼');
    EXPECT_EQ(gr::CharOfByte(0xE4), u'ä');
    // These five bytes map to the character of the same number, 0x81 to U+0081, which is why the
    // round trip over all 256 bytes can succeed.
    for (unsigned undefined : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du})
        EXPECT_EQ(gr::CharOfByte(static_cast<unsigned char>(undefined)), char16_t(undefined));
    // Characters the code page cannot hold are stored as "?".
    unsigned char byte = 0;
    // U+0080 has no byte although its number fits in one: 0x80 already stands for the euro sign.
    EXPECT_FALSE(gr::ByteOfChar(u'\u0080', byte));
    EXPECT_FALSE(gr::ByteOfChar(u'→', byte));
    EXPECT_EQ(gr::BytesOfText(QStringLiteral("A→€")), Bytes({0x41, 0x3F, 0x80}));
}

TEST(GreetingCodePage, UpperCasesByTheCodePage) {
    struct Case {
        unsigned small, capital;
    };
    // Up to 0xFE the pairs lie 0x20 apart, as in 0xE4 to 0xC4. The last four do not follow that
    // step: 0xFF drops by 0x60 to 0x9F, and 0x9A, 0x9C and 0x9E drop by 0x10.
    const Case cases[] = {{'a', 'A'}, {'z', 'Z'}, {0xE0, 0xC0}, {0xE4, 0xC4}, {0xFE, 0xDE},
                          {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}};
    for (const Case& c : cases)
        EXPECT_EQ(gr::UpperByte(static_cast<unsigned char>(c.small)), c.capital) << c.small;
    // Everything else stays: capitals, digits, ÷, ß, µ, ¼ and the bytes around the small letters.
    for (unsigned same : {0x41u, 0x5Au, 0x30u, 0x60u, 0x7Bu, 0xF7u, 0xDFu, 0xB5u, 0xBCu, 0xC4u, 0x9Fu, 0x00u})
        EXPECT_EQ(gr::UpperByte(static_cast<unsigned char>(same)), same) << same;
    EXPECT_EQ(gr::UpperText(QStringLiteral("hallo äöü ÿšœž ß÷")), QStringLiteral("HALLO ÄÖÜ ŸŠŒŽ ß÷"));
}

TEST(GreetingCodec, TextToHexPaddedFillsUpToSixteenDigits) {
    EXPECT_EQ(gr::TextToHexPadded(""), "0000000000000000");
    // The text is upper-cased first, so "h" (0x68) is written as 48. Five characters give ten
    // digits, and six zeros fill the rest.
    EXPECT_EQ(gr::TextToHexPadded("hallo"), "48414C4C4F000000");
    EXPECT_EQ(gr::TextToHexPadded(Bytes({0xE4, 0xBC})), "C4BC000000000000");
    EXPECT_EQ(gr::TextToHexPadded("ABCDEFGH"), "4142434445464748");
    // A longer text is not cut: the rebuild then refuses the record line.
    EXPECT_EQ(gr::TextToHexPadded("ABCDEFGHI"), "414243444546474849");
}

TEST(GreetingCodec, RemainingCharsText) {
    EXPECT_EQ(gr::RemainingCharsText(""), "keine Zeichen vorhanden ");
    // The number is 8 minus the length; from eight characters on the wording changes, so no zero
    // or negative count appears.
    EXPECT_EQ(gr::RemainingCharsText("A"), "noch 7 Zeichen");
    EXPECT_EQ(gr::RemainingCharsText("HALLO"), "noch 3 Zeichen");
    EXPECT_EQ(gr::RemainingCharsText("ABCDEFG"), "noch 1 Zeichen");
    EXPECT_EQ(gr::RemainingCharsText("ABCDEFGH"), "alle Zeichen vergeben");
    EXPECT_EQ(gr::RemainingCharsText("ABCDEFGHI"), "alle Zeichen vergeben");
}

TEST(GreetingCodec, DecodesALineFromItsPositions) {
    const std::string line = ":10001000" "48610042" "43444546" "E4000000" "00000000" "D7";
    EXPECT_EQ(gr::LineDigits(line, 0), "4861004243444546");
    EXPECT_EQ(gr::LineDigits(line, 1), "E400000000000000");
    // Upper-cased and cut before the first 00 byte.
    EXPECT_EQ(gr::DecodeLine(gr::LineDigits(line, 0)), "HA");
    EXPECT_EQ(gr::DecodeLine(gr::LineDigits(line, 1)), Bytes({0xC4}));
    EXPECT_EQ(gr::DecodeLine("4142434445464748"), "ABCDEFGH");
    // A short record line gives what is there.
    EXPECT_EQ(gr::LineDigits(":1000100041", 0), "41");
    EXPECT_EQ(gr::LineDigits(":1000", 1), "");
    // Digits that are not hexadecimal end the decoding, also behind a 00 byte.
    EXPECT_THROW(gr::DecodeLine("41004G0000000000"), qb::AppError);
}

TEST(GreetingCodec, AllowedCharacters) {
    std::string allowed;
    // Codes are collected in ascending order, so the single comparison below finds a missing
    // character as well as an extra one.
    for (int code = 0; code < 256; ++code)
        if (gr::IsAllowedCharacter(code)) allowed += static_cast<char>(code);
    EXPECT_EQ(allowed, std::string("\x08\x09\x0D\x1B *+-.0123456789:=ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "abcdefghijklmnopqrstuvwxyz\xBC"));
}
