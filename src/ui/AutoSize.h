#pragma once
// Controls that size themselves to their text.
//
// Measuring a text is a full text layout (shaping included), and decoding an image sets many
// label texts, most of them on pages that are not on screen at the time. A label that is not
// visible is therefore measured when it next becomes visible, just before it is painted; a
// visible label is measured at once. Either way a label on screen always has its text's size.
#include <QtContainerFwd>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QString;

namespace qb {

// Sizes the label to its text now: the size QLabel::adjustSize gives it, found with one text
// layout instead of three for a plain-text label that does not wrap.
void FitToText(QLabel* label);
// Sizes the label to its text: now when it is visible, otherwise when it is next shown.
void SizeToText(QLabel* label);
// Sets the label's text and sizes it to that text.
void SetSizedText(QLabel* label, const QString& text);

// Controls placed with a given width that their text may need more of in the font actually used
// grow to the right as far as the text needs, but never into the next control to their right
// nor past their panel; their place stays.
// A radio button or check box, for its caption.
void WidenToText(QAbstractButton* button);
// An edit, for the longest of the texts it can be given (it would scroll them otherwise).
void WidenToTexts(QLineEdit* edit, const QStringList& texts);

// Shows a text that can be longer than any window (a file's full path): whole when it fits in
// the room to the right of the label on its panel, otherwise shortened in the middle with "…";
// the tool tip holds it whole. The label keeps to that room when the panel or the text changes.
void SetElidedText(QLabel* label, const QString& text);

}  // namespace qb
