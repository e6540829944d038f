// One record rebuild against its floor: one open-read-close of the same image file.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "image/HexText.h"
#include "image/ImageFile.h"
#include "image/RecordImage.h"

namespace {

// Rebuild needs a label interface. This one answers every read with an empty text and drops every
// write, so the timing holds no label work.
struct NullLabels : qb::IRecordLabels {
    std::string RecordLabel(int) const override { return {}; }
    void SetRecordLabel(int, const std::string&) override {}
};

struct ImageOnDisk {
    // Must stay declared before path, whose initializer asks it for the file name; members are
    // initialized in declaration order.
    QTemporaryDir dir;
    QString path = dir.filePath("bench.eep");
    ImageOnDisk() {
        qb::Lines lines;
        for (int k = 0; k < 4; ++k)
            lines.push_back(qb::RecordWithChecksum(":100" + std::to_string(k) + "0000" + std::string(32, '0') + "00"));
        lines.push_back(":00000001FF");
        qb::WriteImageLines(path, lines);
    }
};

void BM_ReadImageFileFloor(benchmark::State& state) {
    ImageOnDisk img;
    for (auto _ : state) {
        QFile f(img.path);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        f.close();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadImageFileFloor);

void BM_RecordRebuild(benchmark::State& state) {
    ImageOnDisk img;
    qb::RecordImage image;
    image.FillFromFile(qb::ReadImageLines(img.path));
    image.SetStoreFromList();
    NullLabels labels;
    const std::string digits(32, '1');
    // Filling the list and the store lies outside the timed loop, so a pass costs one Rebuild call
    // for record 1 and nothing else.
    for (auto _ : state) image.Rebuild(1, digits, qb::kTailStartRecords123, img.path, labels);
}
BENCHMARK(BM_RecordRebuild);

}  // namespace

BENCHMARK_MAIN();
