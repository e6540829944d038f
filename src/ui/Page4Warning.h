#pragma once
// Page "Warneinstellungen" (record 3): the oil-temperature warning, on or off, with its threshold.
#include <QObject>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QWidget;
class TF_Tavrin;

class TPage4Warning : public QObject {
    Q_OBJECT

public:
    TPage4Warning(TF_Tavrin& form, QWidget* sheet);

    // Scroll-move handling: shows the bar's temperature, its hex form and raw value, then
    // encodes record 3.
    void ScrollBar3Change();
    // "OFF" chosen.
    void RadioButton57Click();
    // "ON" chosen.
    void RadioButton56Click();
    // Encodes record 3 from the page.
    void WertZuweisen3();
    // Decodes record 3 into the page.
    void Auswerten3();

    QFrame* Panel41 = nullptr;
    QLabel* Label41 = nullptr;
    QRadioButton* RadioButton57 = nullptr;  // "OFF"
    QRadioButton* RadioButton56 = nullptr;  // "ON"
    QLineEdit* Edit38 = nullptr;            // the temperature, or " --- °C" when off
    QScrollBar* ScrollBar3 = nullptr;       // threshold temperature 80..125
    QLineEdit* Edit36 = nullptr;            // the temperature as two hex digits
    QLineEdit* Edit37 = nullptr;            // the raw value

    // Field texts of record 3, written by ScrollBar3Change and read by WertZuweisen3.
    std::string WarnTempHex;
    std::string WarnRohwertHex;

private:
    void ShowOff();

    TF_Tavrin& form_;
};
