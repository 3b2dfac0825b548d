// `rimeway analytics report` on any file as analytics.db: a report or one error line.
#include "Scratch.h"
#include "app/AnalyticsReport.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch& folder = Scratch::Shared();
    folder.Empty();
    folder.Write("analytics.db", AsText(data, size));
    std::ostringstream out, err;
    int code = RunAnalyticsReport(folder.str(), out, err);
    std::string error = err.str();
    if (code == 0 ? !error.empty() : std::count(error.begin(), error.end(), '\n') != 1) std::abort();
    return 0;
}
