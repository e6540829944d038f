#pragma once
// The display values that a display slot can show, with their one-digit slot codes.
#include <array>
#include <string_view>

namespace qb {

inline constexpr std::string_view kDeaktiviert = "Deaktiviert";

struct SlotCode {
    char code;
    std::string_view text;
};

// Slot code -> text shown in the slot. "F" is read as "Deaktiviert" but never written.
inline constexpr std::array<SlotCode, 9> kSlotCodes{{
    {'0', "Deaktiviert"},
    {'1', "Wassertemperatur"},
    {'2', "Oeltemperatur"},
    {'3', "Ladelufttemperatur"},
    {'4', "Ladedruck"},
    {'5', "Batterie"},
    {'6', "Abgastemperatur"},
    {'7', "Geschwindigkeit"},
    {'F', "Deaktiviert"},
}};

// The seven value names, in the order of the freshly built choice list.
inline constexpr std::array<std::string_view, 7> kValueNames{
    "Wassertemperatur", "Oeltemperatur", "Ladelufttemperatur", "Ladedruck",
    "Batterie",         "Abgastemperatur", "Geschwindigkeit"};

// The text of a slot code, or an empty view for a digit that is no slot code.
constexpr std::string_view SlotText(char code) {
    for (const auto& c : kSlotCodes)
        if (c.code == code) return c.text;
    return {};
}

// The code written for a slot text ("Deaktiviert" -> '0'), or 0 for a text that has none.
constexpr char SlotCodeOf(std::string_view text) {
    for (const auto& c : kSlotCodes)
        if (c.text == text) return c.code;
    return 0;
}

constexpr bool IsValueName(std::string_view text) {
    for (auto name : kValueNames)
        if (name == text) return true;
    return false;
}

}  // namespace qb
