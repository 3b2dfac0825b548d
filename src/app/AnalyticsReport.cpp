/*
 * Reads all queued analytics events, sorts them by kind and name into per-level tallies, and
 * prints one table row per level. LevelOf recovers the level number from an event name, and Median
 * condenses the collected times when the rows are written. The names matched here are those
 * AnalyticsTracking sends, apart from GameFirstOpen, which belongs to no level.
 */
#include "app/AnalyticsReport.h"

#include "platform/services/AnalyticsService.h"
#include "platform/storage/DataDirectory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Starts and fails are counted from progression events; the other members are filled from events
// of other kinds.
struct LevelFunnel {
    int starts = 0;   // first plays
    int attempts = 0; // scene starts, reloads included
    int completes = 0;
    int fails = 0;
    std::vector<double> completeTimes;
    std::vector<double> failTimes;
};

// The level number behind one of the game's event names, or -1 (a number too large for any
// level included: the queue may hold names of other builds or damaged rows).
int LevelOf(const std::string& name, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the very start, so "Attempt Level003"
    // is not taken for a "Level00" name.
    if (name.rfind(prefix, 0) != 0) return -1;
    std::string_view digits = std::string_view(name).substr(prefix.size());
    // Signs and trailing text are refused before parsing: "Level0012" leaves "12" and gives 12,
    // while "Level00" alone or "Level00-3" gives -1.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    int level = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    return ec == std::errc() && end == digits.data() + digits.size() ? level : -1;
}

// Takes its own copy because sorting reorders it. Times 4, 9 and 10 give "9.0 s"; 4 and 9 give
// their mean, "6.5 s".
std::string Median(std::vector<double> values) {
    if (values.empty()) return "-";
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    double m = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", m);
    return text;
}

} // namespace

int RunAnalyticsReport(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    std::string dir = Engine::DataDirectory::Resolve(dataDir);
    std::vector<Engine::AnalyticsService::Event> events;
    std::string error;
    // A failed read ends the run with exit code 1 before anything reaches the normal output.
    if (!Engine::AnalyticsService::ReadAll(dir + "/analytics.db", events, error)) {
        err << "rimeway: " << error << "\n";
        return 1;
    }
    std::map<int, LevelFunnel> levels;
    int firstOpens = 0;
    for (const auto& e : events) {
        // Tested first because this name carries no level number; the branch below would drop it.
        if (e.kind == "progression" && e.name == "GameFirstOpen") {
            ++firstOpens;
        } else if (e.kind == "progression") {
            // A "complete" status is passed over here, since it marks only a level's first win;
            // wins are counted from their time events instead.
            int n = LevelOf(e.name, "Level00");
            if (n < 0) continue;
            if (e.status == "start") ++levels[n].starts;
            if (e.status == "fail") ++levels[n].fails;
        } else if (int n = LevelOf(e.name, "Attempt Level00"); n >= 0) {
            ++levels[n].attempts;
        } else if (int n = LevelOf(e.name, "Level_Time00"); n >= 0) {
            ++levels[n].completes; // every win sends its time; only the first sends the progression
            // An event without a value still enters the list, as 0 seconds, and so pulls the
            // median down.
            levels[n].completeTimes.push_back(e.value.value_or(0));
        } else if (int n = LevelOf(e.name, "Fail_Level_Time00"); n >= 0) {
            levels[n].failTimes.push_back(e.value.value_or(0));
        }
    }
    out << "first opens: " << firstOpens << "\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-6s %7s %9s %10s %6s %14s %12s\n", "level", "starts", "attempts",
                  "completes", "fails", "median win", "median fail");
    out << line;
    // The map is ordered by key, so rows come out by ascending level; a level with no counted
    // event has no row.
    for (const auto& [n, f] : levels) {
        std::snprintf(line, sizeof line, "%-6d %7d %9d %10d %6d %14s %12s\n", n, f.starts, f.attempts,
                      f.completes, f.fails, Median(f.completeTimes).c_str(), Median(f.failTimes).c_str());
        out << line;
    }
    return 0;
}
