#pragma once
// SETTINGS of `quillbrook-eep apply`: a wanted state in the words of `show`, read from what show
// prints (its text form, any subset of its lines, with # comments) or from its --json form. An
// image as SETTINGS is read as show prints it before it gets here (ApplyCommandLine.cpp).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/quillbrook_eep/program/Assignments.h"

namespace qb::eep {

// One setting of the wanted state.
struct Wanted {
    const Settable* setting = nullptr;
    std::string given;  // "NAME: VALUE" as SETTINGS words it, for messages (UTF-8)
    // The value as show's reader tells it (Setting::value and Setting::note): the setting holds
    // in a file where both are the same. A value with a note is one the editor keeps where it
    // finds it but never makes.
    std::string value;
    std::string note;
    // The change through the editor that makes the setting hold: for a value without a note of
    // a setting that a control sets.
    std::optional<Assignment> change;
};

struct WantedState {
    std::vector<Wanted> settings;  // in show's order, each setting at most once
    // Whether the setting of the name is wanted, and as what.
    const Wanted* Find(const Settable* setting) const;
};

// The wanted state of SETTINGS, or why SETTINGS is wrong: "NAME:LINE: problem" for each problem
// (an unknown name or value names the closest ones: "did you mean ...?").
struct ParsedSettings {
    std::optional<WantedState> state;
    std::vector<std::string> errors;  // UTF-8
    // Why the editor refuses the image that SETTINGS lists, where it is show's listing of such an
    // image (its "# FILE: refused: WHY" line, or "refused" of its JSON); empty otherwise.
    std::string refused;
};
ParsedSettings ParseSettings(std::string_view bytes, std::string_view name);

// What `apply` is asked to do.
struct ApplyRequest {
    QString settingsName;  // SETTINGS as given ("-": the standard input)
    WantedState state;     // what it asks for, read once
    std::vector<QString> files;  // FILE... as given
    bool dryRun = false;
    bool quiet = false;
    bool json = false;  // each file's report as a JSON line
    bool exitCode = false;  // --exit-code: status 1 where a file is (or would be) written
    int jobs = 0;  // -j: the number of workers (helpers), each given a part of FILE...; 0: chosen
};

}  // namespace qb::eep
