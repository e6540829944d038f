#pragma once
// A small tmpfs mounted by a test (for read-only folders and full file systems), unmounted
// when it goes out of scope. Mounting needs the right to mount; tests skip where it is missing.
#include <QDir>
#include <QProcess>
#include <QString>

namespace qbtest {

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
