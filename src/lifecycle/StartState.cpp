#include "lifecycle/StartState.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <optional>

#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page4Warning.h"
#include "ui/U_Tavrin.h"

// One control as it was: what every widget has, and what its kind adds.
struct TStartState::Control {
    QPointer<QWidget> widget;
    bool hidden = false;
    bool disabled = false;
    QString toolTip;
    QRect geometry;  // where it stands (the choice list moves to the slot it serves)
    std::optional<bool> checked;  // buttons that can be checked
    int minimum = 0, maximum = 0, value = 0;  // sliders and scroll bars
    QString text;  // line edits and labels
    int maxLength = 0;
    QStringList items;  // list boxes
    int currentRow = -1;
};

TStartState::TStartState(TF_Tavrin& form) : form_(form) {
    for (QWidget* w : form.findChildren<QWidget*>()) {
        Control c;
        c.widget = w;
        c.hidden = w->isHidden();
        c.disabled = w->testAttribute(Qt::WA_Disabled);
        c.toolTip = w->toolTip();
        c.geometry = w->geometry();
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
            c.checked = button->isChecked();
        if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
            c.minimum = slider->minimum();
            c.maximum = slider->maximum();
            c.value = slider->value();
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            c.text = edit->text();
            c.maxLength = edit->maxLength();
        }
        if (auto* label = qobject_cast<QLabel*>(w)) c.text = label->text();
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i) c.items << list->item(i)->text();
            c.currentRow = list->currentRow();
        }
        controls_.push_back(std::move(c));
    }
    for (QAction* action : form.findChildren<QAction*>()) actions_.push_back({action, action->isEnabled()});
    for (QWidget* sheet : {form.TabSheet1, form.TabSheet2, form.TabSheet3, form.TabSheet4})
        tabsShown_.push_back(form.IsTabShown(sheet));
    currentPage_ = form.PageControl1->currentIndex();
    currentFileName_ = form.CurrentFileName;
    image_ = form.Image;
    activeSlot_ = form.AktiverPlatz;
    openDialog_ = form.OpenDialog1;
    saveDialog_ = form.SaveDialog1;
    fieldTexts_.assign(form.Page1->FieldTexts.begin(), form.Page1->FieldTexts.end());
    greetingHex_ = {form.Page2->Zeile1Hex, form.Page2->Zeile2Hex};
    warningHex_ = {form.Page4->WarnTempHex, form.Page4->WarnRohwertHex};
}

TStartState::~TStartState() = default;

void TStartState::Restore() {
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == &form_) focused->clearFocus();
    // The pages first: showing and hiding tabs goes through the window's own rule.
    const QWidget* sheets[] = {form_.TabSheet1, form_.TabSheet2, form_.TabSheet3, form_.TabSheet4};
    for (std::size_t k = 0; k < tabsShown_.size(); ++k)
        form_.SetTabShown(const_cast<QWidget*>(sheets[k]), tabsShown_[k]);
    {
        const QSignalBlocker quiet(form_.PageControl1);
        form_.PageControl1->setCurrentIndex(currentPage_);
    }
    // Every control with its signals blocked, so that no handler encodes a record; parents
    // before children (the order they were found in), so that an enabled parent does not
    // enable a child that was disabled.
    for (const Control& c : controls_) {
        QWidget* w = c.widget;
        if (!w) continue;
        const QSignalBlocker quiet(w);
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && c.checked && button->isChecked() != *c.checked) {
            // Outside its group for a moment: a checked radio button of a group cannot be unchecked.
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);
            button->setChecked(*c.checked);
            button->setAutoExclusive(exclusive);
        }
        if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
            slider->setRange(c.minimum, c.maximum);
            slider->setValue(c.value);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setMaxLength(c.maxLength);
            if (edit->text() != c.text) edit->setText(c.text);
        }
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text() != c.text) label->setText(c.text);
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
            if (items != c.items) {
                list->clear();
                list->addItems(c.items);
            }
            list->setCurrentRow(c.currentRow);
        }
        if (w->toolTip() != c.toolTip) w->setToolTip(c.toolTip);
        if (w->geometry() != c.geometry) w->setGeometry(c.geometry);
        if (w->testAttribute(Qt::WA_Disabled) != c.disabled) w->setEnabled(!c.disabled);
        if (w->isHidden() != c.hidden) w->setHidden(c.hidden);
    }
    for (const Action& a : actions_)
        if (a.action) a.action->setEnabled(a.enabled);
    form_.CurrentFileName = currentFileName_;
    form_.Image = image_;
    form_.AktiverPlatz = activeSlot_;
    form_.OpenDialog1 = openDialog_;
    form_.SaveDialog1 = saveDialog_;
    std::copy(fieldTexts_.begin(), fieldTexts_.end(), form_.Page1->FieldTexts.begin());
    form_.Page2->Zeile1Hex = greetingHex_[0];
    form_.Page2->Zeile2Hex = greetingHex_[1];
    form_.Page4->WarnTempHex = warningHex_[0];
    form_.Page4->WarnRohwertHex = warningHex_[1];
}
