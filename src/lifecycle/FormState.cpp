#include "lifecycle/FormState.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <optional>

#include "ui/AutoSize.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page4Warning.h"
#include "ui/U_Tavrin.h"

// One control as it was: what every widget has, and what its kind adds.
struct TFormState::Control {
    QPointer<QWidget> widget;
    bool own = false;   // one of the program's controls, not a part that Qt builds and lays out
    bool page = false;  // one of the four pages, whose visibility the tab control decides
    bool hidden = false;
    bool disabled = false;
    QString toolTip;
    QRect geometry;  // where it stands (the choice list moves to the slot it serves)
    std::optional<bool> checked;  // buttons that can be checked
    int minimum = 0, maximum = 0, value = 0;  // sliders and scroll bars
    QString text;  // line edits and labels
    int maxLength = 0;
    QStringList items;  // list boxes: the entries from the top, the entry in focus, the selection
    int currentRow = -1;
    QList<int> selectedRows;

    // The same settings: everything but the place (which layouts decide, some only when the
    // control is first shown), the choice list's selection and its entry in focus.
    bool SameSettings(const Control& o) const {
        return (page || hidden == o.hidden) && disabled == o.disabled && toolTip == o.toolTip &&
               checked == o.checked && minimum == o.minimum && maximum == o.maximum && value == o.value &&
               text == o.text && maxLength == o.maxLength && items == o.items;
    }
};

TFormState::TFormState(TF_Tavrin& form) : form_(form) {
    const QWidget* pages[] = {form.TabSheet1, form.TabSheet2, form.TabSheet3, form.TabSheet4};
    const QList<QWidget*> widgets = form.findChildren<QWidget*>();
    controls_.reserve(static_cast<std::size_t>(widgets.size()));
    for (QWidget* w : widgets) {
        Control c;
        c.widget = w;
        // Qt names its own parts "qt_..." (and its tool tip "qtooltip_label"); a window of its own
        // (a menu, a tool tip) opens and closes without changing the window's state.
        c.own = !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt")) && !w->isWindow();
        c.page = std::find(std::begin(pages), std::end(pages), w) != std::end(pages);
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
            for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) c.selectedRows << index.row();
            std::sort(c.selectedRows.begin(), c.selectedRows.end());
        }
        controls_.push_back(std::move(c));
    }
    for (QAction* action : form.findChildren<QAction*>()) actions_.push_back({action, action->isEnabled()});
    for (const QWidget* sheet : pages) tabsShown_.push_back(form.IsTabShown(const_cast<QWidget*>(sheet)));
    frontPage_ = form.PageControl1->currentWidget();
    currentFileName_ = form.CurrentFileName;
    image_ = form.Image;
    activeSlot_ = form.AktiverPlatz;
    openDialog_ = form.OpenDialog1;
    saveDialog_ = form.SaveDialog1;
    fieldTexts_.assign(form.Page1->FieldTexts.begin(), form.Page1->FieldTexts.end());
    greetingHex_ = {form.Page2->Zeile1Hex, form.Page2->Zeile2Hex};
    warningHex_ = {form.Page4->WarnTempHex, form.Page4->WarnRohwertHex};
}

TFormState::~TFormState() = default;
TFormState::TFormState(const TFormState&) = default;

void TFormState::Restore(Scope scope) const {
    const bool whole = scope == Scope::Whole;
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() != &form_) focused = nullptr;
    QWidget* front = form_.PageControl1->currentWidget();
    if (whole) {
        if (focused) focused->clearFocus();
    } else if (focused && front && front != frontPage_ && front->isAncestorOf(focused)) {
        // Another page comes to the front: the focus waits on the tab bar rather than entering
        // the new page, where it would set off the page's own reaction to the focus (the
        // greeting page encodes its record when the focus enters it).
        form_.PageControl1->tabBar()->setFocus(Qt::OtherFocusReason);
    }
    // The pages first: showing and hiding tabs goes through the window's own rule.
    QWidget* sheets[] = {form_.TabSheet1, form_.TabSheet2, form_.TabSheet3, form_.TabSheet4};
    for (std::size_t k = 0; k < tabsShown_.size(); ++k) form_.SetTabShown(sheets[k], tabsShown_[k]);
    if (frontPage_ && form_.IsTabShown(frontPage_)) {
        const QSignalBlocker quiet(form_.PageControl1);
        form_.PageControl1->setCurrentWidget(frontPage_);
    }
    // Every control with its signals blocked, so that no handler encodes a record; parents
    // before children (the order they were found in), so that an enabled parent does not
    // enable a child that was disabled.
    for (const Control& c : controls_) {
        QWidget* w = c.widget;
        // Qt's own parts of a control (a list's scroll bars, the tab bar) follow the control.
        if (!w || (!whole && !c.own)) continue;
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
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text() != c.text) {
            label->setText(c.text);
            // A label sizes itself to its text (now, or when it is next shown).
            if (!whole) qb::SizeToText(label);
        }
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
            if (items != c.items) {
                list->clear();
                list->addItems(c.items);
            }
            // The entry in focus and the selection each as they were (they need not be the same).
            QItemSelectionModel* selection = list->selectionModel();
            selection->setCurrentIndex(c.currentRow >= 0 ? list->model()->index(c.currentRow, 0) : QModelIndex(),
                                       QItemSelectionModel::NoUpdate);
            selection->clearSelection();
            for (const int row : c.selectedRows)
                selection->select(list->model()->index(row, 0), QItemSelectionModel::Select);
        }
        if (w->toolTip() != c.toolTip) w->setToolTip(c.toolTip);
        // Of the places, an edit changes only the selection panel's (it moves to its slot); the
        // others are the layout's, which a control never shown yet has not made.
        if ((whole || w == form_.AuswahlPanel) && w->geometry() != c.geometry) w->setGeometry(c.geometry);
        if (w->testAttribute(Qt::WA_Disabled) != c.disabled) w->setEnabled(!c.disabled);
        // Which page shows is the tab control's business once the front page is set; a window
        // brought back to its start has its pages' visibility exactly as it was.
        if ((whole || !c.page) && w->isHidden() != c.hidden) w->setHidden(c.hidden);
    }
    if (whole) {
        for (const Action& a : actions_)
            if (a.action) a.action->setEnabled(a.enabled);
        form_.CurrentFileName = currentFileName_;
        form_.OpenDialog1 = openDialog_;
        form_.SaveDialog1 = saveDialog_;
    }
    form_.Image = image_;
    form_.AktiverPlatz = activeSlot_;
    std::copy(fieldTexts_.begin(), fieldTexts_.end(), form_.Page1->FieldTexts.begin());
    form_.Page2->Zeile1Hex = greetingHex_[0];
    form_.Page2->Zeile2Hex = greetingHex_[1];
    form_.Page4->WarnTempHex = warningHex_[0];
    form_.Page4->WarnRohwertHex = warningHex_[1];
}

bool TFormState::SameSettings(const TFormState& other) const {
    if (!(image_ == other.image_) || tabsShown_ != other.tabsShown_ || fieldTexts_ != other.fieldTexts_ ||
        greetingHex_ != other.greetingHex_ || warningHex_ != other.warningHex_)
        return false;
    // The controls by identity: taking a tab out and putting it back changes the order in which
    // the window lists its controls.
    QHash<const QWidget*, const Control*> others;
    others.reserve(static_cast<qsizetype>(other.controls_.size()));
    for (const Control& c : other.controls_) others.insert(c.widget.data(), &c);
    const QWidget* panel = form_.AuswahlPanel;
    for (const Control& c : controls_) {
        // The selection panel opens with "+" and closes with Esc: showing it changes nothing yet.
        if (c.widget == panel || !c.own) continue;
        const auto it = others.constFind(c.widget.data());
        if (it == others.constEnd() || !c.SameSettings(**it)) return false;
    }
    return true;
}
