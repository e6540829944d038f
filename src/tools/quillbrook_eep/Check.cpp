// quillbrook-eep check: the verdict on each image, then what the editor would refuse, ignore or
// change on open and save, with line numbers.
#include <algorithm>

#include "tools/quillbrook_eep/Commands.h"
#include "tools/quillbrook_eep/Files.h"

namespace qb::eep {

using std::string;
using std::string_view;

string FindingLine(const Finding& f, string_view fileName) {
    string out(fileName);
    if (f.line > 0) out += ":" + std::to_string(f.line);
    return out + ": [" + string(KindName(f.kind)) + "] " + f.text + "\n";
}

// Refusals decides the heading. When a finding ends the editor's open, the others describe a save
// that does not take place, so without all they are left out.
string CheckText(const Image& image, string_view fileName, bool all) {
    if (image.findings.empty()) return string(fileName) + ": OK\n";
    const std::vector<const Finding*> refusals = Refusals(image);
    string out(fileName);
    if (!refusals.empty()) {
        // Refusals come in the order the editor meets them, so the first gives the reason.
        out += ": refused: " + refusals.front()->refusal + "\n";
        if (!all) {
            for (const Finding* f : refusals) out += FindingLine(*f, fileName);
            return out;
        }
    } else {
        const std::size_t n = image.findings.size();
        out += ": changed on save (" + std::to_string(n) + (n == 1 ? " finding)\n" : " findings)\n");
    }
    for (const Finding& f : image.findings) out += FindingLine(f, fileName);
    return out;
}

QList<QCommandLineOption> CheckOptions() {
    return {QCommandLineOption(QStringList{QStringLiteral("q"), QStringLiteral("quiet")}),
            QCommandLineOption(QStringLiteral("all"))};
}

// Files are judged one by one; an unreadable one is named in err and the rest are still checked.
int CheckCommand(const QCommandLineParser& parser, string& out, string& err, const SetRunner&) {
    const QStringList operands = parser.positionalArguments();
    auto utf8 = [](const QString& text) { return text.toStdString(); };
    if (operands.isEmpty()) return Usage(err, "check takes at least one FILE");
    int status = 0;
    for (const QString& path : operands) {
        const ImageBytes file = ReadImageBytes(SystemName(path));
        if (!file.ok) {
            err += CannotOpen(utf8(path), file.error);
            status = 2;
            continue;
        }
        const Image image = Analyse(file.bytes);
        // std::max keeps the 2 of an earlier unreadable file when a later one merely has findings.
        if (!image.findings.empty()) status = std::max(status, 1);
        // Quiet drops the listing, while the status above is raised all the same.
        if (!parser.isSet(QStringLiteral("quiet"))) out += CheckText(image, utf8(path), parser.isSet(QStringLiteral("all")));
    }
    return status;
}

}  // namespace qb::eep
