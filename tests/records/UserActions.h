#pragma once
// The user's actions on the settings of an image, each made on the main window as the user makes
// it (clicks, keys, moves of the bars, the menu's commands through the command boundary) or on the
// settings model (qb::TSettingsModel) by its operation of the same meaning, and the state the two
// are compared by: the HEX-code labels, the record store, ListBox2, every control by name, the
// shown tabs, the choice list, the field texts, the save items and every message shown so far.
// The state is taken after every action and again whenever a message box is shown (the moment
// the box is on the screen); the files a save writes are read from the disk.
//
// The differential test (test_settings_model) makes random sequences of these actions on both;
// the corpus replay (test_settings_corpus) makes recorded sequences on one of them at a time.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/ChoiceList.h"
#include "records/SettingsModel.h"
#include "support/FormFixture.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page4Warning.h"

namespace qbtest {

// ---------------------------------------------------------------------------------------------
// Texts of values

// A text in quotes, its backslashes, control characters and surrogates escaped, so that two
// different texts never look alike.
inline QString Quoted(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c.unicode() < 32 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

inline QString Text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString Text(const std::string& bytes) {
    return Quoted(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// ---------------------------------------------------------------------------------------------
// The user's actions and the changes of other programs

struct Action {
    enum class Kind {
        Radio,        // name
        Bar,          // name; way 0: setValue(number), else triggerAction(way) with number the step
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

// Every action kind, by name, in the order of Action::Kind.
inline const char* const kKindNames[] = {
    "Radio", "Bar",           "SpeedButton", "Panel38",   "ListClick", "ListDoubleClick", "ListEnter",
    "Type",  "Backspace",     "Paste",       "LineEnter", "LineClick", "PageEnter",       "WarningEdit",
    "Open",  "OpenCancelled", "Save",        "SaveAs",    "Disk",      "Escape",          "Replace"};
inline constexpr int kKindCount = static_cast<int>(std::size(kKindNames));

inline QString Describe(const Action& a) {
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

// ---------------------------------------------------------------------------------------------
// The files of a run's folder

struct Disk {
    struct File {
        std::string bytes;
        QFile::Permissions permissions;
        bool operator==(const File&) const = default;
    };
    std::map<QString, File> files;
};

// A file's bytes also while it has no read permission.
inline std::string ReadAny(const QString& path) {
    const QFile::Permissions permissions = QFile::permissions(path);
    if (!(permissions & QFile::ReadOwner)) QFile::setPermissions(path, permissions | QFile::ReadOwner);
    std::string bytes = ReadBytes(path);
    QFile::setPermissions(path, permissions);
    return bytes;
}

inline Disk ReadDisk(const QString& folder) {
    Disk disk;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = folder + QLatin1Char('/') + name;
        disk.files[name] = {ReadAny(path), QFile::permissions(path)};
    }
    return disk;
}

inline void WriteFile(const QString& path, const std::string& bytes, QFile::Permissions permissions) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    QFile::setPermissions(path, permissions);
}

inline void RestoreDisk(const QString& folder, const Disk& disk) {
    const Disk now = ReadDisk(folder);
    for (const auto& [name, file] : now.files)
        if (!disk.files.count(name)) QFile::remove(folder + QLatin1Char('/') + name);
    for (const auto& [name, file] : disk.files) {
        const auto it = now.files.find(name);
        if (it == now.files.end() || !(it->second == file))
            WriteFile(folder + QLatin1Char('/') + name, file.bytes, file.permissions);
    }
}

inline const QFile::Permissions kNormal =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

// Whether a file without its read permission cannot be read here (root reads it all the same).
inline bool PermissionsDenyReading() {
    TempFolder dir;
    const QString path = dir.Write(QStringLiteral("probe"), "x");
    QFile::setPermissions(path, QFile::Permissions());
    QFile probe(path);
    const bool denied = !probe.open(QIODevice::ReadOnly);
    QFile::setPermissions(path, kNormal);
    return denied;
}

// A change of another program (a Disk action) made on the folder's file.
inline void ChangeOnDisk(const QString& folder, const Action& a) {
    const QString path = folder + QLatin1Char('/') + a.name;
    if (!a.bytes) {
        QFile::setPermissions(path, kNormal);
        QFile::remove(path);
    } else {
        WriteFile(path, *a.bytes, a.unreadable ? QFile::Permissions() : kNormal);
    }
}

// What an action did to the folder's files: each file whose bytes it changed, with its new bytes
// (nothing: removed).
using Written = std::map<QString, std::optional<std::string>>;

inline Written WrittenBetween(const Disk& before, const Disk& after) {
    Written written;
    for (const auto& [name, file] : before.files)
        if (!after.files.count(name)) written[name] = std::nullopt;
    for (const auto& [name, file] : after.files) {
        const auto it = before.files.find(name);
        if (it == before.files.end() || it->second.bytes != file.bytes) written[name] = file.bytes;
    }
    return written;
}

// ---------------------------------------------------------------------------------------------
// The state: named fields in a fixed order

using State = std::vector<std::pair<QString, QString>>;

// What differs first: the field, the reference's value (the window's, or the recorded one) and
// the value of the one tested against it.
struct Difference {
    QString field;
    QString reference;
    QString tested;
};

// The first field in which the states differ, in the reference's order of fields; a field the
// one state lacks counts as "(none)" there.
inline std::optional<Difference> FirstDifference(const State& reference, const State& tested) {
    std::size_t same = 0;
    while (same < reference.size() && same < tested.size() && reference[same].first == tested[same].first) {
        if (reference[same].second != tested[same].second)
            return Difference{reference[same].first, reference[same].second, tested[same].second};
        ++same;
    }
    if (same == reference.size() && same == tested.size()) return std::nullopt;
    const QString none = QStringLiteral("(none)");
    QHash<QString, QString> other;
    for (std::size_t i = same; i < tested.size(); ++i) other.insert(tested[i].first, tested[i].second);
    QSet<QString> seen;
    for (std::size_t i = same; i < reference.size(); ++i) {
        const auto& [field, value] = reference[i];
        seen.insert(field);
        const auto it = other.constFind(field);
        if (it == other.cend()) return Difference{field, value, none};
        if (*it != value) return Difference{field, value, *it};
    }
    for (std::size_t i = same; i < tested.size(); ++i)
        if (!seen.contains(tested[i].first)) return Difference{tested[i].first, none, tested[i].second};
    return std::nullopt;
}

// The parts of a state that name the run's folder name it "<folder>", so that states of runs in
// different folders compare alike.
inline QString InFolder(QString text, const QString& folder) {
    text.replace(folder, QStringLiteral("<folder>"));
    const QString native = QDir::toNativeSeparators(folder);
    if (native != folder) text.replace(native, QStringLiteral("<folder>"));
    return text;
}

// The name of the field "head" + number, made once: a state is taken after every action and at
// every message box, and its names are the same each time.
inline const QString& Numbered(const QString& head, std::size_t number) {
    static QHash<QString, std::vector<QString>> names;
    std::vector<QString>& made = names[head];
    while (made.size() <= number) made.push_back(head + QString::number(made.size()));
    return made[number];
}

// The name of the field of whether TabSheet1 .. TabSheet4 (0 .. 3) is shown.
inline const QString& TabShownField(std::size_t sheet) {
    static const std::array<QString, 4> names{QStringLiteral("TabSheet1 shown"), QStringLiteral("TabSheet2 shown"),
                                              QStringLiteral("TabSheet3 shown"), QStringLiteral("TabSheet4 shown")};
    return names.at(sheet);
}

// Builds a state in its order: first the fields of the whole window, then every control by name.
class StateBuilder {
public:
    explicit StateBuilder(QString folder) : folder_(std::move(folder)) { state_.reserve(400); }

    void Put(const QString& field, QString value) { state_.emplace_back(field, std::move(value)); }
    void PutMessage(std::size_t index, const QString& title, const QString& text) {
        Put(Numbered(QStringLiteral("message "), index + 1), InFolder(title + QStringLiteral(" | ") + text, folder_));
    }
    void PutFileName(const QString& name) { Put(QStringLiteral("CurrentFileName"), InFolder(name, folder_)); }
    // A list of lines as its number and each line a field of its own, so that a line's change is
    // one field's.
    void PutLines(const QString& name, const qb::Lines& lines) {
        Put(name + QStringLiteral(" lines"), QString::number(lines.size()));
        const QString head = name + QStringLiteral(" line ");
        for (std::size_t i = 0; i < lines.size(); ++i) Put(Numbered(head, i), Text(lines[i]));
    }

    void Radio(const QString& name, bool checked, bool enabled) {
        Control(name, kRadio, {Text(checked), Text(enabled)});
    }
    void Bar(const QString& name, int position, int minimum, int maximum, bool visible, bool enabled) {
        Control(name, kBar,
                {QString::number(position), QString::number(minimum), QString::number(maximum), Text(visible),
                 Text(enabled)});
    }
    void Edit(const QString& name, const QString& text, int maxLength, bool enabled) {
        Control(name, kEdit, {Quoted(text), QString::number(maxLength), Text(enabled)});
    }
    void Button(const QString& name, bool enabled) { Control(name, kButton, {Text(enabled)}); }

    State Take() {
        std::sort(controls_.begin(), controls_.end(),
                  [](const ControlFields& a, const ControlFields& b) { return a.name < b.name; });
        for (ControlFields& c : controls_) {
            const std::vector<QString>& fields = FieldNames(c.name, c.kind);
            for (std::size_t i = 0; i < fields.size(); ++i) state_.emplace_back(fields[i], std::move(c.values[i]));
        }
        controls_.clear();
        return std::move(state_);
    }

private:
    enum Kind { kRadio, kBar, kEdit, kButton };
    struct ControlFields {
        QString name;
        Kind kind;
        std::array<QString, 5> values;
    };
    void Control(const QString& name, Kind kind, std::initializer_list<QString> values) {
        ControlFields& c = controls_.emplace_back(ControlFields{name, kind, {}});
        std::move(values.begin(), values.end(), c.values.begin());
    }
    // The names of a control's fields, in their order, made once for each control.
    static const std::vector<QString>& FieldNames(const QString& name, Kind kind) {
        static const std::array<std::vector<const char*>, 4> suffixes{{
            {" checked", " enabled"},
            {" position", " minimum", " maximum", " visible", " enabled"},
            {" text", " maxLength", " enabled"},
            {" enabled"},
        }};
        static std::array<QHash<QString, std::vector<QString>>, 4> made;
        std::vector<QString>& fields = made[kind][name];
        if (fields.empty())
            for (const char* suffix : suffixes[kind]) fields.push_back(name + QLatin1String(suffix));
        return fields;
    }

    QString folder_;
    State state_;
    std::vector<ControlFields> controls_;  // sorted by name: the same order for the window and the model
};

// ---------------------------------------------------------------------------------------------
// The main window

// A fresh main window on the files of its folder File/, driven as the user drives it.
class WindowSide {
public:
    explicit WindowSide(const std::map<QString, std::string>& files) : f(fx.F()) {
        folder = fx.dir.Path(QStringLiteral("File"));
        for (const auto& [name, bytes] : files) fx.dir.Write(QStringLiteral("File/") + name, bytes);
        for (QWidget* w : f.findChildren<QWidget*>())
            if (!w->objectName().isEmpty()) widgets.insert(w->objectName(), w);
        // Every radio button, scroll bar, speed button and edit, as the model names them.
        for (auto it = widgets.cbegin(); it != widgets.cend(); ++it) {
            const QString& name = it.key();
            if (qobject_cast<QRadioButton*>(*it))
                controls.push_back({name, *it, Control::Radio});
            else if (qobject_cast<QScrollBar*>(*it) && name.startsWith(u"ScrollBar"))
                controls.push_back({name, *it, Control::Bar});
            else if (qobject_cast<QAbstractButton*>(*it) && name.startsWith(u"SpeedButton"))
                controls.push_back({name, *it, Control::Button});
            else if (qobject_cast<QLineEdit*>(*it) && name.startsWith(u"Edit"))
                controls.push_back({name, *it, Control::Edit});
        }
        fx.prompts.onMessage = [this] { shown.push_back(Capture()); };
    }

    FormFixture fx;
    TF_Tavrin& f;
    QString folder;
    QHash<QString, QWidget*> widgets;
    struct Control {
        QString name;
        QWidget* widget;
        enum { Radio, Bar, Button, Edit } kind;
    };
    std::vector<Control> controls;
    // The state at each message box shown during the last action.
    std::vector<State> shown;

    QString PathOf(const QString& name) const { return folder + QLatin1Char('/') + name; }
    QString NameOf(const QString& path) const {
        return path.startsWith(folder + QLatin1Char('/')) ? path.mid(folder.size() + 1) : path;
    }
    template <typename W>
    W* Widget(const QString& name) const {
        return qobject_cast<W*>(widgets.value(name));
    }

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

    // Whether the user can make the action now (the window still open).
    bool Possible(const Action& a) const {
        using K = Action::Kind;
        if (f.IsClosing()) return false;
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

    // The user's action (not a change on the disk), as the user makes it.
    void Apply(const Action& a) {
        using K = Action::Kind;
        ScriptedPrompts& prompts = fx.prompts;
        shown.clear();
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
            case K::Disk:
                qFatal("a change on the disk is no action of the window");
        }
        prompts.messageAnswers.clear();
        prompts.openAnswers.clear();
        prompts.saveAnswers.clear();
    }

    // The window's state: its controls and fields as the user and the image see them.
    State Capture() const {
        StateBuilder s(folder);
        s.Put(QStringLiteral("closing"), Text(f.IsClosing()));
        const auto& messages = fx.prompts.messages;
        for (std::size_t i = 0; i < messages.size(); ++i) s.PutMessage(i, messages[i].title, messages[i].text);
        s.PutFileName(f.CurrentFileName);
        s.Put(QStringLiteral("save items enabled"), Text(f.HEXDateispeichern1->isEnabled()));
        s.Put(QStringLiteral("save as item enabled"), Text(f.HEXDateispeichernunter1->isEnabled()));
        const std::array<QWidget*, 4> sheets{f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4};
        for (std::size_t k = 0; k < 4; ++k) s.Put(TabShownField(k), Text(f.IsTabShown(sheets[k])));
        for (int k = 0; k < 4; ++k) {
            s.Put(Numbered(QStringLiteral("AnzeigeLabel"), static_cast<std::size_t>(k)), Text(f.RecordLabel(k)));
            s.Put(Numbered(QStringLiteral("record store line "), static_cast<std::size_t>(k)),
                  Text(f.Image.StoreLine(k)));
        }
        s.PutLines(QStringLiteral("ListBox2"), f.Image.ListBox2());
        s.PutLines(QStringLiteral("behind the fourth"), f.Image.LinesBehindFourth());
        s.Put(QStringLiteral("ListBox1 entries"), Quoted(qb::choice::Entries(List()).join(QLatin1Char('|'))));
        s.Put(QStringLiteral("ListBox1 selected"), QString::number(qb::choice::SelectedIndex(List())));
        s.Put(QStringLiteral("AktiverPlatz"), QString::number(f.AktiverPlatz));
        s.Put(QStringLiteral("AuswahlPanel shown"), Text(Picking()));
        s.Put(QStringLiteral("Label7"), Quoted(f.Page2->Label7->text()));
        s.Put(QStringLiteral("Label9"), Quoted(f.Page2->Label9->text()));
        for (std::size_t i = 0; i < f.Page1->FieldTexts.size(); ++i)
            s.Put(Numbered(QStringLiteral("field text "), i), Text(f.Page1->FieldTexts[i]));
        s.Put(QStringLiteral("Zeile1Hex"), Text(f.Page2->Zeile1Hex));
        s.Put(QStringLiteral("Zeile2Hex"), Text(f.Page2->Zeile2Hex));
        s.Put(QStringLiteral("WarnTempHex"), Text(f.Page4->WarnTempHex));
        s.Put(QStringLiteral("WarnRohwertHex"), Text(f.Page4->WarnRohwertHex));
        for (const Control& c : controls) {
            switch (c.kind) {
                case Control::Radio: {
                    const auto* radio = static_cast<const QRadioButton*>(c.widget);
                    s.Radio(c.name, radio->isChecked(), radio->isEnabled());
                    break;
                }
                case Control::Bar: {
                    const auto* bar = static_cast<const QScrollBar*>(c.widget);
                    s.Bar(c.name, bar->value(), bar->minimum(), bar->maximum(), !bar->isHidden(), bar->isEnabled());
                    break;
                }
                case Control::Button:
                    s.Button(c.name, c.widget->isEnabled());
                    break;
                case Control::Edit: {
                    const auto* edit = static_cast<const QLineEdit*>(c.widget);
                    s.Edit(c.name, edit->text(), edit->maxLength(), edit->isEnabled());
                    break;
                }
            }
        }
        return s.Take();
    }
};

// ---------------------------------------------------------------------------------------------
// The settings model

// A fresh settings model on the files of a folder, driven by its operations.
class ModelSide {
public:
    explicit ModelSide(QString folder_) : folder(std::move(folder_)) {
        model.Shown = [this] { shown.push_back(Capture()); };
    }

    qb::TSettingsModel model;
    QString folder;
    // The state at each message box shown during the last action.
    std::vector<State> shown;

    QString PathOf(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // The user's action (not a change on the disk) by the model's operation.
    void Apply(const Action& a) {
        using K = Action::Kind;
        qb::TSettingsModel& m = model;
        shown.clear();
        m.Answer = [answer = a.answer](const qb::ModelMessage&) { return answer; };
        switch (a.kind) {
            case K::Radio:
                m.ClickRadio(a.name);
                break;
            case K::Bar: {
                int position = a.number;
                if (a.way != 0) {
                    const qb::BarState* state = m.BarNamed(a.name);
                    const int now = state ? state->position : 0;
                    switch (static_cast<QAbstractSlider::SliderAction>(a.way)) {
                        case QAbstractSlider::SliderSingleStepAdd:
                        case QAbstractSlider::SliderPageStepAdd:
                            position = now + a.number;
                            break;
                        case QAbstractSlider::SliderSingleStepSub:
                        case QAbstractSlider::SliderPageStepSub:
                            position = now - a.number;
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
                qFatal("a change on the disk is no action of the model");
        }
    }

    // The model's state, in the window's fields.
    State Capture() const {
        const qb::TSettingsModel& m = model;
        StateBuilder s(folder);
        s.Put(QStringLiteral("closing"), Text(m.Closing));
        for (std::size_t i = 0; i < m.Messages.size(); ++i) s.PutMessage(i, m.Messages[i].title, m.Messages[i].text);
        s.PutFileName(m.CurrentFileName);
        s.Put(QStringLiteral("save items enabled"), Text(m.SaveEnabled));
        s.Put(QStringLiteral("save as item enabled"), Text(m.SaveEnabled));
        for (std::size_t k = 0; k < 4; ++k) s.Put(TabShownField(k), Text(m.TabShown[k]));
        for (int k = 0; k < 4; ++k) {
            s.Put(Numbered(QStringLiteral("AnzeigeLabel"), static_cast<std::size_t>(k)),
                  Text(m.AnzeigeLabel[static_cast<std::size_t>(k)]));
            s.Put(Numbered(QStringLiteral("record store line "), static_cast<std::size_t>(k)),
                  Text(m.Image.StoreLine(k)));
        }
        s.PutLines(QStringLiteral("ListBox2"), m.Image.ListBox2());
        s.PutLines(QStringLiteral("behind the fourth"), m.Image.LinesBehindFourth());
        s.Put(QStringLiteral("ListBox1 entries"), Quoted(m.ListBox1.entries.join(QLatin1Char('|'))));
        s.Put(QStringLiteral("ListBox1 selected"), QString::number(m.ListBox1.selected));
        s.Put(QStringLiteral("AktiverPlatz"), QString::number(m.AktiverPlatz));
        s.Put(QStringLiteral("AuswahlPanel shown"), Text(m.AuswahlPanelVisible));
        s.Put(QStringLiteral("Label7"), Quoted(m.Label7));
        s.Put(QStringLiteral("Label9"), Quoted(m.Label9));
        for (std::size_t i = 0; i < m.FieldTexts.size(); ++i)
            s.Put(Numbered(QStringLiteral("field text "), i), Text(m.FieldTexts[i]));
        s.Put(QStringLiteral("Zeile1Hex"), Text(m.Zeile1Hex));
        s.Put(QStringLiteral("Zeile2Hex"), Text(m.Zeile2Hex));
        s.Put(QStringLiteral("WarnTempHex"), Text(m.WarnTempHex));
        s.Put(QStringLiteral("WarnRohwertHex"), Text(m.WarnRohwertHex));
        qb::TSettingsModel::ControlVisitor visitor;
        visitor.radio = [&](const QString& name, const qb::RadioState& r) { s.Radio(name, r.checked, r.enabled); };
        visitor.bar = [&](const QString& name, const qb::BarState& b) {
            s.Bar(name, b.position, b.minimum, b.maximum, b.visible, b.enabled);
        };
        visitor.edit = [&](const QString& name, const qb::EditState& e) {
            s.Edit(name, e.text, e.maxLength, e.enabled);
        };
        visitor.button = [&](const QString& name, const qb::ButtonState& b) { s.Button(name, b.enabled); };
        m.VisitControls(visitor);
        return s.Take();
    }
};

// The sequences that differ, by the field they differ in first: their seeds and the report of
// the first one of each field.
struct FailuresByField {
    struct Field {
        QStringList seeds;
        QString report;
    };
    std::map<QString, Field> fields;

    // The sequence's field, its seed added: a report is wanted where it is the field's first.
    Field& Add(const QString& field, quint32 seed) {
        Field& f = fields[field];
        f.seeds << QString::number(seed);
        return f;
    }
    // Each field with its count, its first 20 seeds and its report.
    QString Text() const {
        QString text;
        for (const auto& [name, field] : fields)
            text += QStringLiteral("\n%1: %2 sequences (seeds %3%4)\n%5")
                        .arg(name)
                        .arg(field.seeds.size())
                        .arg(field.seeds.mid(0, 20).join(QLatin1Char(' ')),
                             field.seeds.size() > 20 ? QStringLiteral(" ...") : QString(), field.report);
        return text;
    }
};

// A whole number from the environment (QB_MODEL_SEED and the like), else the fallback.
inline int EnvNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok ? value : fallback;
}

// The runs' temporary folders in memory, where the system has a memory file system, for as long
// as this lives: every save syncs its file to the disk, and on a disk thousands of runs would
// take minutes instead of seconds.
class TempFoldersInMemory {
public:
    TempFoldersInMemory() {
#ifdef Q_OS_LINUX
        had_ = qEnvironmentVariableIsSet("TMPDIR");
        old_ = qgetenv("TMPDIR");
        if (QFileInfo(QStringLiteral("/dev/shm")).isDir() && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
#endif
    }
    ~TempFoldersInMemory() {
#ifdef Q_OS_LINUX
        if (had_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
#endif
    }
    TempFoldersInMemory(const TempFoldersInMemory&) = delete;
    TempFoldersInMemory& operator=(const TempFoldersInMemory&) = delete;

private:
    QByteArray old_;
    bool had_ = false;
};

}  // namespace qbtest
