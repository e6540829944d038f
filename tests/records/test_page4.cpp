// The page "Warneinstellungen": record 3 decoded into the warning panel and encoded back.
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <string>

#include "support/FormFixture.h"
#include "ui/Page4Warning.h"

using qbtest::FormFixture;

namespace {

const std::string kZeros24(24, '0');

std::string Record3(const std::string& digits) { return qbtest::RecordLine("0030", digits); }

std::vector<std::string> Image(const std::string& record3Digits) {
    return FormFixture::ImageLines(qbtest::kRecord0Digits, std::string(32, '0'), std::string(32, '0'),
                                   record3Digits);
}

struct Page {
    QRadioButton* off;
    QRadioButton* on;
    QScrollBar* bar;
    QLineEdit* edit36;
    QLineEdit* edit37;
    QLineEdit* edit38;
};

Page Controls(FormFixture& fx) {
    return {fx.Find<QRadioButton>("RadioButton57"), fx.Find<QRadioButton>("RadioButton56"),
            fx.Find<QScrollBar>("ScrollBar3"),      fx.Find<QLineEdit>("Edit36"),
            fx.Find<QLineEdit>("Edit37"),           fx.Find<QLineEdit>("Edit38")};
}

// Record 3's data digits (positions 10-41) as the record store holds them.
std::string StoredDigits(FormFixture& fx) { return fx.Store(3).substr(9, 32); }

}  // namespace

class TestPage4 : public QObject {
    Q_OBJECT

private slots:
    void startStateAndPlaces() {
        FormFixture fx;
        const Page p = Controls(fx);
        auto* panel = fx.Find<QFrame>("Panel41");
        QCOMPARE(panel->parentWidget(), fx.F().TabSheet4);
        QCOMPARE(panel->geometry(), QRect(9, 4, 365, 69));
        QCOMPARE(fx.Find<QLabel>("Label41")->text(), QStringLiteral("Öltemperatur Warnung"));
        QCOMPARE(fx.Find<QLabel>("Label41")->pos(), QPoint(10, 8));
        // Given places and heights; a caption or the temperature may widen its control.
        QCOMPARE(p.off->geometry().adjusted(0, 0, 40 - p.off->width(), 0), QRect(14, 39, 40, 16));
        QCOMPARE(p.on->geometry().adjusted(0, 0, 40 - p.on->width(), 0), QRect(69, 39, 40, 17));
        QCOMPARE(p.edit38->geometry().adjusted(0, 0, 65 - p.edit38->width(), 0), QRect(153, 35, 65, 21));
        QVERIFY(p.off->width() >= 40 && p.on->width() >= 40 && p.edit38->width() >= 65);
        QCOMPARE(p.bar->geometry(), QRect(232, 38, 106, 17));
        QCOMPARE(p.edit36->geometry(), QRect(152, 8, 57, 21));
        QCOMPARE(p.edit37->geometry(), QRect(245, 7, 91, 21));
        for (QWidget* w : std::initializer_list<QWidget*>{p.off, p.on, p.bar, p.edit36, p.edit37, p.edit38})
            QCOMPARE(w->parentWidget(), panel);
        QCOMPARE(p.off->text(), QStringLiteral("OFF"));
        QCOMPARE(p.on->text(), QStringLiteral("ON"));
        QVERIFY(p.off->isChecked() && !p.on->isChecked());
        QCOMPARE(p.bar->orientation(), Qt::Horizontal);
        QCOMPARE(p.bar->minimum(), 80);
        QCOMPARE(p.bar->maximum(), 125);
        QCOMPARE(p.bar->value(), 85);
        QCOMPARE(p.bar->singleStep(), 1);
        QVERIFY(p.edit38->isReadOnly() && p.edit38->font().bold());
        QVERIFY(!p.edit36->isReadOnly() && !p.edit37->isReadOnly());
        // Off: the temperature is not shown and cannot be moved.
        QCOMPARE(p.edit38->text(), QStringLiteral(" --- °C"));
        QVERIFY(!p.bar->isEnabled() && !p.edit38->isEnabled());
        QVERIFY(fx.F().Page4->WarnTempHex.empty() && fx.F().Page4->WarnRohwertHex.empty());
        QVERIFY(p.edit36->text().isEmpty() && p.edit37->text().isEmpty());
    }

    void barAt100WithTheWarningOnThenOff() {
        FormFixture fx;
        fx.Open(fx.WriteImage(Image("0155" "4E9C" + kZeros24)));
        const Page p = Controls(fx);
        QVERIFY(p.on->isChecked() && p.bar->isEnabled());
        p.bar->setValue(100);  // as the user moves it
        QVERIFY(fx.prompts.messages.empty());
        QCOMPARE(p.edit38->text(), QStringLiteral("100°C"));
        QCOMPARE(p.edit36->text(), QStringLiteral("64"));
        QCOMPARE(p.edit37->text(), QStringLiteral("554A"));
        QCOMPARE(StoredDigits(fx), "01" "64" "554A" + kZeros24);
        QCOMPARE(fx.Store(3), Record3("0164554A" + kZeros24));

        p.off->click();
        QCOMPARE(p.edit38->text(), QStringLiteral(" --- °C"));
        QVERIFY(!p.bar->isEnabled() && !p.edit38->isEnabled());
        QCOMPARE(StoredDigits(fx), "00" "64" "554A" + kZeros24);
    }

    void barEndsGiveTheTableEnds() {
        FormFixture fx;
        fx.Open(fx.WriteImage(Image("0155" "4E9C" + kZeros24)));
        const Page p = Controls(fx);
        p.bar->setValue(80);
        QCOMPARE(StoredDigits(fx), "01" "50" "4C65" + kZeros24);
        QCOMPARE(p.edit38->text(), QStringLiteral("80°C"));
        p.bar->setValue(125);
        QCOMPARE(StoredDigits(fx), "01" "7D" "6042" + kZeros24);
        QCOMPARE(p.edit36->text(), QStringLiteral("7D"));
        QCOMPARE(p.edit37->text(), QStringLiteral("6042"));
    }

    // Switch 00 and temperature 55 while the bar already stands at 85: the position does not
    // change, yet the page is filled and the record encoded; then "ON".
    void decodeOffAtTheBarsPositionThenOn() {
        FormFixture fx;
        // A raw value that differs from the table and junk behind it are replaced.
        fx.Open(fx.WriteImage(Image("0055" "0000" "123456789ABCDEF012345678")));
        const Page p = Controls(fx);
        QCOMPARE(p.bar->value(), 85);
        QCOMPARE(p.edit36->text(), QStringLiteral("55"));
        QCOMPARE(p.edit37->text(), QStringLiteral("4E9C"));
        QCOMPARE(p.edit38->text(), QStringLiteral(" --- °C"));
        QVERIFY(!p.bar->isEnabled() && !p.edit38->isEnabled());
        QCOMPARE(fx.Store(3), Record3("0055" "4E9C" + kZeros24));

        p.on->click();
        QCOMPARE(p.edit38->text(), QStringLiteral("85°C"));
        QVERIFY(p.bar->isEnabled() && p.edit38->isEnabled());
        QCOMPARE(StoredDigits(fx), "01" "55" "4E9C" + kZeros24);
    }

    void temperatureBelowTheRangeIsLimitedTo80() {
        FormFixture fx;
        fx.Open(fx.WriteImage(Image("0120" "0000" + kZeros24)));
        const Page p = Controls(fx);
        QCOMPARE(p.bar->value(), 80);
        QVERIFY(p.on->isChecked() && p.bar->isEnabled() && p.edit38->isEnabled());
        QCOMPARE(p.edit38->text(), QStringLiteral("80°C"));
        QCOMPARE(p.edit36->text(), QStringLiteral("20"));  // as stored in the file
        QCOMPARE(p.edit37->text(), QStringLiteral("4C65"));
        QCOMPARE(StoredDigits(fx), "01" "50" "4C65" + kZeros24);
        QCOMPARE(fx.F().Page4->WarnTempHex, std::string("50"));

        // Off and on again: the page shows the temperature the record holds, not Edit36's 20.
        p.off->click();
        p.on->click();
        QCOMPARE(p.edit38->text(), QStringLiteral("80°C"));
        QCOMPARE(StoredDigits(fx), "01" "50" "4C65" + kZeros24);
        QVERIFY(fx.prompts.messages.empty());
    }

    // A second open with the same position runs the scroll-move handling once more, so an
    // image with another raw value is stored with the table's.
    void secondOpenAtTheSamePositionStillEncodes() {
        FormFixture fx;
        fx.Open(fx.WriteImage(Image("0164" "554A" + kZeros24), "a.eep"));
        fx.Open(fx.WriteImage(Image("0164" "FFFF" + kZeros24), "b.eep"));
        QCOMPARE(StoredDigits(fx), "01" "64" "554A" + kZeros24);
        QCOMPARE(Controls(fx).edit38->text(), QStringLiteral("100°C"));
    }

    void unknownSwitchValueKeepsTheRadios() {
        FormFixture fx;
        fx.Open(fx.WriteImage(Image("0264" "554A" + kZeros24)));
        const Page p = Controls(fx);
        QVERIFY(p.off->isChecked());
        // Off stays off in every control, although the bar moved to 100.
        QCOMPARE(p.bar->value(), 100);
        QCOMPARE(p.edit38->text(), QStringLiteral(" --- °C"));
        QVERIFY(!p.bar->isEnabled());
        QCOMPARE(StoredDigits(fx), "00" "64" "554A" + kZeros24);
    }

    void temperatureThatIsNoHexNumberEndsTheOpen() {
        FormFixture fx;
        auto lines = Image("0100" "554A" + kZeros24);
        lines[3] = ":10003000" "01XY" "554A" + kZeros24 + "00";
        fx.Open(fx.WriteImage(lines));
        QCOMPARE(fx.prompts.messages.size(), std::size_t(1));
        QCOMPARE(fx.prompts.messages[0].text, QStringLiteral("'$XY' ist kein gültiger Integerwert."));
        QCOMPARE(fx.prompts.messages[0].icon, MsgIcon::Stop);
    }

    // "ON" after the user emptied or garbled Edit36: no error, the bar's temperature is shown
    // and stored.
    void onWithNoHexNumberInEdit36() {
        FormFixture fx;
        fx.Open(fx.WriteImage(Image("0064" "554A" + kZeros24)));
        const Page p = Controls(fx);
        for (const QString& typed : {QString(), QStringLiteral("zz")}) {
            p.off->click();
            p.edit36->setText(typed);
            p.on->click();
            QVERIFY(fx.prompts.messages.empty());
            QCOMPARE(p.edit38->text(), QStringLiteral("100°C"));
            QCOMPARE(StoredDigits(fx), "01" "64" "554A" + kZeros24);
        }
    }

    void openAndSaveAtOnceRebuildsRecord3() {
        FormFixture fx;
        const QString path = fx.WriteImage(Image("0055" "0000" "123456789ABCDEF012345678"));
        fx.Open(path);
        fx.Save();
        const std::string saved = qbtest::ReadBytes(path);
        const std::string line3 = Record3("0055" "4E9C" + kZeros24) + "\r\n";
        QVERIFY(saved.find(line3) != std::string::npos);
        QVERIFY(saved.size() >= 13 && saved.substr(saved.size() - 13) == ":00000001FF\r\n");
    }

    // Page 1's switch panel re-encodes record 3 from the page.
    void wertZuweisen3EncodesThePage() {
        FormFixture fx;
        const QString path = fx.WriteImage(Image("0064" "554A" + kZeros24));
        fx.Open(path);
        // The file's record 3 changed behind the editor's back: encoding writes the page back.
        fx.WriteImage(Image("017D" "6042" + kZeros24));
        fx.F().WertZuweisen3();
        QCOMPARE(StoredDigits(fx), "00" "64" "554A" + kZeros24);
    }
};

QTEST_MAIN(TestPage4)
#include "test_page4.moc"
