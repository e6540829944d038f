#include "lifecycle/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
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
    parser.addOption(help);
    parser.addOption(version);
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
}

void SetApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Quillbrook 4"));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersion));
}

}  // namespace qb
