#include "scanner/process_guard.h"

#include "scanner/limits.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <sys/resource.h>
#include <unistd.h>

#ifdef TESSALY_SCANNER_OPENMP
#include <omp.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TESSALY_SCANNER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALY_SCANNER_SANITIZED 1
#endif
#endif

namespace tessaly::scanner {
namespace {

constexpr rlim_t kAddressSpaceBytes = rlim_t{4} << 30;
// The client ends a run after 80 seconds of wall time; one thread cannot spend more CPU than that.
constexpr rlim_t kCpuSoftSeconds = 85;
constexpr rlim_t kCpuHardSeconds = 90;

// Lowers a limit, never raises one. With `signalFirst` the soft limit stays below the hard one,
// so that the signal of the soft limit comes before the kill of the hard one.
void lowerLimit(int resource, rlim_t soft, rlim_t hard, bool signalFirst = false) {
    rlimit current{};
    if (getrlimit(resource, &current) != 0) {
        return;
    }
    rlimit next = current;
    if (next.rlim_max == RLIM_INFINITY || next.rlim_max > hard) {
        next.rlim_max = hard;
    }
    if (next.rlim_cur == RLIM_INFINITY || next.rlim_cur > soft) {
        next.rlim_cur = soft;
    }
    if (next.rlim_cur > next.rlim_max) {
        next.rlim_cur = next.rlim_max;
    }
    if (signalFirst && next.rlim_max != RLIM_INFINITY && next.rlim_max > 1 &&
        next.rlim_cur >= next.rlim_max) {
        next.rlim_cur = next.rlim_max - 1;
    }
    setrlimit(resource, &next);
}

extern "C" void endRun(int) {
    _exit(kExitFailed);
}

void onSignal(int signal, bool alternateStack) {
    struct sigaction action {};
    action.sa_handler = endRun;
    sigemptyset(&action.sa_mask);
    action.sa_flags = alternateStack ? SA_ONSTACK : 0;
    sigaction(signal, &action, nullptr);
}

} // namespace

void guardProcess() {
    lowerLimit(RLIMIT_CORE, 0, 0);
    lowerLimit(RLIMIT_CPU, kCpuSoftSeconds, kCpuHardSeconds, true);
    onSignal(SIGXCPU, false);
    std::signal(SIGPIPE, SIG_IGN);
#ifndef TESSALY_SCANNER_SANITIZED
    // The sanitizers reserve far more address space than any limit and report faults themselves.
    lowerLimit(RLIMIT_AS, kAddressSpaceBytes, RLIM_INFINITY);
    static char faultStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = faultStack;
    stack.ss_size = sizeof faultStack;
    sigaltstack(&stack, nullptr);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        onSignal(signal, true);
    }
#endif
#ifdef TESSALY_SCANNER_OPENMP
    // Whatever OMP_THREAD_LIMIT says, the engine's parallel regions run on this thread only:
    // spinning helper threads would spend the CPU limit without finishing sooner.
    omp_set_max_active_levels(0);
#endif
}

void holdCpuLimitSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXCPU);
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

} // namespace tessaly::scanner
