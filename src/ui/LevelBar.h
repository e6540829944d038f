#pragma once
// A level scroll bar of page 1 ("Multifunktionslenkrad", "Begrüssung": levels 1 to 9) that says
// which level it stands at, since the slider's place alone hardly tells level 5 from level 7:
// - its tool tip reads "Stufe 5 von 9" (shown when the pointer rests on the bar);
// - while the user moves it (keys, arrow buttons, dragging, the wheel) that tool tip shows
//   beside the slider at once and moves with it, and stays a moment after the key or button is
//   let go;
// - for a screen reader its accessible value is the level itself (Qt's value of a scroll bar:
//   its position, 1 to 9, with minimum, maximum and step), and its accessible description names
//   the row and the level ("Multifunktionslenkrad: Stufe 5 von 9"). The value stays a number:
//   the accessibility bus carries a value as a number only, which a screen reader reads out as
//   it is ("5"); the words go into the description, which it reads with the bar.
// All of this follows the bar's position however it changes, the program's changes included
// (which set it with its signals blocked); none of it emits a signal or runs a handler, so the
// record is encoded exactly as before.
#include <QScrollBar>
#include <QString>
#include <QTimer>

class TLevelBar : public QScrollBar {
public:
    // row: the caption of the bar's row, for the accessible description.
    TLevelBar(const QString& row, QWidget* parent);

    // "Stufe 5 von 9": the level and the highest level.
    QString LevelText() const;

    // How long the level stays in view after the last move, in milliseconds.
    static constexpr int kTipMs = 2500;

protected:
    void sliderChange(SliderChange change) override;
    bool event(QEvent* event) override;

private:
    void ShowLevelTip();

    QString row_;
    bool moved_ = false;  // the user's input being handled moved the bar (or tried to)
    QTimer following_;    // runs while the moving tip is in view
};
