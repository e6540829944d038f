#pragma once
// Every modal interaction of the program (message boxes, file dialogs, modal windows) goes
// through this interface: the program uses Qt's dialogs, tests script the answers.
#include <QString>
#include <optional>

class QDialog;
class QWidget;

enum class MsgIcon { None, Warning, Question, Stop };
enum class MsgButtons { Ok, OkCancel };

struct MessageRequest {
    QString title;  // empty: no title
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool ownedByMainWindow = true;  // false: a box without owner window
    // The system's words beneath an error ("No space left on device"), for those who report it
    // in their own words; the box shows the text alone.
    QString cause;
};

// A plain notice: title, text and an OK button, no icon, no owner window.
inline MessageRequest Notice(const QString& title, const QString& text) {
    return MessageRequest{title, text, MsgIcon::None, MsgButtons::Ok, false, {}};
}

struct FileDialogRequest {
    QString initialFolder;
    QString fileName;
    QString filterDescription;
    QString filterPattern;
    QString defaultSuffix;
};

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // Shows a modal message box; true when the user answered OK.
    virtual bool Message(QWidget* owner, const MessageRequest& request) = 0;
    // The full path chosen in the open dialog, or nothing when the user cancelled.
    virtual std::optional<QString> OpenFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    // The full path chosen in the save dialog, or nothing when the user cancelled.
    virtual std::optional<QString> SaveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    // Shows a window modally and returns when it has closed.
    virtual void ShowModal(QDialog* dialog) = 0;
};

// The real dialogs.
class QtPrompts : public IPrompts {
public:
    bool Message(QWidget* owner, const MessageRequest& request) override;
    std::optional<QString> OpenFileName(QWidget* owner, const FileDialogRequest& request) override;
    std::optional<QString> SaveFileName(QWidget* owner, const FileDialogRequest& request) override;
    void ShowModal(QDialog* dialog) override;
};
