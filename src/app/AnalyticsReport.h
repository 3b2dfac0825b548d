#pragma once

#include <ostream>
#include <string>

// `rimeway analytics report`: the level funnel read from the analytics queue in the data
// directory. Returns the exit code.
int RunAnalyticsReport(const std::string& dataDir, std::ostream& out, std::ostream& err);
