/*
 * Turns the greeting lines of record 1 into text and back, with everything upper-cased on the way.
 * Reading goes from LineDigits through DecodeLine to TextOfBytes; writing goes from BytesOfText to
 * TextToHexPadded. Between text and hex digits stand code-page bytes, and the capitals are made
 * there by UpperByte, so both directions agree on them. The functions keep no state and can be
 * called in any order.
 */
#include "records/Greeting.h"

#include "image/CodePage.h"
#include "image/HexText.h"

namespace qb::greeting {

char16_t CharOfByte(unsigned char byte) { return CodePageChar(byte); }

// Below 80 and from A0 to FF the character number is the byte itself; the rest is found by trying
// 80 to 9F, as for "€" (U+20AC), which gives 80. On false, byte is left as it was.
bool ByteOfChar(char16_t ch, unsigned char& byte) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        byte = static_cast<unsigned char>(ch);
        return true;
    }
    for (unsigned b = 0x80; b <= 0x9F; ++b) {
        if (CodePageChar(static_cast<unsigned char>(b)) == ch) {
            byte = static_cast<unsigned char>(b);
            return true;
        }
    }
    return false;
}

unsigned char ByteOfCharOrQuestionMark(char16_t ch) {
    unsigned char byte = '?';
    return ByteOfChar(ch, byte) ? byte : static_cast<unsigned char>('?');
}

unsigned char UpperByte(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 0x20);
    // F7 (÷) is left out because subtracting 20 would give D7, the multiplication sign; ß (DF)
    // lies below the range and stays.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<unsigned char>(byte - 0x20);
    switch (byte) {
        case 0xFF: return 0x9F;  // ÿ -> Ÿ
        case 0x9A: return 0x8A;  // š -> Š
        case 0x9C: return 0x8C;  // œ -> Œ
        case 0x9E: return 0x8E;  // ž -> Ž
        default: return byte;
    }
}

std::string UpperBytes(std::string_view bytes) {
    std::string upper(bytes);
    for (char& c : upper) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
    return upper;
}

QString TextOfBytes(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) text += QChar(CharOfByte(static_cast<unsigned char>(c)));
    return text;
}

std::string BytesOfText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) bytes += static_cast<char>(ByteOfCharOrQuestionMark(ch.unicode()));
    return bytes;
}

QString UpperText(const QString& text) { return TextOfBytes(UpperBytes(BytesOfText(text))); }

std::string TextToHexPadded(std::string_view bytes) {
    std::string hex = TextToHex(UpperBytes(bytes));
    // 16 digits: "AB" gives "4142" and twelve zeros.
    const std::size_t digits = 2 * kLineLength;
    if (hex.size() < digits) hex.append(digits - hex.size(), '0');
    return hex;
}

std::string RemainingCharsText(std::string_view bytes) {
    const int left = kLineLength - static_cast<int>(bytes.size());
    if (left >= kLineLength) return "keine Zeichen vorhanden ";
    if (left <= 0) return "alle Zeichen vergeben";
    return "noch " + std::to_string(left) + " Zeichen";
}

std::string LineDigits(std::string_view recordLine, int line) {
    const LineLayout& at = kLines.at(static_cast<std::size_t>(line));
    // Position 26 becomes index 25, and 41 - 26 + 1 gives 16 digits. A line number other than 0 or
    // 1 throws from at().
    const auto start = static_cast<std::size_t>(at.firstPosition - 1);
    if (start >= recordLine.size()) return {};
    return std::string(recordLine.substr(start, static_cast<std::size_t>(at.lastPosition - at.firstPosition + 1)));
}

std::string DecodeLine(std::string_view lineDigits) {
    std::string text = UpperBytes(HexToText(lineDigits));
    // What follows the first 00 is dropped even if it is not 00: 41 42 00 43 gives "AB".
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.erase(end);
    return text;
}

bool IsAllowedCharacter(int code) {
    switch (code) {
        case 8: case 9: case 13: case 27:   // backspace, tab, carriage return, escape
        case 32: case 42: case 43: case 45: case 46:  // blank * + - .
        case 58: case 61:                   // : =
        case 188:                           // ¼
            return true;
        default:
            return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    }
}

}  // namespace qb::greeting
