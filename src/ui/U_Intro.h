#pragma once
// The About box: the start screen and information window. It shows the program's picture and
// version, and closes itself after about six seconds, on Enter or Esc, on a double click on the
// window or the picture, or on a click on the version line. It is created once at program start
// and lives until the program ends; closing only hides it, so it can be shown again.
#include <QChar>
#include <QDialog>

class QFrame;
class QKeyEvent;
class QLabel;
class QTimer;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Puts the box on screen, modal, as the program's start screen and returns once it has
    // painted (or after at most a second), so that the picture is up while the main form is
    // built. The main form's modal display of the box at its first show then continues this one:
    // the box stays up and closes as usual, about six seconds after it appeared.
    void ShowStartScreen();

    // Runs each time the box is shown: restarts the tick count.
    void FormShow();
    // Runs every 200 ms while the box is shown; the 30th tick closes it.
    void Timer1Timer();
    // Enter (13) and Esc (27) close the box; other characters do nothing.
    void FormKeyPress(QChar key);
    // A double click on the window's own area closes the box.
    void FormDblClick();
    // A double click on the panel or the picture closes the box.
    void Panel1DblClick();
    // A click on the version line closes the box.
    void VersionClick();

    // The number of timer ticks since the box was last shown.
    int Ticks() const { return ticks_; }

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* Version = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseBox();
    void CenterOnScreen();
    void ShowPicture();

    int ticks_ = 0;
    qreal pictureRatio_ = 0;  // the device pixel ratio the picture was decoded for
};
