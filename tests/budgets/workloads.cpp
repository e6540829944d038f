// The editor's fixed workloads whose instructions check_budgets.py counts under callgrind. Run
// with --collect-atstart=no: each workload switches collection on around its own part only
// (CALLGRIND_TOGGLE_COLLECT), so what the process does before and around it (dynamic linking,
// the environment, building the fixture, the untimed steps between repetitions) is not counted.
//
// Usage: budget_workloads WORKLOAD, where WORKLOAD is
//   start  the editor's start as the program makes it, until its main form is built: the
//          application, Qt's German translations, the About box and the main form (the box's
//          display, which waits for a paint or a second, is left out);
//   open   the open of a full image through "Datei öffnen", after an open of a plain one;
//   edit   a click on "ON" or "OFF" of "Oeltemperatur runden", until the record is stored;
//   save   "Datei speichern" of the open image, the overwrite question answered with OK.
// It prints "repetitions N": the counted part ran N times. A workload that did not do what it
// should (an error box, a record not stored) ends with status 1.
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QRadioButton>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "image/HexText.h"
#include "lifecycle/CommandLine.h"
#include "records/WarningTable.h"
#include "support/FormFixture.h"
#include "ui/MenuBarStyle.h"
#include "ui/Prompts.h"
#include "ui/Translations.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

namespace {

// Counts fn's instructions (collection on only while it runs).
template <typename Fn>
void Counted(Fn fn) {
    CALLGRIND_TOGGLE_COLLECT;
    fn();
    CALLGRIND_TOGGLE_COLLECT;
}

std::string Hex(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += qb::ByteToHex(c);
    return out;
}

// Every setting at its start value.
qb::Lines PlainImage() { return qbtest::FormFixture::ImageLines(); }

// An image that sets something on every page: CAN dongle, steering wheel level 5, start "Mod 1",
// seven slot values, all rounding switches, the warning at 100 °C and a greeting of two lines;
// every other CAN id on.
qb::Lines FullImage() {
    std::string can;
    for (int k = 0; k < 16; ++k) can += (k % 2 == 0) ? "01" : "00";
    return qbtest::FormFixture::ImageLines(
        "01" "15" "01" "1234567" "0" "01" "01" "01" "01" "01" "01" "00" "13" "0A", Hex("HALLO 12") + Hex("FAHRER  "), can,
        qb::warning::EncodeDigits("01", "64", qb::warning::RawValueFor(100)));
}

struct Editor : qbtest::FormFixture {
    QString plain = WriteImage(PlainImage(), "plain.eep");
    QString full = WriteImage(FullImage(), "full.eep");
    Editor() {
        form->show();
        QCoreApplication::processEvents();
    }
    // True when only the overwrite question was asked (no error box) and the editor runs on.
    bool Clean() const {
        for (const MessageRequest& m : prompts.messages)
            if (m.icon != MsgIcon::Question) return false;
        return !form->IsClosing();
    }
};

int Fail(const char* what) {
    std::fprintf(stderr, "budget_workloads: %s\n", what);
    return 1;
}

int Start(int argc, char** argv) {
    // Built here, as the program builds them, and destroyed after the count.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TAboutBox> about;
    std::unique_ptr<QtPrompts> prompts;
    std::unique_ptr<TF_Tavrin> form;
    Counted([&] {
        app = std::make_unique<QApplication>(argc, argv);
        InstallGermanTranslations();
        InstallMenuBarStyle();
        qb::SetApplicationIdentity();
        QApplication::setQuitOnLastWindowClosed(false);
        about = std::make_unique<TAboutBox>();
        prompts = std::make_unique<QtPrompts>();
        form = std::make_unique<TF_Tavrin>(*prompts);
    });
    std::printf("repetitions 1\n");
    return 0;
}

constexpr int kRepetitions = 4;

int Open(Editor& ed) {
    ed.Open(ed.full);  // the first open of the process pays for what is built once
    for (int i = 0; i < kRepetitions; ++i) {
        ed.Open(ed.plain);
        Counted([&] { ed.Open(ed.full); });
    }
    if (!ed.Clean() || ed.form->Image.StoreLine(0).empty()) return Fail("the open showed a message");
    std::printf("repetitions %d\n", kRepetitions);
    return 0;
}

int Edit(Editor& ed) {
    ed.Open(ed.full);
    auto* on = ed.Find<QRadioButton>("RadioButton11");
    auto* off = ed.Find<QRadioButton>("RadioButton12");
    // The full image has the switch on: each pair of clicks turns it off and on again.
    off->click();
    on->click();
    for (int i = 0; i < kRepetitions; ++i) {
        const std::string before = ed.Store(0);
        Counted([&] { off->click(); });
        if (ed.Store(0) == before) return Fail("a click on \"OFF\" did not store a new record 0");
        Counted([&] { on->click(); });
    }
    if (!ed.Clean()) return Fail("the edits showed a message");
    std::printf("repetitions %d\n", 2 * kRepetitions);
    return 0;
}

int Save(Editor& ed) {
    ed.Open(ed.full);
    ed.Save();
    for (int i = 0; i < kRepetitions; ++i) {
        ed.Open(ed.full);  // a save locks the editor: every save needs an open before it
        Counted([&] { ed.Save(); });
    }
    if (!ed.Clean() || ed.prompts.messages.size() != kRepetitions + 1) return Fail("the save did not ask once each time");
    std::printf("repetitions %d\n", kRepetitions);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string workload = argc > 1 ? argv[1] : "";
    if (workload == "start") return Start(argc, argv);
    if (workload != "open" && workload != "edit" && workload != "save")
        return Fail("usage: budget_workloads start|open|edit|save");
    QApplication app(argc, argv);
    Editor ed;
    if (workload == "open") return Open(ed);
    if (workload == "edit") return Edit(ed);
    return Save(ed);
}
