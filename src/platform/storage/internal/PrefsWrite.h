#pragma once

#include <string>
#include <string_view>

namespace Engine::internal {

enum class PrefsType { Int, String };

// A value as the reads see it.
struct PrefsValue {
    PrefsType type = PrefsType::Int;
    int number = 0;   // when type is Int
    std::string text; // when type is String
};

enum class PrefsWriteKind { SetInt, SetString, AddInt, Delete, DeleteAll };

// One write, borrowing its key and text from the caller.
struct PrefsWriteView {
    PrefsWriteKind kind = PrefsWriteKind::SetInt;
    std::string_view key;
    int number = 0; // SetInt's value or AddInt's change
    std::string_view text;
};

// One write that owns its strings, for a write that has to wait.
struct PrefsWrite {
    PrefsWriteKind kind = PrefsWriteKind::SetInt;
    std::string key;
    int number = 0;
    std::string text;

    PrefsWrite() = default;
    explicit PrefsWrite(const PrefsWriteView& view)
        : kind(view.kind), key(view.key), number(view.number), text(view.text) {}
    [[nodiscard]] PrefsWriteView view() const { return {kind, key, number, text}; }
};

} // namespace Engine::internal
