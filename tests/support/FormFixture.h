#pragma once
// The real main window with scripted dialogs, started in a temporary work folder.
#include <QDir>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "support/ScriptedPrompts.h"
#include "support/TempImage.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

namespace qbtest {

struct FormFixture {
    TempFolder dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TF_Tavrin> form;
    std::unique_ptr<TAboutBox> about;
    QString oldCurrent;
    int quits = 0;

    // withMarker: a "Dummy.txt" in the work folder switches the HEX-code display on.
    explicit FormFixture(bool withMarker = false) {
        QDir().mkpath(dir.Path("File"));
        if (withMarker) dir.Write("Dummy.txt", "");
        oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.Root());
        form = std::make_unique<TF_Tavrin>(prompts);
        form->SetQuitHandler([this] { ++quits; });
        about = std::make_unique<TAboutBox>();
        form->SetAboutBox(about.get());
        form->FormShow();
        QDir::setCurrent(oldCurrent);
    }
    ~FormFixture() {
        form.reset();
        about.reset();
    }

    TF_Tavrin& F() { return *form; }

    // Writes an image file under File/ and returns its path.
    QString WriteImage(const std::vector<std::string>& lines, const QString& name = "image.eep") {
        return dir.WriteLines("File/" + name, lines);
    }
    // An image of four records from their data digits (30 digits + version pair for record 0,
    // 32 for the others) and an end-of-file line.
    static std::vector<std::string> ImageLines(const std::string& r0 = kRecord0Digits,
                                               const std::string& r1 = std::string(32, '0'),
                                               const std::string& r2 = std::string(32, '0'),
                                               const std::string& r3 = kRecord3Digits) {
        return {RecordLine("0000", r0), RecordLine("0010", r1), RecordLine("0020", r2), RecordLine("0030", r3),
                ":00000001FF"};
    }

    // Runs a menu command as the user does: inside the command boundary.
    void Command(void (TF_Tavrin::*command)()) { form->RunCommand([this, command] { (form.get()->*command)(); }); }
    // Opens the file through the scripted open dialog.
    void Open(const QString& path) {
        prompts.openAnswers.push_back(path);
        Command(&TF_Tavrin::HEXDateiffnen1Click);
    }
    // Saves with OK at the overwrite question.
    void Save() {
        prompts.messageAnswers.push_back(true);
        Command(&TF_Tavrin::HEXDateispeichern1Click);
    }
    // Saves under a name through the scripted save dialog, with OK at the overwrite question.
    void SaveAs(const QString& path) {
        prompts.saveAnswers.push_back(path);
        prompts.messageAnswers.push_back(true);
        Command(&TF_Tavrin::HEXDateispeichernunter1Click);
    }

    template <typename W>
    W* Find(const char* name) {
        W* w = form->findChild<W*>(QString::fromLatin1(name));
        if (!w) qFatal("no control named %s", name);
        return w;
    }

    // Record line k as the record store holds it.
    std::string Store(int k) const { return form->Image.StoreLine(k); }
};

}  // namespace qbtest
