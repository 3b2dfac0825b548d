#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The authoring commands of rimeway-edit. Each returns the exit code: 0 done, 1 content breaches
// found (validate), 2 bad usage, an unreadable or malformed file, or content that a command
// refuses. Results go to `out`, failures to `err`, one line each.

int RunPlaceObstacles(const std::string& scene, uint64_t seed, std::ostream& out, std::ostream& err);
int RunClear(const std::string& scene, std::ostream& out, std::ostream& err);
// Every scene of the build list when `all`, else the files given.
int RunValidate(const std::vector<std::string>& scenes, bool all, std::ostream& out, std::ostream& err);
