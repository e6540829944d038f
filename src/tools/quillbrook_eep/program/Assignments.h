#pragma once
// The words of `quillbrook-eep set`: the settings it names, as `show` names them, and the values
// it takes, as `show` prints them. Nothing here decides a byte or a rule of the editor: what a
// user may do and what is stored is the editor's main window's to decide (helper/SetInEditor.cpp).
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace qb::eep {

enum class SettingKind {
    Switch,         // an ON/OFF pair of page 1 (a field of record 0)
    Level,          // the level scroll bar beside a switch of page 1
    Start,          // "Startverhalten": OFF, Mod 1, Mod 2
    Slot,           // a display slot: "Deaktiviert" or a value name of the choice list
    GreetingLine,   // a greeting line, written into its edit box
    CanRow,         // a row of the page "CAN Dongle": ON/OFF
    WarningSwitch,  // "Öltemperatur Warnung": ON/OFF
    Temperature,    // the warning's threshold temperature in °C
    Fixed,          // listed by `show`, but no control of the editor changes it
};

struct Settable {
    SettingKind kind;
    std::string name;  // as `show` prints it (UTF-8)
    // Switch, Level: the record-0 field (record0::FieldId); Slot: 1 to 7; GreetingLine: 0 or 1;
    // CanRow: its data byte.
    int index = 0;
    int page = 0;  // the page that `show` lists it under (0 to 3)
};

// Every setting that `show` lists, in its order.
const std::vector<Settable>& Settables();

// The setting of a name: letter case and runs of blanks do not matter, ä, ö, ü and ß may be
// written ae, oe, ue and ss (and a name spelt so may be written with the umlaut), and an umlaut
// may come decomposed (u and a combining diaeresis). Nothing for an unknown name.
const Settable* FindSetting(const QString& name);

// One NAME=VALUE of the command line.
struct Assignment {
    const Settable* setting = nullptr;
    QString argument;  // NAME=VALUE as given
    // VALUE in the words of `show`: "ON"/"OFF", "Mod 1", a slot's value name, "95°C"; a level as
    // its digit; a greeting line as typed (without enclosing double quotes, its umlauts
    // composed). A word is found as a name is ("Öltemperatur" is Oeltemperatur).
    QString value;
    int number = 0;  // Level, Temperature
};

struct ParsedAssignment {
    std::optional<Assignment> assignment;
    // Without an assignment: 2 for an argument that is no NAME=VALUE, names no setting or gives
    // a value that the setting never takes (error says why in the words apply uses for SETTINGS:
    // "unknown setting ...; did you mean ...?", "\"VALUE\" is no value of NAME: ...", "NAME VALUE
    // is outside FROM to TO"); 1 for a setting that no control sets (error: "NAME=VALUE: why").
    int status = 0;
    std::string error;  // UTF-8
};
ParsedAssignment ParseAssignment(const QString& argument);

// The value as show's reader tells it once it is stored: a greeting line in capitals.
QString ShownValue(const Assignment& assignment);

// The closest of the candidates to a misspelt word (letter case, blanks and umlauts aside), for
// "did you mean": the nearest ones, none when nothing is near.
std::vector<std::string> ClosestOf(const std::string& given, const std::vector<std::string>& candidates);
// "; did you mean "X" or "Y"?" for the closest ones; empty when none is close.
std::string DidYouMean(const std::vector<std::string>& closest);
// "unknown setting "NAME"; did you mean ...?": an unknown name, as set and apply tell it.
std::string UnknownSetting(const std::string& name);
// The closest names of settings, and values of a setting.
std::vector<std::string> ClosestNames(const std::string& given);
std::vector<std::string> ClosestValues(const Settable& setting, const std::string& given);

// The values a setting takes, in the words of `show`: a list ("ON", "OFF"), or empty where
// Range() or Text() tells them.
std::vector<std::string> Values(const Settable& setting);
// A setting whose values are whole numbers: from, to and the unit ("°C"; empty for a level).
struct ValueRange {
    int from = 0;
    int to = 0;
    std::string unit;
};
std::optional<ValueRange> Range(const Settable& setting);
// What the editor needs before its control for the setting can be reached, as NAME=VALUE
// ("CAN Dongle=ON"); for a display slot 1 or 2: "Startverhalten=OFF or Mod 1". Empty for a
// setting on page 1 that is always there, and for one without a control.
std::vector<std::string> Needs(const Settable& setting);
// What describes the values of a greeting line or a setting without a control, in words.
std::string ValuesInWords(const Settable& setting);

// What `set` is asked to do.
struct SetRequest {
    QString file;      // FILE as given
    QString output;    // OUT of -o, empty without it
    bool dryRun = false;
    bool json = false;  // the outcome as one JSON line, as apply reports a file
    std::vector<Assignment> assignments;
};

}  // namespace qb::eep
