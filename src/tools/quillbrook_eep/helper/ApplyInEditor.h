#pragma once
// quillbrook-eep apply: one editor's main window, without a display, brings every FILE to the
// wanted state of SETTINGS, one file after the other, each met as a freshly started editor meets
// it. Every byte written is the editor's.
#include <string>

#include "tools/quillbrook_eep/program/Settings.h"

namespace qb::eep {

// Runs `apply`; what it prints goes to out and err. Returns the exit status: 0 every file holds
// the wanted state, 1 at least one file refused, 2 a file cannot be read or written. Creates the
// application object (offscreen) when there is none yet.
int RunApply(const ApplyRequest& request, std::string& out, std::string& err);

}  // namespace qb::eep
