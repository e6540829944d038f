#include <gtest/gtest.h>

#include "records/Record0Layout.h"
#include "records/SlotCodes.h"

using namespace qb::record0;

namespace {

// A record line 0 with the given 32 data digits (no valid checksum needed here).
std::string Line(const std::string& digits) { return ":10000000" + digits + "00"; }

// Everything is off and both levels are 1. Each "01" here is a one-digit switch "0" followed by
// its level digit "1", not the two-digit code for on. The closing "0A" is the version marker.
const std::string kPlain = "00" "01" "00" "0000" "0000" "00000000000000" "01" "0A";

}  // namespace

TEST(Record0Layout, FieldsCoverDataBytesZeroToFourteenInRecordOrder) {
    // Holds the position at which the next field has to start. A gap or an overlap between two
    // fields shows up as a mismatch at the later one.
    int next = 10;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        // Other code looks fields up as kFields[id], which gives the wrong field as soon as table
        // order and enum order differ.
        EXPECT_EQ(kFields[i].id, static_cast<FieldId>(i));
        EXPECT_EQ(kFields[i].position, next) << "field " << i;
        next += kFields[i].width;
    }
    EXPECT_EQ(next, kVersionPosition);
    EXPECT_EQ(static_cast<std::size_t>(next - 10), kDataDigits);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        EXPECT_EQ(kFields[SlotField(slot)].position, SlotPosition(slot));
        EXPECT_EQ(kFields[SlotField(slot)].kind, FieldKind::Slot);
    }
    EXPECT_EQ(kFields[kReservedByte6Low].fixed, "0");
    EXPECT_EQ(kFields[kReservedByte13].fixed, "00");
}

TEST(Record0Layout, SwitchesReadOnlyTheirExactCodes) {
    struct Case {
        FieldId id;
        std::string text;
        // Three outcomes are told apart: on, off, and empty for a code that is neither.
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {kCanDongle, "01", true},      {kCanDongle, "00", false},   {kCanDongle, "02", std::nullopt},
        {kCanDongle, "10", std::nullopt}, {kSteeringWheel, "1", true}, {kSteeringWheel, "0", false},
        {kSteeringWheel, "2", std::nullopt}, {kGreeting, "1", true},  {kWarning, "01", true},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh line, so the code of one case cannot influence the next.
        std::string line = Line(kPlain);
        // The code has the width of its field, so the replacement leaves all later positions where
        // they were.
        line.replace(static_cast<std::size_t>(kFields[c.id].position - 1), c.text.size(), c.text);
        EXPECT_EQ(ReadSwitch(line, c.id), c.expected) << c.id << " " << c.text;
    }
    EXPECT_EQ(SwitchCode(kCanDongle, true), "01");
    EXPECT_EQ(SwitchCode(kSteeringWheel, false), "0");
    // A line that ends before the field holds no value.
    EXPECT_EQ(ReadSwitch(":1000000001", kCanDongle), true);
    // Ten characters hold just the first digit of the field at positions 10 and 11; half a field
    // counts as no value.
    EXPECT_EQ(ReadSwitch(":100000000", kCanDongle), std::nullopt);
    EXPECT_EQ(ReadSwitch(":1000000000", kSteeringWheel), std::nullopt);
}

TEST(Record0Layout, LevelsAndStartBehaviour) {
    std::string line = Line(kPlain);
    for (char digit : std::string("123456789")) {
        // Index 12 is position 13, the digit right behind the steering wheel's switch.
        line[12] = digit;
        EXPECT_EQ(ReadLevel(line, kSteeringLevel), digit - '0');
    }
    // Zero and the hex letters are refused although they are valid hex digits: a level is 1 to 9.
    for (char digit : std::string("0AaF ")) {
        line[12] = digit;
        EXPECT_EQ(ReadLevel(line, kSteeringLevel), std::nullopt) << digit;
    }
    line[38] = '4';
    EXPECT_EQ(ReadLevel(line, kGreetingLevel), 4);

    const std::pair<std::string, std::optional<StartMode>> starts[] = {
        {"00", StartMode::Off}, {"01", StartMode::Mod1}, {"02", StartMode::Mod2}, {"03", std::nullopt}, {"20", std::nullopt}};
    for (const auto& [text, mode] : starts) {
        // Index 13 is position 14. Both digits count, so "20" is not taken for "02".
        line.replace(13, 2, text);
        EXPECT_EQ(ReadStart(line), mode) << text;
    }
}

TEST(Record0Layout, VersionMarkerMustBeExactlyUpperCase) {
    EXPECT_TRUE(HasVersionMarker(Line(kPlain)));
    std::string lower = Line(kPlain);
    lower[40] = 'a';
    EXPECT_FALSE(HasVersionMarker(lower));
    EXPECT_FALSE(HasVersionMarker(Line(kPlain).substr(0, 40)));
    EXPECT_FALSE(HasVersionMarker(Line(kPlain).substr(0, 40) + "0"));
    // 41 characters reach just to the end of the marker; the checksum behind it is not needed.
    EXPECT_TRUE(HasVersionMarker(Line(kPlain).substr(0, 41)));
    EXPECT_FALSE(HasVersionMarker(""));
}

TEST(Record0Layout, SlotDigitsAndKeptDigits) {
    const std::string line = Line("00010012345670" + std::string(16, '0') + "0A");
    EXPECT_EQ(SlotDigit(line, 1), '1');
    EXPECT_EQ(SlotDigit(line, 7), '7');
    // The NUL character keeps a missing slot apart from a slot that holds the digit '0'.
    EXPECT_EQ(SlotDigit(":1000", 1), '\0');
    // Hex digits that are no slot code are kept (upper case); anything else becomes "0".
    EXPECT_EQ(KeptSlotDigit('8'), '8');
    EXPECT_EQ(KeptSlotDigit('C'), 'C');
    EXPECT_EQ(KeptSlotDigit('b'), 'B');
    EXPECT_EQ(KeptSlotDigit('f'), 'F');
    EXPECT_EQ(KeptSlotDigit('G'), '0');
    EXPECT_EQ(KeptSlotDigit(' '), '0');
    // The decoder tests every code, "0" last.
    EXPECT_EQ(kSlotDecodeOrder, "F12345670");
    for (char code : kSlotDecodeOrder) EXPECT_FALSE(qb::SlotText(code).empty()) << code;
}

TEST(Record0Layout, JoinKeepsRecordOrder) {
    std::array<std::string, kFieldCount> texts;
    // Each field is filled with a letter of its own, 'a' plus its id, so every joined character
    // tells which field it came from.
    for (const Field& f : kFields) texts[f.id] = std::string(static_cast<std::size_t>(f.width), 'a' + static_cast<char>(f.id));
    const std::string digits = JoinFieldTexts(texts);
    // Has to stop the test on failure, because the loop below indexes into the digits.
    ASSERT_EQ(digits.size(), kDataDigits);
    for (const Field& f : kFields)
        EXPECT_EQ(digits[static_cast<std::size_t>(f.position - 10)], 'a' + static_cast<char>(f.id));
    // An empty field text shortens the digits.
    texts[kSlot3].clear();
    // A slot is one digit wide, so exactly one digit is lost: the join does not pad.
    EXPECT_EQ(JoinFieldTexts(texts).size(), kDataDigits - 1);
}
