// Locking and unlocking the editor: the settings stay read-only until an image file is open.
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <array>

#include "ui/AutoSize.h"
#include "ui/U_Tavrin.h"

namespace {

// The editing controls that locking disables and unlocking enables again.
constexpr std::array<const char*, 41> kLockedControls{
    // Page 1, radio buttons
    "RadioButton1", "RadioButton2", "RadioButton52", "RadioButton53", "RadioButton54", "RadioButton55",
    "RadioButton9", "RadioButton10", "RadioButton8", "RadioButton3", "RadioButton7", "RadioButton13",
    "RadioButton14", "RadioButton11", "RadioButton12", "RadioButton5", "RadioButton6", "RadioButton27",
    "RadioButton28", "RadioButton29", "RadioButton30",
    // Page 1, display slots 1 to 7: text, "+" and "-"
    "Edit1", "SpeedButton3", "SpeedButton10", "Edit2", "SpeedButton4", "SpeedButton11", "Edit3", "SpeedButton5",
    "SpeedButton12", "Edit4", "SpeedButton6", "SpeedButton13", "Edit5", "SpeedButton7", "SpeedButton14", "Edit6",
    "SpeedButton8", "SpeedButton15", "Edit7", "SpeedButton1",
};
constexpr std::array<const char*, 3> kLockedControlsTail{"SpeedButton2",
                                                         // Page 4, the first warning row
                                                         "RadioButton56", "RadioButton57"};

}  // namespace

void TF_Tavrin::SetLockedControlsEnabled(bool enabled) {
    // The controls live as long as the form: they are looked up once, in one walk over the
    // form's widgets, and kept in the order of the table.
    if (lockedControls_.empty()) {
        QHash<QString, QWidget*> byName;
        for (QWidget* w : findChildren<QWidget*>())
            if (!byName.contains(w->objectName())) byName.insert(w->objectName(), w);
        auto add = [&](const char* name) {
            if (QWidget* w = byName.value(QString::fromLatin1(name))) lockedControls_.push_back(w);
        };
        for (const char* name : kLockedControls) add(name);
        for (const char* name : kLockedControlsTail) add(name);
    }
    for (QWidget* w : lockedControls_) w->setEnabled(enabled);
    HEXDateispeichern1->setEnabled(enabled);
    HEXDateispeichernunter1->setEnabled(enabled);
}

void TF_Tavrin::Sperren() {
    SetLockedControlsEnabled(false);
    for (const char* name : {"ScrollBar1", "ScrollBar2"})
        if (auto* bar = findChild<QScrollBar*>(QString::fromLatin1(name))) bar->hide();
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
            qb::SetElidedText(label, CurrentFileName);
            label->show();
        }
    }
}
