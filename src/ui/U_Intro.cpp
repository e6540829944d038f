#include "ui/U_Intro.h"

#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QtMath>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <array>

#include "Version.h"
#include "ui/Fonts.h"
#include "ui/JpegImage.h"

// The resources live in a static library: the linker keeps them only when something refers to
// their initialiser, and Q_INIT_RESOURCE must be used outside any namespace.
static void InitAboutResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(quillbrook);
        return true;
    }();
    (void)registered;
}

namespace {

constexpr int kTickMs = 200;
constexpr int kTicksToClose = 30;  // about six seconds
constexpr char16_t kEnter = 13;
constexpr char16_t kEscape = 27;

// The character a key press stands for; Enter and Esc are mapped by key code because their
// text can be empty (for example with a modifier held or from a synthetic event).
QChar KeyChar(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(kEnter);
    case Qt::Key_Escape:
        return QChar(kEscape);
    default:
        return event->text().isEmpty() ? QChar() : event->text().at(0);
    }
}

bool IsCloseKey(QChar key) { return key.unicode() == kEnter || key.unicode() == kEscape; }

// Ends a local event loop once the watched window has been painted.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Quits after the paint event has been delivered and the window's contents flushed.
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, &loop_, &QEventLoop::quit);
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

constexpr int kStartScreenWaitMs = 1000;

// The About picture, stored at 1, 2 and 4 times the size of its place.
struct StoredPicture {
    qreal scale;
    const char* resource;
};
constexpr std::array<StoredPicture, 3> kPictures{{{1, ":/about.jpg"}, {2, ":/about@2x.jpg"}, {4, ":/about@4x.jpg"}}};

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    InitAboutResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Quillbrook 4 "));
    setFixedSize(331, 324);
    setSizeGripEnabled(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(4, 8, 321, 309);
    // A sunken outer line with a raised inner one: the etched edge of a raised panel set into
    // a lowered bevel.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setAutoFillBackground(true);
    Panel1->setBackgroundRole(QPalette::Window);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(4, 8, 309, 245);
    ProgramIcon->setScaledContents(true);
    ShowPicture();

    Version = new QLabel(QStringLiteral("Version ") + QLatin1String(qb::kVersion), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(82, 270, 146, 24);
    Version->setAlignment(Qt::AlignCenter);
    UseProgramFonts();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(19);
    font.setBold(true);
    font.setItalic(true);
    Version->setFont(font);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, &TAboutBox::Timer1Timer);

    // The box sees keys before its controls and takes the panel's and the labels' clicks.
    for (QWidget* child : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(ProgramIcon),
                           static_cast<QWidget*>(Version)})
        child->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
}

void TAboutBox::ShowStartScreen() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop waitForPaint;
    FirstPaintWatch watch(waitForPaint);
    installEventFilter(&watch);
    QTimer::singleShot(kStartScreenWaitMs, &waitForPaint, &QEventLoop::quit);
    show();
    // Keys and clicks wait for the modal display that follows, where they close the box.
    waitForPaint.exec(QEventLoop::ExcludeUserInputEvents);
    removeEventFilter(&watch);
}

void TAboutBox::ShowPicture() {
    // The picture is decoded at the size the screen needs (its device pixels), from the smallest
    // stored copy that holds them, so that it is sharp at any scale and costs at 100 % what a
    // picture of its place's size costs. A box moved to a screen of another scale decodes it anew.
    const qreal ratio = devicePixelRatioF();
    if (ratio == pictureRatio_) return;
    const QSize needed(qCeil(ProgramIcon->width() * ratio), qCeil(ProgramIcon->height() * ratio));
    const auto* stored = std::find_if(kPictures.begin(), kPictures.end() - 1,
                                      [ratio](const StoredPicture& p) { return p.scale >= ratio; });
    QFile picture(QString::fromLatin1(stored->resource));
    if (!picture.open(QIODevice::ReadOnly)) return;
    const QImage image = DecodeJpeg(picture.readAll(), needed);
    if (image.isNull()) return;
    pictureRatio_ = ratio;
    ProgramIcon->setPixmap(QPixmap::fromImage(image));
}

void TAboutBox::FormShow() { ticks_ = 0; }

void TAboutBox::Timer1Timer() {
    ++ticks_;
    if (ticks_ >= kTicksToClose) CloseBox();
}

void TAboutBox::FormKeyPress(QChar key) {
    if (IsCloseKey(key)) CloseBox();
}

void TAboutBox::FormDblClick() { CloseBox(); }

void TAboutBox::Panel1DblClick() { CloseBox(); }

void TAboutBox::VersionClick() { CloseBox(); }

void TAboutBox::CloseBox() {
    // done() ends exec() when shown modally and only hides the box otherwise; it is never
    // deleted here, the program keeps it for the next time.
    done(QDialog::Rejected);
}

void TAboutBox::CenterOnScreen() {
    QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target) return;
    QRect frame = frameGeometry();
    frame.moveCenter(target->availableGeometry().center());
    move(frame.topLeft());
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // the window system re-showing it (e.g. after minimise)
    CenterOnScreen();
    ShowPicture();
    FormShow();
    Timer1->start();
}

void TAboutBox::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) Timer1->stop();
    QDialog::hideEvent(event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    const QChar key = KeyChar(event);
    if (IsCloseKey(key)) {
        // Handled here rather than by QDialog, whose Esc would reject() and whose Enter would
        // look for a default button, both bypassing FormKeyPress.
        FormKeyPress(key);
        event->accept();
        return;
    }
    if (!key.isNull()) FormKeyPress(key);
    QDialog::keyPressEvent(event);
}

void TAboutBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FormDblClick();
        event->accept();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Enter and Esc close the box whichever control has the focus; other keys go on to it.
        const QChar key = KeyChar(static_cast<QKeyEvent*>(event));
        if (IsCloseKey(key)) {
            FormKeyPress(key);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        if (watched == Panel1 || watched == ProgramIcon) {
            Panel1DblClick();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A click: the left button released over the label it was pressed on.
        if (watched == Version && mouse->button() == Qt::LeftButton &&
            Version->rect().contains(mouse->position().toPoint())) {
            VersionClick();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
