#pragma once
// What a screen reader says of an "ON" or "OFF" besides its caption: the row it belongs to.
#include <QAbstractButton>
#include <QString>

namespace qb {

// Gives a radio button the accessible description "ROW: CAPTION" (such as
// "Multifunktionslenkrad: ON"); its caption and accessible name stay as they are.
inline void DescribeInRow(QAbstractButton* button, const QString& row) {
    button->setAccessibleDescription(row + QStringLiteral(": ") + button->text());
}

}  // namespace qb
