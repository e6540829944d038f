// quillbrook-eep's exit statuses: every command, run as the built program, against one table of causes, each checked against the one table of statuses
// that the help, the manual page and the README give; and the status of several files.
// A GoogleTest program with its own main(): it needs no widgets of its own, only the programs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "image/ImageFile.h"
#include "support/TempImage.h"
#include "tools/EepImages.h"

namespace {

using qbtest::eep::Image;
using qbtest::eep::kR0;

// The documented table, cause by cause: 0 success, equal, holds; 1 a difference or a refusal of a
// change asked for (with apply --exit-code: drift); 2 a wrong command line, a file that cannot be
// read or written, a wrong SETTINGS; 3 an image that the editor refuses.
const std::map<std::string, int> kDocumentedStatus{
    {"success", 0},
    {"difference", 1}, {"refusal", 1}, {"drift", 1},
    {"wrong command line", 2}, {"cannot read", 2}, {"wrong SETTINGS", 2},
    {"refused image", 3},
};

struct Ran {
    int status = -1;
    std::string output;  // standard output and error together
};

Ran Tool(const QString& folder, const std::vector<std::string>& args, const std::string& input = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments;
    for (const std::string& arg : args) arguments << QString::fromStdString(arg);
    process.start(QStringLiteral(QB_EEP_BINARY), arguments);
    if (!process.waitForStarted(60000)) return {};
    if (!input.empty()) process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return {};
    return {process.exitCode(), process.readAll().toStdString()};
}

// The folder's small files and their bytes: what a command wrote, where it should not have.
std::map<QString, std::string> Files(const QString& folder) {
    std::map<QString, std::string> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
        files[info.fileName()] = info.size() < 1024 * 1024 ? qbtest::ReadBytes(info.filePath()) : "(large)";
    return files;
}

class EepExits : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("good.eep", Image());
        dir.Write("other.eep", Image("01" + kR0.substr(2)));  // CAN Dongle ON
        dir.Write("changed.eep", qbtest::eep::WithLine(1, qbtest::eep::Raw("0010", qbtest::eep::kZeros, "E1")));
        dir.Write("mod2.eep", Image("00" "01" "02" "1200" "0000" "00000000000000" "01" "0A"));
        dir.Write("refused.eep", Image(kR0.substr(0, 30) + "0B"));
        QDir(dir.Root()).mkdir(QStringLiteral("folder"));
        dir.Write("wanted.settings", "CAN Dongle: ON\n");
        dir.Write("slot.settings", "Anzeigeplatz 1: Batterie\n");  // refused in Mod 2
        dir.Write("empty.settings", "# nothing\nPage 1\n");
        dir.Write("value.settings", "Startverhalten: Mod 3\n");
        dir.Write("name.settings", "Nosuch: ON\n");
        MakeUnreadable();
        Fresh();
    }
    // unit.eep: the file that success and drift write, as good.eep before each run.
    void Fresh() { dir.Write("unit.eep", Image()); }

    // A file the tool cannot read: one without read permission, or, where that does not stop a
    // read (root, Windows), one larger than the tool reads.
    void MakeUnreadable() {
        const QString path = dir.Write("unreadable.eep", Image());
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) return;
        probe.close();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile large(path);
        ASSERT_TRUE(large.open(QIODevice::ReadWrite));
        ASSERT_TRUE(large.resize(qb::kMaxImageFileSize + 1));
        static bool told = false;
        if (!told) std::cout << "unreadable.eep: read permission does not stop this user; a file larger than "
                                "the tool reads stands in for it\n";
        told = true;
    }

    qbtest::TempFolder dir;
};

TEST_F(EepExits, EveryCommandGivesEachCauseItsDocumentedStatus) {
    const struct {
        const char* cause;
        std::vector<std::string> args;
        std::string names;  // the file that the output must name, if any
        bool writes = false;
        std::string input = {};
    } cases[] = {
        // Success.
        {"success", {"show", "good.eep"}, ""},
        {"success", {"check", "good.eep"}, ""},
        {"success", {"diff", "good.eep", "good.eep"}, ""},
        {"success", {"set", "unit.eep", "CAN Dongle=ON"}, "", true},
        {"success", {"apply", "wanted.settings", "unit.eep"}, "unit.eep", true},
        {"success", {"apply", "--dry-run", "--exit-code", "wanted.settings", "other.eep"}, "other.eep"},
        {"success", {"names"}, ""},
        {"success", {"help", "apply"}, ""},
        // A difference, or a refusal of a change asked for.
        {"difference", {"check", "changed.eep"}, "changed.eep"},
        {"difference", {"diff", "good.eep", "other.eep"}, "CAN Dongle"},
        {"refusal", {"set", "unit.eep", "Temperatur=95"}, "unit.eep"},
        {"refusal", {"apply", "slot.settings", "mod2.eep"}, "mod2.eep"},
        // Drift, from the status alone.
        {"drift", {"apply", "--dry-run", "--exit-code", "wanted.settings", "unit.eep"}, "unit.eep"},
        {"drift", {"apply", "--exit-code", "-q", "wanted.settings", "unit.eep"}, "", true},
        // An image that the editor refuses.
        {"refused image", {"show", "refused.eep"}, "refused.eep"},
        {"refused image", {"check", "refused.eep"}, "refused.eep"},
        {"refused image", {"diff", "refused.eep", "good.eep"}, "refused.eep"},
        {"refused image", {"diff", "good.eep", "refused.eep"}, "refused.eep"},
        {"refused image", {"set", "refused.eep", "CAN Dongle=ON"}, "refused.eep"},
        {"refused image", {"apply", "wanted.settings", "refused.eep"}, "refused.eep"},
        {"refused image", {"apply", "refused.eep", "unit.eep"}, "refused.eep"},
        // A missing file, one that cannot be read, a folder.
        {"cannot read", {"show", "nosuch.eep"}, "nosuch.eep"},
        {"cannot read", {"check", "nosuch.eep"}, "nosuch.eep"},
        {"cannot read", {"diff", "good.eep", "nosuch.eep"}, "nosuch.eep"},
        {"cannot read", {"set", "nosuch.eep", "CAN Dongle=ON"}, "nosuch.eep"},
        {"cannot read", {"apply", "wanted.settings", "nosuch.eep"}, "nosuch.eep"},
        {"cannot read", {"apply", "nosuch.settings", "unit.eep"}, "nosuch.settings"},
        {"cannot read", {"show", "unreadable.eep"}, "unreadable.eep"},
        {"cannot read", {"check", "unreadable.eep"}, "unreadable.eep"},
        {"cannot read", {"diff", "unreadable.eep", "good.eep"}, "unreadable.eep"},
        {"cannot read", {"set", "unreadable.eep", "CAN Dongle=ON"}, "unreadable.eep"},
        {"cannot read", {"apply", "wanted.settings", "unreadable.eep"}, "unreadable.eep"},
        {"cannot read", {"apply", "unreadable.eep", "unit.eep"}, "unreadable.eep"},
        {"cannot read", {"show", "folder"}, "folder"},
        {"cannot read", {"check", "folder"}, "folder"},
        {"cannot read", {"diff", "folder", "good.eep"}, "folder"},
        {"cannot read", {"set", "folder", "CAN Dongle=ON"}, "folder"},
        {"cannot read", {"set", "-o", "folder", "unit.eep", "CAN Dongle=ON"}, "folder"},
        {"cannot read", {"apply", "wanted.settings", "folder"}, "folder"},
        {"cannot read", {"apply", "folder", "unit.eep"}, "folder"},
        // A wrong command line.
        {"wrong command line", {}, ""},
        {"wrong command line", {"--frobnicate"}, ""},
        {"wrong command line", {"show"}, ""},
        {"wrong command line", {"show", "--frobnicate", "good.eep"}, ""},
        {"wrong command line", {"check"}, ""},
        {"wrong command line", {"diff", "good.eep"}, ""},
        {"wrong command line", {"set", "unit.eep"}, ""},
        {"wrong command line", {"apply", "wanted.settings"}, ""},
        {"wrong command line", {"names", "good.eep"}, ""},
        {"wrong command line", {"help", "nosuch"}, "nosuch"},
        // A value the setting never takes, a name that is none: wrong in both set and apply.
        {"wrong command line", {"set", "unit.eep", "Startverhalten=Mod 3"}, "Mod 3"},
        {"wrong SETTINGS", {"apply", "value.settings", "unit.eep"}, "Mod 3"},
        {"wrong command line", {"set", "unit.eep", "Nosuch=ON"}, "Nosuch"},
        {"wrong SETTINGS", {"apply", "name.settings", "unit.eep"}, "Nosuch"},
        // SETTINGS that names no setting: from a file, and the empty standard input of a failed
        // command before apply in a pipe.
        {"wrong SETTINGS", {"apply", "empty.settings", "unit.eep"}, "empty.settings"},
        {"wrong SETTINGS", {"apply", "-", "unit.eep"}, "(standard input)"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += " " + arg;
        SCOPED_TRACE(std::string(c.cause) + ":" + shown);
        Fresh();
        const std::map<QString, std::string> before = Files(dir.Root());
        const Ran r = Tool(dir.Root(), c.args, c.input);
        EXPECT_EQ(r.status, kDocumentedStatus.at(c.cause)) << r.output;
        if (!c.names.empty()) {
            EXPECT_NE(r.output.find(c.names), std::string::npos) << r.output;
        }
        const std::map<QString, std::string> after = Files(dir.Root());
        if (c.writes) {
            EXPECT_NE(after.at(QStringLiteral("unit.eep")), before.at(QStringLiteral("unit.eep")));
        } else {
            EXPECT_TRUE(after == before) << "a file was written";
        }
    }
}

// Of several files, the highest status decides (3 before 2 before 1 before 0), whatever their
// order, and every file is done all the same.
TEST_F(EepExits, SeveralFilesGiveTheHighestStatus) {
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"check", "good.eep", "changed.eep"}, 1},
        {{"check", "changed.eep", "nosuch.eep"}, 2},
        {{"check", "nosuch.eep", "refused.eep"}, 3},
        {{"check", "refused.eep", "nosuch.eep", "changed.eep", "good.eep"}, 3},
        {{"apply", "slot.settings", "unit.eep", "mod2.eep"}, 1},
        {{"apply", "slot.settings", "mod2.eep", "nosuch.eep"}, 2},
        {{"apply", "--exit-code", "slot.settings", "nosuch.eep", "unit.eep"}, 2},
        {{"apply", "slot.settings", "nosuch.eep", "unit.eep", "refused.eep", "mod2.eep"}, 3},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += " " + arg;
        SCOPED_TRACE(shown);
        Fresh();
        const Ran r = Tool(dir.Root(), c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        // unit.eep comes after a file that fails, and is written all the same.
        if (c.args.front() == "apply") {
            EXPECT_EQ(qbtest::ReadBytes(dir.Path(QStringLiteral("unit.eep"))) == Image(),
                      std::find(c.args.begin(), c.args.end(), "unit.eep") == c.args.end());
        }
    }
}

// A glob that meets a file whose name begins with "-" never turns a command into success (the
// synopsis, exit 0) or into another option: it is a wrong command line that names the whole
// argument and how to name such a file; "--" before the files names it for every command.
TEST_F(EepExits, ANameThatLooksLikeAnOptionIsNeverTakenForOne) {
    for (const char* name : {"-hold.eep", "-x.eep", "-q.eep"}) dir.Write(QString::fromLatin1(name), Image());
    const struct {
        std::vector<std::string> args;
        std::string argument;  // the one the message names
    } wrong[] = {
        {{"check", "-hold.eep", "good.eep"}, "-hold.eep"},
        {{"show", "-hold.eep", "good.eep"}, "-hold.eep"},
        {{"diff", "-hold.eep", "good.eep"}, "-hold.eep"},
        {{"set", "-hold.eep", "CAN Dongle=ON"}, "-hold.eep"},
        {{"apply", "--dry-run", "--exit-code", "wanted.settings", "-hold.eep", "unit.eep"}, "-hold.eep"},
        {{"apply", "wanted.settings", "-hold.eep", "unit.eep"}, "-hold.eep"},
        {{"check", "-x.eep"}, "-x.eep"},
        {{"apply", "wanted.settings", "-q.eep", "unit.eep"}, "-q.eep"},
        {{"check", "-qx.eep"}, "-qx.eep"},
        {{"check", "--all.eep", "good.eep"}, "--all.eep"},
    };
    for (const auto& c : wrong) {
        std::string shown;
        for (const std::string& arg : c.args) shown += " " + arg;
        SCOPED_TRACE(shown);
        Fresh();
        const std::map<QString, std::string> before = Files(dir.Root());
        const Ran r = Tool(dir.Root(), c.args);
        EXPECT_EQ(r.status, 2) << r.output;
        // The lines as written (a Windows console program ends its lines with CR LF).
        std::string output = r.output;
        output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
        EXPECT_EQ(output.rfind("quillbrook-eep: " + c.args.front() + ": unknown option '" + c.argument +
                                     "'; to name a file that begins with \"-\", write ./" + c.argument +
                                     " or put -- before the files\nUsage: ",
                                 0),
                  0u)
            << r.output;
        EXPECT_TRUE(Files(dir.Root()) == before) << "a file was written";
    }
    // -h and --help standing alone still ask for help.
    for (const char* help : {"-h", "--help"}) EXPECT_EQ(Tool(dir.Root(), {"check", help}).status, 0) << help;

    // "--" names such a file for every command, also with apply's workers; the value of an option
    // that takes one is a value, whatever it begins with.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* written;  // the file that gets new bytes, "" for none
    } named[] = {
        {{"show", "--", "-hold.eep"}, 0, ""},
        {{"check", "--", "-hold.eep", "good.eep"}, 0, ""},
        {{"diff", "--", "-hold.eep", "good.eep"}, 0, ""},
        {{"apply", "--dry-run", "--exit-code", "wanted.settings", "--", "-hold.eep"}, 1, ""},
        {{"apply", "-j", "2", "wanted.settings", "--", "-hold.eep", "-x.eep"}, 0, "-hold.eep"},
        {{"set", "--", "-hold.eep", "CAN Dongle=ON"}, 0, "-hold.eep"},
        {{"set", "-o", "-copy.eep", "good.eep", "CAN Dongle=ON"}, 0, "-copy.eep"},
        {{"set", "--output", "-copy.eep", "good.eep", "CAN Dongle=ON"}, 0, "-copy.eep"},
    };
    for (const auto& c : named) {
        std::string shown;
        for (const std::string& arg : c.args) shown += " " + arg;
        SCOPED_TRACE(shown);
        dir.Write("-hold.eep", Image());
        QFile::remove(dir.Path(QStringLiteral("-copy.eep")));
        const Ran r = Tool(dir.Root(), c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_EQ(r.output.find("Usage:"), std::string::npos) << r.output;
        for (const QString name : {QStringLiteral("-hold.eep"), QStringLiteral("-copy.eep")}) {
            const QString path = dir.Path(name);
            const bool written = QFileInfo::exists(path) && qbtest::ReadBytes(path) != Image();
            EXPECT_EQ(written, name == QLatin1String(c.written)) << name.toStdString();
        }
    }
    EXPECT_EQ(qbtest::ReadBytes(dir.Path(QStringLiteral("good.eep"))), Image());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
