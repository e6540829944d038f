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

string Quote(string_view utf8) { return "\"" + Escaped(utf8, true) + "\""; }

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
