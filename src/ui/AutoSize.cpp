#include "ui/AutoSize.h"

#include <QEvent>
#include <QLabel>

namespace {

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
            static_cast<QLabel*>(watched)->adjustSize();
        }
        return false;
    }

private:
    bool armed_ = false;
};

}  // namespace

namespace qb {

void SizeToText(QLabel* label) {
    if (label->isVisible()) {
        label->adjustSize();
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
