#pragma once
// The state of a main window just after start-up, kept so that the same window can be brought
// back to it: a run that edits many image files one after another in one window meets each file
// as a freshly started editor does (what the editor makes of a value it does not know depends on
// what its controls showed before).
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "image/RecordImage.h"
#include "ui/Prompts.h"

class QAction;
class QWidget;
class TF_Tavrin;

class TStartState {
public:
    // Remembers what the window holds now (call it right after FormShow).
    explicit TStartState(TF_Tavrin& form);
    ~TStartState();
    TStartState(const TStartState&) = delete;
    TStartState& operator=(const TStartState&) = delete;

    // Brings the window back to the remembered state: every control's value, text, range,
    // place, visibility and enabled state, the shown pages and the front page, the menu items, the
    // pages' field texts, the record image and the file name. No handler of a control runs.
    void Restore();

private:
    struct Control;
    struct Action {
        QPointer<QAction> action;
        bool enabled = false;
    };

    TF_Tavrin& form_;
    std::vector<Control> controls_;
    std::vector<Action> actions_;
    std::vector<bool> tabsShown_;
    int currentPage_ = 0;
    QString currentFileName_;
    qb::RecordImage image_;
    int activeSlot_ = 0;
    FileDialogRequest openDialog_;
    FileDialogRequest saveDialog_;
    std::vector<std::string> fieldTexts_;
    std::array<std::string, 2> greetingHex_;
    std::array<std::string, 2> warningHex_;
};
