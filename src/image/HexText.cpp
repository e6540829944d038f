#include "image/HexText.h"

#include <array>

#include "image/AppError.h"

namespace qb {

namespace {

// The value of every byte as a hex digit, -1 for a byte that is none: every record rebuild reads
// twenty pairs.
constexpr std::array<signed char, 256> kDigitValues = [] {
    std::array<signed char, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[static_cast<std::size_t>(c)] = -1;
        if (c >= '0' && c <= '9') values[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0');
        if (c >= 'A' && c <= 'F') values[static_cast<std::size_t>(c)] = static_cast<signed char>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f') values[static_cast<std::size_t>(c)] = static_cast<signed char>(c - 'a' + 10);
    }
    return values;
}();

int HexDigitValue(char c) { return kDigitValues[static_cast<unsigned char>(c)]; }

constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Reads the pair or throws the conversion error naming it with a "$" in front.
int ReadPair(std::string_view pair) {
    const int v = HexPairValue(pair);
    if (v < 0) throw ConversionError("$" + std::string(pair));
    return v;
}

// Positions 2..41 (1-based) as 20 pairs; a short line yields short or empty pairs.
std::string_view PairAt(std::string_view line, std::size_t index) {
    const std::size_t start = 1 + 2 * index;
    if (start >= line.size()) return {};
    return line.substr(start, 2);
}

}  // namespace

int HexPairValue(std::string_view pair) {
    if (pair.size() != 2) return -1;
    const int hi = HexDigitValue(pair[0]);
    const int lo = HexDigitValue(pair[1]);
    if (hi < 0 || lo < 0) return -1;
    return hi * 16 + lo;
}

std::string ByteToHex(unsigned value) {
    return {kUpperDigits[(value >> 4) & 0xF], kUpperDigits[value & 0xF]};
}

std::string RecordWithChecksum(std::string_view line) {
    std::string result;
    RecordWithChecksumInto(line, result);
    return result;
}

void RecordWithChecksumInto(std::string_view line, std::string& out) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 20; ++i) {
        // The usual case, two hex digits, read in place; anything else as ReadPair tells it.
        const std::size_t at = 1 + 2 * i;
        const int hi = at + 1 < line.size() ? kDigitValues[static_cast<unsigned char>(line[at])] : -1;
        const int lo = hi >= 0 ? kDigitValues[static_cast<unsigned char>(line[at + 1])] : -1;
        sum += static_cast<unsigned>(lo >= 0 ? hi * 16 + lo : ReadPair(PairAt(line, i)));
    }
    const unsigned checksum = (256 - sum % 256) % 256;
    out.assign(1, ':');
    out.append(line.size() > 1 ? line.substr(1, 40) : std::string_view{});
    out += kUpperDigits[checksum >> 4];
    out += kUpperDigits[checksum & 0xF];
}

bool IsCompleteRecordLine(std::string_view line) {
    if (line.size() != kRecordLineLength || line[0] != ':') return false;
    unsigned sum = 0;
    for (std::size_t at = 1; at < kRecordLineLength; at += 2) {
        const int hi = kDigitValues[static_cast<unsigned char>(line[at])];
        const int lo = kDigitValues[static_cast<unsigned char>(line[at + 1])];
        if (hi < 0 || lo < 0) return false;
        sum += static_cast<unsigned>(hi * 16 + lo);
    }
    return sum % 256 == 0;
}

std::string TextToHex(std::string_view text) {
    std::string hex(text.size() * 2, '0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        hex[2 * i] = kUpperDigits[c >> 4];
        hex[2 * i + 1] = kUpperDigits[c & 0xF];
    }
    return hex;
}

std::string HexToText(std::string_view hex) {
    std::string text;
    text.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(ReadPair(hex.substr(i, 2)));
    return text;
}

std::int64_t HexTextToInt64(std::string_view text) {
    std::string shown(text);
    if (!shown.empty() && shown[0] != '$') shown.insert(0, "$");
    // The "$" and 1 to 16 hex digits; more digits than a 64-bit value holds are an error.
    if (shown.size() < 2 || shown.size() > 17) throw ConversionError(shown);
    std::uint64_t value = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const int d = HexDigitValue(shown[i]);
        if (d < 0) throw ConversionError(shown);
        value = (value << 4) | static_cast<unsigned>(d);
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace qb
