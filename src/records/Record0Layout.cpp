#include "records/Record0Layout.h"

#include <cctype>

namespace qb::record0 {

namespace {

std::string_view Slice(std::string_view line, int position, int width) {
    // Positions count from 1, so position 10 is index 9; substr shortens a field that the line
    // cuts off.
    const auto index = static_cast<std::size_t>(position - 1);
    if (index >= line.size()) return {};
    return line.substr(index, static_cast<std::size_t>(width));
}

}  // namespace

std::string_view FieldText(std::string_view line, const Field& field) {
    return Slice(line, field.position, field.width);
}

std::string_view SwitchCode(FieldId id, bool on) {
    if (kFields[id].kind == FieldKind::Flag) return on ? "1" : "0";
    return on ? "01" : "00";
}

std::optional<bool> ReadSwitch(std::string_view line, FieldId id) {
    const std::string_view text = FieldText(line, kFields[id]);
    if (text == SwitchCode(id, true)) return true;
    if (text == SwitchCode(id, false)) return false;
    return std::nullopt;
}

std::optional<int> ReadLevel(std::string_view line, FieldId id) {
    const std::string_view text = FieldText(line, kFields[id]);
    if (text.size() == 1 && text[0] >= '0' + kMinLevel && text[0] <= '0' + kMaxLevel) return text[0] - '0';
    return std::nullopt;
}

std::optional<StartMode> ReadStart(std::string_view line) {
    const std::string_view text = FieldText(line, kFields[kStartBehaviour]);
    for (StartMode mode : kStartDecodeOrder)
        if (text == StartCode(mode)) return mode;
    return std::nullopt;
}

char SlotDigit(std::string_view line, int slot) {
    const std::string_view text = Slice(line, SlotPosition(slot), 1);
    // The 0 character equals none of the codes in kSlotDecodeOrder, so a missing slot matches
    // nothing.
    return text.empty() ? '\0' : text[0];
}

bool HasVersionMarker(std::string_view line) {
    return Slice(line, kVersionPosition, 2) == kVersionMarker;
}

char KeptSlotDigit(char fileDigit) {
    // The cast matters: std::isxdigit is undefined for negative char values, which bytes from 80
    // up can be.
    const auto c = static_cast<unsigned char>(fileDigit);
    if (std::isxdigit(c)) return static_cast<char>(std::toupper(c));
    return '0';
}

std::string FieldName(FieldId id) {
    const Field& field = kFields[id];
    // kGreetingLevel has no label, so the call goes on to the field before it, kGreeting, and
    // appends the suffix: "Begrüssung Stufe".
    if (!field.label.empty()) return std::string(field.label);
    // A level follows its switch in record order.
    if (field.kind == FieldKind::Level && id > 0) return FieldName(static_cast<FieldId>(id - 1)) + std::string(kLevelNameSuffix);
    return {};
}

std::string JoinFieldTexts(const std::array<std::string, kFieldCount>& texts) {
    std::string digits;
    for (const std::string& text : texts) digits += text;
    return digits;
}

}  // namespace qb::record0
