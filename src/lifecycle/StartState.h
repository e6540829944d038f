#pragma once
// The state of a main window just after start-up, kept so that the same window can be brought
// back to it: a run that edits many image files one after another in one window meets each file
// as a freshly started editor does (what the editor makes of a value it does not know depends on
// what its controls showed before).
#include "lifecycle/FormState.h"

class TF_Tavrin;

class TStartState {
public:
    // Remembers what the window holds now (call it right after FormShow).
    explicit TStartState(TF_Tavrin& form) : state_(form) {}
    TStartState(const TStartState&) = delete;
    TStartState& operator=(const TStartState&) = delete;

    // Brings the window back to the remembered state: every control's value, text, range,
    // place, visibility and enabled state, the shown pages and the front page, the menu items, the
    // pages' field texts, the record image and the file name. No handler of a control runs.
    void Restore() { state_.Restore(TFormState::Scope::Whole); }

private:
    TFormState state_;
};
