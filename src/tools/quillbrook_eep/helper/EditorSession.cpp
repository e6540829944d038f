/*
 * Operates one editor main window through clicks, keys and scroll bar moves, so that a setting is
 * changed the way a user changes it. Drive() picks the control by the kind of setting and leaves
 * slots and greeting lines to DriveSlot() and DriveGreeting(); these return nothing on success and
 * otherwise the reason for the refusal. Stored() then checks that the value also reaches the lines
 * to be saved, and Reset() returns the window to its starting state for the next file. An
 * EditorApplication has to come before a Session, since Qt widgets need a QApplication.
 */
#include "tools/quillbrook_eep/helper/EditorSession.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "image/ImageFile.h"
#include "image/QtText.h"
#include "records/Captions.h"
#include "records/ChoiceList.h"
#include "records/Greeting.h"
#include "records/Record0Layout.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/Text.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page3Can.h"
#include "ui/Page4Warning.h"

namespace qb::eep {

void StopBeforeCommitForTests() {
#ifndef _WIN32
    // Only the variable's presence counts, so even an empty value stops the process here. It stays
    // stopped until it receives SIGCONT and then carries on.
    if (std::getenv("QUILLBROOK_EEP_STOP_BEFORE_COMMIT")) ::raise(SIGSTOP);
#endif
}


using namespace qb::record0;

namespace {

// Messages of Qt itself (a missing font, a platform note) are no business of the tool's user.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped. After a fatal message Qt ends the program by
    // itself once the handler returns.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", TerminalText(message.toStdString()).c_str());
}

}  // namespace

Session::Session(ToolPrompts& prompts) : prompts_(prompts), form_(prompts) {
    // A request to quit only sets a flag here, so the session object stays usable until Reset()
    // clears it.
    form_.SetQuitHandler([this] { ended_ = true; });
    form_.FormShow();
    // Taken after FormShow(), so that Restore() leads back to the window as shown and not as
    // merely constructed.
    start_ = std::make_unique<TStartState>(form_);
}

Session::~Session() = default;

// Drops the analysis of the previous file, so that Stored() cannot answer from it. The flag is
// cleared last, so a quit request raised during Restore() does not carry over to the next file.
void Session::Reset() {
    analysed_.reset();
    start_->Restore();
    ended_ = false;
}

std::optional<string> Session::Drive(const Assignment& a) {
    TPage1General& p1 = *form_.Page1;
    TPage4Warning& p4 = *form_.Page4;
    // Anything but the "on" caption counts as off, so the value has to be one of the two captions
    // by the time it gets here.
    const bool on = a.value == ToQ(kOnCaption);
    const string disabled = "its control is disabled";
    switch (a.setting->kind) {
        case SettingKind::Switch: {
            QRadioButton* onButton = nullptr;
            QRadioButton* offButton = nullptr;
            switch (static_cast<FieldId>(a.setting->index)) {
                case kCanDongle: onButton = p1.RadioButton1, offButton = p1.RadioButton2; break;
                case kSteeringWheel: onButton = p1.RadioButton9, offButton = p1.RadioButton10; break;
                case kGreeting: onButton = p1.RadioButton52, offButton = p1.RadioButton53; break;
                case kWarning: onButton = p1.RadioButton54, offButton = p1.RadioButton55; break;
                case kRoundWater: onButton = p1.RadioButton13, offButton = p1.RadioButton14; break;
                case kRoundOil: onButton = p1.RadioButton11, offButton = p1.RadioButton12; break;
                case kRoundBoost: onButton = p1.RadioButton5, offButton = p1.RadioButton6; break;
                case kRoundChargeAir: onButton = p1.RadioButton27, offButton = p1.RadioButton28; break;
                case kRoundExhaust: onButton = p1.RadioButton29, offButton = p1.RadioButton30; break;
                // Leaves before Reach() and Click() could be handed a null button.
                default: return string("no control");
            }
            QRadioButton* button = on ? onButton : offButton;
            if (auto why = Reach(form_.TabSheet1, button, "its control is hidden", disabled)) return why;
            Click(button);
            return std::nullopt;
        }
        case SettingKind::Level: {
            const auto field = static_cast<FieldId>(a.setting->index);
            QScrollBar* bar = field == kSteeringLevel ? p1.ScrollBar1 : p1.ScrollBar2;
            // Relies on FieldId placing each level directly after the switch that shows or hides
            // its scroll bar.
            const string switchName = FieldName(static_cast<FieldId>(field - 1));
            if (auto why = Reach(form_.TabSheet1, bar,
                                 "the level's scroll bar is hidden while " + switchName + " is " + string(kOffCaption),
                                 disabled))
                return why;
            // A Qt scroll bar silently clamps a value beyond its ends, which would set a different
            // level. With a bar from 0 to 10, 12 is refused as "outside 0 to 10".
            if (a.number < bar->minimum() || a.number > bar->maximum())
                return "outside " + std::to_string(bar->minimum()) + " to " + std::to_string(bar->maximum());
            Slide(bar, a.number);
            return std::nullopt;
        }
        case SettingKind::Start: {
            // RadioButton8 stands for every start value other than the Mod1 and Mod2 captions.
            QRadioButton* button = p1.RadioButton8;
            if (a.value == ToQ(StartCaption(StartMode::Mod1))) button = p1.RadioButton3;
            if (a.value == ToQ(StartCaption(StartMode::Mod2))) button = p1.RadioButton7;
            if (auto why = Reach(form_.TabSheet1, button, "its control is hidden", disabled)) return why;
            Click(button);
            return std::nullopt;
        }
        case SettingKind::Slot: return DriveSlot(a);
        case SettingKind::GreetingLine: return DriveGreeting(a);
        case SettingKind::CanRow: {
            const TPage3Can::CanRowControls& row = form_.Page3->Rows.at(static_cast<std::size_t>(a.setting->index));
            QRadioButton* button = on ? row.on : row.off;
            // PageHidden() is given the page counted from 0, so TabSheet3 goes with 2.
            if (auto why = Reach(form_.TabSheet3, button, PageHidden(2, kCanDongle), disabled)) return why;
            Click(button);
            return std::nullopt;
        }
        case SettingKind::WarningSwitch: {
            QRadioButton* button = on ? p4.RadioButton56 : p4.RadioButton57;
            if (auto why = Reach(form_.TabSheet4, button, PageHidden(3, kWarning), disabled)) return why;
            Click(button);
            return std::nullopt;
        }
        case SettingKind::Temperature: {
            QScrollBar* bar = p4.ScrollBar3;
            // The bar is disabled while the warning is off, so an assignment that switches the
            // warning on has to be driven before the one for the temperature.
            if (auto why = Reach(form_.TabSheet4, bar, PageHidden(3, kWarning),
                                 "its scroll bar is disabled while " + string(warning::kWarningTitle) + " is " +
                                     string(kOffCaption)))
                return why;
            if (a.number < bar->minimum() || a.number > bar->maximum())
                return "outside " + std::to_string(bar->minimum()) + " to " + std::to_string(bar->maximum());
            Slide(bar, a.number);
            return std::nullopt;
        }
        // Without a default case, compilers can warn when a new kind is not handled here.
        case SettingKind::Fixed: break;
    }
    return string("the editor has no control for it");
}

// A slot is given a value as the user gives it: "+" opens the choice list over the slot, a click
// selects the value and Enter puts it into the slot; "-" clears a slot.
std::optional<string> Session::DriveSlot(const Assignment& a) {
    TPage1General& p1 = *form_.Page1;
    // Slots are numbered from 1 and the control arrays from 0: slot 3 uses SlotEdit[2].
    const auto index = static_cast<std::size_t>(a.setting->index - 1);
    QLineEdit* edit = p1.SlotEdit[index];
    QAbstractButton* plus = p1.PlusButton[index];
    QAbstractButton* minus = p1.MinusButton[index];
    const QString before = edit->text();
    // Comes before any check of the buttons, so a slot that already shows the value succeeds even
    // while it is locked.
    if (before == a.value) return std::nullopt;
    const string locked = a.setting->name + " cannot be changed while " + FieldName(kStartBehaviour) + " is " +
                          string(StartCaption(StartMode::Mod2));
    const string disabled = p1.RadioButton7->isChecked() ? locked : string("its buttons are disabled");

    const QString deaktiviert = ToQ(kDeaktiviert);
    // If "-" cannot be reached, its reason is discarded and the "+" way below is tried, which then
    // reports its own reason.
    if (a.value == deaktiviert && !before.isEmpty() && !Reach(form_.TabSheet1, minus, "its \"-\" is hidden", disabled)) {
        Click(minus);
        return std::nullopt;
    }
    if (auto why = Reach(form_.TabSheet1, plus, "its \"+\" is hidden", disabled)) return why;
    Click(plus);
    QListWidget* list = form_.ListBox1;
    const QList<QListWidgetItem*> offered = list->findItems(a.value, Qt::MatchExactly);
    if (offered.isEmpty()) {
        // The list must not stay open, or the next assignment would meet it. The loop after it
        // looks for a slot that already shows the value, to give the user a more useful reason.
        Key(&form_, Qt::Key_Escape, QString(QChar(27)));  // closes the choice list
        for (std::size_t k = 0; k < p1.SlotEdit.size(); ++k)
            if (p1.SlotEdit[k]->text() == a.value)
                return Utf8(a.value) + " is shown by " + FieldName(SlotField(static_cast<int>(k) + 1)) +
                       ": give that slot another value first";
        return "the choice list does not offer " + Utf8(a.value);
    }
    // Enter acts on the list's current item, so the item has to be made current before the key is
    // sent.
    Command([list, item = offered.constFirst()] { list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect); });
    Key(list, Qt::Key_Return, QString(QChar(13)));
    if (before.isEmpty() && a.value == deaktiviert) {
        // Picking "Deaktiviert" for a slot without a value does not store it; the next
        // encoding of the page does, and "+" is one.
        Click(plus);
        // The list was opened only for the encoding that goes with it; Escape closes it without a
        // choice.
        Key(&form_, Qt::Key_Escape, QString(QChar(27)));
    }
    return std::nullopt;
}

// A greeting line is written as a user pastes it over the line: a click into the line, all of it
// selected, and the new text arriving at once, as an input method brings it (Delete for none).
// The line's filter holds arriving text to the rule of typed keys; the line is encoded once, not
// once per key.
std::optional<string> Session::DriveGreeting(const Assignment& a) {
    TPage2Greeting& p2 = *form_.Page2;
    QLineEdit* edit = a.setting->index == 0 ? p2.Edit29 : p2.Edit30;
    if (auto why = Reach(form_.TabSheet2, edit, PageHidden(1, kGreeting), "the line is disabled")) return why;
    for (const QChar ch : a.value)
        if (ch.unicode() < 32 || ch.unicode() == 127) return string("a control character cannot be typed");
    // QLineEdit would cut longer text at its maximum length without a word, so the length is
    // checked first.
    if (a.value.size() > edit->maxLength())
        return std::to_string(a.value.size()) + " characters: the line takes at most " +
               std::to_string(edit->maxLength());
    // Comparison and input both use the upper-case form, so a value that differs from the line
    // only in case changes nothing.
    const QString text = greeting::UpperText(a.value);
    if (edit->text() == text) return std::nullopt;
    ClickInto(edit);
    edit->selectAll();
    // The counter of prompts tells whether the line's filter objected: if it has moved after the
    // input, a message was shown.
    const int before = prompts_.shown;
    if (text.isEmpty()) {
        Key(edit, Qt::Key_Delete, QString());
    } else {
        QInputMethodEvent arriving;
        arriving.setCommitString(text);
        // sendEvent() delivers before it returns, so the event may live on the stack, and the
        // counter and the line's text are up to date below.
        QCoreApplication::sendEvent(edit, &arriving);
    }
    if (prompts_.shown != before) {
        // The character that the line's rule refuses, as the user wrote it.
        for (qsizetype i = 0; i < text.size(); ++i) {
            unsigned char code = 0;
            // A character is refused if the code page has no byte for it or if its byte is not
            // allowed. The index serves both strings, so UpperText() has to keep every character
            // at its place.
            if (!greeting::ByteOfChar(text[i].unicode(), code) || !greeting::IsAllowedCharacter(code))
                return "the line's key filter refuses \"" + Utf8(QString(a.value[i])) + "\"";
        }
        return string("the line's key filter refuses it");
    }
    if (edit->text() != text) return string("the line does not take it");
    return std::nullopt;
}

QStringList Session::Offered() const { return qb::choice::Entries(form_.ListBox1); }

// Whether the lines about to be saved hold the value, read back with `show`'s reader, which
// knows nothing of the main window.
std::optional<string> Session::Stored(const Assignment& a) const {
    // A setting missing from the analysis counts as not storable, and so does a matching value
    // that carries a note.
    const Setting* s = Analysed().Find(a.setting->name);
    if (!s) return string("the editor cannot store it");
    if (s->value == Utf8(ShownValue(a)) && s->note.empty()) return std::nullopt;
    return "the editor shows it but cannot store it in the file (" + s->name + " stays " + s->Text() + ")";
}

EditorApplication::EditorApplication() {
    // Installed before the application is created, so that messages from its start-up are filtered
    // too.
    previousHandler = qInstallMessageHandler(QuietQt);
    if (!QCoreApplication::instance()) {
        static char name[] = "quillbrook-eep";
        static char platformOption[] = "-platform";
        static char platform[] = "offscreen";
        // QApplication keeps referring to argc and argv for as long as it lives, hence the static
        // storage. The offscreen platform needs no display.
        static char* argv[] = {name, platformOption, platform, nullptr};
        static int argc = 3;
        app = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // An existing application without widget support cannot carry the window, and a second one
        // cannot be created beside it.
        ok = false;
    }
}

// The body runs before the members are destroyed, so the earlier handler is back in place by the
// time an application created here goes away.
EditorApplication::~EditorApplication() { qInstallMessageHandler(previousHandler); }

}  // namespace qb::eep
