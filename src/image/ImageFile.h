#pragma once
// The image file as a list of lines. A line is a byte string: every byte value from 0x01 to
// 0xFF survives reading and writing unchanged.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

using Lines = std::vector<std::string>;

// Splits a file's bytes into lines at CR LF, a lone CR and a lone LF. A line break at the very
// end adds no empty line; a byte 0 ends the text.
Lines SplitImageText(std::string_view bytes);

// The file's bytes: every line followed by CR LF, the last one included.
std::string JoinImageLines(const Lines& lines);

// True when the path names an existing regular file (a folder is no image file).
bool ImageFileExists(const QString& path);

// The largest file taken as an image: an image is a few hundred bytes, and anything beyond this
// is refused unread instead of filling the memory.
inline constexpr long long kMaxImageFileSize = 64LL * 1024 * 1024;

// Why a file's bytes could not be read.
enum class ReadRefusal { None, CannotOpen, NotRegularFile, TooLarge, ReadError };

// A whole file's bytes, read only from a regular file of at most kMaxImageFileSize bytes: a
// device, a pipe or an endless file is refused before a byte is read, so a read always ends.
struct FileBytes {
    std::string bytes;
    ReadRefusal refusal = ReadRefusal::None;
    QString reason;  // the system's words for CannotOpen and ReadError, otherwise empty
    bool ok() const { return refusal == ReadRefusal::None; }
};
FileBytes ReadFileBytes(const QString& path);

// Reads the file's lines (through ReadFileBytes). Throws "Datei <name> kann nicht geöffnet
// werden" when it cannot.
Lines ReadImageLines(const QString& path);

// Replaces the file's whole content with the lines, atomically: the bytes go to a temporary
// file beside it, which replaces the file only when every byte was written. Throws
// "Datei <name> kann nicht erstellt werden" and leaves the existing file untouched on failure.
void WriteImageLines(const QString& path, const Lines& lines);

}  // namespace qb
