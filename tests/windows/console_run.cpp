// console_run [--no-handles] PROGRAM [ARGUMENTS...]
// Runs a program in this console and waits for it, then prints how it left the console:
// "console_run: code page BEFORE AFTER" (the console's output code page). Ends with the
// program's exit status. With --no-handles the program gets no standard handles, as a command
// prompt starts a windowed program on Windows (Wine would hand it the console's).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// One argument for CreateProcess's command line, quoted as the C runtime reads it back.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int first = 1;
    const bool noHandles = argc > 1 && std::wcscmp(argv[1], L"--no-handles") == 0;
    if (noHandles) ++first;
    if (first >= argc) {
        std::fputs("usage: console_run [--no-handles] PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    std::wstring commandLine;
    for (int i = first; i < argc; ++i) commandLine += (i > first ? L" " : L"") + Quoted(argv[i]);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (noHandles) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
    }
    PROCESS_INFORMATION process{};
    const UINT before = GetConsoleOutputCP();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, !noHandles, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "console_run: cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("console_run: code page %u %u\n", before, GetConsoleOutputCP());
    std::fflush(stdout);
    return static_cast<int>(status);
}
