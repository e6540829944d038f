#pragma once
// Record 1: the two greeting lines that the device shows on the driver-information display.
// A line holds at most eight characters; each character is one byte of the Windows-1252 code
// page, stored as two upper-case hex digits, and a short line is filled up with 00 bytes.
// Byte strings hold one byte per char, as in the hex text routines.
#include <QString>
#include <array>
#include <string>
#include <string_view>

namespace qb::greeting {

// Characters per greeting line.
inline constexpr int kLineLength = 8;

// Where a greeting line lies in record 1's record line (1-based positions, both inclusive).
struct LineLayout {
    int firstPosition;
    int lastPosition;
    std::string_view name;  // its name in a listing of the settings
};
inline constexpr std::array<LineLayout, 2> kLines{{
    {10, 25, "Zeile 1"},  // line 1: data bytes 0 to 7
    {26, 41, "Zeile 2"},  // line 2: data bytes 8 to 15
}};

// --- the Windows-1252 code page
// The Unicode character that a byte stands for. The five bytes that the code page leaves
// undefined (81, 8D, 8F, 90, 9D) stand for the control characters of the same number, so that
// every byte has a character and comes back unchanged.
char16_t CharOfByte(unsigned char byte);
// The byte of a character; false when the code page has no byte for it.
bool ByteOfChar(char16_t ch, unsigned char& byte);
// The byte of a character, or "?" (3F) when the code page has no byte for it.
unsigned char ByteOfCharOrQuestionMark(char16_t ch);

// Upper-casing by the code page: a-z to A-Z, à-þ (except ÷) to À-Þ, ÿ to Ÿ (9F), š to Š,
// œ to Œ, ž to Ž; every other byte stays.
unsigned char UpperByte(unsigned char byte);
std::string UpperBytes(std::string_view bytes);

// The text that the edit boxes show for a byte string, and the bytes of an edit box's text
// (a character without a byte in the code page becomes "?").
QString TextOfBytes(std::string_view bytes);
std::string BytesOfText(const QString& text);
// An edit box's text upper-cased by the code page and reduced to what the code page can store.
QString UpperText(const QString& text);

// --- the line codec
// The encoded form of one line: upper-cased, two hex digits per byte, filled up with "00" to
// 16 digits (a longer line is not cut: its hex text is longer than 16 digits).
std::string TextToHexPadded(std::string_view bytes);
// How many characters are left in a line: "keine Zeichen vorhanden " (empty line),
// "alle Zeichen vergeben" (eight or more), otherwise "noch N Zeichen".
std::string RemainingCharsText(std::string_view bytes);
// The hex digits of greeting line `line` (0 or 1) in a record line; a short record line gives
// what is there.
std::string LineDigits(std::string_view recordLine, int line);
// A greeting line as decoded from its hex digits: upper-cased and cut before its first 00
// byte. Throws the conversion error for digits that are not hexadecimal.
std::string DecodeLine(std::string_view lineDigits);

// The typed characters that a greeting line takes, by their code-page byte: backspace, tab,
// carriage return, escape, blank, * + - . 0-9 : = A-Z a-z and "¼" (BC).
bool IsAllowedCharacter(int code);

}  // namespace qb::greeting
