#pragma once
// Record 2: one on/off switch per CAN identifier that the device can take from the CAN dongle.
// Data byte k is CAN row k of the page "CAN Dongle", from top to bottom: "01" on, "00" off.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "image/HexText.h"

namespace qb::can {

struct CanRow {
    int dataByte;           // data byte of record 2 (1-based positions 10 + 2k and 11 + 2k)
    const char* label;      // the row's caption
    const char* panel;      // the row panel
    const char* offRadio;   // "OFF"
    const char* onRadio;    // "ON"
    int panelTop;           // the row panel's top on the page
};

inline constexpr std::size_t kRowCount = 16;

inline constexpr std::array<CanRow, kRowCount> kRows{{
    {0, "CAN ID 261", "Panel19", "RadioButton4", "RadioButton15", 6},
    {1, "CAN ID 263", "Panel21", "RadioButton16", "RadioButton17", 41},
    {2, "CAN ID 265", "Panel20", "RadioButton18", "RadioButton19", 75},
    {3, "CAN ID 267", "Panel22", "RadioButton20", "RadioButton21", 109},
    {4, "CAN ID 271", "Panel23", "RadioButton22", "RadioButton23", 143},
    {5, "CAN ID 351", "Panel24", "RadioButton24", "RadioButton25", 177},
    {6, "CAN ID 353", "Panel25", "RadioButton26", "RadioButton31", 210},
    {7, "CAN ID 428", "Panel26", "RadioButton32", "RadioButton33", 243},
    {8, "CAN ID 436", "Panel27", "RadioButton34", "RadioButton35", 276},
    {9, "CAN ID 43A", "Panel28", "RadioButton36", "RadioButton37", 308},
    {10, "CAN ID 5C3", "Panel29", "RadioButton38", "RadioButton39", 340},
    {11, "CAN ID 627", "Panel30", "RadioButton40", "RadioButton41", 372},
    {12, "CAN ID 65F", "Panel31", "RadioButton42", "RadioButton43", 404},
    {13, "CAN ID 6C0", "Panel32", "RadioButton44", "RadioButton45", 436},
    {14, "CAN ID 6C4", "Panel33", "RadioButton46", "RadioButton47", 468},
    {15, "CAN ID 6C5", "Panel34", "RadioButton48", "RadioButton49", 500},
}};

inline constexpr std::string_view kOn = "01";
inline constexpr std::string_view kOff = "00";

// 1-based position of the first digit of a data byte in a record line.
constexpr int DataBytePosition(int dataByte) { return kDataPosition + 2 * dataByte; }

// What a record line holds for a row: on, off, or a value the editor does not know (which
// includes a line too short to hold the byte).
enum class RowValue { Off, On, Other };

inline RowValue ReadRow(std::string_view line, int dataByte) {
    const auto index = static_cast<std::size_t>(DataBytePosition(dataByte) - 1);
    if (index + 2 > line.size()) return RowValue::Other;
    const std::string_view pair = line.substr(index, 2);
    if (pair == kOn) return RowValue::On;
    if (pair == kOff) return RowValue::Off;
    return RowValue::Other;
}

// The 32 data digits of record 2 from the sixteen row states, in table order.
inline std::string EncodeRows(const std::array<bool, kRowCount>& on) {
    std::string digits;
    digits.reserve(2 * kRowCount);
    for (bool rowOn : on) digits += rowOn ? kOn : kOff;
    return digits;
}

}  // namespace qb::can
