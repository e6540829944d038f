// Runs of quillbrook-eep at the same time as each other and as other programs: no run's write is
// lost to another run's, a run says "written" only for a file that holds its result, and the new
// file gets what the old one has at the moment it is replaced (mode, owner, ACL, attributes,
// set-ID bits, capabilities), not what it had when it was read. Each run that must fall between
// two steps of another stops itself there (QUILLBROOK_EEP_STOP_BEFORE_COMMIT: after staging,
// before the commit; QUILLBROOK_EEP_STOP_BEFORE_RENAME: in the commit, between the check and the
// rename), so that nothing is left to chance.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/xattr.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <atomic>
#include <map>
#include <thread>
#include <string>

#include "image/ImageFile.h"
#include "support/TempImage.h"
#include "tools/Spawn.h"

namespace {

std::string ExampleBytes(const char* name) { return qbtest::ReadBytes(QStringLiteral(QB_EXAMPLES_DIR "/") + name); }

// A shell command's exit status, with the file as "$0" (for the system's own tools: chmod,
// setfacl, setfattr, setcap).
int Shell(const QString& command, const QString& file) { return QProcess::execute("/bin/sh", {"-c", command, file}); }

// The verdict for each file of a run's JSON lines.
std::map<std::string, std::string> Verdicts(const std::string& jsonLines) {
    std::map<std::string, std::string> verdicts;
    for (const QByteArray& line : QByteArray::fromStdString(jsonLines).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        verdicts[o.value("file").toString().toStdString()] = o.value("verdict").toString().toStdString();
    }
    return verdicts;
}

// The verdict for each file of apply's text report ("f.eep: written (1 change)") and its error
// output ("quillbrook-eep: f.eep: changed by another program while it was read; left as it is").
std::map<std::string, std::string> TextVerdicts(const std::string& out, const std::string& err) {
    std::map<std::string, std::string> verdicts;
    for (const QByteArray& line : QByteArray::fromStdString(out).split('\n'))
        if (const qsizetype at = line.indexOf(": written ("); at > 0) verdicts[line.left(at).toStdString()] = "written";
    const QByteArray prefix = "quillbrook-eep: ";
    for (const QByteArray& line : QByteArray::fromStdString(err).split('\n'))
        if (line.startsWith(prefix) && line.endsWith(": changed by another program while it was read; left as it is"))
            verdicts[line.mid(prefix.size(), line.indexOf(": ", prefix.size()) - prefix.size()).toStdString()] =
                "changed meanwhile";
    return verdicts;
}

// The value of a setting in show's listing of the file.
std::string ValueOf(const QString& file, const std::string& setting) {
    QProcess show;
    show.start(QB_EEP_BINARY, {"show", file});
    show.waitForFinished(60000);
    for (const QByteArray& line : show.readAllStandardOutput().split('\n'))
        if (line.trimmed().startsWith(QByteArray::fromStdString(setting + ": ")))
            return line.trimmed().mid(static_cast<qsizetype>(setting.size()) + 2).toStdString();
    return "(not shown)";
}

class ConcurrentRuns : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.Path(name); }
    std::string Out(const QString& name) const { return qbtest::ReadBytes(Path(name)); }
    qbtest::TempFolder dir_;
};

// Run A stops between its check and its rename; run B, on the same files, is started then. B
// must not slip in between (it waits for A's rename, finds the file changed since it read it and
// leaves it as it is), or, where it read A's result, builds on it. Whatever each run reports
// "written" holds its setting in the end; whatever it does not write it reports as changed by
// another program, with exit status 2, never as written and never as a failed write.
TEST_F(ConcurrentRuns, NoRunOvertakesAnotherBetweenItsCheckAndItsRename) {
    const std::string typical = ExampleBytes("typical.eep");
    dir_.Write("a.settings", "Page 1\n  Oeltemperatur runden: ON\n");
    dir_.Write("b.settings", "Page 1\n  Ladedruck runden: ON\n");
    struct Case {
        const char* name;
        QStringList a, b;  // the two runs' arguments before the files
        QStringList files;
        bool json;
    };
    const QStringList three{"f1.eep", "f2.eep", "f3.eep"};
    for (const Case& c : {Case{"set", {"set", "--json"}, {"set", "--json"}, {"f1.eep"}, true},
                          Case{"apply, text", {"apply", "-j", "1", Path("a.settings")}, {"apply", "-j", "1", Path("b.settings")}, three, false},
                          Case{"apply, JSON", {"apply", "--json", "-j", "1", Path("a.settings")},
                               {"apply", "--json", "-j", "1", Path("b.settings")}, three, true}}) {
        SCOPED_TRACE(c.name);
        QStringList files;
        for (const QString& f : c.files) files << dir_.Write(f, typical);
        const bool set = c.a.front() == "set";
        const QStringList a = c.a + files + (set ? QStringList{"Oeltemperatur runden=ON"} : QStringList());
        const QStringList b = c.b + files + (set ? QStringList{"Ladedruck runden=ON"} : QStringList());
        const pid_t first = qbtest::StartEep(a, Path("a.out"), Path("a.err"), {"QUILLBROOK_EEP_STOP_BEFORE_RENAME=1"});
        ASSERT_TRUE(qbtest::StoppedWithin(first)) << "run A did not stop before its rename";
        const pid_t second = qbtest::StartEep(b, Path("b.out"), Path("b.err"));
        // B has the time to finish, if it may, while A waits between its check and its rename.
        int secondStatus = -1;
        const bool secondEnded = qbtest::EndedWithin(second, std::chrono::seconds(3), secondStatus);
        const int firstStatus = qbtest::ContinueToTheEnd(first);
        if (!secondEnded) secondStatus = qbtest::WaitEep(second);

        const auto verdicts = [&](const char* run) {
            const std::string out = Out(QString(run) + ".out"), err = Out(QString(run) + ".err");
            return c.json ? Verdicts(out) : TextVerdicts(out, err);
        };
        const auto va = verdicts("a"), vb = verdicts("b");
        bool aLost = false, bLost = false;
        for (const QString& file : files) {
            const std::string shown = file.toStdString();
            SCOPED_TRACE(shown);
            const std::string ra = va.count(shown) ? va.at(shown) : "(none)";
            const std::string rb = vb.count(shown) ? vb.at(shown) : "(none)";
            EXPECT_TRUE(ra == "written" || ra == "changed meanwhile") << "A: " << ra << "\n" << Out("a.out") << Out("a.err");
            EXPECT_TRUE(rb == "written" || rb == "changed meanwhile") << "B: " << rb << "\n" << Out("b.out") << Out("b.err");
            EXPECT_EQ(ValueOf(file, "Oeltemperatur runden"), ra == "written" ? "ON" : "OFF") << "A said " << ra;
            EXPECT_EQ(ValueOf(file, "Ladedruck runden"), rb == "written" ? "ON" : "OFF") << "B said " << rb;
            aLost |= ra != "written";
            bLost |= rb != "written";
        }
        EXPECT_EQ(firstStatus, aLost ? 2 : 0) << Out("a.err");
        EXPECT_EQ(secondStatus, bLost ? 2 : 0) << Out("b.err");
        EXPECT_EQ(Out("a.err").find("cannot write"), std::string::npos) << Out("a.err");
        EXPECT_EQ(Out("b.err").find("cannot write"), std::string::npos) << Out("b.err");
        EXPECT_EQ(QDir(dir_.Root()).entryList({"*.~*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// The metadata of a file as a save must keep it: mode with its set-ID bits, owner, group, ACL,
// extended attributes (the user.* and security.* ones, the file capability among them), flags.
std::string Metadata(const QString& file) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(file);
    if (::stat(native.constData(), &st) != 0) return "(missing)";
    std::string text = QStringLiteral("mode %1 owner %2 group %3\n").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(st.st_uid).arg(st.st_gid).toStdString();
    QProcess tools;
    tools.start("/bin/sh", {"-c", "getfacl -cp \"$0\" 2>&1; getfattr -d -m '^(user|security)\\.' -e hex \"$0\" 2>&1 | sed 1d; lsattr \"$0\" 2>&1 | cut -d' ' -f1", file});
    tools.waitForFinished(30000);
    return text + tools.readAllStandardOutput().toStdString();
}

// Access changed by the owner while a run works on the file (after its read, or between its
// check and its rename) is what the new file gets: a chmod 600 never comes back as 644, an ACL
// entry or an attribute added or taken away stays so, a new owner stays the owner.
TEST_F(ConcurrentRuns, AccessChangedDuringARunIsWhatTheNewFileGets) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const std::string typical = ExampleBytes("typical.eep");
    dir_.Write("wanted", "Page 1\n  Ladedruck runden: ON\n");
    using Change = QString;  // a shell command on "$0", the file
    const std::vector<Change> changes{"chmod 600 \"$0\"", "setfacl -m u:daemon:r \"$0\"", "setfattr -n user.note -v new \"$0\"",
                                      "setfattr -x user.old \"$0\"", "chown 65534 \"$0\"", "chmod 6755 \"$0\"",
                                      "chattr +d \"$0\" 2>/dev/null || true"};  // where the file system has flags
    for (const char* pause : {"QUILLBROOK_EEP_STOP_BEFORE_COMMIT=1", "QUILLBROOK_EEP_STOP_BEFORE_RENAME=1"}) {
        for (const bool apply : {false, true}) {
            SCOPED_TRACE(std::string(pause) + (apply ? " apply" : " set"));
            QStringList files;
            for (std::size_t i = 0; i < changes.size(); ++i) {
                const QString file = dir_.Write(QStringLiteral("m%1.eep").arg(i), typical);
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
                ASSERT_EQ(Shell("setfattr -n user.old -v 1 \"$0\"", file), 0);
                files << file;
            }
            std::vector<pid_t> runs;
            if (apply) {
                runs.push_back(qbtest::StartEep(QStringList{"apply", "-q", "-j", "1", Path("wanted")} + files, Path("out"), QString(), {pause}));
            } else {
                for (const QString& file : files)
                    runs.push_back(qbtest::StartEep({"set", file, "Ladedruck runden=ON"}, Path("out") + file.right(6), QString(), {pause}));
            }
            for (const pid_t run : runs) ASSERT_TRUE(qbtest::StoppedWithin(run));
            for (std::size_t i = 0; i < changes.size(); ++i) ASSERT_EQ(Shell(changes[i], files[i]), 0);
            std::vector<std::string> before;
            for (const QString& file : files) before.push_back(Metadata(file));
            for (const pid_t run : runs) EXPECT_EQ(qbtest::ContinueToTheEnd(run), 0) << Out("out");
            for (std::size_t i = 0; i < changes.size(); ++i) {
                SCOPED_TRACE(changes[i].toStdString());
                EXPECT_EQ(ValueOf(files[i], "Ladedruck runden"), "ON");
                EXPECT_EQ(Metadata(files[i]), before[i]);
            }
        }
    }
}

// Set-user-ID, set-group-ID and a file capability are kept by set, apply and set -o onto an
// existing file: the system clears them when a file's bytes are written, so the new file gets
// them only after its bytes.
TEST_F(ConcurrentRuns, SetIdBitsAndCapabilitiesAreKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file a capability";
    const std::string typical = ExampleBytes("typical.eep");
    dir_.Write("wanted", "Page 1\n  Ladedruck runden: ON\n");
    for (const QString& mode : {QStringLiteral("6775"), QStringLiteral("2770"), QStringLiteral("4700")}) {
        for (const char* command : {"set", "apply", "set -o"}) {
            SCOPED_TRACE(mode.toStdString() + " " + command);
            const QString file = dir_.Write("s.eep", typical);
            const QString copy = dir_.Write("copy.eep", typical);
            const QString target = std::string(command) == "set -o" ? copy : file;
            ASSERT_EQ(Shell("setcap cap_net_raw=ep \"$0\" && chmod " + mode + " \"$0\"", target), 0);
            const std::string before = Metadata(target);
            ASSERT_NE(before.find("security.capability"), std::string::npos) << before;
            QStringList arguments;
            if (std::string(command) == "apply") arguments = {"apply", Path("wanted"), file};
            else if (std::string(command) == "set") arguments = {"set", file, "Ladedruck runden=ON"};
            else arguments = {"set", "-o", copy, file, "Ladedruck runden=ON"};
            EXPECT_EQ(qbtest::WaitEep(qbtest::StartEep(arguments, Path("out"))), 0) << Out("out");
            EXPECT_EQ(ValueOf(target, "Ladedruck runden"), "ON");
            EXPECT_EQ(Metadata(target), before);
        }
    }
}

// A set-group-ID bit that the user may not give the new file (its group is one the user is not a
// member of, given to the file by a set-group-ID folder) stops the write as any other metadata
// that cannot be kept does: nothing written, and the run says why, also as a dry run.
TEST_F(ConcurrentRuns, ASetGroupIdBitThatCannotBeKeptStopsTheWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
    const std::string typical = ExampleBytes("typical.eep");
    ASSERT_TRUE(QDir(dir_.Root()).mkdir("shared"));
    const QString shared = Path("shared");
    ASSERT_EQ(Shell("chmod 755 \"$(dirname \"$0\")\" && chown 0:100 \"$0\" && chmod 2777 \"$0\"", shared), 0);
    const QString file = dir_.Write("shared/g.eep", typical);
    dir_.Write("wanted", "Page 1\n  Ladedruck runden: ON\n");
    ASSERT_EQ(Shell("chmod 644 \"$(dirname \"$0\")/../wanted\" && chown 65534:100 \"$0\" && chmod 2770 \"$0\"", file), 0);
    const std::string before = Metadata(file);
    const std::string why = "its set-group-ID bit cannot be kept (this user is not a member of its group users); nothing written";
    for (const QString& command : {QStringLiteral("set g.eep 'Ladedruck runden=ON'"), QStringLiteral("set --dry-run g.eep 'Ladedruck runden=ON'"),
                                   QStringLiteral("apply ../wanted g.eep"), QStringLiteral("apply --dry-run ../wanted g.eep")}) {
        SCOPED_TRACE(command.toStdString());
        QProcess run;
        run.setWorkingDirectory(shared);
        run.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c", "\"$0\" " + command, QB_EEP_BINARY});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QByteArray err = run.readAllStandardError();
        EXPECT_EQ(run.exitCode(), 2) << err.toStdString();
        EXPECT_NE(err.toStdString().find(why), std::string::npos) << err.toStdString();
        EXPECT_EQ(qbtest::ReadBytes(file), typical);
        EXPECT_EQ(Metadata(file), before);
        EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList{"g.eep"});
    }
}

// Where the file system has no unnamed temporary files (FUSE, network file systems), the new
// bytes wait under a name beside the file: that file is made so that nobody but the writer can
// open it (mode 0600) before a byte is written, whatever the umask, and gets the old file's mode
// only once it is complete.
TEST_F(ConcurrentRuns, ANamedTemporaryIsTheWritersAloneFromItsCreation) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a FUSE file system";
    ASSERT_TRUE(QDir(dir_.Root()).mkdir("real"));
    ASSERT_TRUE(QDir(dir_.Root()).mkdir("fuse"));
    if (Shell("command -v bindfs >/dev/null && command -v strace >/dev/null && bindfs \"$0/real\" \"$0/fuse\"", dir_.Root()) != 0)
        GTEST_SKIP() << "bindfs (FUSE) or strace is not available here";
    struct Unmount {
        QString at;
        ~Unmount() { Shell("umount \"$0\"", at); }
    } unmount{Path("fuse")};
    const QString file = dir_.Write("fuse/p.eep", ExampleBytes("typical.eep"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    dir_.Write("wanted", "Page 1\n  Ladedruck runden: OFF\n");
    for (const QString& command : {QStringLiteral("set \"$1\" 'Ladedruck runden=ON'"), QStringLiteral("apply \"$2\" \"$1\"")}) {
        SCOPED_TRACE(command.toStdString());
        QProcess run;
        // (LeakSanitizer, in a sanitizer build, cannot work under strace.)
        run.start("/bin/sh", {"-c", "umask 0; ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -e trace=open,openat -o \"$3\" \"$0\" " + command, QB_EEP_BINARY, file,
                              Path("wanted"), Path("trace")});
        ASSERT_TRUE(run.waitForFinished(60000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        int made = 0;
        for (const QByteArray& line : QByteArray::fromStdString(Out("trace")).split('\n')) {
            if (!line.contains("p.eep.~") || !line.contains("O_CREAT")) continue;
            ++made;
            EXPECT_TRUE(line.contains(", 0600)")) << line.toStdString();
        }
        EXPECT_GT(made, 0) << "no named temporary file was made: " << Out("trace");
        EXPECT_EQ(Metadata(file).substr(0, 9), "mode 0600");
    }
    EXPECT_EQ(ValueOf(file, "Ladedruck runden"), "OFF");
}

// The editor's Save waits for a run that is between its check and its rename, and is then made
// over the run's file: it is never put in place in that moment only to be overwritten unseen.
TEST_F(ConcurrentRuns, TheEditorsSaveWaitsForARunBetweenItsCheckAndItsRename) {
    const QString file = dir_.Write("e.eep", ExampleBytes("typical.eep"));
    const pid_t run = qbtest::StartEep({"set", file, "Ladedruck runden=ON"}, Path("out"), QString(), {"QUILLBROOK_EEP_STOP_BEFORE_RENAME=1"});
    ASSERT_TRUE(qbtest::StoppedWithin(run));
    std::atomic<bool> saved{false};
    std::thread save([&] {
        qb::WriteImageLines(file, qb::SplitImageText(ExampleBytes("changed-on-save.eep")));
        saved = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(saved) << "the Save went between the run's check and its rename";
    EXPECT_EQ(qbtest::ContinueToTheEnd(run), 0) << Out("out");
    save.join();
    EXPECT_EQ(qbtest::ReadBytes(file), qb::JoinImageLines(qb::SplitImageText(ExampleBytes("changed-on-save.eep"))));
}

}  // namespace

#else
TEST(ConcurrentRuns, NeedsPosixProcesses) { GTEST_SKIP() << "stops and continues runs with POSIX signals"; }
#endif
