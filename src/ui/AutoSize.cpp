#include "ui/AutoSize.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace {

// Whether the label's size hint is simply its text's bounding box: plain text that does not wrap,
// no frame, margin or indent. (An empty label's size depends on whether it ever had a text.)
bool IsPlainTextLabel(const QLabel* label) {
    return !label->text().isEmpty() && label->textFormat() == Qt::PlainText && !label->wordWrap() &&
           label->margin() == 0 && label->indent() <= 0 && label->frameWidth() == 0 && label->buddy() == nullptr;
}

// Watches one label and sizes it when it is shown after a text change made while it was not
// visible. It lives as the label's child and stays installed for the next time.
class SizeWhenShown : public QObject {
public:
    explicit SizeWhenShown(QLabel* label) : QObject(label) { label->installEventFilter(this); }
    void Arm() { armed_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed_ && event->type() == QEvent::Show) {
            armed_ = false;
            qb::FitToText(static_cast<QLabel*>(watched));
        }
        return false;
    }

private:
    bool armed_ = false;
};

}  // namespace

namespace qb {

void FitToText(QLabel* label) {
    if (!IsPlainTextLabel(label)) {
        label->adjustSize();
        return;
    }
    // QLabel finds its size hint by laying the text out three times (for its preferred, one-line
    // and narrowest sizes); for plain text that does not wrap the preferred size is the text's
    // bounding box, found here in one layout, with QLabel's own width limit and flags.
    label->ensurePolished();
    const QMargins m = label->contentsMargins();
    const QSize margins(m.left() + m.right(), m.top() + m.bottom());
    const int flags = static_cast<int>(label->alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    const int width = qMax(2000, label->minimumWidth()) - margins.width();
    const QRect box = label->fontMetrics().boundingRect(0, 0, width, 2000, flags, label->text());
    label->resize((box.size() + margins).expandedTo(label->minimumSize()));
}

void SizeToText(QLabel* label) {
    if (label->isVisible()) {
        FitToText(label);
        return;
    }
    SizeWhenShown* watch = nullptr;
    for (QObject* child : label->children())
        if ((watch = dynamic_cast<SizeWhenShown*>(child))) break;
    if (!watch) watch = new SizeWhenShown(label);
    watch->Arm();
}

void SetSizedText(QLabel* label, const QString& text) {
    label->setText(text);
    SizeToText(label);
}

}  // namespace qb
