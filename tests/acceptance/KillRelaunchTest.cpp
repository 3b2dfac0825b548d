// Kills a multi-level headless run with SIGKILL at random moments and relaunches it on the same data
// folder: whatever the killed run had committed to the preference store is there afterwards. A second
// test kills two games that share one folder, over and over, and checks the file with the sqlite3
// client.
//
// The trace is written through a stdio buffer, so a killed run's trace loses its tail, and a write
// is traced only after it is committed. What the killed run committed is therefore known exactly
// only from an unkilled run of the same seed on a copy of the same folder: a headless run is
// repeatable. The store after the kill must be that run's state after one of its writes, no earlier
// than the last write the killed trace shows.
#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// key -> "type value", as `rimeway prefs list` prints it.
using Prefs = std::map<std::string, std::string>;

// One write of the store as the trace gives it; no value erases the key, a reset erases all.
struct PrefsWrite {
    bool reset = false;
    std::string key;
    std::optional<std::string> value;
};

std::vector<std::string> CompleteLines(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    // A line cut by the kill has no newline yet.
    if (!text.empty() && text.back() != '\n' && !lines.empty()) lines.pop_back();
    return lines;
}

std::vector<PrefsWrite> WritesOf(const std::vector<std::string>& traceLines) {
    std::vector<PrefsWrite> writes;
    for (const std::string& line : traceLines) {
        if (line.find(R"("k":"prefs")") == std::string::npos) continue;
        nlohmann::json j = nlohmann::json::parse(line);
        PrefsWrite write;
        if (j.contains("reset")) {
            write.reset = true;
        } else {
            write.key = j.at("key").get<std::string>();
            const nlohmann::json& value = j.at("value");
            if (value.is_number_integer())
                write.value = "int " + std::to_string(value.get<long long>());
            else if (value.is_string())
                write.value = "string " + value.get<std::string>();
        }
        writes.push_back(write);
    }
    return writes;
}

void Apply(Prefs& prefs, const PrefsWrite& write) {
    if (write.reset)
        prefs.clear();
    else if (write.value)
        prefs[write.key] = *write.value;
    else
        prefs.erase(write.key);
}

std::string Show(const Prefs& prefs) {
    std::string text;
    for (const auto& [key, value] : prefs)
        text += "  " + key + " = " + value + "\n";
    return text;
}

Prefs StoredPrefs(const TempDir& dir, const std::string& dataDir) {
    ProgramResult list = RunProgram(dir, RIMEWAY_BINARY, {"prefs", "list", "--data-dir", dataDir});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    Prefs prefs;
    for (const std::string& line : Lines(list.out)) {
        size_t keyEnd = line.find('\t');
        size_t typeEnd = line.find('\t', keyEnd + 1);
        if (keyEnd == std::string::npos || typeEnd == std::string::npos) {
            ADD_FAILURE() << "prefs list printed: " << line;
            continue;
        }
        prefs[line.substr(0, keyEnd)] =
            line.substr(keyEnd + 1, typeEnd - keyEnd - 1) + " " + line.substr(typeEnd + 1);
    }
    return prefs;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    if (fs::exists(from)) fs::copy(from, to, fs::copy_options::recursive);
}

// Starts the program without waiting for it; output goes to files beside `log`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open((log + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open((log + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(RIMEWAY_BINARY));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(RIMEWAY_BINARY, argv.data());
        ::_exit(127);
    }
    return pid;
}

std::vector<std::string> SimArgs(int seed, const std::string& dataDir, const std::string& trace) {
    return {"sim",        "--bot", "--levels", "2",  "--seconds", "400", "--seed", std::to_string(seed),
            "--data-dir", dataDir, "--trace",  trace};
}

// The build index of the first level the run opened, or -1.
int FirstLevelOpened(const std::vector<std::string>& traceLines) {
    for (const std::string& line : traceLines) {
        if (line.find(R"("k":"scene")") == std::string::npos) continue;
        int index = nlohmann::json::parse(line).at("index").get<int>();
        if (index > 0) return index;
    }
    return -1;
}

TEST(KillRelaunch, EveryCommittedCoinPercentSkateAndLevelSurvivesAKill) {
    TempDir dir;
    const std::string data = dir / "data";
    // A meter one win from full, so the run also claims a skate; the tutorial is behind us.
    for (auto [key, value] :
         {std::pair{"LastLevel", "2"}, {"Tutorial", "1"}, {"Percent", "80"}, {"Coin", "40"}}) {
        ProgramResult set = RunProgram(dir, RIMEWAY_BINARY, {"prefs", "set", key, value, "--data-dir", data});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }

    std::mt19937 moments(20240611);
    std::set<std::string> survivedKeys; // keys whose traced writes the store was checked against
    int kills = 0;
    constexpr int kCycles = 5;
    // A run can end sooner than its reference took when the machine gets less busy: it still counts
    // as a relaunch, another cycle is added, and later kills come earlier in the run.
    double latest = 0.95;
    for (int cycle = 0; kills < kCycles && cycle < 2 * kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const int seed = 100 + cycle;
        Prefs before = StoredPrefs(dir, data);

        // The same run unkilled, on a copy: every write it commits, in order.
        const std::string reference = dir / ("reference" + std::to_string(cycle));
        CopyFolder(data, reference);
        const std::string referenceTrace = reference + ".jsonl";
        auto start = Clock::now();
        ProgramResult full = RunProgram(dir, RIMEWAY_BINARY, SimArgs(seed, reference, referenceTrace));
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ASSERT_EQ(full.exitCode, 0) << full.err;
        std::vector<std::string> fullLines = CompleteLines(ReadFile(referenceTrace));
        std::vector<PrefsWrite> writes = WritesOf(fullLines);

        // A relaunch opens the level the store names.
        if (auto last = before.find("LastLevel"); last != before.end()) {
            EXPECT_EQ("int " + std::to_string(FirstLevelOpened(fullLines)), last->second);
        }

        // The killed run, on the real folder.
        const std::string killedTrace = dir / ("killed" + std::to_string(cycle) + ".jsonl");
        pid_t pid = Spawn(SimArgs(seed, data, killedTrace), dir / ("killed" + std::to_string(cycle)));
        ASSERT_GT(pid, 0);
        std::uniform_real_distribution<double> at(0.05, latest);
        std::this_thread::sleep_for(std::chrono::duration<double>(at(moments) * seconds));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            latest = std::max(0.3, latest * 0.7);
        }
        kills += killed;

        // Up to the kill, the killed run is the reference run.
        std::vector<std::string> killedLines = CompleteLines(ReadFile(killedTrace));
        ASSERT_LE(killedLines.size(), fullLines.size());
        for (size_t i = 0; i < killedLines.size(); ++i)
            ASSERT_EQ(killedLines[i], fullLines[i]) << "trace line " << i + 1;
        size_t traced = WritesOf(killedLines).size();

        Prefs state = before;
        for (size_t i = 0; i < traced; ++i)
            Apply(state, writes[i]);
        Prefs lastTraced = state;
        Prefs stored = StoredPrefs(dir, data);
        bool found = stored == state;
        for (size_t i = traced; i < writes.size() && !found; ++i) {
            Apply(state, writes[i]);
            found = stored == state;
        }
        EXPECT_TRUE(found) << "after " << traced << " of " << writes.size()
                           << " writes traced, the store holds\n"
                           << Show(stored) << "and the killed run had committed at least\n"
                           << Show(lastTraced);
        for (size_t i = 0; i < traced; ++i)
            survivedKeys.insert(writes[i].key);
    }

    EXPECT_EQ(kills, kCycles) << "the runs ended before they could be killed";
    for (const char* key : {"Coin", "Percent", "Skate", "LastLevel"})
        EXPECT_TRUE(survivedKeys.count(key)) << "no killed run had stored " << key << " yet";
}

// The first column of the first row the sqlite3 client prints for `sql` on `database`.
std::string Sqlite(const TempDir& dir, const std::string& database, const std::string& sql) {
    ProgramResult run = RunProgram(dir, "sqlite3", {database, sql});
    EXPECT_EQ(run.exitCode, 0) << "the sqlite3 client on " << database << ": " << run.err;
    std::vector<std::string> lines = Lines(run.out);
    return lines.empty() ? std::string() : lines.front();
}

// Every change to the balance a killed run's trace shows as stored.
long long TracedCoinChanges(const std::string& trace) {
    long long sum = 0;
    for (const std::string& line : CompleteLines(ReadFile(trace))) {
        if (line.find(R"("k":"prefs","key":"Coin")") == std::string::npos) continue;
        nlohmann::json j = nlohmann::json::parse(line);
        EXPECT_TRUE(j.contains("add")) << "the balance is written as a change: " << line;
        sum += j.value("add", 0LL);
    }
    return sum;
}

TEST(KillRelaunch, ThirtyKillsOfTwoGamesOnOneFolderNeverLoseACoinOrDamageTheFile) {
    TempDir dir;
    const std::string data = dir / "data";
    const std::string database = data + "/prefs.db";
    for (auto [key, value] : {std::pair{"Tutorial", "1"}, {"Coin", "40"}}) {
        ProgramResult set = RunProgram(dir, RIMEWAY_BINARY, {"prefs", "set", key, value, "--data-dir", data});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }
    if (Sqlite(dir, database, "SELECT value FROM prefs WHERE key = 'Coin'") != "40")
        GTEST_SKIP() << "needs the sqlite3 client";
    auto args = [&](int seed, const std::string& trace) {
        // Levels enough that a game still runs at its kill moment when the machine gets quicker
        // than it was while the reference level was timed.
        return std::vector<std::string>{"sim",        "--bot", "--levels", "6",
                                        "--seconds",  "900",   "--seed",   std::to_string(seed),
                                        "--data-dir", data,    "--trace",  trace};
    };

    // How long one level takes here, so the kills land before, during and after the first win.
    const std::string reference = dir / "reference";
    CopyFolder(data, reference);
    auto start = Clock::now();
    ProgramResult level = RunProgram(
        dir, RIMEWAY_BINARY,
        {"sim", "--bot", "--levels", "1", "--seconds", "900", "--seed", "1", "--data-dir", reference});
    ASSERT_EQ(level.exitCode, 0) << level.err;
    const double levelSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::mt19937 moments(20251226);
    std::uniform_real_distribution<double> at(0.1 * levelSeconds, 1.8 * levelSeconds);
    long long coins = 40;
    long long tracedChanges = 0;
    int kills = 0;
    constexpr int kKills = 30;
    for (int cycle = 0; kills < kKills && cycle < 2 * kKills; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        // Two games on the folder at once, each killed at a moment of its own.
        std::vector<std::pair<pid_t, double>> games;
        std::vector<std::string> traces;
        for (int g = 0; g < 2; ++g) {
            std::string name = "game" + std::to_string(cycle) + "-" + std::to_string(g);
            traces.push_back(dir / (name + ".jsonl"));
            pid_t pid = Spawn(args(1000 + 2 * cycle + g, traces.back()), dir / name);
            ASSERT_GT(pid, 0);
            games.emplace_back(pid, at(moments));
        }
        std::sort(games.begin(), games.end(), [](auto& a, auto& b) { return a.second < b.second; });
        auto launched = Clock::now();
        for (auto [pid, moment] : games) {
            std::this_thread::sleep_until(launched + std::chrono::duration<double>(moment));
            ::kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            if (!killed) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            }
            kills += killed;
        }

        EXPECT_EQ(Sqlite(dir, database, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Sqlite(dir, database, "SELECT type || ' ' || typeof(value) FROM prefs WHERE key = 'Coin'"),
                  "int integer");
        long long now = std::stoll(Sqlite(dir, database, "SELECT value FROM prefs WHERE key = 'Coin'"));
        EXPECT_GE(now, coins) << "the balance went down";
        coins = now;
        // What the traces show as stored is there: two games' changes add up instead of one
        // game's total replacing the other's.
        for (const std::string& trace : traces)
            tracedChanges += TracedCoinChanges(trace);
        EXPECT_GE(coins, 40 + tracedChanges) << [&] {
            std::string logs;
            for (int g = 0; g < 2; ++g) {
                std::string name = dir / ("game" + std::to_string(cycle) + "-" + std::to_string(g));
                logs += "\n" + name + ":\n" + ReadFile(name + ".err");
            }
            return logs;
        }();
    }
    EXPECT_GE(kills, kKills) << "the runs ended before they could be killed";
    EXPECT_GT(tracedChanges, 0) << "no killed game had stored a win yet";
}

} // namespace
