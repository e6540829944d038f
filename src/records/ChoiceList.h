#pragma once
// The choice list of the display slots (ListBox1): "Deaktiviert" and the display values that no
// slot holds. The list never sorts: every insertion names its position, and the selection
// follows its entry.
#include <QString>
#include <QStringList>

class QListWidget;

namespace qb::choice {

// Whether the text is one of the seven value names (compared as it stands, without conversion:
// the choice-list upkeep asks this for every slot many times during an open).
bool IsValueName(const QString& text);
// Removes all entries, then "Deaktiviert" and the seven value names at positions 0 to 7;
// nothing is selected.
void Rebuild(QListWidget* list);
// Inserts the text at the position (0 <= position <= count); throws "Zeile kann nicht
// eingefügt werden" past the end.
void Insert(QListWidget* list, int position, const QString& text);
// The selected entry's position, or -1 when nothing is selected.
int SelectedIndex(const QListWidget* list);
// Selects the entry at the position (-1: nothing).
void Select(QListWidget* list, int position);
// Removes the selected entry; nothing is selected afterwards.
void RemoveSelected(QListWidget* list);
// Removes the first entry equal to the text, if there is one.
void RemoveFirst(QListWidget* list, const QString& text);
// Removes every entry equal to one of the texts; a removed selected entry leaves nothing selected.
void RemoveAll(QListWidget* list, const QStringList& texts);
// The entries from the top.
QStringList Entries(const QListWidget* list);
// The list's invalid-index error for a position (used when nothing is selected: -1).
[[noreturn]] void ThrowInvalidIndex(int position);

}  // namespace qb::choice
