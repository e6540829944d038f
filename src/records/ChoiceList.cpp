/*
 * Keeps the entries and the selection of a choice list in step. Rebuild fills the list with the
 * deactivation entry and then the value names, and the other functions insert, remove or read
 * single entries. A selection is passed around as a row number, with -1 for none, and the removing
 * functions end with no selection when the selected entry goes.
 */
#include "records/ChoiceList.h"

#include <QListWidget>

#include "image/AppError.h"
#include "image/QtText.h"
#include "records/SlotCodes.h"

namespace qb::choice {

// The match is exact, upper and lower case included.
bool IsValueName(const QString& text) {
    // The value names are plain ASCII.
    for (std::string_view name : kValueNames)
        if (text == QLatin1StringView(name.data(), static_cast<qsizetype>(name.size()))) return true;
    return false;
}

void Rebuild(QListWidget* list) {
    list->clear();
    list->addItem(ToQ(kDeaktiviert));
    for (auto name : kValueNames) list->addItem(ToQ(name));
    Select(list, -1);
}

void Insert(QListWidget* list, int position, const QString& text) {
    // A position equal to count() is allowed and appends.
    if (position < 0 || position > list->count()) throw InsertLineError();
    // The view keeps the selection on its entry: rows below the insertion move down with it.
    list->insertItem(position, text);
}

int SelectedIndex(const QListWidget* list) {
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

void Select(QListWidget* list, int position) {
    if (position < 0) {
        list->clearSelection();
        // Clearing the selection alone would leave the current row where it was.
        list->setCurrentRow(-1);
    } else {
        list->setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
    }
}

void RemoveSelected(QListWidget* list) {
    const int index = SelectedIndex(list);
    if (index < 0) return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(index);
    Select(list, -1);
}

void RemoveFirst(QListWidget* list, const QString& text) {
    const int selected = SelectedIndex(list);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            delete list->takeItem(i);
            // Qt may otherwise select a neighbour of the removed row.
            if (i == selected) Select(list, -1);
            return;
        }
    }
}

void RemoveAll(QListWidget* list, const QStringList& texts) {
    if (texts.isEmpty()) return;
    const int selected = SelectedIndex(list);
    // From the bottom up, so that the positions still to be visited do not move.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (!texts.contains(list->item(i)->text())) continue;
        delete list->takeItem(i);
        // The row read before the loop still fits: with rows 2 and 5 removed, 5 goes first and 2
        // stays 2.
        if (i == selected) Select(list, -1);
    }
}

QStringList Entries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    return entries;
}

void ThrowInvalidIndex(int position) { throw ListIndexError(position); }

}  // namespace qb::choice
