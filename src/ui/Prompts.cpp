#include "ui/Prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QSplitter>
#include <QTreeView>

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

// Qt's own file dialog (there is none where the desktop's is used) lists the names alone, as the
// classic open dialog does; the sizes and dates of its detail view are written as the system's
// regional settings say. It shows what it lists whole: its side bar is as wide as its widest
// place, and the size, type and date columns of the detail view take the width of what they show
// each time a folder has been read.
void FitQtFileList(QFileDialog& dialog) {
    dialog.setViewMode(QFileDialog::List);
    auto* splitter = dialog.findChild<QSplitter*>();
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (splitter && sidebar && splitter->count() == 2) {
        const int needed = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + sidebar->spacing() + 4;
        const QList<int> sizes = splitter->sizes();
        if (sizes.value(0) < needed) splitter->setSizes({needed, qMax(0, sizes.value(0) + sizes.value(1) - needed)});
    }
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* details = dialog.findChild<QTreeView*>();
    if (!model || !details) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, details, [details] {
        for (int column = 1; column < details->header()->count(); ++column) details->resizeColumnToContents(column);
    });
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    // The desktop's own dialog where its platform theme offers one, Qt's own elsewhere; either
    // takes the filter, default extension, folder and name below.
    QFileDialog dialog(owner);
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
    FitQtFileList(dialog);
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
