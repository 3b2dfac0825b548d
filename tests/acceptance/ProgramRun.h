#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Runs built programs end to end, each test in a folder of its own.

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        path_ = std::filesystem::temp_directory_path() /
                ("rimeway-acceptance-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Starts `program` (looked up on PATH when it has no slash) with its output in files of `dir`;
// `env` entries are set in the child only. Finish it with WaitProgram.
inline pid_t StartProgram(const TempDir& dir, const std::string& program,
                          const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) {
    std::string outPath = dir / "stdout.txt";
    std::string errPath = dir / "stderr.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [key, value] : env)
            ::setenv(key.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// The exit code is -1 when the program did not exit by itself (a signal ended it).
inline ProgramResult WaitProgram(const TempDir& dir, pid_t pid) {
    ProgramResult result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = ReadFile(dir / "stdout.txt");
    result.err = ReadFile(dir / "stderr.txt");
    return result;
}

inline ProgramResult RunProgram(const TempDir& dir, const std::string& program,
                                const std::vector<std::string>& args,
                                const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return WaitProgram(dir, StartProgram(dir, program, args, env));
}

// The built rimeway on the fixture content of this folder, with its data kept in `dir`.
inline ProgramResult RunRimeway(const TempDir& dir, const std::vector<std::string>& args) {
    return RunProgram(dir, RIMEWAY_BINARY, args,
                      {{"RIMEWAY_CONTENT_DIR", std::string(RIMEWAY_TEST_DIR) + "/acceptance/content"},
                       {"RIMEWAY_DATA_DIR", dir / "data"}});
}
