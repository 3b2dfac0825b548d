// Another process holds the preference file's write lock while the game plays: the game plays the
// same race, and every write it made meanwhile is stored once the lock is gone.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The sqlite3 client, fed on a pipe, so it holds a transaction open for as long as the test wants.
class LockHolder {
public:
    explicit LockHolder(const std::string& database) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[0], 0);
            ::close(fds[1]);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("sqlite3", "sqlite3", database.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(fds[0]);
        in_ = fds[1];
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { Release(); }

    void Send(const std::string& sql) {
        if (in_ >= 0 && ::write(in_, sql.data(), sql.size()) != static_cast<ssize_t>(sql.size()))
            ADD_FAILURE() << "the sqlite3 client stopped reading";
    }
    void Release() {
        if (in_ < 0) return;
        Send("COMMIT;\n.quit\n");
        ::close(in_);
        in_ = -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
};

// The trace without the lines that depend on the store (its writes and the log).
std::string GameLines(const std::string& trace) {
    std::string kept;
    for (const std::string& line : Lines(ReadFile(trace)))
        if (line.find(R"("k":"prefs")") == std::string::npos &&
            line.find(R"("k":"log")") == std::string::npos)
            kept += line + "\n";
    return kept;
}

TEST(LockedStore, TheGamePlaysTheSameRaceAndStoresEveryWriteOnceTheLockIsGone) {
    TempDir dir;
    const std::string locked = dir / "locked";
    const std::string free = dir / "free";
    for (const std::string& data : {locked, free})
        for (auto [key, value] : {std::pair{"Tutorial", "1"}, {"Coin", "40"}}) {
            ProgramResult set =
                RunProgram(dir, RIMEWAY_BINARY, {"prefs", "set", key, value, "--data-dir", data});
            ASSERT_EQ(set.exitCode, 0) << set.err;
        }
    auto sim = [&](const std::string& data) {
        return std::vector<std::string>{"sim",    "--bot", "--levels",   "1",  "--seconds", "900",
                                        "--seed", "7",     "--data-dir", data, "--trace",   data + ".jsonl"};
    };
    auto start = Clock::now();
    ProgramResult reference = RunProgram(dir, RIMEWAY_BINARY, sim(free));
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    LockHolder holder(locked + "/prefs.db");
    holder.Send("BEGIN IMMEDIATE;\nSELECT 1;\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the client has the lock
    ProgramResult run;
    std::thread game([&] { run = RunProgram(dir, RIMEWAY_BINARY, sim(locked)); });
    // Locked through the level start and most of the race.
    std::this_thread::sleep_for(std::chrono::duration<double>(0.7 * seconds));
    holder.Release();
    game.join();
    ASSERT_EQ(run.exitCode, 0) << run.err;

    EXPECT_EQ(GameLines(locked + ".jsonl"), GameLines(free + ".jsonl")) << "the lock changed the race";
    ProgramResult lockedPrefs = RunProgram(dir, RIMEWAY_BINARY, {"prefs", "list", "--data-dir", locked});
    ProgramResult freePrefs = RunProgram(dir, RIMEWAY_BINARY, {"prefs", "list", "--data-dir", free});
    EXPECT_EQ(lockedPrefs.out, freePrefs.out);
    EXPECT_NE(freePrefs.out.find("Coin\tint\t"), std::string::npos);
    EXPECT_NE(ReadFile(locked + ".jsonl").find("wait in memory"), std::string::npos)
        << "the run never met the lock";
}

} // namespace
