#include "lifecycle/UndoHistory.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>

#include "lifecycle/FormState.h"
#include "ui/Page1General.h"
#include "ui/Page4Warning.h"
#include "ui/U_Tavrin.h"

namespace {

// The oldest steps are forgotten beyond this many (a state of the window takes some tens of
// kilobytes; a step's state after it is mostly the next step's state before it, shared).
constexpr std::size_t kMaxSteps = 1000;

// The controls whose changes run together into one step: the bars and the greeting lines.
bool RunsOn(const QObject* control) {
    return qobject_cast<const QAbstractSlider*>(control) || qobject_cast<const QLineEdit*>(control);
}

}  // namespace

TUndoHistory::TUndoHistory(TF_Tavrin& form, std::function<void()> changed)
    : QObject(&form), form_(form), changed_(std::move(changed)) {
    // Pressing a bar's slider starts a drag, letting it go ends it: one step each.
    for (QScrollBar* bar : {form.Page1->ScrollBar1, form.Page1->ScrollBar2, form.Page4->ScrollBar3}) {
        connect(bar, &QAbstractSlider::sliderPressed, this, [this] { EndRun(); });
        connect(bar, &QAbstractSlider::sliderReleased, this, [this] { EndRun(); });
    }
    // Another control of the window taking the focus ends a run; a message box taking it for a
    // moment (a refused character) does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (run_ && now && now->window() == &form_ && now != run_) EndRun();
    });
}

TUndoHistory::~TUndoHistory() = default;

void TUndoHistory::Start() {
    steps_.clear();
    done_ = 0;
    EndRun();
    idle_ = std::make_shared<const TFormState>(form_);
    changed_();
}

void TUndoHistory::End() {
    steps_.clear();
    done_ = 0;
    EndRun();
    idle_.reset();
    changed_();
}

void TUndoHistory::CommandEnded(QObject* control, bool failed) {
    if (!active()) return;
    if (failed) {
        EndRun();
        return;
    }
    auto now = std::make_shared<const TFormState>(form_);
    if (now->SameSettings(*idle_)) {
        // Nothing of the image changed. The next step begins from here, unless a pick from the
        // choice list is still to come: "+" and its pick are one step, begun before the "+".
        if (form_.AuswahlPanel->isHidden()) idle_ = std::move(now);
        return;
    }
    if (run_ && control == run_ && done_ == steps_.size() && done_ > 0) {
        steps_.back().after = now;
        // Typed and deleted again, moved and back: the run has changed nothing after all.
        if (steps_.back().before->SameSettings(*now)) {
            steps_.pop_back();
            done_ = steps_.size();
            EndRun();
        }
    } else {
        // A new step: what could be done again is gone.
        steps_.resize(done_);
        steps_.push_back({idle_, now});
        if (steps_.size() > kMaxSteps) steps_.erase(steps_.begin());
        done_ = steps_.size();
        run_ = RunsOn(control) ? control : nullptr;
    }
    idle_ = std::move(now);
    changed_();
}

void TUndoHistory::FrontPageChanged() {
    if (!active() || idle_->FrontPage() == form_.PageControl1->currentWidget()) return;
    // The state kept may be a step's: the copy carries the page.
    auto moved = std::make_shared<TFormState>(*idle_);
    moved->SetFrontPage(form_.PageControl1->currentWidget());
    idle_ = std::move(moved);
}

void TUndoHistory::PickAbandoned() {
    if (!active()) return;
    auto now = std::make_shared<const TFormState>(form_);
    if (now->SameSettings(*idle_)) idle_ = std::move(now);
}

void TUndoHistory::RestoreStep(const std::shared_ptr<const TFormState>& state) {
    state->Restore(TFormState::Scope::Edits);
    idle_ = state;
    changed_();
}

void TUndoHistory::Undo() {
    EndRun();
    if (!CanUndo()) return;
    --done_;
    RestoreStep(steps_[done_].before);
}

void TUndoHistory::Redo() {
    EndRun();
    if (!CanRedo()) return;
    ++done_;
    RestoreStep(steps_[done_ - 1].after);
}
