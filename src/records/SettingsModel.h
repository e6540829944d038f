#pragma once
// The settings of an image as plain values, without a window: every state that the main window
// keeps for them (its controls' checks, positions, texts, enabled and visible states, the field
// texts, the HEX-code labels, the record store, ListBox2, the choice list ListBox1 and
// AktiverPlatz), the event rule of the window's controls, the decoders and encoders, and one
// operation per user action. Each operation changes the state exactly as the same action in
// the main window does; errors end the action and are kept as the error box's message, as the
// window's command boundary shows them. Needs Qt Core only.
//
// The controls keep the names they have in the window (RadioButton1, ScrollBar1, Edit29, ...),
// so that a control of the model and its widget are found by one name.
#include <QString>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/RecordImage.h"
#include "records/CanLayout.h"
#include "records/Record0Layout.h"

namespace qb {

// --- the state of one control

struct RadioState {
    bool checked = false;
    bool enabled = true;
};

struct BarState {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    bool visible = true;
    bool enabled = true;
};

struct EditState {
    QString text;
    int maxLength = 32767;  // a line edit's own limit where the window sets none
    bool enabled = true;
    // All of the text is selected (a greeting line selected whole for text that its filter then
    // refused): the next character, Backspace or paste replaces it. The caret is otherwise at
    // the end of the text, where every change of a greeting line puts it.
    bool allSelected = false;
};

struct ButtonState {
    bool enabled = true;
};

// The choice list ListBox1: its entries from the top, the selected position and the current one
// (-1: none). It never sorts; selection and current row follow their entry when entries above it
// come or go. The current row is where the last click on a row was; a click beside the rows
// clears the selection but keeps it. When the current entry leaves the list, the list makes the
// entry behind it (or, at the end, the one before) current and selected, as a list of one
// selection keeps one entry selected.
struct ChoiceListState {
    QStringList entries;
    int selected = -1;
    int current = -1;
    bool operator==(const ChoiceListState&) const = default;
};

// A message box the window would have shown: its kind, title and text (and, for an error, the
// system's words beneath it).
struct ModelMessage {
    enum class Kind { Notice, Warning, Question, Error };
    Kind kind = Kind::Notice;
    QString title;
    QString text;
    QString cause;
    bool operator==(const ModelMessage&) const = default;
};

class TSettingsModel : private IRecordLabels {
public:
    TSettingsModel();

    // The answer to a question (the overwrite question): OK unless set otherwise.
    std::function<bool(const ModelMessage&)> Answer;
    // Called as each message box is shown (it is already the last of Messages, a question not yet
    // answered): the moment the window's box is on the screen, the state behind it. Nothing
    // unless set.
    std::function<void()> Shown;
    // Where the open and every rebuild read the image file: the disk unless set otherwise. It
    // must outlive the model's use of it.
    const IImageFileReader* Reader = &DiskReader();

    // --- user actions. Each runs as the window runs a command: an error ends it and is kept as
    // the error box's message. An action on a control that the user cannot reach at the moment
    // (disabled, hidden, on a page whose tab is not shown, a full greeting line) does nothing,
    // as the window does nothing.

    // Opens the file as the open command does after its dialog: the file read whole first, then
    // the choice list rebuilt, the records decoded.
    void Open(const QString& fileName);
    // The open command cancelled in its dialog: only the selection panel closes.
    void OpenCancelled();
    // "Datei speichern", answering the overwrite question with Answer.
    void Save();
    // "Datei speichern unter ..." to the file, answering the overwrite question with Answer.
    void SaveAs(const QString& fileName);
    // A click on a radio button, by its name or itself.
    void ClickRadio(const QString& name);
    void ClickRadio(RadioState& radio);
    // A move of a scroll bar to a position (clamped to its range), by its name or itself.
    void MoveBar(const QString& name, int position);
    void MoveBar(BarState& bar, int position);
    // A click on a display slot's "+" (SpeedButton3 ...) or "-" (SpeedButton10 ...) button, by
    // its name or by the slot (1 to 7).
    void ClickSpeedButton(const QString& name);
    void ClickPlus(int slot);
    void ClickMinus(int slot);
    // A click on the panel of the warning settings (Panel38) itself.
    void ClickPanel38();
    // Escape anywhere in the window: the selection panel closes.
    void PressEscape();
    // Selects the choice list's entry at the position (-1: nothing), as a click on a row does.
    void SelectInList(int position);
    // A double click on the choice list's entry at the position: it is selected, then picked.
    void DoubleClickInList(int position);
    // Enter in the choice list: the selected entry is picked.
    void EnterInList();
    // (Greeting lines are numbered 0 for line 1, Edit29, and 1 for line 2, Edit30.)
    // Typed characters into greeting line 1 (Edit29) or 2 (Edit30), one key each, with the caret
    // at the end of the line: each passes the key filter or is refused with its message.
    void TypeInGreeting(int line, const QString& keys);
    // Backspace in a greeting line (caret at its end).
    void BackspaceInGreeting(int line);
    // Pastes text at the end of a greeting line: all of it passes the filter or none.
    void PasteInGreeting(int line, const QString& text);
    // A click into a greeting line, all of its text selected, and the text arriving at once in
    // its place, as an input tool brings it (the empty text: Delete). The text passes the filter
    // whole or not at all.
    void ReplaceGreeting(int line, const QString& text);
    // Enter in a greeting line: line 1 moves on to line 2, line 2 takes the lines over again.
    void EnterInGreeting(int line);
    // A click into a greeting line.
    void ClickGreeting(int line);
    // The keyboard focus enters the greeting page from elsewhere in the window, at a greeting
    // line (0 or 1), and leaves it again: the page takes the lines over again, and the line,
    // selected whole as the focus came and unselected as it left, has nothing selected.
    void EnterGreetingPage(int line);
    // Typing into the warning page's hex edits (Edit36, Edit37), which store nothing by
    // themselves; the text is set as typed.
    void SetWarningEdit(const QString& name, const QString& text);

    // --- the decoders and encoders, and the methods they share
    void Auswerten0();
    void Auswerten1();
    void Auswerten2();
    void Auswerten3();
    void WertZuweisen0();
    void WertZuweisen1();
    void WertZuweisen2();
    void WertZuweisen3();
    void DeleteListBox();
    void ZUORDNEN();
    void Retoure();
    void Fisanzeigeaktu();
    void Sperren();
    void Entsperren();

    // --- handlers
    void RadioButton1Click();
    void RadioButton9Click();
    void RadioButton10Click();
    void ScrollBar1Change();
    void RadioButton52Click();
    void RadioButton53Click();
    void ScrollBar2Change();
    void RadioButton8Click();
    void RadioButton3Click();
    void RadioButton7Click();
    void Panel38Click();
    void RadioButton4Click();  // every CAN row
    void ScrollBar3Change();
    void RadioButton57Click();
    void RadioButton56Click();
    void Edit29Change();
    void Edit30Change();

    // --- state: the main window
    QString CurrentFileName;
    RecordImage Image;
    std::array<std::string, 4> AnzeigeLabel;  // the HEX-code labels' record lines
    ChoiceListState ListBox1;
    bool AuswahlPanelVisible = false;
    int AktiverPlatz = 0;
    // Whether the tabs of TabSheet1 .. TabSheet4 are shown.
    std::array<bool, 4> TabShown{true, false, false, false};
    // The menu items "Datei speichern" and "Datei speichern unter ..." (enabled while unlocked).
    bool SaveEnabled = false;
    // The window was closed (an image without the version marker); the program ends.
    bool Closing = false;
    // Every message box so far, in order.
    std::vector<ModelMessage> Messages;
    // The error box for an error of a command (the window's command boundary shows it so).
    void ShowError(const std::exception_ptr& error);

    // --- state: page 1
    RadioState RadioButton1, RadioButton2;    // CAN Dongle ON, OFF
    RadioState RadioButton52, RadioButton53;  // Begrüssung ON, OFF
    RadioState RadioButton54, RadioButton55;  // Warneinstellungen ON, OFF
    RadioState RadioButton9, RadioButton10;   // Multifunktionslenkrad ON, OFF
    RadioState RadioButton8, RadioButton3, RadioButton7;  // Startverhalten OFF, Mod 1, Mod 2
    RadioState RadioButton13, RadioButton14;  // Wassertemperatur runden ON, OFF
    RadioState RadioButton11, RadioButton12;  // Oeltemperatur runden ON, OFF
    RadioState RadioButton5, RadioButton6;    // Ladedruck runden ON, OFF
    RadioState RadioButton27, RadioButton28;  // Ladelufttemperatur runden ON, OFF
    RadioState RadioButton29, RadioButton30;  // Abgastemperatur runden ON, OFF
    BarState ScrollBar1;  // steering-wheel level
    BarState ScrollBar2;  // greeting level
    EditState Edit9;      // steering-wheel level as text (never shown)
    EditState Edit33;     // greeting level as text (never shown)
    // Display slots 1 to 7 (index slot - 1): Edit1 .. Edit7 and their "+" and "-" buttons.
    std::array<EditState, record0::kSlotCount> SlotEdit;
    std::array<ButtonState, record0::kSlotCount> PlusButton;
    std::array<ButtonState, record0::kSlotCount> MinusButton;
    // The field texts of data bytes 0 to 14.
    std::array<std::string, record0::kFieldCount> FieldTexts;

    // --- state: page 2
    EditState Edit29;  // greeting line 1
    EditState Edit30;  // greeting line 2
    QString Label7;    // characters left in line 1
    QString Label9;    // characters left in line 2
    std::string Zeile1Hex;
    std::string Zeile2Hex;

    // --- state: page 3, one row per CAN identifier (neither radio checked at start)
    struct CanRowState {
        RadioState off;
        RadioState on;
    };
    std::array<CanRowState, can::kRowCount> Rows;

    // --- state: page 4
    RadioState RadioButton57;  // OFF
    RadioState RadioButton56;  // ON
    BarState ScrollBar3;
    EditState Edit36;  // the temperature as two hex digits
    EditState Edit37;  // the raw value
    EditState Edit38;  // the temperature in degrees, or " --- °C"
    std::string WarnTempHex;
    std::string WarnRohwertHex;

    // --- the controls by name, for those who look at them from outside
    // Calls the visitor for every radio button, scroll bar, edit and speed button with the name
    // its widget in the window has.
    struct ControlVisitor {
        std::function<void(const QString&, const RadioState&)> radio;
        std::function<void(const QString&, const BarState&)> bar;
        std::function<void(const QString&, const EditState&)> edit;
        std::function<void(const QString&, const ButtonState&)> button;
    };
    void VisitControls(const ControlVisitor& visitor) const;
    RadioState* RadioNamed(const QString& name);
    BarState* BarNamed(const QString& name);

private:
    // IRecordLabels: the HEX-code labels.
    std::string RecordLabel(int record) const override;
    void SetRecordLabel(int record, const std::string& line) override;

    // The command boundary: runs one user action; an error ends it and becomes the error box's
    // message. Actions nested in a running one let errors through.
    void RunCommand(const std::function<void()>& action);
    void Message(ModelMessage message);
    bool Ask(ModelMessage message);

    // The event rule.
    void Check(RadioState& radio);
    void SetPosition(BarState& bar, int position);
    void SetGreetingText(int line, const QString& text);
    void RunBarHandler(const BarState& bar);

    void RebuildRecord(int record, const std::string& digits, int tailStart);
    void SetTabShown(int sheet, bool shown);
    void SetLockedControlsEnabled(bool enabled);
    void WriteLinesAndLock(const QString& fileName, const Lines& lines);

    // Page 1
    const QString& SlotText(int slot) const;
    void SetSlot(int slot, const QString& text);
    void EnableSlotButtonsOneAndTwo(bool enabled);
    void DecodeLevel(const std::string& line, record0::FieldId field, EditState& text, BarState& bar);
    void PlusClick(int slot);
    void MinusClick(int slot);

    // Page 2
    EditState& GreetingEdit(int line);
    // The user's change of a greeting line's text: the line's change handling runs (a text that
    // stays the same runs nothing, but loses its selection).
    void UserChangesGreeting(int line, const QString& text);
    void LineChange(int line);
    void RefreshLine(int line);
    bool AcceptArrivingText(const QString& text);

    // Page 4
    void ShowOff();

    int commandDepth_ = 0;
    std::string digits_;  // room for record 0's data digits (no part of the state)
};

}  // namespace qb
