/*
 * Holds the state of the settings pages without any widgets and keeps it in step with the four
 * record lines of an image file. Open loads the lines into the labels and the record store, then
 * Auswerten0 to Auswerten3 decode them into control states. A changed control runs its handler,
 * which leads to one of WertZuweisen0 to WertZuweisen3; these encode the controls into digits and
 * rebuild the record line. Decoding sets controls through the same handlers, so a record line can
 * be rewritten while it is still being decoded, and the decoders therefore work on a copy. User
 * actions check page, lock or panel state where it matters and run their handlers inside
 * RunCommand, which turns exceptions into messages.
 */
#include "records/SettingsModel.h"

#include <algorithm>
#include <utility>

#include "image/AppError.h"
#include "image/HexText.h"
#include "image/ImageFile.h"
#include "image/QtText.h"
#include "records/Captions.h"
#include "records/Greeting.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"

using namespace qb::record0;

namespace qb {

namespace {

namespace gr = greeting;
namespace w = warning;

// Marks a slot without a display value. It is also entry 0 of the choice list after ChoiceRebuild,
// which is why values given back to the list are inserted at position 1 or 2 and never at 0.
const QString kDeaktiviertText = ToQ(kDeaktiviert);
// The two values that "Mod 2" fixes in slots 1 and 2.
const QString kWasser = ToQ(SlotText('1'));
const QString kOel = ToQ(SlotText('2'));
// Stands in Edit38 in place of a temperature while the warning is off (ShowOff).
const QString kOffText = QStringLiteral(" --- °C");
const QString kOverwriteQuestion =
    QStringLiteral("Datei bereits vorhanden. Wenn Sie jetzt auf OK klicken wird die Datei überschrieben.");
const QString kFileGone = QStringLiteral("Datei nicht mehr vorhanden");

// The radio buttons of pages 1 and 4: name, member, the panel that groups them, click handler.
struct RadioEntry {
    const char* name;
    RadioState TSettingsModel::*member;
    // Radios with the same number exclude each other: Check unchecks the whole group before it
    // checks one.
    int group;
    // Runs after the radio has been checked, so the handler can already encode from the new state.
    void (TSettingsModel::*click)();
};

using M = TSettingsModel;
// Radios whose change needs nothing but a new encoding of record 0 share RadioButton1Click; the
// others have a handler that also changes other controls. The CAN rows are not in this table:
// Check, RadioNamed and VisitControls go through Rows for them separately. A radio added here is
// found by name, locked and visited without further code, but its value must still be encoded and
// decoded.
const std::array<RadioEntry, 23> kRadios{{
    {"RadioButton2", &M::RadioButton2, 0, &M::RadioButton1Click},
    {"RadioButton1", &M::RadioButton1, 0, &M::RadioButton1Click},
    {"RadioButton53", &M::RadioButton53, 1, &M::RadioButton53Click},
    {"RadioButton52", &M::RadioButton52, 1, &M::RadioButton52Click},
    {"RadioButton55", &M::RadioButton55, 2, &M::RadioButton1Click},
    {"RadioButton54", &M::RadioButton54, 2, &M::RadioButton1Click},
    {"RadioButton10", &M::RadioButton10, 3, &M::RadioButton10Click},
    {"RadioButton9", &M::RadioButton9, 3, &M::RadioButton9Click},
    {"RadioButton8", &M::RadioButton8, 4, &M::RadioButton8Click},
    {"RadioButton3", &M::RadioButton3, 4, &M::RadioButton3Click},
    {"RadioButton7", &M::RadioButton7, 4, &M::RadioButton7Click},
    {"RadioButton14", &M::RadioButton14, 5, &M::RadioButton1Click},
    {"RadioButton13", &M::RadioButton13, 5, &M::RadioButton1Click},
    {"RadioButton12", &M::RadioButton12, 6, &M::RadioButton1Click},
    {"RadioButton11", &M::RadioButton11, 6, &M::RadioButton1Click},
    {"RadioButton6", &M::RadioButton6, 7, &M::RadioButton1Click},
    {"RadioButton5", &M::RadioButton5, 7, &M::RadioButton1Click},
    {"RadioButton28", &M::RadioButton28, 8, &M::RadioButton1Click},
    {"RadioButton27", &M::RadioButton27, 8, &M::RadioButton1Click},
    {"RadioButton30", &M::RadioButton30, 9, &M::RadioButton1Click},
    {"RadioButton29", &M::RadioButton29, 9, &M::RadioButton1Click},
    {"RadioButton57", &M::RadioButton57, 10, &M::RadioButton57Click},
    {"RadioButton56", &M::RadioButton56, 10, &M::RadioButton56Click},
}};
// The page each radio lies on is page 1 but for the warning row's pair (page 4).
constexpr int kWarningGroup = 10;

struct BarEntry {
    const char* name;
    BarState TSettingsModel::*member;
    void (TSettingsModel::*change)();
    int sheet;  // the page it lies on (0 = TabSheet1)
};
// MoveBar takes the page from here and refuses a bar on a hidden page. ScrollBar3 can therefore be
// moved by the user only while WertZuweisen0 shows page 3, that is, with RadioButton54 checked.
const std::array<BarEntry, 3> kBars{{
    {"ScrollBar1", &M::ScrollBar1, &M::ScrollBar1Change, 0},
    {"ScrollBar2", &M::ScrollBar2, &M::ScrollBar2Change, 0},
    {"ScrollBar3", &M::ScrollBar3, &M::ScrollBar3Change, 3},
}};

struct EditEntry {
    const char* name;
    EditState TSettingsModel::*member;
};
// The edits of the seven slots are missing here because they lie in SlotEdit and get their names
// from SlotEditName.
const std::array<EditEntry, 7> kEdits{{
    {"Edit9", &M::Edit9},
    {"Edit33", &M::Edit33},
    {"Edit29", &M::Edit29},
    {"Edit30", &M::Edit30},
    {"Edit36", &M::Edit36},
    {"Edit37", &M::Edit37},
    {"Edit38", &M::Edit38},
}};

// The "+" and "-" buttons of slots 1 to 7.
constexpr std::array<const char*, kSlotCount> kPlusNames{"SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
                                                         "SpeedButton7", "SpeedButton8", "SpeedButton1"};
// Index slot - 1, as for the "+" buttons. The numbers do not run on to the end: slot 7 has
// SpeedButton2, so a name cannot be computed from the slot.
constexpr std::array<const char*, kSlotCount> kMinusNames{"SpeedButton10", "SpeedButton11", "SpeedButton12",
                                                          "SpeedButton13", "SpeedButton14", "SpeedButton15",
                                                          "SpeedButton2"};

QString SlotEditName(int slot) { return QStringLiteral("Edit%1").arg(slot); }

// A character that the key filter lets into a greeting line.
bool IsAllowedInLine(QChar ch) {
    // The lower limit of 32 shuts out backspace, tab, carriage return and escape, which
    // IsAllowedCharacter accepts as key codes but which must not become text. Examples: "¼" has
    // byte BC (188) and passes; "ä" has byte E4 (228) and is refused.
    unsigned char code = 0;
    return ch.unicode() >= 32 && gr::ByteOfChar(ch.unicode(), code) && gr::IsAllowedCharacter(code);
}

// A temperature as the page shows it, made once for the scroll bar's range.
const QString& DegreesText(int temperature) {
    // Built at the first call; entry 0 belongs to kMinTemperature.
    static const std::array<QString, w::kTableSize> texts = [] {
        std::array<QString, w::kTableSize> all;
        for (int t = w::kMinTemperature; t <= w::kMaxTemperature; ++t)
            all[static_cast<std::size_t>(t - w::kMinTemperature)] = ToQ(w::DegreesText(t));
        return all;
    }();
    // A temperature outside the range throws from at(). The callers pass ScrollBar3's position,
    // which SetPosition keeps inside the same limits.
    return texts.at(static_cast<std::size_t>(temperature - w::kMinTemperature));
}

// How many characters are left in a greeting line (RemainingCharsText), made once: it depends
// only on the line's length, one byte per character.
const QString& RemainingText(const QString& line) {
    // Nine texts, for the lengths 0 to 8. The letters "A" are filler, since the text depends on
    // the length alone.
    static const std::array<QString, gr::kLineLength + 1> texts = [] {
        std::array<QString, gr::kLineLength + 1> all;
        for (int n = 0; n <= gr::kLineLength; ++n)
            all[static_cast<std::size_t>(n)] = ToQ(gr::RemainingCharsText(std::string(static_cast<std::size_t>(n), 'A')));
        return all;
    }();
    // A line longer than eight characters takes the last text, "alle Zeichen vergeben".
    return texts[static_cast<std::size_t>(std::min<qsizetype>(line.size(), gr::kLineLength))];
}

// The code written for a slot's text (SlotCodeOf), compared without converting the text: the
// codes' texts are plain ASCII.
char SlotCodeOfText(const QString& text) {
    // Length and first character are compared first, as a cheap test before the whole text. The
    // result 0 means "no slot code", and WertZuweisen0 then leaves the slot's field as it is.
    for (const SlotCode& c : kSlotCodes)
        if (text.size() == static_cast<qsizetype>(c.text.size()) && text.front().unicode() == static_cast<unsigned char>(c.text[0]) &&
            text == QLatin1StringView(c.text.data(), static_cast<qsizetype>(c.text.size())))
            return c.code;
    return 0;
}

// The text a slot shows for a code (SlotText), made once.
const QString& SlotTextOf(char code) {
    // Indexed by the character itself, so any char can be looked up; one that is no slot code
    // gives an empty text.
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> all;
        for (const SlotCode& c : kSlotCodes) all[static_cast<unsigned char>(c.code)] = ToQ(c.text);
        return all;
    }();
    return texts[static_cast<unsigned char>(code)];
}

// A level's hidden text set to the bar's position, where it differs.
void SetLevelText(EditState& edit, int position) {
    // Comparing a single character is enough because both level bars run from 1 to 9: position 3
    // matches "3". An unchanged text is not built again, which counts because WertZuweisen0 runs
    // many times during an open.
    if (edit.text.size() != 1 || edit.text.at(0).unicode() != u'0' + position) edit.text = QString::number(position);
}

// A level text's characters as the record takes them.
std::string LevelDigits(const EditState& edit) {
    // Short way for the usual single digit, without a conversion of the whole text.
    if (edit.text.size() == 1 && edit.text.at(0).unicode() < 128) return std::string(1, static_cast<char>(edit.text.at(0).unicode()));
    return edit.text.toLatin1().toStdString();
}

// --- the choice list

// Nothing selected, no current row.
void ChoiceSelectNone(ChoiceListState& list) { list.selected = list.current = -1; }

// Needed at each open: the list has lost the values that the previous file's slots showed, and
// DeleteListBox can only take entries away.
void ChoiceRebuild(ChoiceListState& list) {
    list.entries.clear();
    list.entries << kDeaktiviertText;
    for (auto name : kValueNames) list.entries << ToQ(name);
    ChoiceSelectNone(list);
}

// The position may equal the number of entries, which appends. With entry 2 selected, an insertion
// at 1 makes the selection 3, so the same text stays selected; -1 never moves, because positions
// start at 0.
void ChoiceInsert(ChoiceListState& list, int position, const QString& text) {
    if (position < 0 || position > list.entries.size()) throw InsertLineError();
    list.entries.insert(position, text);
    // The selection and the current row follow their entries.
    if (list.selected >= position) ++list.selected;
    if (list.current >= position) ++list.current;
}

// Expects a valid position. Two markers are kept: the selected entry and the current row. If the
// current row goes, the entry that moves into its place becomes current and also selected, or the
// new last entry if the end was removed: with five entries and row 4 current, removing row 4
// leaves row 3 current and selected. Callers that want nothing selected must call ChoiceSelectNone
// afterwards.
void ChoiceRemoveAt(ChoiceListState& list, int position) {
    // Noted before the removal, because the positions shift after it.
    const bool wasCurrent = list.current == position;
    list.entries.removeAt(position);
    if (list.selected == position)
        list.selected = -1;
    else if (list.selected > position)
        --list.selected;
    if (wasCurrent) {
        const auto count = static_cast<int>(list.entries.size());
        list.current = count == 0 ? -1 : std::min(position, count - 1);
        if (list.current >= 0) list.selected = list.current;
    } else if (list.current > position) {
        --list.current;
    }
}

// Removes the first entry equal to the text; the selected entry removed leaves nothing selected.
void ChoiceRemoveFirst(ChoiceListState& list, const QString& text) {
    // Kept from before the removal: ChoiceRemoveAt may move the selection to a neighbour, and then
    // the comparison below could no longer tell that the selected entry itself was removed.
    const int selected = list.selected;
    const auto at = list.entries.indexOf(text);
    if (at < 0) return;
    ChoiceRemoveAt(list, static_cast<int>(at));
    if (at == selected) ChoiceSelectNone(list);
}

}  // namespace

// Sets up the state before a file is open: the "off" choice in every group of kRadios, both levels
// at 1 and the controls locked. The flags are set directly and not through Check, so no handler
// runs and nothing is encoded while there is no image.
TSettingsModel::TSettingsModel() {
    // Until another answer function is set, every question counts as confirmed.
    Answer = [](const ModelMessage&) { return true; };
    for (std::string& label : AnzeigeLabel) label = "...";
    RadioButton2.checked = RadioButton53.checked = RadioButton55.checked = RadioButton10.checked = true;
    RadioButton8.checked = RadioButton14.checked = RadioButton12.checked = RadioButton6.checked = true;
    RadioButton28.checked = RadioButton30.checked = RadioButton57.checked = true;
    ScrollBar1 = BarState{kMinLevel, kMaxLevel, 1, false, true};
    ScrollBar2 = BarState{kMinLevel, kMaxLevel, 1, false, true};
    ScrollBar3 = BarState{w::kMinTemperature, w::kMaxTemperature, w::kStartTemperature, true, true};
    Edit29.maxLength = Edit30.maxLength = gr::kLineLength;
    // The warning page starts with the off look.
    ShowOff();
    // The window starts locked.
    Sperren();
}

// ---------------------------------------------------------------------------------------------
// The command boundary, messages and the event rule

void TSettingsModel::RunCommand(const std::function<void()>& action) {
    // A command started inside another one runs without its own catch. Its exception passes to the
    // outermost command, which stops there as a whole and shows a single message. What was changed
    // before the exception stays changed; nothing is rolled back.
    if (commandDepth_ > 0) {
        action();
        return;
    }
    ++commandDepth_;
    try {
        action();
    } catch (const std::exception&) {
        ShowError(std::current_exception());
    }
    --commandDepth_;
}

// Throws the stored exception again to find out its type. An AppError also brings a cause; for
// other exceptions the cause stays empty.
void TSettingsModel::ShowError(const std::exception_ptr& error) {
    ModelMessage box{ModelMessage::Kind::Error, QString::fromLatin1(kProgramTitle), {}, {}};
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        box.text = QString::fromStdString(ErrorBoxText(e.message()));
        box.cause = QString::fromStdString(e.cause());
    } catch (const std::exception& e) {
        box.text = QString::fromStdString(ErrorBoxText(e.what()));
    }
    Message(std::move(box));
}

// The message is stored before Shown is called, so the callback already finds it as the last entry
// of Messages.
void TSettingsModel::Message(ModelMessage message) {
    Messages.push_back(std::move(message));
    if (Shown) Shown();
}

// The question is recorded like any other message, then Answer decides. It is copied into the list
// and not moved, because Answer still needs it.
bool TSettingsModel::Ask(ModelMessage message) {
    Messages.push_back(message);
    if (Shown) Shown();
    return Answer(message);
}

// Finds the handler by the address of the bar, so the argument must be the model's own member; a
// copy would match no entry.
void TSettingsModel::RunBarHandler(const BarState& bar) {
    for (const BarEntry& e : kBars)
        if (&(this->*e.member) == &bar) return (this->*e.change)();
}

// Checks the radio (unchecking the others of its group); its handler runs when it was not
// checked before.
void TSettingsModel::Check(RadioState& radio) {
    // A radio that is already checked runs no handler and so causes no encoding. Decoders must not
    // count on a side effect of Check: Auswerten0, for example, sets the visibility of the level
    // bars itself and encodes once more at its end.
    if (radio.checked) return;
    for (const RadioEntry& e : kRadios) {
        if (&(this->*e.member) != &radio) continue;
        for (const RadioEntry& other : kRadios)
            if (other.group == e.group) (this->*other.member).checked = false;
        radio.checked = true;
        return (this->*e.click)();
    }
    // Not in kRadios, so it belongs to a CAN row. Each row is a group of its own, and all rows
    // share one handler.
    for (CanRowState& row : Rows) {
        if (&row.off != &radio && &row.on != &radio) continue;
        row.off.checked = row.on.checked = false;
        radio.checked = true;
        return RadioButton4Click();
    }
}

// Sets the bar's position, limited to its range; its handler runs when the position changed.
void TSettingsModel::SetPosition(BarState& bar, int position) {
    // The comparison uses the limited value: a level bar at 9 that is asked for 12 stays at 9, and
    // no handler runs.
    const int clamped = std::clamp(position, bar.minimum, bar.maximum);
    if (clamped == bar.position) return;
    bar.position = clamped;
    RunBarHandler(bar);
}

// Sets a greeting line's text (cut to its maximum length); its handler runs when it changed.
void TSettingsModel::SetGreetingText(int line, const QString& text) {
    // Used for changes made by the program; UserChangesGreeting is its counterpart for user input.
    // The text must be in place before the handler runs, because RefreshLine encodes from the
    // edit. The handler may call this method again with the upper-cased text.
    EditState& edit = GreetingEdit(line);
    const QString cut = text.left(edit.maxLength);
    if (cut == edit.text) return;
    edit.text = cut;
    edit.allSelected = false;
    line == 0 ? Edit29Change() : Edit30Change();
}

// ---------------------------------------------------------------------------------------------
// Record labels, the rebuild, tabs and locking

std::string TSettingsModel::RecordLabel(int record) const { return AnzeigeLabel.at(static_cast<std::size_t>(record)); }

void TSettingsModel::SetRecordLabel(int record, const std::string& line) {
    AnzeigeLabel.at(static_cast<std::size_t>(record)) = line;
}

// The last step of all four encoders, WertZuweisen0 to WertZuweisen3: the new digits of a record
// together with the position where its tail begins.
void TSettingsModel::RebuildRecord(int record, const std::string& digits, int tailStart) {
    Image.Rebuild(record, digits, tailStart, CurrentFileName, *this, *Reader);
}

void TSettingsModel::SetTabShown(int sheet, bool shown) { TabShown.at(static_cast<std::size_t>(sheet)) = shown; }

// Covers the radios of kRadios, the slots and saving. The CAN rows, the greeting lines and the
// bars are not touched here: their actions test the shown page, and a bar must also be visible and
// enabled.
void TSettingsModel::SetLockedControlsEnabled(bool enabled) {
    for (const RadioEntry& e : kRadios) (this->*e.member).enabled = enabled;
    for (std::size_t i = 0; i < SlotEdit.size(); ++i) {
        SlotEdit[i].enabled = enabled;
        PlusButton[i].enabled = enabled;
        MinusButton[i].enabled = enabled;
    }
    SaveEnabled = enabled;
}

// The state without an open image: at the start and after every successful write. Page 0 is not
// hidden; its controls are disabled instead.
void TSettingsModel::Sperren() {
    SetLockedControlsEnabled(false);
    ScrollBar1.visible = false;
    ScrollBar2.visible = false;
    for (int sheet : {1, 2, 3}) SetTabShown(sheet, false);
}

// Also enables buttons that the opened file may not allow, so it has to come before the decoding,
// which narrows them down again. The pages stay hidden until WertZuweisen0 shows them according to
// the switches.
void TSettingsModel::Entsperren() { SetLockedControlsEnabled(true); }

// ---------------------------------------------------------------------------------------------
// File commands

void TSettingsModel::OpenCancelled() { AuswahlPanelVisible = false; }

// Loads a file and decodes it; the order of the steps matters. The labels and the record store
// must be filled before the decoders read them. An exception in one decoder, such as greeting
// digits that are not hexadecimal, skips the decoders after it.
void TSettingsModel::Open(const QString& fileName) {
    RunCommand([&] {
        AuswahlPanelVisible = false;
        if (!Reader->Exists(fileName)) {
            Message({ModelMessage::Kind::Warning, {}, kFileGone, {}});
            return;
        }
        // The whole file is read before anything changes: a file that cannot be read or is too
        // short leaves the file being edited current.
        Lines lines = Reader->Read(fileName);
        if (lines.size() < 4) throw ListIndexError(static_cast<long long>(lines.size()));
        CurrentFileName = fileName;
        // Before Auswerten0, whose DeleteListBox then removes the values that the new file's slots
        // show.
        ChoiceRebuild(ListBox1);
        Image.FillFromFile(std::move(lines));
        for (int k = 0; k < 4; ++k) SetRecordLabel(k, Image.ListBox2()[static_cast<std::size_t>(k)]);
        Image.SetStoreFromList();
        // Before Auswerten0: in the other order this call would enable the "-" buttons of
        // deactivated slots and the slot buttons that "Mod 2" locks.
        Entsperren();
        Auswerten0();
        Auswerten1();
        Auswerten2();
        Auswerten3();
    });
}

// The lines may be the image's own list (Save passes ListBox2), so the list is cleared only after
// the write. If the write throws, the file name, the list and the unlocked controls stay as they
// were, and saving can be tried again. After a successful write a file has to be opened before
// editing can go on.
void TSettingsModel::WriteLinesAndLock(const QString& fileName, const Lines& lines) {
    WriteImageLines(fileName, lines);
    CurrentFileName = fileName;
    Image.ClearList();
    Sperren();
}

// Writes the image list back to the file it came from, which must still exist; SaveAs is the way
// to a new file. Without a file name or with an empty list nothing happens, and a declined
// question leaves everything unchanged.
void TSettingsModel::Save() {
    if (!SaveEnabled) return;
    RunCommand([&] {
        if (CurrentFileName.isEmpty()) return;
        if (!ImageFileExists(CurrentFileName)) {
            Message({ModelMessage::Kind::Warning, {}, kFileGone, {}});
            return;
        }
        if (Image.ListBox2().empty()) return;
        if (!Ask({ModelMessage::Kind::Question, {}, kOverwriteQuestion, {}})) return;
        WriteLinesAndLock(CurrentFileName, Image.ListBox2());
    });
}

// Takes its four records from the labels, unlike Save, which writes the image list. The question
// is asked only if something already exists under the name; declining it changes nothing.
void TSettingsModel::SaveAs(const QString& fileName) {
    if (!SaveEnabled) return;
    RunCommand([&] {
        // A record line that a rebuild refused is never written: the record store's is.
        std::array<std::string, 4> records;
        for (int k = 0; k < 4; ++k) {
            const std::string& shown = AnzeigeLabel[static_cast<std::size_t>(k)];
            records[static_cast<std::size_t>(k)] = IsCompleteRecordLine(shown) ? shown : Image.StoreLine(k);
        }
        const Lines lines = Image.LinesForSaveAs(records);
        if (PathExists(fileName) && !Ask({ModelMessage::Kind::Question, {}, kOverwriteQuestion, {}})) return;
        WriteLinesAndLock(fileName, lines);
    });
}

// ---------------------------------------------------------------------------------------------
// User actions on the controls

void TSettingsModel::ClickRadio(const QString& name) {
    if (RadioState* radio = RadioNamed(name)) ClickRadio(*radio);
}

// A click by the user: it is ignored for a disabled or already checked radio and on a hidden page.
// Decoders call Check directly and are not bound by these conditions.
void TSettingsModel::ClickRadio(RadioState& state) {
    RadioState* radio = &state;
    if (!radio->enabled || radio->checked) return;
    // Page 4's pair lies on the warning page, the CAN rows on theirs.
    bool onPage1 = false;
    for (const RadioEntry& e : kRadios)
        if (&(this->*e.member) == radio) onPage1 = e.group != kWarningGroup;
    // A CAN radio is not in kRadios, so onPage1 stays false and the page is 2; RadioButton56 and
    // RadioButton57 belong to group 10 and give page 3.
    const int sheet = onPage1 ? 0 : (radio == &RadioButton57 || radio == &RadioButton56) ? 3 : 2;
    if (!TabShown[static_cast<std::size_t>(sheet)]) return;
    RunCommand([&] { Check(*radio); });
}

void TSettingsModel::MoveBar(const QString& name, int position) {
    if (BarState* bar = BarNamed(name)) MoveBar(*bar, position);
}

// The position may lie outside the bar's range, as SetPosition limits it. ScrollBar3 is enabled
// only while RadioButton56 is checked, so with the warning off its position cannot be moved from
// here.
void TSettingsModel::MoveBar(BarState& bar, int position) {
    for (const BarEntry& e : kBars) {
        if (&(this->*e.member) != &bar) continue;
        if (!bar.visible || !bar.enabled || !TabShown[static_cast<std::size_t>(e.sheet)]) return;
        RunCommand([&] { SetPosition(bar, position); });
    }
}

void TSettingsModel::ClickSpeedButton(const QString& name) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const auto i = static_cast<std::size_t>(slot - 1);
        if (name == QLatin1String(kPlusNames[i])) ClickPlus(slot);
        if (name == QLatin1String(kMinusNames[i])) ClickMinus(slot);
    }
}

void TSettingsModel::ClickPlus(int slot) {
    if (PlusButton.at(static_cast<std::size_t>(slot - 1)).enabled) RunCommand([&] { PlusClick(slot); });
}

void TSettingsModel::ClickMinus(int slot) {
    if (MinusButton.at(static_cast<std::size_t>(slot - 1)).enabled) RunCommand([&] { MinusClick(slot); });
}

void TSettingsModel::ClickPanel38() {
    RunCommand([&] { Panel38Click(); });
}

void TSettingsModel::PressEscape() { AuswahlPanelVisible = false; }

// Selecting assigns nothing yet; ZUORDNEN does that, after a double click or Enter.
void TSettingsModel::SelectInList(int position) {
    if (!AuswahlPanelVisible) return;
    if (position >= 0 && position < ListBox1.entries.size())
        ListBox1.selected = ListBox1.current = position;
    else
        ListBox1.selected = -1;  // beside the rows: the current row stays
}

void TSettingsModel::DoubleClickInList(int position) {
    if (!AuswahlPanelVisible || position < 0 || position >= ListBox1.entries.size()) return;
    // The first click selects the row, the second picks it; the button's release then selects
    // the entry that has come under the pointer, if one has.
    ListBox1.selected = ListBox1.current = position;
    RunCommand([&] { ZUORDNEN(); });
    // Example with the entries D, A, B, C and a deactivated slot: a double click on position 2
    // gives B to the slot, and C, now at position 2, ends up selected. On position 3 the list
    // becomes one shorter, no entry lies there any more and nothing stays selected.
    if (position < ListBox1.entries.size()) ListBox1.selected = ListBox1.current = position;
}

// With nothing selected ZUORDNEN throws before it changes anything, so the panel stays open.
void TSettingsModel::EnterInList() {
    if (!AuswahlPanelVisible) return;
    RunCommand([&] { ZUORDNEN(); });
}

EditState& TSettingsModel::GreetingEdit(int line) { return line == 0 ? Edit29 : Edit30; }

// Handles the keys one by one. A refused character gives a message and is skipped while the keys
// after it still count; AcceptArrivingText, in contrast, refuses a pasted text as a whole.
void TSettingsModel::TypeInGreeting(int line, const QString& keys) {
    if (!TabShown[1]) return;
    for (const QChar key : keys) {
        const char16_t ch = key.unicode();
        // Editing keys carry control codes but type nothing.
        if (ch < 32 || ch == 127) continue;
        if (!IsAllowedInLine(key)) {
            Message({ModelMessage::Kind::Notice, QStringLiteral("Fehler"), QStringLiteral("Zeichen ist nicht erlaubt."), {}});
            continue;
        }
        // The text is looked up anew for every key, because the handler of the key before it has
        // already replaced small letters by capitals. The first key replaces a selected text, the
        // following ones are appended, and a full line takes no more keys.
        EditState& edit = GreetingEdit(line);
        if (edit.allSelected)
            UserChangesGreeting(line, QString(key));
        else if (edit.text.size() < edit.maxLength)
            UserChangesGreeting(line, edit.text + key);
    }
}

// The caret counts as standing at the end of the line, so the last character goes, or the whole
// text if it is selected.
void TSettingsModel::BackspaceInGreeting(int line) {
    if (!TabShown[1]) return;
    const EditState& edit = GreetingEdit(line);
    if (edit.text.isEmpty()) return;
    UserChangesGreeting(line, edit.allSelected ? QString() : edit.text.chopped(1));
}

// Does not shorten the text, so callers must keep to maxLength themselves. The selection ends even
// if the text stays the same; the handler runs only for a real change.
void TSettingsModel::UserChangesGreeting(int line, const QString& text) {
    EditState& edit = GreetingEdit(line);
    edit.allSelected = false;
    if (text == edit.text) return;
    edit.text = text;
    RunCommand([&] { line == 0 ? Edit29Change() : Edit30Change(); });
}

// Stops at the first refused character, so a text brings at most one message, and the caller then
// takes over none of it.
bool TSettingsModel::AcceptArrivingText(const QString& text) {
    for (const QChar ch : text) {
        if (!IsAllowedInLine(ch)) {
            Message({ModelMessage::Kind::Notice, QStringLiteral("Fehler"), QStringLiteral("Zeichen ist nicht erlaubt."), {}});
            return false;
        }
    }
    return true;
}

void TSettingsModel::PasteInGreeting(int line, const QString& text) {
    if (!TabShown[1]) return;
    if (!AcceptArrivingText(text)) return;
    const EditState& edit = GreetingEdit(line);
    // Pasted text takes the selection's place (nothing pasted removes it), or is added at the
    // caret as far as the line has room.
    if (text.isEmpty() && !edit.allSelected) return;
    // With "ABCDEF" in the line and "XYZ" pasted there is room for two, giving "ABCDEFXY". The
    // lower limit of 0 is needed because QString::left returns the whole string for a negative
    // length.
    if (edit.allSelected)
        UserChangesGreeting(line, text.left(edit.maxLength));
    else
        UserChangesGreeting(line, edit.text + text.left(std::max<qsizetype>(0, edit.maxLength - edit.text.size())));
}

// Behaves like a click into the line, selecting everything and pasting. An empty text clears the
// line. A refused text leaves the old one in place and selected.
void TSettingsModel::ReplaceGreeting(int line, const QString& text) {
    if (!TabShown[1]) return;
    // Has to come before the selection is set, because the click handling clears it.
    ClickGreeting(line);
    EditState& edit = GreetingEdit(line);
    edit.allSelected = !edit.text.isEmpty();
    if (!text.isEmpty() && !AcceptArrivingText(text)) return;
    UserChangesGreeting(line, text.left(edit.maxLength));
}

void TSettingsModel::EnterInGreeting(int line) {
    if (!TabShown[1]) return;
    // Enter in line 1 only moves the caret on to line 2.
    if (line == 1) RunCommand([&] { Fisanzeigeaktu(); });
}

void TSettingsModel::ClickGreeting(int line) {
    if (!TabShown[1]) return;
    GreetingEdit(line).allSelected = false;  // the press puts the caret where it clicks
    // The change handling also runs for a plain click, so record 1 is encoded again although the
    // text is the same.
    RunCommand([&] { line == 0 ? Edit29Change() : Edit30Change(); });
}

void TSettingsModel::EnterGreetingPage(int line) {
    if (!TabShown[1]) return;
    RunCommand([&] { Fisanzeigeaktu(); });
    GreetingEdit(line).allSelected = false;
}

// Changes the shown texts and nothing else. WertZuweisen3 encodes from WarnTempHex and
// WarnRohwertHex, so a text set here does not reach the record, and the next ScrollBar3Change
// overwrites it.
void TSettingsModel::SetWarningEdit(const QString& name, const QString& text) {
    if (!TabShown[3]) return;
    if (name == QLatin1String("Edit36")) Edit36.text = text;
    if (name == QLatin1String("Edit37")) Edit37.text = text;
}

// ---------------------------------------------------------------------------------------------
// Page 1: general settings

const QString& TSettingsModel::SlotText(int slot) const { return SlotEdit.at(static_cast<std::size_t>(slot - 1)).text; }

// Sets the text without a handler or an encoding; callers finish their changes and then encode
// with WertZuweisen0.
void TSettingsModel::SetSlot(int slot, const QString& text) { SlotEdit.at(static_cast<std::size_t>(slot - 1)).text = text; }

// The lasting effect is on the "+" buttons, which WertZuweisen0 does not touch; it works out the
// "-" buttons anew each time.
void TSettingsModel::EnableSlotButtonsOneAndTwo(bool enabled) {
    for (std::size_t i : {0u, 1u}) {
        PlusButton[i].enabled = enabled;
        MinusButton[i].enabled = enabled;
    }
}

// A level digit "1" to "9" becomes the level text; the bar then takes the level text's value.
void TSettingsModel::DecodeLevel(const std::string& line, FieldId field, EditState& text, BarState& bar) {
    // Digit "7" sets the text to "7" and the bar to 7. If the digit is not 1 to 9, the text is
    // either empty or already holds the bar's position from an earlier encoding; in both cases the
    // bar stays where it is, and its position is what gets written.
    if (const auto level = ReadLevel(line, field)) text.text = QString::number(*level);
    bool isNumber = false;
    const int wanted = text.text.toInt(&isNumber);
    SetPosition(bar, isNumber ? wanted : bar.position);
    text.text = QString::number(bar.position);
}

void TSettingsModel::Auswerten0() {
    // One copy of the line: the label changes while handlers encode during decoding.
    const std::string line = RecordLabel(0);
    // Slots of the previous file must not survive. "Mod 2" below would otherwise put their old
    // values into the freshly built choice list. While a slot is empty, the encodings that run
    // during decoding leave its field alone.
    for (EditState& edit : SlotEdit) edit.text.clear();
    Edit9.text.clear();
    Edit33.text.clear();

    // The version marker: without it the window closes once the open command has finished.
    if (!HasVersionMarker(line)) {
        Message({ModelMessage::Kind::Notice, ToQ(kVersionMessageTitle), ToQ(kVersionMessage), {}});
        Closing = true;
    }

    // Here and for the other switches an unreadable value leaves the radios as they were, and the
    // encoding at the end writes that state.
    if (const auto on = ReadSwitch(line, kCanDongle)) Check(*on ? RadioButton1 : RadioButton2);
    if (const auto on = ReadSwitch(line, kSteeringWheel)) {
        Check(*on ? RadioButton9 : RadioButton10);
        // Set here as well as in the click handlers, because Check runs no handler if the radio is
        // already in the wanted state, while Sperren may have hidden the bar.
        ScrollBar1.visible = *on;
    }
    DecodeLevel(line, kSteeringLevel, Edit9, ScrollBar1);
    if (const auto mode = ReadStart(line)) {
        switch (*mode) {
            case StartMode::Mod1: Check(RadioButton3); break;
            case StartMode::Mod2:
                Check(RadioButton7);
                // Repeated because RadioButton7 may still be checked from the file before: Check
                // then does nothing, and Entsperren has just enabled these buttons.
                EnableSlotButtonsOneAndTwo(false);
                break;
            case StartMode::Off: Check(RadioButton8); break;
        }
    }

    // Display slots, code by code over slots 1 to 7; then the list loses the values shown.
    for (const char code : kSlotDecodeOrder)
        for (int slot = 1; slot <= kSlotCount; ++slot)
            if (SlotDigit(line, slot) == code) SetSlot(slot, SlotTextOf(code));
    // Only after all slots are filled, so that one pass removes every value shown.
    DeleteListBox();
    // A slot whose digit is no slot code stays empty; the file's digit is written back for it.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Example: "a" is written back as "A" and "x" as "0". The entry lasts because the empty
        // slot text has no code, so WertZuweisen0 keeps the field.
        const char digit = SlotDigit(line, slot);
        if (digit != '\0' && qb::SlotText(digit).empty())
            FieldTexts[SlotField(slot)] = std::string(1, KeptSlotDigit(digit));
    }

    // The "on" radio stands first in each pair. These pairs and the ones in WertZuweisen0 must
    // name the same radios, or a setting would be read from one switch and written to another.
    const std::array<std::pair<FieldId, std::pair<RadioState*, RadioState*>>, 6> switches{{
        {kRoundWater, {&RadioButton13, &RadioButton14}},
        {kRoundOil, {&RadioButton11, &RadioButton12}},
        {kRoundBoost, {&RadioButton5, &RadioButton6}},
        {kRoundChargeAir, {&RadioButton27, &RadioButton28}},
        {kRoundExhaust, {&RadioButton29, &RadioButton30}},
        {kWarning, {&RadioButton54, &RadioButton55}},
    }};
    for (const auto& [field, buttons] : switches)
        if (const auto on = ReadSwitch(line, field)) Check(*on ? *buttons.first : *buttons.second);

    if (const auto on = ReadSwitch(line, kGreeting)) {
        Check(*on ? RadioButton52 : RadioButton53);
        ScrollBar2.visible = *on;
    }
    DecodeLevel(line, kGreetingLevel, Edit33, ScrollBar2);

    // The final encoding decides record line 0.
    WertZuweisen0();
}

// Encodes page 1 completely from its controls, whichever of them changed. It also brings along
// what depends on them: the pages shown, the level texts and the "-" buttons. FieldTexts keeps the
// last valid text of each field for cases in which a control gives none.
void TSettingsModel::WertZuweisen0() {
    auto& t = FieldTexts;
    auto set = [&](FieldId id, std::string_view text) {
        if (t[id] != text) t[id].assign(text);
    };

    set(kCanDongle, SwitchCode(kCanDongle, RadioButton1.checked));
    // The CAN page is shown only with the CAN dongle switched on; the greeting and warning pages
    // follow their switches in the same way further down.
    SetTabShown(2, RadioButton1.checked);

    // The level texts follow the bars (one digit each, the bars' range being 1 to 9).
    SetLevelText(Edit9, ScrollBar1.position);
    SetLevelText(Edit33, ScrollBar2.position);

    set(kGreeting, SwitchCode(kGreeting, RadioButton52.checked));
    SetTabShown(1, RadioButton52.checked);
    set(kGreetingLevel, LevelDigits(Edit33));

    // If neither radio is checked, the field keeps its previous text; the same holds for the start
    // behaviour below.
    if (RadioButton9.checked)
        set(kSteeringWheel, SwitchCode(kSteeringWheel, true));
    else if (RadioButton10.checked)
        set(kSteeringWheel, SwitchCode(kSteeringWheel, false));
    set(kSteeringLevel, LevelDigits(Edit9));

    if (RadioButton7.checked)
        set(kStartBehaviour, StartCode(StartMode::Mod2));
    else if (RadioButton8.checked)
        set(kStartBehaviour, StartCode(StartMode::Off));
    else if (RadioButton3.checked)
        set(kStartBehaviour, StartCode(StartMode::Mod1));

    // A slot text without a slot code keeps the field's previous text.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const char code = SlotCodeOfText(SlotText(slot));
        if (code != 0) set(SlotField(slot), std::string_view(&code, 1));
    }
    set(kReservedByte6Low, kFields[kReservedByte6Low].fixed);

    // The "-" buttons: slots 1 and 2 are locked while "Mod 2" is selected.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // A deactivated slot has no value that could go back to the list.
        bool enabled = SlotText(slot) != kDeaktiviertText;
        if (slot <= 2 && RadioButton7.checked) enabled = false;
        MinusButton[static_cast<std::size_t>(slot - 1)].enabled = enabled;
    }

    // Must stay in the order of kRoundingSwitches, since the loop joins the two by index.
    const std::array<const RadioState*, 5> roundingOn{&RadioButton13, &RadioButton11, &RadioButton5, &RadioButton27,
                                                      &RadioButton29};
    for (std::size_t i = 0; i < kRoundingSwitches.size(); ++i)
        set(kRoundingSwitches[i], SwitchCode(kRoundingSwitches[i], roundingOn[i]->checked));

    set(kWarning, SwitchCode(kWarning, RadioButton54.checked));
    SetTabShown(3, RadioButton54.checked);
    set(kReservedByte13, kFields[kReservedByte13].fixed);

    // A buffer shared with WertZuweisen2, so each of them empties it before use. The fields make
    // up 30 digits, positions 10 to 39; the version marker from position 40 on is not among them.
    digits_.clear();
    for (const std::string& text : t) digits_ += text;  // the field texts joined (JoinFieldTexts)
    RebuildRecord(0, digits_, kTailStartRecord0);
}

void TSettingsModel::RadioButton1Click() { WertZuweisen0(); }

void TSettingsModel::RadioButton9Click() {
    ScrollBar1.visible = true;
    WertZuweisen0();
}

void TSettingsModel::RadioButton10Click() {
    ScrollBar1.visible = false;
    WertZuweisen0();
}

void TSettingsModel::ScrollBar1Change() {
    Edit9.text = QString::number(ScrollBar1.position);
    WertZuweisen0();
}

void TSettingsModel::RadioButton52Click() {
    ScrollBar2.visible = true;
    WertZuweisen0();
}

void TSettingsModel::RadioButton53Click() {
    ScrollBar2.visible = false;
    WertZuweisen0();
}

void TSettingsModel::ScrollBar2Change() {
    Edit33.text = QString::number(ScrollBar2.position);
    WertZuweisen0();
}

void TSettingsModel::RadioButton8Click() {
    // Before the encoding: this enables both "-" buttons, and WertZuweisen0 then disables the one
    // of a deactivated slot. Slots 1 and 2 keep the values that "Mod 2" gave them but can be
    // changed again.
    EnableSlotButtonsOneAndTwo(true);
    WertZuweisen0();
}

void TSettingsModel::RadioButton3Click() { RadioButton8Click(); }

// "Mod 2" fixes slot 1 to "Wassertemperatur" and slot 2 to "Oeltemperatur".
void TSettingsModel::RadioButton7Click() {
    AuswahlPanelVisible = false;
    // The old values of slots 1 and 2 go back to the list before they are overwritten, otherwise
    // they could no longer be chosen. Slot 1 may hold the oil and slot 2 the water temperature:
    // both are then inserted here and taken out again by the removals below.
    const QString first = SlotText(1);
    if (!first.isEmpty() && first != kWasser && first != kDeaktiviertText) ChoiceInsert(ListBox1, 1, first);
    const QString second = SlotText(2);
    if (!second.isEmpty() && second != kOel && second != kDeaktiviertText) ChoiceInsert(ListBox1, 2, second);
    SetSlot(1, kWasser);
    SetSlot(2, kOel);
    EnableSlotButtonsOneAndTwo(false);
    // The two values now belong to slots 1 and 2, so another slot that shows one of them is
    // deactivated; a value is not to appear twice.
    for (const QString& value : {kWasser, kOel})
        for (int slot = 3; slot <= kSlotCount; ++slot)
            if (SlotText(slot) == value) SetSlot(slot, kDeaktiviertText);
    ChoiceRemoveFirst(ListBox1, kWasser);
    ChoiceRemoveFirst(ListBox1, kOel);
    WertZuweisen0();
}

void TSettingsModel::Panel38Click() { WertZuweisen3(); }

// ---------------------------------------------------------------------------------------------
// Display slots and the choice list

void TSettingsModel::DeleteListBox() {
    QStringList shown;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const QString text = SlotText(slot);
        // "Deaktiviert" is no value name, so it is not collected and its entry stays in the list.
        if (IsValueName(text.toStdString())) shown.append(text);
    }
    // From the bottom up; the entry selected before removed leaves nothing selected.
    if (shown.isEmpty()) return;
    // Can be compared with i although entries are removed on the way: going upwards from the end,
    // a removal shifts only positions that have already been visited.
    const int selected = ListBox1.selected;
    for (int i = static_cast<int>(ListBox1.entries.size()) - 1; i >= 0; --i) {
        if (!shown.contains(ListBox1.entries[i])) continue;
        ChoiceRemoveAt(ListBox1, i);
        if (i == selected) ChoiceSelectNone(ListBox1);
    }
}

void TSettingsModel::PlusClick(int slot) {
    // Remembers the slot for ZUORDNEN, which runs later as a separate command once an entry has
    // been picked.
    AktiverPlatz = slot;
    AuswahlPanelVisible = true;
    WertZuweisen0();
}

void TSettingsModel::MinusClick(int slot) {
    // Retoure returns early for an empty slot, without an encoding that would update the button;
    // in that case this line alone disables it.
    MinusButton.at(static_cast<std::size_t>(slot - 1)).enabled = false;
    AktiverPlatz = slot;
    Retoure();
    AktiverPlatz = 0;
}

void TSettingsModel::ZUORDNEN() {
    const int selected = ListBox1.selected;
    // Checked before anything changes, so slot, list and panel stay as they are.
    if (selected < 0) throw ListIndexError(-1);
    const int slot = AktiverPlatz;
    if (slot >= 1 && slot <= kSlotCount) {
        // The entry itself: Retoure may insert above it, and the selection follows it.
        const QString text = ListBox1.entries[selected];
        // Example: slot 3 shows A, the list is "Deaktiviert", B, C, and C is selected at 2.
        // Retoure inserts A at 1, which moves the selection to 3; removing the selected entry then
        // leaves "Deaktiviert", A, B. The position read at the start would hit B instead.
        Retoure();
        if (text == kDeaktiviertText) {
            SetSlot(slot, kDeaktiviertText);
        } else if (text != SlotText(slot)) {
            SetSlot(slot, text);
            ChoiceRemoveAt(ListBox1, ListBox1.selected);
            // ChoiceRemoveAt may have selected the neighbouring entry, which a further Enter would
            // then assign.
            ChoiceSelectNone(ListBox1);
            WertZuweisen0();
        }
    }
    AuswahlPanelVisible = false;
}

// Gives the value of the active slot back to the list, directly below "Deaktiviert", and
// deactivates the slot. Used by the "-" buttons and by ZUORDNEN before a new value goes in.
// Without an active slot or with an empty one it just closes the panel.
void TSettingsModel::Retoure() {
    AuswahlPanelVisible = false;
    const int slot = AktiverPlatz;
    if (slot < 1 || slot > kSlotCount) return;
    const QString text = SlotText(slot);
    if (text.isEmpty()) return;
    if (text != kDeaktiviertText) ChoiceInsert(ListBox1, 1, text);
    SetSlot(slot, kDeaktiviertText);
    WertZuweisen0();
}

// ---------------------------------------------------------------------------------------------
// Page 2: greeting

void TSettingsModel::Auswerten1() {
    // The copy is needed: clearing the edits below runs their handlers, which rebuild record 1
    // from empty lines before it has been decoded.
    const std::string line = RecordLabel(1);
    SetGreetingText(0, QString());
    SetGreetingText(1, QString());
    for (int k = 0; k < 2; ++k) {
        const QString text = gr::TextOfBytes(gr::DecodeLine(gr::LineDigits(line, k)));
        // The line's change handling runs also when the text stays the same.
        if (GreetingEdit(k).text == text)
            k == 0 ? Edit29Change() : Edit30Change();
        else
            SetGreetingText(k, text);
    }
}

// Joins both lines, 16 digits each, to the data of positions 10 to 41. Both hex texts must be up
// to date, which Fisanzeigeaktu sees to.
void TSettingsModel::WertZuweisen1() { RebuildRecord(1, Zeile1Hex + Zeile2Hex, kTailStartRecords123); }

void TSettingsModel::RefreshLine(int line) {
    EditState& edit = GreetingEdit(line);
    std::string& hex = line == 0 ? Zeile1Hex : Zeile2Hex;
    hex = gr::TextToHexPadded(gr::BytesOfText(edit.text));
    // Writing the capitals back runs the line's change handling once more from here.
    const QString upper = gr::UpperText(edit.text);
    // This leads through LineChange back into this method. The second time the text equals its
    // capitals, so the chain ends after one extra round: "ab" becomes "AB", and "AB" stays.
    if (upper != edit.text) SetGreetingText(line, upper);
    (line == 0 ? Label7 : Label9) = RemainingText(edit.text);
}

// Refreshes both lines even if one changed, because the record is always encoded from the two
// together.
void TSettingsModel::Fisanzeigeaktu() {
    RefreshLine(0);
    RefreshLine(1);
    WertZuweisen1();
}

void TSettingsModel::LineChange(int line) {
    // After every change the caret stands at the end of the line, nothing selected.
    GreetingEdit(line).allSelected = false;
    (line == 0 ? Label7 : Label9) = RemainingText(GreetingEdit(line).text);
    Fisanzeigeaktu();
}

void TSettingsModel::Edit29Change() { LineChange(0); }
void TSettingsModel::Edit30Change() { LineChange(1); }

// ---------------------------------------------------------------------------------------------
// Page 3: CAN identifiers

void TSettingsModel::RadioButton4Click() {
    // Encodes the rows, then reads the result back, so the radios show what was really stored: if
    // the rebuild refused the line, they return to the values of the record store. The round ends
    // because Check does nothing for a row that already agrees with the line.
    WertZuweisen2();
    Auswerten2();
}

void TSettingsModel::WertZuweisen2() {
    digits_.clear();
    // A row with neither radio checked is written as off.
    for (const CanRowState& row : Rows) digits_ += row.on.checked ? can::kOn : can::kOff;  // EncodeRows
    RebuildRecord(2, digits_, kTailStartRecords123);
}

// The CAN rows decode the label's line when it is a complete record line, otherwise (the rebuild
// could not store it) the record store's.
void TSettingsModel::Auswerten2() {
    // A copy of the line, in place where it is a complete record line (the usual case): the
    // checks below run the handler, which encodes and decodes again.
    std::array<char, kRecordLineLength> kept{};
    std::string other;
    std::string_view line;
    if (IsCompleteRecordLine(AnzeigeLabel[2])) {
        std::copy(AnzeigeLabel[2].begin(), AnzeigeLabel[2].end(), kept.begin());
        line = std::string_view(kept.data(), kept.size());
    } else {
        other = Image.StoreLine(2);
        line = other;
    }
    for (std::size_t k = 0; k < Rows.size(); ++k) {
        // Suppose the file changes rows 0 and 5. The Check for row 0 encodes all rows, row 5 still
        // with its old state, and so overwrites the label; the copy still holds the file's value
        // when the loop gets to row 5. A value that is neither on nor off leaves the row alone.
        // Unlike Auswerten0, no encoding follows at the end.
        switch (can::ReadRow(line, static_cast<int>(k))) {
            case can::RowValue::On: Check(Rows[k].on); break;
            case can::RowValue::Off: Check(Rows[k].off); break;
            case can::RowValue::Other: break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Page 4: the oil-temperature warning

void TSettingsModel::ShowOff() {
    // The bar's position is kept, so RadioButton56Click can show the same temperature again.
    ScrollBar3.enabled = false;
    Edit38.text = kOffText;
    Edit38.enabled = false;
}

// Derives everything from the position: the shown degrees, the temperature byte and the raw value.
// WarnTempHex and WarnRohwertHex are what the record receives and must be set before the encoding.
void TSettingsModel::ScrollBar3Change() {
    const int p = ScrollBar3.position;
    Edit38.text = DegreesText(p);
    const std::string hex = ByteToHex(static_cast<unsigned>(p));
    Edit36.text = BytesToQ(hex);
    WarnTempHex = hex;
    Edit37.text = BytesToQ(w::RawValueFor(p));
    WarnRohwertHex = Edit37.text.toLatin1().toStdString();
    WertZuweisen3();
}

void TSettingsModel::RadioButton57Click() {
    ShowOff();
    WertZuweisen3();
}

void TSettingsModel::RadioButton56Click() {
    ScrollBar3.enabled = true;
    Edit38.enabled = true;
    // Replaces the " --- °C" that ShowOff left behind.
    Edit38.text = DegreesText(ScrollBar3.position);
    WertZuweisen3();
}

// The temperature and the raw value are written with the warning off as well, so the chosen
// temperature is still in the record when the warning is switched on again.
void TSettingsModel::WertZuweisen3() {
    const bool on = RadioButton56.checked;
    ScrollBar3.enabled = on;
    RebuildRecord(3, w::EncodeDigits(on ? w::kSwitchOn : w::kSwitchOff, WarnTempHex, WarnRohwertHex),
                  kTailStartRecords123);
}

void TSettingsModel::Auswerten3() {
    const std::string line = RecordLabel(3);
    Edit36.text.clear();
    Edit37.text.clear();
    const std::string_view temperatureByte = w::PairAt(line, w::kTemperaturePosition);
    // The byte is read as a hex number and limited to the bar's range, so the bar and the record
    // carry the limited temperature.
    const int position = w::ClampTemperature(HexTextToInt64(temperatureByte));
    // The scroll-move handling runs once for the resulting position.
    const int before = ScrollBar3.position;
    SetPosition(ScrollBar3, position);
    // SetPosition runs the handler only for a new position. If the file holds the one already set,
    // the texts and hex values would otherwise stay cleared or old.
    if (ScrollBar3.position == before) ScrollBar3Change();

    const std::string_view switchDigits = w::PairAt(line, w::kSwitchPosition);
    if (switchDigits == w::kSwitchOff) {
        Check(RadioButton57);
    } else if (switchDigits == w::kSwitchOn) {
        // Runs RadioButton56Click only if the warning was off before; the two lines below have to
        // hold in either case. Edit36 then shows the digits as they stand in the file, not those
        // of the limited position.
        Check(RadioButton56);
        ScrollBar3.enabled = true;
        Edit36.text = BytesToQ(temperatureByte);
    }
    // ScrollBar3Change above wrote a temperature into Edit38 even with the warning off; this
    // restores the off look.
    if (RadioButton57.checked) ShowOff();
}

// ---------------------------------------------------------------------------------------------
// The controls by name

void TSettingsModel::VisitControls(const ControlVisitor& visitor) const {
    // Hands each control to the visitor under its name; a kind without a callback is skipped. CAN
    // radios and slot edits follow the tables, because they are kept in arrays of their own.
    if (visitor.radio) {
        for (const RadioEntry& e : kRadios) visitor.radio(QLatin1String(e.name), this->*e.member);
        for (std::size_t k = 0; k < Rows.size(); ++k) {
            visitor.radio(QLatin1String(can::kRows[k].offRadio), Rows[k].off);
            visitor.radio(QLatin1String(can::kRows[k].onRadio), Rows[k].on);
        }
    }
    if (visitor.bar)
        for (const BarEntry& e : kBars) visitor.bar(QLatin1String(e.name), this->*e.member);
    if (visitor.edit) {
        for (const EditEntry& e : kEdits) visitor.edit(QLatin1String(e.name), this->*e.member);
        for (int slot = 1; slot <= kSlotCount; ++slot) visitor.edit(SlotEditName(slot), SlotEdit[static_cast<std::size_t>(slot - 1)]);
    }
    if (visitor.button) {
        for (std::size_t i = 0; i < kPlusNames.size(); ++i) {
            visitor.button(QLatin1String(kPlusNames[i]), PlusButton[i]);
            visitor.button(QLatin1String(kMinusNames[i]), MinusButton[i]);
        }
    }
}

// Returns the model's own state and not a copy, which Check and ClickRadio need because they
// recognise a radio by its address. An unknown name gives nullptr, which the caller must test.
RadioState* TSettingsModel::RadioNamed(const QString& name) {
    for (const RadioEntry& e : kRadios)
        if (name == QLatin1String(e.name)) return &(this->*e.member);
    for (std::size_t k = 0; k < Rows.size(); ++k) {
        if (name == QLatin1String(can::kRows[k].offRadio)) return &Rows[k].off;
        if (name == QLatin1String(can::kRows[k].onRadio)) return &Rows[k].on;
    }
    return nullptr;
}

BarState* TSettingsModel::BarNamed(const QString& name) {
    for (const BarEntry& e : kBars)
        if (name == QLatin1String(e.name)) return &(this->*e.member);
    return nullptr;
}

}  // namespace qb
