#include "ui/Prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Stop: return QMessageBox::Critical;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner);
#ifndef Q_OS_WIN
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
#endif  // Windows: the system's own Open and Save As dialogs
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // the program asks itself
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);  // names that need not exist: the commands test that
    dialog.setWindowTitle(QString());
    dialog.setNameFilter(request.filterDescription + " (" + request.filterPattern + ")");
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (QDir(request.initialFolder).exists()) dialog.setDirectory(request.initialFolder);
    // A wildcard name only says "list every file that the filter lets through": it is not
    // preselected, so that the user's typing starts in an empty name field.
    if (!request.fileName.contains('*') && !request.fileName.contains('?')) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace

bool QtPrompts::Message(QWidget* owner, const MessageRequest& request) {
    QMessageBox box(ToQt(request.icon), request.title, request.text,
                    request.buttons == MsgButtons::OkCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                    request.ownedByMainWindow ? owner : nullptr);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(request.buttons == MsgButtons::OkCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> QtPrompts::OpenFileName(QWidget* owner, const FileDialogRequest& request) {
    return RunFileDialog(owner, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtPrompts::SaveFileName(QWidget* owner, const FileDialogRequest& request) {
    return RunFileDialog(owner, request, QFileDialog::AcceptSave);
}

void QtPrompts::ShowModal(QDialog* dialog) { dialog->exec(); }
