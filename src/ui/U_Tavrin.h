#pragma once
// The main window F_Tavrin: the editor's only working window. It is the data model: each page's
// settings are the states of its controls, plus a few private field texts of the pages.
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/AppError.h"
#include "image/RecordImage.h"
#include "ui/Events.h"
#include "ui/Prompts.h"

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QMimeData;
class QTabWidget;
class TAboutBox;
class TPage1General;
class TPage2Greeting;
class TPage3Can;
class TPage4Warning;
class TUndoHistory;

class TF_Tavrin : public QMainWindow, public qb::IRecordLabels {
    Q_OBJECT

public:
    explicit TF_Tavrin(IPrompts& prompts, QWidget* parent = nullptr);
    ~TF_Tavrin() override;

    // The About box, created after the main form.
    void SetAboutBox(TAboutBox* box) { AboutBox = box; }
    // What ends the program once the main window has closed (the application's quit by default).
    void SetQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

    // Start-up: FormShow, then the window is displayed.
    void ShowFirstTime();

    // --- lifecycle and file commands
    void FormShow();
    void Sperren();
    void Entsperren();
    void HEXDateiffnen1Click();
    // The open command's steps after its dialog, for a file named in any way (the dialog, the
    // command line, a drop): a missing, unreadable or too short file changes nothing but hiding
    // the selection panel.
    void OpenImageFile(const QString& fileName);
    // The image named on the command line (relative to the work folder), opened as the open
    // command opens it, inside the command boundary.
    void OpenFileArgument(const QString& name);
    // The image file a drag carries, when it carries exactly one local file and nothing else.
    static std::optional<QString> DroppableImageFile(const QMimeData* data);
    void HEXDateispeichern1Click();
    void HEXDateispeichernunter1Click();
    void Progammschlieen1Click();
    void Info1Click();
    // --- the "Bearbeiten" menu: the last step of the user's taken back, and done again
    void Rckgngig1Click();
    void Wiederholen1Click();
    // From now on the window keeps the history of the user's changes to each image opened (the
    // program's window does, from its first showing; a window that no user sees has no use for
    // it and keeps none).
    void KeepUndoHistory();
    // Sees every character key of the window before the focused control does.
    void FormKeyPress(QChar key);

    // --- record codecs and their helpers (the pages do the work)
    void Auswerten0();
    void Auswerten1();
    void Auswerten2();
    void Auswerten3();
    void WertZuweisen0();
    void WertZuweisen1();
    void WertZuweisen2();
    void WertZuweisen3();
    void ListBox2aktu();
    void DeleteListBox();
    void ZUORDNEN();
    void Retoure();
    void Fisanzeigeaktu();

    // --- services shared by the pages
    // The record rebuild of a record from its page's data digits.
    void RebuildRecord(int record, const std::string& digits, int tailStart);
    // The HEX-code label of a record: its current record line, one character per byte.
    std::string RecordLabel(int record) const override;
    void SetRecordLabel(int record, const std::string& line) override;
    TEvents& Events() { return events_; }
    IPrompts& Prompts() { return prompts_; }
    // The command boundary: runs a command started by the user; an error ends it and is shown
    // in the program's error box. Nested calls (a handler run by code) let errors through.
    void RunCommand(const std::function<void()>& command);
    // The command boundary for a change the user made to a control (its bound handler).
    void RunChange(QObject* control, const std::function<void()>& handler);
    void ShowErrorBox(const std::string& message, const std::string& cause = {});
    // Closes the main window; the program ends when the command that is running has finished.
    void CloseMainWindow();
    bool IsClosing() const { return closing_; }
    // Shows or hides a page's tab; showing does not change the active page. A hidden page cannot
    // be brought to the front in any way, neither by the user nor by the program.
    void SetTabShown(QWidget* sheet, bool shown);
    bool IsTabShown(QWidget* sheet) const;
    // Brings the next (step 1) or previous (step -1) shown page to the front, from the last to the
    // first and back.
    void ShowNextPage(int step);

    // --- state
    QString WorkFolder;
    QString FileFolderSuffix;
    QString CurrentFileName;
    qb::RecordImage Image;
    int AktiverPlatz = 0;
    FileDialogRequest OpenDialog1;
    FileDialogRequest SaveDialog1;

    // --- controls (each carries its name as objectName)
    QWidget* Panel3 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QFrame* Panel2 = nullptr;
    QFrame* Panel40 = nullptr;
    QFrame* Panel17 = nullptr;
    QFrame* Panel39 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label42 = nullptr;
    std::array<QLabel*, 4> AnzeigeLabel{};  // AnzeigeLabel0 .. AnzeigeLabel3
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Datei1 = nullptr;
    QAction* HEXDateiffnen1 = nullptr;
    QAction* HEXDateispeichern1 = nullptr;
    QAction* HEXDateispeichernunter1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Progammschlieen1 = nullptr;
    QMenu* Bearbeiten1 = nullptr;
    QAction* Rckgngig1 = nullptr;
    QAction* Wiederholen1 = nullptr;
    QAction* Info1 = nullptr;
    QFrame* AuswahlPanel = nullptr;
    QListWidget* ListBox1 = nullptr;
    TAboutBox* AboutBox = nullptr;

    // The pages.
    TPage1General* Page1 = nullptr;
    TPage2Greeting* Page2 = nullptr;
    TPage3Can* Page3 = nullptr;
    TPage4Warning* Page4 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildFrame();
    void BuildMenu();
    void BuildStatusBars();
    void BuildSelectionPanel();
    QLabel* CaptionLabelOf(int record) const;
    // Writes the lines to the file; once they are written the file is current, the list is
    // emptied and the editor locked.
    void WriteLinesAndLock(const QString& fileName, const qb::Lines& lines);
    void CollectLockedControls();
    void SetLockedControlsEnabled(bool enabled);
    // After a tab has come or gone: accessibility sees the tab bar as it now is.
    void RenewAccessibleTabs();
    // A drag over the window: one image file is taken and dropped into the open command.
    bool HandleDrag(QEvent* event);
    // The keys of "Rückgängig" and "Wiederholen" are the window's, also in a line edit, which
    // would otherwise take them for its own undo of its text.
    bool IsEditMenuKey(const QKeyEvent* key) const;
    void UpdateEditMenu();

    IPrompts& prompts_;
    TEvents events_;
    std::function<void()> quit_;
    int commandDepth_ = 0;
    bool commandFailed_ = false;
    QObject* changedControl_ = nullptr;  // the control whose change runs the current command
    TUndoHistory* history_ = nullptr;
    bool closing_ = false;
    bool formShown_ = false;
    // The editing controls that locking disables (the menu's save items aside).
    std::vector<QWidget*> lockedControls_;
};
