// quillbrook-eep apply with several workers: the same bytes, report and exit status as one; and
// killed part-way over many files, as a service manager's SIGTERM or an out-of-memory kill of
// the whole process group ends it: every file holds its old or its new bytes, and nothing but
// what the next run's clean-up removes is left in the folder.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "image/ImageFile.h"
#include "support/TempImage.h"
#include "tools/Spawn.h"

namespace {

constexpr int kFiles = 300;

std::string ExampleBytes(const char* name) { return qbtest::ReadBytes(QStringLiteral(QB_EXAMPLES_DIR "/") + name); }

// The folder's entries, one line each (so that a failure shows them).
std::string FolderEntries(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join('\n')
        .toStdString();
}

class ApplyWorkers : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = ExampleBytes("typical.eep");
        settings_ = QStringLiteral(QB_EXAMPLES_DIR "/wanted.settings");
        ASSERT_TRUE(QDir(dir_.Root()).mkdir("images"));
        // What apply makes of the image, learnt from one run over one file.
        const QString probe = dir_.Write("probe.eep", old_);
        ASSERT_EQ(Wait(Start({"apply", "-q", settings_, probe})), 0);
        new_ = qbtest::ReadBytes(probe);
        ASSERT_NE(new_, old_);
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("images/img%1.eep").arg(i, 3, 10, QLatin1Char('0'));
            files_ << dir_.Write(name, old_);
            names_ << QFileInfo(name).fileName();
        }
    }

    // The program in a process group of its own, its output and error output into files beside
    // the images (the same file where no other is named); started through the wrapper where one
    // is given (Limited()).
    pid_t Start(const QStringList& arguments, const QString& out = "log.txt", const QString& err = QString(),
                const QStringList& wrapper = QStringList()) {
        return qbtest::StartEep(arguments, dir_.Path(out), err.isEmpty() ? QString() : dir_.Path(err), {}, wrapper);
    }

    // The exit status, or 128 + the signal that ended it.
    static int Wait(pid_t pid) { return qbtest::WaitEep(pid); }

    // apply -j 2 over every file, with the signal sent once both workers have written files
    // (the first file of each half holds its new bytes), to the program or its whole group.
    int ApplyAndKill(int signal, bool group, pid_t* started = nullptr) {
        const pid_t pid = Start(QStringList{"apply", "-q", "-j", "2", settings_} + files_);
        if (pid <= 0) return -1;
        if (started) *started = pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (qbtest::ReadBytes(files_[0]) != new_ || qbtest::ReadBytes(files_[kFiles / 2]) != new_) {
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (group)
            ::killpg(pid, signal);
        else
            ::kill(pid, signal);
        return Wait(pid);
    }

    // The program under the limits that bash's ulimit sets ("ulimit -n 64"), as the user.
    static QStringList Limited(const QString& limits, const QStringList& user = QStringList()) {
        return user + QStringList{"/bin/bash", "-c", limits + "; exec \"$0\" \"$@\""};
    }

    // Whether a worker of the program's process group still runs once `grace` has passed (any
    // that does is killed, so that it outlives no test).
    static bool WorkerLeft(pid_t group, std::chrono::milliseconds grace = std::chrono::milliseconds(0)) {
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (::killpg(group, 0) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool left = ::killpg(group, 0) == 0;
        if (left) ::killpg(group, SIGKILL);
        return left;
    }

    // After a SIGKILL: whatever is left in images/ beside the images is the finished file of a
    // replacement killed between its link and its rename (no program can hold a SIGKILL back), under
    // a temporary name of its image with the new bytes; the next run's clean-up removes it, and
    // the folder then holds the images alone, every one with its new bytes.
    void ExpectOnlyTemporariesTheNextRunRemoves() {
        const QRegularExpression temporary(QStringLiteral("^img\\d{3}\\.eep\\.~\\d+\\.[A-Za-z0-9]{10}$"));
        for (const QString& name :
             QDir(dir_.Path("images")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!names_.contains(name)) {
                EXPECT_TRUE(temporary.match(name).hasMatch()) << name.toStdString();
                EXPECT_EQ(qbtest::ReadBytes(dir_.Path("images/" + name)), new_) << name.toStdString();
            }
        EXPECT_EQ(Wait(Start(QStringList{"apply", "-q", "-j", "2", settings_} + files_)), 0);
        EXPECT_EQ(NewOnes(), kFiles);
        EXPECT_EQ(FolderEntries(dir_.Path("images")), names_.join('\n').toStdString());
    }

    // Every file holds its old or its new bytes; how many hold the new ones.
    int NewOnes() {
        int changed = 0;
        for (const QString& file : files_) {
            const std::string bytes = qbtest::ReadBytes(file);
            EXPECT_TRUE(bytes == old_ || bytes == new_) << file.toStdString() << " holds " << bytes.size() << " bytes";
            changed += bytes == new_;
        }
        return changed;
    }

    qbtest::TempFolder dir_;
    QString settings_;
    QStringList files_;
    QStringList names_;
    std::string old_;
    std::string new_;
};

// Files of every kind (written, unchanged, refused, missing) shared among three workers: the
// report, the error output, the exit status and every file's bytes are those of one worker, with
// as many workers as files or more asked for, and by default.
TEST_F(ApplyWorkers, SeveralWorkersDoWhatOneDoes) {
    const std::string refused = ExampleBytes("refused.eep");
    const std::string changed = ExampleBytes("changed-on-save.eep");
    const std::vector<std::string> kinds{old_, refused, "", changed, new_, old_, refused, changed, "", old_, old_};
    QDir(dir_.Root()).mkdir("mixed");
    const auto make = [&] {
        QStringList files;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const QString name = dir_.Path(QStringLiteral("mixed/f%1.eep").arg(i));
            QFile::remove(name);
            if (!kinds[i].empty()) dir_.Write(QStringLiteral("mixed/f%1.eep").arg(i), kinds[i]);
            files << name;
        }
        return files;
    };
    struct Run {
        int status;
        std::string out, err;
        std::vector<std::string> bytes;
    };
    const auto run = [&](const QStringList& options) {
        const QStringList files = make();
        Run r;
        r.status = Wait(Start(QStringList{"apply"} + options + QStringList{settings_} + files, "out.txt", "err.txt"));
        r.out = qbtest::ReadBytes(dir_.Path("out.txt"));
        r.err = qbtest::ReadBytes(dir_.Path("err.txt"));
        for (const QString& file : files) r.bytes.push_back(QFile::exists(file) ? qbtest::ReadBytes(file) : "(none)");
        return r;
    };
    const Run one = run({"-j", "1"});
    EXPECT_EQ(one.status, 3);  // a file the editor refuses, the highest of the files' statuses
    EXPECT_NE(one.out.find("f10.eep: written ("), std::string::npos) << one.out;
    EXPECT_NE(one.err.find("f8.eep: cannot open"), std::string::npos) << one.err;
    for (const QStringList& options : {QStringList{"-j", "3"}, QStringList{"--jobs=11"}, QStringList{"-j", "40"}, QStringList{}}) {
        const Run several = run(options);
        const std::string how = options.join(' ').toStdString();
        EXPECT_EQ(several.status, one.status) << how;
        EXPECT_EQ(several.out, one.out) << how;
        EXPECT_EQ(several.err, one.err) << how;
        EXPECT_EQ(several.bytes, one.bytes) << how;
    }
}

// A file named twice, and once more through a link, is written once: apply reads it again only
// after its first write is on the disk, and then finds it unchanged. With two workers all names
// of the file go to one of them, also where its second name is exactly the first file of the
// second worker's part (img000 img001 img000 img002 split in two).
TEST_F(ApplyWorkers, AFileNamedAgainIsReadAfterItsWrite) {
    const QString link = dir_.Path("images/link.eep");
    ASSERT_EQ(::symlink("img000.eep", QFile::encodeName(link).constData()), 0);
    const QString written = QStringLiteral(": written (10 changes)");
    const struct {
        const char* workers;
        QStringList files;
        QStringList verdicts;  // the report's, without the changes
    } runs[] = {
        {"1", {files_[0], link, files_[0]}, {written, ": unchanged", ": unchanged"}},
        {"2", {files_[0], files_[1], files_[0], files_[2]}, {written, written, ": unchanged", written}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string("-j ") + run.workers + " " + run.files.join(' ').toStdString());
        for (int i = 0; i < 3; ++i) dir_.Write(QDir(dir_.Root()).relativeFilePath(files_[i]), old_);
        const int status = Wait(Start(QStringList{"apply", "-j", run.workers, settings_} + run.files, "out.txt", "err.txt"));
        EXPECT_EQ(status, 0) << qbtest::ReadBytes(dir_.Path("err.txt"));
        const QString out = QString::fromStdString(qbtest::ReadBytes(dir_.Path("out.txt")));
        QStringList verdicts;
        for (const QString& line : out.split('\n'))
            if (line.endsWith(QLatin1String("unchanged")) || line.contains(QLatin1String(": written (")))
                verdicts << line.mid(line.lastIndexOf(':'));
        EXPECT_EQ(verdicts.join('|').toStdString(), run.verdicts.join('|').toStdString()) << out.toStdString();
        EXPECT_EQ(qbtest::ReadBytes(files_[0]), new_);
    }
}

// SIGTERM to the program: both workers end between two files (a replacement is never cut between
// its link and its rename), and the program ends with 143.
TEST_F(ApplyWorkers, BySigtermToTheProgram) {
    pid_t group = -1;
    EXPECT_EQ(ApplyAndKill(SIGTERM, false, &group), 128 + SIGTERM);
    // Nothing of the run outlives the program.
    EXPECT_FALSE(WorkerLeft(group)) << "a worker still runs";
    const int changed = NewOnes();
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, kFiles) << "the run was not killed part-way";
    EXPECT_EQ(FolderEntries(dir_.Path("images")), names_.join('\n').toStdString());
}

// SIGKILL to the whole group: the unnamed temporary files vanish with the processes; one killed
// between its link and its rename may leave its finished file under a temporary name, never one
// that ends in ".eep", which the next apply over the folder removes.
TEST_F(ApplyWorkers, BySigkillToTheWholeGroup) {
    EXPECT_EQ(ApplyAndKill(SIGKILL, true), 128 + SIGKILL);
    const int changed = NewOnes();
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, kFiles) << "the run was not killed part-way";
    ExpectOnlyTemporariesTheNextRunRemoves();
}

// The files that the report (text) in the log says were written.
std::set<std::string> ReportedWritten(const std::string& log) {
    std::set<std::string> reported;
    std::size_t at = 0;
    for (std::size_t end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = log.substr(at, end - at);
        if (const std::size_t mark = line.find(": written ("); mark != std::string::npos) reported.insert(line.substr(0, mark));
    }
    return reported;
}

// SIGHUP (a closed terminal, a lost SSH session) to the program, with three workers: as with
// SIGINT and SIGTERM every worker ends between two files, and the report names exactly the files
// that were written; the program ends with 129.
TEST_F(ApplyWorkers, BySighupToTheProgramEveryWrittenFileIsReported) {
    const pid_t pid = Start(QStringList{"apply", "-j", "3", settings_} + files_);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (qbtest::ReadBytes(files_[0]) != new_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::kill(pid, SIGHUP);
    EXPECT_EQ(Wait(pid), 128 + SIGHUP);
    EXPECT_FALSE(WorkerLeft(pid)) << "a worker still runs";
    std::set<std::string> written;
    for (const QString& file : files_)
        if (qbtest::ReadBytes(file) == new_) written.insert(file.toStdString());
    EXPECT_GT(written.size(), 0u);
    EXPECT_LT(written.size(), static_cast<std::size_t>(kFiles)) << "the run was not stopped part-way";
    EXPECT_EQ(ReportedWritten(qbtest::ReadBytes(dir_.Path("log.txt"))), written);
    EXPECT_EQ(FolderEntries(dir_.Path("images")), names_.join('\n').toStdString());
}

// The names of the files, as the report gives them.
std::set<std::string> AllOf(const QStringList& files) {
    std::set<std::string> all;
    for (const QString& file : files) all.insert(file.toStdString());
    return all;
}

// Each staged file holds an open temporary file until its batch is committed. Under a low limit
// of open files the batches of all workers together stay within it, with room for the reads and
// the checks: every file is written and reported as written, none refused for want of a
// descriptor, also where the limit leaves room for fewer workers than asked for.
TEST_F(ApplyWorkers, ALowLimitOfOpenFilesStillWritesAndReportsEveryFile) {
    const struct {
        const char* limit;
        const char* jobs;
    } runs[] = {{"64", "2"}, {"24", "8"}};
    for (const auto& run : runs) {
        for (const QString& file : files_) dir_.Write(QDir(dir_.Root()).relativeFilePath(file), old_);
        const std::string how = std::string("ulimit -n ") + run.limit + ", -j " + run.jobs;
        const int status = Wait(Start(QStringList{"apply", "-j", run.jobs, settings_} + files_, "out.txt", "err.txt",
                                      Limited(QStringLiteral("ulimit -n %1").arg(QLatin1String(run.limit)))));
        const std::string err = qbtest::ReadBytes(dir_.Path("err.txt"));
        EXPECT_EQ(status, 0) << how << "\n" << err.substr(0, 2000);
        EXPECT_EQ(err, "") << how;
        EXPECT_EQ(NewOnes(), kFiles) << how;
        EXPECT_EQ(ReportedWritten(qbtest::ReadBytes(dir_.Path("out.txt"))), AllOf(files_)) << how;
        EXPECT_EQ(FolderEntries(dir_.Path("images")), names_.join('\n').toStdString()) << how;
    }
}

// The workers are threads of the program. Where the memory that ulimit -v leaves would not hold
// as many as asked for, fewer share the files; where the system starts fewer threads than
// planned (ulimit -u of a user other than root), the files are shared among those that started,
// and the program says so. Either way every file is written and reported, and no temporary file
// is left.
TEST_F(ApplyWorkers, WorkersThatDoNotFitOrCannotStartLeaveTheirFilesToTheOthers) {
    const QStringList inMemory = Limited(QStringLiteral("ulimit -s 8192; ulimit -v 1000000"));
    if (Wait(Start({"apply", "-q", "-j", "1", settings_, dir_.Path("probe.eep")}, "out.txt", "err.txt", inMemory)) != 0)
        GTEST_SKIP() << "this build does not run in 1 GB of address space (sanitizers?): "
                     << qbtest::ReadBytes(dir_.Path("err.txt"));
    const struct {
        const char* how;
        QStringList wrapper;
        const char* told;  // on the standard error output
    } runs[] = {
        {"ulimit -v", inMemory, ""},
        // As nobody, whose processes and threads count towards its ulimit -u: room for a few more.
        {"ulimit -u",
         Limited(QStringLiteral("ulimit -u $(( $(ps -L -U nobody --no-headers | wc -l) + 4 ))"),
                 {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"}),
         "^quillbrook-eep: apply: only \\d+ of 300 workers could start \\(Resource temporarily unavailable\\); the "
         "files are shared among them\n$"},
    };
    for (const auto& run : runs) {
        if (run.wrapper.first() == QLatin1String("/usr/bin/setpriv") && (::geteuid() != 0 || !QFileInfo::exists(run.wrapper.first()))) {
            std::cout << "ulimit -u of another user needs root and setpriv: left out\n";
            continue;
        }
        for (const QString& file : files_) dir_.Write(QDir(dir_.Root()).relativeFilePath(file), old_);
        // Open to the other user.
        ASSERT_EQ(std::system(("chmod 755 '" + dir_.Root().toStdString() + "' && chown -R nobody:nogroup '" + dir_.Path("images").toStdString() +
                               "'").c_str()),
                  0);
        const int status = Wait(Start(QStringList{"apply", "-j", "1000", settings_} + files_, "out.txt", "err.txt", run.wrapper));
        const std::string err = qbtest::ReadBytes(dir_.Path("err.txt"));
        EXPECT_EQ(status, 0) << run.how << "\n" << err;
        EXPECT_EQ(NewOnes(), kFiles) << run.how;
        EXPECT_EQ(ReportedWritten(qbtest::ReadBytes(dir_.Path("out.txt"))), AllOf(files_)) << run.how;
        EXPECT_EQ(FolderEntries(dir_.Path("images")), names_.join('\n').toStdString()) << run.how;
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(*run.told ? run.told : "^$")).match(QString::fromStdString(err)).hasMatch())
            << run.how << "\n" << err;
    }
}

// SIGKILL to the program alone: its workers end with it; nothing of the run outlives it, every
// file holds its old or its new bytes, and what a replacement killed between its link and its
// rename left goes with the next run.
TEST_F(ApplyWorkers, WorkersStopWhenTheProgramIsKilled) {
    pid_t group = -1;
    EXPECT_EQ(ApplyAndKill(SIGKILL, false, &group), 128 + SIGKILL);
    // Whatever the run started is in the program's process group, which ends with the last of it.
    EXPECT_FALSE(WorkerLeft(group, std::chrono::seconds(20))) << "a worker outlived its program by 20 s";
    const int changed = NewOnes();
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, kFiles) << "the workers went on after their program was killed";
    ExpectOnlyTemporariesTheNextRunRemoves();
}

// Whether the program has stopped itself before its commit (QUILLBROOK_EEP_STOP_BEFORE_COMMIT)
// within a minute.
bool StoppedBeforeCommit(pid_t program) { return qbtest::StoppedWithin(program); }

// Another program's change to a file that apply has read and staged but not yet put in place (in
// place, by a file renamed over it, by a removal) is never overwritten: the file keeps what the
// other program left, the report says so in text and JSON, and the run ends with 2; a second run
// then works on the new content. The run stops itself right before its commit (a switch for
// this test), so that the changes fall exactly there.
TEST_F(ApplyWorkers, AFileChangedWhileStagedIsLeftAsItIs) {
    const std::string other = ExampleBytes("changed-on-save.eep");
    for (const bool json : {false, true}) {
        const QStringList files{files_[0], files_[1], files_[2], files_[3]};
        for (const QString& file : files) dir_.Write(QDir(dir_.Root()).relativeFilePath(file), old_);
        ::setenv("QUILLBROOK_EEP_STOP_BEFORE_COMMIT", "1", 1);
        QStringList arguments{"apply", "-j", "1"};
        if (json) arguments << "--json";
        const pid_t pid = Start(arguments + QStringList{settings_} + files, "out.txt", "err.txt");
        ::unsetenv("QUILLBROOK_EEP_STOP_BEFORE_COMMIT");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(StoppedBeforeCommit(pid)) << "the run did not stop before its commit";
        dir_.Write(QDir(dir_.Root()).relativeFilePath(files[1]), other);  // a save in place
        const QString theirs = dir_.Write("theirs.eep", other);          // a file renamed over it
        ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(files[2]).constData()), 0);
        ASSERT_TRUE(QFile::remove(files[3]));                             // a removal
        ::kill(pid, SIGCONT);
        EXPECT_EQ(Wait(pid), 2);
        EXPECT_EQ(qbtest::ReadBytes(files[0]), new_);
        EXPECT_EQ(qbtest::ReadBytes(files[1]), other);
        EXPECT_EQ(qbtest::ReadBytes(files[2]), other);
        EXPECT_FALSE(QFileInfo::exists(files[3])) << "a removed file came back";
        const std::string out = qbtest::ReadBytes(dir_.Path("out.txt"));
        const std::string err = qbtest::ReadBytes(dir_.Path("err.txt"));
        for (int i = 1; i < 4; ++i) {
            const std::string told = "quillbrook-eep: " + files[i].toStdString() +
                                     ": changed by another program while it was read; left as it is\n";
            EXPECT_NE(err.find(told), std::string::npos) << err;
            if (json) {
                EXPECT_NE(out.find("\"file\":\"" + files[i].toStdString() + "\",\"format\":1,\"refusals\":[],\"verdict\":\"changed meanwhile\""),
                          std::string::npos)
                    << out;
            }
        }
        EXPECT_EQ(ReportedWritten(out).size(), json ? 0u : 1u) << out;
        // A second run works on what the other program left.
        EXPECT_EQ(Wait(Start(QStringList{"apply", "-q", settings_} + files.mid(0, 3))), 0);
        EXPECT_EQ(qbtest::ReadBytes(files[1]), qbtest::ReadBytes(files[2]));
        EXPECT_NE(qbtest::ReadBytes(files[1]), other);
        EXPECT_FALSE(QFileInfo::exists(files[3]));
    }
}

// The same for set: a file saved in place by another program after set read it, or removed,
// keeps what that program left, and set says so with exit status 2.
TEST_F(ApplyWorkers, SetLeavesAFileChangedSinceItsReadAsItIs) {
    const std::string other = ExampleBytes("changed-on-save.eep");
    for (const bool removed : {false, true}) {
        dir_.Write("images/img000.eep", old_);
        ::setenv("QUILLBROOK_EEP_STOP_BEFORE_COMMIT", "1", 1);
        const pid_t pid = Start({"set", files_[0], "Oeltemperatur runden=ON"}, "out.txt", "err.txt");
        ::unsetenv("QUILLBROOK_EEP_STOP_BEFORE_COMMIT");
        ASSERT_TRUE(StoppedBeforeCommit(pid)) << "set did not stop before its commit";
        if (removed)
            ASSERT_TRUE(QFile::remove(files_[0]));
        else
            dir_.Write("images/img000.eep", other);
        ::kill(pid, SIGCONT);
        EXPECT_EQ(Wait(pid), 2);
        EXPECT_EQ(qbtest::ReadBytes(dir_.Path("err.txt")),
                  "quillbrook-eep: " + files_[0].toStdString() + ": changed by another program while it was read; left as it is\n");
        if (removed)
            EXPECT_FALSE(QFileInfo::exists(files_[0])) << "a removed file came back";
        else
            EXPECT_EQ(qbtest::ReadBytes(files_[0]), other);
        EXPECT_EQ(FolderEntries(dir_.Path("images")).find(".~"), std::string::npos);
    }
}

// A SIGHUP that the run was started to ignore (nohup) stays ignored, also while a batch waits for
// its commit: apply writes every file (more than one batch's worth) and set its file, exit 0.
// The run stops itself before each commit (a switch for this test); the SIGHUP comes at the
// first of them.
TEST_F(ApplyWorkers, ASighupTheRunWasStartedToIgnoreStaysIgnored) {
    const QStringList files = files_.mid(0, 40);
    const QStringList runs[] = {QStringList{"apply", "-q", "-j", "1", settings_} + files,
                                QStringList{"set", files_[40], "Oeltemperatur runden=ON"}};
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.first().toStdString());
        struct sigaction ignore {}, before {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGHUP, &ignore, &before);
        ::setenv("QUILLBROOK_EEP_STOP_BEFORE_COMMIT", "1", 1);
        const pid_t pid = Start(arguments);
        ::unsetenv("QUILLBROOK_EEP_STOP_BEFORE_COMMIT");
        ::sigaction(SIGHUP, &before, nullptr);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the run did not stop before its commit";
        ::kill(pid, SIGHUP);
        do {
            ::kill(pid, SIGCONT);
        } while (::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status));
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << qbtest::ReadBytes(dir_.Path("log.txt"));
    }
    for (const QString& file : files) EXPECT_EQ(qbtest::ReadBytes(file), new_) << file.toStdString();
    EXPECT_NE(qbtest::ReadBytes(files_[40]), old_) << "set did not write its file";
}

// The clean-up before a run never removes a user's file whose name only looks like a temporary
// one: beside a file of every length of name, one named as the file's temporary would be
// ("NAME.~1234." and ten letters, NAME shortened as a temporary's is where the whole would pass
// the 255 bytes of a name) but without a temporary's check letters stays as it is, while what a
// killed run left beside the same file goes.
TEST_F(ApplyWorkers, TheCleanUpKeepsAUsersFileThatOnlyLooksLikeATemporary) {
    constexpr int kNameMax = 255;
    const QString tail = QStringLiteral(".~1234.backup0001");
    ASSERT_TRUE(QDir(dir_.Root()).mkdir("lengths"));
    QStringList files, users, left;
    for (int length = 1; length <= kNameMax; ++length) {
        const QString name = (QStringLiteral("%1").arg(length, 3, 10, QLatin1Char('0')) + QString(kNameMax, 'n')).left(length);
        files << dir_.Write("lengths/" + name, old_);
        users << dir_.Write("lengths/" + name.left(kNameMax - tail.size()) + tail, "precious");
        const QString temporary = qb::TemporaryNameBeside(files.back());
        ASSERT_FALSE(QFileInfo::exists(temporary));
        left << dir_.Write(QDir(dir_.Root()).relativeFilePath(temporary), new_);
    }
    EXPECT_EQ(Wait(Start(QStringList{"apply", "-q", settings_} + files)), 0) << qbtest::ReadBytes(dir_.Path("log.txt"));
    for (const QString& user : users) EXPECT_EQ(qbtest::ReadBytes(user), "precious") << user.toStdString();
    for (const QString& temporary : left) EXPECT_FALSE(QFileInfo::exists(temporary)) << temporary.toStdString();
    for (const QString& file : files) EXPECT_EQ(qbtest::ReadBytes(file), new_) << file.toStdString();
}

}  // namespace

#else
TEST(ApplyWorkers, NeedsPosixProcessGroups) { GTEST_SKIP() << "kills process groups with POSIX signals"; }
#endif
