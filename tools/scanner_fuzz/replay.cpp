// Runs the built report reader as a child process on every fuzz input (files or folders), the
// way the client does, with its own limits and signal handling in force: every run must end by
// itself with 0, 2, 3, 4 or 5, write nothing unless it exits 0, and then write a strict rows
// document.
#include "tools/scanner_fuzz/fuzz_input.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Collects what one child process did, so that starting it and judging it stay separate. main
// expands the paths, decodes each file with the same invocationOf as the in-process fuzzer, passes
// the result to run, and lets problemOf turn the outcome into a message or an empty string. status
// is an exit code when exited is true and a signal number otherwise, so exited has to be looked at
// first. Runs follow one another, and one bad outcome does not stop the rest.
struct Outcome {
    bool exited = false;
    int status = 0;
    std::string out;
};

// Feeds the whole input first, then gathers output until the child closes its end or time runs
// out, and finally reaps it.
Outcome run(const std::string& program, const std::string& folder,
            const tessaly::scanner::fuzz::Invocation& call) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        // The child must drop its own copy of the writing end, or it would never see the end of
        // its standard input.
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (chdir(folder.c_str()) != 0) {
            // 126 here and 127 below are outside the accepted codes, so a child that could not be
            // started shows up as a problem. _exit avoids flushing stdio buffers copied from the
            // parent.
            _exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : call.arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        // Set after the fork, so only the child's environment changes.
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    // While the parent held this end open, reading the output could never reach its end.
    close(out[1]);
    // The program reads its whole frame before it writes, or exits early and closes its input.
    std::size_t done = 0;
    while (done < call.input.size()) {
        const ssize_t n = write(in[1], call.input.data() + done, call.input.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A child that has already exited makes write fail with EPIPE. That is no error here,
            // because its exit code is judged later.
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Tells the child that no more input follows.
    close(in[1]);
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    char buffer[65536];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is worked out anew on each pass, so the 100 seconds bound the whole
        // reading and not each wait. A child killed here is normally reported as ended by signal
        // 9.
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            break;
        }
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            // A timeout or an interrupted wait both return to the top, where the deadline decides.
            continue;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        outcome.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    // Reaping gives the status and keeps finished children from piling up as zombies over many
    // inputs.
    waitpid(child, &status, 0);
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return outcome;
}

// An empty string means the run was fine. Signals are handled first, since their number could
// otherwise pass for an exit code.
std::string problemOf(const Outcome& o) {
    if (!o.exited) {
        return "ended by signal " + std::to_string(o.status);
    }
    if (o.status != 0 && o.status != 2 && o.status != 3 && o.status != 4 && o.status != 5) {
        return "exit code " + std::to_string(o.status);
    }
    if (o.status != 0) {
        return o.out.empty() ? "" : "output on failure";
    }
    try {
        const auto doc = nlohmann::json::parse(o.out);
        if (!doc.is_object() || doc.value("version", 0) != 1 || !doc["rows"].is_array()) {
            return "not a rows document";
        }
    } catch (const std::exception&) {
        return "output is not strict JSON";
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <tessaly_scanner> <input or folder>...\n", argv[0]);
        return 2;
    }
    // Without this, writing to a child that exited early would kill this program. The setting
    // survives execv, so the child starts with it too.
    std::signal(SIGPIPE, SIG_IGN);
    // The child changes folder before execv, so a relative path would no longer lead to the
    // program.
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const std::string folder = std::filesystem::path(program).parent_path().string();
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        if (std::filesystem::is_directory(argv[i])) {
            // Only regular files directly inside the folder are taken; subfolders are not entered.
            for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
                if (entry.is_regular_file()) {
                    inputs.push_back(entry.path());
                }
            }
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    std::map<int, int> codes;
    int problems = 0;
    for (const auto& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        const auto outcome =
            run(program, folder,
                tessaly::scanner::fuzz::invocationOf(
                    reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
        const std::string problem = problemOf(outcome);
        if (!problem.empty()) {
            ++problems;
            std::printf("%s: %s\n", path.c_str(), problem.c_str());
        } else {
            // Only runs without a problem are counted by code, so these counts and the problems
            // add up to the number of inputs.
            ++codes[outcome.status];
        }
    }
    std::printf("%zu inputs, %d problems; exit codes:", inputs.size(), problems);
    for (const auto& [code, count] : codes) {
        std::printf(" %d x%d", code, count);
    }
    std::printf("\n");
    return problems == 0 ? 0 : 1;
}
