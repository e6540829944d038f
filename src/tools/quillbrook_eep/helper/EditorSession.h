#pragma once
// The editor's own main window without a display, and the user's hands on it: what `set` and
// `apply` drive. A message box is printed, a file dialog answered with the file the command
// names; every change is made by a click, a key or text arriving at the control a user would use.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>

#include "image/FileName.h"
#include "image/ImageFile.h"
#include "lifecycle/StartState.h"
#include "records/Captions.h"
#include "records/Record0Layout.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Image.h"
#include "tools/quillbrook_eep/program/Assignments.h"
#include "ui/Prompts.h"
#include "ui/U_Tavrin.h"

namespace qb::eep {

using std::string;
using namespace qb::record0;

// For the tests of what another program does to a file that set or apply has read and is about
// to replace: where QUILLBROOK_EEP_STOP_BEFORE_COMMIT is set, the run stops itself (SIGSTOP)
// right before it puts its new files in place, until it is continued (SIGCONT). Nothing on
// Windows.
void StopBeforeCommitForTests();

// A text of the command line or the editor in UTF-8; where it holds bytes of a file name that
// are no UTF-8 (FileName.h), those as \xNN.
inline string Utf8(const QString& text) { return qb::ShownFileName(text); }

// The dialogs of an editor without a display: a message box is printed on the error output and
// answered with OK, the overwrite question is answered with OK, the open dialog chooses the
// file and the save dialog the output file. The About box is never shown.
class ToolPrompts : public IPrompts {
public:
    ToolPrompts(string& err, string fileShown) : err_(&err), fileShown_(std::move(fileShown)) {}

    // Where the messages are printed from now on (apply keeps each file's error output apart).
    void WriteTo(string& err) { err_ = &err; }

    // The file that messages are about from now on, as the user named it; the paths shown as
    // names are forgotten.
    void ForFile(string fileShown) {
        fileShown_ = std::move(fileShown);
        shownAs_.clear();
    }

    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    // Message boxes shown so far (questions not counted).
    int shown = 0;
    // The system's words beneath the last error the editor showed ("No space left on device").
    string cause;

    // A path of the editor's that messages name as the user named it: the file as the system
    // resolved it (or the copy that --dry-run works on) as FILE, the output file as OUT.
    void ShowPathAs(const QString& path, const QString& name) {
        shownAs_.push_back({path, QString::fromStdString(ShownName(name))});
    }

    bool Message(QWidget*, const MessageRequest& request) override {
        if (request.icon == MsgIcon::Question) return true;
        ++shown;
        if (!request.cause.isEmpty()) cause = Utf8(request.cause);
        QString text = request.text;
        for (const auto& [path, name] : shownAs_) {
            text.replace(path, name);
            text.replace(QDir::toNativeSeparators(path), name);
            // The editor's own messages show a name as the program shows it.
            text.replace(QString::fromStdString(qb::ShownFileName(path)), name);
        }
        *err_ += string(kProgram) + ": " + fileShown_ + ": editor: " +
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

    string* err_;
    string fileShown_;
    std::vector<std::pair<QString, QString>> shownAs_;
};

// While it lives, the widgets' text is laid out without shaping: the application's font
// prefers none, and the fonts of the editor's widgets, which name only a family, a size or a
// weight, inherit that. The window that the tool drives is never shown, so how its captions and
// line texts would look cannot matter, and shaping is most of the text layout that every caption
// and every QLineEdit::setText does. Bytes never depend on it: the editor encodes the controls'
// values, not their geometry.
class UnshapedText {
public:
    UnshapedText() : before_(QApplication::font()) {
        QFont font = before_;
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
        QApplication::setFont(font);
    }
    ~UnshapedText() { QApplication::setFont(before_); }
    UnshapedText(const UnshapedText&) = delete;
    UnshapedText& operator=(const UnshapedText&) = delete;

private:
    QFont before_;
};

// A freshly started editor and the user's hands on it.
class Session {
public:
    explicit Session(ToolPrompts& prompts);
    ~Session();

    // The window as a freshly started editor shows it, before any file was opened.
    void Reset();
    // Whether the program has ended (the editor ends it on an image of another device); the
    // window then takes no more files.
    bool Ended() const { return ended_; }

    // "Datei öffnen" with the file chosen in the dialog; false when the editor refuses it.
    bool Open(const QString& path) {
        analysed_.reset();
        const int before = prompts_.shown;
        prompts_.openAnswer = path;
        Command([this] { form_.HEXDateiffnen1Click(); });
        return prompts_.shown == before && !ended_ && form_.CurrentFileName == path &&
               form_.HEXDateispeichern1->isEnabled();
    }

    // Makes one change as a user does; why it cannot be made, or nothing when it is made and
    // stored.
    std::optional<string> Apply(const Assignment& a) {
        if (auto refused = Change(a)) return refused;
        return Stored(a);
    }
    // The same without reading the lines back, for a caller that reads them back itself.
    std::optional<string> Change(const Assignment& a) {
        analysed_.reset();
        const int before = prompts_.shown;
        std::optional<string> refused = Drive(a);
        if (refused) return refused;
        if (prompts_.shown != before) return string("the editor reports an error");
        return std::nullopt;
    }

    // The editor's error box for an error of a command made outside it (a save made for it).
    void ShowError(const std::exception_ptr& error) {
        Command([&] { std::rethrow_exception(error); });
    }
    // "Datei speichern unter ..." to the file, the overwrite question answered with OK.
    bool SaveAs(const QString& path) {
        analysed_.reset();
        const int before = prompts_.shown;
        prompts_.saveAnswer = path;
        Command([this] { form_.HEXDateispeichernunter1Click(); });
        return Written(before) && form_.CurrentFileName == path;
    }

    // The lines about to be saved as show's reader tells them; read once after each change.
    const Image& Analysed() const {
        if (!analysed_) analysed_ = Analyse(BytesToSave());
        return *analysed_;
    }

    // The bytes that "Datei speichern" would write now.
    string BytesToSave() const { return JoinImageLines(form_.Image.ListBox2()); }

    // Whether the lines about to be saved hold the value; why not, when they do not.
    std::optional<string> Stored(const Assignment& a) const;
    // The entries of the display slots' choice list, from the top: what "+" of a slot offers.
    QStringList Offered() const;
    // The setting's value in the lines about to be saved, as show lists it.
    string Shown(const Assignment& a) const {
        const Setting* s = Analysed().Find(a.setting->name);
        return s ? s->Text() : string();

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

    // Why the user cannot reach the control: its page's tab, or the control itself, is hidden,
    // or the control is disabled. Nothing when it can be used. The page is not brought to the
    // front: in a window that is never shown that would only switch the tab bar and the pages
    // (a relayout of the tab bar, every page hidden or shown), and the editor does nothing on
    // a page switch, so a control is reachable when its page has a tab and the control is
    // visible on its page.
    std::optional<string> Reach(QWidget* sheet, QWidget* control, const string& whyHidden, const string& whyDisabled) {
        if (!form_.IsTabShown(sheet)) return whyHidden;
        if (!control->isVisibleTo(sheet)) return whyHidden;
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
    UnshapedText unshaped_;  // before the form, whose widgets take the font as they are built
    TF_Tavrin form_;
    std::unique_ptr<TStartState> start_;
    bool ended_ = false;
    mutable std::optional<Image> analysed_;
};

// The application object that the editor's widgets need, on the offscreen platform whatever
// QT_QPA_PLATFORM says; nothing when one exists already. Qt's own messages (a missing font, a
// platform note) are kept from the tool's user while the returned guard lives.
struct EditorApplication {
    std::unique_ptr<QApplication> app;
    QtMessageHandler previousHandler = nullptr;
    bool ok = true;  // false when the application object there is no widget application
    EditorApplication();
    ~EditorApplication();
    EditorApplication(const EditorApplication&) = delete;
    EditorApplication& operator=(const EditorApplication&) = delete;
};

}  // namespace qb::eep
