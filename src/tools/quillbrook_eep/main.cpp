// quillbrook-eep: shows, checks and compares Quillbrook 4 settings images from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/quillbrook_eep/Report.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    std::string err;
    const int status = qb::eep::Run(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
