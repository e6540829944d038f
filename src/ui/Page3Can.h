#pragma once
// Page "CAN Dongle" (record 2): one row per CAN identifier, each with an "OFF" and an "ON" radio.
#include <QObject>
#include <array>
#include <string>

#include "records/CanLayout.h"

class QFrame;
class QLabel;
class QRadioButton;
class QWidget;
class TF_Tavrin;

class TPage3Can : public QObject {
    Q_OBJECT

public:
    TPage3Can(TF_Tavrin& form, QWidget* sheet);

    struct CanRowControls {
        QFrame* panel = nullptr;
        QLabel* label = nullptr;
        QRadioButton* off = nullptr;
        QRadioButton* on = nullptr;
    };
    // The rows in the order of record 2's data bytes.
    std::array<CanRowControls, qb::can::kRowCount> Rows{};

    // Shared by all 32 radios: encodes record 2, then decodes it back into the rows.
    void RadioButton4Click();
    // Encodes record 2 from the rows.
    void WertZuweisen2();
    // Decodes record 2 into the rows.
    void Auswerten2();

private:
    void BuildRow(QWidget* sheet, const qb::can::CanRow& row);
    // The record line to decode: the HEX-code label's, when it holds a complete record line;
    // otherwise (a rebuild refused the line) the record store's, whose digits stand in their
    // places.
    std::string LineToDecode() const;

    TF_Tavrin& form_;
};
