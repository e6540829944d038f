#pragma once
// A file that exists but that the tests' own process cannot read.
#include <QDir>
#include <QFile>
#include <QString>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qbtest {

// Linux: the file loses its read permission; where the tests run with rights that read any
// file, the process's own memory file stands in (it exists, and reading it fails all the same).
// Windows: the file is held open without sharing, as by another program that has it open.
class UnreadableFile {
public:
    explicit UnreadableFile(const QString& path) : path_(path) {
#ifdef _WIN32
        handle_ = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
                              0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        QFile::setPermissions(path, QFileDevice::Permissions());
        if (QFile probe(path); probe.open(QIODevice::ReadOnly)) path_ = QStringLiteral("/proc/self/mem");
#endif
    }
    ~UnreadableFile() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#endif
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    QString Path() const { return path_; }

private:
    QString path_;
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

}  // namespace qbtest
