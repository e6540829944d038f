#include "ui/Page1General.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <utility>
#include <vector>

#include "image/QtText.h"
#include "records/Captions.h"
#include "records/ChoiceList.h"
#include "records/SlotCodes.h"
#include "ui/AutoSize.h"
#include "ui/LevelBar.h"
#include "ui/Named.h"
#include "ui/RowDescription.h"
#include "ui/U_Tavrin.h"

using namespace qb::record0;

namespace {

using qb::ToQ;

const QString kDeaktiviert = ToQ(qb::kDeaktiviert);
// The two values that "Mod 2" fixes in slots 1 and 2.
const QString kWasser = ToQ(qb::SlotText('1'));
const QString kOel = ToQ(qb::SlotText('2'));

// Geometry of the rows inside GroupBox2.
constexpr int kRowLeft = 9;
constexpr int kRowWidth = 365;
constexpr int kSwitchRowHeight = 29;
constexpr int kSlotRowHeight = 35;
constexpr int kLabelLeft = 10;
constexpr int kBarLeft = 261;
constexpr int kSlotEditLeft = 144;
constexpr int kPlusLeft = 300;
constexpr int kMinusLeft = 330;

// Every text a display slot can show.
const QStringList& SlotTexts() {
    static const QStringList texts = [] {
        QStringList all;
        for (const qb::SlotCode& c : qb::kSlotCodes) all << ToQ(c.text);
        all.removeDuplicates();
        return all;
    }();
    return texts;
}

// The selection panel's place over slot k.
constexpr int kAuswahlLeft = 147;
constexpr int AuswahlTop(int slot) { return 166 + 38 * (slot - 1); }

}  // namespace

// One row panel of the page: its label, its radio buttons, a level bar with its hidden level
// text, or a display slot.
struct TPage1General::Row {
    struct Radio {
        QRadioButton* TPage1General::*member;
        const char* name;
        const char* caption;
        int x;
        int width;
        bool checked;
        void (TPage1General::*click)();
    };
    const char* panel;
    int top;
    QString caption;
    std::vector<Radio> radios;
    QScrollBar* TPage1General::*bar = nullptr;
    const char* barName = nullptr;
    void (TPage1General::*barChange)() = nullptr;
    QLineEdit* TPage1General::*level = nullptr;
    const char* levelName = nullptr;
    int slot = 0;  // 1..7 for a display slot
    const char* plusName = nullptr;
    const char* minusName = nullptr;
    void (TPage1General::*plusClick)() = nullptr;
    void (TPage1General::*minusClick)() = nullptr;
};

TPage1General::TPage1General(TF_Tavrin& form, QWidget* sheet) : QObject(sheet), form_(form), sheet_(sheet) {
    GroupBox2 = Named(new QGroupBox(sheet), QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(2, -5, 384, 596);
    BuildRows();
    GroupBox2->hide();
    HookChoiceList();
}

void TPage1General::BuildRows() {
    using P = TPage1General;
    auto label = [](const Field& f) { return ToQ(f.label); };
    // ON/OFF pair: "OFF" (checked at start) at x 150, "ON" at x 205.
    auto pair = [](QRadioButton* P::*off, const char* offName, QRadioButton* P::*on, const char* onName,
                    void (P::*offClick)(), void (P::*onClick)()) {
        return std::vector<Row::Radio>{{off, offName, qb::kOffCaption.data(), 150, 40, true, offClick},
                                       {on, onName, qb::kOnCaption.data(), 205, 40, false, onClick}};
    };
    auto slotRow = [&](const char* panel, int top, int slot, const char* plus, const char* minus,
                       void (P::*plusClick)(), void (P::*minusClick)()) {
        Row row{panel, top, label(kFields[SlotField(slot)]), {}};
        row.slot = slot;
        row.plusName = plus;
        row.minusName = minus;
        row.plusClick = plusClick;
        row.minusClick = minusClick;
        return row;
    };
    std::vector<Row> rows;
    rows.push_back({"Panel4", 12, label(kFields[kCanDongle]),
                    pair(&P::RadioButton2, "RadioButton2", &P::RadioButton1, "RadioButton1", &P::RadioButton1Click,
                         &P::RadioButton1Click)});
    {
        Row greeting{"Panel37", 44, label(kFields[kGreeting]),
                     pair(&P::RadioButton53, "RadioButton53", &P::RadioButton52, "RadioButton52",
                          &P::RadioButton53Click, &P::RadioButton52Click)};
        greeting.bar = &P::ScrollBar2;
        greeting.barName = "ScrollBar2";
        greeting.barChange = &P::ScrollBar2Change;
        greeting.level = &P::Edit33;
        greeting.levelName = "Edit33";
        rows.push_back(greeting);
    }
    rows.push_back({"Panel38", 75, label(kFields[kWarning]),
                    pair(&P::RadioButton55, "RadioButton55", &P::RadioButton54, "RadioButton54", &P::RadioButton1Click,
                         &P::RadioButton1Click)});
    {
        Row wheel{"Panel6", 106, label(kFields[kSteeringWheel]),
                  pair(&P::RadioButton10, "RadioButton10", &P::RadioButton9, "RadioButton9", &P::RadioButton10Click,
                       &P::RadioButton9Click)};
        wheel.bar = &P::ScrollBar1;
        wheel.barName = "ScrollBar1";
        wheel.barChange = &P::ScrollBar1Change;
        wheel.level = &P::Edit9;
        wheel.levelName = "Edit9";
        rows.push_back(wheel);
    }
    rows.push_back({"Panel5", 137, label(kFields[kStartBehaviour]),
                    {{&P::RadioButton8, "RadioButton8", StartCaption(StartMode::Off).data(), 150, 55, true,
                      &P::RadioButton8Click},
                     {&P::RadioButton3, "RadioButton3", StartCaption(StartMode::Mod1).data(), 205, 55, false,
                      &P::RadioButton3Click},
                     {&P::RadioButton7, "RadioButton7", StartCaption(StartMode::Mod2).data(), 260, 55, false,
                      &P::RadioButton7Click}}});
    rows.push_back(slotRow("Panel11", 168, 1, "SpeedButton3", "SpeedButton10", &P::SpeedButton3Click,
                           &P::SpeedButton10Click));
    rows.push_back(slotRow("Panel13", 205, 2, "SpeedButton4", "SpeedButton11", &P::SpeedButton4Click,
                           &P::SpeedButton11Click));
    rows.push_back(slotRow("Panel12", 242, 3, "SpeedButton5", "SpeedButton12", &P::SpeedButton5Click,
                           &P::SpeedButton12Click));
    rows.push_back(slotRow("Panel10", 280, 4, "SpeedButton6", "SpeedButton13", &P::SpeedButton6Click,
                           &P::SpeedButton13Click));
    rows.push_back(slotRow("Panel14", 319, 5, "SpeedButton7", "SpeedButton14", &P::SpeedButton7Click,
                           &P::SpeedButton14Click));
    rows.push_back(slotRow("Panel9", 357, 6, "SpeedButton8", "SpeedButton15", &P::SpeedButton8Click,
                           &P::SpeedButton15Click));
    rows.push_back(slotRow("Panel1", 395, 7, "SpeedButton1", "SpeedButton2", &P::SpeedButton1Click,
                           &P::SpeedButton2Click));
    rows.push_back({"Panel8", 434, label(kFields[kRoundWater]),
                    pair(&P::RadioButton14, "RadioButton14", &P::RadioButton13, "RadioButton13", &P::RadioButton1Click,
                         &P::RadioButton1Click)});
    rows.push_back({"Panel7", 466, label(kFields[kRoundOil]),
                    pair(&P::RadioButton12, "RadioButton12", &P::RadioButton11, "RadioButton11", &P::RadioButton1Click,
                         &P::RadioButton1Click)});
    rows.push_back({"Panel18", 498, label(kFields[kRoundBoost]),
                    pair(&P::RadioButton6, "RadioButton6", &P::RadioButton5, "RadioButton5", &P::RadioButton1Click,
                         &P::RadioButton1Click)});
    rows.push_back({"Panel15", 530, label(kFields[kRoundChargeAir]),
                    pair(&P::RadioButton28, "RadioButton28", &P::RadioButton27, "RadioButton27", &P::RadioButton1Click,
                         &P::RadioButton1Click)});
    rows.push_back({"Panel16", 562, label(kFields[kRoundExhaust]),
                    pair(&P::RadioButton30, "RadioButton30", &P::RadioButton29, "RadioButton29", &P::RadioButton1Click,
                         &P::RadioButton1Click)});

    for (const Row& row : rows) {
        QFrame* panel = BuildRow(row);
        if (panel->objectName() == QLatin1String("Panel38")) {
            Panel38 = panel;
            panel->installEventFilter(this);
        }
    }
}

QFrame* TPage1General::BuildRow(const Row& row) {
    const bool isSlot = row.slot != 0;
    const int height = isSlot ? kSlotRowHeight : kSwitchRowHeight;
    auto* panel = Named(new QFrame(GroupBox2), row.panel);
    panel->setGeometry(kRowLeft, row.top, kRowWidth, height);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    if (isSlot) {
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));  // silver
        panel->setPalette(pal);
    }
    auto* caption = Named(new QLabel(row.caption, panel), QString::fromLatin1(row.panel) + QStringLiteral("Label"));
    caption->setTextFormat(Qt::PlainText);
    caption->move(kLabelLeft, (height - 13) / 2);
    qb::SizeToText(caption);

    const int controlTop = (height - 17) / 2;
    for (const Row::Radio& r : row.radios) {
        auto* radio = Named(new QRadioButton(QString::fromLatin1(r.caption), panel), r.name);
        radio->setGeometry(r.x, controlTop, r.width, 17);
        radio->setChecked(r.checked);  // start state, before any handler is bound
        qb::DescribeInRow(radio, row.caption);
        this->*r.member = radio;
        form_.Events().OnClick(radio, [this, click = r.click] { (this->*click)(); });
    }
    if (row.bar) {
        auto* bar = Named(new TLevelBar(row.caption, panel), row.barName);
        bar->setGeometry(kBarLeft, controlTop, 93, 17);
        bar->setRange(kMinLevel, kMaxLevel);
        bar->setValue(1);
        bar->hide();  // shown while its switch is ON
        this->*row.bar = bar;
        form_.Events().OnChange(bar, [this, change = row.barChange] { (this->*change)(); });
        // The level as text: never shown, no change handler.
        auto* level = Named(new QLineEdit(panel), row.levelName);
        level->setGeometry(kBarLeft, controlTop, 20, 17);
        level->hide();
        this->*row.level = level;
    }
    if (isSlot) {
        const auto index = static_cast<std::size_t>(row.slot - 1);
        auto* edit = Named(new QLineEdit(panel), QStringLiteral("Edit%1").arg(row.slot));
        edit->setGeometry(kSlotEditLeft, (height - 21) / 2, 150, 21);
        edit->setReadOnly(true);
        SlotEdit[index] = edit;
        QFont bold = panel->font();
        bold.setPixelSize(19);
        bold.setBold(true);
        auto makeButton = [&](const char* name, const QString& text, int x, void (TPage1General::*click)()) {
            auto* button = Named(new QToolButton(panel), name);
            button->setText(text);
            button->setFont(bold);
            button->setGeometry(x, (height - 22) / 2, 23, 22);
            connect(button, &QToolButton::clicked, this, [this, click] { form_.RunCommand([this, click] { (this->*click)(); }); });
            return button;
        };
        PlusButton[index] = makeButton(row.plusName, QStringLiteral("+"), kPlusLeft, row.plusClick);
        MinusButton[index] = makeButton(row.minusName, QStringLiteral("-"), kMinusLeft, row.minusClick);
    }
    // With every control of the row in its place, the captions and the slot's longest value get
    // the width they need in the font in use.
    for (const Row::Radio& r : row.radios) qb::WidenToText(this->*r.member);
    if (isSlot) qb::WidenToTexts(SlotEdit[static_cast<std::size_t>(row.slot - 1)], SlotTexts());
    return panel;
}

// The choice list's double click and Enter key run the pick.
void TPage1General::HookChoiceList() {
    form_.ListBox1->installEventFilter(this);
    form_.ListBox1->viewport()->installEventFilter(this);
}

bool TPage1General::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel38 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Panel38->rect().contains(mouse->position().toPoint())) {
            form_.RunCommand([this] { Panel38Click(); });
            return true;
        }
    }
    if (form_.ListBox1 && watched == form_.ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            form_.RunCommand([this] { ListBox1DblClick(); });
            return true;  // the pick has changed the list: the view must not act on the old row
        }
    }
    if (watched == form_.ListBox1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).unicode() == 13) {
            form_.RunCommand([this, key = text.at(0)] { ListBox1KeyPress(key); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Slot texts

QString TPage1General::SlotText(int slot) const { return SlotEdit.at(static_cast<std::size_t>(slot - 1))->text(); }

void TPage1General::SetSlot(int slot, const QString& text) {
    SlotEdit.at(static_cast<std::size_t>(slot - 1))->setText(text);
}

void TPage1General::EnableSlotButtonsOneAndTwo(bool enabled) {
    for (std::size_t i : {0u, 1u}) {
        PlusButton[i]->setEnabled(enabled);
        MinusButton[i]->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------------------------------------
// Decoding

void TPage1General::ShowVersionMessage() {
    form_.Prompts().Message(
        &form_, Notice(ToQ(kVersionMessageTitle), ToQ(kVersionMessage)));
}

// A level digit "1" to "9" becomes the level text; the bar then takes the level text's value.
// A line without such a digit leaves the bar where it stands (so the level it shows is the one
// written back), since there is no level to read.
void TPage1General::DecodeLevel(const std::string& line, FieldId field, QLineEdit* text, QScrollBar* bar) {
    if (const auto level = ReadLevel(line, field)) text->setText(QString::number(*level));
    bool isNumber = false;
    const int wanted = text->text().toInt(&isNumber);
    form_.Events().SetPosition(bar, isNumber ? wanted : bar->value());
    text->setText(QString::number(bar->value()));
}

void TPage1General::Auswerten0() {
    TEvents& events = form_.Events();
    // 1. One copy of the line: the label changes while handlers encode during decoding.
    const std::string line = form_.RecordLabel(0);

    // 2. Empty slots and level texts.
    for (QLineEdit* edit : SlotEdit) edit->clear();
    Edit9->clear();
    Edit33->clear();

    // 3. Version marker. The program ends once the open command has finished.
    if (!HasVersionMarker(line)) {
        ShowVersionMessage();
        form_.CloseMainWindow();
    }

    // 4. CAN dongle.
    if (const auto on = ReadSwitch(line, kCanDongle)) events.Check(*on ? RadioButton1 : RadioButton2);

    // 5. Steering wheel.
    if (const auto on = ReadSwitch(line, kSteeringWheel)) {
        events.Check(*on ? RadioButton9 : RadioButton10);
        ScrollBar1->setVisible(*on);
    }

    // 6. Steering-wheel level.
    DecodeLevel(line, kSteeringLevel, Edit9, ScrollBar1);

    // 7. Start behaviour.
    if (const auto mode = ReadStart(line)) {
        switch (*mode) {
            case StartMode::Mod1: events.Check(RadioButton3); break;
            case StartMode::Mod2:
                events.Check(RadioButton7);
                EnableSlotButtonsOneAndTwo(false);
                break;
            case StartMode::Off: events.Check(RadioButton8); break;
        }
    }

    // 8. Display slots, code by code over slots 1 to 7; the choice list loses the values shown.
    // Nothing runs between the slots (no handler watches them or the list), and a slot once given
    // its value keeps it, so the list loses them all at once after the last slot: the same list,
    // the same selection as losing each value as its slot is given it.
    for (const char code : kSlotDecodeOrder) {
        for (int slot = 1; slot <= kSlotCount; ++slot)
            if (SlotDigit(line, slot) == code) SetSlot(slot, ToQ(qb::SlotText(code)));
    }
    DeleteListBox();
    // A slot whose digit is no slot code stays empty; the file's digit is written back for it
    // until the user gives the slot a value.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const char digit = SlotDigit(line, slot);
        if (digit != '\0' && qb::SlotText(digit).empty())
            FieldTexts[SlotField(slot)] = std::string(1, KeptSlotDigit(digit));
    }

    // 9. Rounding switches and the warning settings.
    const std::array<std::pair<FieldId, std::pair<QRadioButton*, QRadioButton*>>, 6> switches{{
        {kRoundWater, {RadioButton13, RadioButton14}},
        {kRoundOil, {RadioButton11, RadioButton12}},
        {kRoundBoost, {RadioButton5, RadioButton6}},
        {kRoundChargeAir, {RadioButton27, RadioButton28}},
        {kRoundExhaust, {RadioButton29, RadioButton30}},
        {kWarning, {RadioButton54, RadioButton55}},
    }};
    for (const auto& [field, buttons] : switches)
        if (const auto on = ReadSwitch(line, field)) events.Check(*on ? buttons.first : buttons.second);

    // 10. Greeting.
    if (const auto on = ReadSwitch(line, kGreeting)) {
        events.Check(*on ? RadioButton52 : RadioButton53);
        ScrollBar2->setVisible(*on);
    }

    // 11. Greeting level.
    DecodeLevel(line, kGreetingLevel, Edit33, ScrollBar2);

    // 12. The final encoding decides record line 0.
    WertZuweisen0();
}

// ---------------------------------------------------------------------------------------------
// Encoding

void TPage1General::WertZuweisen0() {
    auto& t = FieldTexts;
    auto set = [&](FieldId id, std::string_view text) { t[id] = std::string(text); };

    // CAN dongle and its tab.
    set(kCanDongle, SwitchCode(kCanDongle, RadioButton1->isChecked()));
    form_.SetTabShown(form_.TabSheet3, RadioButton1->isChecked());

    // Level texts follow the bars. They are never shown, so a text that stays is not set again
    // (QLineEdit lays its text out at every setText).
    for (const auto& [text, bar] : {std::pair{Edit9, ScrollBar1}, std::pair{Edit33, ScrollBar2}}) {
        const QString level = QString::number(bar->value());
        if (text->text() != level) text->setText(level);
    }

    // Greeting, its tab and level.
    set(kGreeting, SwitchCode(kGreeting, RadioButton52->isChecked()));
    form_.SetTabShown(form_.TabSheet2, RadioButton52->isChecked());
    set(kGreetingLevel, Edit33->text().toStdString());

    // Steering wheel and level.
    if (RadioButton9->isChecked())
        set(kSteeringWheel, SwitchCode(kSteeringWheel, true));
    else if (RadioButton10->isChecked())
        set(kSteeringWheel, SwitchCode(kSteeringWheel, false));
    set(kSteeringLevel, Edit9->text().toStdString());

    // Start behaviour.
    if (RadioButton7->isChecked())
        set(kStartBehaviour, StartCode(StartMode::Mod2));
    else if (RadioButton8->isChecked())
        set(kStartBehaviour, StartCode(StartMode::Off));
    else if (RadioButton3->isChecked())
        set(kStartBehaviour, StartCode(StartMode::Mod1));

    // Display slots: a text without a slot code keeps the field's previous text.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const char code = qb::SlotCodeOf(SlotText(slot).toStdString());
        if (code != 0) set(SlotField(slot), std::string(1, code));
    }
    set(kReservedByte6Low, kFields[kReservedByte6Low].fixed);

    // The "-" buttons: slots 1 and 2 are locked while "Mod 2" is selected.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        bool enabled = SlotText(slot) != kDeaktiviert;
        if (slot <= 2 && RadioButton7->isChecked()) enabled = false;
        MinusButton[static_cast<std::size_t>(slot - 1)]->setEnabled(enabled);
    }

    // Rounding switches.
    const std::array<QRadioButton*, 5> roundingOn{RadioButton13, RadioButton11, RadioButton5, RadioButton27,
                                                  RadioButton29};
    for (std::size_t i = 0; i < kRoundingSwitches.size(); ++i)
        set(kRoundingSwitches[i], SwitchCode(kRoundingSwitches[i], roundingOn[i]->isChecked()));

    // Warning settings and their tab.
    set(kWarning, SwitchCode(kWarning, RadioButton54->isChecked()));
    form_.SetTabShown(form_.TabSheet4, RadioButton54->isChecked());
    set(kReservedByte13, kFields[kReservedByte13].fixed);

    // Header and tail (the version marker) come from the image file.
    form_.RebuildRecord(0, JoinFieldTexts(t), qb::kTailStartRecord0);
}

// ---------------------------------------------------------------------------------------------
// Handlers of the switches

void TPage1General::RadioButton1Click() { WertZuweisen0(); }

void TPage1General::RadioButton9Click() {
    ScrollBar1->show();
    WertZuweisen0();
}

void TPage1General::RadioButton10Click() {
    ScrollBar1->hide();
    WertZuweisen0();
}

void TPage1General::ScrollBar1Change() {
    Edit9->setText(QString::number(ScrollBar1->value()));
    WertZuweisen0();
}

void TPage1General::RadioButton52Click() {
    ScrollBar2->show();
    WertZuweisen0();
}

void TPage1General::RadioButton53Click() {
    ScrollBar2->hide();
    WertZuweisen0();
}

void TPage1General::ScrollBar2Change() {
    Edit33->setText(QString::number(ScrollBar2->value()));
    WertZuweisen0();
}

// Leaving "Mod 2": slots 1 and 2 can be changed again; they keep their values.
void TPage1General::RadioButton8Click() {
    EnableSlotButtonsOneAndTwo(true);
    WertZuweisen0();
}

void TPage1General::RadioButton3Click() { RadioButton8Click(); }

// "Mod 2" fixes slot 1 to "Wassertemperatur" and slot 2 to "Oeltemperatur".
void TPage1General::RadioButton7Click() {
    QListWidget* list = form_.ListBox1;
    form_.AuswahlPanel->hide();
    // Values pushed out of slots 1 and 2 go back to the choice list.
    const QString first = SlotText(1);
    if (!first.isEmpty() && first != kWasser && first != kDeaktiviert) qb::choice::Insert(list, 1, first);
    const QString second = SlotText(2);
    if (!second.isEmpty() && second != kOel && second != kDeaktiviert) qb::choice::Insert(list, 2, second);
    SetSlot(1, kWasser);
    SetSlot(2, kOel);
    EnableSlotButtonsOneAndTwo(false);
    // Other slots give up the two values; they are in slots 1 and 2 now.
    for (const QString& value : {kWasser, kOel})
        for (int slot = 3; slot <= kSlotCount; ++slot)
            if (SlotText(slot) == value) SetSlot(slot, kDeaktiviert);
    qb::choice::RemoveFirst(list, kWasser);
    qb::choice::RemoveFirst(list, kOel);
    WertZuweisen0();
}

void TPage1General::Panel38Click() { form_.WertZuweisen3(); }

// ---------------------------------------------------------------------------------------------
// Display slots

void TPage1General::DeleteListBox() {
    // The values the slots show leave the list, all in one walk over it.
    QStringList shown;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        QString text = SlotText(slot);
        if (qb::choice::IsValueName(text)) shown.append(std::move(text));
    }
    qb::choice::RemoveAll(form_.ListBox1, shown);
}

void TPage1General::PlusClick(int slot) {
    form_.AktiverPlatz = slot;
    form_.AuswahlPanel->move(kAuswahlLeft, AuswahlTop(slot));
    form_.AuswahlPanel->show();
    form_.AuswahlPanel->raise();
    WertZuweisen0();
}

void TPage1General::MinusClick(int slot) {
    MinusButton.at(static_cast<std::size_t>(slot - 1))->setEnabled(false);
    form_.AktiverPlatz = slot;
    Retoure();
    form_.AktiverPlatz = 0;
}

void TPage1General::ZUORDNEN() {
    QListWidget* list = form_.ListBox1;
    const int selected = qb::choice::SelectedIndex(list);
    if (selected < 0) qb::choice::ThrowInvalidIndex(-1);
    const int slot = form_.AktiverPlatz;
    if (slot >= 1 && slot <= kSlotCount) {
        // The entry itself: Retoure may insert above it, and the selection follows it.
        QListWidgetItem* picked = list->item(selected);
        Retoure();
        const QString text = picked->text();
        if (text == kDeaktiviert) {
            SetSlot(slot, kDeaktiviert);
        } else if (text != SlotText(slot)) {
            SetSlot(slot, text);
            delete list->takeItem(list->row(picked));
            qb::choice::Select(list, -1);
            WertZuweisen0();
        }
    }
    form_.AuswahlPanel->hide();
}

void TPage1General::Retoure() {
    form_.AuswahlPanel->hide();
    const int slot = form_.AktiverPlatz;
    if (slot < 1 || slot > kSlotCount) return;
    const QString text = SlotText(slot);
    if (text.isEmpty()) return;
    if (text != kDeaktiviert) qb::choice::Insert(form_.ListBox1, 1, text);
    SetSlot(slot, kDeaktiviert);
    WertZuweisen0();
}

void TPage1General::ListBox1DblClick() { ZUORDNEN(); }

void TPage1General::ListBox1KeyPress(QChar key) {
    if (key.unicode() == 13) ZUORDNEN();
}

void TPage1General::SpeedButton3Click() { PlusClick(1); }
void TPage1General::SpeedButton4Click() { PlusClick(2); }
void TPage1General::SpeedButton5Click() { PlusClick(3); }
void TPage1General::SpeedButton6Click() { PlusClick(4); }
void TPage1General::SpeedButton7Click() { PlusClick(5); }
void TPage1General::SpeedButton8Click() { PlusClick(6); }
void TPage1General::SpeedButton1Click() { PlusClick(7); }
void TPage1General::SpeedButton10Click() { MinusClick(1); }
void TPage1General::SpeedButton11Click() { MinusClick(2); }
void TPage1General::SpeedButton12Click() { MinusClick(3); }
void TPage1General::SpeedButton13Click() { MinusClick(4); }
void TPage1General::SpeedButton14Click() { MinusClick(5); }
void TPage1General::SpeedButton15Click() { MinusClick(6); }
void TPage1General::SpeedButton2Click() { MinusClick(7); }
