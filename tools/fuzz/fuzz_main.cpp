// libFuzzer target of one reader, named by the program: fuzz_<reader>. A fault it reports aborts
// the run, so the input is kept as a crash.
#include "app/core/log.h"
#include "tools/fuzz/fuzz_readers.h"

#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const tessaly::fuzz::Reader* chosen = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string name = *argc > 0 ? (*argv)[0] : "";
    name = name.substr(name.find_last_of('/') + 1);
    for (const auto& r : tessaly::fuzz::readers()) {
        if (name == std::string("fuzz_") + r.name)
            chosen = &r;
    }
    if (!chosen) {
        std::fprintf(stderr, "%s: no reader of that name\n", name.c_str());
        std::abort();
    }
    // The readers log what they refuse; a line per input only slows the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    tessaly::setDebugLogSink([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault =
        chosen->check(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", chosen->name, fault.c_str());
        std::abort();
    }
    return 0;
}
