#include "ui/AutoSize.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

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

// A control widened to its text stays this far from the control to its right.
constexpr int kNeighbourGap = 2;

// The width a control can take from its left edge: up to the nearest sibling that lies to its
// right at the same height (shown or not: hidden ones appear later), and within the parent.
int RoomToTheRight(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (!parent) return control->width();
    const QRect place = control->geometry();
    int limit = parent->contentsRect().right() + 1;
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (!sibling || sibling == control || sibling->isWindow()) continue;
        const QRect other = sibling->geometry();
        if (other.left() >= place.right() && other.top() <= place.bottom() && other.bottom() >= place.top())
            limit = qMin(limit, other.left() - kNeighbourGap);
    }
    return qMax(place.width(), limit - place.left());
}

void WidenTo(QWidget* control, int needed) {
    if (needed <= control->width()) return;
    control->resize(qMin(needed, RoomToTheRight(control)), control->height());
}

// Keeps a label's text within the room to its right on its panel: shortened in the middle when
// the full text does not fit. It lives as the label's child and watches the label (shown) and
// its panel (resized).
class ElideToRoom : public QObject {
public:
    explicit ElideToRoom(QLabel* label) : QObject(label), label_(label) {
        label->installEventFilter(this);
        if (label->parentWidget()) label->parentWidget()->installEventFilter(this);
    }
    void SetText(const QString& text) {
        full_ = text;
        label_->setToolTip(text);
        label_->setText(text);
        if (label_->isVisible()) Fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == label_ && event->type() == QEvent::Show) ||
            (watched == label_->parentWidget() && event->type() == QEvent::Resize && label_->isVisible()))
            Fit();
        return false;
    }

private:
    // The room: from the label to the panel's right edge, less the label's distance from the
    // panel's left edge, so that the text keeps the same margin on both sides.
    void Fit() {
        const QWidget* panel = label_->parentWidget();
        const int room = panel ? panel->width() - 2 * label_->x() : label_->width();
        label_->setText(label_->fontMetrics().elidedText(full_, Qt::ElideMiddle, qMax(0, room)));
        qb::FitToText(label_);
    }

    QLabel* label_;
    QString full_;
};

template <typename Watch>
Watch* WatchOf(QLabel* label) {
    for (QObject* child : label->children())
        if (auto* watch = dynamic_cast<Watch*>(child)) return watch;
    return new Watch(label);
}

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
    WatchOf<SizeWhenShown>(label)->Arm();
}

void SetSizedText(QLabel* label, const QString& text) {
    label->setText(text);
    SizeToText(label);
}

void WidenToText(QAbstractButton* button) { WidenTo(button, button->sizeHint().width()); }

void WidenToTexts(QLineEdit* edit, const QStringList& texts) {
    // Where QLineEdit puts its text: the style's contents rectangle of the framed edit, less the
    // text margins and the two pixels QLineEdit keeps on either side; the text scrolls once its
    // width and the cursor's pixel exceed that.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins())
                               .adjusted(2, 0, -2, 0);
    int widest = 0;
    const QFontMetrics metrics = edit->fontMetrics();
    for (const QString& text : texts) widest = qMax(widest, metrics.horizontalAdvance(text) + 1);
    WidenTo(edit, edit->width() + widest - contents.width());
}

void SetElidedText(QLabel* label, const QString& text) { WatchOf<ElideToRoom>(label)->SetText(text); }

}  // namespace qb
