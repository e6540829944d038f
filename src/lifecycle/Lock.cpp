// Locking and unlocking the editor: the settings stay read-only until an image file is open.
#include <QAction>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <algorithm>
#include <stdexcept>

#include "image/FileName.h"
#include "lifecycle/UndoHistory.h"
#include "ui/AutoSize.h"
#include "ui/Page1General.h"
#include "ui/Page4Warning.h"
#include "ui/U_Tavrin.h"

void TF_Tavrin::CollectLockedControls() {
    const TPage1General& p1 = *Page1;
    lockedControls_ = {
        // Page 1, radio buttons
        p1.RadioButton1, p1.RadioButton2, p1.RadioButton52, p1.RadioButton53, p1.RadioButton54, p1.RadioButton55,
        p1.RadioButton9, p1.RadioButton10, p1.RadioButton8, p1.RadioButton3, p1.RadioButton7, p1.RadioButton13,
        p1.RadioButton14, p1.RadioButton11, p1.RadioButton12, p1.RadioButton5, p1.RadioButton6, p1.RadioButton27,
        p1.RadioButton28, p1.RadioButton29, p1.RadioButton30,
        // Page 4, the first warning row
        Page4->RadioButton56, Page4->RadioButton57};
    // Page 1, display slots 1 to 7: text, "+" and "-"
    for (std::size_t i = 0; i < p1.SlotEdit.size(); ++i) {
        lockedControls_.push_back(p1.SlotEdit[i]);
        lockedControls_.push_back(p1.PlusButton[i]);
        lockedControls_.push_back(p1.MinusButton[i]);
    }
    // A control that a page did not build would stay editable without a file: never start so.
    if (std::find(lockedControls_.begin(), lockedControls_.end(), nullptr) != lockedControls_.end())
        throw std::logic_error("a control that locking disables was not built");
}

void TF_Tavrin::SetLockedControlsEnabled(bool enabled) {
    for (QWidget* w : lockedControls_) w->setEnabled(enabled);
    HEXDateispeichern1->setEnabled(enabled);
    HEXDateispeichernunter1->setEnabled(enabled);
}

void TF_Tavrin::Sperren() {
    // What was changed is saved now (or the window starts): nothing to take back any more.
    if (history_) history_->End();
    SetLockedControlsEnabled(false);
    Page1->ScrollBar1->hide();
    Page1->ScrollBar2->hide();
    const int before = PageControl1->currentIndex();
    for (QWidget* sheet : {TabSheet2, TabSheet3, TabSheet4}) SetTabShown(sheet, false);
    if (before != 0 || PageControl1->currentIndex() != 0) PageControl1->setCurrentIndex(0);
}

void TF_Tavrin::Entsperren() {
    SetLockedControlsEnabled(true);
    // With the HEX-code display off, the status bars of pages 1 to 3 name the file (a long path
    // shortened in the middle, whole in the tool tip).
    if (AnzeigeLabel[0]->isHidden()) {
        for (QLabel* label : {Label2, Label8, Label6}) {
            qb::SetElidedText(label, QString::fromStdString(qb::ShownFileName(CurrentFileName)));
            label->show();
        }
    }
}
