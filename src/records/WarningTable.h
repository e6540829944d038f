#pragma once
// Record 3: the oil-temperature warning. Its layout and the threshold table that gives the raw
// value for each whole threshold temperature.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qb::warning {

// Threshold temperatures in °C: the scroll bar's range and its position at start.
inline constexpr int kMinTemperature = 80;
inline constexpr int kMaxTemperature = 125;
inline constexpr int kStartTemperature = 85;
inline constexpr std::size_t kTableSize = kMaxTemperature - kMinTemperature + 1;  // 46

// The threshold table: the raw value of temperature t at index t - 80, four upper-case hex
// digits in the order the record stores them (data byte 2 holds the first two).
extern const std::array<std::string_view, kTableSize> kThresholdTable;

// The raw value for a temperature from 80 to 125; throws std::out_of_range for any other.
std::string_view RawValueFor(int temperature);

// A temperature limited to 80 to 125.
int ClampTemperature(long long temperature);

// The title of the warning on its page, and the names of the threshold and its raw value in a
// listing of the settings.
inline constexpr std::string_view kWarningTitle = "Öltemperatur Warnung";
inline constexpr std::string_view kTemperatureName = "Temperatur";
inline constexpr std::string_view kRawValueName = "Rohwert";
// A temperature as the page shows it: the number followed by "°C", no blank ("85°C").
std::string DegreesText(long long temperature);

// Record 3's data bytes (1-based positions in the record line).
inline constexpr int kSwitchPosition = 10;       // data byte 0: "01" on, "00" off
inline constexpr int kTemperaturePosition = 12;  // data byte 1: the temperature, two hex digits
inline constexpr int kRawValuePosition = 14;     // data bytes 2-3: the table's raw value
// Data bytes 4 to 15 are always written as zeros.
inline constexpr int kZeroTailPosition = 18;
inline constexpr std::string_view kZeroTail = "000000000000000000000000";

inline constexpr std::string_view kSwitchOn = "01";
inline constexpr std::string_view kSwitchOff = "00";

// The 32 data digits of record 3: switch, temperature, raw value, then the zeros. The parts are
// joined as they stand; a missing part gives a shorter text, which the record rebuild refuses.
std::string EncodeDigits(std::string_view switchDigits, std::string_view temperatureHex,
                         std::string_view rawValueHex);

// The two characters of a record line at a 1-based position (fewer when the line is short).
std::string_view PairAt(std::string_view line, int position);

}  // namespace qb::warning
