// quillbrook-eep: shows, checks and compares Quillbrook 4 settings images from the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/quillbrook_eep/Report.h"

namespace {

// Writes all of the text and flushes it; false when the stream did not take it (a full disk, a
// closed pipe), so that a listing that did not arrive is never reported as done.
bool WriteAll(std::FILE* stream, const std::string& text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return false;
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    std::string err;
    int status = qb::eep::Run(args, out, err);
    if (!WriteAll(stdout, out)) {
        err += "quillbrook-eep: cannot write the output: " + std::string(std::strerror(errno)) + "\n";
        status = 2;
    }
    WriteAll(stderr, err);
    return status;
}
