// quillbrook-eep set against the editor: what set writes is what a user writes with the main
// window; what the user cannot do, set refuses without writing; and show reads back every value
// that set was given.
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <tuple>
#include <map>
#include <set>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "image/ImageFile.h"
#include "tools/quillbrook_eep/program/ApplyFiles.h"
#include "records/Greeting.h"
#include "records/SlotCodes.h"
#include "support/FileOwner.h"
#include "support/FormFixture.h"
#include "tools/EepImages.h"
#include "tools/EepTool.h"
#include "tools/quillbrook_eep/program/Assignments.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/SetFile.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"

using qbtest::FormFixture;
using qbtest::RecordLine;
using namespace qbtest::eep;

namespace {


std::string ValueOf(const qb::eep::Image& image, const std::string& name) {
    const qb::eep::Setting* s = image.Find(name);
    return s ? s->Text() : "(no such setting)";
}

const qb::eep::Image ShowOf(const std::string& bytes) { return qb::eep::Analyse(bytes); }

// The names of the settings that differ between two images.
std::set<std::string> Changed(const std::string& a, const std::string& b) {
    std::set<std::string> names;
    for (const std::string& line : qb::eep::DiffLines(ShowOf(a), ShowOf(b))) names.insert(line.substr(0, line.find(':')));
    return names;
}

// A user's hands on the fixture's main window: mouse and keyboard through QTest.
struct User {
    FormFixture& fx;

    void Click(const char* name) { QTest::mouseClick(fx.Find<QAbstractButton>(name), Qt::LeftButton); }
    void Tab(QWidget* sheet) {
        QTabBar* tabs = fx.F().PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(fx.F().PageControl1->indexOf(sheet)).center());
    }
    // Clicks on the scroll bar's arrows until it stands at the position.
    void Slide(const char* name, int position) {
        auto* bar = fx.Find<QScrollBar>(name);
        while (bar->value() < position) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        while (bar->value() > position) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    }
    // Selects the whole line and types over it.
    void Type(const char* name, const QString& text) {
        TypeOver(fx.Find<QLineEdit>(name), text);
    }
    // "+" of the slot, then a double click on the value in the choice list.
    void Pick(const char* plus, const char* value) {
        Click(plus);
        QListWidget* list = fx.F().ListBox1;
        const auto items = list->findItems(QString::fromUtf8(value), Qt::MatchExactly);
        QVERIFY2(items.size() == 1, value);
        const QPoint at = list->visualItemRect(items[0]).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
};

using Edits = std::function<void(User&)>;

constexpr const char* kPlus[] = {"SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
                                 "SpeedButton7", "SpeedButton8", "SpeedButton1"};

// The bytes the editor writes after a user's edits (with Save, or Save As to a new file).
std::string EditedByUser(const std::string& bytes, const Edits& edits, bool saveAs) {
    FormFixture fx;
    const QString path = fx.dir.Write("File/image.eep", bytes);
    fx.Open(path);
    fx.F().show();
    User user{fx};
    edits(user);
    if (!saveAs) {
        fx.Save();
        return qbtest::ReadBytes(path);
    }
    const QString out = fx.dir.Path("File/out.eep");
    fx.prompts.saveAnswers.push_back(out);
    fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
    return qbtest::ReadBytes(out);
}

std::string Utf8Value(const QString& text) { return text.toStdString(); }

}  // namespace

Q_DECLARE_METATYPE(Edits)

class TestEepSet : public QObject {
    Q_OBJECT

private slots:
    void EverySettingTakesEveryValueAndNothingElseChanges();
    void SetWritesWhatTheEditorWrites_data();
    void SetWritesWhatTheEditorWrites();
    void RefusedChangesWriteNothing_data();
    void RefusedChangesWriteNothing();
    void SetAndApplyTellAWrongNameOrValueAlike_data();
    void SetAndApplyTellAWrongNameOrValueAlike();
    void DryRunPrintsTheChangesAndAnUnchangedFileIsLeftAlone();
    void TheProgramNeedsNoDisplay();
    void TheFileNamedIsTheFileChanged();
    void SavesKeepAGroupOtherThanTheOwnersOwn();
    void SavesAddNoAclEntriesToAFileWithoutOne();
    void ADryRunNeverWritesAndForetellsEveryChangedLine();
    void ADryRunThatCannotReadStopsBeforeTheEditor();
    void SuccessMeansTheFileHoldsEverythingAsked();
    void NamesSaysWhatEachControlNeeds();
    void NamesThatAreNotUtf8MeanTheirFiles();
    void ASaveThatCannotKeepTheGroupWritesNothing();
};

// For every setting and every value it takes: set, then show of the written file shows that
// value, and nothing else differs from the same command without it. Settings behind a switch
// get the switch first; a value that another slot shows is taken from that slot first.
void TestEepSet::EverySettingTakesEveryValueAndNothingElseChanges() {
    using qb::eep::SettingKind;
    const std::set<std::string> images{"clean",
                                       "clean with settings",
                                       "record 0 unknown codes",
                                       "Mod 2 with unknown slots 1 and 2",
                                       "greeting cut, lower case, control bytes",
                                       "CAN unknown rows beside known ones",
                                       "warning out of range, raw value and tail",
                                       "LF line breaks, no break at the end"};
    int runs = 0;
    for (const NamedImage& image : RoundTripImages()) {
        if (!images.count(image.name)) continue;
        qbtest::TempFolder dir;
        const QString path = dir.Path("image.eep");
        const qb::eep::Image opened = ShowOf(EditorRoundTrip(image.bytes));
        std::map<Args, std::string> baselines;
        auto written = [&](const Args& assignments) {
            dir.Write("image.eep", image.bytes);
            Args args{"set", path.toStdString()};
            args.insert(args.end(), assignments.begin(), assignments.end());
            const Result r = Tool(args);
            ++runs;
            if (r.status != 0) return "status " + std::to_string(r.status) + ": " + r.err;
            return qbtest::ReadBytes(path);
        };

        for (const qb::eep::Settable& setting : qb::eep::Settables()) {
            std::vector<std::string> values;
            Args before;  // what the setting needs first
            switch (setting.kind) {
                case SettingKind::Switch:
                case SettingKind::CanRow:
                case SettingKind::WarningSwitch: values = {"ON", "OFF"}; break;
                case SettingKind::Level:
                    for (int level = 1; level <= 9; ++level) values.push_back(std::to_string(level));
                    break;
                case SettingKind::Start: values = {"OFF", "Mod 1", "Mod 2"}; break;
                case SettingKind::Slot:
                    values = {std::string(qb::kDeaktiviert)};
                    for (std::string_view name : qb::kValueNames) values.emplace_back(name);
                    break;
                case SettingKind::GreetingLine: values = {"hallo", "AB\u00BC 12:=", "*+-.0789", ""}; break;
                case SettingKind::Temperature: values = {"80", "95", "125"}; break;
                case SettingKind::Fixed: continue;
            }
            if (setting.name == "Multifunktionslenkrad Stufe") before = {"Multifunktionslenkrad=ON"};
            if (setting.name == "Begrüssung Stufe" || setting.kind == SettingKind::GreetingLine) before = {"Begrüssung=ON"};
            if (setting.kind == SettingKind::CanRow) before = {"CAN Dongle=ON"};
            if (setting.kind == SettingKind::WarningSwitch) before = {"Warneinstellungen=ON"};
            if (setting.kind == SettingKind::Temperature) before = {"Warneinstellungen=ON", "Öltemperatur Warnung=ON"};
            if (setting.kind == SettingKind::Slot && setting.index <= 2) before = {"Startverhalten=OFF"};

            for (const std::string& value : values) {
                Args needs = before;
                if (setting.kind == SettingKind::Slot && value != qb::kDeaktiviert)
                    for (int k = 1; k <= 7; ++k)
                        if (k != setting.index && ValueOf(opened, "Anzeigeplatz " + std::to_string(k)) == value) {
                            // Slots 1 and 2 are fixed while "Mod 2" is chosen.
                            if (k <= 2 && needs.empty()) needs.push_back("Startverhalten=OFF");
                            needs.push_back("Anzeigeplatz " + std::to_string(k) + "=Deaktiviert");
                        }
                if (!baselines.count(needs)) baselines[needs] = needs.empty() ? EditorRoundTrip(image.bytes) : written(needs);
                const std::string& baseline = baselines[needs];
                Args args = needs;
                args.push_back(setting.name + "=" + value);
                const std::string result = written(args);
                const std::string context = std::string(image.name) + ": " + args.back();
                QVERIFY2(result.rfind("status", 0) != 0, qPrintable(QString::fromStdString(context + ": " + result)));

                std::string shown = value;
                if (setting.kind == SettingKind::GreetingLine)
                    shown = "\"" + Utf8Value(qb::greeting::UpperText(QString::fromStdString(value))) + "\"";
                if (setting.kind == SettingKind::Temperature) shown = value + "°C";
                QCOMPARE(QString::fromStdString(ValueOf(ShowOf(result), setting.name)), QString::fromStdString(shown));

                // Nothing else changed; the raw value goes with the temperature, and "Mod 2"
                // puts its two values into slots 1 and 2 and takes them from the others.
                for (const std::string& name : Changed(baseline, result)) {
                    const bool expected = name == setting.name || (name == "Rohwert" && setting.name == "Temperatur") ||
                                          (value == "Mod 2" && name.rfind("Anzeigeplatz ", 0) == 0);
                    QVERIFY2(expected, qPrintable(QString::fromStdString(context + " also changed " + name)));
                }
            }
        }
    }
    QVERIFY(runs > 5 * 130);
}

// The same edits through the main window and through set give the same bytes.
void TestEepSet::SetWritesWhatTheEditorWrites_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<bool>("saveAs");

    auto row = [](const char* name, const char* image, QStringList assignments, Edits edits, bool saveAs = false) {
        QTest::newRow(name) << QByteArray::fromStdString(RoundTripImage(image)) << assignments << edits << saveAs;
    };
    row("a rounding switch", "clean", {"Oeltemperatur runden=ON"}, [](User& u) { u.Click("RadioButton11"); });
    row("every rounding switch off", "clean with settings",
        {"Wassertemperatur runden=OFF", "Oeltemperatur runden=off", "ladedruck runden=OFF",
         "Ladelufttemperatur runden=OFF", "Abgastemperatur runden=OFF"},
        [](User& u) {
            for (const char* off : {"RadioButton14", "RadioButton12", "RadioButton6", "RadioButton28", "RadioButton30"})
                u.Click(off);
        });
    row("steering wheel on at level 7", "clean", {"Multifunktionslenkrad=ON", "Multifunktionslenkrad Stufe=7"},
        [](User& u) {
            u.Click("RadioButton9");
            u.Slide("ScrollBar1", 7);
        });
    row("steering wheel off keeps its level", "clean with settings", {"Multifunktionslenkrad=OFF"},
        [](User& u) { u.Click("RadioButton10"); });
    row("start behaviour Mod 1", "clean", {"Startverhalten=Mod 1"}, [](User& u) { u.Click("RadioButton3"); });
    row("Mod 2, then a third slot", "clean", {"Startverhalten=Mod 2", "Anzeigeplatz 3=Ladedruck"}, [](User& u) {
        u.Click("RadioButton7");
        u.Pick("SpeedButton5", "Ladedruck");
    });
    row("Mod 2 left, a value taken from slot 4 for slot 1", "clean with settings",
        {"Startverhalten=OFF", "Anzeigeplatz 4=Deaktiviert", "Anzeigeplatz 1=Ladedruck"}, [](User& u) {
            u.Click("RadioButton8");
            u.Click("SpeedButton13");
            u.Pick("SpeedButton3", "Ladedruck");
        });
    row("leaving Mod 2 frees slots 1 and 2", "Mod 2 with unknown slots 1 and 2",
        {"Startverhalten=OFF", "Anzeigeplatz 1=Batterie", "Anzeigeplatz 2=Deaktiviert"}, [](User& u) {
            u.Click("RadioButton8");
            u.Pick("SpeedButton3", "Batterie");
            u.Click("SpeedButton11");
        });
    row("a value moves from one slot to another", "clean with settings",
        {"Anzeigeplatz 5=Deaktiviert", "Anzeigeplatz 3=Batterie"}, [](User& u) {
            u.Click("SpeedButton14");
            u.Pick("SpeedButton5", "Batterie");
        });
    row("slots of unknown codes", "record 0 unknown codes",
        {"Anzeigeplatz 2=Deaktiviert", "Anzeigeplatz 1=Geschwindigkeit"}, [](User& u) {
            u.Pick("SpeedButton4", "Deaktiviert");
            u.Click("SpeedButton4");  // "+": stores what the pick showed
            QTest::keyClick(u.fx.F().ListBox1, Qt::Key_Escape);
            u.Pick("SpeedButton3", "Geschwindigkeit");
        });
    row("every slot given a value", "clean",
        {"Anzeigeplatz 1=Geschwindigkeit", "Anzeigeplatz 2=Abgastemperatur", "Anzeigeplatz 3=Batterie",
         "Anzeigeplatz 4=Ladedruck", "Anzeigeplatz 5=Ladelufttemperatur", "Anzeigeplatz 6=Oeltemperatur",
         "Anzeigeplatz 7=Wassertemperatur"},
        [](User& u) {
            const char* values[] = {"Geschwindigkeit",    "Abgastemperatur", "Batterie",        "Ladedruck",
                                    "Ladelufttemperatur", "Oeltemperatur",   "Wassertemperatur"};
            for (int k = 0; k < 7; ++k) u.Pick(kPlus[k], values[k]);
        });
    row("greeting on, level 9, two lines", "clean",
        {"Begrüssung=ON", "Begrüssung Stufe=9", "Zeile 1=hallo", "Zeile 2=\"AB\u00BC 1:=\""}, [](User& u) {
            u.Click("RadioButton52");
            u.Slide("ScrollBar2", 9);
            u.Tab(u.fx.F().TabSheet2);
            u.Type("Edit29", QStringLiteral("hallo"));
            u.Type("Edit30", QStringLiteral("AB\u00BC 1:="));
        });
    row("a greeting line cut and in small letters typed over", "greeting cut, lower case, control bytes",
        {"Begruessung=ON", "Zeile 1=*+-.0789", "Zeile 2="}, [](User& u) {
            u.Click("RadioButton52");
            u.Tab(u.fx.F().TabSheet2);
            u.Type("Edit29", QStringLiteral("*+-.0789"));
            u.Type("Edit30", QString());
        });
    row("CAN dongle with three rows", "clean", {"CAN Dongle=ON", "CAN ID 261=ON", "CAN ID 43A=ON", "CAN ID 6C5=ON"},
        [](User& u) {
            u.Click("RadioButton1");
            u.Tab(u.fx.F().TabSheet3);
            for (const char* on : {"RadioButton15", "RadioButton37", "RadioButton49"}) u.Click(on);
        });
    row("CAN rows of unknown bytes", "CAN unknown rows beside known ones",
        {"CAN Dongle=ON", "CAN ID 265=OFF", "CAN ID 353=ON", "CAN Dongle=OFF"}, [](User& u) {
            u.Click("RadioButton1");
            u.Tab(u.fx.F().TabSheet3);
            u.Click("RadioButton18");
            u.Click("RadioButton31");
            u.Tab(u.fx.F().TabSheet1);
            u.Click("RadioButton2");
        });
    row("warning on at 100 degrees", "clean", {"Warneinstellungen=ON", "Öltemperatur Warnung=ON", "Temperatur=100°C"},
        [](User& u) {
            u.Click("RadioButton54");
            u.Tab(u.fx.F().TabSheet4);
            u.Click("RadioButton56");
            u.Slide("ScrollBar3", 100);
        });
    row("warning temperature from out of range", "warning out of range, raw value and tail",
        {"Warneinstellungen=ON", "Temperatur=125", "Öltemperatur Warnung=OFF"}, [](User& u) {
            u.Click("RadioButton54");
            u.Tab(u.fx.F().TabSheet4);
            u.Slide("ScrollBar3", 125);
            u.Click("RadioButton57");
        });
    row("warning page hidden again", "clean with settings", {"Warneinstellungen=OFF"},
        [](User& u) { u.Click("RadioButton55"); });
    row("the same value again changes nothing", "clean with settings", {"CAN Dongle=ON", "Anzeigeplatz 1=Wassertemperatur"},
        [](User&) {});
    row("LF image, greeting level", "LF line breaks, no break at the end", {"Begrüssung=ON", "Begrüssung Stufe=3"},
        [](User& u) {
            u.Click("RadioButton52");
            u.Slide("ScrollBar2", 3);
        });
    row("lines behind the fourth are kept", "lines behind the fourth, lower-case head", {"CAN Dongle=ON"},
        [](User& u) { u.Click("RadioButton1"); });
    row("Save As to a new file", "greeting lower-case hex digits only", {"Begrüssung=ON", "Zeile 2=x"},
        [](User& u) {
            u.Click("RadioButton52");
            u.Tab(u.fx.F().TabSheet2);
            u.Type("Edit30", QStringLiteral("x"));
        },
        true);
    row("Save As of an image with a 00 byte", "00 byte in the end-of-file line", {"Wassertemperatur runden=ON"},
        [](User& u) { u.Click("RadioButton13"); }, true);
}

void TestEepSet::SetWritesWhatTheEditorWrites() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, assignments);
    QFETCH(std::function<void(User&)>, edits);
    QFETCH(bool, saveAs);
    const std::string byUser = EditedByUser(bytes.toStdString(), edits, saveAs);

    qbtest::TempFolder dir;
    const QString path = dir.Write("image.eep", bytes.toStdString());
    const QString out = dir.Path("out.eep");
    Args args{"set"};
    if (saveAs) args.insert(args.end(), {"-o", out.toStdString()});
    args.push_back(path.toStdString());
    for (const QString& a : assignments) args.push_back(a.toStdString());
    const Result r = Tool(args);
    QVERIFY2(r.status == 0, r.err.c_str());
    QCOMPARE(r.out + r.err, std::string());
    QCOMPARE(QByteArray::fromStdString(qbtest::ReadBytes(saveAs ? out : path)), QByteArray::fromStdString(byUser));
    if (saveAs) QCOMPARE(QByteArray::fromStdString(qbtest::ReadBytes(path)), bytes);
}

// Every change that a user could not make is refused, with the setting named, and neither the
// file nor the output file is written.
void TestEepSet::RefusedChangesWriteNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("args");  // behind "set FILE"; "-o" means: to OUT
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("says");  // on the error output, in this order

    const std::string slot5Batterie = Image("00" "01" "00" "0000" "5000" "00000000000000" "01" "0A");
    auto row = [](const char* name, const std::string& bytes, QStringList args, int status, QStringList says) {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << args << status << says;
    };
    const QString nothing = QStringLiteral("; nothing written");
    row("a character that the line's key filter refuses", Image(), {"Begrüssung=ON", "Zeile 1=HI!"}, 1,
        {"editor: Fehler: Zeichen ist nicht erlaubt.", "Zeile 1=HI!: the line's key filter refuses \"!\"" + nothing});
    row("a character of the code page that the filter refuses", Image(), {"Begrüssung=ON", "Zeile 2=\u20AC"}, 1,
        {"editor: Fehler: Zeichen ist nicht erlaubt.", "Zeile 2=\u20AC: the line's key filter refuses \"\u20AC\""});
    row("more than eight characters", Image(), {"Begrüssung=ON", "Zeile 1=ABCDEFGHI"}, 1,
        {"Zeile 1=ABCDEFGHI: 9 characters: the line takes at most 8" + nothing});
    row("a control character", Image(), {"Begrüssung=ON", "Zeile 1=A\tB"}, 1,
        {"Zeile 1=A\\x09B: a control character cannot be typed" + nothing});
    row("a value that another slot shows", slot5Batterie, {"Anzeigeplatz 3=Batterie"}, 1,
        {"Anzeigeplatz 3=Batterie: Batterie is shown by Anzeigeplatz 5: give that slot another value first" + nothing});
    row("slot 1 while Mod 2 is chosen", Image(), {"Startverhalten=Mod 2", "Anzeigeplatz 1=Batterie"}, 1,
        {"Anzeigeplatz 1=Batterie: Anzeigeplatz 1 cannot be changed while Startverhalten is Mod 2" + nothing});
    row("slot 2 cleared while Mod 2 is chosen", Image("00" "01" "02" "1200" "0000" "00000000000000" "01" "0A"),
        {"Anzeigeplatz 2=Deaktiviert"}, 1,
        {"Anzeigeplatz 2=Deaktiviert: Anzeigeplatz 2 cannot be changed while Startverhalten is Mod 2" + nothing});
    row("a CAN row while CAN Dongle is OFF", Image(), {"CAN ID 261=ON"}, 1,
        {"CAN ID 261=ON: the page \"CAN Dongle\" is hidden while CAN Dongle is OFF" + nothing});
    row("a CAN row before CAN Dongle is turned on", Image(), {"CAN ID 261=ON", "CAN Dongle=ON"}, 1,
        {"CAN ID 261=ON: the page \"CAN Dongle\" is hidden while CAN Dongle is OFF" + nothing});
    row("a CAN row after CAN Dongle is turned off", Image(), {"CAN Dongle=ON", "CAN Dongle=OFF", "CAN ID 6C5=ON"}, 1,
        {"CAN ID 6C5=ON: the page \"CAN Dongle\" is hidden while CAN Dongle is OFF" + nothing});
    row("a greeting line while Begrüssung is OFF", Image(), {"Zeile 2=HI"}, 1,
        {"Zeile 2=HI: the page \"Begrüssungsanzeige\" is hidden while Begrüssung is OFF" + nothing});
    row("the warning while Warneinstellungen is OFF", Image(), {"Öltemperatur Warnung=ON"}, 1,
        {"Öltemperatur Warnung=ON: the page \"Warneinstellungen\" is hidden while Warneinstellungen is OFF" + nothing});
    row("the temperature while Warneinstellungen is OFF", Image(), {"Temperatur=90"}, 1,
        {"Temperatur=90: the page \"Warneinstellungen\" is hidden while Warneinstellungen is OFF" + nothing});
    row("the temperature while Öltemperatur Warnung is OFF", Image(), {"Warneinstellungen=ON", "Temperatur=90"}, 1,
        {"Temperatur=90: its scroll bar is disabled while Öltemperatur Warnung is OFF" + nothing});
    row("a level while its switch is OFF", Image(), {"Begrüssung Stufe=5"}, 1,
        {"Begrüssung Stufe=5: the level's scroll bar is hidden while Begrüssung is OFF" + nothing});
    row("the steering-wheel level while its switch is OFF", Image(), {"Multifunktionslenkrad Stufe=5"}, 1,
        {"Multifunktionslenkrad Stufe=5: the level's scroll bar is hidden while Multifunktionslenkrad is OFF" + nothing});
    // "Mod 2" with every value in a slot and slot 2 not "Oeltemperatur": the editor's list cannot
    // take slot 2's value back.
    row("a message box during a change", Image("00" "01" "00" "1523" "4670" "00000000000000" "01" "0A"),
        {"Startverhalten=Mod 2"}, 1,
        {"editor: Quillbrook 4: Zeile kann nicht eingefügt werden.",
         "Startverhalten=Mod 2: the editor reports an error" + nothing});
    row("a change that the editor cannot store", RoundTripImage("record lines too long and too short"), {"Begrüssung=ON"}, 1,
        {"Begrüssung=ON: the editor shows it but cannot store it in the file (Begrüssung stays OFF)" + nothing});
    row("the version marker", Image(), {"Versionskennung=0B"}, 1,
        {"set: Versionskennung=0B: the editor has no control for the version marker: it keeps the file's"});
    row("the raw value", Image(), {"Rohwert=4E9C"}, 1,
        {"set: Rohwert=4E9C: the editor takes Rohwert from its threshold table: set Temperatur instead"});
    // Files the editor refuses (3, as in every command), and files it cannot write.
    row("fewer than four lines", qbtest::CrLf({RecordLine("0000", kR0), ":00000001FF"}), {"CAN Dongle=ON"}, 3,
        {"editor: Quillbrook 4: Listenindex überschreitet das Maximum (2)",
         "the editor refuses the file; nothing written"});
    row("a version marker other than 0A", Image("00" "01" "00" "0000" "0000" "00000000000000" "01" "00"),
        {"CAN Dongle=ON"}, 3,
        {"editor: Versionvergleich: Quillbrook 4 ab Version 1.50 verwendbar ! .",
         "the editor refuses the file; nothing written"});
    row("a conversion error on open", WithLine(1, Raw("0010", "4142000000000000" "4G00000000000000")),
        {"CAN Dongle=ON"}, 3,
        {"editor: Quillbrook 4: '$4G' ist kein gültiger Integerwert.", "the editor refuses the file; nothing written"});
    // The same words as show, check and diff.
    row("a file that is not there", std::string("(none)"), {"CAN Dongle=ON"}, 2,
        {"cannot open: " + QString::fromLocal8Bit(std::strerror(ENOENT))});
    row("a folder", std::string("(folder)"), {"CAN Dongle=ON"}, 2,
        {"cannot open: " + QString::fromLocal8Bit(std::strerror(EISDIR))});
    row("an output file that cannot be written", Image(), {"-o", "CAN Dongle=ON"}, 2,
        {"cannot write OUT: " + QString::fromLocal8Bit(std::strerror(EISDIR)) + nothing});
    row("the first refusal ends the command", Image(), {"CAN Dongle=ON", "Zeile 1=HI", "CAN ID 261=ON"}, 1,
        {"Zeile 1=HI: the page \"Begrüssungsanzeige\" is hidden while Begrüssung is OFF" + nothing});
}

void TestEepSet::RefusedChangesWriteNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, says);
    qbtest::TempFolder dir;
    QString path = dir.Path("image.eep");
    if (bytes == "(folder)")
        QDir().mkpath(path);
    else if (bytes != "(none)")
        dir.Write("image.eep", bytes.toStdString());
    // An output that cannot be written: a folder stands where the file would be.
    const QString out = dir.Path("out.eep");
    if (args.contains("-o")) QDir().mkpath(out);

    Args command{"set"};
    for (const QString& a : args)
        if (a == "-o") command.insert(command.end(), {"-o", out.toStdString()});
    command.push_back(path.toStdString());
    for (const QString& a : args)
        if (a != "-o") command.push_back(a.toStdString());
    const Result r = Tool(command);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, std::string());
    // A dry run meets every refusal of the real run, in the same words.
    command.insert(command.begin() + 1, "--dry-run");
    const Result dry = Tool(command);
    QCOMPARE(dry.status, r.status);
    QCOMPARE(dry.out, std::string());
    QCOMPARE(QString::fromStdString(dry.err), QString::fromStdString(r.err));
    std::size_t at = 0;
    for (QString part : says) {
        part.replace("OUT", out);
        at = r.err.find(part.toStdString(), at);
        QVERIFY2(at != std::string::npos, qPrintable(part + "\nin:\n" + QString::fromStdString(r.err)));
    }
    // Every line names the program and, once the file is in use, the file.
    for (const QString& line : QString::fromStdString(r.err).split('\n', Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith("quillbrook-eep: "), qPrintable(line));
    if (bytes != "(none)" && bytes != "(folder)") QCOMPARE(QByteArray::fromStdString(qbtest::ReadBytes(path)), bytes);
    if (!args.contains("-o")) QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(QDir(dir.Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
             qsizetype(QFileInfo::exists(path) ? 1 : 0) + qsizetype(args.contains("-o") ? 1 : 0));
}

void TestEepSet::SetAndApplyTellAWrongNameOrValueAlike_data() {
    QTest::addColumn<QString>("assignment");  // NAME=VALUE; SETTINGS holds "NAME: VALUE"
    QTest::addColumn<QString>("why");
    const auto row = [](const char* name, const QString& assignment, const QString& why) {
        QTest::newRow(name) << assignment << why;
    };
    row("an unknown name", "Zeile 3=HI", R"(unknown setting "Zeile 3"; did you mean "Zeile 1" or "Zeile 2"?)");
    row("an unknown name with nothing near", "Drehzahlmesser=ON", R"(unknown setting "Drehzahlmesser")");
    row("a switch's value", "CAN Dongle=JA", R"("JA" is no value of CAN Dongle: CAN Dongle is ON or OFF; did you mean "ON"?)");
    row("a switch's value with nothing near", "CAN Dongle=vielleicht",
        R"("vielleicht" is no value of CAN Dongle: CAN Dongle is ON or OFF)");
    row("a start behaviour", "Startverhalten=Mod 3",
        R"("Mod 3" is no value of Startverhalten: Startverhalten is OFF, Mod 1 or Mod 2; did you mean "Mod 1" or "Mod 2"?)");
    row("a slot's value", "Anzeigeplatz 4=Ladedrück",
        R"("Ladedrück" is no value of Anzeigeplatz 4: Anzeigeplatz 4 is one of Deaktiviert, Wassertemperatur, )"
        R"(Oeltemperatur, Ladelufttemperatur, Ladedruck, Batterie, Abgastemperatur, Geschwindigkeit; did you mean "Ladedruck"?)");
    row("a temperature that is no number", "Temperatur=warm",
        R"("warm" is no value of Temperatur: Temperatur is a temperature from 80 to 125 (°C))");
    row("a level above its range", "Multifunktionslenkrad Stufe=10", "Multifunktionslenkrad Stufe 10 is outside 1 to 9");
    row("a level below its range", "Begrüssung Stufe=0", "Begrüssung Stufe 0 is outside 1 to 9");
    row("a temperature below its range", "Temperatur=79", "Temperatur 79 is outside 80 to 125 °C");
    row("a temperature above its range", "Temperatur=126°C", "Temperatur 126°C is outside 80 to 125 °C");
}

// A name that is none, or a value that the setting never takes, is a wrong command line for set
// and a wrong SETTINGS for apply: exit 2 from both, nothing written, in the same words (the
// closest names or values, never the list of every name), and set shows its own synopsis.
void TestEepSet::SetAndApplyTellAWrongNameOrValueAlike() {
    QFETCH(QString, assignment);
    QFETCH(QString, why);
    qbtest::TempFolder dir;
    const std::string bytes = Image();
    const std::string file = dir.Write("image.eep", bytes).toStdString();
    const qsizetype equals = assignment.indexOf('=');
    const QString settings =
        dir.Write("settings", (assignment.left(equals) + ": " + assignment.mid(equals + 1) + "\n").toStdString());

    const Result set = Tool({"set", file, assignment.toStdString()});
    QCOMPARE(set.status, 2);
    QCOMPARE(QString::fromStdString(set.err),
             "quillbrook-eep: set: " + why + "\nUsage: quillbrook-eep set [--dry-run] [--json] [-o OUT] FILE NAME=VALUE...\n" +
                 "Try 'quillbrook-eep help set' for more information.\n");
    const Result apply = Tool({"apply", settings.toStdString(), file});
    QCOMPARE(apply.status, 2);
    QCOMPARE(QString::fromStdString(apply.err),
             "quillbrook-eep: " + settings + ":1: " + why + "\nquillbrook-eep: nothing written\n");
    QCOMPARE(set.out + apply.out, std::string());
    QCOMPARE(qbtest::ReadBytes(QString::fromStdString(file)), bytes);
}

void TestEepSet::DryRunPrintsTheChangesAndAnUnchangedFileIsLeftAlone() {
    qbtest::TempFolder dir;
    const std::string bytes = Image();
    const QString path = dir.Write("image.eep", bytes);
    const std::string file = path.toStdString();
    const std::string out = dir.Path("out.eep").toStdString();
    struct stat before {};
    QCOMPARE(stat(path.toLocal8Bit().constData(), &before), 0);

    for (const Args& extra : {Args{}, Args{"-o", out}}) {
        Args args{"set", "--dry-run"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {file, "Warneinstellungen=ON", "Öltemperatur Warnung=ON", "Temperatur=95"});
        const Result r = Tool(args);
        QCOMPARE(r.status, 0);
        QCOMPARE(QString::fromStdString(r.out), QStringLiteral("Warneinstellungen: OFF -> ON\n"
                                                               "Öltemperatur Warnung: OFF -> ON\n"
                                                               "Temperatur: 85°C -> 95°C\n"
                                                               "Rohwert: 4E9C -> 5313\n"
                                                               "%1:1: [asked] Warneinstellungen\n"
                                                               "%1:4: [asked] Öltemperatur Warnung, Temperatur\n")
                                                    .arg(path));
        QCOMPARE(r.err, std::string());
        QVERIFY(!QFileInfo::exists(QString::fromStdString(out)));
    }
    // A refusal in a dry run names the file as given, never the copy it works on.
    Result refused = Tool({"set", "--dry-run", file, "Begrüssung=ON", "Zeile 1=?"});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.rfind("quillbrook-eep: " + file + ": editor: Fehler: Zeichen ist nicht erlaubt.\n", 0) == 0,
             refused.err.c_str());

    // Values that the image holds already: nothing to write, and the file is not touched.
    const Result unchanged = Tool({"set", file, "CAN Dongle=OFF", "Anzeigeplatz 3=Deaktiviert"});
    QCOMPARE(unchanged.status, 0);
    struct stat after {};
    QCOMPARE(stat(path.toLocal8Bit().constData(), &after), 0);
#ifndef _WIN32  // Windows' stat() gives no file numbers
    QCOMPARE(after.st_ino, before.st_ino);
#endif
    QCOMPARE(qbtest::ReadBytes(path), bytes);
    // A change replaces the file as the editor's Save does, in one piece, and the new file keeps
    // the old one's mode, owner and group.
#ifndef _WIN32
    qbtest::GiveAway(path);
    const auto ownerAndMode = qbtest::OwnerAndMode(path);
#endif
    QCOMPARE(Tool({"set", file, "CAN Dongle=ON"}).status, 0);
    QCOMPARE(stat(path.toLocal8Bit().constData(), &after), 0);
#ifndef _WIN32
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(qbtest::OwnerAndMode(path), ownerAndMode);
#endif
    QCOMPARE(QString::fromStdString(ValueOf(ShowOf(qbtest::ReadBytes(path)), "CAN Dongle")), QStringLiteral("ON"));
}

namespace {

// A save as the user makes it: FILE with CAN Dongle ON by the editor's Save, by set or by apply.
void SaveWithCanDongleOn(const std::string& way, FormFixture& fx, const QString& path) {
    if (way == "editor") {
        fx.Open(path);
        QTest::mouseClick(fx.F().Page1->RadioButton1, Qt::LeftButton);
        fx.Save();
    } else if (way == "set") {
        QCOMPARE(Tool({"set", path.toStdString(), "CAN Dongle=ON"}).status, 0);
    } else {
        const QString settings = fx.dir.Write("settings", "CAN Dongle: ON\n");
        QCOMPARE(Tool({"apply", settings.toStdString(), path.toStdString()}).status, 0);
    }
}

}  // namespace

// A file whose group is not its owner's own, with the set-group-ID bit among its mode bits:
// the editor's save, set and apply replace it with a file of the same owner, group and mode.
void TestEepSet::SavesKeepAGroupOtherThanTheOwnersOwn() {
#ifdef Q_OS_WIN
    QSKIP("Windows files have no mode bits and groups of this kind");
#else
    for (const std::string way : {"editor", "set", "apply"}) {
        FormFixture fx;
        const QString path = fx.dir.Write("File/image.eep", Image());
        if (!qbtest::GiveOtherGroup(path)) QSKIP("the process has no group other than its own to give the file");
        const auto before = qbtest::OwnerAndMode(path);
        SaveWithCanDongleOn(way, fx, path);
        QVERIFY2(SettingText(qbtest::ReadBytes(path), "CAN Dongle") == "ON", way.c_str());
        QVERIFY2(qbtest::OwnerAndMode(path) == before, way.c_str());
    }
#endif
}

#ifndef _WIN32
namespace {

// The access control list of a file as getfacl writes it ("" where there is none to tell).
QByteArray AclOf(const QString& path) {
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"), {QStringLiteral("-cp"), path});
    getfacl.waitForFinished(30000);
    return getfacl.exitCode() == 0 ? getfacl.readAllStandardOutput() : QByteArray();
}

// Whether the user daemon may open the file for reading (asked of the system as that user).
bool DaemonCanRead(const QString& path) {
    const passwd* daemon = ::getpwnam("daemon");
    if (!daemon) return false;
    const uid_t uid = daemon->pw_uid;
    const gid_t gid = daemon->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(2);
        _exit(::open(QFile::encodeName(path).constData(), O_RDONLY) >= 0 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace
#endif

// A file without an ACL of its own, in a folder whose default ACL gives daemon everything: the
// editor's save, set and apply replace it with a file that has no ACL either, so that daemon,
// whom the file's mode (0640, another group) keeps out, still cannot read it.
void TestEepSet::SavesAddNoAclEntriesToAFileWithoutOne() {
#ifdef Q_OS_WIN
    QSKIP("Windows files have no POSIX ACLs");
#else
    if (::geteuid() != 0) QSKIP("needs root to read as the user daemon");
    if (!::getpwnam("daemon")) QSKIP("this system has no user daemon");
    for (const std::string way : {"editor", "set", "apply"}) {
        FormFixture fx;
        const QString path = fx.dir.Write("File/image.eep", Image());
        const QString folder = fx.dir.Path("File");
        // daemon may pass through to the folder; a file made there gets daemon's entry.
        QProcess setfacl;
        setfacl.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("setfacl -m u:daemon:x \"$1\" && "
                                                                                  "setfacl -m u:daemon:rx -d -m u:daemon:rwx \"$2\""),
                                             QStringLiteral("sh"), fx.dir.Root(), folder});
        if (!setfacl.waitForFinished(30000) || setfacl.exitCode() != 0) QSKIP("this file system takes no ACLs");
        QVERIFY(DaemonCanRead(fx.dir.Write("File/probe", "new file")));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 0, 0), 0);
        const QByteArray before = AclOf(path);
        QVERIFY2(!before.isEmpty() && !before.contains("daemon"), before.constData());
        QVERIFY(!DaemonCanRead(path));

        SaveWithCanDongleOn(way, fx, path);
        QVERIFY2(SettingText(qbtest::ReadBytes(path), "CAN Dongle") == "ON", way.c_str());
        QCOMPARE(AclOf(path), before);
        QVERIFY2(!DaemonCanRead(path), way.c_str());
    }
#endif
}

// A name means the file the system opens for it. With work/link -> ../real/deep, the name
// "link/../x.eep" is real/x.eep (the system follows the link before ".."), not work/x.eep,
// which a name cleaned as text would mean. Both exist, so the wrong one would be written.
void TestEepSet::TheFileNamedIsTheFileChanged() {
#ifdef Q_OS_WIN
    QSKIP("symbolic links need rights that a Windows user does not have by default");
#else
    qbtest::TempFolder dir;
    QDir().mkpath(dir.Path("real/deep"));
    QDir().mkpath(dir.Path("work"));
    const QString real = dir.Write("real/x.eep", Image());
    const QString decoy = dir.Write("work/x.eep", Image());
    QVERIFY(QFile::link(dir.Path("real/deep"), dir.Path("work/link")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.Path("work"));
    struct Back {
        QString to;
        ~Back() { QDir::setCurrent(to); }
    } back{previous};

    const Result shown = Tool({"show", "link/../x.eep"});
    QCOMPARE(shown.status, 0);
    QCOMPARE(Tool({"set", "link/../x.eep", "Warneinstellungen=ON"}).status, 0);
    QCOMPARE(QString::fromStdString(ValueOf(ShowOf(qbtest::ReadBytes(real)), "Warneinstellungen")), QStringLiteral("ON"));
    QCOMPARE(qbtest::ReadBytes(decoy), Image());
    // OUT too: real/out.eep, and nothing in work/.
    QCOMPARE(Tool({"set", "-o", "link/../out.eep", "x.eep", "CAN Dongle=ON"}).status, 0);
    QVERIFY(QFileInfo::exists(dir.Path("real/out.eep")));
    QVERIFY(!QFileInfo::exists(dir.Path("work/out.eep")));
    QCOMPARE(qbtest::ReadBytes(decoy), Image());

    // -o that names FILE itself, in any way, is refused: FILE stays as it is with -o.
    QVERIFY(QFile::link(dir.Path("work/x.eep"), dir.Path("work/soft.eep")));
    QCOMPARE(::link(QFile::encodeName(dir.Path("work/x.eep")).constData(),
                    QFile::encodeName(dir.Path("work/hard.eep")).constData()),
             0);
    for (const char* out : {"x.eep", "./x.eep", "soft.eep", "hard.eep", "link/../../work/x.eep"}) {
        for (const bool dry : {false, true}) {
            Args args{"set"};
            if (dry) args.push_back("--dry-run");
            args.insert(args.end(), {"-o", out, "x.eep", "CAN Dongle=ON"});
            const Result r = Tool(args);
            QCOMPARE(r.status, 2);
            QCOMPARE(QString::fromStdString(r.err),
                     QString("quillbrook-eep: x.eep: -o %1 names FILE itself, which stays as it is with -o; "
                             "nothing written\n").arg(out));
            QCOMPARE(qbtest::ReadBytes(decoy), Image());
        }
    }
#endif
}

// A dry run writes nothing, and says what the real run meets and changes: the same refusals of
// OUT, and every line that the save changes, with why, also where no setting changes.
void TestEepSet::ADryRunNeverWritesAndForetellsEveryChangedLine() {
    qbtest::TempFolder dir;
    QDir().mkpath(dir.Path("folder.eep"));
    const QString path = dir.Write("image.eep", Image());
    QList<QString> outs{dir.Path("no/such/folder/out.eep"), dir.Path("folder.eep")};
#ifndef Q_OS_WIN
    // de -> x/y beside a folder oo: the system follows the link before "..", so de/../oo is
    // x/oo, which does not exist; cleaned as text it would be the oo that does.
    QDir().mkpath(dir.Path("x/y"));
    QDir().mkpath(dir.Path("oo"));
    QVERIFY(QFile::link(dir.Path("x/y"), dir.Path("de")));
    outs << dir.Path("de/../oo/new.eep");
#endif
    for (const QString& out : outs) {
        Result results[2];
        for (const bool dry : {true, false}) {
            Args args{"set"};
            if (dry) args.push_back("--dry-run");
            args.insert(args.end(), {"-o", out.toStdString(), path.toStdString(), "CAN Dongle=ON"});
            results[dry] = Tool(args);
        }
        QCOMPARE(results[true].status, 2);
        QCOMPARE(results[true].status, results[false].status);
        QCOMPARE(results[true].err, results[false].err);
        QVERIFY2(results[true].err.find(": cannot write " + out.toStdString() + ": ") != std::string::npos,
                 results[true].err.c_str());
    }

    // A wrong checksum in line 3 and a value that the image holds already: the settings stay,
    // but the save repairs the checksum, and the dry run says so.
    std::string line3 = RecordLine("0020", kZeros);
    line3.replace(line3.size() - 2, 2, "D1");
    const std::string bytes = WithLine(2, line3);
    const QString wrong = dir.Write("wrong.eep", bytes);
    const Args asked{"Oeltemperatur runden=OFF", "CAN Dongle=ON"};
    Args dryArgs{"set", "--dry-run", wrong.toStdString()};
    dryArgs.insert(dryArgs.end(), asked.begin(), asked.end());
    const Result dry = Tool(dryArgs);
    QCOMPARE(dry.status, 0);
    QCOMPARE(QString::fromStdString(dry.out), QString("CAN Dongle: OFF -> ON\n"
                                                      "%1:1: [asked] CAN Dongle\n"
                                                      "%1:3: [checksum] wrong checksum D1, the right one is D0\n")
                                                  .arg(wrong));
    QCOMPARE(qbtest::ReadBytes(wrong), bytes);
    Args realArgs{"set", wrong.toStdString()};
    realArgs.insert(realArgs.end(), asked.begin(), asked.end());
    QCOMPARE(Tool(realArgs).status, 0);
    const qb::Lines after = qb::SplitImageText(qbtest::ReadBytes(wrong));
    QCOMPARE(after.at(2), RecordLine("0020", kZeros));
    QCOMPARE(QDir(dir.Root()).entryList(QDir::Files).size(), 2);  // no scratch file left behind
}

// One injected failing open() of FILE: the dry run cannot read what it is to compare with, so
// it stops before the editor starts and writes nothing; a scratch folder that cannot be made
// stops it too. (Before, it went on with the file itself and wrote it.)
namespace {
const char* g_failOpenOf = nullptr;
int g_failOpens = 0;
bool FailThisOpen(const char* path) {
    if (!g_failOpenOf || g_failOpens == 0 || std::strcmp(path, g_failOpenOf) != 0) return false;
    --g_failOpens;
    errno = EIO;
    return true;
}
}  // namespace

#ifdef __linux__
#include <dlfcn.h>
#include <fcntl.h>
#include <cstdarg>

namespace {
// The system's call of that name, unless the open is to fail.
int OpenUnlessFailing(const char* name, const char* path, int flags, va_list ap) {
    using Real = int (*)(const char*, int, ...);
    const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
    if (FailThisOpen(path)) return -1;
    return real(path, flags, mode);
}
}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = OpenUnlessFailing("open", path, flags, ap);
    va_end(ap);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int fd = OpenUnlessFailing("open64", path, flags, ap);
    va_end(ap);
    return fd;
}
#endif

void TestEepSet::ADryRunThatCannotReadStopsBeforeTheEditor() {
#ifdef Q_OS_WIN
    QSKIP("fails an open() through symbol interposition and moves the temporary folder through TMPDIR");
#endif
    qbtest::TempFolder dir;
    const QString path = dir.Write("image.eep", Image());
    const Args command{"set", "--dry-run", path.toStdString(), "CAN Dongle=ON"};
#ifdef __linux__
    const QByteArray native = QFile::encodeName(path);
    g_failOpenOf = native.constData();
    g_failOpens = 1;
    const Result r = Tool(command);
    g_failOpenOf = nullptr;
    QCOMPARE(g_failOpens, 0);  // the open was made, and failed
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, std::string());
    QCOMPARE(QString::fromStdString(r.err), "quillbrook-eep: " + path + ": cannot open: " +
                                                QString::fromLocal8Bit(std::strerror(EIO)) + "\n");
    QCOMPARE(qbtest::ReadBytes(path), Image());
#endif
    // No scratch folder (the temporary files' folder is a file): nothing is done at all.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.Write("not-a-folder", "").toLocal8Bit());
    const Result noScratch = Tool(command);
    qputenv("TMPDIR", tmp);
    QCOMPARE(noScratch.status, 2);
    QCOMPARE(noScratch.err, "quillbrook-eep: " + path.toStdString() +
                                ": cannot make a scratch copy for --dry-run; nothing written\n");
    QCOMPARE(qbtest::ReadBytes(path), Image());
}

// set succeeds only when the file holds every value asked for: a later change that undoes an
// earlier one is refused, naming both, and nothing is written.
void TestEepSet::SuccessMeansTheFileHoldsEverythingAsked() {
    struct Case {
        Args asked;
        std::string says;
    };
    const Case cases[] = {
        {{"Anzeigeplatz 1=Batterie", "Startverhalten=Mod 2"},
         "Anzeigeplatz 1=Batterie: undone by Startverhalten=Mod 2 (Anzeigeplatz 1 is then Wassertemperatur)"},
        {{"Anzeigeplatz 2=Deaktiviert", "Anzeigeplatz 5=Ladedruck", "Startverhalten=Mod 2", "CAN Dongle=ON"},
         "Anzeigeplatz 2=Deaktiviert: undone by Startverhalten=Mod 2 (Anzeigeplatz 2 is then Oeltemperatur)"},
    };
    for (const Case& c : cases) {
        for (const bool dry : {false, true}) {
            qbtest::TempFolder dir;
            const QString path = dir.Write("m.eep", Image());
            Args args{"set"};
            if (dry) args.push_back("--dry-run");
            args.push_back(path.toStdString());
            args.insert(args.end(), c.asked.begin(), c.asked.end());
            const Result r = Tool(args);
            QCOMPARE(r.status, 1);
            QCOMPARE(r.out, std::string());
            QCOMPARE(QString::fromStdString(r.err),
                     QString::fromStdString("quillbrook-eep: " + path.toStdString() + ": " + c.says + "; nothing written\n"));
            QCOMPARE(qbtest::ReadBytes(path), Image());
        }
    }
    // A setting given again is the user's later word, not a contradiction: the last one holds.
    qbtest::TempFolder dir;
    const QString path = dir.Write("m.eep", Image());
    const Result again = Tool({"set", path.toStdString(), "CAN Dongle=ON", "CAN ID 261=ON", "CAN Dongle=OFF",
                               "Begrüssung=ON", "Zeile 1=HI", "Zeile 1=HO", "Anzeigeplatz 3=Batterie",
                               "Anzeigeplatz 3=Ladedruck"});
    QVERIFY2(again.status == 0, again.err.c_str());
    const qb::eep::Image result = ShowOf(qbtest::ReadBytes(path));
    QCOMPARE(QString::fromStdString(ValueOf(result, "CAN Dongle")), QStringLiteral("OFF"));
    QCOMPARE(QString::fromStdString(ValueOf(result, "CAN ID 261")), QStringLiteral("ON"));
    QCOMPARE(QString::fromStdString(ValueOf(result, "Zeile 1")), QStringLiteral("\"HO\""));
}

// What names says a control needs is what set needs: on an image with every switch OFF and
// Startverhalten at Mod 2, a setting is refused without it and taken with it.
void TestEepSet::NamesSaysWhatEachControlNeeds() {
    const std::string mod2 = Image("00" "01" "02" "1200" "0000" "00000000000000" "01" "0A");
    int checked = 0;
    for (const qb::eep::Settable& setting : qb::eep::Settables()) {
        const std::vector<std::string> needs = qb::eep::Needs(setting);
        if (needs.empty() || setting.kind == qb::eep::SettingKind::Fixed) continue;
        std::string value = "AB";
        if (const auto range = qb::eep::Range(setting)) value = std::to_string(range->to);
        if (!qb::eep::Values(setting).empty()) value = qb::eep::Values(setting).front();
        if (setting.kind == qb::eep::SettingKind::Slot) value = "Batterie";
        Args with;
        for (const std::string& need : needs) with.push_back(need.substr(0, need.find(" or ")));
        for (const bool given : {false, true}) {
            qbtest::TempFolder dir;
            const QString path = dir.Write("image.eep", mod2);
            Args args{"set", path.toStdString()};
            if (given) args.insert(args.end(), with.begin(), with.end());
            args.push_back(setting.name + "=" + value);
            const Result r = Tool(args);
            QVERIFY2(r.status == (given ? 0 : 1), qPrintable(QString::fromStdString(setting.name + ": " + r.err)));
        }
        ++checked;
    }
    QCOMPARE(checked, 2 + 2 + 2 + 16 + 2);  // levels, slots 1 and 2, lines, CAN rows, warning
}

// The built program runs set without a display, whatever the environment says.
void TestEepSet::TheProgramNeedsNoDisplay() {
    qbtest::TempFolder dir;
    const QString path = dir.Write("image.eep", Image());
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    tool.setProcessEnvironment(env);
    auto run = [&](const QStringList& args) {
        tool.start(QStringLiteral(QB_EEP_BINARY), args);
        QVERIFY(tool.waitForFinished(60000));
    };
    run({"set", "--dry-run", path, "begruessung=on", "Zeile 1=Grüß"});
    QCOMPARE(tool.exitCode(), 1);
    // (A Windows program's text output ends its lines with CR LF.)
    QCOMPARE(QString::fromUtf8(tool.readAllStandardError()).remove(QLatin1Char('\r')),
             "quillbrook-eep: " + path + ": editor: Fehler: Zeichen ist nicht erlaubt.\n" + "quillbrook-eep: " + path +
                 ": Zeile 1=Grüß: the line's key filter refuses \"ü\"; nothing written\n");
    run({"set", path, "CAN Dongle=ON", "CAN ID 627=ON"});
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(tool.readAll(), QByteArray());
    run({"show", path});
    QVERIFY(tool.readAllStandardOutput().replace("\r\n", "\n").contains("  CAN ID 627: ON\n"));
}

#ifndef Q_OS_WIN
namespace {

struct ShellRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// A POSIX shell script in the folder, with the built program as "$0": names made of bytes
// (printf '\374') reach the programs as the bytes they are.
ShellRun Shell(const QString& folder, const QString& script, const QStringList& before = {}) {
    QProcess shell;
    shell.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", folder);
    shell.setProcessEnvironment(env);
    const QStringList command = before + QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                                                     QStringLiteral(QB_EEP_BINARY)};
    shell.start(command.first(), command.mid(1));
    ShellRun r;
    if (!shell.waitForFinished(120000)) return r;
    r.status = shell.exitCode();
    r.out = shell.readAllStandardOutput();
    r.err = shell.readAllStandardError();
    return r;
}

// A file's bytes by a name made of bytes.
std::string ReadRaw(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, got);
        std::fclose(f);
    }
    return bytes;
}

}  // namespace
#endif

// A name that is not UTF-8 (Latin-1 "Größe.eep", as an older system wrote it) means the file
// that every other program opens for it: as FILE, -o OUT and SETTINGS; messages show it with
// the bytes escaped.
void TestEepSet::NamesThatAreNotUtf8MeanTheirFiles() {
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16, which the tool holds whole");
#else
    qbtest::TempFolder dir;
    const QString root = dir.Root();
    // Qt cannot name these files to remove them with the folder.
    struct Tidy {
        QByteArray root;
        ~Tidy() {
            if (DIR* folder = ::opendir(root.constData())) {
                while (const dirent* entry = ::readdir(folder)) ::unlink(root + "/" + entry->d_name);
                ::closedir(folder);
            }
        }
    } const tidy{QFile::encodeName(root)};
    dir.Write("a.eep", Image());
    const std::string g = root.toStdString() + "/Gr\xFC\xDF" "e.eep";
    const QString names = QStringLiteral("g=$(printf 'Gr\\374\\337e.eep'); s=$(printf 'W\\344hlen'); "
                                         "o=$(printf '\\304nderung.eep'); ");
    ShellRun r = Shell(root, names + "cp a.eep \"$g\" && \"$0\" check \"$g\" && \"$0\" diff a.eep \"$g\" && "
                                     "\"$0\" show \"$g\" >/dev/null");
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, QByteArray("Gr\\xFC\\xDFe.eep: OK\n"));
    QCOMPARE(r.status, 0);

    r = Shell(root, names + "\"$0\" set --dry-run \"$g\" \"CAN Dongle=ON\"");
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray("CAN Dongle: OFF -> ON\nGr\\xFC\\xDFe.eep:1: [asked] CAN Dongle\n"));
    QCOMPARE(ReadRaw(g), Image());

    r = Shell(root, names + "\"$0\" set \"$g\" \"CAN Dongle=ON\" && \"$0\" set -o \"$o\" \"$g\" \"Begrüssung=ON\"");
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(ValueOf(ShowOf(ReadRaw(g)), "CAN Dongle"), std::string("ON"));
    QCOMPARE(ValueOf(ShowOf(ReadRaw(root.toStdString() + "/\xC4nderung.eep")), "Begrüssung"), std::string("ON"));

    // apply: SETTINGS and FILE by such names.
    r = Shell(root, names + "\"$0\" show a.eep > \"$s\" && \"$0\" apply \"$s\" \"$g\"");
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(r.out, QByteArray("Gr\\xFC\\xDFe.eep: written (1 change)\nGr\\xFC\\xDFe.eep: CAN Dongle: ON -> OFF\n"));
    QCOMPARE(ReadRaw(g), Image());

    r = Shell(root, names + "\"$0\" check --json \"$g\"");
    QVERIFY2(r.out.contains("\"file\": \"Gr\\\\xFC\\\\xDFe.eep\""), r.out.constData());

    // What cannot be opened is named escaped too.
    r = Shell(root, names + "\"$0\" check \"$(printf 'N\\374.eep')\"");
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err, QByteArray("quillbrook-eep: N\\xFC.eep: cannot open: No such file or directory\n"));
#endif
}

// A save replaces the file with a new one, which the user's own group would get where the user
// may not give it the old one's: nothing is written then (the group's members would lose their
// access, and only an administrator could give it back), and the dry run says so as well.
void TestEepSet::ASaveThatCannotKeepTheGroupWritesNothing() {
#ifdef Q_OS_WIN
    QSKIP("Windows files have no POSIX group");
#else
    if (::geteuid() != 0) QSKIP("needs root to give a file to another group and to run as nobody");
    qbtest::TempFolder dir;
    const QString root = dir.Root();
    QVERIFY(QFile::setPermissions(root, QFileDevice::Permissions(0x7777)));
    const QString path = dir.Write("f.eep", Image());
    dir.Write("wanted", "CAN Dongle: ON\n");
    const QByteArray native = QFile::encodeName(path);
    QCOMPARE(::chown(native.constData(), 65534, 0), 0);
    QCOMPARE(::chmod(native.constData(), 0640), 0);
    const QStringList asNobody{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const QByteArray why = "its group root cannot be kept (this user is not a member of it); nothing written\n";
    for (const auto& [command, said] :
         {std::pair{QStringLiteral("\"$0\" set f.eep \"CAN Dongle=ON\""), "f.eep: cannot write f.eep: " + why},
          std::pair{QStringLiteral("\"$0\" set --dry-run f.eep \"CAN Dongle=ON\""), "f.eep: cannot write f.eep: " + why},
          std::pair{QStringLiteral("\"$0\" apply wanted f.eep"), "f.eep: cannot write: " + why},
          std::pair{QStringLiteral("\"$0\" apply --dry-run wanted f.eep"), "f.eep: cannot write: " + why}}) {
        const ShellRun r = Shell(root, command, asNobody);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("quillbrook-eep: " + said), r.err.constData());
        QCOMPARE(qbtest::ReadBytes(path), Image());
        QCOMPARE(qbtest::OwnerAndMode(path), std::make_tuple(0640u, 65534u, 0u));
    }
    // A file of the user's group that another user owns: its owner cannot be kept.
    const QString owned = dir.Write("g.eep", Image());
    QCOMPARE(::chown(QFile::encodeName(owned).constData(), 0, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(owned).constData(), 0660), 0);
    const ShellRun other = Shell(root, "\"$0\" set g.eep \"CAN Dongle=ON\"", asNobody);
    QCOMPARE(other.status, 2);
    QVERIFY2(other.err.contains("quillbrook-eep: g.eep: cannot write g.eep: its owner root cannot be kept (only an "
                                "administrator can give a file to another user); nothing written\n"),
             other.err.constData());
    QCOMPARE(qbtest::ReadBytes(owned), Image());

    // The user's own group is kept as ever.
    QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    const ShellRun r = Shell(root, "\"$0\" set f.eep \"CAN Dongle=ON\"", asNobody);
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(qbtest::OwnerAndMode(path), std::make_tuple(0640u, 65534u, 65534u));
#endif
}

QTEST_MAIN(TestEepSet)
#include "test_eep_set.moc"
