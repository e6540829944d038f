#pragma once
// quillbrook-eep set: the editor's settings model opens the file, takes each NAME=VALUE through
// the controls a user's click or key reaches, and the file is saved with the bytes "Datei
// speichern" writes ("Datei speichern unter ..." for -o). Every byte written is the editor's.
#include <string>

#include "tools/quillbrook_eep/program/Assignments.h"

namespace qb::eep {

// Runs `set`; what it prints goes to out and err. Returns the exit status: 0 written (or nothing
// to change), 1 a setting refused, 2 the file cannot be used or written.
int RunSet(const SetRequest& request, std::string& out, std::string& err);

}  // namespace qb::eep
