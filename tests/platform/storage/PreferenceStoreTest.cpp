/*
 * Checks what the preference store promises: values outlive a reopen and a killed process,
 * connections see each other's writes at once, and a file that cannot be used is moved aside.
 * Several tests write through one PreferenceStore and read through another on the same folder, so
 * the answer has to come from the file. Problems found on opening are checked by capturing stderr
 * around the constructor and counting lines. The kill test forks a writer and compares the values
 * it acknowledged over a pipe with the stored one. Tests that need the sqlite3 client skip when
 * PATH has none.
 */
#include "platform/storage/PreferenceStore.h"

#include "StorageTestSupport.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

using namespace Engine;
using namespace StorageTest;
namespace fs = std::filesystem;

namespace {

// The sqlite3 command-line client, when this machine has one.
std::string FindSqliteClient() {
    const char* path = std::getenv("PATH");
    // An unset PATH becomes an empty list, since building a string from a null pointer is
    // undefined.
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/sqlite3").c_str(), X_OK) == 0) return dir + "/sqlite3";
    // Empty means no client was found, and the callers skip their test on it.
    return {};
}

// Runs the client on `database` and gives what it printed; the paths are our own temporary ones.
std::string RunSqlite(const std::string& client, const std::string& database, const std::string& sql) {
    // The SQL stands between double quotes for the shell, so it may hold single quotes but no
    // double quote, dollar sign or backtick. Sending stderr to the same pipe lets a caller look
    // for SQLite's error messages in the returned text.
    std::string command = client + " '" + database + "' \"" + sql + "\" 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // fread gives 0 at the end of the output, so longer output is gathered over several rounds
        // of up to 256 bytes. If popen fails, the result is an empty string.
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

TEST(PreferenceStore, ValuesSurviveAReopen) {
    TempDir dir;
    const std::string json = R"({"hat":2,"skin":"blue"})";
    {
        PreferenceStore store(dir.str());
        ASSERT_TRUE(store.persistent());
        EXPECT_TRUE(store.SetInt("Coin", 9));
        EXPECT_TRUE(store.SetInt("Low", INT_MIN));
        EXPECT_TRUE(store.SetInt("High", INT_MAX));
        EXPECT_TRUE(store.SetString("CharacterCustomization", json));
        // A default string_view has a null data pointer. It must be stored as an empty string and
        // not as an SQL NULL, which the column's NOT NULL would refuse.
        EXPECT_TRUE(store.SetString("Empty", std::string_view()));
        // The quote and the semicolon in the key must travel as data: pasted into a statement,
        // they would end the literal early.
        EXPECT_TRUE(store.SetString("it's; DROP TABLE prefs;--", "Łódź ❄"));
    }
    // The first store is gone by now, so these values can come only from the file.
    PreferenceStore store(dir.str());
    EXPECT_EQ(store.GetInt("Coin"), 9);
    EXPECT_EQ(store.GetInt("Low"), INT_MIN);
    EXPECT_EQ(store.GetInt("High"), INT_MAX);
    EXPECT_EQ(store.GetString("CharacterCustomization"), json);
    // The default differs from the stored value, so a lost row would show up as "default".
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_EQ(store.GetString("it's; DROP TABLE prefs;--"), "Łódź ❄");
    EXPECT_EQ(store.List().size(), 6u);
}

TEST(PreferenceStore, MissingKeysAndTheOtherTypeReadAsDefaults) {
    PreferenceStore store;
    store.SetInt("Coin", 9);
    store.SetString("Name", "Rime");
    EXPECT_EQ(store.GetInt("Missing"), 0);
    EXPECT_EQ(store.GetInt("Missing", 4), 4);
    EXPECT_EQ(store.GetString("Missing"), "");
    // A key of the other type reads like a missing one: the caller's default comes back, with no
    // attempt to convert.
    EXPECT_EQ(store.GetInt("Name", 4), 4);
    EXPECT_EQ(store.GetString("Coin", "none"), "none");
    EXPECT_TRUE(store.HasKey("Coin"));
    EXPECT_TRUE(store.HasKey("Name"));
    EXPECT_FALSE(store.HasKey("Missing"));
    EXPECT_FALSE(store.HasKey("coin")) << "keys are case-sensitive";

    // A write replaces the type too.
    store.SetString("Coin", "many");
    EXPECT_EQ(store.GetInt("Coin", -1), -1);
    EXPECT_EQ(store.GetString("Coin"), "many");
    ASSERT_TRUE(store.Find("Coin"));
    // Find gives the stored type, which GetInt and GetString show only indirectly through their
    // defaults.
    EXPECT_EQ(store.Find("Coin")->type, PreferenceStore::Type::String);
    EXPECT_FALSE(store.Find("Missing"));
}

TEST(PreferenceStore, DeleteAndResetAndSortedList) {
    PreferenceStore store;
    store.SetInt("Skate", 2);
    store.SetString("CharacterCustomization", "{}");
    store.SetInt("Coin", 5);
    store.SetInt("Attempt Level001", 1);

    // The keys went in as Skate, CharacterCustomization, Coin, Attempt Level001, so an order of
    // insertion would fail here. CharacterCustomization precedes Coin because 'h' sorts before
    // 'o'.
    std::vector<PreferenceStore::Entry> entries = store.List();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, "Attempt Level001");
    EXPECT_EQ(entries[1].key, "CharacterCustomization");
    EXPECT_EQ(entries[1].type, PreferenceStore::Type::String);
    EXPECT_EQ(entries[1].stringValue, "{}");
    EXPECT_EQ(entries[2].key, "Coin");
    EXPECT_EQ(entries[2].type, PreferenceStore::Type::Int);
    EXPECT_EQ(entries[2].intValue, 5);
    EXPECT_EQ(entries[3].key, "Skate");

    EXPECT_TRUE(store.DeleteKey("Coin"));
    EXPECT_FALSE(store.HasKey("Coin"));
    EXPECT_EQ(store.GetInt("Coin", 3), 3);
    EXPECT_TRUE(store.DeleteKey("Coin")) << "deleting a missing key is not a failure";
    EXPECT_EQ(store.List().size(), 3u);

    EXPECT_TRUE(store.DeleteAll());
    EXPECT_TRUE(store.List().empty());
    EXPECT_FALSE(store.HasKey("Skate"));
}

TEST(PreferenceStore, AWriteFromAnotherConnectionIsSeenAtOnce) {
    TempDir dir;
    PreferenceStore game(dir.str());
    PreferenceStore tool(dir.str());
    // Reads the key before the other store writes it, so a store that remembered this 0 would fail
    // on the next read.
    EXPECT_EQ(game.GetInt("Coin"), 0);
    tool.SetInt("Coin", 40);
    EXPECT_EQ(game.GetInt("Coin"), 40);
    game.SetInt("Coin", 41);
    EXPECT_EQ(tool.GetInt("Coin"), 41);
}

TEST(PreferenceStore, EveryWriteIsATraceLine) {
    TempDir dir;
    World world;
    std::string error;
    ASSERT_TRUE(world.trace().Open(dir.File("trace.jsonl"), error)) << error;
    PreferenceStore store;
    store.SetInt("Coin", 9);
    store.SetString("CharacterCustomization", R"({"hat":2})");
    store.DeleteKey("Coin");
    // A reset is traced as one line of its own, not as one line for each key it removes.
    store.DeleteAll();
    (void)store.GetInt("Coin");
    world.trace().Close();

    std::string trace = ReadFile(dir.File("trace.jsonl"));
    EXPECT_EQ(CountLines(trace), 4) << "reads are not traced:\n" << trace;
    // A delete is traced as a null value, and quotes inside a string are escaped so that the line
    // stays valid JSON. The newline added to the search makes sure that no further field follows,
    // such as the "add" of an AddInt.
    for (const char* line : {R"("k":"prefs","key":"Coin","value":9})",
                             R"("k":"prefs","key":"CharacterCustomization","value":"{\"hat\":2}"})",
                             R"("k":"prefs","key":"Coin","value":null})", R"("k":"prefs","reset":true})"})
        EXPECT_NE(trace.find(std::string(line) + "\n"), std::string::npos) << line << " in\n" << trace;
}

TEST(PreferenceStore, SharedIsInMemoryUntilOpenedAndStaysTheSameObject) {
    TempDir dir;
    // The reference is taken before Open on purpose: code that fetched the shared store early must
    // go on using the same object once it has a file.
    PreferenceStore& early = PreferenceStore::Shared();
    EXPECT_FALSE(early.persistent());
    early.SetInt("Coin", 3);
    EXPECT_EQ(early.GetInt("Coin"), 3);

    PreferenceStore& opened = PreferenceStore::Open(dir.str());
    EXPECT_EQ(&opened, &early);
    EXPECT_EQ(opened.path(), dir.File("prefs.db"));
    EXPECT_FALSE(opened.HasKey("Coin")) << "the file's values replace the memory's";
    opened.SetInt("Coin", 4);
    EXPECT_EQ(PreferenceStore(dir.str()).GetInt("Coin"), 4);

    // The shared store lives as long as the process. Closing it here returns it to an empty one in
    // memory, so later tests do not inherit this test's folder.
    PreferenceStore::CloseShared();
    EXPECT_FALSE(PreferenceStore::Shared().persistent());
    EXPECT_FALSE(PreferenceStore::Shared().HasKey("Coin"));
}

// The child writes 1, 2, 3, ... and sends each value down the pipe only once SetInt has returned.
pid_t StartCounter(const std::string& dataDir, int first, int& readEnd) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // The child opens its own store after the fork, because an SQLite connection must not be
    // carried across one.
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        PreferenceStore store(dataDir);
        // _exit leaves without running the exit handlers and destructors the child copied from the
        // test process. The codes 3, 4 and 5 tell the parent which step failed.
        if (!store.persistent()) _exit(3);
        for (int value = first;; ++value) {
            // The order is the point of the test: a value goes down the pipe only after its write
            // was reported as done, so each value the parent receives must be found in the file.
            if (!store.SetInt("Counter", value)) _exit(4);
            if (write(fds[1], &value, sizeof value) != sizeof value) _exit(5);
        }
    }
    // The parent gives up its copy of the write end, so that the pipe reports its end once the
    // child is dead.
    close(fds[1]);
    readEnd = fds[0];
    return pid;
}

// Collects acknowledged values for `seconds`, kills the child, then drains what it had sent.
std::vector<int> AckedUntilKilled(pid_t pid, int readEnd, double seconds, int& status) {
    std::vector<int> acked;
    std::string bytes;
    // Takes one chunk from the pipe and returns false when there is nothing to read or the pipe
    // has ended. With `wait` it allows up to 20 ms for data, otherwise it only looks.
    auto take = [&](bool wait) {
        pollfd fd{readEnd, POLLIN, 0};
        if (poll(&fd, 1, wait ? 20 : 0) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(readEnd, buffer, sizeof buffer);
        if (n <= 0) return false;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A chunk need not end on a whole int, so the rest stays in `bytes` for the next call.
        // With 4-byte ints, 10 bytes give two values and leave 2 bytes behind.
        for (; bytes.size() >= sizeof(int); bytes.erase(0, sizeof(int))) {
            int value;
            std::memcpy(&value, bytes.data(), sizeof value);
            acked.push_back(value);
        }
        return true;
    };
    // On a busy machine the writer may need longer than `seconds` to start: wait for its first write.
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::duration<double>(seconds);
    auto giveUp = start + std::chrono::seconds(10);
    // Runs for the full time, and beyond it only while nothing has arrived. With 0.3 seconds and a
    // first value after 1.2, it stops right after that value; with none at all, after 10 seconds.
    for (auto now = start; now < end || (acked.empty() && now < giveUp);
         now = std::chrono::steady_clock::now())
        take(true);
    // SIGKILL cannot be caught, so the child's store gets no chance to close or flush.
    kill(pid, SIGKILL);
    // Waiting comes before draining: once the child is gone nothing more can enter the pipe, so
    // the loop below sees the last value it sent.
    waitpid(pid, &status, 0);
    while (take(false)) {
    }
    close(readEnd);
    return acked;
}

TEST(PreferenceStore, AKilledWriterLosesNoAcknowledgedWrite) {
    TempDir dir;
    int next = 1;
    for (int round = 0; round < 3; ++round) {
        int readEnd = -1;
        pid_t pid = StartCounter(dir.str(), next, readEnd);
        ASSERT_GT(pid, 0);
        int status = 0;
        std::vector<int> acked = AckedUntilKilled(pid, readEnd, 0.3, status);
        // Guards against a writer that gave up early, which would make the checks below say
        // nothing about a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself with " << WEXITSTATUS(status);
        ASSERT_FALSE(acked.empty()) << "the writer acknowledged nothing";
        // The acknowledged values must run on from `next` without a gap, which shows that none was
        // lost or torn in the pipe.
        for (std::size_t i = 0; i < acked.size(); ++i)
            ASSERT_EQ(acked[i], next + static_cast<int>(i));

        testing::internal::CaptureStderr();
        int stored = PreferenceStore(dir.str()).GetInt("Counter");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the file needed no repair";
        EXPECT_GE(stored, acked.back()) << "round " << round;
        // If the last acknowledged value is 57, the file may hold 57 or 58: the child can die
        // after storing 58 and before sending it.
        EXPECT_LE(stored, acked.back() + 1) << "at most the one write in flight is extra";
        // Goes on from the stored value, so what the next round finds cannot be a leftover of this
        // one.
        next = stored + 1;
    }
}

struct DamageCase {
    const char* name;
    // Puts something that is not our store at `path`; false when this machine cannot.
    std::function<bool(const std::string& path)> make;
};

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideWithOneLogLineAndTheStoreStartsFromDefaults) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    if (!GetParam().make(path)) GTEST_SKIP() << "needs the sqlite3 client";
    // Noted before the store opens, because afterwards a new database file stands at this path.
    const bool wasDirectory = fs::is_directory(path);

    testing::internal::CaptureStderr();
    PreferenceStore store(dir.str());
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.GetInt("Coin", 7), 7);
    EXPECT_TRUE(store.List().empty());
    std::string moved = path + ".damaged-1";
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_EQ(fs::is_directory(moved), wasDirectory);
    EXPECT_EQ(CountLines(log), 1) << log;
    // The path is also the beginning of the moved file's name. The space after it makes sure that
    // the log names the original on its own.
    EXPECT_NE(log.find(path + " "), std::string::npos) << log;
    EXPECT_NE(log.find(moved), std::string::npos) << log;

    EXPECT_TRUE(store.SetInt("Coin", 12));
    // Opening the replacement again must be quiet, so the new file is a sound store and is not
    // moved aside in turn.
    testing::internal::CaptureStderr();
    EXPECT_EQ(PreferenceStore(dir.str()).GetInt("Coin"), 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The seed is fixed, so equal sizes give equal bytes. Tests rely on that when they call it again
// to compare a moved file with what they wrote.
std::string Garbage(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes) {
        // Unsigned arithmetic wraps by definition, so the overflow here is harmless. The byte is
        // taken from bit 16 upwards because the low bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(DamageCase{"GarbageBytes",
                                 [](const std::string& path) {
                                     WriteFile(path, Garbage(8192));
                                     return true;
                                 }},
                      DamageCase{"TextFile",
                                 [](const std::string& path) {
                                     WriteFile(path, "Coin=9\nSkate=2\n");
                                     return true;
                                 }},
                      DamageCase{"Directory",
                                 [](const std::string& path) {
                                     fs::create_directories(path);
                                     // The directory is not empty, so it could not be replaced by
                                     // simply removing it as an empty one.
                                     WriteFile(path + "/inside", "x");
                                     return true;
                                 }},
                      DamageCase{"CutShort",
                                 [](const std::string& path) {
                                     {
                                         // The block closes the store before the file is cut.
                                         // SQLite folds its write-ahead log into the main file
                                         // when the last connection closes, so the 400 rows are in
                                         // the file that gets halved.
                                         PreferenceStore store(fs::path(path).parent_path().string());
                                         for (int i = 0; i < 400; ++i)
                                             store.SetString("Key" + std::to_string(i), std::string(64, 'x'));
                                     }
                                     fs::resize_file(path, fs::file_size(path) / 2);
                                     return true;
                                 }},
                      DamageCase{"IndexDisagreesWithItsTable",
                                 [](const std::string& path) {
                                     // Copied, not opened in place, since the store renames the
                                     // file it finds damaged.
                                     fs::copy_file(std::string(RIMEWAY_TEST_DIR) +
                                                       "/platform/storage/fixtures/index-disagrees.db",
                                                   path);
                                     return true;
                                 }},
                      DamageCase{"WrongSchema",
                                 [](const std::string& path) {
                                     std::string client = FindSqliteClient();
                                     if (client.empty()) return false;
                                     // A sound SQLite database whose prefs table has other
                                     // columns, so being readable is not enough to be accepted as
                                     // the store. Should the client fail to create the file, the
                                     // case is skipped.
                                     RunSqlite(client, path, "CREATE TABLE prefs(name TEXT, amount INTEGER)");
                                     return fs::exists(path);
                                 }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(PreferenceStore, EachDamagedFileGetsItsOwnNameWithItsLogFiles) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    WriteFile(path, Garbage(4096));
    // The two side files must move along with the database: SQLite would look for them under the
    // same names beside the new one.
    WriteFile(path + "-wal", Garbage(1000));
    WriteFile(path + "-shm", Garbage(1000));
    testing::internal::CaptureStderr();
    { PreferenceStore store(dir.str()); }
    // The first store is closed by now, and its fresh file is damaged again. The name ending in 1
    // is taken, so this one must get 2 and leave the earlier copy as it is.
    WriteFile(path, Garbage(4096));
    { PreferenceStore store(dir.str()); }
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(CountLines(log), 2) << log;
    EXPECT_EQ(ReadFile(path + ".damaged-1"), Garbage(4096)) << "moved as it was found";
    EXPECT_EQ(ReadFile(path + ".damaged-1-wal"), Garbage(1000));
    EXPECT_TRUE(fs::exists(path + ".damaged-1-shm"));
    EXPECT_EQ(ReadFile(path + ".damaged-2"), Garbage(4096));
    EXPECT_FALSE(fs::exists(path + ".damaged-3"));
}

TEST(PreferenceStore, AnUnusableFolderFallsBackToMemoryWithOneLogLine) {
    TempDir dir;
    // A regular file stands where the path needs a folder, so "file/data" cannot be created.
    WriteFile(dir.File("file"), "x");
    testing::internal::CaptureStderr();
    PreferenceStore store(dir.File("file/data"));
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(CountLines(log), 1) << log;
    EXPECT_NE(log.find(dir.File("file/data")), std::string::npos) << log;
    // Writes still succeed for the caller, though they last only as long as this store.
    EXPECT_TRUE(store.SetInt("Coin", 2));
    EXPECT_EQ(store.GetInt("Coin"), 2);
}

TEST(PreferenceStore, AnySqliteClientReadsTheTable) {
    std::string client = FindSqliteClient();
    if (client.empty()) GTEST_SKIP() << "no sqlite3 client on this machine";
    TempDir dir;
    PreferenceStore store(dir.str());
    store.SetInt("Coin", 9);
    store.SetString("CharacterCustomization", R"({"hat":2})");
    std::string path = store.path();

    // The client separates columns with a bar. typeof() shows that an int is stored as an integer
    // and not as its digits.
    EXPECT_EQ(RunSqlite(client, path, "SELECT key, type, value, typeof(value) FROM prefs ORDER BY key"),
              "CharacterCustomization|string|{\"hat\":2}|text\nCoin|int|9|integer\n");
    // SQLite keeps the text of the CREATE statement, so this fixes the schema to the letter: even
    // a change of spacing in the store's statement fails here.
    EXPECT_EQ(RunSqlite(client, path, "SELECT sql FROM sqlite_master WHERE name = 'prefs'"),
              "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN "
              "('int','string')), value NOT NULL)\n");
    // WAL mode is recorded in the file itself, so a separate client finds it without setting it.
    EXPECT_EQ(RunSqlite(client, path, "PRAGMA journal_mode"), "wal\n");

    RunSqlite(client, path, "UPDATE prefs SET value = 12 WHERE key = 'Coin'");
    EXPECT_EQ(store.GetInt("Coin"), 12);
    // The CHECK on the type column refuses 'float', so other tools cannot add a third type. The
    // message comes on stderr, which RunSqlite puts into its result.
    EXPECT_NE(RunSqlite(client, path, "INSERT INTO prefs VALUES('Bad', 'float', 1.5)").find("CHECK"),
              std::string::npos);
}

} // namespace
