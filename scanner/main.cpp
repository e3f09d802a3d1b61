/*
 * Runs the scanner as a command-line program: it reads standard input through a stream, collects
 * the result in a string and writes that string out when the run succeeds. The process guard comes
 * before arguments or input are touched. Any other code from the run is returned with nothing
 * written here.
 */
#include "scanner/limits.h"
#include "scanner/process_guard.h"
#include "scanner/scanner_run.h"
#include "scanner/tesseract_engine.h"

#include <cerrno>
#include <unistd.h>

namespace {

class StandardInput final : public tessaly::scanner::InputStream {
public:
    std::size_t read(std::uint8_t* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, size);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                return 0;
            }
        }
    }
};

bool writeAll(const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // One write may take part of the data, so the rest is sent on the next pass.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tessaly::scanner;
    guardProcess();
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        StandardInput input;
        std::string output;
        const int code = runScanner(arguments, input, output, makeTesseractEngine);
        if (code != kExitSuccess) {
            return code;
        }
        holdCpuLimitSignal();
        return writeAll(output) ? kExitSuccess : kExitFailed;
    } catch (...) {
        // Catching everything turns an exception from the run into a defined exit code.
        return kExitFailed;
    }
}
