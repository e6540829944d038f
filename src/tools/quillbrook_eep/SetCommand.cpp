#include "tools/quillbrook_eep/SetCommand.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>

#include "image/ImageFile.h"
#include "image/QtText.h"
#include "records/Captions.h"
#include "records/Greeting.h"
#include "records/Record0Layout.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"
#include "tools/quillbrook_eep/Files.h"
#include "tools/quillbrook_eep/Report.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page3Can.h"
#include "ui/Page4Warning.h"
#include "ui/Prompts.h"
#include "ui/U_Tavrin.h"

namespace qb::eep {

namespace {

using std::string;
using namespace qb::record0;

string Utf8(const QString& text) { return text.toStdString(); }

// The dialogs of an editor without a display: a message box is printed on the error output and
// answered with OK, the overwrite question is answered with OK, the open dialog chooses the
// file and the save dialog the output file. The About box is never shown.
class ToolPrompts : public IPrompts {
public:
    ToolPrompts(string& err, string fileShown) : err_(err), fileShown_(std::move(fileShown)) {}

    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    // Message boxes shown so far (questions not counted).
    int shown = 0;

    // A path of the editor's that messages name as the user named it: the file as the system
    // resolved it (or the copy that --dry-run works on) as FILE, the output file as OUT.
    void ShowPathAs(const QString& path, const QString& name) { shownAs_.push_back({path, name}); }

    bool Message(QWidget*, const MessageRequest& request) override {
        if (request.icon == MsgIcon::Question) return true;
        ++shown;
        QString text = request.text;
        for (const auto& [path, name] : shownAs_) {
            text.replace(path, name);
            text.replace(QDir::toNativeSeparators(path), name);
        }
        err_ += string(kProgram) + ": " + fileShown_ + ": editor: " +
                (request.title.isEmpty() ? string() : Utf8(request.title) + ": ") + Utf8(text) + "\n";
        return true;
    }
    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return Take(openAnswer); }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest&) override { return Take(saveAnswer); }
    void ShowModal(QDialog*) override {}

private:
    static std::optional<QString> Take(std::optional<QString>& answer) {
        std::optional<QString> taken = std::move(answer);
        answer.reset();
        return taken;
    }

    string& err_;
    string fileShown_;
    std::vector<std::pair<QString, QString>> shownAs_;
};

// A freshly started editor and the user's hands on it.
class Session {
public:
    explicit Session(ToolPrompts& prompts) : prompts_(prompts), form_(prompts) {
        form_.SetQuitHandler([this] { ended_ = true; });
        form_.FormShow();
    }

    // "Datei öffnen" with the file chosen in the dialog; false when the editor refuses it.
    bool Open(const QString& path) {
        const int before = prompts_.shown;
        prompts_.openAnswer = path;
        Command([this] { form_.HEXDateiffnen1Click(); });
        return prompts_.shown == before && !ended_ && form_.CurrentFileName == path &&
               form_.HEXDateispeichern1->isEnabled();
    }

    // Makes one change as a user does; why it cannot be made, or nothing when it is made and
    // stored.
    std::optional<string> Apply(const Assignment& a) {
        const int before = prompts_.shown;
        std::optional<string> refused = Drive(a);
        if (refused) return refused;
        if (prompts_.shown != before) return string("the editor reports an error");
        return Stored(a);
    }

    // "Datei speichern", the overwrite question answered with OK; false when nothing was written.
    bool Save() {
        const int before = prompts_.shown;
        Command([this] { form_.HEXDateispeichern1Click(); });
        return Written(before);
    }
    // "Datei speichern unter ..." to the file, the overwrite question answered with OK.
    bool SaveAs(const QString& path) {
        const int before = prompts_.shown;
        prompts_.saveAnswer = path;
        Command([this] { form_.HEXDateispeichernunter1Click(); });
        return Written(before) && form_.CurrentFileName == path;
    }

    // The bytes that "Datei speichern" would write now.
    string BytesToSave() const { return JoinImageLines(form_.Image.ListBox2()); }

    // Whether the lines about to be saved hold the value; why not, when they do not.
    std::optional<string> Stored(const Assignment& a) const;
    // The setting's value in the lines about to be saved, as show lists it.
    string Shown(const Assignment& a) const {
        for (const Setting& s : Analyse(BytesToSave()).settings)
            if (s.name == a.setting->name) return s.Text();
        return {};
    }

private:
    void Command(const std::function<void()>& command) { form_.RunCommand(command); }
    bool Written(int before) const {
        return prompts_.shown == before && form_.Image.ListBox2().empty() && !form_.HEXDateispeichern1->isEnabled();
    }

    // --- the user's hands
    void Click(QAbstractButton* button) {
        Command([button] { button->click(); });
    }
    void Slide(QScrollBar* bar, int position) {
        Command([bar, position] { bar->setValue(position); });
    }
    static void Key(QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &release);
    }
    static void ClickInto(QWidget* target) {
        const QPointF at = QRectF(target->rect()).center();
        const QPointF global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
    // Qt's key code for a typed character: the code of its capital for Latin-1 characters.
    static int KeyOf(QChar ch) {
        const char16_t upper = ch.toUpper().unicode();
        return upper >= 0x20 && upper <= 0xFF ? int(upper) : int(Qt::Key_unknown);
    }

    // Brings a page to the front as a click on its tab does; false when its tab is hidden.
    bool ShowPage(QWidget* sheet) {
        if (!form_.IsTabShown(sheet)) return false;
        if (form_.PageControl1->currentWidget() != sheet) form_.PageControl1->setCurrentWidget(sheet);
        return true;
    }
    // Why the user cannot reach the control: its page's tab, or the control itself, is hidden,
    // or the control is disabled. Nothing when it can be used.
    std::optional<string> Reach(QWidget* sheet, QWidget* control, const string& whyHidden, const string& whyDisabled) {
        if (!ShowPage(sheet)) return whyHidden;
        if (!control->isVisibleTo(&form_)) return whyHidden;
        if (!control->isEnabled()) return whyDisabled;
        return std::nullopt;
    }
    string PageHidden(int page, FieldId by) const {
        return "the page \"" + string(kPageTitles[static_cast<std::size_t>(page)]) + "\" is hidden while " +
               FieldName(by) + " is " + string(kOffCaption);
    }

    std::optional<string> Drive(const Assignment& a);
    std::optional<string> DriveSlot(const Assignment& a);
    std::optional<string> DriveGreeting(const Assignment& a);

    ToolPrompts& prompts_;
    TF_Tavrin form_;
    bool ended_ = false;
};

std::optional<string> Session::Drive(const Assignment& a) {
    TPage1General& p1 = *form_.Page1;
    TPage4Warning& p4 = *form_.Page4;
    const bool on = a.value == ToQ(kOnCaption);
    const string disabled = "its control is disabled";
    switch (a.setting->kind) {
        case SettingKind::Switch: {
            QRadioButton* onButton = nullptr;
            QRadioButton* offButton = nullptr;
            switch (static_cast<FieldId>(a.setting->index)) {
                case kCanDongle: onButton = p1.RadioButton1, offButton = p1.RadioButton2; break;
                case kSteeringWheel: onButton = p1.RadioButton9, offButton = p1.RadioButton10; break;
                case kGreeting: onButton = p1.RadioButton52, offButton = p1.RadioButton53; break;
                case kWarning: onButton = p1.RadioButton54, offButton = p1.RadioButton55; break;
                case kRoundWater: onButton = p1.RadioButton13, offButton = p1.RadioButton14; break;
                case kRoundOil: onButton = p1.RadioButton11, offButton = p1.RadioButton12; break;
                case kRoundBoost: onButton = p1.RadioButton5, offButton = p1.RadioButton6; break;
                case kRoundChargeAir: onButton = p1.RadioButton27, offButton = p1.RadioButton28; break;
                case kRoundExhaust: onButton = p1.RadioButton29, offButton = p1.RadioButton30; break;
                default: return string("no control");
            }
            QRadioButton* button = on ? onButton : offButton;
            if (auto why = Reach(form_.TabSheet1, button, "its control is hidden", disabled)) return why;
            Click(button);
            return std::nullopt;
        }
        case SettingKind::Level: {
            const auto field = static_cast<FieldId>(a.setting->index);
            QScrollBar* bar = field == kSteeringLevel ? p1.ScrollBar1 : p1.ScrollBar2;
            const string switchName = FieldName(static_cast<FieldId>(field - 1));
            if (auto why = Reach(form_.TabSheet1, bar,
                                 "the level's scroll bar is hidden while " + switchName + " is " + string(kOffCaption),
                                 disabled))
                return why;
            if (a.number < bar->minimum() || a.number > bar->maximum())
                return "outside " + std::to_string(bar->minimum()) + " to " + std::to_string(bar->maximum());
            Slide(bar, a.number);
            return std::nullopt;
        }
        case SettingKind::Start: {
            QRadioButton* button = p1.RadioButton8;
            if (a.value == ToQ(StartCaption(StartMode::Mod1))) button = p1.RadioButton3;
            if (a.value == ToQ(StartCaption(StartMode::Mod2))) button = p1.RadioButton7;
            if (auto why = Reach(form_.TabSheet1, button, "its control is hidden", disabled)) return why;
            Click(button);
            return std::nullopt;
        }
        case SettingKind::Slot: return DriveSlot(a);
        case SettingKind::GreetingLine: return DriveGreeting(a);
        case SettingKind::CanRow: {
            const TPage3Can::CanRowControls& row = form_.Page3->Rows.at(static_cast<std::size_t>(a.setting->index));
            QRadioButton* button = on ? row.on : row.off;
            if (auto why = Reach(form_.TabSheet3, button, PageHidden(2, kCanDongle), disabled)) return why;
            Click(button);
            return std::nullopt;
        }
        case SettingKind::WarningSwitch: {
            QRadioButton* button = on ? p4.RadioButton56 : p4.RadioButton57;
            if (auto why = Reach(form_.TabSheet4, button, PageHidden(3, kWarning), disabled)) return why;
            Click(button);
            return std::nullopt;
        }
        case SettingKind::Temperature: {
            QScrollBar* bar = p4.ScrollBar3;
            if (auto why = Reach(form_.TabSheet4, bar, PageHidden(3, kWarning),
                                 "its scroll bar is disabled while " + string(warning::kWarningTitle) + " is " +
                                     string(kOffCaption)))
                return why;
            if (a.number < bar->minimum() || a.number > bar->maximum())
                return "outside " + std::to_string(bar->minimum()) + " to " + std::to_string(bar->maximum());
            Slide(bar, a.number);
            return std::nullopt;
        }
        case SettingKind::Fixed: break;
    }
    return string("the editor has no control for it");
}

// A slot is given a value as the user gives it: "+" opens the choice list over the slot, a click
// selects the value and Enter puts it into the slot; "-" clears a slot.
std::optional<string> Session::DriveSlot(const Assignment& a) {
    TPage1General& p1 = *form_.Page1;
    const auto index = static_cast<std::size_t>(a.setting->index - 1);
    QLineEdit* edit = p1.SlotEdit[index];
    QAbstractButton* plus = p1.PlusButton[index];
    QAbstractButton* minus = p1.MinusButton[index];
    const QString before = edit->text();
    if (before == a.value) return std::nullopt;
    const string locked = a.setting->name + " cannot be changed while " + FieldName(kStartBehaviour) + " is " +
                          string(StartCaption(StartMode::Mod2));
    const string disabled = p1.RadioButton7->isChecked() ? locked : string("its buttons are disabled");

    const QString deaktiviert = ToQ(kDeaktiviert);
    if (a.value == deaktiviert && !before.isEmpty() && !Reach(form_.TabSheet1, minus, "its \"-\" is hidden", disabled)) {
        Click(minus);
        return std::nullopt;
    }
    if (auto why = Reach(form_.TabSheet1, plus, "its \"+\" is hidden", disabled)) return why;
    Click(plus);
    QListWidget* list = form_.ListBox1;
    const QList<QListWidgetItem*> offered = list->findItems(a.value, Qt::MatchExactly);
    if (offered.isEmpty()) {
        Key(&form_, Qt::Key_Escape, QString(QChar(27)));  // closes the choice list
        for (std::size_t k = 0; k < p1.SlotEdit.size(); ++k)
            if (p1.SlotEdit[k]->text() == a.value)
                return Utf8(a.value) + " is shown by " + FieldName(SlotField(static_cast<int>(k) + 1)) +
                       ": give that slot another value first";
        return "the choice list does not offer " + Utf8(a.value);
    }
    Command([list, item = offered.constFirst()] { list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect); });
    Key(list, Qt::Key_Return, QString(QChar(13)));
    if (before.isEmpty() && a.value == deaktiviert) {
        // Picking "Deaktiviert" for a slot without a value does not store it; the next
        // encoding of the page does, and "+" is one.
        Click(plus);
        Key(&form_, Qt::Key_Escape, QString(QChar(27)));
    }
    return std::nullopt;
}

// A greeting line is typed as a user types it: a click into the line, Backspace until it is
// empty, then one key per character; the line's key filter sees every key.
std::optional<string> Session::DriveGreeting(const Assignment& a) {
    TPage2Greeting& p2 = *form_.Page2;
    QLineEdit* edit = a.setting->index == 0 ? p2.Edit29 : p2.Edit30;
    if (auto why = Reach(form_.TabSheet2, edit, PageHidden(1, kGreeting), "the line is disabled")) return why;
    for (const QChar ch : a.value)
        if (ch.unicode() < 32 || ch.unicode() == 127) return string("a control character cannot be typed");
    if (a.value.size() > edit->maxLength())
        return std::to_string(a.value.size()) + " characters: the line takes at most " +
               std::to_string(edit->maxLength());
    ClickInto(edit);
    for (qsizetype n = edit->text().size(); n > 0; --n) Key(edit, Qt::Key_Backspace, QString(QChar(8)));
    for (const QChar ch : a.value) {
        const int before = prompts_.shown;
        Key(edit, KeyOf(ch), QString(ch));
        if (prompts_.shown != before) return "the line's key filter refuses \"" + Utf8(QString(ch)) + "\"";
    }
    if (edit->text() != greeting::UpperText(a.value)) return string("the line does not take it");
    return std::nullopt;
}

// Whether the lines about to be saved hold the value, read back with `show`'s reader, which
// knows nothing of the main window.
std::optional<string> Session::Stored(const Assignment& a) const {
    const Image image = Analyse(BytesToSave());
    const string wanted = a.setting->kind == SettingKind::GreetingLine ? Utf8(greeting::UpperText(a.value)) : Utf8(a.value);
    for (const Setting& s : image.settings) {
        if (s.name != a.setting->name) continue;
        if (s.value == wanted && s.note.empty()) return std::nullopt;
        return "the editor shows it but cannot store it in the file (" + s.name + " stays " + s.Text() + ")";
    }
    return string("the editor cannot store it");
}

// Messages of Qt itself (a missing font, a platform note) are no business of the tool's user.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int RunSet(const SetRequest& request, string& out, string& err) {
    const string fileShown = Utf8(request.file);
    const string prefix = string(kProgram) + ": " + fileShown + ": ";
    const QtMessageHandler previousHandler = qInstallMessageHandler(QuietQt);
    struct RestoreHandler {
        QtMessageHandler handler;
        ~RestoreHandler() { qInstallMessageHandler(handler); }
    } restore{previousHandler};

    // The editor's widgets need the application object; without a display, on the offscreen
    // platform, whatever QT_QPA_PLATFORM says.
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance()) {
        static char name[] = "quillbrook-eep";
        static char platformOption[] = "-platform";
        static char platform[] = "offscreen";
        static char* argv[] = {name, platformOption, platform, nullptr};
        static int argc = 3;
        app = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        err += string(kProgram) + ": set needs a widget application\n";
        return 2;
    }

    // FILE and OUT are the files the system opens for the names, wherever a name leads.
    const QString file = SystemName(request.file);
    const QString output = request.output.isEmpty() ? QString() : SystemName(request.output);
    // What the file holds now: what --dry-run compares with, and what an in-place Save that
    // would write the same bytes leaves alone. A file that cannot be read is told as show,
    // check and diff tell it, before the editor starts.
    const ImageBytes original = ReadImageBytes(file);
    if (!original.ok) {
        err += CannotOpen(fileShown, original.error);
        return 2;
    }
    // What the run would meet when it writes: checked before anything is done, so that a dry
    // run meets it too, in the same words.
    auto cannotWrite = [&](const QString& path, const QString& shown) -> std::optional<string> {
        const QString why = WriteProblem(path);
        if (why.isEmpty()) return std::nullopt;
        return prefix + "cannot write " + Utf8(shown) + ": " + Utf8(why) + "; nothing written\n";
    };
    if (!output.isEmpty()) {
        // FILE stays as it is with -o: an OUT that is FILE (by a link or a hard link) is refused.
        if (SameFile(file, output)) {
            err += prefix + "-o " + Utf8(request.output) + " names FILE itself, which stays as it is with -o; " +
                   "nothing written\n";
            return 2;
        }
        if (const auto problem = cannotWrite(output, request.output)) {
            err += *problem;
            return 2;
        }
    }

    // --dry-run works on a copy of the file in a scratch folder, and only there: the editor
    // never learns FILE's or OUT's name, so nothing it does can reach them.
    // (The system's folder for temporary files only: Qt names none when TMPDIR leads nowhere,
    // and a scratch folder is then never made elsewhere.)
    const QString temporaryFiles = QDir::tempPath();
    QTemporaryDir scratch(temporaryFiles + QStringLiteral("/quillbrook-eep-XXXXXX"));
    QString opened = file;
    QString target = output;
    if (request.dryRun) {
        opened = scratch.filePath(QFileInfo(file).fileName());
        QFile copy(opened);
        if (temporaryFiles.isEmpty() || !QFileInfo(temporaryFiles).isDir() || !scratch.isValid() || !copy.open(QIODevice::WriteOnly) ||
            copy.write(original.bytes.data(), static_cast<qint64>(original.bytes.size())) !=
                static_cast<qint64>(original.bytes.size()) ||
            !copy.flush()) {
            err += prefix + "cannot make a scratch copy for --dry-run; nothing written\n";
            return 2;
        }
        copy.close();
        if (!output.isEmpty()) target = scratch.filePath(QStringLiteral("out-") + QFileInfo(output).fileName());
    }

    ToolPrompts prompts(err, fileShown);
    prompts.ShowPathAs(opened, request.file);
    if (!target.isEmpty()) prompts.ShowPathAs(target, request.output);
    Session editor(prompts);
    if (!editor.Open(opened)) {
        err += prefix + "the editor refuses the file; nothing written\n";
        return 2;
    }
    const std::vector<Assignment>& asked = request.assignments;
    for (std::size_t j = 0; j < asked.size(); ++j) {
        if (const auto refused = editor.Apply(asked[j])) {
            err += prefix + Utf8(asked[j].argument) + ": " + *refused + "; nothing written\n";
            return 1;
        }
        // Success means that the file holds everything asked: a change of another setting that
        // undoes an earlier one (Mod 2 fills slots 1 and 2) is a contradiction. A setting given
        // again is the user's own later word (a switch turned on to reach a row and off again).
        for (std::size_t i = 0; i < j; ++i) {
            const bool givenAgain = std::any_of(asked.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                asked.end(),
                                                [&](const Assignment& later) { return later.setting == asked[i].setting; });
            if (givenAgain || !editor.Stored(asked[i])) continue;
            err += prefix + Utf8(asked[i].argument) + ": undone by " + Utf8(asked[j].argument) + " (" +
                   asked[i].setting->name + " is then " + editor.Shown(asked[i]) + "); nothing written\n";
            return 1;
        }
    }

    const string result = editor.BytesToSave();
    if (target.isEmpty()) {
        // The same bytes need no write: the file stays as it is, with its time stamp.
        if (result == original.bytes) return 0;
        if (const auto problem = cannotWrite(file, request.file)) {
            err += *problem;
            return 2;
        }
        if (!editor.Save()) {
            err += prefix + "the editor cannot write it; it is left as it was\n";
            return 2;
        }
        target = opened;
    } else if (!editor.SaveAs(target)) {
        err += prefix + "the editor cannot write " + Utf8(request.output) + "; nothing written\n";
        return 2;
    }
    if (request.dryRun) {
        const ImageBytes written = ReadImageBytes(target);
        if (!written.ok) {
            err += prefix + "cannot read back the scratch copy: " + written.error + "\n";
            return 2;
        }
        std::vector<string> askedNames;
        for (const Assignment& a : asked) askedNames.push_back(a.setting->name);
        out += ChangesText(original.bytes, written.bytes, fileShown, askedNames);
    }
    return 0;
}

}  // namespace qb::eep
