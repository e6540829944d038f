#pragma once
// The program's error model: every failure that ends a command is an AppError carrying
// the German text that the error box shows.
#include <exception>
#include <string>
#include <string_view>

namespace qb {

class AppError : public std::exception {
public:
    explicit AppError(std::string message, std::string cause = {})
        : message_(std::move(message)), cause_(std::move(cause)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    // The system's words for what failed beneath the message ("No space left on device"), where
    // there are any; the error box shows the message alone, as it always has.
    const std::string& cause() const noexcept { return cause_; }

private:
    std::string message_;  // UTF-8
    std::string cause_;    // UTF-8
};

// "'$XY' ist kein gültiger Integerwert": a text that is no hexadecimal number (bytes of the
// file, quoted in the editor's code page).
AppError ConversionError(std::string_view offending);
// "Listenindex überschreitet das Maximum (k)": a list line that does not exist.
AppError ListIndexError(long long index);
// "Datei <name> kann nicht geöffnet werden" / "... erstellt werden".
AppError FileOpenError(std::string_view fileName);
AppError FileCreateError(std::string_view fileName, std::string_view cause = {});
// "Datei <name> kann nicht gespeichert werden: Gruppe <group> kann nicht beibehalten werden" (or
// "Besitzer <owner> ...", or both): a save that would give the file to another owner or group.
// An empty owner or group is one that is kept.
AppError OwnershipNotKeptError(std::string_view fileName, std::string_view owner, std::string_view group);
// "Datei <name> kann nicht gespeichert werden: <what> kann nicht beibehalten werden": a save whose
// new file could not get the old one's ACL ("Zugriffssteuerungsliste (ACL)"), an extended
// attribute ("erweitertes Attribut user.x") or a file flag ("Dateiattribut A").
// The cause, in the tool's words: "its extended attribute user.x cannot be kept".
AppError AttributeNotKeptError(std::string_view fileName, std::string_view what, std::string_view cause);
// A replacement not made because the file is no longer the one read or holds other bytes: another
// program changed, replaced or removed it meanwhile. The file is left as it is.
class FileChangedError : public AppError {
public:
    explicit FileChangedError(std::string_view fileName);
};
// "Zeile kann nicht eingefügt werden": a list insertion past the end.
AppError InsertLineError();

// The text of the program's error box: the message with a full stop appended when its last
// character sorts after "." (so "...Integerwert" gains one, "...Maximum (3)" does not).
std::string ErrorBoxText(std::string_view message);

// The title of the program's error box.
inline constexpr const char* kProgramTitle = "Quillbrook 4";

}  // namespace qb
