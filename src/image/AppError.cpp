/*
 * Builds the program's German error texts as AppError values. The functions return the error
 * instead of throwing it, so a caller can throw it or, as DurableBatch does, keep it in an
 * exception_ptr. A changed file has a class of its own and can be caught by type. ErrorBoxText
 * adds the full stop separately, so stored messages lack it.
 */
#include "image/AppError.h"

#include "image/CodePage.h"

namespace qb {

AppError ConversionError(std::string_view offending) {
    // The offending text is bytes of the file, shown as the editor shows them: by its code page.
    return AppError("'" + CodePageUtf8(offending) + "' ist kein gültiger Integerwert");
}

AppError ListIndexError(long long index) {
    return AppError("Listenindex überschreitet das Maximum (" + std::to_string(index) + ")");
}

// The name goes in unconverted, so it must already be displayable UTF-8, such as ShownFileName
// gives.
AppError FileOpenError(std::string_view fileName) {
    return AppError("Datei " + std::string(fileName) + " kann nicht geöffnet werden");
}

AppError FileCreateError(std::string_view fileName, std::string_view cause) {
    return AppError("Datei " + std::string(fileName) + " kann nicht erstellt werden", std::string(cause));
}

AppError OwnershipNotKeptError(std::string_view fileName, std::string_view owner, std::string_view group) {
    std::string lost;
    // Owner "anna" and group "staff" give "Besitzer anna und Gruppe staff können"; a single loss
    // takes "kann".
    if (!owner.empty()) lost = "Besitzer " + std::string(owner);
    if (!group.empty()) lost += (lost.empty() ? "Gruppe " : " und Gruppe ") + std::string(group);
    const bool both = !owner.empty() && !group.empty();
    return AppError("Datei " + std::string(fileName) + " kann nicht gespeichert werden: " + lost +
                    (both ? " können" : " kann") + " nicht beibehalten werden");
}

AppError AttributeNotKeptError(std::string_view fileName, std::string_view what, std::string_view cause) {
    return AppError("Datei " + std::string(fileName) + " kann nicht gespeichert werden: " + std::string(what) +
                        " kann nicht beibehalten werden",
                    std::string(cause));
}

FileChangedError::FileChangedError(std::string_view fileName)
    : AppError("Datei " + std::string(fileName) + " wurde inzwischen von einem anderen Programm geändert") {}

AppError InsertLineError() { return AppError("Zeile kann nicht eingefügt werden"); }

// The comparison is strict, so a message ending in "." gets no second one; an empty message stays
// empty.
std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // Compared as a byte: every multi-byte UTF-8 character's last byte sorts after ".".
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace qb
