// Edit, open and Save through the real main window (offscreen, scripted dialogs), each against
// its floor in the same run:
//   - an edit (a user's click on "ON" / "OFF" of "Oeltemperatur runden", through the record
//     rebuild until the record is stored) against one open-read-close of the image file;
//   - the open of an image (dialog answered at once) until all four records are decoded against
//     as many open-read-close cycles of the file as the open performs (counted with inotify);
//   - a Save (overwrite question answered at once) against writing the same bytes through
//     QSaveFile;
//   - an open followed by a Save, the editor's own cost per image (no floor: bench_eep_apply.py
//     sets quillbrook-eep apply's cost per image against it).
#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSaveFile>
#include <cstdio>
#include <memory>
#include <string>

#include "image/HexText.h"
#include "image/ImageFile.h"
#include "records/WarningTable.h"
#include "support/FormFixture.h"

namespace {

std::string Hex(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += qb::ByteToHex(c);
    return out;
}

// Every setting at its start value: all switches off, levels 1, no slot values, no greeting,
// no CAN id, warning off.
qb::Lines PlainImage() {
    return {qbtest::RecordLine("0000", "00" "01" "00" "0000000" "0" "00" "00" "00" "00" "00" "00" "00" "01" "0A"),
            qbtest::RecordLine("0010", std::string(32, '0')), qbtest::RecordLine("0020", std::string(32, '0')),
            qbtest::RecordLine("0030", qb::warning::EncodeDigits("00", "55", qb::warning::RawValueFor(85))), ":00000001FF"};
}

// An image that sets something on every page: CAN dongle, steering wheel level 5, start "Mod 1",
// seven slot values, all rounding switches, the warning and the greeting (level 3); two greeting
// lines; every other CAN id on; the warning at 100 °C.
qb::Lines FullImage() {
    std::string can;
    for (int k = 0; k < 16; ++k) can += (k % 2 == 0) ? "01" : "00";
    return {qbtest::RecordLine("0000", "01" "15" "01" "1234567" "0" "01" "01" "01" "01" "01" "01" "00" "13" "0A"),
            qbtest::RecordLine("0010", Hex("HALLO 12") + Hex("FAHRER  ")), qbtest::RecordLine("0020", can),
            qbtest::RecordLine("0030", qb::warning::EncodeDigits("01", "64", qb::warning::RawValueFor(100))), ":00000001FF"};
}

// The editor as the user meets it after start: the real main form and About box, with dialogs
// that answer at once, in a work folder of its own holding the two images.
struct Editor : qbtest::FormFixture {
    QString plain = WriteImage(PlainImage(), "plain.eep");
    QString full = WriteImage(FullImage(), "full.eep");

    // On screen, as after the About box has closed: controls that are visible are measured and
    // redrawn as in the program.
    Editor() {
        form->show();
        QCoreApplication::processEvents();
    }

    QRadioButton* Radio(const char* name) { return Find<QRadioButton>(name); }
    // An error box, a missing file or the version message means the figure is not the one meant
    // (the overwrite question of a Save is expected).
    bool Clean() const {
        for (const MessageRequest& m : prompts.messages)
            if (m.icon != MsgIcon::Question) return false;
        return !form->IsClosing();
    }
};

// How often a file is opened while fn runs, seen by inotify (nothing else touches the benchmark's
// files). Closes are watched too: inotify folds identical events that follow each other.
template <typename Fn>
int CountOpens(const QString& path, Fn fn) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int watch = inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
    fn();
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + i);
            if (event->mask & IN_OPEN) ++opens;
            i += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    inotify_rm_watch(fd, watch);
    close(fd);
    return opens;
}

QByteArray OpenReadClose(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    file.close();
    return bytes;
}

// --- edit

void BM_EditOilRounding(benchmark::State& state) {
    Editor ed;
    ed.Open(ed.full);
    QRadioButton* on = ed.Radio("RadioButton11");
    QRadioButton* off = ed.Radio("RadioButton12");
    // The full image has the switch on: the first click turns it off.
    const std::string stored = ed.form->Image.StoreLine(0);
    off->click();
    if (!ed.Clean() || ed.form->Image.StoreLine(0) == stored || !off->isChecked()) {
        state.SkipWithError("a click on \"OFF\" did not store a new record 0");
        return;
    }
    bool turnOn = true;
    for (auto _ : state) {
        (turnOn ? on : off)->click();
        turnOn = !turnOn;
    }
    if (!ed.Clean()) state.SkipWithError("the edits showed a message");
    state.counters["reads"] = CountOpens(ed.full, [&] { (turnOn ? on : off)->click(); });
}
BENCHMARK(BM_EditOilRounding);

void BM_EditFloorOneRead(benchmark::State& state) {
    Editor ed;  // the same file, in the same kind of place
    for (auto _ : state) benchmark::DoNotOptimize(OpenReadClose(ed.full));
}
BENCHMARK(BM_EditFloorOneRead);

// --- open

// Each timed open follows an untimed open of the other image, so that the decoders change every
// setting they hold and the encoders run nested inside them, as at a first open.
void BM_OpenFullImage(benchmark::State& state) {
    Editor ed;
    for (auto _ : state) {
        state.PauseTiming();
        ed.Open(ed.plain);
        state.ResumeTiming();
        ed.Open(ed.full);
    }
    if (!ed.Clean()) state.SkipWithError("the open showed a message");
}
BENCHMARK(BM_OpenFullImage);

// The image-file reads of one such open, counted once before the benchmarks run.
int g_openReads = 0;

void BM_OpenFloorReads(benchmark::State& state) {
    Editor ed;
    const int reads = static_cast<int>(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < reads; ++i) benchmark::DoNotOptimize(OpenReadClose(ed.full));
    state.counters["reads"] = reads;
}

// --- save

void BM_Save(benchmark::State& state) {
    Editor ed;
    for (auto _ : state) {
        state.PauseTiming();
        ed.Open(ed.full);  // a save locks the editor: every save needs an open before it
        state.ResumeTiming();
        ed.Save();
    }
    if (!ed.Clean()) state.SkipWithError("the save showed a message");
}
BENCHMARK(BM_Save);

// --- open and save

// What a user does with one image: open it (after the other image, as BM_OpenFullImage) and save
// it (OK at the overwrite question). The cost per image that quillbrook-eep apply is set against.
void BM_OpenSave(benchmark::State& state) {
    Editor ed;
    for (auto _ : state) {
        state.PauseTiming();
        ed.Open(ed.plain);
        state.ResumeTiming();
        ed.Open(ed.full);
        ed.Save();
    }
    if (!ed.Clean()) state.SkipWithError("the open or the save showed a message");
}
BENCHMARK(BM_OpenSave);

void BM_SaveFloorQSaveFile(benchmark::State& state) {
    Editor ed;
    ed.Open(ed.full);
    const std::string bytes = qb::JoinImageLines(ed.form->Image.ListBox2());
    const QString path = ed.dir.Path("File/floor.eep");
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.commit();
    }
}
BENCHMARK(BM_SaveFloorQSaveFile);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        Editor ed;
        ed.Open(ed.plain);
        g_openReads = CountOpens(ed.full, [&] { ed.Open(ed.full); });
        if (!ed.Clean() || ed.form->Image.StoreLine(0).empty()) {
            std::fprintf(stderr, "bench_editor: the open of the full image failed\n");
            return 1;
        }
        std::printf("one open of the full image reads it %d times\n", g_openReads);
    }
    benchmark::RegisterBenchmark("BM_OpenFloorReads", BM_OpenFloorReads)->Arg(g_openReads);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
