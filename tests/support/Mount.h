#pragma once
// A small tmpfs mounted by a test (for read-only folders and full file systems), unmounted
// when it goes out of scope. Mounting needs the right to mount; tests skip where it is missing.
#include <QDir>
#include <QProcess>
#include <QString>

#ifndef _WIN32
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace qbtest {

// Why this process cannot mount a file system for a test; nullptr where it may try.
inline const char* MountUnavailable() {
#ifdef _WIN32
    return "needs a tmpfs mount (a read-only folder, a full file system), which only the Linux run has";
#else
    return geteuid() != 0 ? "mounting a small file system needs root" : nullptr;
#endif
}

class TmpfsMount {
public:
    TmpfsMount(const QString& folder, const QString& options) : folder_(folder) {
        QDir().mkpath(folder);
        mounted_ = Run({"-t", "tmpfs", "-o", options, "tmpfs", folder});
    }
    ~TmpfsMount() {
        if (mounted_) Run({"-l", folder_}, QStringLiteral("umount"));
    }
    bool Mounted() const { return mounted_; }
    // Makes the mounted file system read-only.
    bool RemountReadOnly() { return Run({"-o", "remount,ro", folder_}); }
    // The bytes still free on the mounted file system (-1 when unknown).
    long long FreeBytes() const {
#ifdef _WIN32
        return -1;
#else
        struct statvfs fs {};
        if (statvfs(folder_.toLocal8Bit().constData(), &fs) != 0) return -1;
        return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
#endif
    }

private:
    static bool Run(const QStringList& args, const QString& program = QStringLiteral("mount")) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString folder_;
    bool mounted_ = false;
};

}  // namespace qbtest
