#pragma once
// Labels that size themselves to their text.
//
// Measuring a text is a full text layout (shaping included), and decoding an image sets many
// label texts, most of them on pages that are not on screen at the time. A label that is not
// visible is therefore measured when it next becomes visible, just before it is painted; a
// visible label is measured at once. Either way a label on screen always has its text's size.
class QLabel;
class QString;

namespace qb {

// Sizes the label to its text now: the size QLabel::adjustSize gives it, found with one text
// layout instead of three for a plain-text label that does not wrap.
void FitToText(QLabel* label);
// Sizes the label to its text: now when it is visible, otherwise when it is next shown.
void SizeToText(QLabel* label);
// Sets the label's text and sizes it to that text.
void SetSizedText(QLabel* label, const QString& text);

}  // namespace qb
