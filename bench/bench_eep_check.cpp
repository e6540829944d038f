// quillbrook-eep check over 10,000 image files in one run, against its floor: reading the same
// files (open, read all, close) and nothing else. Both go through the same files in the same
// order in the same process, with the page cache warm.
//
//   ./build/bench/bench_eep_check --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "image/HexText.h"
#include "tools/quillbrook_eep/program/Report.h"

namespace {

constexpr int kImageCount = 10000;

std::string Line(const std::string& address, const std::string& digits) {
    return qb::RecordWithChecksum(":10" + address + "00" + digits + "00");
}

// Ten kinds of image, nine clean with different settings and one with faults of several
// classes, written round-robin.
std::string ImageBytes(int i) {
    const std::string zeros(24, '0');
    std::string r0 = "0" + std::to_string(i % 2) + "1" + std::to_string(1 + i % 9) + "0" + std::to_string(i % 3) +
                     "1234" "5670" "01000100010100" "1" + std::to_string(1 + i % 9) + "0A";
    std::string r1 = i % 3 == 0 ? "48414C4C4F000000" "2A2B2D2E3A3D30BC" : std::string(32, '0');
    std::string r2 = i % 2 ? "0001000100010001" "0100010001000101" : std::string(32, '0');
    std::string r3 = "0164554A" + zeros;
    if (i % 10 == 9) {  // unknown codes, a cut greeting, a temperature out of range
        r0.replace(0, 2, "02");
        r1 = "6861004243444546" + std::string(16, '0');
        r3 = "01200000" + zeros;
    }
    std::string bytes;
    for (const std::string& l :
         {Line("0000", r0), Line("0010", r1), Line("0020", r2), Line("0030", r3), std::string(":00000001FF")})
        bytes += l + "\r\n";
    if (i % 10 == 9) bytes.replace(bytes.find("\r\n") - 2, 2, "00");  // and a wrong checksum
    return bytes;
}

struct Images {
    QTemporaryDir dir;
    std::vector<std::string> paths;
    Images() {
        for (int i = 0; i < kImageCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/img%05d.eep", i);
            paths.push_back(dir.path().toStdString() + name);
            std::ofstream(paths.back(), std::ios::binary) << ImageBytes(i);
        }
    }
};

const Images& TheImages() {
    static const Images images;
    return images;
}

// The floor: each file opened, read whole into memory and closed, as the tool reads it.
void BM_ReadFilesFloor(benchmark::State& state) {
    const auto& paths = TheImages().paths;
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& path : paths) {
            std::string bytes;
            if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
                char buffer[8192];
                std::size_t got = 0;
                while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
                std::fclose(f);
            }
            total += bytes.size();
            benchmark::DoNotOptimize(bytes.data());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kImageCount);
}
BENCHMARK(BM_ReadFilesFloor)->Unit(benchmark::kMillisecond);

// `quillbrook-eep check FILE...` over all files, with its report (into memory).
void BM_CheckAll(benchmark::State& state) {
    std::vector<std::string> args{"check"};
    args.insert(args.end(), TheImages().paths.begin(), TheImages().paths.end());
    for (auto _ : state) {
        std::string out, err;
        const int status = qb::eep::Run(args, out, err);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kImageCount);
}
BENCHMARK(BM_CheckAll)->Unit(benchmark::kMillisecond);

// The same with -q: reading and judging only.
void BM_CheckAllQuiet(benchmark::State& state) {
    std::vector<std::string> args{"check", "-q"};
    args.insert(args.end(), TheImages().paths.begin(), TheImages().paths.end());
    for (auto _ : state) {
        std::string out, err;
        benchmark::DoNotOptimize(qb::eep::Run(args, out, err));
    }
    state.SetItemsProcessed(state.iterations() * kImageCount);
}
BENCHMARK(BM_CheckAllQuiet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
