// The durable floor of rewriting image files: the least a program must do to replace each file
// with new bytes such that after a crash every file holds either its old or its new bytes. For
// each file: read it, write the same bytes to a temporary file beside it, make them durable,
// rename the temporary file over the file. Two ways to make them durable:
//   each   one fdatasync per file, before its rename (every file waits for the disk alone);
//   batch  the temporary files of all files written first, then one syncfs for the batch, then
//          the renames (the files share one wait for the disk).
//   range  as batch, but the wait is shared the way quillbrook's DurableBatch shares it: the
//          writeback of every temporary file started (sync_file_range), then one fdatasync per
//          file, of which the first waits for all and the others find their data on the disk
//          (syncfs also waits for every other program's data on the file system).
// Prints the wall and CPU time of the whole run and per file (bench_eep_apply.py sets apply
// against them).
//
// Usage: durable_floor each|batch|range FILE...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "durable_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

std::string ReadAll(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(path);
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) Fail(path);
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// Writes the bytes to a new temporary file beside path; returns its open descriptor and name.
int WriteTemporary(const std::string& path, const std::string& bytes, std::string& name) {
    name = path + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) Fail(path);
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail(name);
    return fd;
}

void Replace(const std::string& temporary, const std::string& path) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) Fail(path);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "each" && mode != "batch" && mode != "range") || argc < 3) {
        std::fprintf(stderr, "usage: durable_floor each|batch|range FILE...\n");
        return 2;
    }
    const std::vector<std::string> files(argv + 2, argv + argc);
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    if (mode == "each") {
        for (const std::string& path : files) {
            std::string temporary;
            const int fd = WriteTemporary(path, ReadAll(path), temporary);
            if (::fdatasync(fd) != 0) Fail(temporary);
            ::close(fd);
            Replace(temporary, path);
        }
    } else if (mode == "range") {
        // In batches of 32 files, as apply commits them (QB_FLOOR_BATCH: another size).
        const char* size = std::getenv("QB_FLOOR_BATCH");
        const std::size_t batch = size ? std::max(1ul, std::strtoul(size, nullptr, 10)) : 32;
        for (std::size_t first = 0; first < files.size(); first += batch) {
            const std::size_t end = std::min(files.size(), first + batch);
            std::vector<std::string> temporaries(end - first);
            std::vector<int> handles(end - first);
            for (std::size_t i = first; i < end; ++i)
                handles[i - first] = WriteTemporary(files[i], ReadAll(files[i]), temporaries[i - first]);
            for (const int fd : handles) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            for (std::size_t i = 0; i < handles.size(); ++i) {
                if (::fdatasync(handles[i]) != 0) Fail(temporaries[i]);
                ::close(handles[i]);
            }
            for (std::size_t i = first; i < end; ++i) Replace(temporaries[i - first], files[i]);
        }
    } else {
        std::vector<std::string> temporaries(files.size());
        int last = -1;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (last >= 0) ::close(last);
            last = WriteTemporary(files[i], ReadAll(files[i]), temporaries[i]);
        }
        // One wait for the disk: every file system holding the batch's files is synced (here
        // the files lie in one folder).
        if (::syncfs(last) != 0) Fail("syncfs");
        ::close(last);
        for (std::size_t i = 0; i < files.size(); ++i) Replace(temporaries[i], files[i]);
    }
    const double wallTaken = Seconds(CLOCK_MONOTONIC) - wall, cpuTaken = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    std::printf("%s: %zu files, wall %.6f s, cpu %.6f s, per file wall %.6f s, cpu %.6f s\n", mode.c_str(), files.size(),
                wallTaken, cpuTaken, wallTaken / static_cast<double>(files.size()),
                cpuTaken / static_cast<double>(files.size()));
    return 0;
}
