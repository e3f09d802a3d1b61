// libFuzzer target of one reader (TESSALY_FUZZ_READER): a fault it reports aborts the run, so the
// input is kept as a crash.
#include "tools/fuzz/fuzz_readers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const tessaly::fuzz::Reader& reader() {
    for (const auto& r : tessaly::fuzz::readers()) {
        if (std::strcmp(r.name, TESSALY_FUZZ_READER) == 0)
            return r;
    }
    std::fprintf(stderr, "no reader %s\n", TESSALY_FUZZ_READER);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessaly::fuzz::Reader& r = reader();
    const std::string fault =
        r.check(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", r.name, fault.c_str());
        std::abort();
    }
    return 0;
}
