#pragma once
// The event rule, in one place. A radio button's handler runs when the button turns from
// unchecked to checked; a scroll bar's when its position changes (after clamping to its range);
// an edit's when its text changes. This holds for the user's changes and for the program's
// alike: the program changes bound controls only through Check, SetPosition and SetText, which
// run the bound handler directly, so that an error inside it reaches the code that made the
// change. A user's change reaches the handler through the control's signal, inside the
// command boundary, which shows the error box and learns which control the user changed.
#include <QHash>
#include <QString>
#include <functional>

class QLineEdit;
class QObject;
class QRadioButton;
class QScrollBar;

class TEvents {
public:
    using Handler = std::function<void()>;
    using Boundary = std::function<void(QObject* control, const Handler&)>;

    explicit TEvents(Boundary boundary) : boundary_(std::move(boundary)) {}

    // Binds the handler that runs when the button becomes checked.
    void OnClick(QRadioButton* button, Handler handler);
    // Binds the handler that runs when the bar's position changes.
    void OnChange(QScrollBar* bar, Handler handler);
    // Binds the handler that runs when the edit's text changes.
    void OnChange(QLineEdit* edit, Handler handler);

    // Checks the button (unchecking the others of its group); runs its handler if it was not
    // checked before.
    void Check(QRadioButton* button);
    // Sets the bar's position, clamped to its range; runs its handler if the position changed.
    void SetPosition(QScrollBar* bar, int position);
    // Sets the edit's text; runs its handler, if it has one, when the text changed.
    void SetText(QLineEdit* edit, const QString& text);

    // Runs the control's bound handler, if any (for the few places that run a handler
    // although the control did not change).
    void Run(QObject* control) const;

private:
    Boundary boundary_;
    QHash<const QObject*, Handler> handlers_;
};
