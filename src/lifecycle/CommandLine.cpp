#include "lifecycle/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "Version.h"

namespace qb {

namespace {

// The options that Qt's application takes itself (QGuiApplication and QApplication): the
// command line is read before the application has removed them, so they are known here and
// passed over.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                       "session", "display", "geometry", "style", "stylesheet", "name", "title"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The program's name as the user calls it: "quillbrook4", also where the file is quillbrook4.exe.
QString ProgramName(const QStringList& arguments) {
    if (arguments.isEmpty()) return QStringLiteral("quillbrook4");
    QString name = QFileInfo(arguments.first()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

}  // namespace

CommandLine::CommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-platform offscreen" as Qt writes its options: a single dash before a whole word.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Quillbrook 4: Einstellungen im EEPROM-Image (.eep) bearbeiten."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe an."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Zeigt die Versionsnummer an."));
    const QCommandLineOption userFolder(
        QStringLiteral("user-folder"),
        QStringLiteral("Arbeitsordner ist Quillbrook in den Dokumenten des Benutzers (wird mit dem Unterordner File "
                       "angelegt, wenn er fehlt), nicht der Ordner, in dem das Programm startet."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(userFolder);
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("datei"),
                                 QStringLiteral("Das Image (.eep), das nach dem Startbild geöffnet wird."),
                                 QStringLiteral("[DATEI]"));

    const QString program = ProgramName(arguments);
    // The usage line of the help, with the program's name as it was called.
    const auto usage = [&] {
        QString text = parser.helpText().section(QLatin1Char('\n'), 0, 0);
        return text.replace(arguments.value(0), program) + QLatin1Char('\n');
    };
    if (!parser.parse(arguments)) {
        action_ = Action::UsageError;
        output_ = program + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n') + usage();
        return;
    }
    if (parser.isSet(help)) {
        action_ = Action::Help;
        output_ = parser.helpText().replace(arguments.value(0), program);
        return;
    }
    if (parser.isSet(version)) {
        action_ = Action::Version;
        output_ = QStringLiteral("Quillbrook 4 ") + QLatin1String(kVersion) + QLatin1Char('\n');
        return;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        action_ = Action::UsageError;
        output_ = program + QStringLiteral(": Es kann nur eine Datei geöffnet werden.\n") + usage();
        return;
    }
    file_ = files.value(0);
    userFolder_ = parser.isSet(userFolder);
}

bool LacksDisplay(const DisplayContext& context) {
    // Qt's own option wins over the environment; it takes one dash or two, the last one counts.
    QString platform = QString::fromLocal8Bit(context.variable("QT_QPA_PLATFORM"));
    bool displayOption = false;
    for (qsizetype i = 1; i + 1 < context.arguments.size(); ++i) {
        QString option = context.arguments.at(i);
        if (option.startsWith(QLatin1String("--"))) option.remove(0, 1);
        if (option == QLatin1String("-platform"))
            platform = context.arguments.at(++i);
        else if (option == QLatin1String("-display"))
            displayOption = true;
    }
    // "wayland;xcb" tries each in turn; "xcb:option" carries options after the name. Nothing
    // chosen: the system's default, X11 or Wayland.
    bool wayland = platform.trimmed().isEmpty();
    for (const QString& entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name.startsWith(QLatin1String("wayland")))
            wayland = true;
        else if (name != QLatin1String("xcb"))
            return false;  // a platform without a display (offscreen, vnc, ...), or one not known here
    }
    if (displayOption) return false;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        if (!context.variable(name).isEmpty()) return false;
    // Wayland's client library falls back on the socket "wayland-0" in the runtime folder.
    const QByteArray runtime = context.variable("XDG_RUNTIME_DIR");
    return !(wayland && !runtime.isEmpty() && context.exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/wayland-0")));
}

QString NoDisplayText(const QStringList& arguments) {
    const QString program = ProgramName(arguments);
    return program + QStringLiteral(": Kein Bildschirm, auf dem das Fenster erscheinen kann (weder DISPLAY noch "
                                    "WAYLAND_DISPLAY ist gesetzt). Start in einer Desktop-Sitzung oder ohne Bildschirm "
                                    "mit: xvfb-run -a ") +
           program + QStringLiteral(" [DATEI]\n");
}

QString UseUserWorkFolder(const QString& documents, const QString& fallback) {
    if (!documents.isEmpty()) {
        const QString folder = QDir(documents).absoluteFilePath(QStringLiteral("Quillbrook"));
        if (QDir().mkpath(folder + QStringLiteral("/File")) && QDir::setCurrent(folder)) return QDir::currentPath();
    }
    if (!fallback.isEmpty() && QDir::setCurrent(fallback)) return QDir::currentPath();
    return {};
}

void SetApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Quillbrook 4"));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersion));
}

}  // namespace qb
