// The settings model (qb::TSettingsModel) against the main window: seeded random runs of the
// user's actions, each made on a fresh window as the user makes it (clicks, keys, moves of the
// bars, the menu's commands through the command boundary) and on a fresh model alike, both on the
// same image file in the run's own folder; between the actions the file is changed on the disk as
// other programs change it. After every action the two are compared whole: the HEX-code labels,
// the record store, ListBox2, every control of the model with the window's control of the same
// name, the shown tabs, the choice list, the field texts, the save items and every message shown
// so far; after a save, the files it wrote; and at every message box the state behind it. A run
// that differs is reduced to the fewest actions (and the plainest image lines) that still differ
// in the same place, and both are reported. The actions and what they make are in
// records/UserActions.h.
//
// QB_MODEL_SEED (the first seed) and QB_MODEL_SEQUENCES (the number of runs) override the
// defaults; QB_MODEL_SHRINK=0 reports the differing runs as they are, without reducing the first
// of each field.
// scripts/model-differential.sh SEED [COUNT] builds and runs it so, for long runs by hand.
// QB_MODEL_RECORD=FILE writes the runs, as the window made them, to FILE as a corpus of recorded
// sequences (records/ActionCorpus.h) when no run differs: scripts/record-model-corpus.sh.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "image/HexText.h"
#include "records/ActionCorpus.h"
#include "records/CanLayout.h"
#include "records/UserActions.h"
#include "records/WarningTable.h"

using namespace qbtest;

namespace {

using Rng = std::mt19937;

int Pick(Rng& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
bool Chance(Rng& rng, int percent) { return Pick(rng, 100) < percent; }
template <typename T>
T Any(Rng& rng, std::initializer_list<T> from) {
    return *(from.begin() + Pick(rng, static_cast<int>(from.size())));
}
template <typename T>
const T& Any(Rng& rng, const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Pick(rng, static_cast<int>(from.size())))];
}

// ---------------------------------------------------------------------------------------------
// Images: record lines with known and unknown values, and the damage files carry

using Image = std::vector<std::string>;

char HexDigit(Rng& rng) { return "0123456789ABCDEF"[Pick(rng, 16)]; }
std::string HexDigits(Rng& rng, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += HexDigit(rng);
    return digits;
}

// A field's digits: mostly one of its known codes, otherwise any digits of its width.
std::string Field(Rng& rng, const std::vector<std::string>& known, int knownPercent = 85) {
    if (Chance(rng, knownPercent)) return Any(rng, known);
    return HexDigits(rng, static_cast<int>(known.front().size()));
}

const std::vector<std::string> kSwitch{"00", "01"};
const std::vector<std::string> kFlag{"0", "1"};
const std::vector<std::string> kLevels{"1", "2", "3", "4", "5", "6", "7", "8", "9"};

std::string Record0Digits(Rng& rng) {
    std::string d = Field(rng, kSwitch) + Field(rng, kFlag) + Field(rng, kLevels) + Field(rng, {"00", "01", "02"});
    std::string slotDigits;
    for (int s = 0; s < 7; ++s) slotDigits += Chance(rng, 85) ? "012345670F"[Pick(rng, 10)] : HexDigit(rng);
    if (Chance(rng, 25))
        slotDigits[static_cast<std::size_t>(Pick(rng, 7))] = slotDigits[static_cast<std::size_t>(Pick(rng, 7))];
    d += slotDigits + Field(rng, {"0"});
    for (int i = 0; i < 6; ++i) d += Field(rng, kSwitch);  // the rounding switches, the warning
    d += Field(rng, {"00"}) + Field(rng, kFlag) + Field(rng, kLevels);
    // Without the version marker the window closes: now and then.
    d += Chance(rng, 94) ? std::string("0A") : Any<std::string>(rng, {"0a", "0B", "00", "A0"});
    return d;
}

unsigned char GreetingByte(Rng& rng) {
    switch (Pick(rng, 8)) {
        case 0:
            return static_cast<unsigned char>('A' + Pick(rng, 26));
        case 1:
            return static_cast<unsigned char>('a' + Pick(rng, 26));
        case 2:
            return static_cast<unsigned char>('0' + Pick(rng, 10));
        case 3:
            return static_cast<unsigned char>(" *+-.:=\xBC"[Pick(rng, 8)]);
        case 4:
            return Any<unsigned char>(rng, {0xE4, 0xC4, 0xF6, 0xD6, 0xFC, 0xDC, 0xDF});  // umlauts, ß
        case 5:
            return Any<unsigned char>(rng, {'!', '_', '#', '%', 0x80, 0x8A, 0x9A, 0x9C, 0x9E, 0xFF});
        case 6:
            return Any<unsigned char>(rng, {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x01, 0x1F, 0x7F});
        default:
            return static_cast<unsigned char>(1 + Pick(rng, 255));
    }
}

std::string Record1Digits(Rng& rng) {
    std::string d;
    for (int line = 0; line < 2; ++line) {
        const int length = Pick(rng, 9);
        std::string bytes;
        for (int i = 0; i < length; ++i) bytes += static_cast<char>(GreetingByte(rng));
        std::string hex = qb::TextToHex(bytes);
        // Bytes behind the first 00 byte.
        if (length < 7 && Chance(rng, 15)) hex += "00" + HexDigits(rng, 2 * (7 - length));
        hex.resize(16, '0');
        d += hex;
    }
    return d;
}

std::string Record2Digits(Rng& rng) {
    std::string d;
    for (std::size_t k = 0; k < qb::can::kRowCount; ++k) d += Field(rng, kSwitch, 90);
    return d;
}

std::string Record3Digits(Rng& rng) {
    namespace w = qb::warning;
    std::string d = Field(rng, kSwitch, 80);
    int temperature = w::kMinTemperature + Pick(rng, static_cast<int>(w::kTableSize));
    if (Chance(rng, 25))
        temperature = Chance(rng, 50) ? Pick(rng, w::kMinTemperature) : w::kMaxTemperature + 1 + Pick(rng, 130);
    d += qb::ByteToHex(static_cast<unsigned>(temperature));
    d += Chance(rng, 75) ? std::string(w::RawValueFor(w::ClampTemperature(temperature))) : HexDigits(rng, 4);
    d += Chance(rng, 85) ? std::string(w::kZeroTail) : HexDigits(rng, 24);
    return d;
}

std::string Lower(std::string text, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < std::min(to, text.size()); ++i)
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return text;
}

// Line heads ("10" "0000" "00", positions 2 to 9) other programs write.
std::string RandomHead(Rng& rng) {
    switch (Pick(rng, 4)) {
        case 0:
            return "10" + HexDigits(rng, 4) + "00";
        case 1:
            return HexDigits(rng, 8);
        case 2:
            return Lower("10" + HexDigits(rng, 4) + "00", 0, 8);
        default:
            return std::string("10") + Any<const char*>(rng, {"0000", "0010", "0020", "0030"}) + "0" + HexDigit(rng);
    }
}

// A record line of the data digits; now and then with a wrong checksum, a damaged hex pair, a
// head of its own or of the wrong length.
std::string RecordLine(Rng& rng, int record, std::string digits) {
    if (Chance(rng, 10)) digits = Lower(digits, 0, record == 0 && Chance(rng, 80) ? 30 : 32);
    const std::string address = "00" + std::string(1, "0123"[record]) + "0";
    std::string line = qb::RecordWithChecksum(":10" + address + "00" + digits + "00");
    if (Chance(rng, 8)) line.replace(41, 2, HexDigits(rng, 2));
    if (Chance(rng, 4)) line.replace(1, 8, RandomHead(rng));
    if (Chance(rng, 4)) line[static_cast<std::size_t>(9 + Pick(rng, 32))] = Any(rng, {'G', 'Z', ' ', 'x', '-', 'g'});
    if (Chance(rng, 4)) {
        const auto at = static_cast<std::size_t>(9 + Pick(rng, 30));
        if (Chance(rng, 50))
            line.erase(at, static_cast<std::size_t>(1 + Pick(rng, 3)));
        else
            line.insert(at, HexDigits(rng, 1 + Pick(rng, 3)));
    }
    return line;
}

// A line that may follow the four records.
std::string LineBehind(Rng& rng) {
    switch (Pick(rng, 5)) {
        case 0:
            return ":00000001FF";
        case 1:
            return "";
        case 2:
            return ":10004000" + HexDigits(rng, 32) + HexDigits(rng, 2);
        case 3:
            return ":00000001ff";
        default:
            return "; " + HexDigits(rng, 6);
    }
}

Image RandomImage(Rng& rng) {
    Image lines{RecordLine(rng, 0, Record0Digits(rng)), RecordLine(rng, 1, Record1Digits(rng)),
                RecordLine(rng, 2, Record2Digits(rng)), RecordLine(rng, 3, Record3Digits(rng))};
    const int behind = Pick(rng, 3);  // 4 to 6 lines
    for (int i = 0; i < behind; ++i) lines.push_back(i == 0 && Chance(rng, 70) ? ":00000001FF" : LineBehind(rng));
    return lines;
}

// The plainest line at a place of an image, for reducing a differing run.
std::string PlainLine(std::size_t index) {
    const auto lines = FormFixture::ImageLines();
    return index < lines.size() ? lines[index] : std::string();
}

std::string Bytes(const Image& lines) { return qbtest::CrLf(lines); }

// ---------------------------------------------------------------------------------------------
// One run: a fresh window and a fresh model on the files of one folder

struct Images {
    std::map<QString, Image> files;  // by name in the folder File/
};

std::map<QString, std::string> FilesOf(const Images& images) {
    std::map<QString, std::string> files;
    for (const auto& [name, lines] : images.files) files[name] = Bytes(lines);
    return files;
}

// A file's bytes as they show in a report.
QString FileText(const Written& written, const QString& name) {
    const auto it = written.find(name);
    if (it == written.end()) return QStringLiteral("(unchanged)");
    return it->second ? Text(*it->second) : QStringLiteral("(removed)");
}

class Run {
public:
    explicit Run(const Images& images) : window(FilesOf(images)), model(window.folder), good(FilesOf(images)) {}

    WindowSide window;
    ModelSide model;
    std::map<QString, std::string> good;  // what a file held before other programs changed it
    std::optional<Difference> difference;
    // What the window did in the last action: the files it wrote and the state after it (the
    // states at its message boxes are the window's shown).
    Written written;
    State after;

    bool Ended() const { return window.f.IsClosing() || difference.has_value(); }
    bool Possible(const Action& a) const { return !Ended() && window.Possible(a); }

    // The action on the window, then on the model from the same files; then both compared: the
    // files a save wrote, the state after the action, the states at its message boxes.
    void Apply(const Action& a) {
        using K = Action::Kind;
        const QString& folder = window.folder;
        written.clear();
        if (a.kind == K::Disk) {
            ChangeOnDisk(folder, a);
            return;  // nothing the window or the model holds changes
        }
        const bool writes = a.kind == K::Save || a.kind == K::SaveAs;
        Disk before;
        if (writes) before = ReadDisk(folder);
        window.Apply(a);
        if (writes) {
            written = WrittenBetween(before, ReadDisk(folder));
            RestoreDisk(folder, before);
        }
        model.Apply(a);
        if (writes) {
            const Disk byModel = ReadDisk(folder);
            const Written writtenByModel = WrittenBetween(before, byModel);
            std::set<QString> names;
            for (const auto& [name, bytes] : written) names.insert(name);
            for (const auto& [name, bytes] : writtenByModel) names.insert(name);
            for (const QString& name : names) {
                const QString w = FileText(written, name);
                const QString m = FileText(writtenByModel, name);
                if (w != m && !difference)
                    difference = Difference{QStringLiteral("file %1 on the disk").arg(name), w, m};
            }
            // A save is a file's new content as it should be.
            for (const auto& [name, file] : byModel.files)
                if (!before.files.count(name) || !(before.files.at(name) == file)) good[name] = file.bytes;
        }
        after = window.Capture();
        if (!difference) difference = FirstDifference(after, model.Capture());
        if (!difference && window.shown.size() != model.shown.size())
            difference = Difference{QStringLiteral("message boxes shown by the action"),
                                    QString::number(window.shown.size()), QString::number(model.shown.size())};
        for (std::size_t k = 0; k < window.shown.size() && !difference; ++k)
            if ((difference = FirstDifference(window.shown[k], model.shown[k])))
                difference->field =
                    QStringLiteral("%1 while message box %2 of the action was shown").arg(difference->field).arg(k + 1);
    }

    // --- choosing the next action

    // Names of the controls the user can reach now, of one kind.
    template <typename W>
    std::vector<QString> ReachableNames(const QString& prefix = {}) const {
        std::vector<QString> names;
        for (auto it = window.widgets.cbegin(); it != window.widgets.cend(); ++it)
            if (qobject_cast<W*>(*it) && it.key().startsWith(prefix) && window.Reachable(*it))
                names.push_back(it.key());
        std::sort(names.begin(), names.end());  // the hash's order is not the same from run to run
        return names;
    }

    std::vector<QString> ImageNames() const {
        std::vector<QString> names;
        for (const QString& n : QDir(window.folder).entryList({QStringLiteral("*.eep")}, QDir::Files))
            names.push_back(n);
        return names;
    }

    static QString Keys(Rng& rng, int count, bool wide) {
        static const std::vector<QString> allowed{"A", "Z", "Q", "a", "z", "m", "0", "9",
                                                  " ", "*", "+", "-", ".", ":", "=", "¼"};
        static const std::vector<QString> refused{"!", "_", "#", "%", "ä", "Ä", "ö", "Ü", "ß", "€", "→", "Ω", "ł", "~"};
        QString keys;
        for (int i = 0; i < count; ++i) {
            if (wide && Chance(rng, 5))
                keys += Any<QString>(rng, {QStringLiteral("😀"), QStringLiteral("\t")});
            else
                keys += Chance(rng, 75) ? Any(rng, allowed) : Any(rng, refused);
        }
        return keys;
    }

    // A change of the current file (the first image while none is open) as other programs make it.
    Action DiskChange(Rng& rng, bool denyReading) {
        const QString name =
            window.f.CurrentFileName.isEmpty() ? QStringLiteral("image.eep") : window.NameOf(window.f.CurrentFileName);
        Action a(Action::Kind::Disk, name);
        const QString path = window.PathOf(name);
        const bool exists = QFile::exists(path);
        qb::Lines lines = qb::SplitImageText(exists ? ReadAny(path) : good[name]);
        switch (exists ? Pick(rng, denyReading ? 6 : 5) : 4) {
            case 0: {
                QStringList which;
                for (std::size_t k = 0; k < lines.size(); ++k) {
                    if (lines[k].size() < 9 || !Chance(rng, 40)) continue;
                    lines[k].replace(1, 8, RandomHead(rng));
                    which << QString::number(k + 1);
                }
                a.text = QStringLiteral("line heads of lines %1 rewritten").arg(which.join(QLatin1Char(',')));
                a.bytes = qbtest::CrLf(lines);
                break;
            }
            case 1: {
                lines.resize(std::min<std::size_t>(lines.size(), 4));
                const int behind = Pick(rng, 3);
                for (int i = 0; i < behind; ++i) lines.push_back(LineBehind(rng));
                a.text = QStringLiteral("lines behind the fourth replaced (%1 now)").arg(behind);
                a.bytes = qbtest::CrLf(lines);
                break;
            }
            case 2: {
                const int keep = Pick(rng, 4);
                lines.resize(std::min<std::size_t>(lines.size(), static_cast<std::size_t>(keep)));
                a.text = QStringLiteral("cut to %1 lines").arg(keep);
                a.bytes = keep == 0 ? std::string() : qbtest::CrLf(lines);
                break;
            }
            case 3:
                a.text = QStringLiteral("deleted");
                break;
            case 5:
                a.text = QStringLiteral("read permission removed");
                a.bytes = ReadAny(path);
                a.unreadable = true;
                break;
            default:
                a.text = QStringLiteral("restored");
                a.bytes = good[name];
                break;
        }
        return a;
    }

    // One of the actions the user can do now, chosen by weight.
    Action Next(Rng& rng, int& saveAsNumber) {
        using K = Action::Kind;
        struct Weight {
            K kind;
            int weight;
        };
        static const std::vector<Weight> weights{
            {K::Radio, 26},          {K::Bar, 10},      {K::SpeedButton, 12}, {K::Panel38, 2},     {K::ListClick, 7},
            {K::ListDoubleClick, 6}, {K::ListEnter, 3}, {K::Type, 8},         {K::Backspace, 3},   {K::Paste, 4},
            {K::LineEnter, 2},       {K::LineClick, 2}, {K::PageEnter, 2},    {K::WarningEdit, 2}, {K::Open, 4},
            {K::OpenCancelled, 1},   {K::Save, 3},      {K::SaveAs, 3},       {K::Escape, 2},      {K::Replace, 3},
        };
        for (;;) {
            int total = 0;
            for (const Weight& w : weights) total += w.weight;
            int at = Pick(rng, total);
            K kind = K::Radio;
            for (const Weight& w : weights) {
                if (at < w.weight) {
                    kind = w.kind;
                    break;
                }
                at -= w.weight;
            }
            Action a(kind);
            switch (kind) {
                case K::Radio: {
                    const auto names = ReachableNames<QRadioButton>();
                    if (names.empty()) continue;
                    a.name = Any(rng, names);
                    break;
                }
                case K::Bar: {
                    const auto names = ReachableNames<QScrollBar>(QStringLiteral("ScrollBar"));
                    if (names.empty()) continue;
                    a.name = Any(rng, names);
                    const QScrollBar* bar = window.Widget<QScrollBar>(a.name);
                    if (Chance(rng, 50))
                        a.number = bar->minimum() - 3 + Pick(rng, bar->maximum() - bar->minimum() + 7);
                    else
                        a.way =
                            Any<int>(rng, {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
                                           QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub,
                                           QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum});
                    // The step the bar moves by, for the model, which knows no steps of its own.
                    if (a.way == QAbstractSlider::SliderSingleStepAdd || a.way == QAbstractSlider::SliderSingleStepSub)
                        a.number = bar->singleStep();
                    else if (a.way == QAbstractSlider::SliderPageStepAdd || a.way == QAbstractSlider::SliderPageStepSub)
                        a.number = bar->pageStep();
                    break;
                }
                case K::SpeedButton: {
                    const auto names = ReachableNames<QAbstractButton>(QStringLiteral("SpeedButton"));
                    if (names.empty()) continue;
                    a.name = Any(rng, names);
                    break;
                }
                case K::ListClick:
                    a.number = Pick(rng, window.List()->count() + 1) - 1;
                    break;
                case K::ListDoubleClick:
                    if (window.List()->count() == 0) continue;
                    a.number = Pick(rng, window.List()->count());
                    break;
                case K::Type:
                    a.text = Keys(rng, 1 + Pick(rng, 4), false);
                    break;
                case K::Paste:
                    a.text = Keys(rng, Pick(rng, 11), true);
                    break;
                case K::Replace:
                    a.text = Chance(rng, 15) ? QString() : Keys(rng, 1 + Pick(rng, 10), true);
                    break;
                case K::WarningEdit:
                    a.name = Chance(rng, 50) ? QStringLiteral("Edit36") : QStringLiteral("Edit37");
                    a.text = Lower(HexDigits(rng, Pick(rng, 5)), 0, Chance(rng, 30) ? 4 : 0).c_str();
                    if (Chance(rng, 10)) a.text += QStringLiteral("→");
                    break;
                case K::Open: {
                    const auto names = ImageNames();
                    a.name =
                        names.empty() || Chance(rng, 20) ? window.NameOf(window.f.CurrentFileName) : Any(rng, names);
                    if (a.name.isEmpty()) a.name = QStringLiteral("image.eep");
                    break;
                }
                case K::Save:
                    a.answer = Chance(rng, 80);
                    break;
                case K::SaveAs:
                    a.answer = Chance(rng, 70);
                    if (Chance(rng, 25) && !ImageNames().empty())
                        a.name = Any(rng, ImageNames());
                    else
                        a.name = QStringLiteral("saved%1.eep").arg(++saveAsNumber);
                    break;
                default:
                    break;
            }
            if (kind == K::Type || kind == K::Backspace || kind == K::Paste || kind == K::LineEnter ||
                kind == K::LineClick || kind == K::PageEnter || kind == K::Replace)
                a.number = Pick(rng, 2);
            if (Possible(a)) return a;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Sequences: made from a seed, replayed, reduced

struct Sequence {
    quint32 seed = 0;
    Images images;
    std::vector<Action> actions;
};

struct Outcome {
    std::optional<Difference> difference;
    std::size_t step = 0;  // the action after which it showed (1-based)
    std::vector<Action> done;
    int userActions = 0;
};

bool gDenyReading = false;
std::array<long, kKindCount> gTally{};
CorpusWriter* gCorpus = nullptr;  // where the runs are recorded, if anywhere

// Makes the run of a seed: the images, an open, then 10 to 30 of the user's actions with now and
// then a change on the disk in between.
Outcome MakeAndRun(quint32 seed, Sequence& made) {
    Rng rng(seed);
    made.seed = seed;
    made.images.files[QStringLiteral("image.eep")] = RandomImage(rng);
    made.images.files[QStringLiteral("other.eep")] = RandomImage(rng);
    Run run(made.images);
    if (gCorpus) gCorpus->BeginSequence(seed, FilesOf(made.images));
    Outcome out;
    int saveAsNumber = 0;
    auto apply = [&](const Action& a) {
        made.actions.push_back(a);
        run.Apply(a);
        ++gTally[static_cast<std::size_t>(a.kind)];
        if (gCorpus) {
            if (a.kind == Action::Kind::Disk)
                gCorpus->Step(a);
            else
                gCorpus->Step(a, run.window.shown, run.written, run.after);
        }
        if (run.difference && !out.difference) {
            out.difference = run.difference;
            out.step = made.actions.size();
        }
    };
    apply(Action(Action::Kind::Open, Chance(rng, 85) ? QStringLiteral("image.eep") : QStringLiteral("other.eep")));
    const int count = 10 + Pick(rng, 21);
    for (int i = 0; i < count && !run.Ended(); ++i) {
        if (Chance(rng, 12)) apply(run.DiskChange(rng, gDenyReading));
        if (run.Ended()) break;
        apply(run.Next(rng, saveAsNumber));
        ++out.userActions;
    }
    out.done = made.actions;
    return out;
}

// Replays the actions (skipping those the user cannot do at their moment).
Outcome Replay(const Images& images, const std::vector<Action>& actions) {
    Run run(images);
    Outcome out;
    for (const Action& a : actions) {
        if (!run.Possible(a)) continue;
        run.Apply(a);
        out.done.push_back(a);
        if (run.difference) {
            out.difference = run.difference;
            out.step = out.done.size();
            break;
        }
    }
    return out;
}

// The fewest actions and the plainest image lines that still differ in the same field.
Sequence Reduce(Sequence s, const QString& field) {
    auto same = [&](const Sequence& t) {
        const Outcome o = Replay(t.images, t.actions);
        return o.difference && o.difference->field == field;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t chunk = std::max<std::size_t>(1, s.actions.size() / 2); chunk >= 1; chunk /= 2) {
            for (std::size_t at = 0; at + chunk <= s.actions.size();) {
                Sequence t = s;
                t.actions.erase(t.actions.begin() + static_cast<long>(at),
                                t.actions.begin() + static_cast<long>(at + chunk));
                if (same(t)) {
                    s = std::move(t);
                    changed = true;
                } else {
                    at += chunk;
                }
            }
            if (chunk == 1) break;
        }
        std::vector<QString> names;
        for (const auto& entry : s.images.files) names.push_back(entry.first);
        for (const QString& name : names) {
            for (std::size_t k = 0; k < s.images.files[name].size();) {
                Sequence t = s;
                Image& lines = t.images.files[name];
                if (k < 4 && lines[k] == PlainLine(k)) {
                    ++k;
                    continue;
                }
                if (k < 4)
                    lines[k] = PlainLine(k);
                else
                    lines.erase(lines.begin() + static_cast<long>(k));
                if (same(t)) {
                    s = std::move(t);
                    changed = true;
                    if (k < 4) ++k;
                } else {
                    ++k;
                }
            }
        }
    }
    return s;
}

QString Report(const Sequence& s, const Outcome& o) {
    QString text = QStringLiteral("seed %1, step %2: %3 differs: window %4, model %5\n")
                       .arg(s.seed)
                       .arg(o.step)
                       .arg(o.difference->field, o.difference->reference, o.difference->tested);
    text += QStringLiteral("  actions:\n");
    for (std::size_t i = 0; i < o.done.size(); ++i)
        text += QStringLiteral("    %1. %2\n").arg(i + 1).arg(Describe(o.done[i]));
    for (const auto& [name, lines] : s.images.files) {
        text += QStringLiteral("  %1:\n").arg(name);
        for (const std::string& l : lines) text += QStringLiteral("    %1\n").arg(Text(l));
    }
    return text;
}

}  // namespace

class TestSettingsModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modelActsAsTheWindow();

private:
    std::optional<TempFoldersInMemory> inMemory_;
};

void TestSettingsModel::initTestCase() {
    inMemory_.emplace();
    gDenyReading = PermissionsDenyReading();
}

void TestSettingsModel::cleanupTestCase() {
    inMemory_.reset();
}

void TestSettingsModel::modelActsAsTheWindow() {
    // About 20 s here (2 cores, RelWithDebInfo): 2000 runs of 11 to 40 actions each.
#if defined(Q_OS_WIN)
    constexpr int kDefaultSequences = 100;  // under Wine every window costs far more
#elif defined(__SANITIZE_ADDRESS__)
    constexpr int kDefaultSequences = 700;  // the sanitizers' build runs some three times slower
#else
    constexpr int kDefaultSequences = 2000;
#endif
    const auto first = static_cast<quint32>(EnvNumber("QB_MODEL_SEED", 1));
    const int sequences = EnvNumber("QB_MODEL_SEQUENCES", kDefaultSequences);
    const bool reduce = EnvNumber("QB_MODEL_SHRINK", 1) != 0;
    if (!gDenyReading) qInfo("a file without read permission is read all the same here: that change is left out");
    const QString record = qEnvironmentVariable("QB_MODEL_RECORD");
    std::optional<CorpusWriter> corpus;
    if (!record.isEmpty()) {
        const WindowSide fresh({});
        corpus.emplace(fresh.Capture());
        gCorpus = &*corpus;
    }

    QElapsedTimer clock;
    clock.start();
    long actions = 0;
    // The runs that differ, by the field they differ in first: their seeds and the first one's
    // report, reduced.
    FailuresByField failures;
    int failing = 0;
    for (int i = 0; i < sequences; ++i) {
        const quint32 seed = first + static_cast<quint32>(i);
        Sequence made;
        const Outcome out = MakeAndRun(seed, made);
        actions += static_cast<long>(out.done.size());
        if (!out.difference) continue;
        ++failing;
        auto& field = failures.Add(out.difference->field, seed);
        if (field.seeds.size() > 1) continue;
        field.report = Report(made, out);
        if (reduce) {
            Sequence cut = made;
            cut.actions.erase(cut.actions.begin() + static_cast<long>(out.step), cut.actions.end());
            const Sequence reduced = Reduce(cut, out.difference->field);
            const Outcome again = Replay(reduced.images, reduced.actions);
            if (again.difference) field.report += QStringLiteral("  reduced to:\n") + Report(reduced, again);
        }
    }
    qInfo("%d sequences, %ld actions, %lld ms", sequences, actions, static_cast<long long>(clock.elapsed()));
    QStringList tally;
    for (int k = 0; k < kKindCount; ++k)
        tally << QStringLiteral("%1 %2").arg(kKindNames[k]).arg(gTally[static_cast<std::size_t>(k)]);
    qInfo("%s", qPrintable(tally.join(QStringLiteral(", "))));
    gCorpus = nullptr;
    if (corpus && failing == 0) {
        QVERIFY2(corpus->Save(record), qPrintable(record));
        qInfo("recorded %d sequences, %ld actions, %lld bytes of text in %s", corpus->Sequences(), corpus->Actions(),
              static_cast<long long>(corpus->Text().size()), qPrintable(record));
    }
    if (failing > 0) {
        QString text = QStringLiteral("%1 of %2 sequences differ\n").arg(failing).arg(sequences);
        text += failures.Text();
        QFAIL(qPrintable(text));
    }
    // Every kind of action was made, so that none has silently dropped out of the runs.
    if (sequences >= 200)
        for (int k = 0; k < kKindCount; ++k) QVERIFY2(gTally[static_cast<std::size_t>(k)] > 0, kKindNames[k]);
}

QTEST_MAIN(TestSettingsModel)
#include "test_settings_model.moc"
