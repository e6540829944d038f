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
// The text that Escaped() wrote, back as it was: \xNN, \\ and (quoted) \" undone. Nothing
// for a backslash that Escaped() never writes.
std::optional<std::string> Unescaped(std::string_view text);
// The text in double quotes, escaped.
std::string Quote(std::string_view utf8);

// JSON as Qt writes it escapes the C0 control characters in strings, but not DEL and the C1
// controls (U+0080 to U+009F), which some terminals obey: they are written as \u00XX too.
std::string TerminalSafeJson(std::string_view json);

}  // namespace qb::eep
