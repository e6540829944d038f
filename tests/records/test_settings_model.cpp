// The settings model (qb::TSettingsModel) against the main window: seeded random runs of the
// user's actions, each made on a fresh window as the user makes it (clicks, keys, moves of the
// bars, the menu's commands through the command boundary) and on a fresh model alike, both on the
// same image file in the run's own folder; between the actions the file is changed on the disk as
// other programs change it. After every action the two are compared whole: the HEX-code labels,
// the record store, ListBox2, every control of the model with the window's control of the same
// name, the shown tabs, the choice list, the field texts, the save items and every message shown
// so far; after a save, the files it wrote. A run that differs is reduced to the fewest actions
// (and the plainest image lines) that still differ in the same place, and both are reported.
//
// QB_MODEL_SEED (the first seed) and QB_MODEL_SEQUENCES (the number of runs) override the
// defaults; QB_MODEL_SHRINK=0 reports the differing runs as they are, without reducing the first
// of each field.
// scripts/model-differential.sh SEED [COUNT] builds and runs it so, for long runs by hand.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "image/HexText.h"
#include "records/CanLayout.h"
#include "records/ChoiceList.h"
#include "records/SettingsModel.h"
#include "records/WarningTable.h"
#include "support/FormFixture.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page4Warning.h"

using qbtest::FormFixture;

namespace {

using Rng = std::mt19937;

int Pick(Rng& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
bool Chance(Rng& rng, int percent) { return Pick(rng, 100) < percent; }
template <typename T>
T Any(Rng& rng, std::initializer_list<T> from) {
    return *(from.begin() + Pick(rng, static_cast<int>(from.size())));
}
template <typename T>
const T& Any(Rng& rng, const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Pick(rng, static_cast<int>(from.size())))];
}

int EnvNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok ? value : fallback;
}

// ---------------------------------------------------------------------------------------------
// Images: record lines with known and unknown values, and the damage files carry

using Image = std::vector<std::string>;

char HexDigit(Rng& rng) { return "0123456789ABCDEF"[Pick(rng, 16)]; }
std::string HexDigits(Rng& rng, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += HexDigit(rng);
    return digits;
}

// A field's digits: mostly one of its known codes, otherwise any digits of its width.
std::string Field(Rng& rng, const std::vector<std::string>& known, int knownPercent = 85) {
    if (Chance(rng, knownPercent)) return Any(rng, known);
    return HexDigits(rng, static_cast<int>(known.front().size()));
}

const std::vector<std::string> kSwitch{"00", "01"};
const std::vector<std::string> kFlag{"0", "1"};
const std::vector<std::string> kLevels{"1", "2", "3", "4", "5", "6", "7", "8", "9"};

std::string Record0Digits(Rng& rng) {
    std::string d = Field(rng, kSwitch) + Field(rng, kFlag) + Field(rng, kLevels) + Field(rng, {"00", "01", "02"});
    std::string slotDigits;
    for (int s = 0; s < 7; ++s) slotDigits += Chance(rng, 85) ? "012345670F"[Pick(rng, 10)] : HexDigit(rng);
    if (Chance(rng, 25))
        slotDigits[static_cast<std::size_t>(Pick(rng, 7))] = slotDigits[static_cast<std::size_t>(Pick(rng, 7))];
    d += slotDigits + Field(rng, {"0"});
    for (int i = 0; i < 6; ++i) d += Field(rng, kSwitch);  // the rounding switches, the warning
    d += Field(rng, {"00"}) + Field(rng, kFlag) + Field(rng, kLevels);
    // Without the version marker the window closes: now and then.
    d += Chance(rng, 94) ? std::string("0A") : Any<std::string>(rng, {"0a", "0B", "00", "A0"});
    return d;
}

unsigned char GreetingByte(Rng& rng) {
    switch (Pick(rng, 8)) {
        case 0:
            return static_cast<unsigned char>('A' + Pick(rng, 26));
        case 1:
            return static_cast<unsigned char>('a' + Pick(rng, 26));
        case 2:
            return static_cast<unsigned char>('0' + Pick(rng, 10));
        case 3:
            return static_cast<unsigned char>(" *+-.:=\xBC"[Pick(rng, 8)]);
        case 4:
            return Any<unsigned char>(rng, {0xE4, 0xC4, 0xF6, 0xD6, 0xFC, 0xDC, 0xDF});  // umlauts, ß
        case 5:
            return Any<unsigned char>(rng, {'!', '_', '#', '%', 0x80, 0x8A, 0x9A, 0x9C, 0x9E, 0xFF});
        case 6:
            return Any<unsigned char>(rng, {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x01, 0x1F, 0x7F});
        default:
            return static_cast<unsigned char>(1 + Pick(rng, 255));
    }
}

std::string Record1Digits(Rng& rng) {
    std::string d;
    for (int line = 0; line < 2; ++line) {
        const int length = Pick(rng, 9);
        std::string bytes;
        for (int i = 0; i < length; ++i) bytes += static_cast<char>(GreetingByte(rng));
        std::string hex = qb::TextToHex(bytes);
        // Bytes behind the first 00 byte.
        if (length < 7 && Chance(rng, 15)) hex += "00" + HexDigits(rng, 2 * (7 - length));
        hex.resize(16, '0');
        d += hex;
    }
    return d;
}

std::string Record2Digits(Rng& rng) {
    std::string d;
    for (std::size_t k = 0; k < qb::can::kRowCount; ++k) d += Field(rng, kSwitch, 90);
    return d;
}

std::string Record3Digits(Rng& rng) {
    namespace w = qb::warning;
    std::string d = Field(rng, kSwitch, 80);
    int temperature = w::kMinTemperature + Pick(rng, static_cast<int>(w::kTableSize));
    if (Chance(rng, 25))
        temperature = Chance(rng, 50) ? Pick(rng, w::kMinTemperature) : w::kMaxTemperature + 1 + Pick(rng, 130);
    d += qb::ByteToHex(static_cast<unsigned>(temperature));
    d += Chance(rng, 75) ? std::string(w::RawValueFor(w::ClampTemperature(temperature))) : HexDigits(rng, 4);
    d += Chance(rng, 85) ? std::string(w::kZeroTail) : HexDigits(rng, 24);
    return d;
}

std::string Lower(std::string text, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < std::min(to, text.size()); ++i)
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return text;
}

// Line heads ("10" "0000" "00", positions 2 to 9) other programs write.
std::string RandomHead(Rng& rng) {
    switch (Pick(rng, 4)) {
        case 0:
            return "10" + HexDigits(rng, 4) + "00";
        case 1:
            return HexDigits(rng, 8);
        case 2:
            return Lower("10" + HexDigits(rng, 4) + "00", 0, 8);
        default:
            return std::string("10") + Any<const char*>(rng, {"0000", "0010", "0020", "0030"}) + "0" + HexDigit(rng);
    }
}

// A record line of the data digits; now and then with a wrong checksum, a damaged hex pair, a
// head of its own or of the wrong length.
std::string RecordLine(Rng& rng, int record, std::string digits) {
    if (Chance(rng, 10)) digits = Lower(digits, 0, record == 0 && Chance(rng, 80) ? 30 : 32);
    const std::string address = "00" + std::string(1, "0123"[record]) + "0";
    std::string line = qb::RecordWithChecksum(":10" + address + "00" + digits + "00");
    if (Chance(rng, 8)) line.replace(41, 2, HexDigits(rng, 2));
    if (Chance(rng, 4)) line.replace(1, 8, RandomHead(rng));
    if (Chance(rng, 4)) line[static_cast<std::size_t>(9 + Pick(rng, 32))] = Any(rng, {'G', 'Z', ' ', 'x', '-', 'g'});
    if (Chance(rng, 4)) {
        const auto at = static_cast<std::size_t>(9 + Pick(rng, 30));
        if (Chance(rng, 50))
            line.erase(at, static_cast<std::size_t>(1 + Pick(rng, 3)));
        else
            line.insert(at, HexDigits(rng, 1 + Pick(rng, 3)));
    }
    return line;
}

// A line that may follow the four records.
std::string LineBehind(Rng& rng) {
    switch (Pick(rng, 5)) {
        case 0:
            return ":00000001FF";
        case 1:
            return "";
        case 2:
            return ":10004000" + HexDigits(rng, 32) + HexDigits(rng, 2);
        case 3:
            return ":00000001ff";
        default:
            return "; " + HexDigits(rng, 6);
    }
}

Image RandomImage(Rng& rng) {
    Image lines{RecordLine(rng, 0, Record0Digits(rng)), RecordLine(rng, 1, Record1Digits(rng)),
                RecordLine(rng, 2, Record2Digits(rng)), RecordLine(rng, 3, Record3Digits(rng))};
    const int behind = Pick(rng, 3);  // 4 to 6 lines
    for (int i = 0; i < behind; ++i) lines.push_back(i == 0 && Chance(rng, 70) ? ":00000001FF" : LineBehind(rng));
    return lines;
}

// The plainest line at a place of an image, for reducing a differing run.
std::string PlainLine(std::size_t index) {
    const auto lines = FormFixture::ImageLines();
    return index < lines.size() ? lines[index] : std::string();
}

std::string Bytes(const Image& lines) { return qbtest::CrLf(lines); }

// ---------------------------------------------------------------------------------------------
// The user's actions and the changes of other programs

struct Action {
    enum class Kind {
        Radio,        // name
        Bar,          // name; way 0: setValue(number), else triggerAction(way)
        SpeedButton,  // name
        Panel38,
        ListClick,  // number: the row (-1: below the last)
        ListDoubleClick,
        ListEnter,
        Type,  // number: greeting line 0 or 1; text: one key per character
        Backspace,
        Paste,  // text: the clipboard's
        LineEnter,
        LineClick,
        PageEnter,
        WarningEdit,  // name: Edit36 or Edit37; text: typed over its whole text
        Open,         // name: the file in the folder File/
        OpenCancelled,
        Save,    // answer: to the overwrite question
        SaveAs,  // name, answer
        Disk,    // name: the file; bytes (nothing: deleted), unreadable; text: what changed
        Escape,
        Replace,  // number: greeting line; text: what an input tool brings over the whole line
    };
    explicit Action(Kind k, QString n = {}) : kind(k), name(std::move(n)) {}
    Kind kind;
    QString name;
    int number = 0;
    int way = 0;
    QString text;
    bool answer = true;
    std::optional<std::string> bytes;
    bool unreadable = false;
};

QString Quoted(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 32 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString Describe(const Action& a) {
    using K = Action::Kind;
    const QString line = QStringLiteral("greeting line %1").arg(a.number + 1);
    switch (a.kind) {
        case K::Radio:
            return QStringLiteral("click %1").arg(a.name);
        case K::Bar: {
            static const char* const actions[] = {
                "", "one step up", "one step down", "one page up", "one page down", "to its minimum", "to its maximum"};
            return a.way == 0 ? QStringLiteral("%1 set to %2").arg(a.name).arg(a.number)
                              : QStringLiteral("%1 %2").arg(a.name, QLatin1String(actions[a.way]));
        }
        case K::SpeedButton:
            return QStringLiteral("click %1").arg(a.name);
        case K::Panel38:
            return QStringLiteral("click Panel38");
        case K::ListClick:
            return a.number < 0 ? QStringLiteral("click below the last row of the choice list")
                                : QStringLiteral("click choice list row %1").arg(a.number);
        case K::ListDoubleClick:
            return QStringLiteral("double click choice list row %1").arg(a.number);
        case K::ListEnter:
            return QStringLiteral("Enter in the choice list");
        case K::Type:
            return QStringLiteral("type %1 into %2").arg(Quoted(a.text), line);
        case K::Backspace:
            return QStringLiteral("Backspace in %1").arg(line);
        case K::Paste:
            return QStringLiteral("paste %1 into %2").arg(Quoted(a.text), line);
        case K::LineEnter:
            return QStringLiteral("Enter in %1").arg(line);
        case K::LineClick:
            return QStringLiteral("click into %1").arg(line);
        case K::PageEnter:
            return QStringLiteral("focus enters the greeting page at %1").arg(line);
        case K::WarningEdit:
            return QStringLiteral("type %1 over %2").arg(Quoted(a.text), a.name);
        case K::Open:
            return QStringLiteral("open %1").arg(a.name);
        case K::OpenCancelled:
            return QStringLiteral("open, cancelled");
        case K::Save:
            return QStringLiteral("save, %1 to the question").arg(a.answer ? "OK" : "Cancel");
        case K::SaveAs:
            return QStringLiteral("save as %1, %2 if asked").arg(a.name, a.answer ? "OK" : "Cancel");
        case K::Disk:
            return QStringLiteral("on the disk: %1 %2").arg(a.name, a.text);
        case K::Escape:
            return QStringLiteral("Escape");
        case K::Replace:
            return a.text.isEmpty()
                       ? QStringLiteral("click into %1, select all, Delete").arg(line)
                       : QStringLiteral("click into %1, select all, an input tool brings %2").arg(line, Quoted(a.text));
    }
    return {};
}

// What differs first: the field, the window's value, the model's.
struct Difference {
    QString field;
    QString window;
    QString model;
};

struct Disk {
    struct File {
        std::string bytes;
        QFile::Permissions permissions;
        bool operator==(const File&) const = default;
    };
    std::map<QString, File> files;
};

// A file's bytes also while it has no read permission.
std::string ReadAny(const QString& path) {
    const QFile::Permissions permissions = QFile::permissions(path);
    if (!(permissions & QFile::ReadOwner)) QFile::setPermissions(path, permissions | QFile::ReadOwner);
    std::string bytes = qbtest::ReadBytes(path);
    QFile::setPermissions(path, permissions);
    return bytes;
}

Disk ReadDisk(const QString& folder) {
    Disk disk;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = folder + QLatin1Char('/') + name;
        disk.files[name] = {ReadAny(path), QFile::permissions(path)};
    }
    return disk;
}

void WriteFile(const QString& path, const std::string& bytes, QFile::Permissions permissions) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    QFile::setPermissions(path, permissions);
}

void RestoreDisk(const QString& folder, const Disk& disk) {
    const Disk now = ReadDisk(folder);
    for (const auto& [name, file] : now.files)
        if (!disk.files.count(name)) QFile::remove(folder + QLatin1Char('/') + name);
    for (const auto& [name, file] : disk.files) {
        const auto it = now.files.find(name);
        if (it == now.files.end() || !(it->second == file))
            WriteFile(folder + QLatin1Char('/') + name, file.bytes, file.permissions);
    }
}

const QFile::Permissions kNormal =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

// Whether a file without its read permission cannot be read here (root reads it all the same).
bool PermissionsDenyReading() {
    qbtest::TempFolder dir;
    const QString path = dir.Write(QStringLiteral("probe"), "x");
    QFile::setPermissions(path, QFile::Permissions());
    QFile probe(path);
    const bool denied = !probe.open(QIODevice::ReadOnly);
    QFile::setPermissions(path, kNormal);
    return denied;
}

QString Text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString Text(const std::string& bytes) {
    return Quoted(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
QString Text(const qb::Lines& lines) {
    QStringList out;
    for (const std::string& l : lines) out << Text(l);
    return QLatin1Char('[') + out.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Every action kind, by name, for the tally of what the runs did.
const char* const kKindNames[] = {
    "Radio", "Bar",           "SpeedButton", "Panel38",   "ListClick", "ListDoubleClick", "ListEnter",
    "Type",  "Backspace",     "Paste",       "LineEnter", "LineClick", "PageEnter",       "WarningEdit",
    "Open",  "OpenCancelled", "Save",        "SaveAs",    "Disk",      "Escape",          "Replace"};
constexpr int kKindCount = static_cast<int>(std::size(kKindNames));

// ---------------------------------------------------------------------------------------------
// One run: a fresh window and a fresh model on the files of one folder

struct Images {
    std::map<QString, Image> files;  // by name in the folder File/
};

class Run {
public:
    explicit Run(const Images& images) : f(fx.F()) {
        folder = fx.dir.Path(QStringLiteral("File"));
        for (const auto& [name, lines] : images.files) {
            fx.WriteImage(lines, name);
            good[name] = Bytes(lines);
        }
        for (QWidget* w : f.findChildren<QWidget*>())
            if (!w->objectName().isEmpty()) widgets.insert(w->objectName(), w);
    }

    FormFixture fx;
    TF_Tavrin& f;
    qb::TSettingsModel model;
    QString folder;
    QHash<QString, QWidget*> widgets;
    std::map<QString, std::string> good;  // what a file held before other programs changed it
    std::optional<Difference> difference;
    bool checkedNames = false;

    QString PathOf(const QString& name) const { return folder + QLatin1Char('/') + name; }
    QString NameOf(const QString& path) const {
        return path.startsWith(folder + QLatin1Char('/')) ? path.mid(folder.size() + 1) : path;
    }
    template <typename W>
    W* Widget(const QString& name) const {
        return qobject_cast<W*>(widgets.value(name));
    }
    bool Ended() const { return f.IsClosing() || difference.has_value(); }

    QWidget* SheetOf(QWidget* w) const {
        for (QWidget* sheet : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4})
            if (sheet->isAncestorOf(w)) return sheet;
        return nullptr;
    }
    // A control the user can reach now: on a shown page, not hidden there, and enabled.
    bool Reachable(QWidget* w) const {
        QWidget* sheet = w ? SheetOf(w) : nullptr;
        return sheet && f.IsTabShown(sheet) && !w->isHidden() && w->isEnabled();
    }
    QLineEdit* Line(int line) const { return line == 0 ? f.Page2->Edit29 : f.Page2->Edit30; }
    QListWidget* List() const { return f.ListBox1; }
    bool Picking() const { return !f.AuswahlPanel->isHidden(); }

    bool Possible(const Action& a) const {
        using K = Action::Kind;
        if (Ended()) return false;
        switch (a.kind) {
            case K::Radio:
                return Reachable(Widget<QRadioButton>(a.name));
            case K::Bar:
                return Reachable(Widget<QScrollBar>(a.name));
            case K::SpeedButton:
                return Reachable(Widget<QAbstractButton>(a.name));
            case K::Panel38:
                return true;
            case K::ListClick:
                return Picking() && a.number < List()->count();
            case K::ListDoubleClick:
                return Picking() && a.number >= 0 && a.number < List()->count();
            case K::ListEnter:
                return Picking();
            case K::Type:
            case K::Backspace:
            case K::Paste:
            case K::LineEnter:
            case K::LineClick:
            case K::PageEnter:
            case K::Replace:
                return f.IsTabShown(f.TabSheet2);
            case K::WarningEdit:
                return f.IsTabShown(f.TabSheet4);
            case K::Open:
            case K::OpenCancelled:
            case K::Disk:
            case K::Escape:
                return true;
            case K::Save:
            case K::SaveAs:
                return f.HEXDateispeichern1->isEnabled();
        }
        return false;
    }

    // The action on the window, as the user makes it, then on the model; then both compared.
    void Apply(const Action& a) {
        using K = Action::Kind;
        qbtest::ScriptedPrompts& prompts = fx.prompts;
        std::optional<Disk> before, byWindow;
        const bool writes = a.kind == K::Save || a.kind == K::SaveAs;
        if (writes) before = ReadDisk(folder);
        switch (a.kind) {
            case K::Radio:
                Widget<QRadioButton>(a.name)->click();
                break;
            case K::Bar: {
                QScrollBar* bar = Widget<QScrollBar>(a.name);
                if (a.way == 0)
                    bar->setValue(a.number);
                else
                    bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(a.way));
                break;
            }
            case K::SpeedButton:
                Widget<QAbstractButton>(a.name)->click();
                break;
            case K::Panel38:
                QTest::mouseClick(f.Page1->Panel38, Qt::LeftButton, {}, QPoint(120, 3));
                break;
            case K::ListClick: {
                QListWidget* list = List();
                QPoint at;
                if (a.number >= 0)
                    at = list->visualItemRect(list->item(a.number)).center();
                else
                    at = QPoint(
                        20, list->count() > 0 ? list->visualItemRect(list->item(list->count() - 1)).bottom() + 6 : 6);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                break;
            }
            case K::ListDoubleClick: {
                // As the system delivers a double click: press, release, press, the double click
                // (which the pick takes), release. QTest's double click alone is the third of them.
                QListWidget* list = List();
                const QPoint at = list->visualItemRect(list->item(a.number)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
                break;
            }
            case K::ListEnter:
                QTest::keyClick(List(), Qt::Key_Return);
                break;
            case K::Type:
                for (const QChar key : a.text)
                    QTest::sendKeyEvent(QTest::Click, Line(a.number), Qt::Key_unknown, QString(key), Qt::NoModifier);
                break;
            case K::Backspace:
                QTest::keyClick(Line(a.number), Qt::Key_Backspace);
                break;
            case K::Paste:
                QGuiApplication::clipboard()->setText(a.text);
                QTest::keyClick(Line(a.number), Qt::Key_V, Qt::ControlModifier);
                break;
            case K::LineEnter:
                QTest::keyClick(Line(a.number), Qt::Key_Return);
                break;
            case K::LineClick: {
                // Behind the text, where the caret goes to the end of the line: the model knows no
                // other place of the caret (a click into the middle of the text leaves the caret
                // there when the line's change handling fails, and the next key goes there).
                QLineEdit* edit = Line(a.number);
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
                break;
            }
            case K::Replace: {
                // Clicked behind the text, all of it selected, then the text of an input tool (or
                // Delete) in its place; a refused text leaves the line with all of it selected.
                QLineEdit* edit = Line(a.number);
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                if (a.text.isEmpty()) {
                    QTest::keyClick(edit, Qt::Key_Delete);
                } else {
                    QInputMethodEvent commit;
                    commit.setCommitString(a.text);
                    QApplication::sendEvent(edit, &commit);
                }
                break;
            }
            case K::Escape:
                // Nothing has the focus in the window that is never shown: the key goes to the window.
                QTest::keyClick(&f, Qt::Key_Escape);
                break;
            case K::PageEnter: {
                // The window is never shown: it is made the active window for the moment, so that
                // the focus moves as the user moves it, from the tab bar into the page and back. (Come
                // by Tab, the line has its whole text selected; going back takes the selection away,
                // so that the next action meets the caret at the end, the only place the model knows.)
                QTabBar* tabs = f.PageControl1->tabBar();
                QApplication::setActiveWindow(&f);
                tabs->setFocus(Qt::TabFocusReason);
                Line(a.number)->setFocus(Qt::TabFocusReason);
                tabs->setFocus(Qt::BacktabFocusReason);
                QApplication::setActiveWindow(nullptr);
                break;
            }
            case K::WarningEdit: {
                QLineEdit* edit = Widget<QLineEdit>(a.name);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                if (a.text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
                for (const QChar key : a.text)
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(key), Qt::NoModifier);
                break;
            }
            case K::Open:
                prompts.openAnswers = {PathOf(a.name)};
                fx.Command(&TF_Tavrin::HEXDateiffnen1Click);
                break;
            case K::OpenCancelled:
                prompts.openAnswers = {std::nullopt};
                fx.Command(&TF_Tavrin::HEXDateiffnen1Click);
                break;
            case K::Save:
                prompts.messageAnswers = {a.answer};
                fx.Command(&TF_Tavrin::HEXDateispeichern1Click);
                break;
            case K::SaveAs:
                prompts.saveAnswers = {PathOf(a.name)};
                prompts.messageAnswers = {a.answer};
                fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
                break;
            case K::Disk: {
                const QString path = PathOf(a.name);
                if (!a.bytes) {
                    QFile::setPermissions(path, kNormal);
                    QFile::remove(path);
                } else {
                    WriteFile(path, *a.bytes, a.unreadable ? QFile::Permissions() : kNormal);
                }
                return;  // nothing the window or the model holds changes
            }
        }
        prompts.messageAnswers.clear();
        prompts.openAnswers.clear();
        prompts.saveAnswers.clear();
        if (writes) {
            byWindow = ReadDisk(folder);
            RestoreDisk(folder, *before);
        }

        qb::TSettingsModel& m = model;
        m.Answer = [answer = a.answer](const qb::ModelMessage&) { return answer; };
        switch (a.kind) {
            case K::Radio:
                m.ClickRadio(a.name);
                break;
            case K::Bar: {
                int position = a.number;
                if (a.way != 0) {
                    const QScrollBar* bar = Widget<QScrollBar>(a.name);
                    const qb::BarState* state = m.BarNamed(a.name);
                    const int now = state ? state->position : 0;
                    switch (static_cast<QAbstractSlider::SliderAction>(a.way)) {
                        case QAbstractSlider::SliderSingleStepAdd:
                            position = now + bar->singleStep();
                            break;
                        case QAbstractSlider::SliderSingleStepSub:
                            position = now - bar->singleStep();
                            break;
                        case QAbstractSlider::SliderPageStepAdd:
                            position = now + bar->pageStep();
                            break;
                        case QAbstractSlider::SliderPageStepSub:
                            position = now - bar->pageStep();
                            break;
                        case QAbstractSlider::SliderToMinimum:
                            position = state ? state->minimum : 0;
                            break;
                        default:
                            position = state ? state->maximum : 0;
                            break;
                    }
                }
                m.MoveBar(a.name, position);
                break;
            }
            case K::SpeedButton:
                m.ClickSpeedButton(a.name);
                break;
            case K::Panel38:
                m.ClickPanel38();
                break;
            case K::ListClick:
                m.SelectInList(a.number);
                break;
            case K::ListDoubleClick:
                m.DoubleClickInList(a.number);
                break;
            case K::ListEnter:
                m.EnterInList();
                break;
            case K::Type:
                m.TypeInGreeting(a.number, a.text);
                break;
            case K::Backspace:
                m.BackspaceInGreeting(a.number);
                break;
            case K::Paste:
                m.PasteInGreeting(a.number, a.text);
                break;
            case K::LineEnter:
                m.EnterInGreeting(a.number);
                break;
            case K::LineClick:
                m.ClickGreeting(a.number);
                break;
            case K::PageEnter:
                m.EnterGreetingPage(a.number);
                break;
            case K::WarningEdit:
                m.SetWarningEdit(a.name, a.text);
                break;
            case K::Open:
                m.Open(PathOf(a.name));
                break;
            case K::OpenCancelled:
                m.OpenCancelled();
                break;
            case K::Save:
                m.Save();
                break;
            case K::SaveAs:
                m.SaveAs(PathOf(a.name));
                break;
            case K::Replace:
                m.ReplaceGreeting(a.number, a.text);
                break;
            case K::Escape:
                m.PressEscape();
                break;
            case K::Disk:
                break;
        }
        if (writes) {
            const Disk byModel = ReadDisk(folder);
            std::set<QString> names;
            for (const auto& [name, file] : byWindow->files) names.insert(name);
            for (const auto& [name, file] : byModel.files) names.insert(name);
            for (const QString& name : names) {
                const auto w = byWindow->files.find(name);
                const auto mm = byModel.files.find(name);
                const QString wt = w == byWindow->files.end() ? QStringLiteral("(none)") : Text(w->second.bytes);
                const QString mt = mm == byModel.files.end() ? QStringLiteral("(none)") : Text(mm->second.bytes);
                if (wt != mt && !difference)
                    difference = Difference{QStringLiteral("file %1 on the disk").arg(name), wt, mt};
            }
            // A save is a file's new content as it should be.
            for (const auto& [name, file] : byModel.files)
                if (!before->files.count(name) || !(before->files.at(name) == file)) good[name] = file.bytes;
        }
        if (!difference) difference = Compare();
    }

    // The first thing in which the window and the model differ.
    std::optional<Difference> Compare() {
        std::optional<Difference> d;
        auto check = [&d](const QString& field, const QString& window, const QString& model) {
            if (!d && window != model) d = Difference{field, window, model};
        };
        const qb::TSettingsModel& m = model;
        check(QStringLiteral("closing"), Text(f.IsClosing()), Text(m.Closing));
        const auto& shown = fx.prompts.messages;
        for (std::size_t i = 0; i < std::max(shown.size(), m.Messages.size()); ++i) {
            const QString w =
                i < shown.size() ? shown[i].title + QStringLiteral(" | ") + shown[i].text : QStringLiteral("(none)");
            const QString mm = i < m.Messages.size() ? m.Messages[i].title + QStringLiteral(" | ") + m.Messages[i].text
                                                     : QStringLiteral("(none)");
            check(QStringLiteral("message %1").arg(i + 1), w, mm);
        }
        check(QStringLiteral("CurrentFileName"), f.CurrentFileName, m.CurrentFileName);
        check(QStringLiteral("save items enabled"), Text(f.HEXDateispeichern1->isEnabled()), Text(m.SaveEnabled));
        check(QStringLiteral("save as item enabled"), Text(f.HEXDateispeichernunter1->isEnabled()),
              Text(m.SaveEnabled));
        const std::array<QWidget*, 4> sheets{f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4};
        for (std::size_t k = 0; k < 4; ++k)
            check(QStringLiteral("TabSheet%1 shown").arg(k + 1), Text(f.IsTabShown(sheets[k])), Text(m.TabShown[k]));
        for (int k = 0; k < 4; ++k) {
            check(QStringLiteral("AnzeigeLabel%1").arg(k), Text(f.RecordLabel(k)),
                  Text(m.AnzeigeLabel[static_cast<std::size_t>(k)]));
            check(QStringLiteral("record store line %1").arg(k), Text(f.Image.StoreLine(k)),
                  Text(m.Image.StoreLine(k)));
        }
        check(QStringLiteral("ListBox2"), Text(f.Image.ListBox2()), Text(m.Image.ListBox2()));
        check(QStringLiteral("lines behind the fourth"), Text(f.Image.LinesBehindFourth()),
              Text(m.Image.LinesBehindFourth()));
        check(QStringLiteral("ListBox1 entries"), qb::choice::Entries(List()).join(QLatin1Char('|')),
              m.ListBox1.entries.join(QLatin1Char('|')));
        check(QStringLiteral("ListBox1 selected"), QString::number(qb::choice::SelectedIndex(List())),
              QString::number(m.ListBox1.selected));
        check(QStringLiteral("AktiverPlatz"), QString::number(f.AktiverPlatz), QString::number(m.AktiverPlatz));
        check(QStringLiteral("AuswahlPanel shown"), Text(Picking()), Text(m.AuswahlPanelVisible));
        check(QStringLiteral("Label7"), f.Page2->Label7->text(), m.Label7);
        check(QStringLiteral("Label9"), f.Page2->Label9->text(), m.Label9);
        for (std::size_t i = 0; i < m.FieldTexts.size(); ++i)
            check(QStringLiteral("field text %1").arg(i), Text(f.Page1->FieldTexts[i]), Text(m.FieldTexts[i]));
        check(QStringLiteral("Zeile1Hex"), Text(f.Page2->Zeile1Hex), Text(m.Zeile1Hex));
        check(QStringLiteral("Zeile2Hex"), Text(f.Page2->Zeile2Hex), Text(m.Zeile2Hex));
        check(QStringLiteral("WarnTempHex"), Text(f.Page4->WarnTempHex), Text(m.WarnTempHex));
        check(QStringLiteral("WarnRohwertHex"), Text(f.Page4->WarnRohwertHex), Text(m.WarnRohwertHex));

        std::set<QString> visited;
        qb::TSettingsModel::ControlVisitor visitor;
        visitor.radio = [&](const QString& name, const qb::RadioState& s) {
            visited.insert(name);
            const auto* w = Widget<QRadioButton>(name);
            if (!w) return check(name, QStringLiteral("(no radio button)"), name);
            check(name + QStringLiteral(" checked"), Text(w->isChecked()), Text(s.checked));
            check(name + QStringLiteral(" enabled"), Text(w->isEnabled()), Text(s.enabled));
        };
        visitor.bar = [&](const QString& name, const qb::BarState& s) {
            visited.insert(name);
            const auto* w = Widget<QScrollBar>(name);
            if (!w) return check(name, QStringLiteral("(no scroll bar)"), name);
            check(name + QStringLiteral(" position"), QString::number(w->value()), QString::number(s.position));
            check(name + QStringLiteral(" minimum"), QString::number(w->minimum()), QString::number(s.minimum));
            check(name + QStringLiteral(" maximum"), QString::number(w->maximum()), QString::number(s.maximum));
            check(name + QStringLiteral(" visible"), Text(!w->isHidden()), Text(s.visible));
            check(name + QStringLiteral(" enabled"), Text(w->isEnabled()), Text(s.enabled));
        };
        visitor.edit = [&](const QString& name, const qb::EditState& s) {
            visited.insert(name);
            const auto* w = Widget<QLineEdit>(name);
            if (!w) return check(name, QStringLiteral("(no edit)"), name);
            check(name + QStringLiteral(" text"), Quoted(w->text()), Quoted(s.text));
            check(name + QStringLiteral(" maxLength"), QString::number(w->maxLength()), QString::number(s.maxLength));
            check(name + QStringLiteral(" enabled"), Text(w->isEnabled()), Text(s.enabled));
        };
        visitor.button = [&](const QString& name, const qb::ButtonState& s) {
            visited.insert(name);
            const auto* w = Widget<QAbstractButton>(name);
            if (!w) return check(name, QStringLiteral("(no button)"), name);
            check(name + QStringLiteral(" enabled"), Text(w->isEnabled()), Text(s.enabled));
        };
        m.VisitControls(visitor);
        // Once a run: every radio button, bar, edit and speed button of the window is the model's.
        if (!checkedNames) {
            checkedNames = true;
            for (auto it = widgets.cbegin(); it != widgets.cend(); ++it) {
                const QString& name = it.key();
                const bool control = qobject_cast<QRadioButton*>(*it) || name.startsWith(QLatin1String("ScrollBar")) ||
                                     name.startsWith(QLatin1String("SpeedButton")) ||
                                     (qobject_cast<QLineEdit*>(*it) && name.startsWith(QLatin1String("Edit")));
                if (control && !visited.count(name))
                    check(QStringLiteral("control ") + name, name, QStringLiteral("(not visited)"));
            }
        }
        return d;
    }

    // --- choosing the next action

    // Names of the controls the user can reach now, of one kind.
    template <typename W>
    std::vector<QString> ReachableNames(const QString& prefix = {}) const {
        std::vector<QString> names;
        for (auto it = widgets.cbegin(); it != widgets.cend(); ++it)
            if (qobject_cast<W*>(*it) && it.key().startsWith(prefix) && Reachable(*it)) names.push_back(it.key());
        std::sort(names.begin(), names.end());  // the hash's order is not the same from run to run
        return names;
    }

    std::vector<QString> ImageNames() const {
        std::vector<QString> names;
        for (const QString& n : QDir(folder).entryList({QStringLiteral("*.eep")}, QDir::Files)) names.push_back(n);
        return names;
    }

    static QString Keys(Rng& rng, int count, bool wide) {
        static const std::vector<QString> allowed{"A", "Z", "Q", "a", "z", "m", "0", "9",
                                                  " ", "*", "+", "-", ".", ":", "=", "¼"};
        static const std::vector<QString> refused{"!", "_", "#", "%", "ä", "Ä", "ö", "Ü", "ß", "€", "→", "Ω", "ł", "~"};
        QString keys;
        for (int i = 0; i < count; ++i) {
            if (wide && Chance(rng, 5))
                keys += Any<QString>(rng, {QStringLiteral("😀"), QStringLiteral("\t")});
            else
                keys += Chance(rng, 75) ? Any(rng, allowed) : Any(rng, refused);
        }
        return keys;
    }

    // A change of the current file (the first image while none is open) as other programs make it.
    Action DiskChange(Rng& rng, bool denyReading) {
        const QString name = f.CurrentFileName.isEmpty() ? QStringLiteral("image.eep") : NameOf(f.CurrentFileName);
        Action a(Action::Kind::Disk, name);
        const QString path = PathOf(name);
        const bool exists = QFile::exists(path);
        qb::Lines lines = qb::SplitImageText(exists ? ReadAny(path) : good[name]);
        switch (exists ? Pick(rng, denyReading ? 6 : 5) : 4) {
            case 0: {
                QStringList which;
                for (std::size_t k = 0; k < lines.size(); ++k) {
                    if (lines[k].size() < 9 || !Chance(rng, 40)) continue;
                    lines[k].replace(1, 8, RandomHead(rng));
                    which << QString::number(k + 1);
                }
                a.text = QStringLiteral("line heads of lines %1 rewritten").arg(which.join(QLatin1Char(',')));
                a.bytes = qbtest::CrLf(lines);
                break;
            }
            case 1: {
                lines.resize(std::min<std::size_t>(lines.size(), 4));
                const int behind = Pick(rng, 3);
                for (int i = 0; i < behind; ++i) lines.push_back(LineBehind(rng));
                a.text = QStringLiteral("lines behind the fourth replaced (%1 now)").arg(behind);
                a.bytes = qbtest::CrLf(lines);
                break;
            }
            case 2: {
                const int keep = Pick(rng, 4);
                lines.resize(std::min<std::size_t>(lines.size(), static_cast<std::size_t>(keep)));
                a.text = QStringLiteral("cut to %1 lines").arg(keep);
                a.bytes = keep == 0 ? std::string() : qbtest::CrLf(lines);
                break;
            }
            case 3:
                a.text = QStringLiteral("deleted");
                break;
            case 5:
                a.text = QStringLiteral("read permission removed");
                a.bytes = ReadAny(path);
                a.unreadable = true;
                break;
            default:
                a.text = QStringLiteral("restored");
                a.bytes = good[name];
                break;
        }
        return a;
    }

    // One of the actions the user can do now, chosen by weight.
    Action Next(Rng& rng, int& saveAsNumber) {
        using K = Action::Kind;
        struct Weight {
            K kind;
            int weight;
        };
        static const std::vector<Weight> weights{
            {K::Radio, 26},          {K::Bar, 10},      {K::SpeedButton, 12}, {K::Panel38, 2},     {K::ListClick, 7},
            {K::ListDoubleClick, 6}, {K::ListEnter, 3}, {K::Type, 8},         {K::Backspace, 3},   {K::Paste, 4},
            {K::LineEnter, 2},       {K::LineClick, 2}, {K::PageEnter, 2},    {K::WarningEdit, 2}, {K::Open, 4},
            {K::OpenCancelled, 1},   {K::Save, 3},      {K::SaveAs, 3},       {K::Escape, 2},      {K::Replace, 3},
        };
        for (;;) {
            int total = 0;
            for (const Weight& w : weights) total += w.weight;
            int at = Pick(rng, total);
            K kind = K::Radio;
            for (const Weight& w : weights) {
                if (at < w.weight) {
                    kind = w.kind;
                    break;
                }
                at -= w.weight;
            }
            Action a(kind);
            switch (kind) {
                case K::Radio: {
                    const auto names = ReachableNames<QRadioButton>();
                    if (names.empty()) continue;
                    a.name = Any(rng, names);
                    break;
                }
                case K::Bar: {
                    const auto names = ReachableNames<QScrollBar>(QStringLiteral("ScrollBar"));
                    if (names.empty()) continue;
                    a.name = Any(rng, names);
                    const QScrollBar* bar = Widget<QScrollBar>(a.name);
                    if (Chance(rng, 50))
                        a.number = bar->minimum() - 3 + Pick(rng, bar->maximum() - bar->minimum() + 7);
                    else
                        a.way =
                            Any<int>(rng, {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
                                           QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub,
                                           QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum});
                    break;
                }
                case K::SpeedButton: {
                    const auto names = ReachableNames<QAbstractButton>(QStringLiteral("SpeedButton"));
                    if (names.empty()) continue;
                    a.name = Any(rng, names);
                    break;
                }
                case K::ListClick:
                    a.number = Pick(rng, List()->count() + 1) - 1;
                    break;
                case K::ListDoubleClick:
                    if (List()->count() == 0) continue;
                    a.number = Pick(rng, List()->count());
                    break;
                case K::Type:
                    a.text = Keys(rng, 1 + Pick(rng, 4), false);
                    break;
                case K::Paste:
                    a.text = Keys(rng, Pick(rng, 11), true);
                    break;
                case K::Replace:
                    a.text = Chance(rng, 15) ? QString() : Keys(rng, 1 + Pick(rng, 10), true);
                    break;
                case K::WarningEdit:
                    a.name = Chance(rng, 50) ? QStringLiteral("Edit36") : QStringLiteral("Edit37");
                    a.text = Lower(HexDigits(rng, Pick(rng, 5)), 0, Chance(rng, 30) ? 4 : 0).c_str();
                    if (Chance(rng, 10)) a.text += QStringLiteral("→");
                    break;
                case K::Open: {
                    const auto names = ImageNames();
                    a.name = names.empty() || Chance(rng, 20) ? NameOf(f.CurrentFileName) : Any(rng, names);
                    if (a.name.isEmpty()) a.name = QStringLiteral("image.eep");
                    break;
                }
                case K::Save:
                    a.answer = Chance(rng, 80);
                    break;
                case K::SaveAs:
                    a.answer = Chance(rng, 70);
                    if (Chance(rng, 25) && !ImageNames().empty())
                        a.name = Any(rng, ImageNames());
                    else
                        a.name = QStringLiteral("saved%1.eep").arg(++saveAsNumber);
                    break;
                default:
                    break;
            }
            if (kind == K::Type || kind == K::Backspace || kind == K::Paste || kind == K::LineEnter ||
                kind == K::LineClick || kind == K::PageEnter || kind == K::Replace)
                a.number = Pick(rng, 2);
            if (Possible(a)) return a;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Sequences: made from a seed, replayed, reduced

struct Sequence {
    quint32 seed = 0;
    Images images;
    std::vector<Action> actions;
};

struct Outcome {
    std::optional<Difference> difference;
    std::size_t step = 0;  // the action after which it showed (1-based)
    std::vector<Action> done;
    int userActions = 0;
};

bool gDenyReading = false;
std::array<long, kKindCount> gTally{};

// Makes the run of a seed: the images, an open, then 10 to 30 of the user's actions with now and
// then a change on the disk in between.
Outcome MakeAndRun(quint32 seed, Sequence& made) {
    Rng rng(seed);
    made.seed = seed;
    made.images.files[QStringLiteral("image.eep")] = RandomImage(rng);
    made.images.files[QStringLiteral("other.eep")] = RandomImage(rng);
    Run run(made.images);
    Outcome out;
    int saveAsNumber = 0;
    auto apply = [&](const Action& a) {
        made.actions.push_back(a);
        run.Apply(a);
        ++gTally[static_cast<std::size_t>(a.kind)];
        if (run.difference && !out.difference) {
            out.difference = run.difference;
            out.step = made.actions.size();
        }
    };
    apply(Action(Action::Kind::Open, Chance(rng, 85) ? QStringLiteral("image.eep") : QStringLiteral("other.eep")));
    const int count = 10 + Pick(rng, 21);
    for (int i = 0; i < count && !run.Ended(); ++i) {
        if (Chance(rng, 12)) apply(run.DiskChange(rng, gDenyReading));
        if (run.Ended()) break;
        apply(run.Next(rng, saveAsNumber));
        ++out.userActions;
    }
    out.done = made.actions;
    return out;
}

// Replays the actions (skipping those the user cannot do at their moment).
Outcome Replay(const Images& images, const std::vector<Action>& actions) {
    Run run(images);
    Outcome out;
    for (const Action& a : actions) {
        if (!run.Possible(a)) continue;
        run.Apply(a);
        out.done.push_back(a);
        if (run.difference) {
            out.difference = run.difference;
            out.step = out.done.size();
            break;
        }
    }
    return out;
}

// The fewest actions and the plainest image lines that still differ in the same field.
Sequence Reduce(Sequence s, const QString& field) {
    auto same = [&](const Sequence& t) {
        const Outcome o = Replay(t.images, t.actions);
        return o.difference && o.difference->field == field;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t chunk = std::max<std::size_t>(1, s.actions.size() / 2); chunk >= 1; chunk /= 2) {
            for (std::size_t at = 0; at + chunk <= s.actions.size();) {
                Sequence t = s;
                t.actions.erase(t.actions.begin() + static_cast<long>(at),
                                t.actions.begin() + static_cast<long>(at + chunk));
                if (same(t)) {
                    s = std::move(t);
                    changed = true;
                } else {
                    at += chunk;
                }
            }
            if (chunk == 1) break;
        }
        std::vector<QString> names;
        for (const auto& entry : s.images.files) names.push_back(entry.first);
        for (const QString& name : names) {
            for (std::size_t k = 0; k < s.images.files[name].size();) {
                Sequence t = s;
                Image& lines = t.images.files[name];
                if (k < 4 && lines[k] == PlainLine(k)) {
                    ++k;
                    continue;
                }
                if (k < 4)
                    lines[k] = PlainLine(k);
                else
                    lines.erase(lines.begin() + static_cast<long>(k));
                if (same(t)) {
                    s = std::move(t);
                    changed = true;
                    if (k < 4) ++k;
                } else {
                    ++k;
                }
            }
        }
    }
    return s;
}

QString Report(const Sequence& s, const Outcome& o) {
    QString text = QStringLiteral("seed %1, step %2: %3 differs: window %4, model %5\n")
                       .arg(s.seed)
                       .arg(o.step)
                       .arg(o.difference->field, o.difference->window, o.difference->model);
    text += QStringLiteral("  actions:\n");
    for (std::size_t i = 0; i < o.done.size(); ++i)
        text += QStringLiteral("    %1. %2\n").arg(i + 1).arg(Describe(o.done[i]));
    for (const auto& [name, lines] : s.images.files) {
        text += QStringLiteral("  %1:\n").arg(name);
        for (const std::string& l : lines) text += QStringLiteral("    %1\n").arg(Text(l));
    }
    return text;
}

}  // namespace

class TestSettingsModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modelActsAsTheWindow();

private:
    QByteArray oldTemp_;
    bool hadTemp_ = false;
};

void TestSettingsModel::initTestCase() {
#ifdef Q_OS_LINUX
    // The runs' folders lie in memory where the system has a memory file system: every save syncs
    // its file to the disk, and on a disk the thousands of runs would take minutes instead of
    // seconds.
    hadTemp_ = qEnvironmentVariableIsSet("TMPDIR");
    oldTemp_ = qgetenv("TMPDIR");
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir() && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
#endif
    gDenyReading = PermissionsDenyReading();
}

void TestSettingsModel::cleanupTestCase() {
#ifdef Q_OS_LINUX
    if (hadTemp_)
        qputenv("TMPDIR", oldTemp_);
    else
        qunsetenv("TMPDIR");
#endif
}

void TestSettingsModel::modelActsAsTheWindow() {
    // About 20 s here (2 cores, RelWithDebInfo): 2000 runs of 11 to 40 actions each.
#if defined(Q_OS_WIN)
    constexpr int kDefaultSequences = 100;  // under Wine every window costs far more
#elif defined(__SANITIZE_ADDRESS__)
    constexpr int kDefaultSequences = 700;  // the sanitizers' build runs some three times slower
#else
    constexpr int kDefaultSequences = 2000;
#endif
    const auto first = static_cast<quint32>(EnvNumber("QB_MODEL_SEED", 1));
    const int sequences = EnvNumber("QB_MODEL_SEQUENCES", kDefaultSequences);
    const bool reduce = EnvNumber("QB_MODEL_SHRINK", 1) != 0;
    if (!gDenyReading) qInfo("a file without read permission is read all the same here: that change is left out");

    QElapsedTimer clock;
    clock.start();
    long actions = 0;
    // The runs that differ, by the field they differ in first: their seeds and the first one's
    // report, reduced.
    struct Field {
        QStringList seeds;
        QString report;
    };
    std::map<QString, Field> fields;
    int failing = 0;
    for (int i = 0; i < sequences; ++i) {
        const quint32 seed = first + static_cast<quint32>(i);
        Sequence made;
        const Outcome out = MakeAndRun(seed, made);
        actions += static_cast<long>(out.done.size());
        if (!out.difference) continue;
        ++failing;
        Field& field = fields[out.difference->field];
        field.seeds << QString::number(seed);
        if (field.seeds.size() > 1) continue;
        field.report = Report(made, out);
        if (reduce) {
            Sequence cut = made;
            cut.actions.erase(cut.actions.begin() + static_cast<long>(out.step), cut.actions.end());
            const Sequence reduced = Reduce(cut, out.difference->field);
            const Outcome again = Replay(reduced.images, reduced.actions);
            if (again.difference) field.report += QStringLiteral("  reduced to:\n") + Report(reduced, again);
        }
    }
    qInfo("%d sequences, %ld actions, %lld ms", sequences, actions, static_cast<long long>(clock.elapsed()));
    QStringList tally;
    for (int k = 0; k < kKindCount; ++k)
        tally << QStringLiteral("%1 %2").arg(kKindNames[k]).arg(gTally[static_cast<std::size_t>(k)]);
    qInfo("%s", qPrintable(tally.join(QStringLiteral(", "))));
    if (failing > 0) {
        QString text = QStringLiteral("%1 of %2 sequences differ\n").arg(failing).arg(sequences);
        for (const auto& [name, field] : fields)
            text += QStringLiteral("\n%1: %2 sequences (seeds %3%4)\n%5")
                        .arg(name)
                        .arg(field.seeds.size())
                        .arg(field.seeds.mid(0, 20).join(QLatin1Char(' ')),
                             field.seeds.size() > 20 ? QStringLiteral(" ...") : QString(), field.report);
        QFAIL(qPrintable(text));
    }
    // Every kind of action was made, so that none has silently dropped out of the runs.
    if (sequences >= 200)
        for (int k = 0; k < kKindCount; ++k) QVERIFY2(gTally[static_cast<std::size_t>(k)] > 0, kKindNames[k]);
}

QTEST_MAIN(TestSettingsModel)
#include "test_settings_model.moc"
