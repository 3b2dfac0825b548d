/*
 * Splits signals into two paths. A crash flushes the open trace and is then raised again under the
 * action that was installed before; a stop request only stores its number, which StopRequested
 * hands to whoever polls.
 */
#include "platform/core/Signals.h"

#include "platform/core/Trace.h"

#include <atomic>
#include <csignal>

namespace Engine {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction gPrevious[sizeof kCrashSignals / sizeof kCrashSignals[0]];
volatile std::sig_atomic_t gStop = 0;

void OnCrash(int signal) {
    Trace::FlushOpen();
    // Whatever handled it before (the default, or a sanitizer's report) takes it from here.
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
    // The earlier action is back in place and SA_NODEFER left this signal unblocked, so it is
    // delivered here at once.
    std::raise(signal);
}

void OnStop(int signal) {
    gStop = signal;
}

} // namespace

void Signals::FlushTraceOnCrash() {
    static std::atomic<bool> installed{false};
    // Only the first call installs. A second would save OnCrash itself in gPrevious, and a crash
    // would then come back here forever.
    if (installed.exchange(true)) return;
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = OnCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_NODEFER;
        sigaction(kCrashSignals[i], &action, &gPrevious[i]);
    }
}

void Signals::CatchStopRequests() {
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    // System calls that a stop request interrupts are resumed where the system allows it, rather
    // than failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int Signals::StopRequested() {
    return gStop;
}

const char* Signals::Name(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

} // namespace Engine
