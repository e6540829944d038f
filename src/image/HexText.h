#pragma once
// Hex text routines of the image file. Texts are byte strings: one character is one byte.
#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// Length of a record line: ":" + 20 byte pairs + checksum pair.
inline constexpr std::size_t kRecordLineLength = 43;

// The fields of a record line (1-based positions): the start code ":" at 1, the byte count at
// 2-3, the load address at 4-7, the record type at 8-9 (together the line head), data byte k at
// 10 + 2k and 11 + 2k, the checksum at 42-43. A data record of 16 bytes has the byte count "10"
// and the record type "00".
inline constexpr int kByteCountPosition = 2;
inline constexpr int kRecordTypePosition = 8;
inline constexpr int kDataPosition = 10;
inline constexpr int kChecksumPosition = 42;
inline constexpr std::string_view kDataByteCount = "10";
inline constexpr std::string_view kDataRecordType = "00";

// The record line with a fresh checksum: ":" + positions 2..41 as they stand + two
// upper-case checksum digits. Throws ConversionError for a pair that is not two hex digits.
std::string RecordWithChecksum(std::string_view line);
// The same into a string of the caller's (whose storage is reused); out must not be line's.
void RecordWithChecksumInto(std::string_view line, std::string& out);

// Two upper-case hex digits per character (byte). "AB" -> "4142".
std::string TextToHex(std::string_view text);

// One character per hex digit pair (either case); an odd last digit is ignored.
std::string HexToText(std::string_view hex);

// A hex number with or without a leading "$", into a signed 64-bit integer.
std::int64_t HexTextToInt64(std::string_view text);

// Reads one pair of hex digits (either case) into 0..255; -1 when it is not two hex digits.
int HexPairValue(std::string_view pair);

// Two upper-case hex digits of a byte value.
std::string ByteToHex(unsigned value);

// True when the line is a complete record line: 43 characters, 20 hex pairs, a ":" at the
// start and the correct checksum (either case).
bool IsCompleteRecordLine(std::string_view line);

}  // namespace qb
