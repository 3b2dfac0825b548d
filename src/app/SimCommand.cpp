/*
 * Runs a headless session to its end and returns its code; requested figures are printed even
 * after a failure, provided a frame ran.
 */
#include "app/Commands.h"
#include "app/Session.h"
#include "platform/core/Signals.h"

#include <cstdio>
#include <iostream>

int RunSim(const SessionOptions& options, bool printStats) {
    Engine::Signals::CatchStopRequests();
    Session session(options);
    std::string error;
    int code = session.RunHeadless(error);
    if (code != 0) std::cerr << "rimeway: " << error << "\n";
    if (printStats && session.stats().frames > 0) session.PrintStats(std::cout);
    return code;
}
