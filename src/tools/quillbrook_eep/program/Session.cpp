/*
 * Turns the assignments of the command line into clicks, bar moves and pasted text on the editor's
 * settings model, and reports in words why a change cannot be made. Open hands the bytes already
 * read to the model through the reader. Change then picks the control for the kind of setting,
 * asks Reach whether a user could use it, and drives it. What the model shows in answer is queued
 * in its Messages and goes out through PrintMessages, whose count tells the callers whether the
 * editor complained. Open, SaveAs and Change drop the kept analysis first, so that Stored judges
 * the lines as they are after the change.
 */
#include "tools/quillbrook_eep/program/Session.h"

#include <QDir>
#include <csignal>
#include <cstdlib>

#include "image/QtText.h"
#include "records/Captions.h"
#include "records/CanLayout.h"
#include "records/Greeting.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"
#include "tools/quillbrook_eep/program/Report.h"

namespace qb::eep {

using namespace qb::record0;

void StopBeforeCommitForTests() {
#ifndef _WIN32
    if (std::getenv("QUILLBROOK_EEP_STOP_BEFORE_COMMIT")) ::raise(SIGSTOP);
    // Unlike the stop above, this one does not happen here: the hook is only registered, and the
    // process stops when the commit calls it.
    if (std::getenv("QUILLBROOK_EEP_STOP_BEFORE_RENAME")) SetBeforeReplaceHookForTests([] { ::raise(SIGSTOP); });
#endif
}

// ---------------------------------------------------------------------------------------------
// MessagePrinter

void MessagePrinter::ShowPathAs(const QString& path, const QString& name) {
    shownAs_.push_back({path, QString::fromStdString(ShownName(name))});
}

void MessagePrinter::Print(const ModelMessage& message) {
    // A question must not raise the count: Open, SaveAs and Change take a higher count as an error
    // of the editor.
    if (message.kind == ModelMessage::Kind::Question) return;
    ++shown;
    // A message without a cause leaves the earlier one standing, so the cause may belong to an
    // earlier box than the last one printed.
    if (!message.cause.isEmpty()) cause = Utf8(message.cause);
    QString text = message.text;
    // The pairs are applied in the order they were added, each on the text the earlier ones left.
    // A path can stand in the text in three spellings: as given, with the system's separators
    // (C:/a/b as C:\a\b on Windows), or as the program shows it.
    for (const auto& [path, name] : shownAs_) {
        text.replace(path, name);
        text.replace(QDir::toNativeSeparators(path), name);
        // The editor's own messages show a name as the program shows it.
        text.replace(QString::fromStdString(qb::ShownFileName(path)), name);
    }
    *err_ += string(kProgram) + ": " + fileShown_ + ": editor: " +
             (message.title.isEmpty() ? string() : Utf8(message.title) + ": ") + Utf8(text) + "\n";
}

// ---------------------------------------------------------------------------------------------
// Session

namespace {

// The ON and OFF radio buttons of a switch of page 1.
using Radio = RadioState TSettingsModel::*;
// The first of the pair is ON, the second OFF. They are pointers to members, not to buttons, so
// they stay valid when Reset replaces the model. A field that is no switch gives nothing, which
// Change reports as "no control".
std::optional<std::pair<Radio, Radio>> SwitchRadios(FieldId field) {
    using M = TSettingsModel;
    switch (field) {
        case kCanDongle: return std::pair{&M::RadioButton1, &M::RadioButton2};
        case kSteeringWheel: return std::pair{&M::RadioButton9, &M::RadioButton10};
        case kGreeting: return std::pair{&M::RadioButton52, &M::RadioButton53};
        case kWarning: return std::pair{&M::RadioButton54, &M::RadioButton55};
        case kRoundWater: return std::pair{&M::RadioButton13, &M::RadioButton14};
        case kRoundOil: return std::pair{&M::RadioButton11, &M::RadioButton12};
        case kRoundBoost: return std::pair{&M::RadioButton5, &M::RadioButton6};
        case kRoundChargeAir: return std::pair{&M::RadioButton27, &M::RadioButton28};
        case kRoundExhaust: return std::pair{&M::RadioButton29, &M::RadioButton30};
        default: return std::nullopt;
    }
}

const QString kOn = ToQ(kOnCaption);
const QString kMod1 = ToQ(StartCaption(StartMode::Mod1));
const QString kMod2 = ToQ(StartCaption(StartMode::Mod2));
const QString kDeaktiviertText = ToQ(kDeaktiviert);

// Pages count from 0, here as in Reach: the CAN rows pass 2, the third title.
string PageHidden(int page, FieldId by) {
    return "the page \"" + string(kPageTitles[static_cast<std::size_t>(page)]) + "\" is hidden while " +
           FieldName(by) + " is " + string(kOffCaption);
}

}  // namespace

// The model keeps the address of file_, which is declared before it and so is destroyed after it.
Session::Session(MessagePrinter& messages) : messages_(messages) { model_.Reader = &file_; }

// The new model knows no reader, so it is set again before anything is opened. printed_ is a
// position in the old model's Messages; left as it was, it would skip the first messages of the
// new one. The lines held in file_ stay.
void Session::Reset() {
    analysed_.reset();
    model_ = TSettingsModel();
    model_.Reader = &file_;
    printed_ = 0;
}

// printed_ moves on with each message, so a message is printed once however often this is called.
void Session::PrintMessages() {
    for (; printed_ < model_.Messages.size(); ++printed_) messages_.Print(model_.Messages[printed_]);
}

bool Session::Open(const QString& path, const string& bytes) {
    analysed_.reset();
    const int before = messages_.shown;
    // The lines must be held before the model opens the path, because the reader knows just the
    // path it holds.
    file_.Hold(path, SplitImageText(bytes));
    model_.Open(path);
    PrintMessages();
    // No single sign is enough: the editor must have shown nothing, still be running, have taken
    // this path as its current file and allow saving.
    return messages_.shown == before && !model_.Closing && model_.CurrentFileName == path && model_.SaveEnabled;
}

// Going through the model fills the printer's cause as well, which SetFile puts into its own last
// line after this call.
void Session::ShowError(const std::exception_ptr& error) {
    model_.ShowError(error);
    PrintMessages();
}

bool Session::SaveAs(const QString& path) {
    analysed_.reset();
    const int before = messages_.shown;
    model_.SaveAs(path);
    PrintMessages();
    // Written expects the model's list of lines to be empty after a save, so a caller that needs
    // the bytes takes them with BytesToSave beforehand.
    return Written(before) && model_.CurrentFileName == path;
}

std::optional<string> Session::Change(const Assignment& a) {
    analysed_.reset();
    const int before = messages_.shown;
    std::optional<string> refused;
    // Any value other than the ON caption selects the OFF button in the cases below; the value is
    // not checked again here.
    const bool on = a.value == kOn;
    const string disabled = "its control is disabled";
    switch (a.setting->kind) {
        case SettingKind::Switch: {
            const auto radios = SwitchRadios(static_cast<FieldId>(a.setting->index));
            refused = radios ? Click(model_.*(on ? radios->first : radios->second), 0, "its control is hidden")
                             : std::optional<string>("no control");
            break;
        }
        case SettingKind::Level: {
            const auto field = static_cast<FieldId>(a.setting->index);
            const bool wheel = field == kSteeringLevel;
            const BarState& bar = wheel ? model_.ScrollBar1 : model_.ScrollBar2;
            // This relies on the order of FieldId: the switch that shows or hides a level stands
            // directly before it.
            const string switchName = FieldName(static_cast<FieldId>(field - 1));
            refused = Reach(0, bar.visible, bar.enabled,
                            "the level's scroll bar is hidden while " + switchName + " is " + string(kOffCaption), disabled);
            // Both ends are allowed: on a bar from 0 to 10, 10 passes and 11 is refused. The
            // limits are read from the bar as it is now, after the earlier changes.
            if (!refused && (a.number < bar.minimum || a.number > bar.maximum))
                refused = "outside " + std::to_string(bar.minimum) + " to " + std::to_string(bar.maximum);
            if (!refused) model_.MoveBar(wheel ? model_.ScrollBar1 : model_.ScrollBar2, a.number);
            break;
        }
        case SettingKind::Start: {
            // RadioButton8 stands for every start value that is neither Mod 1 nor Mod 2.
            RadioState* radio = &model_.RadioButton8;
            if (a.value == kMod1) radio = &model_.RadioButton3;
            if (a.value == kMod2) radio = &model_.RadioButton7;
            refused = Click(*radio, 0, "its control is hidden");
            break;
        }
        case SettingKind::Slot: refused = DriveSlot(a); break;
        case SettingKind::GreetingLine: refused = DriveGreeting(a); break;
        case SettingKind::CanRow: {
            TSettingsModel::CanRowState& row = model_.Rows.at(static_cast<std::size_t>(a.setting->index));
            refused = Click(on ? row.on : row.off, 2, PageHidden(2, kCanDongle));
            break;
        }
        case SettingKind::WarningSwitch:
            refused = Click(on ? model_.RadioButton56 : model_.RadioButton57, 3, PageHidden(3, kWarning));
            break;
        case SettingKind::Temperature: {
            const BarState& bar = model_.ScrollBar3;
            refused = Reach(3, bar.visible, bar.enabled, PageHidden(3, kWarning),
                            "its scroll bar is disabled while " + string(warning::kWarningTitle) + " is " +
                                string(kOffCaption));
            if (!refused && (a.number < bar.minimum || a.number > bar.maximum))
                refused = "outside " + std::to_string(bar.minimum) + " to " + std::to_string(bar.maximum);
            if (!refused) model_.MoveBar(model_.ScrollBar3, a.number);
            break;
        }
        case SettingKind::Fixed: refused = "the editor has no control for it"; break;
    }
    // Printing comes before both returns: a refused change still shows what the editor said, and
    // the count compared below rises only when messages are printed.
    PrintMessages();
    if (refused) return refused;
    if (messages_.shown != before) return string("the editor reports an error");
    return std::nullopt;
}

// Visibility is passed as true, so whyHidden is given only when the page's tab is hidden. The
// button is clicked only once Reach has no objection.
std::optional<string> Session::Click(RadioState& radio, int page, const string& whyHidden) {
    if (auto why = Reach(page, true, radio.enabled, whyHidden, "its control is disabled")) return why;
    model_.ClickRadio(radio);
    return std::nullopt;
}

// A slot is given a value as the user gives it: "+" opens the choice list over the slot, a click
// selects the value and Enter puts it into the slot; "-" clears a slot.
std::optional<string> Session::DriveSlot(const Assignment& a) {
    const int slot = a.setting->index;
    // Slots count from 1 and the model's arrays from 0, so slot 3 is index 2; ClickPlus and
    // ClickMinus take the slot number itself.
    const auto index = static_cast<std::size_t>(slot - 1);
    const QString before = model_.SlotEdit[index].text;
    // A slot that already shows the value needs no button, so asking for it succeeds even while
    // the slots are locked.
    if (before == a.value) return std::nullopt;
    const string locked = a.setting->name + " cannot be changed while " + FieldName(kStartBehaviour) + " is " +
                          string(StartCaption(StartMode::Mod2));
    // RadioButton7 is the button of Mod 2, so the reason can name the start behaviour as the
    // cause.
    const string disabled = model_.RadioButton7.checked ? locked : string("its buttons are disabled");

    const QString& deaktiviert = kDeaktiviertText;
    // Reach returns nothing when the button can be used, hence the negation. An empty slot, or one
    // whose "-" cannot be used, goes on to the choice list instead.
    if (a.value == deaktiviert && !before.isEmpty() &&
        !Reach(0, true, model_.MinusButton[index].enabled, "its \"-\" is hidden", disabled)) {
        model_.ClickMinus(slot);
        return std::nullopt;
    }
    if (auto why = Reach(0, true, model_.PlusButton[index].enabled, "its \"+\" is hidden", disabled)) return why;
    model_.ClickPlus(slot);
    const qsizetype offered = model_.ListBox1.entries.indexOf(a.value);
    if (offered < 0) {
        model_.PressEscape();  // closes the choice list
        // Looks for a slot that shows the missing value, to tell the user which one to change
        // first; index 4 is named as slot 5.
        for (std::size_t k = 0; k < model_.SlotEdit.size(); ++k)
            if (model_.SlotEdit[k].text == a.value)
                return Utf8(a.value) + " is shown by " + FieldName(SlotField(static_cast<int>(k) + 1)) +
                       ": give that slot another value first";
        return "the choice list does not offer " + Utf8(a.value);
    }
    model_.SelectInList(static_cast<int>(offered));
    model_.EnterInList();
    if (before.isEmpty() && a.value == deaktiviert) {
        // Picking "Deaktiviert" for a slot without a value does not store it; the next
        // encoding of the page does, and "+" is one.
        model_.ClickPlus(slot);
        // The list was opened only for the encoding, so it is closed without a choice.
        model_.PressEscape();
    }
    return std::nullopt;
}

// A greeting line is written as a user pastes it over the line: a click into the line, all of it
// selected, and the new text arriving at once, as an input tool brings it (Delete for none). The
// line's filter holds arriving text to the rule of typed keys; the line is encoded once, not once
// per key.
std::optional<string> Session::DriveGreeting(const Assignment& a) {
    const int line = a.setting->index;
    // A reference, not a copy: the checks after ReplaceGreeting read the line's new text through
    // it.
    const EditState& edit = line == 0 ? model_.Edit29 : model_.Edit30;
    if (auto why = Reach(1, true, edit.enabled, PageHidden(1, kGreeting), "the line is disabled")) return why;
    for (const QChar ch : a.value)
        if (ch.unicode() < 32 || ch.unicode() == 127) return string("a control character cannot be typed");
    // size() counts UTF-16 units, so a character beyond the first 65,536 counts as two.
    if (a.value.size() > edit.maxLength)
        return std::to_string(a.value.size()) + " characters: the line takes at most " + std::to_string(edit.maxLength);
    const QString text = greeting::UpperText(a.value);
    // Compared in upper case, so a value that differs from the line only in case changes nothing.
    if (edit.text == text) return std::nullopt;
    // The model's own list is counted here, because the printer's count does not move until Change
    // prints.
    const std::size_t before = model_.Messages.size();
    model_.ReplaceGreeting(line, text);
    if (model_.Messages.size() != before) {
        // The character that the line's rule refuses, as the user wrote it (both halves of one
        // beyond the first 65,536, a byte that is no UTF-8 as \xNN).
        for (qsizetype i = 0; i < text.size(); ++i) {
            // ByteOfChar fills code, so it has to run before IsAllowedCharacter. The position
            // found in the upper-case text is used in the value as typed, which requires that both
            // match unit by unit.
            unsigned char code = 0;
            if (!greeting::ByteOfChar(text[i].unicode(), code) || !greeting::IsAllowedCharacter(code))
                return "the line's key filter refuses \"" +
                       ShownArgument(a.value.mid(i, a.value[i].isHighSurrogate() ? 2 : 1), true) + "\"";
        }
        // Reached when each character passes on its own and the editor still showed a message.
        return string("the line's key filter refuses it");
    }
    if (edit.text != text) return string("the line does not take it");
    return std::nullopt;
}

// Whether the lines about to be saved hold the value, read back with `show`'s reader, which
// knows nothing of the editor.
std::optional<string> Session::Stored(const Assignment& a) const {
    const Setting* s = Analysed().Find(a.setting->name);
    if (!s) return string("the editor cannot store it");
    // The value alone does not count as stored: a note on the setting makes it a failure too.
    if (s->value == Utf8(ShownValue(a)) && s->note.empty()) return std::nullopt;
    return "the editor shows it but cannot store it in the file (" + s->name + " stays " + s->Text() + ")";
}

}  // namespace qb::eep
