// A libFuzzer entry point for one of the checks in checks.h; QB_FUZZ_TARGET names it.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checks.h"

namespace {

qbfuzz::Check g_check = nullptr;

// Qt's own warnings (the offscreen platform's, for instance) would flood the fuzzer's output.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(Quiet);
    g_check = qbfuzz::CheckNamed(QB_FUZZ_TARGET);
    if (!g_check) {
        std::fprintf(stderr, "no fuzz check named %s\n", QB_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = g_check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!broken.empty()) {
        std::fprintf(stderr, "%s: %s\n", QB_FUZZ_TARGET, broken.c_str());
        std::abort();
    }
    return 0;
}
