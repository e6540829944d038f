#pragma once
// How quillbrook-eep writes what a file holds: as text that a terminal shows and never obeys,
// and that is always valid UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace qb::eep {

// Bytes of the file as UTF-8 text, by the editor's code page (E4 is "ä"); the bytes that the
// code page leaves undefined become the C1 control characters of the same number.
std::string Utf8OfBytes(std::string_view bytes);

// A text as the terminal is to show it: control characters (C0, DEL and C1) as \xNN and '\'
// behind a backslash, so that a byte of a file never commands the terminal; quoted, also '"'
// behind a backslash.
std::string Escaped(std::string_view utf8, bool quoted);
// The text that Escaped() wrote, back as it was: \\ and \" undone, and \xNN (in either case)
// read as the character of byte NN in the editor's code page, as Escaped() writes a file's
// control bytes and as a person may write any byte (\x41 is "A", \xE4 "ä"). Nothing for a
// backslash that starts none of these.
std::optional<std::string> Unescaped(std::string_view text);
// The first backslash of the text that starts no escape, with what follows it ("\q", "\x4G",
// "\" at the end); empty when Unescaped() reads the text.
std::string BadEscape(std::string_view text);
// The text in double quotes, escaped.
std::string Quote(std::string_view utf8);

// Any text as it goes to the terminal: valid UTF-8, each byte that is not part of a UTF-8
// character written as \xNN, and the control characters but newline and tab (the rest of C0,
// DEL and C1) as \xNN. Everything the program prints passes through it, so that no byte of a
// file, a file name or SETTINGS commands the terminal, whichever message quotes it. Text that
// is safe already (every listing, JSON) passes unchanged.
std::string TerminalText(std::string_view text);

// JSON as Qt writes it escapes the C0 control characters in strings, but not DEL and the C1
// controls (U+0080 to U+009F), which some terminals obey: they are written as \u00XX too.
std::string TerminalSafeJson(std::string_view json);

}  // namespace qb::eep
