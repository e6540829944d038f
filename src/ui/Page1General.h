#pragma once
// Page "Page 1" (TabSheet1): the general settings of record 0 and the seven display slots.
// Every change of a control re-encodes record 0 at once.
#include <QObject>
#include <array>
#include <string>

#include "records/Record0Layout.h"

class QAbstractButton;
class QFrame;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QWidget;
class TF_Tavrin;

class TPage1General : public QObject {
    Q_OBJECT

public:
    TPage1General(TF_Tavrin& form, QWidget* sheet);

    // Decodes record line 0 (from AnzeigeLabel0) into the page.
    void Auswerten0();
    // Encodes the page into record line 0 and refreshes the record store.
    void WertZuweisen0();
    // Removes from the choice list every value name that a display slot shows.
    void DeleteListBox();
    // Puts the choice list's selected entry into the slot that the selection panel serves.
    void ZUORDNEN();
    // Gives the active slot's value back to the choice list; the slot becomes "Deaktiviert".
    void Retoure();

    // --- handlers
    void RadioButton1Click();  // the plain ON/OFF switches
    void RadioButton9Click();
    void RadioButton10Click();
    void ScrollBar1Change();
    void RadioButton52Click();
    void RadioButton53Click();
    void ScrollBar2Change();
    void RadioButton8Click();
    void RadioButton3Click();
    void RadioButton7Click();
    void Panel38Click();
    // "+" of slots 1 to 7
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton1Click();
    // "-" of slots 1 to 7
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton13Click();
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton2Click();
    void ListBox1DblClick();
    void ListBox1KeyPress(QChar key);

    // --- controls (each carries its name as objectName)
    QGroupBox* GroupBox2 = nullptr;
    QFrame* Panel38 = nullptr;
    QRadioButton* RadioButton1 = nullptr;   // CAN Dongle ON
    QRadioButton* RadioButton2 = nullptr;   // CAN Dongle OFF
    QRadioButton* RadioButton52 = nullptr;  // Begrüssung ON
    QRadioButton* RadioButton53 = nullptr;  // Begrüssung OFF
    QRadioButton* RadioButton54 = nullptr;  // Warneinstellungen ON
    QRadioButton* RadioButton55 = nullptr;  // Warneinstellungen OFF
    QRadioButton* RadioButton9 = nullptr;   // Multifunktionslenkrad ON
    QRadioButton* RadioButton10 = nullptr;  // Multifunktionslenkrad OFF
    QRadioButton* RadioButton8 = nullptr;   // Startverhalten OFF
    QRadioButton* RadioButton3 = nullptr;   // Startverhalten Mod 1
    QRadioButton* RadioButton7 = nullptr;   // Startverhalten Mod 2
    QRadioButton* RadioButton13 = nullptr;  // Wassertemperatur runden ON
    QRadioButton* RadioButton14 = nullptr;
    QRadioButton* RadioButton11 = nullptr;  // Oeltemperatur runden ON
    QRadioButton* RadioButton12 = nullptr;
    QRadioButton* RadioButton5 = nullptr;   // Ladedruck runden ON
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton27 = nullptr;  // Ladelufttemperatur runden ON
    QRadioButton* RadioButton28 = nullptr;
    QRadioButton* RadioButton29 = nullptr;  // Abgastemperatur runden ON
    QRadioButton* RadioButton30 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;  // steering-wheel level
    QScrollBar* ScrollBar2 = nullptr;  // greeting level
    QLineEdit* Edit9 = nullptr;        // steering-wheel level as text (never shown)
    QLineEdit* Edit33 = nullptr;       // greeting level as text (never shown)
    // Display slots 1 to 7 (index slot - 1): Edit1..Edit7, their "+" and "-" buttons.
    std::array<QLineEdit*, qb::record0::kSlotCount> SlotEdit{};
    std::array<QAbstractButton*, qb::record0::kSlotCount> PlusButton{};
    std::array<QAbstractButton*, qb::record0::kSlotCount> MinusButton{};

    // Field texts of data bytes 0 to 14, one per field of the record layout; they live from
    // one encoding to the next.
    std::array<std::string, qb::record0::kFieldCount> FieldTexts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row;
    void BuildRows();
    QFrame* BuildRow(const Row& row);
    void HookChoiceList();
    void SetSlot(int slot, const QString& text);
    QString SlotText(int slot) const;
    void PlusClick(int slot);
    void MinusClick(int slot);
    void EnableSlotButtonsOneAndTwo(bool enabled);
    void DecodeLevel(const std::string& line, qb::record0::FieldId field, QLineEdit* text, QScrollBar* bar);
    void ShowVersionMessage();

    TF_Tavrin& form_;
    QWidget* sheet_;
};
