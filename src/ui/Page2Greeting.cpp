#include "ui/Page2Greeting.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "image/QtText.h"
#include "image/RecordImage.h"
#include "records/Greeting.h"
#include "ui/AutoSize.h"
#include "ui/Named.h"
#include "ui/U_Tavrin.h"

namespace gr = qb::greeting;

namespace {

// The longest line a user can type: eight times the widest character a line takes, in capitals.
QString WidestLine(const QFontMetrics& metrics) {
    QChar widest(u' ');
    for (int code = 33; code < 256; ++code) {
        if (!gr::IsAllowedCharacter(code)) continue;
        const QChar c(gr::CharOfByte(gr::UpperByte(static_cast<unsigned char>(code))));
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
    }
    return QString(gr::kLineLength, widest);
}

QLineEdit* MakeLineEdit(QWidget* parent, const char* name, int x, int y) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setGeometry(x, y, 169, 37);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(24);
    font.setBold(true);
    edit->setFont(font);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    edit->setPalette(pal);
    // The edit box itself refuses a ninth character, typed or pasted.
    edit->setMaxLength(gr::kLineLength);
    qb::WidenToTexts(edit, {WidestLine(edit->fontMetrics())});
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y) {
    auto* label = Named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->move(x, y);
    qb::SizeToText(label);
    return label;
}

}  // namespace

TPage2Greeting::TPage2Greeting(TF_Tavrin& form, QWidget* sheet) : QObject(sheet), form_(form), sheet_(sheet) {
    Panel36 = Named(new QFrame(sheet), "Panel36");
    Panel36->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel36->setGeometry(8, 8, 369, 193);
    Edit29 = MakeLineEdit(Panel36, "Edit29", 16, 52);
    Edit30 = MakeLineEdit(Panel36, "Edit30", 16, 100);
    // The notes keep their distance to the lines, which may have grown to hold the longest text.
    Label7 = MakeLabel(Panel36, "Label7", Edit29->geometry().right() + 5, 65);
    Label9 = MakeLabel(Panel36, "Label9", Edit30->geometry().right() + 6, 112);
    QWidget::setTabOrder(Edit29, Edit30);

    form_.Events().OnChange(Edit29, [this] { Edit29Change(); });
    form_.Events().OnChange(Edit30, [this] { Edit30Change(); });
    Edit29->installEventFilter(this);
    Edit30->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

// --- codec

void TPage2Greeting::Auswerten1() {
    // One copy of the record line: the encodings that the decoding sets off do not change
    // what it decodes.
    const std::string line = form_.RecordLabel(1);
    form_.Events().SetText(Edit29, QString());
    form_.Events().SetText(Edit30, QString());
    const std::array<QLineEdit*, 2> edits{Edit29, Edit30};
    for (std::size_t k = 0; k < edits.size(); ++k) {
        QLineEdit* edit = edits[k];
        const QString text = gr::TextOfBytes(gr::DecodeLine(gr::LineDigits(line, static_cast<int>(k))));
        // The line's change handling runs also when the text stays the same, so that the
        // record is always encoded again from the boxes.
        if (edit->text() == text)
            form_.Events().Run(edit);
        else
            form_.Events().SetText(edit, text);
    }
}

void TPage2Greeting::WertZuweisen1() { form_.RebuildRecord(1, Zeile1Hex + Zeile2Hex, qb::kTailStartRecords123); }

void TPage2Greeting::RefreshLine(QLineEdit* edit, QLabel* remaining, std::string& hex) {
    hex = gr::TextToHexPadded(gr::BytesOfText(edit->text()));
    // Writing the capitals back changes the text, so the line's change handling runs once more
    // from here; by then the text is in capitals and nothing is written back.
    const QString upper = gr::UpperText(edit->text());
    if (upper != edit->text()) form_.Events().SetText(edit, upper);
    SetLabel(remaining, gr::RemainingCharsText(gr::BytesOfText(edit->text())));
}

void TPage2Greeting::Fisanzeigeaktu() {
    RefreshLine(Edit29, Label7, Zeile1Hex);
    RefreshLine(Edit30, Label9, Zeile2Hex);
    WertZuweisen1();
}

void TPage2Greeting::SetLabel(QLabel* label, const std::string& text) {
    qb::SetSizedText(label, qb::ToQ(text));
}

// --- handlers

void TPage2Greeting::LineChange(QLineEdit* edit, QLabel* remaining) {
    SetLabel(remaining, gr::RemainingCharsText(gr::BytesOfText(edit->text())));
    Fisanzeigeaktu();
    // After every keystroke and every click the caret stands at the end of the line.
    edit->deselect();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

void TPage2Greeting::Edit29Change() { LineChange(Edit29, Label7); }
void TPage2Greeting::Edit30Change() { LineChange(Edit30, Label9); }

namespace {

// A character that the filter lets into a line. Control codes are keys, not characters: typed
// they edit the line, and in text that arrives otherwise they are refused.
bool IsAllowedInLine(QChar ch) {
    unsigned char code = 0;
    return ch.unicode() >= 32 && gr::ByteOfChar(ch.unicode(), code) && gr::IsAllowedCharacter(code);
}

// The "Paste" item of a line's standard menu, known by the caption the line gives it (in the
// language of the loaded translation; the shortcut follows a tab).
QAction* PasteActionOf(const QMenu* menu) {
    const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions())
        if (action->text() == caption || action->text().startsWith(caption + QLatin1Char('\t'))) return action;
    return nullptr;
}

}  // namespace

void TPage2Greeting::RefuseCharacter() {
    form_.Prompts().Message(&form_, Notice(QStringLiteral("Fehler"), QStringLiteral("Zeichen ist nicht erlaubt.")));
}

void TPage2Greeting::CheckCharacter(QChar& key) {
    const char16_t ch = key.unicode();
    // Editing keys and shortcuts (Delete, Ctrl+V, ...) carry control codes but type nothing.
    if (ch < 32 || ch == 127) return;
    if (IsAllowedInLine(key)) return;
    RefuseCharacter();
    key = QChar();
}

bool TPage2Greeting::AcceptArrivingText(const QString& text) {
    for (const QChar ch : text) {
        if (!IsAllowedInLine(ch)) {
            RefuseCharacter();
            return false;
        }
    }
    return true;
}

bool TPage2Greeting::FilterArrivingText(QLineEdit* edit, QEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl+V, Shift+Insert and the like.
            if (key->matches(QKeySequence::Paste)) return !AcceptArrivingText(clipboard->text(QClipboard::Clipboard));
            // A key that carries several characters (input tools send such keys; so is a
            // character beyond the 16-bit range) brings them all at once: all or none of them.
            if (key->text().size() > 1) return !AcceptArrivingText(key->text());
            return false;
        }
        case QEvent::MouseButtonRelease:
            // The middle button pastes the selection where the system has one.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && clipboard->supportsSelection())
                return !AcceptArrivingText(clipboard->text(QClipboard::Selection));
            return false;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (AcceptArrivingText(drop->mimeData()->text())) return false;
            drop->ignore();
            return true;
        }
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (AcceptArrivingText(input->commitString())) return false;
            // The composition still ends; only its text does not reach the line.
            QInputMethodEvent withoutCommit(input->preeditString(), input->attributes());
            withoutCommit.setCommitString(QString(), input->replacementStart(), input->replacementLength());
            QCoreApplication::sendEvent(edit, &withoutCommit);
            return true;
        }
        case QEvent::ContextMenu: {
            // The line's own menu, with its "Paste" held to the filter.
            QMenu* menu = edit->createStandardContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            if (QAction* paste = PasteActionOf(menu)) {
                paste->disconnect();
                connect(paste, &QAction::triggered, edit, [this, edit] {
                    if (AcceptArrivingText(QGuiApplication::clipboard()->text(QClipboard::Clipboard))) edit->paste();
                });
            }
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        default:
            return false;
    }
}

void TPage2Greeting::Edit29KeyPress(QChar& key) {
    CheckCharacter(key);
    // Enter in line 1 goes on to line 2.
    if (key == QLatin1Char('\r')) Edit30->setFocus(Qt::TabFocusReason);
}

void TPage2Greeting::Edit30KeyPress(QChar& key) {
    CheckCharacter(key);
    // Enter in line 2 takes the lines over again, as a refresh of the page.
    if (key == QLatin1Char('\r')) Fisanzeigeaktu();
}

void TPage2Greeting::Button1Enter() { Fisanzeigeaktu(); }

void TPage2Greeting::FocusChanged(QWidget* now) {
    // Only focus moves inside the main window count: a message box taking the focus and giving
    // it back does not enter the page.
    if (!now || now->window() != &form_) return;
    const QWidget* before = lastFocus_;
    lastFocus_ = now;
    const bool wasOnPage = before && sheet_->isAncestorOf(before);
    if (!wasOnPage && sheet_->isAncestorOf(now)) form_.RunCommand([this] { Button1Enter(); });
}

bool TPage2Greeting::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit29 && watched != Edit30) return QObject::eventFilter(watched, event);
    auto* edit = static_cast<QLineEdit*>(watched);
    if (FilterArrivingText(edit, event)) return true;
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty()) return false;  // no character: arrows, function keys
        QChar key = text.at(0);
        form_.RunCommand([&] {
            if (edit == Edit29)
                Edit29KeyPress(key);
            else
                Edit30KeyPress(key);
        });
        return key.isNull();  // a discarded character never reaches the line
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A click into the line. The caret was placed by the press; the release does not move
        // it, so the change handling puts it at the end.
        form_.RunCommand([&] {
            if (edit == Edit29)
                Edit29Change();
            else
                Edit30Change();
        });
    }
    return false;
}
