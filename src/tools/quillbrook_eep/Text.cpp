/*
 * Turns text into forms fit for printing on a terminal, and one of those forms back again.
 * Escaped() walks the UTF-8 byte by byte and writes controls as \xNN; Quote() wraps its result in
 * quotes and Unescaped() reverses it. TerminalSafeJson() makes a similar walk over finished JSON
 * but writes JSON's own kind of escape. The functions share no state.
 */
#include "tools/quillbrook_eep/Text.h"

#include "image/HexText.h"
#include "records/Greeting.h"

namespace qb::eep {

using std::string;
using std::string_view;

string Utf8OfBytes(string_view bytes) { return greeting::TextOfBytes(bytes).toStdString(); }

string Escaped(string_view utf8, bool quoted) {
    string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // 0x100 lies above every byte value, so it stands for "no control found".
        unsigned control = 0x100;
        if (c < 0x20 || c == 0x7F) control = c;
        // U+0080..U+009F: the code page's undefined bytes, which stand for themselves.
        if (c == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80)
            control = static_cast<unsigned char>(utf8[++i]);
        // C2 85 is U+0085: 85 & E0 is 80, so both bytes are consumed and \x85 is written. For C2
        // A0 the mask gives A0, and the character is copied unchanged.
        if (control < 0x100) {
            out += "\\x" + ByteToHex(control);
        } else {
            if ((quoted && c == '"') || c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<string> Unescaped(string_view text) {
    string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            out += text[++i];
            continue;
        }
        // Both digits must exist before they are read. \x1B gives 1 * 16 + 11 = 27, the escape
        // character.
        if (i + 3 < text.size() && text[i + 1] == 'x') {
            int code = 0;
            for (std::size_t k = i + 2; k < i + 4; ++k) {
                const char c = text[k];
                const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (digit < 0) return std::nullopt;
                code = code * 16 + digit;
            }
            // The controls that Escaped() writes: C0 and DEL as themselves, C1 as U+0080..U+009F.
            if (code < 0x20 || code == 0x7F) {
                out += static_cast<char>(code);
            } else if (code >= 0x80 && code <= 0x9F) {
                out += static_cast<char>(0xC2);
                out += static_cast<char>(code);
            } else {
                // \x41 ends here: 65 is "A", which Escaped() writes as itself.
                return std::nullopt;
            }
            i += 3;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

string Quote(string_view utf8) { return "\"" + Escaped(utf8, true) + "\""; }

string TerminalSafeJson(string_view json) {
    string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        unsigned control = 0x100;
        // C0 bytes pass through, because outside strings they are JSON's line breaks and
        // indentation.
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
