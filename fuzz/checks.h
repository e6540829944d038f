#pragma once
// The invariants that the fuzz targets assert, shared by the libFuzzer entry points and the
// replay test that feeds every corpus and regression input through them in the normal test run.
#include <string>
#include <string_view>
#include <vector>

namespace qbfuzz {

// Each check runs one input and returns what broke, or an empty text when every invariant held.
using Check = std::string (*)(std::string_view input);

// The line reader: the lines written back and read again are the same lines, and no line holds
// a line break or a byte 0.
std::string CheckLines(std::string_view input);
// The hex routines: TextToHex and HexToText undo each other; HexToText and HexTextToInt64 either
// give the value the digits spell or throw the program's conversion error, nothing else.
std::string CheckHex(std::string_view input);
// RecordWithChecksum: a 43-character line with a correct checksum whenever it does not throw,
// and IsCompleteRecordLine agrees with it.
std::string CheckChecksum(std::string_view input);
// The input as an image file, opened and decoded through the main window (scripted dialogs),
// then saved: no error but the program's own, every record store line that changed is a
// complete record line or the file's line, the saved file keeps every line, and a good image
// opens afterwards.
std::string CheckOpen(std::string_view input);

struct Target {
    const char* name;  // fuzz target and corpus folder name
    Check check;
};
const std::vector<Target>& Targets();
// The check of the named target, or nullptr.
Check CheckNamed(std::string_view name);

}  // namespace qbfuzz
