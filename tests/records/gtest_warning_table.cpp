// The threshold table and the layout of record 3.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "image/HexText.h"
#include "records/WarningTable.h"

namespace w = qb::warning;

namespace {

// One temperature in its two stored forms: byte1 is the number itself in hex, raw the four-digit
// threshold. For 100 degrees these are "64" and "554A".
struct Row {
    int celsius;
    const char* byte1;
    const char* raw;
};

// The threshold table as the device documentation gives it, copied row by row.
constexpr Row kExpected[] = {
    {80, "50", "4C65"},  {81, "51", "4CD1"},  {82, "52", "4D46"},  {83, "53", "4DB2"},  {84, "54", "4E27"},
    {85, "55", "4E9C"},  {86, "56", "4F08"},  {87, "57", "4F7D"},  {88, "58", "4FF2"},  {89, "59", "505E"},
    {90, "5A", "50D3"},  {91, "5B", "5148"},  {92, "5C", "51B4"},  {93, "5D", "5229"},  {94, "5E", "529E"},
    {95, "5F", "5313"},  {96, "60", "537F"},  {97, "61", "53F4"},  {98, "62", "5469"},  {99, "63", "54DE"},
    {100, "64", "554A"}, {101, "65", "55BF"}, {102, "66", "5634"}, {103, "67", "56A9"}, {104, "68", "5715"},
    {105, "69", "578A"}, {106, "6A", "57FF"}, {107, "6B", "586B"}, {108, "6C", "58E0"}, {109, "6D", "5955"},
    {110, "6E", "59C1"}, {111, "6F", "5A36"}, {112, "70", "5AA2"}, {113, "71", "5B17"}, {114, "72", "5B8C"},
    {115, "73", "5BF8"}, {116, "74", "5C64"}, {117, "75", "5CD9"}, {118, "76", "5D45"}, {119, "77", "5DB1"},
    {120, "78", "5E26"}, {121, "79", "5E92"}, {122, "7A", "5EFE"}, {123, "7B", "5F6A"}, {124, "7C", "5FD6"},
    {125, "7D", "6042"},
};

}  // namespace

TEST(ThresholdTable, EqualsTheDocumentedRows) {
    ASSERT_EQ(std::size(kExpected), 46u);
    // 80 to 125 inclusive makes 46 rows. The size is asserted first because the loop below indexes
    // the table.
    ASSERT_EQ(w::kThresholdTable.size(), 46u);
    for (const Row& row : kExpected) {
        SCOPED_TRACE(row.celsius);
        EXPECT_EQ(w::RawValueFor(row.celsius), row.raw);
        // The table starts at 80 degrees, so 100 degrees is entry 20.
        EXPECT_EQ(w::kThresholdTable[static_cast<std::size_t>(row.celsius - 80)], row.raw);
        EXPECT_EQ(qb::ByteToHex(static_cast<unsigned>(row.celsius)), row.byte1);
    }
}

TEST(ThresholdTable, MultiplesOfNineInStepsOf108Or117) {
    // A negative value marks that there is no earlier row yet, so the first row is not checked for
    // a step.
    long long previous = -1;
    for (std::size_t i = 0; i < w::kThresholdTable.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string_view raw = w::kThresholdTable[i];
        ASSERT_EQ(raw.size(), 4u);
        // Checked on the text, because the parsed number no longer shows the case of its digits.
        for (char c : raw) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << "upper-case hex";
        const long long value = qb::HexTextToInt64(raw);
        // The first row, 4C65, is 19557 or 9 times 2173; the second, 4CD1, is 19665 and so 108
        // higher.
        EXPECT_EQ(value % 9, 0);
        if (previous >= 0) {
            EXPECT_TRUE(value - previous == 108 || value - previous == 117) << value - previous;
        }
        previous = value;
    }
}

TEST(ThresholdTable, EndsAndOutsideTheRange) {
    EXPECT_EQ(w::RawValueFor(80), "4C65");
    EXPECT_EQ(w::RawValueFor(125), "6042");
    // The lookup does not limit its argument, so a temperature from elsewhere has to be brought
    // into 80 to 125 before it.
    EXPECT_THROW(w::RawValueFor(79), std::out_of_range);
    EXPECT_THROW(w::RawValueFor(126), std::out_of_range);
}

TEST(ThresholdTable, TemperatureIsLimitedToTheBarsRange) {
    EXPECT_EQ(w::ClampTemperature(0x20), 80);
    EXPECT_EQ(w::ClampTemperature(79), 80);
    EXPECT_EQ(w::ClampTemperature(100), 100);
    EXPECT_EQ(w::ClampTemperature(0xFF), 125);
    // The limit must be applied at full 64-bit width. Cut down to a 32-bit int first, this value
    // would usually become -1 and end up at 80 instead of 125.
    EXPECT_EQ(w::ClampTemperature(0x7FFFFFFFFFFFFFFFLL), 125);
}

TEST(Record3Layout, DigitsAreSwitchTemperatureRawValueThenZeros) {
    // Two switch digits, two temperature digits and four raw digits make eight; 24 zeros fill up
    // to the 32 data digits.
    const std::string digits = w::EncodeDigits("01", "64", "554A");
    EXPECT_EQ(digits, "0164554A" + std::string(24, '0'));
    // Positions 10.. of the record line are the data digits.
    const std::string line = ":10003000" + digits + "00";
    EXPECT_EQ(w::PairAt(line, w::kSwitchPosition), "01");
    EXPECT_EQ(w::PairAt(line, w::kTemperaturePosition), "64");
    // Positions count from 1 but substr counts from 0, hence the minus one.
    EXPECT_EQ(line.substr(w::kRawValuePosition - 1, 4), "554A");
    // Field texts not yet filled give a short text, which the record rebuild refuses.
    EXPECT_EQ(w::EncodeDigits("00", "", "").size(), 26u);
    // A line that ends before the position gives an empty pair, not an exception.
    EXPECT_EQ(w::PairAt(":1000", w::kTemperaturePosition), "");
}
