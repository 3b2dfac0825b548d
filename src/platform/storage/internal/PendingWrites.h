#pragma once

#include "platform/storage/internal/PrefsWrite.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::internal {

// The writes the file could not take yet (locked by another process, a full disk), in order. A
// write that makes earlier ones moot replaces them, so the queue holds at most about one write per
// key however long the file stays out of reach.
class PendingWrites {
public:
    void Push(PrefsWrite write);
    void Clear() { writes_.clear(); }
    [[nodiscard]] bool empty() const { return writes_.empty(); }
    [[nodiscard]] std::size_t size() const { return writes_.size(); }
    [[nodiscard]] const std::vector<PrefsWrite>& writes() const { return writes_; }

    // Whether a waiting write changes `key` (a waiting reset changes every key).
    [[nodiscard]] bool Touches(std::string_view key) const;
    // What `key` holds once the waiting writes are applied to `stored`.
    [[nodiscard]] std::optional<PrefsValue> Apply(std::string_view key,
                                                  std::optional<PrefsValue> stored) const;
    // The same for every key at once.
    void ApplyAll(std::map<std::string, PrefsValue, std::less<>>& entries) const;

private:
    // The last write that decides `key` on its own (a set, a delete or a reset), or none.
    PrefsWrite* LastDeciding(std::string_view key);

    std::vector<PrefsWrite> writes_;
};

} // namespace Engine::internal
