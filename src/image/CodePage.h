#pragma once
// The Windows-1252 code page, in which the editor shows the bytes of an image file as text: in
// its edit boxes and in its messages that quote a file's bytes.
#include <string>
#include <string_view>

namespace qb {

// The Unicode character that a byte stands for. The five bytes that the code page leaves
// undefined (81, 8D, 8F, 90, 9D) stand for the control characters of the same number, so that
// every byte has a character and comes back unchanged.
char16_t CodePageChar(unsigned char byte);

// Bytes as UTF-8 text, one character per byte by the code page.
std::string CodePageUtf8(std::string_view bytes);

}  // namespace qb
