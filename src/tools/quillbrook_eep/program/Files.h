#pragma once
// How quillbrook-eep meets the files it is named: a name means the file that the system opens
// for it, an image is read only as the editor reads one, and every command tells the same cause
// of a failure in the same words.
#include <QString>
#include <QTemporaryDir>

#include "image/ImageFile.h"
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace qb::eep {

inline constexpr std::string_view kProgram = "quillbrook-eep";

// The file a name from the command line means: relative to the current folder, resolved as the
// system resolves it (a link before ".."). A name holds its bytes as FileName.h says.
QString SystemName(const QString& given);

// The file itself that a name (as SystemName() gives it) leads to, as the system knows it: its
// device and inode, the same for every name of one file (a link, a hard link, a bind mount);
// empty where no file is there. On Windows its canonical path.
QString FileKey(const QString& path);

// An image file's bytes, or the system's words for why it cannot be read: only a regular file
// of at most 64 MiB, so that a device, a pipe or an endless file is refused before a byte is read.
struct ImageBytes {
    bool ok = false;
    std::string bytes;
    std::string error;  // "No such file or directory", "Is a directory", "not a regular file", ...
    qb::FileIdentity identity;  // which file was read
    // What a replacement of the file must find there still (DurableBatch::Stage).
    qb::FileAsRead AsRead() const { return {identity, bytes}; }
};
ImageBytes ReadImageBytes(const QString& path);
// Why a file or a pipe is refused for its size: "larger than 64 MiB".
std::string TooLargeWords();
// SETTINGS' bytes: the same, but a pipe or a FIFO (a shell's <(...), /dev/stdin) is read to its
// end as well, as the standard input is.
ImageBytes ReadSettingsBytes(const QString& path);

// Why a file was not written because another program changed, replaced or removed it after it
// was read (FileChangedError): nothing of the other program's is overwritten, and a second run
// reads what the file holds then.
inline constexpr std::string_view kChangedMeanwhile = "changed by another program while it was read; left as it is";
bool ChangedMeanwhile(const std::exception_ptr& error);

// A scratch folder for --dry-run in the system's folder for temporary files, and only there (Qt
// names none when TMPDIR leads nowhere, and a scratch folder is then never made elsewhere);
// nothing when there is none.
std::unique_ptr<QTemporaryDir> ScratchFolder();
// Writes the bytes to a new file there; false when they are not all written.
bool WriteScratchCopy(const QString& path, std::string_view bytes);

// A file's name as the tool's text output shows it, so that each file keeps its one line of a
// listing, no name commands the terminal and two different names never look alike: each byte
// that is no UTF-8 as \xNN ("Gr\xFC\xDFe.eep"), the control characters, newline and tab among
// them, as \xNN too (a C1 control, U+0080 to U+009F, by its two bytes: \xC2\x85), and a
// backslash as \\. Read back, \\ is a backslash, \xNN the byte NN, and every other character
// its UTF-8 bytes. On Windows, where a backslash separates folders and a name holds no control
// character, a backslash stays as it is. JSON writes names in the same form, as JSON strings.
std::string ShownName(const QString& name);

// Text of the command line (a value, a setting's name, a NAME=VALUE, a command, an option) as a
// message quotes it, on the message's one line, as a value is written (Escaped() in Text.h):
// control characters, a newline among them, as \xNN, a backslash as \\ (quoted: '"' as \"
// too), and each byte that is no UTF-8 as \xNN, as the argument held it (FileName.h).
std::string ShownArgument(const QString& text, bool quoted = false);

// "quillbrook-eep: NAME: cannot open: WHY", a line (NAME as ShownName() shows it).
std::string CannotOpen(std::string_view name, std::string_view why);

}  // namespace qb::eep
