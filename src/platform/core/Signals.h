#pragma once

namespace Engine {

// What the process does on signals. A crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) writes the
// open trace's whole lines out, then goes on as it would have. SIGTERM and SIGINT, once asked
// for, only raise a flag that a headless run reads at the end of each frame, so it closes the
// way a finished run does: progress stored, the trace complete.
class Signals {
public:
    static void FlushTraceOnCrash();
    static void CatchStopRequests();
    // The stop signal caught, or 0.
    [[nodiscard]] static int StopRequested();
    [[nodiscard]] static const char* Name(int signal);
};

} // namespace Engine
