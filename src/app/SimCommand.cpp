#include "app/Commands.h"
#include "app/Session.h"

#include <cstdio>
#include <iostream>

int RunSim(const SessionOptions& options, bool printStats) {
    Session session(options);
    std::string error;
    int code = session.RunHeadless(error);
    if (code != 0) std::fprintf(stderr, "rimeway: %s\n", error.c_str());
    if (printStats && session.stats().frames > 0) session.PrintStats(std::cout);
    return code;
}
