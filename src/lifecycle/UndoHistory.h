#pragma once
// The changes made to the open image, step by step, for "Rückgängig" and "Wiederholen".
//
// A step is one action of the user that changed the image: a click of a radio button, "+" with
// the pick from the choice list, "-", a move of a level or temperature bar, the text typed or
// pasted into one greeting line. A bar's move is one step from the press on its slider to the
// release, or for a run of keys (or clicks on its arrows, or turns of the wheel) until another
// control gets the focus; a greeting line's text is one step until another control gets the
// focus. Any other step in between ends a run as well. An action that changed nothing of the
// image (a "+" whose panel was closed with Esc, a character the line refused, another page
// brought to the front) or that ended in the error box is no step.
//
// Each step keeps the whole window before and after it (TFormState): taking a step back or
// doing it again puts that state back without running an encoder or reading the file. The state
// before a step is the one after the last command the user ran (for "+" with its pick: the one
// before the "+"), with the page in front that the user had brought to the front since.
//
// The history starts empty when an image has been opened and ends when the editor locks (after
// a save); a command that failed or was cancelled leaves it as it is.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TF_Tavrin;
class TFormState;

class TUndoHistory : public QObject {
public:
    // changed: called whenever what can be taken back or done again may have changed.
    TUndoHistory(TF_Tavrin& form, std::function<void()> changed);
    ~TUndoHistory() override;

    // An image has been opened: the history starts, empty, from the window as it is now.
    void Start();
    // The editor locks: the history ends.
    void End();

    bool CanUndo() const { return active() && done_ > 0; }
    bool CanRedo() const { return active() && done_ < steps_.size(); }
    // Puts back the state before the last step done / after the next step taken back.
    void Undo();
    void Redo();

    // A command that the user started has ended, after a change of the control (nullptr when
    // the user did not change a control, such as "+" or a pick from the choice list); failed:
    // it ended in the error box.
    void CommandEnded(QObject* control, bool failed);
    // The user has brought another page to the front between two commands.
    void FrontPageChanged();
    // The user has closed the selection panel without a pick (Esc): the next step begins from
    // the window as it is now, the choice list's selection and AktiverPlatz included.
    void PickAbandoned();

private:
    struct Step {
        std::shared_ptr<const TFormState> before;
        std::shared_ptr<const TFormState> after;
    };
    bool active() const { return idle_ != nullptr; }
    // The run of a bar or of a greeting line ends: its next change is a step of its own.
    void EndRun() { run_ = nullptr; }
    void RestoreStep(const std::shared_ptr<const TFormState>& state);

    TF_Tavrin& form_;
    std::function<void()> changed_;
    // The window as the next step begins from it: after the last command the user ran (but
    // before a "+" whose pick is still to come), with the page in front that the user chose.
    std::shared_ptr<const TFormState> idle_;
    std::vector<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) can be taken back, the others done again
    // The control whose changes still join the last step.
    QPointer<QObject> run_;
};
