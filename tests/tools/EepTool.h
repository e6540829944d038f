#pragma once
// quillbrook-eep run in the test's own process, with the commands that drive the editor's main
// window, and what it printed; the editor's own open and save; a user's typing.
#include <QLineEdit>
#include <QtTest>
#include <string>
#include <vector>

#include "support/FormFixture.h"
#include "tools/quillbrook_eep/program/ApplyFiles.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/SetFile.h"

namespace qbtest::eep {

using Args = std::vector<std::string>;

struct Result {
    int status = 0;
    std::string out;
    std::string err;
};

inline Result Tool(const Args& args) {
    Result r;
    r.status = qb::eep::Run(args, r.out, r.err, {qb::eep::RunSet, qb::eep::RunApply});
    return r;
}

// A setting of an image as show lists it.
inline std::string SettingText(const std::string& bytes, const std::string& name) {
    const qb::eep::Image image = qb::eep::Analyse(bytes);
    const qb::eep::Setting* s = image.Find(name);
    return s ? s->Text() : "(no such setting)";
}

// What the editor writes for an image that it opens and saves unchanged.
inline std::string EditorRoundTrip(const std::string& bytes) {
    FormFixture fx;
    const QString path = fx.dir.Write("File/image.eep", bytes);
    fx.Open(path);
    fx.Save();
    return qbtest::ReadBytes(path);
}

// A user's click into a line, Ctrl+A and the text typed over it (Delete for none).
inline void TypeOver(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

}  // namespace qbtest::eep
