#include "tools/quillbrook_eep/program/ApplyFiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "image/AppError.h"
#include "image/ImageFile.h"
#include "records/Captions.h"
#include "records/Record0Layout.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"
#include "tools/quillbrook_eep/program/Session.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Report.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>

#include <cstdlib>
#endif

namespace qb::eep {

using namespace qb::record0;

namespace {

const Setting* Find(const Image& image, const Settable* setting) { return image.Find(setting->name); }

bool Holds(const Image& image, const Wanted& w) {
    const Setting* s = Find(image, w.setting);
    return s && s->value == w.value && s->note == w.note;
}

// The switch of a field of record 0 (looked up once: a run asks for them per file).
const Settable* SwitchOf(FieldId field) {
    static const std::array<const Settable*, kFieldCount> switches = [] {
        std::array<const Settable*, kFieldCount> all{};
        for (const Settable& s : Settables())
            if (s.kind == SettingKind::Switch && s.index >= 0 && s.index < kFieldCount)
                all[static_cast<std::size_t>(s.index)] = &s;
        return all;
    }();
    return field >= 0 && field < kFieldCount ? switches[static_cast<std::size_t>(field)] : nullptr;
}

const Settable* OfKind(SettingKind kind) {
    for (const Settable& s : Settables())
        if (s.kind == kind) return &s;
    return nullptr;
}

const Settable* SlotSetting(int slot) {
    for (const Settable& s : Settables())
        if (s.kind == SettingKind::Slot && s.index == slot) return &s;
    return nullptr;
}

Assignment To(const Settable* setting, std::string_view value) {
    Assignment a;
    a.setting = setting;
    a.value = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    a.argument = QString::fromStdString(setting->name) + QLatin1Char('=') + a.value;
    return a;
}

// The switches that must be ON before the control of the setting can be reached, in the order
// they are turned on: those of page 1 before the warning's own.
// (Two at most; an empty place is null.)
std::array<const Settable*, 2> SwitchesNeeded(const Settable& setting) {
    switch (setting.kind) {
        case SettingKind::Level: return {SwitchOf(static_cast<FieldId>(setting.index - 1)), nullptr};
        case SettingKind::GreetingLine: return {SwitchOf(kGreeting), nullptr};
        case SettingKind::CanRow: return {SwitchOf(kCanDongle), nullptr};
        case SettingKind::WarningSwitch: return {SwitchOf(kWarning), nullptr};
        case SettingKind::Temperature: return {SwitchOf(kWarning), OfKind(SettingKind::WarningSwitch)};
        default: return {nullptr, nullptr};
    }
}

// One file brought to the wanted state in the editor's window.
class FileRun {
public:
    FileRun(Session& editor, const WantedState& state) : editor_(editor), state_(state) {}

    // Makes the changes; the refusals, one "NAME: VALUE: why" each with its setting, empty when
    // every wanted setting holds in the lines about to be saved.
    std::vector<FileReport::Refusal> BringToState();

private:
    // The lines about to be saved, as show's reader tells them. Read only where a decision needs
    // them: show's reader costs as much as a change.
    const Image& Now() const { return editor_.Analysed(); }
    // The same, kept as it is now while the editor goes on changing.
    std::shared_ptr<const Image> Kept() const { return editor_.AnalysedKept(); }
    // Changes the setting through its control (a control that shows the value already is left
    // as it is); a refusal is kept. Whether it holds is read back at the end.
    void Make(const Wanted& w) {
        if (refused_.count(w.setting)) return;
        if (const auto why = Change(*w.change)) Refuse(w, *why);
    }
    std::optional<string> Change(const Assignment& change) { return editor_.Change(change); }
    void Refuse(const Wanted& w, const string& why) {
        if (!refused_.insert(w.setting).second) return;
        refusals_.push_back({w.setting, w.given + ": " + why});
    }

    Session& editor_;
    const WantedState& state_;
    std::set<const Settable*> refused_;
    std::vector<std::pair<const Settable*, string>> refusals_;  // the setting, what is told
};

std::vector<FileReport::Refusal> FileRun::BringToState() {
    const std::shared_ptr<const Image> openedKept = Kept();  // what the file held when the editor opened it
    const Image& opened = *openedKept;
    const string on(kOnCaption);
    const string off(kOffCaption);
    std::vector<const Wanted*> todo;  // what a control must change, in show's order
    for (const Wanted& w : state_.settings)
        if (w.change && !Holds(opened, w)) todo.push_back(&w);
    const auto wanted = [&](SettingKind kind) {
        std::vector<const Wanted*> list;
        for (const Wanted* w : todo)
            if (w->setting->kind == kind) list.push_back(w);
        return list;
    };
    const Wanted* start = state_.Find(OfKind(SettingKind::Start));
    const string mod2(StartCaption(StartMode::Mod2));

    // Two slots cannot show one value: the editor offers a value only to one of them.
    for (const Wanted* w : wanted(SettingKind::Slot)) {
        for (const Wanted& other : state_.settings) {
            if (&other == w) break;
            if (other.setting->kind == SettingKind::Slot && other.value == w->value && w->value != kDeaktiviert) {
                Refuse(*w, "two slots cannot show one value, and " + other.setting->name + " is to show " + w->value);
                Refuse(other, "two slots cannot show one value, and " + w->setting->name + " is to show " + w->value);
            }
        }
    }

    // 1. What must be ON to reach the controls behind it is turned on.
    std::vector<const Settable*> turnedOn;
    for (const Settable& s : Settables()) {
        if (s.kind != SettingKind::Switch && s.kind != SettingKind::WarningSwitch) continue;
        const bool needed = std::any_of(todo.begin(), todo.end(), [&](const Wanted* w) {
            const auto switches = SwitchesNeeded(*w->setting);
            return std::find(switches.begin(), switches.end(), &s) != switches.end();
        });
        const Setting* was = Find(opened, &s);
        if (needed && was && was->value != on && !Change(To(&s, on))) turnedOn.push_back(&s);
    }
    // Slots 1 and 2 take a value only while the start behaviour is not Mod 2.
    const Settable* startSetting = OfKind(SettingKind::Start);
    const Setting* startNow = Find(opened, startSetting);
    const bool openedMod2 = startNow && startNow->value == mod2;
    const bool finalMod2 = start && start->change ? start->value == mod2 : openedMod2;
    if (openedMod2 && !finalMod2) Make(*start);

    // 2. The slots. An image opened in Mod 2 whose slots 1 and 2 hold other values lacks the two
    // values that Mod 2 puts there: the editor takes them from the choice list before it reads
    // the slots, and no slot shows them. Only choosing Mod 2 once more brings them back (into
    // slots 1 and 2), and only choosing it once more lets slots 1 and 2 change while Mod 2 stays;
    // so it is chosen again exactly where one of these is wanted.
    const std::vector<const Wanted*> slotsWanted = wanted(SettingKind::Slot);
    const auto shownBySlot = [](const Image& image, const string& value) {
        for (const Settable& s : Settables())
            if (s.kind == SettingKind::Slot && Find(image, &s) && Find(image, &s)->value == value) return true;
        return false;
    };
    bool again = false;
    if (openedMod2) {
        const QStringList offered = finalMod2 ? QStringList() : editor_.Offered();
        again = std::any_of(slotsWanted.begin(), slotsWanted.end(), [&](const Wanted* w) {
            if (refused_.count(w->setting)) return false;
            if (finalMod2) return w->setting->index <= 2;
            return w->value != kDeaktiviert && !offered.contains(QString::fromStdString(w->value)) &&
                   !shownBySlot(opened, w->value);
        });
    }
    // Mod 2 gives the values of slots 1 and 2 back to the choice list itself, but where every
    // other value stands in a slot the list is too short for the second and the editor reports
    // an error: before Mod 2 is chosen again the two are emptied with their "-", which costs no
    // byte (Mod 2 fills both).
    const auto emptySlotsOneAndTwo = [&] {
        for (const Settable* slot : {SlotSetting(1), SlotSetting(2)})
            if (const Setting* s = Find(opened, slot); s && IsValueName(s->value)) Change(To(slot, kDeaktiviert));
    };
    const auto chooseMod2 = [&] {
        if (start && start->change)
            Make(*start);
        else
            Change(To(startSetting, mod2));
    };
    if (again && !finalMod2) {
        emptySlotsOneAndTwo();
        Change(To(startSetting, mod2));
        Make(*start);
    } else if (again) {
        Change(To(startSetting, StartCaption(StartMode::Off)));
    }
    const bool toMod2 = finalMod2 && (!openedMod2 || again);

    // Each slot that changes is given its value; those that change are emptied first, so that a
    // value one of them gives up is free for another (and every value before Mod 2 puts its own
    // two into slots 1 and 2). Where Mod 2 was chosen again on the way to another start
    // behaviour, the slots it changed that SETTINGS does not name take the file's values again.
    struct SlotChange {
        const Settable* slot;
        string value;
        const Wanted* wanted;  // nothing: the file's value, not named in SETTINGS
    };
    std::vector<SlotChange> slotChanges;
    const std::shared_ptr<const Image> beforeSlotsKept =
        slotsWanted.empty() && !again ? std::make_shared<const Image>() : Kept();
    const Image& beforeSlots = *beforeSlotsKept;
    if (again && !finalMod2) {
        for (const Settable& s : Settables()) {
            if (s.kind != SettingKind::Slot) continue;
            const Wanted* w = state_.Find(&s);
            const Setting* was = Find(opened, &s);
            const Setting* is = Find(beforeSlots, &s);
            if (w && w->change && !refused_.count(&s)) {
                if (!is || is->value != w->value) slotChanges.push_back({&s, w->value, w});
            } else if (!w && was && was->note.empty() && is && is->value != was->value) {
                slotChanges.push_back({&s, was->value, nullptr});
            }
        }
    } else {
        for (const Wanted* w : slotsWanted)
            if (!refused_.count(w->setting)) slotChanges.push_back({w->setting, w->value, w});
    }
    for (const SlotChange& c : slotChanges) {
        const Setting* now = Find(beforeSlots, c.slot);
        if (!now || now->value == kDeaktiviert) continue;
        const bool wantedElsewhere = std::any_of(slotChanges.begin(), slotChanges.end(), [&](const SlotChange& other) {
            return &other != &c && other.value == now->value;
        });
        if (toMod2 || wantedElsewhere) Change(To(c.slot, kDeaktiviert));
    }
    if (toMod2) {
        if (again) emptySlotsOneAndTwo();
        chooseMod2();
    }
    // Mod 2 decides slots 1 and 2 itself: whether it gives them what is wanted is read back below.
    for (const SlotChange& c : slotChanges) {
        if (toMod2 && c.slot->index <= 2) continue;
        if (c.wanted)
            Make(*c.wanted);
        else
            Change(To(c.slot, c.value));
    }

    // 3. The values behind the switches, and the start behaviour.
    for (const Wanted* w : todo) {
        const SettingKind kind = w->setting->kind;
        if (kind == SettingKind::Level || kind == SettingKind::GreetingLine || kind == SettingKind::CanRow ||
            kind == SettingKind::Temperature || kind == SettingKind::Start)
            Make(*w);
    }

    // 4. Every switch as wanted, the warning's own before the page-1 switch that shows its page;
    // one turned on only to reach a control goes back to what the file had.
    std::vector<const Settable*> switches{OfKind(SettingKind::WarningSwitch)};
    for (const Settable& s : Settables())
        if (s.kind == SettingKind::Switch) switches.push_back(&s);
    const bool reached = !turnedOn.empty();
    const std::shared_ptr<const Image> beforeSwitchesKept = reached ? Kept() : std::make_shared<const Image>();
    const Image& beforeSwitches = *beforeSwitchesKept;
    for (const Settable* s : switches) {
        const bool wasTurnedOn = std::find(turnedOn.begin(), turnedOn.end(), s) != turnedOn.end();
        if (const Wanted* w = state_.Find(s); w && w->change) {
            if (!Holds(reached ? beforeSwitches : opened, *w)) Make(*w);
        } else if (wasTurnedOn) {
            Change(To(s, off));
        }
    }

    // 5. Every wanted setting read back from the lines about to be saved.
    const Image& result = Now();
    const Setting* startResult = Find(result, OfKind(SettingKind::Start));
    for (const Wanted& w : state_.settings) {
        if (refused_.count(w.setting) || Holds(result, w)) continue;
        const Setting* s = Find(result, w.setting);
        const string is = s ? s->Text() : string("missing");
        if (w.setting->name == kVersionName)
            Refuse(w, "no control sets it: the editor keeps the file's " + is);
        else if (!w.note.empty())
            Refuse(w, "the editor never makes a value that show marks with a note (the file would hold " + is + ")");
        else if (w.setting->kind == SettingKind::Fixed)
            Refuse(w, "the editor takes it from its table for " + string(warning::kTemperatureName) + ": it is " + is);
        else if (w.setting->kind == SettingKind::Slot && w.setting->index <= 2 && startResult && startResult->value == mod2)
            Refuse(w, FieldName(kStartBehaviour) + "=" + mod2 + " puts " + is + " into it");
        else
            Refuse(w, "the editor leaves it at " + is);
    }
    // What SETTINGS does not name stays as the file had it: the values that the editor derives
    // from others aside (the raw value from the temperature, slots 1 and 2 from Mod 2).
    const Setting* startOpened = Find(opened, OfKind(SettingKind::Start));
    const bool becameMod2 = startResult && startOpened && startResult->value == mod2 && startOpened->value != mod2;
    for (const Settable& setting : Settables()) {
        if (state_.Find(&setting) || setting.kind == SettingKind::Fixed) continue;
        if (becameMod2 && setting.kind == SettingKind::Slot && setting.index <= 2) continue;
        const Setting* before = Find(opened, &setting);
        const Setting* after = Find(result, &setting);
        if (before && after && before->Text() != after->Text())
            refusals_.push_back({&setting, setting.name + " (not in SETTINGS) would change from " + before->Text() +
                                               " to " + after->Text()});
    }
    // In show's order, whatever the order the changes were made in.
    std::stable_sort(refusals_.begin(), refusals_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FileReport::Refusal> told;
    for (const auto& [setting, text] : refusals_) told.push_back({setting->name, text});
    return told;
}

}  // namespace

namespace {

// ": " and the system's words for why a write failed ("No space left on device"), where the error
// carries them; empty otherwise.
string CauseOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AppError& e) {
        if (!e.cause().empty()) return ": " + e.cause();
    } catch (...) {
    }
    return {};
}

// A part of FILE... (files first to end) brought to the wanted state, its reports in FILE order,
// with at most batchFiles files in a batch. flush hands what out and err hold so far on, whenever
// a file's report is complete.
int ApplyPart(const ApplyRequest& request, const WantedState& state, const std::vector<string>& named,
              std::size_t first, std::size_t end, std::size_t batchFiles, string& out, string& err,
              const std::function<void(string&, string&)>& flush) {
    MessagePrinter prompts(err, string());
    Session editor(prompts);
    int status = 0;
    // The files are written in batches that share one wait for the disk (DurableBatch). A file's
    // report waits until its batch is committed and the file read back, and the reports of the
    // files after it wait with it, so that the report keeps the order of the FILE arguments;
    // every other report goes out when its file is done, before the next one is started. A batch
    // is committed after batchFiles files, kBatchBytes bytes or kBatchTime, whichever comes
    // first, so that a slow disk still reports steadily.
    constexpr std::size_t kBatchBytes = 4 * 1024 * 1024;
    constexpr qint64 kBatchTime = 250;  // ms since the batch's first file
    struct Pending {
        FileReport report;
        int status = 0;
        string messages;       // what the editor said of the file, told before its report
        bool waiting = false;  // staged, not yet committed
        std::size_t staged = 0;
        QString path;
        ImageBytes original;
        string result;
    };
    std::deque<Pending> pending;
    const auto emitReady = [&] {
        while (!pending.empty() && !pending.front().waiting) {
            const Pending& done = pending.front();
            status = WorseStatus(status, done.status);
            err += done.messages;
            EmitFileReport(done.report, request.json, request.quiet, out, err);
            flush(out, err);
            pending.pop_front();
        }
    };
    // What a file that holds its new bytes (or, in a dry run, would) reports; --exit-code makes
    // it drift, told by the status alone.
    const auto written = [&](Pending& file) {
        file.report.verdict = request.dryRun ? "would be written" : "written";
        // -q tells nothing of a written file: its changes, which cost show's reader twice, are
        // not worked out.
        if (!request.quiet) file.report.changes = AppliedChanges(file.original.bytes, file.result, file.report.file, named);
        file.status = request.exitCode ? 1 : 0;
    };
    const auto failed = [](Pending& file, const char* verdict, const string& error) {
        file.report.verdict = verdict;
        file.report.error = error;
        file.status = 2;
    };
    // The file each FILE means, by its device and inode, where it exists: a file named twice, or
    // once more through a link, a hard link or a bind mount, is read again only after its first
    // write is committed, as without batches, and then holds the wanted state.
    std::vector<QString> targets(request.files.size());
    if (!request.dryRun)
        for (std::size_t n = first; n < end; ++n) targets[n] = FileKey(SystemName(request.files[n]));
    std::set<QString> stagedTargets;
    DurableBatch batch;
    QElapsedTimer batchAge;
    const auto commit = [&] {
        if (batch.size() > 0) StopBeforeCommitForTests();
        const std::vector<std::exception_ptr> outcome = batch.Commit();
        stagedTargets.clear();
        for (Pending& file : pending) {
            if (!file.waiting) continue;
            file.waiting = false;
            // Success is the file's name leading to the new file, with the bytes the editor meant
            // to write, at the end of the commit (which no other run of this program can take
            // from it before then).
            const std::exception_ptr& error = outcome[file.staged];
            if (ChangedMeanwhile(error)) {
                file.report.verdict = "changed meanwhile";
                file.report.error = string(kChangedMeanwhile);
                file.status = 2;
            } else if (error) {
                failed(file, "cannot write", "the editor could not write it" + CauseOf(error) + "; it is left as it was");
            } else {
                written(file);
            }
        }
        emitReady();
    };
    for (std::size_t n = first; n < end; ++n) {
        // A signal asks to stop, or the output has closed: the files done are reported (those
        // staged once committed), the rest are not started.
        if (StopSignal() != 0 || OutputClosed() != 0) break;
        if (batch.size() > 0 && (batchAge.hasExpired(kBatchTime) || stagedTargets.count(targets[n]))) commit();
        emitReady();
        Pending& file = pending.emplace_back();
        prompts.WriteTo(file.messages);
        const QString& given = request.files[n];
        file.report.file = ShownName(given);
        const string& shown = file.report.file;
        // A refusal of a setting is 1, of the whole file 3.
        const auto refused = [&](int fileStatus) {
            file.report.verdict = "refused";
            file.status = fileStatus;
            emitReady();
        };
        file.path = SystemName(given);
        const QString& path = file.path;
        const ImageBytes original = ReadImageBytes(path);
        if (!original.ok) {
            failed(file, "cannot open", "cannot open: " + original.error);
            emitReady();
            continue;
        }
        // The editor reads the bytes read here, and writes nothing itself: --dry-run needs no copy.
        editor.Reset();
        prompts.ForFile(shown);
        prompts.ShowPathAs(path, given);
        if (!editor.Open(path, original.bytes)) {
            // A file that the editor refuses is told in show's words, which name the cause,
            // instead of the editor's message boxes (an image of another device ends the editor).
            const Image before = Analyse(original.bytes);
            const auto refusals = Refusals(before);
            if (!refusals.empty()) {
                file.messages.clear();
                file.report.refusals.push_back({string(), "the editor refuses the file: " + refusals.front()->refusal});
            } else {
                file.report.refusals.push_back({string(), "the editor refuses the file"});
            }
            refused(ExitStatusOf(Verdict::Refused));
            continue;
        }
        file.report.refusals = FileRun(editor, state).BringToState();
        if (!file.report.refusals.empty()) {
            refused(1);
            continue;
        }
        file.original = original;
        file.result = editor.BytesToSave();
        if (file.result == file.original.bytes) {
            // The same bytes need no write: the file stays as it is, with its time stamp.
            file.report.verdict = "unchanged";
            emitReady();
            continue;
        }
        if (const QString why = WriteProblem(path); !why.isEmpty()) {
            failed(file, "cannot write", "cannot write: " + Utf8(why) + "; nothing written");
            emitReady();
            continue;
        }
        if (request.dryRun) {
            written(file);
            emitReady();
            continue;
        }
        // The bytes that the editor's Save would write, staged for the batch's one wait for the
        // disk; told once the batch is committed.
        try {
            const FileAsRead read = file.original.AsRead();
            batch.Stage(path, file.result, &read);
        } catch (const std::exception&) {
            failed(file, "cannot write", "the editor could not write it" + CauseOf(std::current_exception()) + "; it is left as it was");
            emitReady();
            continue;
        }
        if (batch.size() == 1) batchAge.start();
        file.waiting = true;
        file.staged = batch.size() - 1;
        stagedTargets.insert(targets[n]);
        if (batch.size() >= batchFiles || batch.StagedBytes() >= kBatchBytes) commit();
    }
    prompts.WriteTo(err);
    commit();
    emitReady();
    flush(out, err);
    return status;
}

// How many share apply's files: -j, else one per core, but only where each has enough files to
// pay for its start. Never more than files.
std::size_t Workers(const ApplyRequest& request) {
    constexpr int kFilesPerWorker = 32;
    const int files = static_cast<int>(request.files.size());
    const int wanted =
        request.jobs > 0 ? request.jobs : std::clamp(files / kFilesPerWorker, 1, std::max(1, QThread::idealThreadCount()));
    return static_cast<std::size_t>(std::max(1, std::min(wanted, files)));
}

// The most files a batch holds: enough to share one wait for the disk among many.
constexpr std::size_t kBatchFiles = 32;

// How apply's files are shared: the workers, and how many files a batch of each holds.
struct Sharing {
    std::size_t workers = 1;
    std::size_t batchFiles = kBatchFiles;
};

#ifndef _WIN32
// The descriptors that this process may open beside those it has open: its limit of open files
// (RLIMIT_NOFILE) less those; nothing where it has no limit.
std::optional<std::size_t> FreeDescriptors() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    std::size_t open = 0;
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(listing))
            if (entry->d_name[0] != '.') ++open;
        ::closedir(listing);
        open = open > 0 ? open - 1 : 0;  // the listing's own
    } else {
        // Without /proc: each descriptor below the limit asked (a high limit leaves room anyway).
        const int highest = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 4096));
        for (int handle = 0; handle < highest; ++handle)
            if (::fcntl(handle, F_GETFD) != -1) ++open;
    }
    const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
    return allowed > open ? allowed - open : 0;
}

// How many workers fit into the memory that a limit (ulimit -v, RLIMIT_AS; ulimit -d,
// RLIMIT_DATA) leaves beside what the program takes now (/proc/self/status: VmSize, VmData):
// each takes its thread's stack, and the C library gives each thread a heap of its own (64 MiB of
// address space). Nothing where neither is limited. A worker that started and then finds no
// memory for its work could not finish its files.
std::optional<std::size_t> WorkersInMemory() {
    std::size_t stack = 8 * 1024 * 1024;
#ifdef __GLIBC__
    pthread_attr_t defaults;
    if (::pthread_getattr_default_np(&defaults) == 0) {
        (void)::pthread_attr_getstacksize(&defaults, &stack);
        ::pthread_attr_destroy(&defaults);
    }
#endif
    constexpr std::size_t kWorkerHeap = 80 * 1024 * 1024;  // its heap, and room for its work
    string status;  // read where a limit needs it
    std::optional<std::size_t> workers;
    for (const auto& [resource, field] : {std::pair{RLIMIT_AS, "VmSize:"}, std::pair{RLIMIT_DATA, "VmData:"}}) {
        struct rlimit limit {};
        if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
        if (status.empty()) status = ReadImageBytes(QStringLiteral("/proc/self/status")).bytes;
        const std::size_t at = status.find(field);
        const std::size_t used =
            at == string::npos ? 0 : std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 10) * 1024;
        const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
        const std::size_t fit = (allowed > used ? allowed - used : 0) / (stack + kWorkerHeap);
        workers = workers ? std::min(*workers, fit) : fit;
    }
    return workers;
}
#endif

// The workers and their batches, so that all of them together stay within the limit of open
// files: a staged file holds its temporary file open until its batch is committed, and beside
// its batch a worker opens a few at once (the image it reads, the file that the check before a
// rename opens, the folder it syncs). Where the limit leaves too little room for a file in each
// worker's batch, fewer workers share the files; and no more than the memory holds.
Sharing Share(const ApplyRequest& request) {
    Sharing sharing;
    sharing.workers = Workers(request);
#ifndef _WIN32
    if (const std::optional<std::size_t> fit = WorkersInMemory()) sharing.workers = std::clamp<std::size_t>(*fit, 1, sharing.workers);
    constexpr std::size_t kWorkerDescriptors = 4;  // a worker's own, beside its batch
    constexpr std::size_t kSpareDescriptors = 16;  // the program's (Qt, the system's message catalogues)
    if (const std::optional<std::size_t> free = FreeDescriptors()) {
        const std::size_t room = *free > kSpareDescriptors ? *free - kSpareDescriptors : 0;
        sharing.workers = std::clamp<std::size_t>(room / (kWorkerDescriptors + 1), 1, sharing.workers);
        const std::size_t each = room / sharing.workers;
        sharing.batchFiles = std::clamp<std::size_t>(each > kWorkerDescriptors ? each - kWorkerDescriptors : 0, 1, kBatchFiles);
    }
#endif
    return sharing;
}

// Where each of the workers' parts of FILE... begins: contiguous parts, but all names of one file
// (a link, a bind mount) in one part, so that the part's batches see them all.
std::vector<std::size_t> PartStarts(const ApplyRequest& request, std::size_t workers) {
    const std::size_t files = request.files.size();
    std::vector<bool> starts(files, false);
    for (std::size_t i = 0; i < workers; ++i) starts[files * i / workers] = true;
    std::map<QString, std::size_t> firstName;
    for (std::size_t n = 0; n < files; ++n) {
        const QString identity = FileKey(SystemName(request.files[n]));
        if (identity.isEmpty()) continue;
        const auto [at, isNew] = firstName.emplace(identity, n);
        if (!isNew)
            std::fill(starts.begin() + static_cast<std::ptrdiff_t>(at->second) + 1,
                      starts.begin() + static_cast<std::ptrdiff_t>(n) + 1, false);
    }
    std::vector<std::size_t> begins;
    for (std::size_t n = 0; n < files; ++n)
        if (n == 0 || starts[n]) begins.push_back(n);
    return begins;
}

}  // namespace

int RunApply(const ApplyRequest& request, string& out, string& err) {
    const WantedState& state = request.state;
    std::vector<string> named;
    for (const Wanted& w : state.settings) named.push_back(w.setting->name);

    if (!request.dryRun) {
        // What a run killed between a link and its rename left beside these files goes first.
        std::vector<QString> canonical(request.files.size());
        for (std::size_t n = 0; n < request.files.size(); ++n)
            canonical[n] = QFileInfo(SystemName(request.files[n])).canonicalFilePath();
        RemoveLeftTemporaries(canonical);
    }

    const Sharing sharing = Share(request);
    std::vector<std::size_t> begins{0};
    if (sharing.workers > 1) begins = PartStarts(request, sharing.workers);
    int status = 0;
    const auto alone = [&] {
        return ApplyPart(request, state, named, 0, request.files.size(), sharing.batchFiles, out, err, Emit);
    };
    if (begins.size() <= 1) {
        status = alone();
    } else {
        // Each part in a thread of its own, with a model of its own. The first part not yet done
        // goes out as it comes; each later part's output waits until every part before it is
        // done, so that the whole reads as one run over all files. A closed output or a stop
        // signal stops every part: each finishes its file in progress and starts no other.
        struct Part {
            std::size_t first = 0;
            std::size_t end = 0;
            std::deque<std::pair<string, string>> told;
            bool done = false;
            int status = 0;
        };
        std::vector<Part> parts(begins.size());
        const auto shareAmong = [&](const std::vector<std::size_t>& starts) {
            for (std::size_t i = 0; i < parts.size(); ++i) {
                parts[i].first = i < starts.size() ? starts[i] : request.files.size();
                parts[i].end = i + 1 < starts.size() ? starts[i + 1] : request.files.size();
            }
        };
        shareAmong(begins);
        std::mutex mutex;
        std::condition_variable changed;
        // The threads wait until every one that can start has started and has its part: where
        // the system starts fewer than asked for (no room for their stacks, a limit of threads),
        // the files are shared among those, and no file is touched before.
        bool go = false;
        std::vector<std::thread> threads;
        string notStarted;  // why a thread could not start
        for (std::size_t i = 0; i < parts.size() && notStarted.empty(); ++i) {
            try {
                threads.emplace_back([&, i] {
                    std::unique_lock<std::mutex> waiting(mutex);
                    changed.wait(waiting, [&] { return go; });
                    waiting.unlock();
                    Part& part = parts[i];
                    const auto hand = [&](string& partOut, string& partErr) {
                        if (partOut.empty() && partErr.empty()) return;
                        const std::lock_guard<std::mutex> lock(mutex);
                        part.told.emplace_back(std::move(partOut), std::move(partErr));
                        partOut.clear();
                        partErr.clear();
                        changed.notify_all();
                    };
                    string partOut;
                    string partErr;
                    const int partStatus = part.first == part.end ? 0
                                           : ApplyPart(request, state, named, part.first, part.end, sharing.batchFiles,
                                                       partOut, partErr, hand);
                    hand(partOut, partErr);
                    const std::lock_guard<std::mutex> lock(mutex);
                    part.done = true;
                    part.status = partStatus;
                    changed.notify_all();
                });
            } catch (const std::system_error& e) {
                notStarted = e.code().message();
            } catch (const std::bad_alloc&) {
                notStarted = std::strerror(ENOMEM);
            }
        }
        if (!notStarted.empty()) {
            const std::size_t started = threads.size();
            err += string(kProgram) + ": apply: " +
                   (started == 0 ? "no worker could start (" + notStarted + "); the files are done one after the other\n"
                                 : "only " + std::to_string(started) + " of " + std::to_string(parts.size()) +
                                       " workers could start (" + notStarted + "); the files are shared among them\n");
            Emit(out, err);
            parts.resize(started);
            if (started > 1) {
                shareAmong(PartStarts(request, started));
            } else if (started == 1) {
                parts[0].first = 0;
                parts[0].end = request.files.size();
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            go = true;
        }
        changed.notify_all();
        if (threads.empty()) status = alone();
        for (Part& part : parts) {
            for (;;) {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return !part.told.empty() || part.done; });
                std::deque<std::pair<string, string>> told = std::move(part.told);
                part.told.clear();
                const bool done = part.done;
                lock.unlock();
                for (auto& [partOut, partErr] : told) {
                    out += partOut;
                    err += partErr;
                    Emit(out, err);
                }
                if (done) break;
            }
            status = WorseStatus(status, part.status);
        }
        for (std::thread& thread : threads) thread.join();
    }
    if (const int signal = StopSignal(); signal != 0) return 128 + signal;
    return status;
}

}  // namespace qb::eep
