#pragma once
// File names as the system holds them. On Linux a name is a string of bytes that need not be
// UTF-8 (a Latin-1 "Gr\xFC\xDFe.eep" that an older system wrote); Qt's own conversion makes
// such bytes U+FFFD, and the name then opens no file. Here every byte that is no part of a UTF-8
// character is held as one of the code points U+DC80 to U+DCFF (lone surrogates, which no UTF-8
// text decodes to), so that the name gives back its bytes exactly; every other name is the same
// QString as Qt makes of it. Windows names are UTF-16 and arrive whole through Qt.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace qb {

// The name of these bytes: UTF-8 characters as they are, every other byte as U+DC80 + (byte - 0x80).
QString FileNameFromBytes(std::string_view bytes);
// The bytes of such a name, for the system's calls.
QByteArray FileNameBytes(const QString& name);

// The length of the UTF-8 character at the start of the bytes; 0 where they start none (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut sequence).
std::size_t Utf8Length(std::string_view bytes);

// The name as the program shows it (UTF-8): its characters, and every byte that is no UTF-8
// as \xNN ("Gr\xFC\xDFe.eep").
std::string ShownFileName(const QString& name);

// The current folder, as a name of its bytes.
QString CurrentFolder();

// The program's arguments (its name first), each as a name of its bytes; on Windows as Qt took
// them from the wide command line.
QStringList ProgramArguments(int argc, char** argv);

}  // namespace qb
