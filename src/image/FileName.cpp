/*
 * Converts file names between the system's bytes and QString while keeping bytes that are not
 * UTF-8. FileNameFromBytes and ShownFileName both let Utf8Length decide what counts as a
 * character, and FileNameBytes undoes the first conversion. ShownFileName starts from those bytes
 * again, and its escaped text is for messages, not for opening files. CurrentFolder and, outside
 * Windows, ProgramArguments pass the system's text through the same conversion.
 */
#include "image/FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#ifndef _WIN32
#include <climits>
#include <cstdlib>
#include <unistd.h>
#endif

namespace qb {

namespace {

constexpr char16_t kByteBase = 0xDC00;  // a byte b >= 0x80 that is no UTF-8 is held as kByteBase + b

bool IsHeldByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

}  // namespace

// The first byte is read unchecked, so the text must not be empty; both callers here ask only
// while bytes remain.
std::size_t Utf8Length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return i < s.size() && b(i) >= lo && b(i) <= hi;
    };
    const unsigned c = b(0);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // be a surrogate. ED B3 BC, for example, would decode to U+DCFC, the code point that holds
        // byte FC.
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

QString FileNameFromBytes(std::string_view bytes) {
    // Each run of UTF-8 characters is converted at once (a whole name, as a rule), each byte
    // between the runs on its own.
    QString name;
    name.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        std::size_t run = 0;
        while (run < bytes.size()) {
            const std::size_t n = Utf8Length(bytes.substr(run));
            if (n == 0) break;
            run += n;
        }
        if (run > 0) {
            name += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(run));
            bytes.remove_prefix(run);
        } else {
            // Byte FC becomes U+DCFC. Only one byte is taken, since the next may start a
            // character.
            name += QChar(static_cast<char16_t>(kByteBase + static_cast<unsigned char>(bytes[0])));
            bytes.remove_prefix(1);
        }
    }
    return name;
}

QByteArray FileNameBytes(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;  // the start of the run of characters not yet converted
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A code point in the held range can also be the second half of a real pair: U+1F4FC is
        // D83D DCFC. After a high surrogate it therefore stays in the run, or the character would
        // be torn apart.
        if (!IsHeldByte(c) || (i > 0 && name[i - 1].isHighSurrogate())) continue;
        bytes += name.mid(from, i - from).toUtf8();
        bytes += static_cast<char>(c - kByteBase);
        from = i + 1;
    }
    bytes += name.mid(from).toUtf8();
    return bytes;
}

std::string ShownFileName(const QString& name) {
    std::string shown;
    const QByteArray bytes = FileNameBytes(name);
    std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!rest.empty()) {
        const std::size_t n = Utf8Length(rest);
        if (n == 0) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(rest[0]));
            shown += escaped;
            rest.remove_prefix(1);
        } else {
            shown.append(rest.substr(0, n));
            rest.remove_prefix(n);
        }
    }
    return shown;
}

QString CurrentFolder() {
#ifndef _WIN32
    // Given a null buffer, getcwd allocates the text itself, so it is freed here after the
    // conversion; if it fails, Qt's answer is used.
    if (char* here = ::getcwd(nullptr, 0)) {
        const QString folder = FileNameFromBytes(here);
        std::free(here);
        return folder;
    }
#endif
    return QDir::currentPath();
}

QStringList ProgramArguments(int argc, char** argv) {
#ifdef _WIN32
    // argv holds the ANSI code page; the application has them from the wide command line.
    if (QCoreApplication::instance()) return QCoreApplication::arguments();
    QStringList arguments;
    for (int i = 0; i < argc && argv[i]; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
#else
    QStringList arguments;
    for (int i = 0; i < argc && argv[i]; ++i) arguments << FileNameFromBytes(argv[i]);
    return arguments;
#endif
}

}  // namespace qb
