#include "ui/LevelBar.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

TLevelBar::TLevelBar(const QString& row, QWidget* parent) : QScrollBar(Qt::Horizontal, parent), row_(row) {
    // A bar that only the mouse can reach cannot be moved or read from the keyboard: Tab and a
    // click give it the focus, the arrow keys then move it.
    setFocusPolicy(Qt::StrongFocus);
    // A scroll bar's keys and wheel run the other way round (Right and Up lower it, as they
    // scroll a view back); a level goes up with Right, Up and the wheel turned up, as on a slider.
    setInvertedControls(false);
    following_.setSingleShot(true);
    following_.setInterval(kTipMs);
    // Emitted for every move of the user's (keys, arrow buttons, the trough, dragging, the
    // wheel) and never by setValue, so the program's own changes show no tip.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { moved_ = true; });
}

QString TLevelBar::LevelText() const {
    return QStringLiteral("Stufe %1 von %2").arg(value()).arg(maximum());
}

void TLevelBar::sliderChange(SliderChange change) {
    QScrollBar::sliderChange(change);
    if (change == SliderValueChange || change == SliderRangeChange) {
        const QString level = LevelText();
        setToolTip(level);
        setAccessibleDescription(row_ + QStringLiteral(": ") + level);
    }
}

// Qt hides a shown tool tip when a key or a mouse button is pressed or let go, before the bar
// sees the event; the bar shows its level again once it has handled the input.
bool TLevelBar::event(QEvent* event) {
    const bool outer = moved_;
    moved_ = false;
    const bool handled = QScrollBar::event(event);
    const bool moved = moved_;
    moved_ = outer;
    switch (event->type()) {
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            if (following_.isActive()) ShowLevelTip();
            break;
        case QEvent::Hide:
            if (following_.isActive()) QToolTip::hideText();
            following_.stop();
            break;
        default:
            if (moved) ShowLevelTip();
            break;
    }
    return handled;
}

// The tool tip just below the slider, its left edge at the slider's middle.
void TLevelBar::ShowLevelTip() {
    if (!isVisible()) return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    QToolTip::showText(mapToGlobal(QPoint(slider.center().x(), 0)), LevelText(), this, QRect(), kTipMs);
    following_.start();
}
