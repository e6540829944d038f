#include "ui/Page3Can.h"

#include <QFrame>
#include <QLabel>
#include <QRadioButton>

#include "image/HexText.h"
#include "image/QtText.h"
#include "image/RecordImage.h"
#include "records/Captions.h"
#include "ui/AutoSize.h"
#include "ui/Named.h"
#include "ui/RowDescription.h"
#include "ui/U_Tavrin.h"

namespace {

// Row geometry (the panel's left and size; places inside the panel).
constexpr int kRowLeft = 3;
constexpr int kRowWidth = 369;
constexpr int kRowHeight = 30;
constexpr QPoint kLabelPlace(16, 8);
constexpr QRect kOffRadio(128, 7, 57, 17);
constexpr QRect kOnRadio(207, 8, 57, 17);

}  // namespace

TPage3Can::TPage3Can(TF_Tavrin& form, QWidget* sheet) : QObject(sheet), form_(form) {
    for (const qb::can::CanRow& row : qb::can::kRows) BuildRow(sheet, row);
}

void TPage3Can::BuildRow(QWidget* sheet, const qb::can::CanRow& row) {
    CanRowControls& c = Rows.at(static_cast<std::size_t>(row.dataByte));
    c.panel = Named(new QFrame(sheet), row.panel);
    c.panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    c.panel->setGeometry(kRowLeft, row.panelTop, kRowWidth, kRowHeight);

    c.label = Named(new QLabel(QString::fromLatin1(row.label), c.panel), QString::fromLatin1(row.panel) + "Label");
    c.label->setTextFormat(Qt::PlainText);
    c.label->move(kLabelPlace);
    qb::SizeToText(c.label);

    // The two radios share the panel, which makes them one group; neither is checked at start.
    c.off = Named(new QRadioButton(qb::ToQ(qb::kOffCaption), c.panel), row.offRadio);
    c.off->setGeometry(kOffRadio);
    c.on = Named(new QRadioButton(qb::ToQ(qb::kOnCaption), c.panel), row.onRadio);
    c.on->setGeometry(kOnRadio);

    for (QRadioButton* radio : {c.off, c.on}) {
        qb::WidenToText(radio);
        qb::DescribeInRow(radio, c.label->text());
        form_.Events().OnClick(radio, [this] { RadioButton4Click(); });
    }
}

void TPage3Can::RadioButton4Click() {
    WertZuweisen2();
    Auswerten2();
}

void TPage3Can::WertZuweisen2() {
    std::array<bool, qb::can::kRowCount> on{};
    for (std::size_t k = 0; k < Rows.size(); ++k) on[k] = Rows[k].on->isChecked();
    form_.RebuildRecord(2, qb::can::EncodeRows(on), qb::kTailStartRecords123);
}

std::string TPage3Can::LineToDecode() const {
    std::string line = form_.RecordLabel(2);
    // When the rebuild could not store the line (the image file is gone, or its line was too
    // short), the label holds the bare candidate, whose digits are not in their places.
    if (!qb::IsCompleteRecordLine(line)) line = form_.Image.StoreLine(2);
    return line;
}

void TPage3Can::Auswerten2() {
    // One copy: the encodings that the checks below set off do not change what is decoded.
    const std::string line = LineToDecode();
    for (std::size_t k = 0; k < Rows.size(); ++k) {
        switch (qb::can::ReadRow(line, static_cast<int>(k))) {
            case qb::can::RowValue::On: form_.Events().Check(Rows[k].on); break;
            case qb::can::RowValue::Off: form_.Events().Check(Rows[k].off); break;
            case qb::can::RowValue::Other: break;  // an unknown value leaves the row as it is
        }
    }
}
