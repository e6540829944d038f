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

// Gives the file a group other than the process's own while its owner stays, and the mode 02640
// (set-group-ID among it): as root the group "users" (100), otherwise one of the process's other
// groups. False where the process has no such group or the system keeps the bit off.
inline bool GiveOtherGroup(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    gid_t other = static_cast<gid_t>(-1);
    if (::geteuid() == 0) {
        other = ::getegid() == 100 ? 101 : 100;
    } else {
        gid_t groups[64];
        const int count = ::getgroups(64, groups);
        for (int i = 0; i < count && other == static_cast<gid_t>(-1); ++i)
            if (groups[i] != ::getegid()) other = groups[i];
    }
    if (other == static_cast<gid_t>(-1) || ::chown(native.constData(), static_cast<uid_t>(-1), other) != 0) return false;
    return ::chmod(native.constData(), 02640) == 0 && OwnerAndMode(path) == std::tuple{02640u, unsigned(::geteuid()), unsigned(other)};
}

}  // namespace qbtest
#endif
