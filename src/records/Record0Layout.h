#pragma once
// Record 0, the general settings: where each setting lies in record line 0 and which codes it
// takes. Positions are 1-based character positions of the record line; data byte k occupies
// positions 10 + 2k (high nibble) and 11 + 2k (low nibble). All codes are compared exactly
// (upper-case hex digits).
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qb::record0 {

// How a field is written and read.
enum class FieldKind {
    Switch,          // two digits: "01" on, "00" off
    Flag,            // one digit beside a level: "1" on, "0" off
    Level,           // one digit "1" to "9" (kMinLevel to kMaxLevel)
    StartBehaviour,  // two digits: "00" off, "01" Mod 1, "02" Mod 2
    Slot,            // one slot code (SlotCodes.h)
    Reserved,        // always the fixed text
};

// The fields of data bytes 0 to 14, in record order.
enum FieldId : int {
    kCanDongle,
    kSteeringWheel,
    kSteeringLevel,
    kStartBehaviour,
    kSlot1,
    kSlot2,
    kSlot3,
    kSlot4,
    kSlot5,
    kSlot6,
    kSlot7,
    kReservedByte6Low,
    kRoundWater,
    kRoundOil,
    kRoundBoost,
    kRoundChargeAir,
    kRoundExhaust,
    kWarning,
    kReservedByte13,
    kGreeting,
    kGreetingLevel,
    kFieldCount
};

struct Field {
    FieldId id;
    int position;            // first position in the record line
    int width;               // number of digits
    FieldKind kind;
    std::string_view label;  // the caption of its row on page 1 (empty: none of its own)
    std::string_view fixed;  // what a reserved field always holds
};

inline constexpr std::array<Field, kFieldCount> kFields{{
    {kCanDongle, 10, 2, FieldKind::Switch, "CAN Dongle", {}},
    {kSteeringWheel, 12, 1, FieldKind::Flag, "Multifunktionslenkrad", {}},
    {kSteeringLevel, 13, 1, FieldKind::Level, {}, {}},
    {kStartBehaviour, 14, 2, FieldKind::StartBehaviour, "Startverhalten", {}},
    {kSlot1, 16, 1, FieldKind::Slot, "Anzeigeplatz 1", {}},
    {kSlot2, 17, 1, FieldKind::Slot, "Anzeigeplatz 2", {}},
    {kSlot3, 18, 1, FieldKind::Slot, "Anzeigeplatz 3", {}},
    {kSlot4, 19, 1, FieldKind::Slot, "Anzeigeplatz 4", {}},
    {kSlot5, 20, 1, FieldKind::Slot, "Anzeigeplatz 5", {}},
    {kSlot6, 21, 1, FieldKind::Slot, "Anzeigeplatz 6", {}},
    {kSlot7, 22, 1, FieldKind::Slot, "Anzeigeplatz 7", {}},
    {kReservedByte6Low, 23, 1, FieldKind::Reserved, {}, "0"},
    {kRoundWater, 24, 2, FieldKind::Switch, "Wassertemperatur runden", {}},
    {kRoundOil, 26, 2, FieldKind::Switch, "Oeltemperatur runden", {}},
    {kRoundBoost, 28, 2, FieldKind::Switch, "Ladedruck runden", {}},
    {kRoundChargeAir, 30, 2, FieldKind::Switch, "Ladelufttemperatur runden", {}},
    {kRoundExhaust, 32, 2, FieldKind::Switch, "Abgastemperatur runden", {}},
    {kWarning, 34, 2, FieldKind::Switch, "Warneinstellungen", {}},
    {kReservedByte13, 36, 2, FieldKind::Reserved, {}, "00"},
    {kGreeting, 38, 1, FieldKind::Flag, "Begrüssung", {}},
    {kGreetingLevel, 39, 1, FieldKind::Level, {}, {}},
}};

// Number of data digits that the fields make up (data bytes 0 to 14).
inline constexpr std::size_t kDataDigits = 30;

// The version marker: data byte 15, taken over from the image file unchanged.
inline constexpr int kVersionPosition = 40;
inline constexpr std::string_view kVersionMarker = "0A";

// The display slots 1 to 7: their fields and positions (slot k at position 15 + k).
inline constexpr int kSlotCount = 7;
constexpr FieldId SlotField(int slot) { return static_cast<FieldId>(kSlot1 + slot - 1); }
constexpr int SlotPosition(int slot) { return kFields[SlotField(slot)].position; }
// The order in which the decoder tests the slot codes, each over slots 1 to 7.
inline constexpr std::string_view kSlotDecodeOrder = "F12345670";

// The five rounding switches, in record order.
// The levels that a level field holds and its scroll bar offers.
inline constexpr int kMinLevel = 1;
inline constexpr int kMaxLevel = 9;

inline constexpr std::array<FieldId, 5> kRoundingSwitches{kRoundWater, kRoundOil, kRoundBoost, kRoundChargeAir,
                                                          kRoundExhaust};

// Start behaviour and its codes.
enum class StartMode { Off, Mod1, Mod2 };
constexpr std::string_view StartCode(StartMode mode) {
    switch (mode) {
        case StartMode::Mod1: return "01";
        case StartMode::Mod2: return "02";
        case StartMode::Off: break;
    }
    return "00";
}
// The order in which the decoder tests the start codes.
inline constexpr std::array<StartMode, 3> kStartDecodeOrder{StartMode::Mod1, StartMode::Mod2, StartMode::Off};
// The caption of a start behaviour's radio button.
constexpr std::string_view StartCaption(StartMode mode) {
    switch (mode) {
        case StartMode::Mod1: return "Mod 1";
        case StartMode::Mod2: return "Mod 2";
        case StartMode::Off: break;
    }
    return "OFF";
}

// The name of a field in a listing of the settings: its row caption; a level, which has no
// caption of its own, is named after its switch's row ("Begrüssung Stufe"); a reserved field
// has no name.
std::string FieldName(FieldId id);
inline constexpr std::string_view kLevelNameSuffix = " Stufe";
// The name of the version marker in a listing of the settings.
inline constexpr std::string_view kVersionName = "Versionskennung";

// The message shown for an image without the version marker; the program ends after it.
inline constexpr std::string_view kVersionMessageTitle = "Versionvergleich";
inline constexpr std::string_view kVersionMessage = "Quillbrook 4 ab Version 1.50 verwendbar ! .";

// The text of a field in a record line; shorter (or empty) where the line ends before it.
std::string_view FieldText(std::string_view line, const Field& field);

// The code a switch or flag field is written with.
std::string_view SwitchCode(FieldId id, bool on);
// A switch or flag as the line holds it; nothing for any other value.
std::optional<bool> ReadSwitch(std::string_view line, FieldId id);
// A level digit "1" to "9" as the line holds it; nothing for any other value.
std::optional<int> ReadLevel(std::string_view line, FieldId id);
// The start behaviour as the line holds it; nothing for any other value.
std::optional<StartMode> ReadStart(std::string_view line);
// The character at a slot's position; 0 when the line ends before it.
char SlotDigit(std::string_view line, int slot);

// True when positions 40-41 hold exactly the version marker.
bool HasVersionMarker(std::string_view line);

// What is written back for a slot whose digit is no slot code, until the slot gets a value:
// the same digit when it is a hex digit (upper case), otherwise "0" (no display value).
char KeptSlotDigit(char fileDigit);

// The data digits: the field texts joined in record order.
std::string JoinFieldTexts(const std::array<std::string, kFieldCount>& texts);

}  // namespace qb::record0
