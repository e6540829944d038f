// The editor: the About box as the start screen, the main form F_Tavrin behind it, then the
// message loop. An image named on the command line is opened once the main window is shown.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "image/AppError.h"
#include "image/FileName.h"
#include "image/ImageFile.h"
#include "lifecycle/CommandLine.h"
#include "ui/MenuBarStyle.h"
#include "ui/Prompts.h"
#include "ui/Translations.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Writes the text as bytes in the system's 8-bit encoding; false when it did not arrive.
bool WriteBytes(const QString& text, std::FILE* stream) {
    const QByteArray bytes = text.toLocal8Bit();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    return std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0;
}

// Prints the text on standard output or standard error; false when it did not arrive.
bool Print(const QString& text, bool toStandardError) {
    std::FILE* stream = toStandardError ? stderr : stdout;
#ifdef Q_OS_WIN
    // The editor is a windowed program: Windows starts it without a console of its own, and from
    // a command prompt without standard handles it can use. The text goes where the handle leads
    // (a console, a pipe, a file), else to the console of the program that started it, else into
    // a message box.
    HANDLE handle = GetStdHandle(toStandardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    const auto toConsole = [&text](HANDLE console) {
        DWORD written = 0;
        return WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.utf16()), static_cast<DWORD>(text.size()),
                             &written, nullptr) &&
               written == static_cast<DWORD>(text.size());
    };
    DWORD mode = 0;
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) return toConsole(handle);
    if (type != FILE_TYPE_UNKNOWN && WriteBytes(text, stream)) return true;
    // A process attached to a console already (Wine gives a windowed program the one of the
    // program that started it) opens it at once; otherwise it attaches to its parent's.
    const auto openConsole = [] {
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    HANDLE console = openConsole();
    if (console == INVALID_HANDLE_VALUE && AttachConsole(ATTACH_PARENT_PROCESS)) console = openConsole();
    if (console != INVALID_HANDLE_VALUE) {
        const bool written = toConsole(console);
        CloseHandle(console);
        return written;
    }
    const QString title = QString::fromLatin1(qb::kProgramTitle);
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()), reinterpret_cast<const wchar_t*>(title.utf16()),
                MB_OK | (toStandardError ? MB_ICONERROR : MB_ICONINFORMATION));
    return true;
#else
    return WriteBytes(text, stream);
#endif
}

// Help, version or a usage error: printed without a display and without a window.
int AnswerCommandLine(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    qb::SetApplicationIdentity();
    InstallGermanTranslations();
    const qb::CommandLine commandLine(QCoreApplication::arguments());
    return Print(commandLine.output(), commandLine.toStandardError()) ? commandLine.exitStatus() : 2;
}

// Where the window could not be shown for lack of a display (X11 or Wayland without one), the
// program says so in one line and ends, rather than letting the application abort.
bool ReportMissingDisplay(const QStringList& arguments) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    const qb::DisplayContext context{arguments, [](const char* name) { return qgetenv(name); },
                                     [](const QString& path) { return QFile::exists(path); }};
    if (!qb::LacksDisplay(context)) return false;
    Print(qb::NoDisplayText(arguments), true);
    return true;
#else
    Q_UNUSED(arguments)
    return false;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    const QStringList arguments = qb::ProgramArguments(argc, argv);
    if (qb::CommandLine(arguments).action() != qb::CommandLine::Action::Run) return AnswerCommandLine(argc, argv);
    if (ReportMissingDisplay(arguments)) return qb::kNoDisplayStatus;
    // A desktop's own file dialog (GTK, KDE) takes its words from gettext, which looks at LANGUAGE
    // first as long as the locale is not the plain C one. The environment is changed here, while
    // the process has one thread.
    qputenv("LANGUAGE", "de");
    // No thread starts before the application exists: constructing it sets the locale and may
    // change the environment, which is safe only while the process has one thread.
    QApplication app(argc, argv);
    InstallGermanTranslations();
    // Before the first widget: the main form's menu bar would otherwise load Qt's image plug-ins.
    InstallMenuBarStyle();
    qb::SetApplicationIdentity();
    // The file is taken from the arguments as the application left them, not from the first
    // reading above: Qt's own options are gone from them now. A name arrives whole: on Linux as
    // its bytes, also where they are no UTF-8, on Windows from the wide command line (argv holds
    // it in the ANSI code page).
    const qb::CommandLine commandLine(qb::ProgramArguments(argc, argv));
    QString file = commandLine.file();
    if (commandLine.userFolder()) {
        // A relative name still means the folder the program was started in, which stops being
        // the current folder here.
        if (!file.isEmpty()) file = qb::ResolvedPath(file, qb::CurrentFolder());
        qb::UseUserWorkFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
    }
    // The program ends only through "Beenden" or the version check, never because a window
    // such as the About box closed while the main window was not yet shown.
    QApplication::setQuitOnLastWindowClosed(false);
    // The About box is the start screen: it is put on screen first, and the main form (about two
    // hundred controls, whose captions are measured as they are built) is built while it shows.
    // The main window is displayed only when the box closes, as always.
    TAboutBox AboutBox;
    AboutBox.ShowStartScreen();
    QtPrompts prompts;
    TF_Tavrin F_Tavrin(prompts);
    F_Tavrin.SetAboutBox(&AboutBox);
    F_Tavrin.ShowFirstTime();
    // The named image opens as if it had been chosen in the open dialog, once the main window is
    // up and the message loop runs (the version check may end the program).
    if (!file.isEmpty()) QTimer::singleShot(0, &F_Tavrin, [&F_Tavrin, file] { F_Tavrin.OpenFileArgument(file); });
    return QApplication::exec();
}
