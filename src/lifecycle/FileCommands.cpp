// Start-up and the commands of the "Datei" and "Info" menus.
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QScreen>
#include <QLabel>
#include <QListWidget>

#include "image/AppError.h"
#include "image/HexText.h"
#include "image/ImageFile.h"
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
    WorkFolder = QDir::toNativeSeparators(QDir::currentPath());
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
    CurrentFileName.clear();
    AuswahlPanel->hide();
    qb::choice::Rebuild(ListBox1);
    const std::optional<QString> chosen = prompts_.OpenFileName(this, OpenDialog1);
    if (!chosen) return;
    CurrentFileName = *chosen;
    if (!qb::ImageFileExists(CurrentFileName)) {
        prompts_.Message(this, Box(QStringLiteral("Datei nicht mehr vorhanden"), MsgIcon::Warning, MsgButtons::Ok));
        return;
    }
    Image.FillFromFile(qb::ReadImageLines(CurrentFileName));
    const qb::Lines& lines = Image.ListBox2();
    for (int k = 0; k < 4; ++k) {
        if (static_cast<std::size_t>(k) >= lines.size()) throw qb::ListIndexError(k);
        SetRecordLabel(k, lines[static_cast<std::size_t>(k)]);
    }
    Image.SetStoreFromList();
    Entsperren();
    Auswerten0();
    Auswerten1();
    Auswerten2();
    Auswerten3();
}

void TF_Tavrin::WriteListBox2To(const QString& fileName) {
    qb::WriteImageLines(fileName, Image.ListBox2());
    Image.ClearList();
    Sperren();
}

void TF_Tavrin::HEXDateispeichern1Click() {
    if (!qb::ImageFileExists(CurrentFileName)) return;
    // A rebuild that could not read the file leaves the list empty: writing it would empty
    // the file, so there is nothing to save.
    if (Image.ListBox2().empty()) return;
    if (!prompts_.Message(this, Box(kOverwriteQuestion, MsgIcon::Question, MsgButtons::OkCancel))) return;
    WriteListBox2To(CurrentFileName);
}

void TF_Tavrin::HEXDateispeichernunter1Click() {
    CurrentFileName.clear();
    OpenDialog1.fileName = QStringLiteral("*.*");
    // Each record line is the one its HEX-code label shows when that is a complete record line,
    // otherwise the record store's: a line that a rebuild refused is never written.
    std::array<std::string, 4> records;
    for (int k = 0; k < 4; ++k) {
        const std::string shown = RecordLabel(k);
        records[static_cast<std::size_t>(k)] = qb::IsCompleteRecordLine(shown) ? shown : Image.StoreLine(k);
    }
    Image.SetListForSaveAs(records);
    SaveDialog1.initialFolder = WorkFolder + FileFolderSuffix;
    SaveDialog1.fileName = OpenDialog1.fileName;
    const std::optional<QString> chosen = prompts_.SaveFileName(this, SaveDialog1);
    if (!chosen) return;
    if (QFileInfo::exists(*chosen) &&
        !prompts_.Message(this, Box(kOverwriteQuestion, MsgIcon::Question, MsgButtons::OkCancel)))
        return;
    CurrentFileName = *chosen;
    WriteListBox2To(CurrentFileName);
}

void TF_Tavrin::Progammschlieen1Click() {
    if (prompts_.Message(this, Box(QStringLiteral("Wollen Sie wirklich das Programm beenden ?"), MsgIcon::Question,
                                   MsgButtons::OkCancel)))
        CloseMainWindow();
}

void TF_Tavrin::Info1Click() {
    if (AboutBox) prompts_.ShowModal(AboutBox);
}
