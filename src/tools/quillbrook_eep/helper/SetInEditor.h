#pragma once
// quillbrook-eep set: the editor's own main window, without a display, opens the file, takes
// each NAME=VALUE through the controls a user's click or key reaches, and saves with "Datei
// speichern" (or "Datei speichern unter ..." for -o). Every byte written is the editor's.
#include <string>

#include "tools/quillbrook_eep/program/Assignments.h"

namespace qb::eep {

// Runs `set`; what it prints goes to out and err. Returns the exit status: 0 written (or nothing
// to change), 1 a setting refused, 2 the file cannot be used or written. Creates the application
// object (offscreen) when there is none yet.
int RunSet(const SetRequest& request, std::string& out, std::string& err);

}  // namespace qb::eep
