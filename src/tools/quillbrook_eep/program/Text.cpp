#include "tools/quillbrook_eep/program/Text.h"

#include <algorithm>

#include "image/HexText.h"
#include "records/Greeting.h"

namespace qb::eep {

using std::string;
using std::string_view;

string Utf8OfBytes(string_view bytes) {
    // The code page's first half is ASCII, which is UTF-8 as it stands (nearly every value read).
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return string(bytes);
    return greeting::TextOfBytes(bytes).toStdString();
}

string Escaped(string_view utf8, bool quoted) {
    string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned control = 0x100;
        if (c < 0x20 || c == 0x7F) control = c;
        // U+0080..U+009F: the code page's undefined bytes, which stand for themselves.
        if (c == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80)
            control = static_cast<unsigned char>(utf8[++i]);
        if (control < 0x100) {
            out += "\\x" + ByteToHex(control);
        } else {
            if ((quoted && c == '"') || c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The length of the escape at text[i] (a backslash), 0 when it is none.
std::size_t EscapeLength(string_view text, std::size_t i) {
    if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) return 2;
    if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) return 4;
    return 0;
}

}  // namespace

std::optional<string> Unescaped(string_view text) {
    string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        switch (EscapeLength(text, i)) {
            case 2: out += text[++i]; break;
            case 4:
                // The byte's character: C0 and DEL as themselves, the undefined bytes of 80 to 9F
                // as the C1 controls of their number, the rest as the code page has them.
                out += Utf8OfBytes(string(1, static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]))));
                i += 3;
                break;
            default: return std::nullopt;
        }
    }
    return out;
}

string BadEscape(string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') continue;
        const std::size_t length = EscapeLength(text, i);
        if (length == 0) {
            // The backslash with what an escape would hold: \q, \x4G, \x4.
            std::size_t end = i + 2;
            if (i + 1 < text.size() && text[i + 1] == 'x') end = i + 4;
            return string(text.substr(i, end - i));
        }
        i += length - 1;
    }
    return {};
}

string Quote(string_view utf8) { return "\"" + Escaped(utf8, true) + "\""; }

string TerminalText(string_view text) {
    string out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = byte(i);
        // The length of the UTF-8 character that starts here; 0 for a byte that starts none.
        std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length > 1) {
            if (i + length > text.size()) length = 0;
            for (std::size_t k = 1; length && k < length; ++k)
                if ((byte(i + k) & 0xC0) != 0x80) length = 0;
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            if (length == 3 && ((c == 0xE0 && byte(i + 1) < 0xA0) || (c == 0xED && byte(i + 1) >= 0xA0))) length = 0;
            if (length == 4 && ((c == 0xF0 && byte(i + 1) < 0x90) || (c == 0xF4 && byte(i + 1) >= 0x90))) length = 0;
        }
        unsigned control = 0x100;
        if (length == 1 && ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)) control = c;
        if (length == 2 && c == 0xC2 && byte(i + 1) < 0xA0) control = byte(i + 1);  // C1
        if (length == 0) control = c;
        if (control < 0x100) {
            out += "\\x" + ByteToHex(control);
            i += length == 0 ? 1 : length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

string TerminalSafeJson(string_view json) {
    string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        unsigned control = 0x100;
        if (c == 0x7F) control = c;
        if (c == 0xC2 && i + 1 < json.size() && (static_cast<unsigned char>(json[i + 1]) & 0xE0) == 0x80)
            control = static_cast<unsigned char>(json[++i]);
        if (control < 0x100)
            out += "\\u00" + ByteToHex(control);
        else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace qb::eep
