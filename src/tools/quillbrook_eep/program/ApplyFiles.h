#pragma once
// quillbrook-eep apply: the editor's settings model brings every FILE to the wanted state of
// SETTINGS, each met as a freshly started editor meets it; -j N shares the files among N threads,
// each with a model of its own. Every byte written is the editor's.
#include <string>

#include "tools/quillbrook_eep/program/Settings.h"

namespace qb::eep {

// Runs `apply`; what it prints goes to out and err. Returns the exit status: 0 every file holds
// the wanted state, 1 at least one file refused, 2 a file cannot be read or written.
int RunApply(const ApplyRequest& request, std::string& out, std::string& err);

}  // namespace qb::eep
