#pragma once
// What the main window holds at one moment, kept so that the window can be brought back to it:
// every control's value, text, range, place, visibility and enabled state, the shown pages and the
// front page, the menu items, the pages' field texts, the record image and the file name. Taken
// and put back without running a single handler: no encoder runs and no file is read.
#include <QPointer>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "image/RecordImage.h"
#include "ui/Prompts.h"

class QAction;
class QWidget;
class TF_Tavrin;

class TFormState {
public:
    // What a restore puts back.
    enum class Scope {
        // Everything, the file name, the dialogs' settings and the menu items included; the
        // keyboard focus is taken away (the state of a window just started).
        Whole,
        // What the user has edited of the open image: the program's controls (Qt's own parts of
        // them follow), the selection panel's place, the pages, the record image, the field
        // texts and AktiverPlatz; labels size themselves to their texts. The file name, the
        // dialogs' settings and the menu items stay as they are (they belong to the file
        // commands), and the keyboard focus stays where it is as long as its control can still
        // be reached.
        Edits,
    };

    // Remembers what the window holds now.
    explicit TFormState(TF_Tavrin& form);
    ~TFormState();
    TFormState(const TFormState&);
    TFormState& operator=(const TFormState&) = delete;

    // Brings the window back to the remembered state. No handler of a control runs.
    void Restore(Scope scope) const;

    // Whether the two states hold the same image and show the same settings: equal but for the
    // front page, the places of the controls, the choice list's selection, the selection panel,
    // AktiverPlatz, the file name and the dialogs' settings (what a user changes without
    // changing the image, or the layout changes when a page is first shown).
    bool SameSettings(const TFormState& other) const;

    // The page in front when the state was taken; a copy of the state with another page in front.
    QWidget* FrontPage() const { return frontPage_; }
    void SetFrontPage(QWidget* page) { frontPage_ = page; }

private:
    struct Control;

    TF_Tavrin& form_;
    std::vector<Control> controls_;
    struct Action {
        QPointer<QAction> action;
        bool enabled = false;
    };
    std::vector<Action> actions_;
    std::vector<bool> tabsShown_;
    QPointer<QWidget> frontPage_;
    QString currentFileName_;
    qb::RecordImage image_;
    int activeSlot_ = 0;
    FileDialogRequest openDialog_;
    FileDialogRequest saveDialog_;
    std::vector<std::string> fieldTexts_;
    std::array<std::string, 2> greetingHex_;
    std::array<std::string, 2> warningHex_;
};
