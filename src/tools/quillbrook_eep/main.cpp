// quillbrook-eep: shows, checks and compares Quillbrook 4 settings images from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/quillbrook_eep/Report.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <QString>

namespace {

// Windows hands a program its arguments in the ANSI code page, which cannot hold every file
// name; the tool works in UTF-8, so it takes them from the wide command line.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) args.push_back(QString::fromWCharArray(wide[i]).toStdString());
    LocalFree(wide);
    return args;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
    args = Utf8Arguments();
    SetConsoleOutputCP(CP_UTF8);  // a console shows the UTF-8 output (umlauts) as it is meant
#endif
    std::string out;
    std::string err;
    const int status = qb::eep::Run(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
