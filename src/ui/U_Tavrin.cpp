#include "ui/U_Tavrin.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <utility>

#include "image/QtText.h"
#include "lifecycle/UndoHistory.h"
#include "records/Captions.h"
#include "records/ChoiceList.h"
#include "ui/AutoSize.h"
#include "ui/Fonts.h"
#include "ui/Named.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page3Can.h"
#include "ui/Page4Warning.h"

namespace {

constexpr int kClientWidth = 403;
constexpr int kClientHeight = 657;
constexpr int kStatusBarHeight = 23;

constexpr int kChoiceRowHeight = 16;

// Draws items as the view's style does, in rows of a fixed height.
class FixedRowHeightDelegate : public QStyledItemDelegate {
public:
    FixedRowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};

}  // namespace

TF_Tavrin::TF_Tavrin(IPrompts& prompts, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      prompts_(prompts),
      events_([this](QObject* control, const TEvents::Handler& h) { RunChange(control, h); }),
      quit_([] { QCoreApplication::quit(); }) {
    setObjectName("F_Tavrin");
    setWindowTitle(QStringLiteral("Quillbrook 4  "));
    UseProgramFonts();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    BuildFrame();
    BuildMenu();
    // The selection panel exists before page 1, which watches its list; it lies above the page.
    BuildSelectionPanel();
    Page1 = new TPage1General(*this, TabSheet1);
    Page2 = new TPage2Greeting(*this, TabSheet2);
    Page3 = new TPage3Can(*this, TabSheet3);
    Page4 = new TPage4Warning(*this, TabSheet4);
    AuswahlPanel->raise();
    CollectLockedControls();
    BuildStatusBars();
    OpenDialog1 = {QString(), QString(), QStringLiteral("*.eep"), QStringLiteral("*.eep"), QStringLiteral("eep")};
    SaveDialog1 = {QString(), QString(), QStringLiteral("*.eep"), QStringLiteral("*.eep"), QStringLiteral("eep")};
    // The window sees every key before the focused control, and every drag over any control.
    qApp->installEventFilter(this);
    // An image file dropped anywhere on the window is opened.
    setAcceptDrops(true);
    // Fixed size: the client area below the menu is 403 x 657.
    setFixedSize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
}

TF_Tavrin::~TF_Tavrin() {
    qApp->removeEventFilter(this);
    // The pages watch controls of this window; they go first, so that the events that the
    // window's own destruction sends (hiding, closing) never reach a page whose form is gone.
    delete Page1;
    delete Page2;
    delete Page3;
    delete Page4;
    Page1 = nullptr;
    Page2 = nullptr;
    Page3 = nullptr;
    Page4 = nullptr;
}

void TF_Tavrin::BuildFrame() {
    Panel3 = Named(new QWidget(this), "Panel3");
    Panel3->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(Panel3);
    PageControl1 = Named(new QTabWidget(Panel3), "PageControl1");
    PageControl1->setGeometry(4, 8, 398, 644);
    const std::array<const char*, 4> sheets{"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    std::array<QWidget**, 4> members{&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4};
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        *members[i] = Named(new QWidget, sheets[i]);
        const std::string_view title = qb::kPageTitles[i];
        PageControl1->addTab(*members[i], qb::ToQ(title));
    }
}

void TF_Tavrin::BuildMenu() {
    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    setMenuBar(MainMenu1);
    Datei1 = Named(MainMenu1->addMenu(QStringLiteral("Datei")), "Datei1");
    struct Item {
        QAction** member;
        const char* name;
        QString caption;
        void (TF_Tavrin::*command)();
    };
    const std::array<Item, 4> items{{
        {&HEXDateiffnen1, "HEXDateiffnen1", QStringLiteral("Datei öffnen"), &TF_Tavrin::HEXDateiffnen1Click},
        {&HEXDateispeichern1, "HEXDateispeichern1", QStringLiteral("Datei speichern"), &TF_Tavrin::HEXDateispeichern1Click},
        {&HEXDateispeichernunter1, "HEXDateispeichernunter1", QStringLiteral("Datei speichern unter ..."),
         &TF_Tavrin::HEXDateispeichernunter1Click},
        {&Progammschlieen1, "Progammschlieen1", QStringLiteral("Beenden"), &TF_Tavrin::Progammschlieen1Click},
    }};
    for (const Item& item : items) {
        if (item.member == &Progammschlieen1) N1 = Named(Datei1->addSeparator(), "N1");
        QAction* action = Named(Datei1->addAction(item.caption), item.name);
        const auto command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { RunCommand([this, command] { (this->*command)(); }); });
        *item.member = action;
    }
    // "Bearbeiten": the only items with keys, the standard ones of the platform (Ctrl+Z; Ctrl+Y
    // and Ctrl+Shift+Z, wherever the platform names only one of them).
    Bearbeiten1 = Named(MainMenu1->addMenu(QStringLiteral("Bearbeiten")), "Bearbeiten1");
    Rckgngig1 = Named(Bearbeiten1->addAction(QStringLiteral("Rückgängig")), "Rckgngig1");
    Rckgngig1->setShortcuts(QKeySequence::Undo);
    Wiederholen1 = Named(Bearbeiten1->addAction(QStringLiteral("Wiederholen")), "Wiederholen1");
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        if (!redoKeys.contains(keys)) redoKeys << keys;
    Wiederholen1->setShortcuts(redoKeys);
    for (QAction* action : {Rckgngig1, Wiederholen1}) action->setEnabled(false);
    connect(Rckgngig1, &QAction::triggered, this, [this] { RunCommand([this] { Rckgngig1Click(); }); });
    connect(Wiederholen1, &QAction::triggered, this, [this] { RunCommand([this] { Wiederholen1Click(); }); });
    Info1 = Named(MainMenu1->addAction(QStringLiteral("Info")), "Info1");
    connect(Info1, &QAction::triggered, this, [this] { RunCommand([this] { Info1Click(); }); });
}

void TF_Tavrin::BuildStatusBars() {
    struct Bar {
        QWidget* sheet;
        QFrame** panel;
        const char* panelName;
        QLabel** caption;
        const char* captionName;
        const char* hexName;
    };
    const std::array<Bar, 4> bars{{
        {TabSheet1, &Panel2, "Panel2", &Label2, "Label2", "AnzeigeLabel0"},
        {TabSheet2, &Panel40, "Panel40", &Label8, "Label8", "AnzeigeLabel1"},
        {TabSheet3, &Panel17, "Panel17", &Label6, "Label6", "AnzeigeLabel2"},
        {TabSheet4, &Panel39, "Panel39", &Label42, "Label42", "AnzeigeLabel3"},
    }};
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const Bar& b = bars[k];
        auto* panel = Named(new QFrame(b.sheet), b.panelName);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 128));
        pal.setColor(QPalette::WindowText, Qt::white);
        panel->setPalette(pal);
        auto makeLabel = [&](const char* name, const QString& text, int x) {
            auto* label = Named(new QLabel(text, panel), name);
            label->setTextFormat(Qt::PlainText);
            label->move(x, 4);
            label->hide();
            qb::SizeToText(label);
            return label;
        };
        *b.caption = makeLabel(b.captionName, QStringLiteral("HEX-Code:"), 12);
        AnzeigeLabel[k] = makeLabel(b.hexName, QStringLiteral("..."), 70);
        *b.panel = panel;
        // The bar lies across the page's full width at its bottom.
        b.sheet->installEventFilter(this);
    }
}

void TF_Tavrin::BuildSelectionPanel() {
    AuswahlPanel = Named(new QFrame(TabSheet1), "AuswahlPanel");
    AuswahlPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    AuswahlPanel->setLineWidth(1);
    AuswahlPanel->setGeometry(147, 190, 158, 159);
    AuswahlPanel->setAutoFillBackground(true);
    QPalette pal = AuswahlPanel->palette();
    pal.setColor(QPalette::Window, QColor(221, 221, 221));
    AuswahlPanel->setPalette(pal);
    ListBox1 = Named(new QListWidget(AuswahlPanel), "ListBox1");
    ListBox1->setGeometry(6, 6, 141, 144);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    // Light blue rows of 16 pixels. A palette and a delegate do it without a style sheet, whose
    // style engine would be loaded and run for this one list before the first window appears.
    QPalette listPalette = ListBox1->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) listPalette.setColor(role, QColor(160, 218, 239));
    ListBox1->setPalette(listPalette);
    ListBox1->setItemDelegate(new FixedRowHeightDelegate(kChoiceRowHeight, ListBox1));
    AuswahlPanel->hide();
    AuswahlPanel->raise();
}

bool TF_Tavrin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const std::array<std::pair<QWidget*, QFrame*>, 4> bars{
            {{TabSheet1, Panel2}, {TabSheet2, Panel40}, {TabSheet3, Panel17}, {TabSheet4, Panel39}}};
        for (const auto& [sheet, bar] : bars)
            if (watched == sheet) bar->setGeometry(0, sheet->height() - kStatusBarHeight, sheet->width(), kStatusBarHeight);
    }
    const QEvent::Type type = event->type();
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return HandleDrag(event);
    if (watched == PageControl1 && event->type() == QEvent::KeyPress) {
        // A key that no control of the page took: Ctrl+PgDown and Ctrl+PgUp go from page to
        // page as Ctrl+Tab and Ctrl+Shift+Tab do (the tab widget's own keys).
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrlOnly = (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                                   Qt::MetaModifier)) == Qt::ControlModifier;
        if (ctrlOnly && (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
            ShowNextPage(key->key() == Qt::Key_PageDown ? 1 : -1);
            return true;
        }
    }
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && qobject_cast<QLineEdit*>(watched) &&
        static_cast<QWidget*>(watched)->window() == this && IsEditMenuKey(static_cast<QKeyEvent*>(event))) {
        // Not the line's: the shortcut goes to the menu item (a shortcut override left unaccepted),
        // and while the item is disabled the key does nothing (the key itself taken here).
        event->setAccepted(type == QEvent::KeyPress);
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The first delivery of a key goes to the focused control (or the window); the key
        // travels on to the parents afterwards, which must not see it a second time.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : widget->window();
        if (widget == first && widget->window() == this) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty()) FormKeyPress(text.at(0));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TF_Tavrin::FormKeyPress(QChar key) {
    if (key.unicode() != 27) return;
    const bool picking = !AuswahlPanel->isHidden();
    AuswahlPanel->hide();
    if (picking && history_ && commandDepth_ == 0) history_->PickAbandoned();
}

void TF_Tavrin::closeEvent(QCloseEvent* event) {
    // The title bar offers no way to close the window: it closes only through "Beenden" or when
    // an image is refused by the version check.
    if (closing_)
        event->accept();
    else
        event->ignore();
}

void TF_Tavrin::CloseMainWindow() {
    closing_ = true;
    close();
    if (commandDepth_ == 0) quit_();
}

void TF_Tavrin::RunCommand(const std::function<void()>& command) {
    if (commandDepth_ == 0) commandFailed_ = false;
    ++commandDepth_;
    try {
        command();
    } catch (const qb::AppError& e) {
        commandFailed_ = true;
        ShowErrorBox(e.message(), e.cause());
    } catch (const std::exception& e) {
        commandFailed_ = true;
        ShowErrorBox(e.what());
    }
    --commandDepth_;
    if (commandDepth_ > 0) return;
    QObject* control = std::exchange(changedControl_, nullptr);
    if (closing_)
        quit_();
    else if (history_)
        history_->CommandEnded(control, commandFailed_);
}

void TF_Tavrin::RunChange(QObject* control, const std::function<void()>& handler) {
    if (commandDepth_ == 0) changedControl_ = control;
    RunCommand(handler);
}

void TF_Tavrin::KeepUndoHistory() {
    if (history_) return;
    history_ = new TUndoHistory(*this, [this] { UpdateEditMenu(); });
    // Another page brought to the front between two commands is where the next step begins.
    connect(PageControl1, &QTabWidget::currentChanged, history_, [this] {
        if (commandDepth_ == 0) history_->FrontPageChanged();
    });
    if (!HEXDateispeichern1->isEnabled()) return;  // locked: the history starts with the next open
    history_->Start();
}

void TF_Tavrin::UpdateEditMenu() {
    Rckgngig1->setEnabled(history_ && history_->CanUndo());
    Wiederholen1->setEnabled(history_ && history_->CanRedo());
}

void TF_Tavrin::Rckgngig1Click() {
    if (history_) history_->Undo();
}

void TF_Tavrin::Wiederholen1Click() {
    if (history_) history_->Redo();
}

bool TF_Tavrin::IsEditMenuKey(const QKeyEvent* key) const {
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : {Rckgngig1, Wiederholen1})
        if (action->shortcuts().contains(pressed)) return true;
    return false;
}

void TF_Tavrin::ShowErrorBox(const std::string& message, const std::string& cause) {
    MessageRequest request;
    request.title = QString::fromLatin1(qb::kProgramTitle);
    request.text = QString::fromStdString(qb::ErrorBoxText(message));
    request.cause = QString::fromStdString(cause);
    request.icon = MsgIcon::Stop;
    request.buttons = MsgButtons::Ok;
    prompts_.Message(this, request);
}

std::string TF_Tavrin::RecordLabel(int record) const {
    return AnzeigeLabel.at(static_cast<std::size_t>(record))->text().toLatin1().toStdString();
}

void TF_Tavrin::SetRecordLabel(int record, const std::string& line) {
    // Every record rebuild sets a HEX-code label; with the display off (the usual case) they
    // are hidden and are measured only when shown.
    qb::SetSizedText(AnzeigeLabel.at(static_cast<std::size_t>(record)), qb::BytesToQ(line));
}

void TF_Tavrin::RebuildRecord(int record, const std::string& digits, int tailStart) {
    Image.Rebuild(record, digits, tailStart, CurrentFileName, *this);
}

void TF_Tavrin::SetTabShown(QWidget* sheet, bool shown) {
    if (IsTabShown(sheet) == shown) return;
    // A hidden page leaves the tab bar altogether: what is not there no key (Ctrl+Tab, the
    // arrows on the tab bar), no mnemonic and no accessibility action can bring to the front.
    if (!shown) {
        PageControl1->removeTab(PageControl1->indexOf(sheet));
        RenewAccessibleTabs();
        return;
    }
    // It comes back at its place among the shown pages, with its title.
    const std::array<QWidget*, 4> sheets{TabSheet1, TabSheet2, TabSheet3, TabSheet4};
    int at = 0;
    std::size_t k = 0;
    for (; k < sheets.size() && sheets[k] != sheet; ++k)
        if (IsTabShown(sheets[k])) ++at;
    if (k == sheets.size()) return;  // not one of the four pages
    QWidget* current = PageControl1->currentWidget();
    PageControl1->insertTab(at, sheet, qb::ToQ(qb::kPageTitles[k]));
    RenewAccessibleTabs();
    // Showing a tab never changes the active page.
    if (current && PageControl1->currentWidget() != current) PageControl1->setCurrentWidget(current);
}

void TF_Tavrin::RenewAccessibleTabs() {
    // Qt 6.4's accessible tab bar keeps the tab entries it has handed out, by index, also when
    // tabs have left the bar: the entries behind the last tab would stay, dead, where screen
    // readers look for the bar's scroll buttons. It is made anew on the next question, and screen
    // readers are told that the tab widget's children changed. Without a screen reader or other
    // accessibility client there is nothing to renew (and the start needs no accessibility).
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(PageControl1->tabBar()))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    QAccessibleEvent changed(PageControl1, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
}

bool TF_Tavrin::IsTabShown(QWidget* sheet) const { return PageControl1->indexOf(sheet) >= 0; }

void TF_Tavrin::ShowNextPage(int step) {
    const int count = PageControl1->count();
    if (count > 1) PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + count) % count);
}

void TF_Tavrin::ListBox2aktu() { Image.ListBox2aktu(); }

// The codecs live in the pages.
void TF_Tavrin::Auswerten0() { Page1->Auswerten0(); }
void TF_Tavrin::Auswerten1() { Page2->Auswerten1(); }
void TF_Tavrin::Auswerten2() { Page3->Auswerten2(); }
void TF_Tavrin::Auswerten3() { Page4->Auswerten3(); }
void TF_Tavrin::WertZuweisen0() { Page1->WertZuweisen0(); }
void TF_Tavrin::WertZuweisen1() { Page2->WertZuweisen1(); }
void TF_Tavrin::WertZuweisen2() { Page3->WertZuweisen2(); }
void TF_Tavrin::WertZuweisen3() { Page4->WertZuweisen3(); }
void TF_Tavrin::DeleteListBox() { Page1->DeleteListBox(); }
void TF_Tavrin::ZUORDNEN() { Page1->ZUORDNEN(); }
void TF_Tavrin::Retoure() { Page1->Retoure(); }
void TF_Tavrin::Fisanzeigeaktu() { Page2->Fisanzeigeaktu(); }
