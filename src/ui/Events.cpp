/*
 * Keeps each handler both in a map and in a signal connection that goes through boundary_. The
 * setters block the control's signals while changing it, then call Run, so the handler runs once,
 * outside the boundary.
 */
#include "ui/Events.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

void TEvents::OnClick(QRadioButton* button, Handler handler) {
    handlers_.insert(button, handler);
    QObject::connect(button, &QRadioButton::toggled, button, [this, button, handler](bool checked) {
        // The button that loses its check emits toggled(false), which runs nothing here.
        if (checked) boundary_(button, handler);
    });
}

void TEvents::OnChange(QScrollBar* bar, Handler handler) {
    handlers_.insert(bar, handler);
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, bar, handler](int) { boundary_(bar, handler); });
}

void TEvents::OnChange(QLineEdit* edit, Handler handler) {
    handlers_.insert(edit, handler);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit, handler](const QString&) { boundary_(edit, handler); });
}

void TEvents::Check(QRadioButton* button) {
    if (button->isChecked()) return;
    {
        const QSignalBlocker block(button);
        button->setChecked(true);
    }
    Run(button);
}

void TEvents::SetPosition(QScrollBar* bar, int position) {
    const int before = bar->value();
    {
        const QSignalBlocker block(bar);
        bar->setValue(position);
    }
    // Compared after clamping: at 9 with a maximum of 9, a request for 12 runs nothing.
    if (bar->value() != before) Run(bar);
}

void TEvents::SetText(QLineEdit* edit, const QString& text) {
    const QString before = edit->text();
    {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
    if (edit->text() != before) Run(edit);
}

void TEvents::Run(QObject* control) const {
    const auto it = handlers_.constFind(control);
    // Calling an empty std::function would throw, so one bound empty is passed over.
    if (it != handlers_.constEnd() && *it) (*it)();
}
