/*
 * Turns a warning temperature into the digits of record 3 and into display text, and reads digit
 * pairs back from a record line. The table covers exactly the range that ClampTemperature returns,
 * so a limited temperature has a raw value.
 */
#include "records/WarningTable.h"

#include <algorithm>
#include <stdexcept>

namespace qb::warning {

const std::array<std::string_view, kTableSize> kThresholdTable{{
    "4C65", "4CD1", "4D46", "4DB2", "4E27", "4E9C", "4F08", "4F7D", "4FF2", "505E",  //  80 ..  89
    "50D3", "5148", "51B4", "5229", "529E", "5313", "537F", "53F4", "5469", "54DE",  //  90 ..  99
    "554A", "55BF", "5634", "56A9", "5715", "578A", "57FF", "586B", "58E0", "5955",  // 100 .. 109
    "59C1", "5A36", "5AA2", "5B17", "5B8C", "5BF8", "5C64", "5CD9", "5D45", "5DB1",  // 110 .. 119
    "5E26", "5E92", "5EFE", "5F6A", "5FD6", "6042",                                  // 120 .. 125
}};

std::string_view RawValueFor(int temperature) {
    // Checked before the cast: 79 - 80 = -1 would become a huge index.
    if (temperature < kMinTemperature || temperature > kMaxTemperature)
        throw std::out_of_range("threshold temperature outside 80..125");
    return kThresholdTable[static_cast<std::size_t>(temperature - kMinTemperature)];
}

int ClampTemperature(long long temperature) {
    // Limited as a 64-bit value, so the narrowing to int cannot lose digits.
    return static_cast<int>(std::clamp<long long>(temperature, kMinTemperature, kMaxTemperature));
}

std::string DegreesText(long long temperature) { return std::to_string(temperature) + "°C"; }

std::string EncodeDigits(std::string_view switchDigits, std::string_view temperatureHex,
                         std::string_view rawValueHex) {
    std::string digits;
    digits.reserve(32);
    // 2 + 2 + 4 digits and 24 zeros make the 32.
    digits.append(switchDigits).append(temperatureHex).append(rawValueHex).append(kZeroTail);
    return digits;
}

std::string_view PairAt(std::string_view line, int position) {
    const auto index = static_cast<std::size_t>(position - 1);
    // substr throws for a start behind the end.
    if (index >= line.size()) return {};
    return line.substr(index, 2);
}

}  // namespace qb::warning
