// Start-up and the commands of the "Datei" and "Info" menus.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include "image/AppError.h"
#include "image/FileName.h"
#include "image/HexText.h"
#include "image/ImageFile.h"
#include "lifecycle/UndoHistory.h"
#include "records/ChoiceList.h"
#include "ui/Page1General.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

namespace {

const QString kOverwriteQuestion =
    QStringLiteral("Datei bereits vorhanden. Wenn Sie jetzt auf OK klicken wird die Datei überschrieben.");

MessageRequest Box(const QString& text, MsgIcon icon, MsgButtons buttons) {
    MessageRequest request;
    request.text = text;  // the file commands' boxes have no title
    request.icon = icon;
    request.buttons = buttons;
    return request;
}

}  // namespace

void TF_Tavrin::ShowFirstTime() {
    KeepUndoHistory();
    FormShow();
    // Centred on the screen.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void TF_Tavrin::FormShow() {
    if (formShown_) return;
    formShown_ = true;
    // With the system's separators, as every path the user sees (C:\Daten\File\ on Windows).
    WorkFolder = QDir::toNativeSeparators(qb::CurrentFolder());
    FileFolderSuffix = QDir::separator() + QStringLiteral("File") + QDir::separator();
    Sperren();
    // The marker file switches the HEX-code display on.
    if (QFileInfo::exists(WorkFolder + QDir::separator() + QStringLiteral("Dummy.txt"))) {
        for (QLabel* label : AnzeigeLabel) label->show();
        for (QLabel* label : {Label2, Label8, Label6, Label42}) label->show();
    }
    if (AboutBox) prompts_.ShowModal(AboutBox);
    Page1->GroupBox2->show();
    AuswahlPanel->move(147, AuswahlPanel->y());
}

void TF_Tavrin::HEXDateiffnen1Click() {
    OpenDialog1.initialFolder = WorkFolder + FileFolderSuffix;
    OpenDialog1.fileName = QStringLiteral("*.*");
    AuswahlPanel->hide();
    const std::optional<QString> chosen = prompts_.OpenFileName(this, OpenDialog1);
    // Cancelled: the file being edited stays current, with everything the window shows.
    if (!chosen) return;
    OpenImageFile(*chosen);
}

void TF_Tavrin::OpenImageFile(const QString& fileName) {
    AuswahlPanel->hide();
    if (!qb::ImageFileExists(fileName)) {
        prompts_.Message(this, Box(QStringLiteral("Datei nicht mehr vorhanden"), MsgIcon::Warning, MsgButtons::Ok));
        return;
    }
    // The whole file is read and its four record lines are there before anything of the editor
    // changes: a file that cannot be read or is too short leaves the file being edited current.
    qb::Lines lines = qb::ReadImageLines(fileName);
    if (lines.size() < 4) throw qb::ListIndexError(static_cast<long long>(lines.size()));
    CurrentFileName = fileName;
    qb::choice::Rebuild(ListBox1);
    Image.FillFromFile(std::move(lines));
    for (int k = 0; k < 4; ++k) SetRecordLabel(k, Image.ListBox2()[static_cast<std::size_t>(k)]);
    Image.SetStoreFromList();
    Entsperren();
    Auswerten0();
    Auswerten1();
    Auswerten2();
    Auswerten3();
    // The image as opened is where taking changes back ends.
    if (history_) history_->Start();
}

void TF_Tavrin::OpenFileArgument(const QString& name) {
    // A relative name means the folder the program was started in: the work folder. The name
    // means the file the system opens for it ("link/../x.eep" goes through the link first).
    const QString path = qb::ResolvedPath(name, WorkFolder);
    RunCommand([this, path] { OpenImageFile(path); });
}

std::optional<QString> TF_Tavrin::DroppableImageFile(const QMimeData* data) {
    // One local file, nothing else: not several, no folder, no remote address, no text.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return qb::ResolvedPath(path, QDir::currentPath());
}

bool TF_Tavrin::HandleDrag(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);
    // Text dragged onto a greeting line is the line's own business.
    if (!drag->mimeData() || !drag->mimeData()->hasUrls()) return false;
    const std::optional<QString> file = DroppableImageFile(drag->mimeData());
    // While a modal box is up the main window takes nothing.
    if (!file || QApplication::activeModalWidget()) {
        drag->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop) RunCommand([this, path = *file] { OpenImageFile(path); });
    return true;
}

void TF_Tavrin::WriteLinesAndLock(const QString& fileName, const qb::Lines& lines) {
    qb::WriteImageLines(fileName, lines);
    CurrentFileName = fileName;
    Image.ClearList();
    Sperren();
}

void TF_Tavrin::HEXDateispeichern1Click() {
    if (CurrentFileName.isEmpty()) return;
    // The file was deleted or moved away while it was edited: the editor still holds every
    // change (Save As writes it), but there is nothing to overwrite here.
    if (!qb::ImageFileExists(CurrentFileName)) {
        prompts_.Message(this, Box(QStringLiteral("Datei nicht mehr vorhanden"), MsgIcon::Warning, MsgButtons::Ok));
        return;
    }
    // After a save the list is empty until the next open; writing it would empty the file.
    if (Image.ListBox2().empty()) return;
    if (!prompts_.Message(this, Box(kOverwriteQuestion, MsgIcon::Question, MsgButtons::OkCancel))) return;
    WriteLinesAndLock(CurrentFileName, Image.ListBox2());
}

void TF_Tavrin::HEXDateispeichernunter1Click() {
    OpenDialog1.fileName = QStringLiteral("*.*");
    // The lines are built aside; the editor changes only once they are written. Each record line
    // is the one its HEX-code label shows when that is a complete record line, otherwise the
    // record store's: a line that a rebuild refused is never written.
    std::array<std::string, 4> records;
    for (int k = 0; k < 4; ++k) {
        const std::string shown = RecordLabel(k);
        records[static_cast<std::size_t>(k)] = qb::IsCompleteRecordLine(shown) ? shown : Image.StoreLine(k);
    }
    const qb::Lines lines = Image.LinesForSaveAs(records);
    SaveDialog1.initialFolder = WorkFolder + FileFolderSuffix;
    SaveDialog1.fileName = OpenDialog1.fileName;
    const std::optional<QString> chosen = prompts_.SaveFileName(this, SaveDialog1);
    if (!chosen) return;
    if (qb::PathExists(*chosen) &&
        !prompts_.Message(this, Box(kOverwriteQuestion, MsgIcon::Question, MsgButtons::OkCancel)))
        return;
    WriteLinesAndLock(*chosen, lines);
}

void TF_Tavrin::Progammschlieen1Click() {
    if (prompts_.Message(this, Box(QStringLiteral("Wollen Sie wirklich das Programm beenden ?"), MsgIcon::Question,
                                   MsgButtons::OkCancel)))
        CloseMainWindow();
}

void TF_Tavrin::Info1Click() {
    if (AboutBox) prompts_.ShowModal(AboutBox);
}
