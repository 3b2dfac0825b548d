#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace Engine {

struct Time;

// The run's trace: one JSON object a line, in the order things happened. Callers test Enabled()
// before building a line, so a run without a trace pays one branch. Lines reuse one buffer.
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
    void Close();
    [[nodiscard]] bool Enabled() const { return file_ != nullptr; }
    void SetClock(const Time* time) { time_ = time; }

    [[nodiscard]] Line Begin(std::string_view kind);

    static void AppendJsonString(std::string& out, std::string_view text);
    static void AppendNumber(std::string& out, double value);

private:
    std::FILE* file_ = nullptr;
    const Time* time_ = nullptr;
    std::string buffer_;
};

} // namespace Engine
