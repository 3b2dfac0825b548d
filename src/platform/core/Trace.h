#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

struct Time;

// The run's trace: one JSON object a line, in the order things happened. Callers test Enabled()
// before building a line, so a run without a trace pays one branch. Lines reuse one buffer and
// gather in a fixed block written out whole lines at a time, so a crash, a signal or a kill
// leaves whole lines behind. Strings are escaped to valid JSON whatever bytes they hold.
class Trace {
public:
    // One line under construction; written when it goes out of scope.
    class Line {
    public:
        Line(Line&&) = delete;
        ~Line();
        Line& Str(std::string_view key, std::string_view value);
        Line& Int(std::string_view key, long long value);
        Line& Num(std::string_view key, double value);
        Line& Bool(std::string_view key, bool value);
        // Starts a JSON array under `key`; add elements with the Arg* calls, close with EndArgs.
        Line& BeginArgs(std::string_view key = "args");
        Line& ArgStr(std::string_view value);
        Line& ArgInt(long long value);
        Line& ArgNum(double value);
        Line& ArgBool(bool value);
        Line& EndArgs();

    private:
        friend class Trace;
        explicit Line(Trace& trace) : trace_(trace) {}
        void Key(std::string_view key);
        void ArgSeparator();
        Trace& trace_;
        bool firstArg_ = true;
    };

    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace();

    // Returns false with `error` set when the file cannot be opened.
    bool Open(const std::string& path, std::string& error);
    // Writes what is left; false with `error` set when any write of the run failed.
    bool Close(std::string& error);
    void Close();
    [[nodiscard]] bool Enabled() const { return fd_ >= 0; }
    // Writes the whole lines gathered so far. Safe in a signal handler: no allocation, no lock.
    void Flush();
    // Flushes the open trace, if any; for the crash handler.
    static void FlushOpen();
    void SetClock(const Time* time) { time_ = time; }

    [[nodiscard]] Line Begin(std::string_view kind);

    static void AppendJsonString(std::string& out, std::string_view text);
    static void AppendNumber(std::string& out, double value);

private:
    static constexpr size_t kBlockBytes = 64 * 1024;
    void Append(const char* data, size_t size);
    void WriteOut(const char* data, size_t size);

    int fd_ = -1;
    std::string path_;
    int writeErrno_ = 0; // the first failed write's errno; nothing is written after it
    const Time* time_ = nullptr;
    std::string buffer_;
    std::unique_ptr<char[]> block_;
    volatile size_t blockUsed_ = 0;
};

} // namespace Engine
