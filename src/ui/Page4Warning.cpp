#include "ui/Page4Warning.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include "image/HexText.h"
#include "image/QtText.h"
#include "image/RecordImage.h"
#include "records/Captions.h"
#include "records/WarningTable.h"
#include "ui/AutoSize.h"
#include "ui/Named.h"
#include "ui/RowDescription.h"
#include "ui/U_Tavrin.h"

namespace {

const QString kOffText = QStringLiteral(" --- °C");

using qb::BytesToQ;
using qb::ToQ;

QString DegreesText(int temperature) { return ToQ(qb::warning::DegreesText(temperature)); }

template <typename W>
W* Place(W* widget, const char* name, int x, int y, int w, int h) {
    Named(widget, name)->setGeometry(x, y, w, h);
    return widget;
}

}  // namespace

TPage4Warning::TPage4Warning(TF_Tavrin& form, QWidget* sheet) : QObject(sheet), form_(form) {
    namespace w = qb::warning;
    Panel41 = Place(new QFrame(sheet), "Panel41", 9, 4, 365, 69);
    Panel41->setFrameStyle(QFrame::Box | QFrame::Sunken);  // raised outer, lowered inner bevel

    Label41 = Named(new QLabel(ToQ(w::kWarningTitle), Panel41), "Label41");
    Label41->setTextFormat(Qt::PlainText);
    Label41->move(10, 8);
    qb::SizeToText(Label41);

    RadioButton57 = Place(new QRadioButton(ToQ(qb::kOffCaption), Panel41), "RadioButton57", 14, 39, 40, 16);
    RadioButton56 = Place(new QRadioButton(ToQ(qb::kOnCaption), Panel41), "RadioButton56", 69, 39, 40, 17);
    RadioButton57->setChecked(true);

    Edit38 = Place(new QLineEdit(Panel41), "Edit38", 153, 35, 65, 21);
    QFont bold = Edit38->font();
    bold.setBold(true);
    Edit38->setFont(bold);
    Edit38->setReadOnly(true);

    ScrollBar3 = Place(new QScrollBar(Qt::Horizontal, Panel41), "ScrollBar3", 232, 38, 106, 17);
    ScrollBar3->setRange(w::kMinTemperature, w::kMaxTemperature);
    ScrollBar3->setSingleStep(1);
    ScrollBar3->setPageStep(1);
    ScrollBar3->setValue(w::kStartTemperature);

    Edit36 = Place(new QLineEdit(Panel41), "Edit36", 152, 8, 57, 21);
    Edit37 = Place(new QLineEdit(Panel41), "Edit37", 245, 7, 91, 21);

    qb::WidenToText(RadioButton57);
    qb::WidenToText(RadioButton56);
    qb::DescribeInRow(RadioButton57, Label41->text());
    qb::DescribeInRow(RadioButton56, Label41->text());
    QStringList degrees{kOffText};
    for (int t = w::kMinTemperature; t <= w::kMaxTemperature; ++t) degrees << DegreesText(t);
    qb::WidenToTexts(Edit38, degrees);

    // "OFF" is checked at start, so the page starts with the off look.
    ShowOff();

    form_.Events().OnChange(ScrollBar3, [this] { ScrollBar3Change(); });
    form_.Events().OnClick(RadioButton57, [this] { RadioButton57Click(); });
    form_.Events().OnClick(RadioButton56, [this] { RadioButton56Click(); });
}

void TPage4Warning::ShowOff() {
    ScrollBar3->setEnabled(false);
    Edit38->setText(kOffText);
    Edit38->setEnabled(false);
}

void TPage4Warning::ScrollBar3Change() {
    const int p = ScrollBar3->value();
    Edit38->setText(DegreesText(p));
    const std::string hex = qb::ByteToHex(static_cast<unsigned>(p));
    Edit36->setText(BytesToQ(hex));
    WarnTempHex = hex;
    const std::string_view raw = qb::warning::RawValueFor(p);
    Edit37->setText(BytesToQ(raw));
    WarnRohwertHex = Edit37->text().toLatin1().toStdString();
    WertZuweisen3();
}

void TPage4Warning::RadioButton57Click() {
    ShowOff();
    WertZuweisen3();
}

void TPage4Warning::RadioButton56Click() {
    ScrollBar3->setEnabled(true);
    Edit38->setEnabled(true);
    // The record stores the scroll bar's temperature (WarnTempHex), so that is what Edit38
    // shows. Edit36 normally holds the same number in hex; it is not read back here, because
    // the user may have typed anything into it (or emptied it), and a temperature byte outside
    // 80..125 from an opened image stays in it as stored, while the bar holds the limited value.
    Edit38->setText(DegreesText(ScrollBar3->value()));
    WertZuweisen3();
}

void TPage4Warning::WertZuweisen3() {
    namespace w = qb::warning;
    const bool on = RadioButton56->isChecked();
    ScrollBar3->setEnabled(on);
    form_.RebuildRecord(3, w::EncodeDigits(on ? w::kSwitchOn : w::kSwitchOff, WarnTempHex, WarnRohwertHex),
                        qb::kTailStartRecords123);
}

void TPage4Warning::Auswerten3() {
    namespace w = qb::warning;
    // One copy: the encodings that the steps below set off do not change what is decoded.
    const std::string line = form_.RecordLabel(3);
    Edit36->clear();
    Edit37->clear();
    const std::string_view temperatureByte = w::PairAt(line, w::kTemperaturePosition);
    const int position = w::ClampTemperature(qb::HexTextToInt64(temperatureByte));
    // The scroll-move handling runs once for the resulting position: through the bar when the
    // position changes, directly when it stays.
    const int before = ScrollBar3->value();
    form_.Events().SetPosition(ScrollBar3, position);
    if (ScrollBar3->value() == before) form_.Events().Run(ScrollBar3);

    const std::string_view switchDigits = w::PairAt(line, w::kSwitchPosition);
    if (switchDigits == w::kSwitchOff) {
        form_.Events().Check(RadioButton57);
    } else if (switchDigits == w::kSwitchOn) {
        form_.Events().Check(RadioButton56);
        ScrollBar3->setEnabled(true);
        Edit36->setText(BytesToQ(temperatureByte));
    }
    // Any other switch value leaves the radios as they were. While "OFF" is checked the page
    // shows the off look, also after the scroll-move handling above wrote a temperature.
    if (RadioButton57->isChecked()) ShowOff();
}
