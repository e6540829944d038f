#pragma once
// Page "Begrüssungsanzeige" (TabSheet2): the two greeting lines of record 1. Every change of a
// line re-encodes record 1 at once; there is no apply button.
#include <QObject>
#include <QPointer>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;
class TF_Tavrin;

class TPage2Greeting : public QObject {
    Q_OBJECT

public:
    TPage2Greeting(TF_Tavrin& form, QWidget* sheet);

    // Decodes record 1 (from AnzeigeLabel1) into the two lines.
    void Auswerten1();
    // Encodes record 1 from Zeile1Hex and Zeile2Hex.
    void WertZuweisen1();
    // Refreshes the page from the two lines (capitals, characters left) and encodes record 1.
    void Fisanzeigeaktu();

    // Change handling of a line: run at each change of its text and at each click into it.
    void Edit29Change();
    void Edit30Change();
    // Character filter of a line: a refused character is shown to the user and set to 0, and
    // the line does not take it.
    void Edit29KeyPress(QChar& key);
    void Edit30KeyPress(QChar& key);
    // The keyboard focus has entered the page from outside it.
    void Button1Enter();

    // Controls (each carries its name as objectName).
    QFrame* Panel36 = nullptr;
    QLineEdit* Edit29 = nullptr;
    QLineEdit* Edit30 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label9 = nullptr;

    // Field texts: each line encoded, 16 hex digits.
    std::string Zeile1Hex;
    std::string Zeile2Hex;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LineChange(QLineEdit* edit, QLabel* remaining);
    void CheckCharacter(QChar& key);
    void RefuseCharacter();
    // Text that reaches a line otherwise than by typing one character (paste, drop, an input
    // method, a key that carries several characters) is held to the typing filter as a whole:
    // a refused character is shown to the user once and the line stays as it was. True when
    // the event was refused.
    bool FilterArrivingText(QLineEdit* edit, QEvent* event);
    bool AcceptArrivingText(const QString& text);
    void RefreshLine(QLineEdit* edit, QLabel* remaining, std::string& hex);
    void SetLabel(QLabel* label, const std::string& text);
    void FocusChanged(QWidget* now);

    TF_Tavrin& form_;
    QWidget* sheet_;
    // The control of the main window that held the keyboard focus last.
    QPointer<QWidget> lastFocus_;
};
