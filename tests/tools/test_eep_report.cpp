// quillbrook-eep's reports for scripts: apply's report goes out file by file, in text with every
// line naming its file or as JSON Lines with the same words; every JSON document holds its format;
// a run stopped by SIGTERM or SIGINT reports exactly the files it wrote; a fleet shared out with
// xargs -P gives the report of one run.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#ifndef _WIN32
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

#include "tools/EepImages.h"
#include "tools/EepTool.h"

using namespace qbtest::eep;

namespace {

std::string Path(const QString& path) { return path.toStdString(); }

// Slot 3 with the code F that the editor writes as 0, and line 3 with a wrong checksum: a file
// whose save changes lines for no setting.
std::string Messy() {
    return qbtest::CrLf({qbtest::RecordLine("0000", "00" "01" "00" "00F0" "0000" "00000000000000" "01" "0A"),
                         qbtest::RecordLine("0010", kZeros), Raw("0020", kZeros, "D1"), qbtest::RecordLine("0030", kR3),
                         ":00000001FF"});
}
// An image that the editor refuses (version marker 0B).
std::string Refused() { return Image(kR0.substr(0, 30) + "0B"); }

const char* const kSettings = "Warneinstellungen\n  Temperatur: 95°C\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

QJsonObject JsonLine(const std::string& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    return document.object();
}

std::string Str(const QJsonValue& value) { return value.toString().toStdString(); }

}  // namespace

class TestEepReport : public QObject {
    Q_OBJECT
private slots:
    void ApplyJsonIsOneLinePerFileInTheTextFormsWords();
    void EachFilesReportGoesOutWhenTheFileIsDone();
    void EveryJsonDocumentHoldsItsFormat();
    void ShowOfSeveralFilesNamesEachAndIsNoSettings();
    void AStoppedRunReportsExactlyTheFilesItWrote();
    void AFleetSharedOutWithXargsGivesTheReportOfOneRun();
    void AClosedOutputEndsApplyAlikeWithOneWorkerOrMany();
    void OneFileNamedTwiceIsWrittenOnce();
    void AFullDiskSaysWhy();
    void AnImmutableOrAppendOnlyFileSaysSo();
    void AFolderPastThePathLimitSaysWhy();
};

// apply --json over files of every verdict: each line one JSON object, one per file, in order,
// with the verdict, changes and refusals in the words of the text form.
void TestEepReport::ApplyJsonIsOneLinePerFileInTheTextFormsWords() {
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    dir.Write("settings", kSettings);
    dir.Write("messy.eep", Messy());
    dir.Write("refused.eep", Refused());
    dir.Write("clean.eep", Image());
    dir.Write("done.eep", Image());
    QVERIFY(Tool({"apply", "-q", "settings", "done.eep"}).status == 0);
    const Args files{"messy.eep", "missing.eep", "refused.eep", "clean.eep", "done.eep"};
    const auto run = [&](bool json) {
        Args args{"apply", "--dry-run"};
        if (json) args.push_back("--json");
        args.push_back("settings");
        args.insert(args.end(), files.begin(), files.end());
        return Tool(args);
    };
    const Result text = run(false);
    const Result json = run(true);
    QCOMPARE(json.status, text.status);
    QCOMPARE(json.err, text.err);  // the file that cannot be read, on the error output in both
    QCOMPARE(json.err, std::string("quillbrook-eep: missing.eep: cannot open: No such file or directory\n"));

    const std::vector<std::string> lines = Lines(json.out);
    QCOMPARE(lines.size(), files.size());
    const std::vector<std::string> verdicts{"would be written", "cannot open", "refused", "would be written", "unchanged"};
    std::string rebuilt;  // the text form, from the JSON
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QJsonObject o = JsonLine(lines[i]);
        QVERIFY2(!o.isEmpty(), lines[i].c_str());
        QCOMPARE(o["format"].toInt(), 1);
        QCOMPARE(Str(o["file"]), files[i]);
        QCOMPARE(Str(o["verdict"]), verdicts[i]);
        QCOMPARE(o["error"].isNull(), i != 1);
        const std::string file = files[i] + ": ";
        const QJsonArray changes = o["changes"].toArray();
        const QJsonArray refusals = o["refusals"].toArray();
        if (i == 1) {
            QCOMPARE(Str(o["error"]), std::string("cannot open: No such file or directory"));
            continue;
        }
        rebuilt += file + Str(o["verdict"]);
        if (!changes.isEmpty()) rebuilt += " (" + std::to_string(changes.size()) + (changes.size() == 1 ? " change)" : " changes)");
        rebuilt += "\n";
        for (const QJsonValue c : changes) {
            const std::string by = Str(c["by"]);
            QVERIFY(by == "asked" || by == "editor");
            const std::string mark = by == "editor" ? " (made by the editor)" : "";
            if (c["setting"].isString()) {
                rebuilt += file + Str(c["setting"]) + ": " + Str(c["old"]) + " -> " + Str(c["new"]) + mark + "\n";
            } else {
                // A line's change: its number, its text before and after, and why.
                const int line = c["line"].toInt();
                QVERIFY(line > 0 && Str(c["old"]) != Str(c["new"]) && Str(c["old"]).rfind(":", 0) == 0);
                QVERIFY(Str(c["why"]).rfind(files[i] + ":" + std::to_string(line) + ": [", 0) == 0);
                rebuilt += file + Str(c["why"]) + mark + "\n";
            }
        }
        for (const QJsonValue r : refusals) rebuilt += file + Str(r["reason"]) + "\n";
        if (i == 2) QVERIFY(refusals.size() == 1 && refusals[0]["setting"].isNull());
    }
    QCOMPARE(rebuilt, text.out);
    // Every line of the text form names its file: grep FILE gives all of them.
    for (const std::string& line : Lines(text.out))
        QVERIFY2(std::any_of(files.begin(), files.end(), [&](const std::string& f) { return line.rfind(f + ": ", 0) == 0; }),
                 line.c_str());
    QVERIFY(text.out.find("messy.eep: messy.eep:3: [checksum] wrong checksum D1, the right one is D0 (made by the editor)\n") !=
            std::string::npos);

    // -q: only the refused file and the one that cannot be read have a line.
    const Result quiet = Tool({"apply", "-q", "--json", "--dry-run", "settings", "messy.eep", "missing.eep", "refused.eep"});
    const std::vector<std::string> quietLines = Lines(quiet.out);
    QCOMPARE(quietLines.size(), std::size_t(2));
    QCOMPARE(Str(JsonLine(quietLines[0])["file"]), std::string("missing.eep"));
    QCOMPARE(Str(JsonLine(quietLines[1])["verdict"]), std::string("refused"));
}

// With a writer (as the program has), apply hands each file's lines on when the file is done,
// in one piece per file, standard error with them; without one, the text is collected.
void TestEepReport::EachFilesReportGoesOutWhenTheFileIsDone() {
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    dir.Write("settings", kSettings);
    dir.Write("a.eep", Image());
    dir.Write("b.eep", Messy());
    dir.Write("c.eep", Image());
    std::vector<std::pair<std::string, std::string>> pieces;
    std::string out;
    std::string err;
    const int status = qb::eep::Run({"apply", "--dry-run", "settings", "a.eep", "missing.eep", "b.eep", "c.eep"}, out, err,
                                    {qb::eep::RunSet, qb::eep::RunApply},
                                    [&](std::string_view o, std::string_view e) { pieces.emplace_back(o, e); });
    QCOMPARE(status, 2);
    QCOMPARE(out + err, std::string());
    QCOMPARE(pieces.size(), std::size_t(4));
    const std::vector<std::string> names{"a.eep", "missing.eep", "b.eep", "c.eep"};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& text = i == 1 ? pieces[i].second : pieces[i].first;
        QVERIFY2(!text.empty() && (i == 1 || pieces[i].second.empty()), text.c_str());
        for (const std::string& line : Lines(text))
            QVERIFY2(line.find(names[i] + ": ") != std::string::npos, line.c_str());
    }
    // Collected, the same text.
    const Result collected = Tool({"apply", "--dry-run", "settings", "a.eep", "missing.eep", "b.eep", "c.eep"});
    QCOMPARE(collected.out, pieces[0].first + pieces[2].first + pieces[3].first);
    QCOMPARE(collected.err, pieces[1].second);
}

// show, check, names, diff, set and apply: each JSON document holds "format": 1 (show of several
// files and apply: one document a line).
void TestEepReport::EveryJsonDocumentHoldsItsFormat() {
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    dir.Write("settings", kSettings);
    dir.Write("a.eep", Image());
    dir.Write("b.eep", Messy());
    const struct {
        Args args;
        int documents;  // 0: one indented document
    } cases[] = {
        {{"show", "--json", "a.eep"}, 0},
        {{"show", "--json", "a.eep", "b.eep"}, 2},
        {{"check", "--json", "a.eep", "b.eep"}, 0},
        {{"names", "--json"}, 0},
        {{"diff", "--json", "a.eep", "b.eep"}, 0},
        {{"set", "--json", "--dry-run", "a.eep", "CAN Dongle=ON"}, 1},
        {{"apply", "--json", "--dry-run", "settings", "a.eep", "b.eep"}, 2},
    };
    for (const auto& c : cases) {
        const Result r = Tool(c.args);
        std::vector<std::string> documents = c.documents == 0 ? std::vector<std::string>{r.out} : Lines(r.out);
        QVERIFY2(documents.size() == std::size_t(std::max(c.documents, 1)), (c.args[0] + ": " + r.out).c_str());
        for (const std::string& document : documents)
            QVERIFY2(JsonLine(document)["format"].toInt() == 1, (c.args[0] + ": " + document).c_str());
    }
    // diff --json: the settings that differ, as the text form says them.
    const QJsonObject diff = JsonLine(Tool({"diff", "--json", "a.eep", "b.eep"}).out);
    QCOMPARE(diff["files"].toArray(), (QJsonArray{"a.eep", "b.eep"}));
    const Result diffText = Tool({"diff", "a.eep", "b.eep"});
    std::string fromJson;
    for (const QJsonValue d : diff["differences"].toArray())
        fromJson += Str(d["setting"]) + ": " + Str(d["old"]) + " -> " + Str(d["new"]) + "\n";
    QCOMPARE(fromJson, diffText.out);
    // set --json: the verdict, and a refusal with its setting; the message stays on standard error.
    const Result refused = Tool({"set", "--json", "a.eep", "Temperatur=95"});
    QCOMPARE(refused.status, 1);
    const QJsonObject set = JsonLine(refused.out);
    QCOMPARE(Str(set["verdict"]), std::string("refused"));
    QCOMPARE(Str(set["refusals"][0]["setting"]), std::string("Temperatur"));
    QVERIFY2(refused.err.find("Temperatur=95: ") != std::string::npos, refused.err.c_str());
    const Result written = Tool({"set", "--json", "a.eep", "CAN Dongle=ON"});
    QCOMPARE(written.status, 0);
    QCOMPARE(Str(JsonLine(written.out)["verdict"]), std::string("written"));
    QCOMPARE(Str(JsonLine(written.out)["changes"][0]["setting"]), std::string("CAN Dongle"));
    // A JSON form newer than the program's is no SETTINGS it can read.
    dir.Write("newer", "{\"format\": 2, \"pages\": [{\"settings\": [{\"name\": \"CAN Dongle\", \"value\": \"ON\"}]}]}");
    const Result newer = Tool({"apply", "newer", "a.eep"});
    QCOMPARE(newer.status, 2);
    QVERIFY2(newer.err.find("newer: show --json of format 2, newer than this program's 1") != std::string::npos, newer.err.c_str());
}

// show FILE...: each listing named by a comment line, one JSON document a line; a file that
// cannot be read is told and the others shown. Such a listing is no SETTINGS: exit 2, nothing
// written.
void TestEepReport::ShowOfSeveralFilesNamesEachAndIsNoSettings() {
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    dir.Write("a.eep", Image());
    dir.Write("r.eep", Refused());
    const Result one = Tool({"show", "a.eep"});
    const Result several = Tool({"show", "a.eep", "missing.eep", "r.eep", "a.eep"});
    QCOMPARE(several.status, 3);  // the highest of the files' statuses
    QCOMPARE(several.err, std::string("quillbrook-eep: missing.eep: cannot open: No such file or directory\n"));
    const std::string refusedListing = Tool({"show", "r.eep"}).out;
    QCOMPARE(several.out, "# a.eep\n" + one.out + "\n" + refusedListing + "\n# a.eep\n" + one.out);
    QCOMPARE(Tool({"show", "a.eep", "r.eep"}).status, 3);
    const Result json = Tool({"show", "--json", "a.eep", "r.eep"});
    const std::vector<std::string> lines = Lines(json.out);
    QCOMPARE(lines.size(), std::size_t(2));
    QCOMPARE(JsonLine(lines[0]), JsonLine(Tool({"show", "--json", "a.eep"}).out));
    QCOMPARE(Str(JsonLine(lines[1])["file"]), std::string("r.eep"));

    dir.Write("b.eep", Messy());
    for (const Args& show : {Args{"show", "a.eep", "a.eep"}, Args{"show", "--json", "a.eep", "b.eep"},
                             Args{"show", "r.eep", "r.eep"}}) {
        dir.Write("settings", Tool(show).out);
        const Result r = Tool({"apply", "settings", "b.eep"});
        QVERIFY2(r.status == 2 && r.err.find("settings: lists 2 images, as show prints several files;") != std::string::npos,
                 r.err.c_str());
        QCOMPARE(qbtest::ReadBytes(dir.Path("b.eep")), Messy());
    }
}

// apply through the built program, stopped by SIGTERM (or SIGINT) sent to the program's process
// after its first report line: the program finishes the file in progress and starts no other. Every file holds its old or its new bytes, no temporary file
// is left, the report (text, and JSON in another run) names exactly the files whose bytes
// changed, and the exit status is 143 (130).
void TestEepReport::AStoppedRunReportsExactlyTheFilesItWrote() {
#ifdef Q_OS_WIN
    QSKIP("SIGTERM and SIGINT are POSIX signals; a Windows console's Ctrl+C ends the program at once");
#else
    qbtest::TempFolder dir;
    const std::string old = Image();
    const QString settings = dir.Write("settings", kSettings);
    // The bytes apply writes into such a file.
    QVERIFY(QDir(dir.Root()).mkpath(QStringLiteral("probe")));
    const QString probe = dir.Write("probe/p.eep", old);
    QCOMPARE(Tool({"apply", "-q", Path(settings), Path(probe)}).status, 0);
    const std::string written = qbtest::ReadBytes(probe);
    QVERIFY(written != old);

    const int count = 400;
    const struct {
        bool json;
        int signal;
    } runs[] = {{false, SIGTERM}, {true, SIGTERM}, {true, SIGINT}};
    for (const auto& run : runs) {
        const QString folder = QStringLiteral("units-%1-%2").arg(run.json).arg(run.signal);
        const QString units = dir.Path(folder);
        QVERIFY(QDir(dir.Root()).mkpath(folder));
        QStringList arguments{QStringLiteral("apply")};
        if (run.json) arguments << QStringLiteral("--json");
        arguments << settings;
        std::set<std::string> names;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("u%1.eep").arg(i, 3, 10, QLatin1Char('0'));
            dir.Write(folder + "/" + name, old);
            arguments << name;
            names.insert(name.toStdString());
        }
        QProcess process;
        process.setWorkingDirectory(units);
        process.start(QStringLiteral(QB_EEP_BINARY), arguments);
        QVERIFY(process.waitForStarted(30000));
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(60000)) out += process.readAllStandardOutput();
        QVERIFY2(out.contains('\n'), process.readAllStandardError().constData());
        ::kill(static_cast<pid_t>(process.processId()), run.signal);
        QVERIFY(process.waitForFinished(60000));
        out += process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 128 + run.signal, (QByteArray::number(process.exitCode()) + " " + err).constData());

        // The files whose bytes changed, and those the report says were written.
        std::set<std::string> changed;
        const QStringList left = QDir(units).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left.size(), count);  // no temporary file
        for (const QString& name : left) {
            QVERIFY2(names.count(name.toStdString()), qPrintable(name));
            const std::string bytes = qbtest::ReadBytes(QDir(units).filePath(name));
            QVERIFY2(bytes == old || bytes == written, qPrintable(name));
            if (bytes == written) changed.insert(name.toStdString());
        }
        std::set<std::string> reported;
        for (const std::string& line : Lines(out.toStdString())) {
            if (run.json) {
                const QJsonObject o = JsonLine(line);
                QVERIFY2(Str(o["verdict"]) == "written", line.c_str());
                reported.insert(Str(o["file"]));
            } else if (const std::size_t at = line.find(": written ("); at != std::string::npos) {
                reported.insert(line.substr(0, at));
            }
        }
        QVERIFY2(!changed.empty() && changed.size() < names.size(), QByteArray::number(int(changed.size())).constData());
        QVERIFY(reported == changed);
    }
#endif
}

// A fleet shared out with xargs -P 2, each part with its own JSON Lines report: the parts' lines
// together are the lines of one run over the same files, and the files end the same.
void TestEepReport::AFleetSharedOutWithXargsGivesTheReportOfOneRun() {
#ifdef Q_OS_WIN
    QSKIP("runs xargs in a POSIX shell");
#else
    qbtest::TempFolder dir;
    const std::string images[] = {Image(), Messy(), Refused(), Image("00" "01" "02" "5460" + kR0.substr(10))};
    const int count = 300;
    for (const char* run : {"fleet", "one"}) {
        QVERIFY(QDir(dir.Root()).mkpath(QStringLiteral("%1/units").arg(run)));
        dir.Write(QStringLiteral("%1/settings").arg(run), kSettings);
        for (int i = 0; i < count; ++i)
            dir.Write(QStringLiteral("%1/units/u%2.eep").arg(run).arg(i), images[i % 4]);
        QVERIFY(QDir(dir.Root()).mkpath(QStringLiteral("%1/parts").arg(run)));
    }
    QProcess fleet;
    fleet.setWorkingDirectory(dir.Path("fleet"));
    fleet.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("find units -name '*.eep' -print0 | xargs -0 -P 2 -n 100 sh -c '\"$0\" apply --json settings \"$@\" "
                                "> parts/$$.jsonl' \"$0\"; cat parts/*.jsonl"),
                 QStringLiteral(QB_EEP_BINARY)});
    QProcess one;
    one.setWorkingDirectory(dir.Path("one"));
    one.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" apply --json settings units/*.eep"),
                                          QStringLiteral(QB_EEP_BINARY)});
    QVERIFY(fleet.waitForFinished(300000) && one.waitForFinished(300000));
    QCOMPARE(one.exitCode(), 3);  // the files that the editor refuses
    const std::vector<std::string> fleetLines = Lines(fleet.readAllStandardOutput().toStdString());
    const std::vector<std::string> oneLines = Lines(one.readAllStandardOutput().toStdString());
    QCOMPARE(oneLines.size(), std::size_t(count));
    QCOMPARE(std::multiset<std::string>(fleetLines.begin(), fleetLines.end()),
             std::multiset<std::string>(oneLines.begin(), oneLines.end()));
    std::map<std::string, int> verdicts;
    for (const std::string& line : oneLines) ++verdicts[Str(JsonLine(line)["verdict"])];
    QCOMPARE(verdicts, (std::map<std::string, int>{{"refused", 75}, {"written", 225}}));
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("units/u%1.eep").arg(i);
        QVERIFY(qbtest::ReadBytes(dir.Path("fleet/" + name)) == qbtest::ReadBytes(dir.Path("one/" + name)));
    }
#endif
}

// apply --json piped into "head -1": the output is closed after the first line. With one worker
// and with three alike, apply stops after the file in progress (as for SIGINT), says so once and
// exits 2; every file holds its old or its new bytes. A closed output is noticed by the next line
// at the latest, in every worker, also in those whose lines wait for an earlier part's: at most
// the one batch of files (32) that the first line follows is written, not each worker's files
// until it has a line of its own to write.
void TestEepReport::AClosedOutputEndsApplyAlikeWithOneWorkerOrMany() {
#ifdef Q_OS_WIN
    QSKIP("a closed pipe ends a POSIX program by SIGPIPE");
#else
    qbtest::TempFolder dir;
    const std::string old = Image();
    const QString settings = dir.Write("settings", kSettings);
    // The output is a pipe whose reader has already gone before the program starts, so the
    // first line it passes on fails, however the machine schedules a reader (a "head -1" that
    // closes late let a busy machine's workers finish every file).
    const int count = 300;
    for (const char* jobs : {"1", "3"}) {
        const QString folder = QStringLiteral("units-%1").arg(QLatin1String(jobs));
        QVERIFY(QDir(dir.Root()).mkpath(folder));
        for (int i = 0; i < count; ++i) dir.Write(QStringLiteral("%1/u%2.eep").arg(folder).arg(i, 3, 10, QLatin1Char('0')), old);
        QProcess shell;
        shell.setWorkingDirectory(dir.Path(folder));
        shell.start(QStringLiteral("/bin/bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec {gone}> >(:); wait $!; "
                                    "\"$0\" apply --json -j %1 ../settings u*.eep 2> err >&$gone; "
                                    "echo \"$?\"; cat err")
                         .arg(QLatin1String(jobs)),
                     QStringLiteral(QB_EEP_BINARY)});
        QVERIFY(shell.waitForFinished(300000));
        const std::vector<std::string> lines = Lines(shell.readAllStandardOutput().toStdString());
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        QVERIFY2(lines == (std::vector<std::string>{"2", "quillbrook-eep: cannot write the output: Broken pipe"}),
                 (std::string("-j ") + jobs + ":\n" + all).c_str());
        int written = 0;
        for (const QString& name : QDir(dir.Path(folder)).entryList({QStringLiteral("u*.eep")}, QDir::Files)) {
            const std::string bytes = qbtest::ReadBytes(QDir(dir.Path(folder)).filePath(name));
            if (bytes != old) ++written;
        }
        QVERIFY2(written <= 32, (std::string("-j ") + jobs + ": " + std::to_string(written) +
                                 " files written after the output was closed").c_str());
    }
#endif
}

#ifndef Q_OS_WIN
// A folder mounted on another as well ("mount --bind"), where this user may mount (root), for as
// long as it lives; ok tells whether it is.
struct BindMount {
    BindMount(const QString& from, const QString& to)
        : to_(to.toStdString()),
          ok(::geteuid() == 0 && std::system(("mount --bind '" + from.toStdString() + "' '" + to_ + "' 2>/dev/null").c_str()) == 0) {}
    ~BindMount() {
        if (ok) (void)std::system(("umount '" + to_ + "'").c_str());
    }
    std::string to_;
    bool ok;
};
#endif

// One file named through several names (a symbolic link, a bind mount) is the same file, in one
// worker and across workers: it is written once, and its other names report it unchanged, as it
// holds the wanted state by then. A hard link goes on naming the old file when the first name is
// replaced by the new one, so that file is written as well.
void TestEepReport::OneFileNamedTwiceIsWrittenOnce() {
#ifdef Q_OS_WIN
    QSKIP("hard and symbolic links and bind mounts of POSIX");
#else
    qbtest::TempFolder dir;
    dir.Write("settings", kSettings);
    QVERIFY(QDir(dir.Root()).mkpath(QStringLiteral("sub")) && QDir(dir.Root()).mkpath(QStringLiteral("bound")));
    const BindMount bound(dir.Path("sub"), dir.Path("bound"));
    if (!bound.ok) qInfo("no bind mount for this user: the names through it are left out");
    for (const char* jobs : {"1", "5"}) {
        dir.Write("sub/a.eep", Image());
        QFile::remove(dir.Path("sub/hard.eep"));
        QFile::remove(dir.Path("soft.eep"));
        QVERIFY(::link(dir.Path("sub/a.eep").toLocal8Bit().constData(), dir.Path("sub/hard.eep").toLocal8Bit().constData()) == 0);
        QVERIFY(QFile::link(QStringLiteral("sub/a.eep"), dir.Path("soft.eep")));
        QStringList arguments{QStringLiteral("apply"), QStringLiteral("--json"), QStringLiteral("-j"), QLatin1String(jobs),
                              QStringLiteral("settings"), QStringLiteral("sub/a.eep")};
        QStringList others{QStringLiteral("soft.eep"), QStringLiteral("sub/hard.eep")};
        if (bound.ok) others.prepend(QStringLiteral("bound/a.eep"));
        for (int i = 0; i < 9; ++i) {
            const QString other = QStringLiteral("o%1.eep").arg(i);
            dir.Write(other, Image());
            arguments << other;
            if (i % 3 == 2) arguments << others[i / 3 % others.size()];
        }
        QProcess process;
        process.setWorkingDirectory(dir.Root());
        process.start(QStringLiteral(QB_EEP_BINARY), arguments);
        QVERIFY(process.waitForFinished(120000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        std::map<std::string, std::string> verdicts;
        for (const std::string& line : Lines(process.readAllStandardOutput().toStdString()))
            verdicts[Str(JsonLine(line)["file"])] = Str(JsonLine(line)["verdict"]);
        QCOMPARE(verdicts["sub/a.eep"], std::string("written"));
        for (const QString& other : others)
            QCOMPARE(verdicts[other.toStdString()], std::string(other == QLatin1String("sub/hard.eep") ? "written" : "unchanged"));
        QVERIFY(qbtest::ReadBytes(dir.Path("sub/hard.eep")) == qbtest::ReadBytes(dir.Path("sub/a.eep")));
        QCOMPARE(verdicts["o8.eep"], std::string("written"));
    }
#endif
}

// A full disk: set and apply name the system's reason beside their own words, once.
void TestEepReport::AFullDiskSaysWhy() {
#ifdef Q_OS_WIN
    QSKIP("mounts a small file system of POSIX");
#else
    qbtest::TempFolder dir;
    dir.Write("settings", kSettings);
    QVERIFY(QDir(dir.Root()).mkpath(QStringLiteral("full")));
    const std::string full = dir.Path("full").toStdString();
    if (::geteuid() != 0 || std::system(("mount -t tmpfs -o size=16k tmpfs '" + full + "' 2>/dev/null").c_str()) != 0)
        QSKIP("a small file system to fill needs a user who may mount one (root)");
    struct Unmount {
        std::string at;
        ~Unmount() { (void)std::system(("umount '" + at + "'").c_str()); }
    } const unmount{full};
    dir.Write("full/u.eep", Image());
    // The rest of the file system filled up.
    (void)std::system(("dd if=/dev/zero of='" + full + "/filler' bs=1k count=64 2>/dev/null").c_str());
    const struct {
        Args args;
        std::string own;  // the command's own words, which the reason follows
    } runs[] = {
        {{"apply", "settings", "full/u.eep"}, "full/u.eep: the editor could not write it: No space left on device; it is left as it was\n"},
        {{"set", "full/u.eep", "CAN Dongle=ON"}, "full/u.eep: the editor cannot write it: No space left on device; it is left as it was\n"},
    };
    for (const auto& run : runs) {
        QProcess process;
        process.setWorkingDirectory(dir.Root());
        QStringList arguments;
        for (const std::string& arg : run.args) arguments << QString::fromStdString(arg);
        process.start(QStringLiteral(QB_EEP_BINARY), arguments);
        QVERIFY(process.waitForFinished(120000));
        const std::string err = process.readAllStandardError().toStdString();
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(err.find(run.own) != std::string::npos, err.c_str());
        QVERIFY2(err.find("No space left on device") == err.rfind("No space left on device"), err.c_str());
        QVERIFY(qbtest::ReadBytes(dir.Path("full/u.eep")) == Image());
    }
#endif
}

// A file or a folder with chattr's flag i (immutable) or a (append-only), which not even root
// may replace a file in: set and apply say so, in the system's words and with the flag, and
// write nothing (the check before the write meets it, as it meets a folder without write
// permission).
void TestEepReport::AnImmutableOrAppendOnlyFileSaysSo() {
#ifdef Q_OS_WIN
    QSKIP("chattr's file flags are Linux's");
#else
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    dir.Write("settings", kSettings);
    QVERIFY(QDir(dir.Root()).mkpath(QStringLiteral("f")));
    const struct {
        const char* flag;
        const char* on;  // the file, or its folder
        const char* why;
    } cases[] = {
        {"i", "f/u.eep", "Operation not permitted: the file is immutable"},
        {"a", "f/u.eep", "Operation not permitted: the file is append-only"},
        {"i", "f", "Operation not permitted: the folder is immutable"},
        {"a", "f", "Operation not permitted: the folder is append-only"},
    };
    for (const auto& c : cases) {
        dir.Write("f/u.eep", Image());
        const std::string on = dir.Path(QLatin1String(c.on)).toStdString();
        if (std::system(("chattr +" + std::string(c.flag) + " '" + on + "' 2>/dev/null").c_str()) != 0)
            QSKIP("chattr cannot set the flags here (a file system without them, or a user who may not)");
        struct Unset {
            std::string command;
            ~Unset() { (void)std::system(command.c_str()); }
        } const unset{"chattr -" + std::string(c.flag) + " '" + on + "'"};
        const std::string what = std::string("chattr +") + c.flag + " " + c.on;
        const Result apply = Tool({"apply", "settings", "f/u.eep"});
        QVERIFY2(apply.status == 2, what.c_str());
        QVERIFY2(apply.err == "quillbrook-eep: f/u.eep: cannot write: " + std::string(c.why) + "; nothing written\n",
                 (what + ": " + apply.err).c_str());
        const Result set = Tool({"set", "f/u.eep", "CAN Dongle=ON"});
        QVERIFY2(set.status == 2, what.c_str());
        QVERIFY2(set.err == "quillbrook-eep: f/u.eep: cannot write f/u.eep: " + std::string(c.why) + "; nothing written\n",
                 (what + ": " + set.err).c_str());
        QVERIFY2(qbtest::ReadBytes(dir.Path("f/u.eep")) == Image(), what.c_str());
    }
#endif
}

// A folder whose absolute name is longer than the system takes in one name (4,096 bytes), entered
// step by step as a shell's cd enters it: show, set and apply name the real cause, "File name too
// long", not a missing file.
void TestEepReport::AFolderPastThePathLimitSaysWhy() {
#ifdef Q_OS_WIN
    QSKIP("a folder past Linux's PATH_MAX, entered with bash");
#else
    qbtest::TempFolder dir;
    dir.Write("settings", kSettings);
    // 45 folders of 101 bytes each below the temporary folder, the image in the deepest; the
    // shell removes them again (Qt removes by whole names, which the system refuses there).
    const char* const script = R"(tool=$0; image=$1; root=$PWD
        for i in $(seq 45); do d=$(printf 'd%0100d' $i); mkdir $d && cd $d || exit 9; done
        printf '%s' "$image" > u.eep
        "$tool" show u.eep 2>&1; echo "status $?"
        "$tool" set u.eep 'CAN Dongle=ON' 2>&1; echo "status $?"
        "$tool" apply "$root/settings" u.eep 2>&1; echo "status $?"
        cat u.eep
        cd "$root" && rm -rf d0*)";
    QProcess shell;
    shell.setWorkingDirectory(dir.Root());
    shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral(QB_EEP_BINARY),
                                              QString::fromStdString(Image())});
    QVERIFY(shell.waitForFinished(120000));
    const std::string tooLong = "quillbrook-eep: u.eep: cannot open: File name too long\nstatus 2\n";
    const std::string out = shell.readAllStandardOutput().toStdString();
    QVERIFY2(out == tooLong + tooLong + tooLong + Image(), out.c_str());
    QVERIFY(QDir(dir.Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
#endif
}

QTEST_MAIN(TestEepReport)
#include "test_eep_report.moc"
