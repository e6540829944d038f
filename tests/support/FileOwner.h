#pragma once
// A file that someone else gave its owner and mode, for the saves that must keep them.
#ifndef _WIN32
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace qbtest {

// Mode bits, owner and group of a file.
inline std::tuple<unsigned, unsigned, unsigned> OwnerAndMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {0, 0, 0};
    return {st.st_mode & 07777u, st.st_uid, st.st_gid};
}

// Makes the file read-only for everyone and gives it to nobody:nogroup where the process may
// (as root); otherwise only its mode becomes one that is not the default (0640), which the
// owner can still replace.
inline void GiveAway(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::geteuid() == 0) {
        (void)::chown(native.constData(), 65534, 65534);
        ::chmod(native.constData(), 0444);
    } else {
        ::chmod(native.constData(), 0640);
    }
}

}  // namespace qbtest
#endif
