#pragma once
// The editor's settings model (records/SettingsModel.h) and the user's hands on it: what `set`
// and `apply` drive. The model does what the editor's main window does for every click, key and
// text arriving at a control, byte for byte; a message box is printed, the overwrite question
// answered with OK. The image file is read once, when the command reads it; the model's open
// and rebuilds take those bytes, and the command checks before it replaces the file that the
// file still holds them.
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/FileName.h"
#include "image/ImageFile.h"
#include "image/RecordImage.h"
#include "records/Record0Layout.h"
#include "records/SettingsModel.h"
#include "tools/quillbrook_eep/program/Assignments.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Image.h"

namespace qb::eep {

using std::string;

// For the tests of what another program does to a file that set or apply has read and is about
// to replace: where QUILLBROOK_EEP_STOP_BEFORE_COMMIT is set, the run stops itself (SIGSTOP)
// right before it puts its new files in place, until it is continued (SIGCONT); where
// QUILLBROOK_EEP_STOP_BEFORE_RENAME is set, it stops in the commit, once for each file, between
// the check that the file is still the one read and the rename. Nothing on Windows.
void StopBeforeCommitForTests();

// A text of the command line or the editor in UTF-8; where it holds bytes of a file name that
// are no UTF-8 (FileName.h), those as \xNN.
inline string Utf8(const QString& text) { return qb::ShownFileName(text); }

// Prints the editor's message boxes on the error output, each naming the file it is about.
class MessagePrinter {
public:
    MessagePrinter(string& err, string fileShown) : err_(&err), fileShown_(std::move(fileShown)) {}

    // Where the messages are printed from now on (apply keeps each file's error output apart).
    void WriteTo(string& err) { err_ = &err; }

    // The file that messages are about from now on, as the user named it; the paths shown as
    // names are forgotten.
    void ForFile(string fileShown) {
        fileShown_ = std::move(fileShown);
        shownAs_.clear();
    }

    // A path of the editor's that messages name as the user named it: the file as the system
    // resolved it (or the copy that --dry-run works on) as FILE, the output file as OUT.
    void ShowPathAs(const QString& path, const QString& name);

    // Prints a message box (a question is answered, not printed).
    void Print(const ModelMessage& message);

    // Message boxes printed so far.
    int shown = 0;
    // The system's words beneath the last error the editor showed ("No space left on device").
    string cause;

private:
    string* err_;
    string fileShown_;
    std::vector<std::pair<QString, QString>> shownAs_;
};

// The image file as the command read it: the model's open and rebuilds read these lines.
class ReadOnce : public IImageFileReader {
public:
    void Hold(const QString& path, Lines lines) {
        path_ = path;
        lines_ = std::move(lines);
    }
    bool Exists(const QString& path) const override { return !path_.isEmpty() && path == path_; }
    Lines Read(const QString&) const override { return lines_; }
    void ReadInto(const QString&, Lines& lines) const override {
        // Into the list's own strings, each only where it differs (most are the same each time).
        lines.resize(lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines[i] != lines_[i]) lines[i] = lines_[i];
    }

private:
    QString path_;
    Lines lines_;
};

// A freshly started editor and the user's hands on it.
class Session {
public:
    explicit Session(MessagePrinter& messages);

    // The editor as it starts, before any file was opened.
    void Reset();
    // Whether the program has ended (the editor ends it on an image of another device); the
    // editor then takes no more files.
    bool Ended() const { return model_.Closing; }

    // "Datei öffnen" with the file chosen in the dialog, which holds the bytes; false when the
    // editor refuses it.
    bool Open(const QString& path, const string& bytes);

    // Makes one change as a user does; why it cannot be made, or nothing when it is made and
    // stored.
    std::optional<string> Apply(const Assignment& a) {
        if (auto refused = Change(a)) return refused;
        return Stored(a);
    }
    // The same without reading the lines back, for a caller that reads them back itself.
    std::optional<string> Change(const Assignment& a);

    // The editor's error box for an error of a command made outside it (a save made for it).
    void ShowError(const std::exception_ptr& error);
    // "Datei speichern unter ..." to the file, the overwrite question answered with OK.
    bool SaveAs(const QString& path);

    // The lines about to be saved as show's reader tells them; read once after each change.
    const Image& Analysed() const { return *AnalysedKept(); }
    // The same, to keep as it is while the editor goes on changing.
    std::shared_ptr<const Image> AnalysedKept() const {
        if (!analysed_) analysed_ = std::make_shared<const Image>(Analyse(BytesToSave()));
        return analysed_;
    }
    // The bytes that "Datei speichern" would write now.
    string BytesToSave() const { return JoinImageLines(model_.Image.ListBox2()); }
    // Whether the lines about to be saved hold the value; why not, when they do not.
    std::optional<string> Stored(const Assignment& a) const;
    // The entries of the display slots' choice list, from the top: what "+" of a slot offers.
    QStringList Offered() const { return model_.ListBox1.entries; }
    // The setting's value in the lines about to be saved, as show lists it.
    string Shown(const Assignment& a) const {
        const Setting* s = Analysed().Find(a.setting->name);
        return s ? s->Text() : string();
    }

private:
    // Prints what the editor showed since the last call.
    void PrintMessages();
    bool Written(int before) const {
        return messages_.shown == before && model_.Image.ListBox2().empty() && !model_.SaveEnabled;
    }
    // Why the user cannot reach a control: its page's tab, or the control itself, is hidden,
    // or the control is disabled. Nothing when it can be used.
    std::optional<string> Reach(int page, bool visible, bool enabled, const string& whyHidden,
                                const string& whyDisabled) const {
        if (!model_.TabShown[static_cast<std::size_t>(page)] || !visible) return whyHidden;
        if (!enabled) return whyDisabled;
        return std::nullopt;
    }
    std::optional<string> Click(RadioState& radio, int page, const string& whyHidden);
    std::optional<string> DriveSlot(const Assignment& a);
    std::optional<string> DriveGreeting(const Assignment& a);

    MessagePrinter& messages_;
    ReadOnce file_;
    TSettingsModel model_;
    std::size_t printed_ = 0;
    mutable std::shared_ptr<const Image> analysed_;
};

}  // namespace qb::eep
