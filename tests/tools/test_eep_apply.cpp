// quillbrook-eep apply: images that a user made in the editor are brought to each other's state;
// every refusal is told and leaves its file as it was; the result for a file depends on nothing
// but the file and SETTINGS.
#include <QAbstractButton>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>

#include "image/HexText.h"
#include "records/Greeting.h"
#include "support/FormFixture.h"
#include "tools/EepImages.h"
#include "tools/EepTool.h"
#include "tools/quillbrook_eep/program/ApplyFiles.h"
#include "tools/quillbrook_eep/program/Session.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/SetFile.h"
#include "tools/quillbrook_eep/program/Text.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page3Can.h"
#include "ui/Page4Warning.h"

using qbtest::FormFixture;
using namespace qbtest::eep;

namespace {


std::string Path(const QString& path) { return path.toStdString(); }



// A user who makes random edits in the editor's window: each step picks one of the controls that
// the window shows and lets use, brings its page to the front with a click on the tab, and
// clicks, slides, picks or types as a user does.
class RandomUser {
public:
    RandomUser(FormFixture& fx, std::mt19937& random) : fx_(fx), random_(random) {}

    void Edit(int steps) {
        for (int done = 0; done < steps;) done += Step() ? 1 : 0;
    }

private:
    TF_Tavrin& F() { return fx_.F(); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    bool Usable(QWidget* sheet, QWidget* control) {
        if (!F().IsTabShown(sheet)) return false;
        Front(sheet);
        return control->isVisible() && control->isEnabled();
    }
    void Front(QWidget* sheet) {
        if (F().PageControl1->currentWidget() == sheet) return;
        QTabBar* tabs = F().PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(F().PageControl1->indexOf(sheet)).center());
    }
    bool Click(QWidget* sheet, QAbstractButton* button) {
        if (!Usable(sheet, button)) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    bool Slide(QWidget* sheet, QScrollBar* bar) {
        if (!Usable(sheet, bar)) return false;
        const int to = bar->minimum() + Pick(bar->maximum() - bar->minimum() + 1);
        while (bar->value() < to) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        while (bar->value() > to) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    }
    bool Type(QLineEdit* edit) {
        if (!Usable(F().TabSheet2, edit)) return false;
        static const QString allowed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz0123456789 *+-.:=");
        QString text;
        for (int n = Pick(9); n > 0; --n) text += allowed[Pick(static_cast<int>(allowed.size()))];
        TypeOver(edit, text);
        return true;
    }
    // "+" of a slot, then a double click on one of the values the choice list offers.
    bool PickSlotValue(int slot) {
        QAbstractButton* plus = F().Page1->PlusButton[static_cast<std::size_t>(slot)];
        if (!Click(F().TabSheet1, plus)) return false;
        QListWidget* list = F().ListBox1;
        if (!list->isVisible() || list->count() == 0) return true;
        const QPoint at = list->visualItemRect(list->item(Pick(list->count()))).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return true;
    }

    bool Step() {
        TPage1General& p1 = *F().Page1;
        const std::vector<std::pair<QRadioButton*, QRadioButton*>> switches{
            {p1.RadioButton1, p1.RadioButton2},   {p1.RadioButton9, p1.RadioButton10},
            {p1.RadioButton52, p1.RadioButton53}, {p1.RadioButton54, p1.RadioButton55},
            {p1.RadioButton13, p1.RadioButton14}, {p1.RadioButton11, p1.RadioButton12},
            {p1.RadioButton5, p1.RadioButton6},   {p1.RadioButton27, p1.RadioButton28},
            {p1.RadioButton29, p1.RadioButton30}};
        switch (Pick(9)) {
            case 0: {
                const auto& [on, off] = switches[static_cast<std::size_t>(Pick(static_cast<int>(switches.size())))];
                return Click(F().TabSheet1, Pick(2) ? on : off);
            }
            case 1: {
                QRadioButton* start[] = {p1.RadioButton8, p1.RadioButton3, p1.RadioButton7};
                return Click(F().TabSheet1, start[Pick(3)]);
            }
            case 2: return Slide(F().TabSheet1, Pick(2) ? p1.ScrollBar1 : p1.ScrollBar2);
            case 3: return PickSlotValue(Pick(7));
            case 4: return Click(F().TabSheet1, p1.MinusButton[static_cast<std::size_t>(Pick(7))]);
            case 5: return Type(Pick(2) ? F().Page2->Edit29 : F().Page2->Edit30);
            case 6: {
                const auto& row = F().Page3->Rows[static_cast<std::size_t>(Pick(static_cast<int>(F().Page3->Rows.size())))];
                return Click(F().TabSheet3, Pick(2) ? row.on : row.off);
            }
            case 7: return Click(F().TabSheet4, Pick(2) ? F().Page4->RadioButton56 : F().Page4->RadioButton57);
            default: return Slide(F().TabSheet4, F().Page4->ScrollBar3);
        }
    }

    FormFixture& fx_;
    std::mt19937& random_;
};

// Images that a user could have made: the editor opens a clean image, takes random edits and
// saves them under a new name. Every other image has every switch turned on first, so that the
// values behind the switches change too before random switches go off again.
std::vector<std::string> UserMadeImages(int count, unsigned seed) {
    std::mt19937 random(seed);
    FormFixture fx;
    fx.F().show();
    const QString base = fx.dir.Write("File/base.eep", Image());
    std::vector<std::string> images;
    for (int n = 0; n < count; ++n) {
        fx.Open(base);
        RandomUser user(fx, random);
        if (n % 2 == 1) {
            TPage1General& p1 = *fx.F().Page1;
            for (QRadioButton* on : {p1.RadioButton1, p1.RadioButton9, p1.RadioButton52, p1.RadioButton54})
                QTest::mouseClick(on, Qt::LeftButton);
        }
        user.Edit(5 + n % 25);
        const QString out = fx.dir.Path(QStringLiteral("File/made-%1.eep").arg(n));
        fx.SaveAs(out);
        images.push_back(qbtest::ReadBytes(out));
    }
    return images;
}

// SETTINGS lines in another order: headings, blank lines and settings all mixed.
std::string Shuffled(const std::string& text, std::mt19937& random) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::shuffle(lines.begin(), lines.end(), random);
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}


// Startverhalten and the seven display slots, as show lists them.
std::vector<std::string> SlotState(const qb::eep::Image& image) {
    std::vector<std::string> state{image.Find("Startverhalten")->Text()};
    for (int k = 1; k <= 7; ++k) state.push_back(image.Find("Anzeigeplatz " + std::to_string(k))->Text());
    return state;
}

// Every state of Startverhalten and the slots that a sequence of `set` steps reaches from the
// image, each with a shortest such sequence: breadth-first over the actions, every step made by
// set's own hands on the editor and stored, as set demands of it. Two editors are in the same
// state when the lines about to be saved and the entries of the choice list are the same:
// what the list offers decides what later steps can reach.
std::map<std::vector<std::string>, QStringList> ReachedBySet(const std::string& bytes, const QStringList& actions) {
    qbtest::TempFolder dir;
    const QString file = dir.Write("search.eep", bytes);
    std::string err;
    qb::eep::MessagePrinter prompts(err, "search.eep");
    qb::eep::Session editor(prompts);
    std::vector<qb::eep::Assignment> steps;
    for (const QString& action : actions) steps.push_back(*qb::eep::ParseAssignment(action).assignment);
    const auto replay = [&](const std::vector<std::size_t>& path) {
        editor.Reset();
        if (!editor.Open(file, bytes)) qFatal("the editor refuses the image");
        for (std::size_t i : path)
            if (editor.Apply(steps[i])) qFatal("a step made once is refused again");
    };
    const auto formState = [&] {
        QStringList offered = editor.Offered();
        offered.sort();
        return editor.BytesToSave() + "|" + offered.join(QLatin1Char(',')).toStdString();
    };
    replay({});
    std::set<std::string> seen{formState()};
    std::map<std::vector<std::string>, QStringList> reached{{SlotState(editor.Analysed()), {}}};
    for (std::deque<std::vector<std::size_t>> queue{{}}; !queue.empty(); queue.pop_front()) {
        const std::vector<std::size_t>& path = queue.front();
        replay(path);
        const std::string here = formState();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const bool made = !editor.Apply(steps[i]);
            const std::string now = formState();
            if (now == here) continue;
            if (made && seen.insert(now).second) {
                std::vector<std::size_t> next = path;
                next.push_back(i);
                QStringList words;
                for (std::size_t j : next) words << actions[static_cast<qsizetype>(j)];
                reached.emplace(SlotState(editor.Analysed()), words);
                queue.push_back(std::move(next));
            }
            replay(path);
        }
    }
    return reached;
}
}  // namespace

class TestEepApply : public QObject {
    Q_OBJECT

private slots:
    void ShowOfOneImageAppliedToAnotherMakesThemEqual();
    void ThroughTheBuiltProgramAndAPipe();
    void SettingsFromAPipeOrAFifo();
    void AFailedCommandBeforeThePipeWritesNothing();
    void AnImageAsSettingsGivesItsSettings();
    void EachFileIsMetAsAFreshEditorMeetsIt();
    void RefusalsAreAllToldAndLeaveTheirFileAsItWas_data();
    void RefusalsAreAllToldAndLeaveTheirFileAsItWas();
    void WrongSettingsWriteNothingAndNameTheClosest_data();
    void WrongSettingsWriteNothingAndNameTheClosest();
    void ReportsWhatTheEditorChangesAndADryRunWritesNothing();
    void WhatShowPrintsIsAlwaysValidSettings();
    void ReachesEveryStateThatSetReachesFromMod2();
    void GreetingLinesReadBackExactly_data();
    void GreetingLinesReadBackExactly();
    void NotedValuesEarnTheVerdictOfTheEditorsSave();
    void AMod2ImageKeepsWhatItsSlots1And2Hold();
    void Mod2AloneFillsSlots1And2AsTheEditorDoes();
    void JsonValuesAreInShowJsonsForm();
};

// For many pairs of user-made images A and B: `show A` applied to B leaves B equal to A in every
// setting, as text, as JSON and with SETTINGS' lines in any order, with the same bytes each way.
void TestEepApply::ShowOfOneImageAppliedToAnotherMakesThemEqual() {
    const int pairs = qEnvironmentVariableIntValue("QB_APPLY_PAIRS") > 0 ? qEnvironmentVariableIntValue("QB_APPLY_PAIRS") : 40;
    const std::vector<std::string> images = UserMadeImages(pairs + 1, 20261216u);
    std::mt19937 random(7);
    qbtest::TempFolder dir;
    bool sawMod2 = false, sawOffWithValues = false;
    for (int n = 0; n < pairs; ++n) {
        const std::string& a = images[static_cast<std::size_t>(n)];
        const std::string& b = images[static_cast<std::size_t>(n + 1)];
        const std::string fileA = Path(dir.Write("a.eep", a));
        const std::string text = Tool({"show", fileA}).out;
        const std::string json = Tool({"show", "--json", fileA}).out;
        sawMod2 = sawMod2 || text.find("Startverhalten: Mod 2") != std::string::npos;
        const auto value = [&](const char* name) { return SettingText(a, name); };
        sawOffWithValues = sawOffWithValues ||
                           (value("Begrüssung") == "OFF" && (value("Begrüssung Stufe") != "1" || value("Zeile 1") != "\"\"")) ||
                           (value("Multifunktionslenkrad") == "OFF" && value("Multifunktionslenkrad Stufe") != "1") ||
                           (value("Warneinstellungen") == "OFF" && value("Temperatur") != "85°C");
        const std::string forms[] = {text, json, Shuffled(text, random)};
        std::string first;
        for (const std::string& settings : forms) {
            const std::string fileB = Path(dir.Write("b.eep", b));
            const Result r = Tool({"apply", Path(dir.Write("settings", settings)), fileB});
            QVERIFY2(r.status == 0, (r.out + r.err + "\nSETTINGS:\n" + settings).c_str());
            const Result diff = Tool({"diff", fileA, fileB});
            QVERIFY2(diff.status == 0, (diff.out + "\nSETTINGS:\n" + settings).c_str());
            const std::string result = qbtest::ReadBytes(QString::fromStdString(fileB));
            if (first.empty()) first = result;
            QCOMPARE(result, first);
        }
    }
    // The images hold what makes the order of changes matter.
    if (pairs >= 40) {
        QVERIFY(sawMod2);
        QVERIFY(sawOffWithValues);
    }
}

// `show A | quillbrook-eep apply - B` as a shell runs it.
void TestEepApply::ThroughTheBuiltProgramAndAPipe() {
#ifdef Q_OS_WIN
    QSKIP("runs the programs in a POSIX shell");
#endif
    qbtest::TempFolder dir;
    const std::vector<std::string> images = UserMadeImages(2, 99u);
    const QString a = dir.Write("a.eep", images[0]);
    const QString b = dir.Write("b.eep", images[1]);
    QProcess shell;
    shell.setWorkingDirectory(dir.Root());
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" show a.eep | \"$0\" apply - b.eep && \"$0\" diff a.eep b.eep"),
                 QStringLiteral(QB_EEP_BINARY)});
    QVERIFY(shell.waitForFinished(60000));
    const QByteArray out = shell.readAllStandardOutput();
    QVERIFY2(shell.exitCode() == 0, (out + shell.readAllStandardError()).constData());
    QVERIFY2(out.startsWith("b.eep: written (") || out.startsWith("b.eep: unchanged\n"), out.constData());
}

// SETTINGS named as a pipe (/dev/stdin, or /dev/fd/N as a shell's <(...) gives it) or a FIFO is
// read as the standard input is; FILE stays a regular file.
void TestEepApply::SettingsFromAPipeOrAFifo() {
#ifdef Q_OS_WIN
    QSKIP("runs the programs in a POSIX shell");
#endif
    qbtest::TempFolder dir;
    const std::vector<std::string> images = UserMadeImages(2, 7u);
    dir.Write("a.eep", images[0]);
    dir.Write("wanted", Tool({"show", Path(dir.Path("a.eep"))}).out);
    for (const QString& script : {QStringLiteral("cat wanted | \"$0\" apply /dev/stdin b.eep"),
                                  QStringLiteral("cat wanted | \"$0\" apply /dev/fd/0 b.eep"),
                                  QStringLiteral("mkfifo p && { cat wanted > p & } && \"$0\" apply p b.eep")}) {
        dir.Write("b.eep", images[1]);
        QFile::remove(dir.Path("p"));
        QProcess shell;
        shell.setWorkingDirectory(dir.Root());
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(QB_EEP_BINARY)});
        QVERIFY(shell.waitForFinished(60000));
        const QByteArray err = shell.readAllStandardError();
        QVERIFY2(shell.exitCode() == 0, (script.toUtf8() + ": " + err).constData());
        QCOMPARE(Tool({"diff", Path(dir.Path("a.eep")), Path(dir.Path("b.eep"))}).out, std::string());
    }
    // A FIFO as FILE is refused unread.
    const Result fifo = Tool({"apply", Path(dir.Path("wanted")), Path(dir.Path("p"))});
    QCOMPARE(fifo.status, 2);
    QCOMPARE(fifo.err, "quillbrook-eep: " + Path(dir.Path("p")) + ": cannot open: not a regular file\n");
    // A pipe that never ends is held to the limit of a SETTINGS file, as the standard input and
    // as a named pipe, instead of filling the memory.
    const QByteArray b = QByteArray::fromStdString(qbtest::ReadBytes(dir.Path("b.eep")));
    for (const auto& [script, shown] :
         {std::pair{QStringLiteral("yes '# comment' | \"$0\" apply - b.eep"), QByteArray("(standard input)")},
          std::pair{QStringLiteral("yes '# comment' | \"$0\" apply /dev/stdin b.eep"), QByteArray("/dev/stdin")}}) {
        QProcess shell;
        shell.setWorkingDirectory(dir.Root());
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(QB_EEP_BINARY)});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.readAllStandardError(), "quillbrook-eep: " + shown + ": cannot open: larger than 64 MiB\n");
        QCOMPARE(shell.exitCode(), 2);
        QCOMPARE(QByteArray::fromStdString(qbtest::ReadBytes(dir.Path("b.eep"))), b);
    }
}

// `show nosuch.eep | quillbrook-eep apply - f.eep`: show fails and apply reads nothing; with or
// without pipefail the pipe fails and f.eep (which the editor would change on save) keeps its
// bytes and its time stamp.
void TestEepApply::AFailedCommandBeforeThePipeWritesNothing() {
#ifdef Q_OS_WIN
    QSKIP("runs the programs in a POSIX shell");
#endif
    qbtest::TempFolder dir;
    const std::string bytes = RoundTripImage("wrong checksum");
    const QString f = dir.Write("f.eep", bytes);
    const QDateTime stamp = QFileInfo(f).lastModified();
    QTest::qSleep(15);
    for (const char* shell : {"set +o pipefail", "set -o pipefail"}) {
        QProcess bash;
        bash.setWorkingDirectory(dir.Root());
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"),
                                            QString::fromLatin1(shell) +
                                                QStringLiteral("; \"$0\" show nosuch.eep | \"$0\" apply - f.eep"),
                                            QStringLiteral(QB_EEP_BINARY)});
        QVERIFY(bash.waitForFinished(60000));
        const QByteArray err = bash.readAllStandardError();
        QVERIFY2(bash.exitCode() == 2, err.constData());
        QVERIFY2(err.endsWith("quillbrook-eep: (standard input): names no setting, so there is nothing to apply (if it "
                              "comes from a pipe, the command before apply may have failed); nothing written\n"),
                 err.constData());
        QCOMPARE(bash.readAllStandardOutput(), QByteArray());
    }
    QCOMPARE(qbtest::ReadBytes(f), bytes);
    QCOMPARE(QFileInfo(f).lastModified(), stamp);
}

// An image as SETTINGS: the files take its settings as show prints them, as through a pipe from
// show; an image that the editor refuses gives none: exit 3, nothing written.
void TestEepApply::AnImageAsSettingsGivesItsSettings() {
    qbtest::TempFolder dir;
    const std::vector<std::string> images = UserMadeImages(2, 7u);
    const QString golden = dir.Write("golden.eep", images[0]);
    for (const bool dryRun : {true, false}) {
        const QString unit = dir.Write("unit.eep", images[1]);
        const QString piped = dir.Write("piped.eep", images[1]);
        const auto apply = [&](const QString& settings, const QString& file) {
            return dryRun ? Tool({"apply", "--dry-run", Path(settings), Path(file)}) : Tool({"apply", Path(settings), Path(file)});
        };
        const Result r = apply(golden, unit);
        const Result shown = apply(dir.Write("shown", Tool({"show", Path(golden)}).out), piped);
        QVERIFY2(r.status == 0, r.err.c_str());
        QCOMPARE(r.err, std::string());
        QCOMPARE(qbtest::ReadBytes(unit), qbtest::ReadBytes(piped));
        QCOMPARE(QString::fromStdString(r.out).replace("unit.eep", "piped.eep"), QString::fromStdString(shown.out));
        if (!dryRun) QCOMPARE(Tool({"diff", Path(golden), Path(unit)}).status, 0);
    }
    // Refused images; one with a byte-order mark and a blank line before its record lines is
    // still an image (and not SETTINGS with a wrong line), which the editor refuses.
    const std::string before = images[1];
    for (const auto& [name, refused] : {std::pair<const char*, std::string>{"version marker", Image(kR0.substr(0, 30) + "0B")},
                                        {"fewer than four lines", qbtest::CrLf({qbtest::RecordLine("0000", kR0)})},
                                        {"a blank line first", "\xEF\xBB\xBF\r\n" + images[0]}}) {
        const QString bad = dir.Write("refused.eep", refused);
        const QString file = dir.Write("unit.eep", before);
        for (const char* option : {"--dry-run", "-q"}) {
            const Result r = Tool({"apply", option, Path(bad), Path(file)});
            QVERIFY2(r.status == 3, name);
            QVERIFY2(r.err.rfind("quillbrook-eep: " + Path(bad) + ": refused: ", 0) == 0, r.err.c_str());
            QVERIFY2(r.err.find("; nothing written\n") != std::string::npos, r.err.c_str());
            QCOMPARE(r.out, std::string());
            QCOMPARE(qbtest::ReadBytes(file), before);
        }
    }
    // show's listing of an image the editor refuses, with no setting in it (its text form lists
    // none for an image without record lines): as that image given as SETTINGS, exit 3, nothing
    // written.
    const QString shortImage = dir.Write("short.eep", "no record\r\n");
    const QString listing = dir.Write("listing", Tool({"show", Path(shortImage)}).out);
    const QString file = dir.Write("unit.eep", before);
    const Result r = Tool({"apply", Path(listing), Path(file)});
    QVERIFY2(r.status == 3, (r.out + r.err).c_str());
    QCOMPARE(r.err, "quillbrook-eep: " + Path(listing) + ": lists an image the editor refuses (only 1 line(s), the editor "
                    "needs the four record lines), so there is nothing to apply; nothing written\n");
    QCOMPARE(qbtest::ReadBytes(file), before);
}

// One run over many files gives each file the bytes that a run over it alone gives, whatever the
// files before it showed: images with codes the editor does not know (what it makes of them
// depends on what its controls showed before) among clean ones.
void TestEepApply::EachFileIsMetAsAFreshEditorMeetsIt() {
    qbtest::TempFolder dir;
    std::vector<std::string> images;
    for (const NamedImage& image : RoundTripImages()) images.push_back(image.bytes);
    const std::vector<std::string> made = UserMadeImages(4, 5u);
    images.insert(images.begin(), made.begin(), made.end());
    const QString settings = dir.Write("settings", "Page 1\n  Ladedruck runden: ON\n");
    Args together{"apply", Path(settings)};
    std::vector<std::string> alone;
    for (std::size_t n = 0; n < images.size(); ++n) {
        const QString one = dir.Write(QStringLiteral("alone-%1.eep").arg(n), images[n]);
        Tool({"apply", Path(settings), Path(one)});
        alone.push_back(qbtest::ReadBytes(one));
        together.push_back(Path(dir.Write(QStringLiteral("together-%1.eep").arg(n), images[n])));
    }
    // Forwards and backwards: each file has other files before it.
    for (int direction = 0; direction < 2; ++direction) {
        for (std::size_t n = 0; n < images.size(); ++n) dir.Write(QStringLiteral("together-%1.eep").arg(n), images[n]);
        Tool(together);
        for (std::size_t n = 0; n < images.size(); ++n)
            QVERIFY2(qbtest::ReadBytes(dir.Path(QStringLiteral("together-%1.eep").arg(n))) == alone[n],
                     qPrintable(QStringLiteral("file %1, direction %2").arg(n).arg(direction)));
        std::reverse(together.begin() + 2, together.end());
    }
}

void TestEepApply::RefusalsAreAllToldAndLeaveTheirFileAsItWas_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("told");
    // A value the editor refuses, beside settings it takes: the first file is refused with every
    // reason, the second (which holds the refused values already) is written.
    QTest::newRow("greeting characters and length")
        << QStringLiteral("Begrüssung: ON\nZeile 1: \"GRÜSSE\"\nZeile 2: \"ABCDEFGHIJ\"\nCAN ID 43A: ON\n")
        << QStringList{QStringLiteral("Zeile 1: \"GRÜSSE\": the line's key filter refuses \"Ü\""),
                       QStringLiteral("Zeile 2: \"ABCDEFGHIJ\": 10 characters: the line takes at most 8")};
    QTest::newRow("two slots with one value")
        << QStringLiteral("Anzeigeplatz 3: Batterie\nAnzeigeplatz 6: Batterie\nLadedruck runden: ON\n")
        << QStringList{QStringLiteral("Anzeigeplatz 3: Batterie: two slots cannot show one value, and Anzeigeplatz 6 is to show Batterie"),
                       QStringLiteral("Anzeigeplatz 6: Batterie: two slots cannot show one value, and Anzeigeplatz 3 is to show Batterie")};
    QTest::newRow("slot 1 with Mod 2")
        << QStringLiteral("Startverhalten: Mod 2\nAnzeigeplatz 1: Batterie\n")
        << QStringList{QStringLiteral("Anzeigeplatz 1: Batterie: Startverhalten=Mod 2 puts Wassertemperatur into it")};
    QTest::newRow("slot 2 with Mod 2")
        << QStringLiteral("Startverhalten: Mod 2\nAnzeigeplatz 2: Batterie\n")
        << QStringList{QStringLiteral("Anzeigeplatz 2: Batterie: Startverhalten=Mod 2 puts Oeltemperatur into it")};
    QTest::newRow("no control sets them")
        << QStringLiteral("Versionskennung: 0B\nRohwert: 1234\nTemperatur: 95°C\n")
        << QStringList{QStringLiteral("Versionskennung: 0B: no control sets it: the editor keeps the file's 0A"),
                       QStringLiteral("Rohwert: 1234: the editor takes it from its table for Temperatur: it is ")};
    // The version marker of an image that the editor refuses, as show lists it, cannot be made.
    // (show's whole listing of such an image is refused as SETTINGS, as the image itself is.)
    QTest::newRow("a refused image's version marker")
        << QStringLiteral("Versionskennung: 0B (the editor refuses the image)\n")
        << QStringList{QStringLiteral("Versionskennung: 0B (the editor refuses the image): no control sets it: the editor "
                                      "keeps the file's 0A")};
    QTest::newRow("a value shown with a note")
        << QStringLiteral("Anzeigeplatz 3: 9 (unknown)\n")
        << QStringList{QStringLiteral("Anzeigeplatz 3: 9 (unknown): the editor never makes a value that show marks with a note (the file would hold Deaktiviert)")};
}

// Each refusal of a file is told, with why; a refused file keeps every byte (and its time
// stamp), a file that the editor refuses is refused, and the other files are written.
void TestEepApply::RefusalsAreAllToldAndLeaveTheirFileAsItWas() {
    QFETCH(QString, settings);
    QFETCH(QStringList, told);
    qbtest::TempFolder dir;
    const std::string clean = Image();
    const std::string refusedByEditor = Image(kR0.substr(0, 30) + "0B");
    const QString settingsFile = dir.Write("settings", settings.toStdString());
    for (const bool dryRun : {true, false}) {
        const QString a = dir.Write("a.eep", clean);
        const QString other = dir.Write("other.eep", refusedByEditor);
        const QString good = dir.Write("good.eep", clean);
        const QString goodSettings = dir.Write("good-settings", "Oeltemperatur runden: ON\n");
        const QDateTime stamp = QFileInfo(a).lastModified();
        QTest::qSleep(15);
        Args args{"apply"};
        if (dryRun) args.push_back("--dry-run");
        for (const QString& arg : {settingsFile, a, other}) args.push_back(Path(arg));
        const Result r = Tool(args);
        // A file that the editor refuses (3) outweighs a refused change (1).
        QCOMPARE(r.status, 3);
        QCOMPARE(qbtest::ReadBytes(a), clean);
        QCOMPARE(QFileInfo(a).lastModified(), stamp);
        QCOMPARE(qbtest::ReadBytes(other), refusedByEditor);
        QVERIFY2(r.out.rfind(Path(a) + ": refused\n", 0) == 0, r.out.c_str());
        for (const QString& reason : told)
            QVERIFY2(r.out.find("\n" + Path(a) + ": " + reason.toStdString()) != std::string::npos, (r.out + "\nmissing: " + reason.toStdString()).c_str());
        QVERIFY2(r.out.find(Path(other) + ": refused\n" + Path(other) + ": the editor refuses the file: ") != std::string::npos, r.out.c_str());
        // The same run with a file that takes its settings: that file is written.
        const Result mixed = Tool({"apply", Path(goodSettings), Path(other), Path(good)});
        QCOMPARE(mixed.status, 3);
        QVERIFY(qbtest::ReadBytes(good) != clean);
    }
}

void TestEepApply::WrongSettingsWriteNothingAndNameTheClosest_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("error");
    QTest::newRow("misspelt name") << QStringLiteral("Page 1\n  Begrüsung: ON\n")
                                   << QStringLiteral("settings:2: unknown setting \"Begrüsung\"; did you mean \"Begrüssung\"?");
    QTest::newRow("misspelt value") << QStringLiteral("Startverhalten: Mod 3\n")
                                    << QStringLiteral("settings:1: \"Mod 3\" is no value of Startverhalten: Startverhalten is OFF, Mod 1 or Mod 2; did you "
                                                      "mean \"Mod 1\" or \"Mod 2\"?");
    QTest::newRow("misspelt slot value") << QStringLiteral("# slots\nAnzeigeplatz 4: Ladedrück\n")
                                         << QStringLiteral("settings:2: \"Ladedrück\" is no value of Anzeigeplatz 4: Anzeigeplatz 4 is one of Deaktiviert, "
                                                           "Wassertemperatur, Oeltemperatur, Ladelufttemperatur, Ladedruck, "
                                                           "Batterie, Abgastemperatur, Geschwindigkeit; did you mean \"Ladedruck\"?");
    QTest::newRow("out of range") << QStringLiteral("Temperatur: 130°C\n")
                                  << QStringLiteral("settings:1: Temperatur 130°C is outside 80 to 125 °C");
    QTest::newRow("wanted twice") << QStringLiteral("CAN Dongle: ON\nCAN Dongle: OFF\n")
                                  << QStringLiteral("settings:2: CAN Dongle is wanted twice, differently");
    QTest::newRow("wanted twice, once with a note") << QStringLiteral("CAN Dongle: ON\nCAN Dongle: ON (unknown)\n")
                                                    << QStringLiteral("settings:2: CAN Dongle is wanted twice, differently");
    QTest::newRow("misspelt page title") << QStringLiteral("Warneinstelungen\n")
                                         << QStringLiteral("settings:1: \"Warneinstelungen\" is neither a page title nor NAME: VALUE; did you mean \"Warneinstellungen\"?");
    QTest::newRow("broken JSON") << QStringLiteral("{\"pages\": [") << QStringLiteral("settings: not JSON as show --json prints it: ");
    // Nothing named: every file would be reported as holding the wanted state.
    const QString nothingNamed = QStringLiteral("settings: names no setting, so there is nothing to apply; nothing written");
    QTest::newRow("empty") << QString() << nothingNamed;
    QTest::newRow("blank lines") << QStringLiteral("\r\n  \n") << nothingNamed;
    QTest::newRow("comments and page titles") << QStringLiteral("# wanted\nPage 1\nWarneinstellungen\n") << nothingNamed;
    QTest::newRow("JSON without pages") << QStringLiteral("{\"format\":1,\"pages\":[]}") << nothingNamed;
    QTest::newRow("JSON with empty pages")
        << QStringLiteral("{\"format\":1,\"pages\":[{\"title\":\"Page 1\",\"settings\":[]}]}") << nothingNamed;
}

// SETTINGS that is wrong costs no file a byte: exit 2, with the closest names or values.
void TestEepApply::WrongSettingsWriteNothingAndNameTheClosest() {
    QFETCH(QString, settings);
    QFETCH(QString, error);
    qbtest::TempFolder dir;
    const QString file = dir.Write("a.eep", Image());
    const QString settingsFile = dir.Write("settings", settings.toStdString());
    QDir::setCurrent(dir.Root());
    const Result r = Tool({"apply", "settings", Path(file)});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.find("quillbrook-eep: " + error.toStdString()) != std::string::npos, r.err.c_str());
    QVERIFY2(r.err.find("nothing written") != std::string::npos, r.err.c_str());
    QCOMPARE(qbtest::ReadBytes(file), Image());
    QVERIFY(r.out.empty());
}

// What apply says of each file: written, with every change and those the editor makes by itself
// marked; unchanged; the dry run says the same of a file it leaves alone; -q says nothing of
// files that hold the state. A file that cannot be read is named, the others are done.
void TestEepApply::ReportsWhatTheEditorChangesAndADryRunWritesNothing() {
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    // Slot 3 with the code F that the editor writes as 0; line 3 with a wrong checksum.
    const std::string messy =
        qbtest::CrLf({qbtest::RecordLine("0000", "00" "01" "00" "00F0" "0000" "00000000000000" "01" "0A"),
                      qbtest::RecordLine("0010", kZeros), Raw("0020", kZeros, "D1"), qbtest::RecordLine("0030", kR3),
                      ":00000001FF"});
    dir.Write("settings", "Warneinstellungen\n  Temperatur: 95°C\n");
    const std::string clean = Image();
    for (const bool dryRun : {true, false}) {
        dir.Write("messy.eep", messy);
        dir.Write("clean.eep", clean);
        Args args{"apply"};
        if (dryRun) args.push_back("--dry-run");
        for (const char* arg : {"settings", "messy.eep", "missing.eep", "clean.eep"}) args.push_back(arg);
        const Result r = Tool(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.find("quillbrook-eep: missing.eep: cannot open: No such file or directory\n") != std::string::npos, r.err.c_str());
        const std::string verb = dryRun ? "would be written" : "written";
        // Every line names its file.
        QCOMPARE(r.out, "messy.eep: " + verb + " (4 changes)\n"
                        "messy.eep: Temperatur: 85°C -> 95°C\n"
                        "messy.eep: Rohwert: 4E9C -> 5313 (made by the editor)\n"
                        "messy.eep: messy.eep:1: [rewritten-code] Anzeigeplatz 3: code F is shown as \"Deaktiviert\" and written "
                        "as 0 (made by the editor)\n"
                        "messy.eep: messy.eep:3: [checksum] wrong checksum D1, the right one is D0 (made by the editor)\n"
                        "clean.eep: " + verb + " (2 changes)\n"
                        "clean.eep: Temperatur: 85°C -> 95°C\n"
                        "clean.eep: Rohwert: 4E9C -> 5313 (made by the editor)\n");
        QCOMPARE(qbtest::ReadBytes(dir.Path("messy.eep")) == messy, dryRun);
        QCOMPARE(qbtest::ReadBytes(dir.Path("clean.eep")) == clean, dryRun);
    }
    // Now both hold the state: unchanged, and -q says nothing.
    const Result again = Tool({"apply", "settings", "messy.eep", "clean.eep"});
    QCOMPARE(again.status, 0);
    QCOMPARE(again.out, std::string("messy.eep: unchanged\nclean.eep: unchanged\n"));
    const Result quiet = Tool({"apply", "-q", "settings", "messy.eep", "clean.eep"});
    QCOMPARE(quiet.status, 0);
    QCOMPARE(quiet.out + quiet.err, std::string());
    // -q says nothing of a file that it writes either.
    dir.Write("clean.eep", clean);
    const Result quietWrite = Tool({"apply", "-q", "settings", "clean.eep"});
    QCOMPARE(quietWrite.status, 0);
    QCOMPARE(quietWrite.out + quietWrite.err, std::string());
    QCOMPARE(SettingText(qbtest::ReadBytes(dir.Path("clean.eep")), "Temperatur"), std::string("95°C"));
}

// show's text and JSON of every image, the messy ones too (control bytes, unknown codes, notes,
// a refused image): never a wrong SETTINGS. Applied to its own image, a state that the editor
// keeps on save leaves the image unchanged, and one that it does not keep is refused.
void TestEepApply::WhatShowPrintsIsAlwaysValidSettings() {
    qbtest::TempFolder dir;
    for (const NamedImage& image : RoundTripImages()) {
        const std::string file = Path(dir.Write("image.eep", image.bytes));
        for (const char* form : {"", "--json"}) {
            const Result shown = Tool(*form ? Args{"show", form, file} : Args{"show", file});
            const std::string settings = Path(dir.Write("settings", shown.out));
            const Result r = Tool({"apply", "--dry-run", settings, file});
            // 3 only for an image that the editor refuses, as show says too.
            QVERIFY2(r.status == 0 || r.status == 1 || (r.status == 3 && shown.status == 3),
                     (std::string(image.name) + "\n" + r.out + r.err + shown.out).c_str());
            if (!image.changedBySave && qb::eep::VerdictOf(qb::eep::Analyse(image.bytes)) == qb::eep::Verdict::Ok)
                QVERIFY2(r.status == 0 && r.out == file + ": unchanged\n", (std::string(image.name) + "\n" + r.out + r.err).c_str());
        }
    }
}

// Images in Mod 2 whose slots 1 and 2 hold other values than the two that Mod 2 puts there:
// the editor opens them without those two values anywhere, neither in a slot nor in the choice
// list, until Mod 2 is chosen again. For every wanted start behaviour and slot values, apply
// succeeds exactly where a sequence of set steps does, found by a search over the window's
// start buttons and the slots' values, and writes the same bytes as that sequence. The search
// leaves the other slots and values out: every wanted state keeps them where the file has them,
// and a value parked in another slot on the way only makes the choice list shorter.
void TestEepApply::ReachesEveryStateThatSetReachesFromMod2() {
    const QStringList values{QStringLiteral("Deaktiviert"), QStringLiteral("Wassertemperatur"),
                             QStringLiteral("Oeltemperatur"), QStringLiteral("Batterie"),
                             QStringLiteral("Abgastemperatur")};
    const int searchedSlots[] = {1, 2, 6};
    QStringList actions{QStringLiteral("Startverhalten=OFF"), QStringLiteral("Startverhalten=Mod 1"),
                        QStringLiteral("Startverhalten=Mod 2")};
    for (int slot : searchedSlots)
        for (const QString& value : values) actions << QStringLiteral("Anzeigeplatz %1=%2").arg(slot).arg(value);
    // The codes of slots 1 to 7 (1 Wassertemperatur, 2 Oeltemperatur, 3 Ladelufttemperatur,
    // 4 Ladedruck, 5 Batterie, 6 Abgastemperatur, 7 Geschwindigkeit); slots 3, 4, 5 and 7 hold
    // values that no step touches. In the last image every value but Oeltemperatur stands in a
    // slot: Mod 2 chosen with Batterie in slot 2 finds no place for it in the choice list.
#ifdef Q_OS_WIN
    // Under Wine each replay of the search costs far more: the image with slots 1 and 2 swapped
    // stands for the six, which run on every other system.
    const char* const images[] = {"2140007"};
#else
    const char* const images[] = {"5640007", "0640007", "2140007", "1540007", "5040017", "1534607"};
#endif
    using Wish = std::vector<std::pair<int, std::string>>;
    const std::vector<Wish> wishes{
        {},
        {{1, "Wassertemperatur"}, {2, "Oeltemperatur"}},
        {{6, "Oeltemperatur"}},
        {{6, "Wassertemperatur"}},
        {{1, "Deaktiviert"}, {2, "Abgastemperatur"}, {6, "Oeltemperatur"}},
        {{1, "Oeltemperatur"}, {2, "Wassertemperatur"}},
        {{1, "Abgastemperatur"}, {2, "Batterie"}},
        {{1, "Wassertemperatur"}, {2, "Oeltemperatur"}, {6, "Batterie"}},
    };
    qbtest::TempFolder dir;
    QStringList wrong;
    int reachable = 0, unreachable = 0;
    for (const char* codes : images) {
        const std::string image = Image(std::string("00" "01" "02") + codes + "0" "00000000000000" "01" "0A");
        QCOMPARE(qb::eep::VerdictOf(qb::eep::Analyse(image)), qb::eep::Verdict::Ok);
        const auto reached = ReachedBySet(image, actions);
        const std::vector<std::string> opened = SlotState(qb::eep::Analyse(image));
        for (const char* start : {"Mod 2", "OFF", "Mod 1"}) {
            for (const Wish& wish : wishes) {
                std::string settings = std::string("Startverhalten: ") + start + "\n";
                std::vector<std::string> goal = opened;
                goal[0] = start;
                for (const auto& [slot, value] : wish) {
                    settings += "Anzeigeplatz " + std::to_string(slot) + ": " + value + "\n";
                    goal[static_cast<std::size_t>(slot)] = value;
                }
                const QString a = dir.Write("a.eep", image);
                const Result applied = Tool({"apply", Path(dir.Write("settings", settings)), Path(a)});
                const QString what = QStringLiteral("slots %1, SETTINGS %2").arg(codes, QString::fromStdString(settings).replace('\n', "; "));
                const auto found = reached.find(goal);
                if (found == reached.end()) {
                    ++unreachable;
                    if (applied.status != 1 || qbtest::ReadBytes(a) != image)
                        wrong << what + QStringLiteral(": no set sequence reaches it, but apply exits %1").arg(applied.status);
                    continue;
                }
                ++reachable;
                // The sequence found, then every setting it names once more as wanted, so that
                // set holds each to its last word.
                Args set{"set", Path(dir.Write("b.eep", image))};
                for (const QString& step : found->second) set.push_back(step.toStdString());
                set.push_back(std::string("Startverhalten=") + start);
                for (int slot : searchedSlots)
                    if (found->second.join(',').contains(QStringLiteral("Anzeigeplatz %1=").arg(slot)))
                        set.push_back("Anzeigeplatz " + std::to_string(slot) + "=" + goal[static_cast<std::size_t>(slot)]);
                const Result bySet = Tool(set);
                QVERIFY2(bySet.status == 0, (what.toStdString() + "\n" + bySet.err).c_str());
                if (applied.status != 0)
                    wrong << what + QStringLiteral(": set reaches it with %1, apply says %2")
                                        .arg(found->second.join(QStringLiteral(", ")), QString::fromStdString(applied.out));
                else if (qbtest::ReadBytes(a) != qbtest::ReadBytes(dir.Path("b.eep")))
                    wrong << what + QStringLiteral(": apply and set write other bytes");
            }
        }
    }
    for (const QString& line : wrong) qWarning("%s", qPrintable(line));
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 cases").arg(wrong.size()).arg(reachable + unreachable)));
    QVERIFY(reachable > 0 && unreachable > 0);
}

// A greeting line shown with its " and \ escaped reads back as the very same text, in show's text
// and JSON forms: applied to its own image, SETTINGS leaves it unchanged. Lines that begin and end
// with a double quote too, which a reader could take for quotes around the line.
void TestEepApply::GreetingLinesReadBackExactly_data() {
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("quote and backslash inside") << QStringLiteral("A\"B\\C") << QStringLiteral("\\X41\\");
    QTest::newRow("quotes at both ends") << QStringLiteral("\"\"") << QStringLiteral("\"A\"");
    QTest::newRow("a lone quote, a lone backslash") << QStringLiteral("\"") << QStringLiteral("\\");
    QTest::newRow("quote, backslash, quote") << QStringLiteral("\"\\\"") << QStringLiteral("\\\"\"\\");
}

void TestEepApply::GreetingLinesReadBackExactly() {
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    const auto digits = [](const QString& text) {
        std::string hex = qb::TextToHex(text.toStdString());
        return hex + std::string(16 - hex.size(), '0');
    };
    const std::string bytes = Image(kR0, digits(line1) + digits(line2));
    qbtest::TempFolder dir;
    const std::string file = Path(dir.Write("image.eep", bytes));
    QCOMPARE(QString::fromStdString(SettingText(bytes, "Zeile 1")), QString::fromStdString(qb::eep::Quote(line1.toStdString())));
    for (const char* form : {"", "--json"}) {
        const Result shown = Tool(*form ? Args{"show", form, file} : Args{"show", file});
        const Result r = Tool({"apply", Path(dir.Write("settings", shown.out)), file});
        QVERIFY2(r.status == 0 && r.out == file + ": unchanged\n", (r.out + r.err + shown.out).c_str());
        QCOMPARE(qbtest::ReadBytes(QString::fromStdString(file)), bytes);
    }
}

// Every kind of value that show marks with a note, read back from show's own text: where the
// editor's save keeps it, the image is unchanged; where it does not, the image is refused, naming
// what the saved file would hold. An image that the editor refuses is refused as a whole.
void TestEepApply::NotedValuesEarnTheVerdictOfTheEditorsSave() {
    const auto noted = [](const std::string& shown, const std::string& saved) {
        return shown + ": the editor never makes a value that show marks with a note (the file would hold " + saved + ")";
    };
    const std::string zeros24(24, '0');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> told;  // nothing: unchanged
    };
    const std::vector<Case> cases{
        {"switch, unknown", Image("02" + kR0.substr(2)), {noted("CAN Dongle: 02 (unknown)", "OFF")}},
        {"level, unknown", Image("00" "0A" + kR0.substr(4)), {noted("Multifunktionslenkrad Stufe: A (unknown)", "1")}},
        {"start behaviour, unknown", Image("00" "01" "03" + kR0.substr(6)), {noted("Startverhalten: 03 (unknown)", "OFF")}},
        {"slot, unknown", Image("00" "01" "00" "0090" + kR0.substr(10)), {}},
        {"CAN row, unknown beside known ones", Image(kR0, kZeros, "02" + kZeros.substr(2)),
         {noted("CAN ID 261: 02 (unknown)", "OFF")}},
        {"CAN rows, all unknown", Image(kR0, kZeros, std::string(32, '2')), {}},
        {"warning switch, unknown", Image(kR0, kZeros, kZeros, "07554E9C" + zeros24),
         {noted("Öltemperatur Warnung: 07 (unknown)", "OFF")}},
        {"greeting line, missing", WithLine(1, ":1000100041424344"), {}},
        {"raw value, missing", WithLine(3, ":100030000055"), {}},
        {"greeting line, stored in lower case", Image(kR0, "6869" + std::string(28, '0')),
         {noted("Zeile 1: \"HI\" (stored: 68 69 00 00 00 00 00 00)", "\"HI\"")}},
        {"greeting lines, cut and with control bytes", Image(kR0, "6861004243444546" "4a4B4C01FF9A7F81"),
         {noted("Zeile 1: \"HA\" (stored: 68 61 00 42 43 44 45 46)", "\"HA\""),
          noted("Zeile 2: \"JKL\\x01ŸŠ\\x7F\\x81\" (stored: 4a 4B 4C 01 FF 9A 7F 81)", "\"JKL\\x01ŸŠ\\x7F\\x81\"")}},
        {"temperature below its range", Image(kR0, kZeros, kZeros, "01200000" + zeros24),
         {noted("Temperatur: 32°C (outside 80 to 125)", "80°C"), noted("Rohwert: 0000 (table: 4C65)", "4C65")}},
        {"temperature above its range", Image(kR0, kZeros, kZeros, "01FF6042" + zeros24),
         {noted("Temperatur: 255°C (outside 80 to 125)", "125°C")}},
        {"raw value off the table", Image(kR0, kZeros, kZeros, "00551234" + zeros24),
         {noted("Rohwert: 1234 (table: 4E9C)", "4E9C")}},
        {"version marker", Image(kR0.substr(0, 30) + "0B"),
         {"the editor refuses the file: version marker \"0B\", not \"0A\": probably not an image of this device"}},
        {"greeting line, not hex digits", WithLine(1, Raw("0010", "4142000000000000" "4G00000000000000")),
         {"the editor refuses the file: conversion error in line 2 (\"'$4G' ist kein gültiger Integerwert\")"}},
    };
    qbtest::TempFolder dir;
    for (const Case& c : cases) {
        const std::string file = Path(dir.Write("image.eep", c.bytes));
        const Result shown = Tool({"show", file});
        const Result r = Tool({"apply", Path(dir.Write("settings", shown.out)), file});
        std::string expected = file + (c.told.empty() ? ": unchanged\n" : ": refused\n");
        for (const std::string& why : c.told) expected += file + ": " + why + "\n";
        const bool refusedByEditor = !c.told.empty() && c.told.front().rfind("the editor refuses the file", 0) == 0;
        // show's listing of an image that the editor refuses is refused as SETTINGS, as that
        // image is, before any file is met.
        if (refusedByEditor) {
            const std::string why = c.told.front().substr(std::string("the editor refuses the file: ").size());
            QVERIFY2(r.status == 3 && r.out.empty() && r.err.find("lists an image the editor refuses (" + why + ")") != std::string::npos,
                     (std::string(c.name) + "\n" + r.out + r.err).c_str());
            QCOMPARE(qbtest::ReadBytes(QString::fromStdString(file)), c.bytes);
            continue;
        }
        QVERIFY2(r.status == (c.told.empty() ? 0 : refusedByEditor ? 3 : 1) && r.out == expected,
                 (std::string(c.name) + "\n" + r.out + r.err + "\nexpected:\n" + expected).c_str());
        QCOMPARE(qbtest::ReadBytes(QString::fromStdString(file)), c.bytes);
        // What the editor's own open and save make of the image says the same.
        if (refusedByEditor) continue;
        const std::string saved = EditorRoundTrip(c.bytes);
        if (c.told.empty())
            QVERIFY2(saved == c.bytes, c.name);
        for (const std::string& why : c.told) {
            const std::string name = why.substr(0, why.find(": "));
            const std::size_t at = why.rfind("(the file would hold ") + 21;
            QVERIFY2(SettingText(saved, name) == why.substr(at, why.size() - at - 1), (std::string(c.name) + ": " + name).c_str());
        }
    }
}

// An image with Mod 2 whose slots 1 and 2 hold other values than Mod 2 puts there (the editor
// keeps them when it opens it): a change of slot 3 is written, and slots 1 and 2 stay as they
// are, with SETTINGS naming them or not.
void TestEepApply::AMod2ImageKeepsWhatItsSlots1And2Hold() {
    qbtest::TempFolder dir;
    const std::string bytes = Image("00" "01" "02" "5460" + kR0.substr(10));
    const std::string file = Path(dir.Write("mod2.eep", bytes));
    std::string shown = Tool({"show", file}).out;
    QVERIFY2(shown.find("  Startverhalten: Mod 2\n  Anzeigeplatz 1: Batterie\n  Anzeigeplatz 2: Ladedruck\n"
                        "  Anzeigeplatz 3: Abgastemperatur\n") != std::string::npos, shown.c_str());
    shown.replace(shown.find("Abgastemperatur"), 15, "Geschwindigkeit");
    for (const std::string& settings : {std::string("Startverhalten: Mod 2\nAnzeigeplatz 3: Geschwindigkeit\n"), shown}) {
        dir.Write("mod2.eep", bytes);
        const Result r = Tool({"apply", Path(dir.Write("settings", settings)), file});
        QVERIFY2(r.status == 0, (r.out + r.err).c_str());
        QCOMPARE(r.out, file + ": written (1 change)\n" + file + ": Anzeigeplatz 3: Abgastemperatur -> Geschwindigkeit\n");
        const std::string written = qbtest::ReadBytes(QString::fromStdString(file));
        QCOMPARE(qb::eep::DiffLines(qb::eep::Analyse(bytes), qb::eep::Analyse(written)),
                 std::vector<std::string>{"Anzeigeplatz 3: Abgastemperatur -> Geschwindigkeit"});
    }
}

// Startverhalten: Mod 2 alone, applied to an image in OFF whose slot 2 holds another value: the
// editor puts its own values into slots 1 and 2, which is no refusal of a slot "not in SETTINGS".
void TestEepApply::Mod2AloneFillsSlots1And2AsTheEditorDoes() {
    qbtest::TempFolder dir;
    const std::string bytes = Image("00" "01" "00" "0500" + kR0.substr(10));
    const std::string file = Path(dir.Write("off.eep", bytes));
    QCOMPARE(SettingText(bytes, "Anzeigeplatz 2"), std::string("Batterie"));
    const Result r = Tool({"apply", Path(dir.Write("settings", "Startverhalten: Mod 2\n")), file});
    QVERIFY2(r.status == 0, (r.out + r.err).c_str());
    QVERIFY2(r.out.find(file + ": Anzeigeplatz 2: Batterie -> Oeltemperatur (made by the editor)\n") != std::string::npos,
             r.out.c_str());
    const std::string written = qbtest::ReadBytes(QString::fromStdString(file));
    QCOMPARE(SettingText(written, "Startverhalten"), std::string("Mod 2"));
    QCOMPARE(SettingText(written, "Anzeigeplatz 2"), std::string("Oeltemperatur"));
}

// apply --json gives each setting's old and new value as show --json gives it for the file before
// and after ("value", and the note apart), never the text form's quotes and notes.
void TestEepApply::JsonValuesAreInShowJsonsForm() {
    qbtest::TempFolder dir;
    // CAN Dongle 02 (unknown), greeting off and empty.
    const std::string bytes = Image("02" + kR0.substr(2));
    const std::string file = Path(dir.Write("unit.eep", bytes));
    const auto values = [&] {
        std::map<QString, QJsonObject> settings;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(Tool({"show", "--json", file}).out));
        for (const QJsonValue& page : doc["pages"].toArray())
            for (const QJsonValue& setting : page["settings"].toArray()) settings[setting["name"].toString()] = setting.toObject();
        return settings;
    };
    const std::map<QString, QJsonObject> before = values();
    const Result r = Tool({"apply", "--json",
                           Path(dir.Write("settings", "CAN Dongle: ON\nBegrüssung: ON\nZeile 1: \"GUTE\"\n")), file});
    QVERIFY2(r.status == 0, (r.out + r.err).c_str());
    const std::map<QString, QJsonObject> after = values();
    const QJsonArray changes = QJsonDocument::fromJson(QByteArray::fromStdString(r.out))["changes"].toArray();
    QCOMPARE(changes.size(), 3);
    for (const QJsonValue& change : changes) {
        const QString name = change["setting"].toString();
        QCOMPARE(change["old"], before.at(name)["value"]);
        QCOMPARE(change["new"], after.at(name)["value"]);
        QCOMPARE(change["old_note"], before.at(name)["note"]);
        QCOMPARE(change["new_note"], after.at(name)["note"]);
    }
    QCOMPARE(after.at(QStringLiteral("Zeile 1"))["value"].toString(), QStringLiteral("GUTE"));
}

QTEST_MAIN(TestEepApply)
#include "test_eep_apply.moc"
