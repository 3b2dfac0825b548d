/*
 * Queues preference writes and works out what a key would hold once they ran. Push shrinks the
 * queue as it grows: it drops writes the new one overrides and folds an addition into an earlier
 * write where one write can stand for both. Apply and ApplyAll replay what is left, oldest first,
 * through the same Applied step, one over a single key and the other over a whole map. Replaying
 * changes only the value or map passed in, so the queue stays until Clear.
 */
#include "platform/storage/internal/PendingWrites.h"

#include "platform/core/Saturating.h"

#include <algorithm>

namespace Engine::internal {

namespace {

// A change applied to what a key holds: a key that holds no int counts from 0, as in the file.
PrefsValue Added(const std::optional<PrefsValue>& stored, int change) {
    int from = stored && stored->type == PrefsType::Int ? stored->number : 0;
    return {PrefsType::Int, SaturatingAdd(from, change), {}};
}

std::optional<PrefsValue> Applied(const PrefsWrite& write, std::optional<PrefsValue> value) {
    switch (write.kind) {
    case PrefsWriteKind::SetInt:
        return PrefsValue{PrefsType::Int, write.number, {}};
    case PrefsWriteKind::SetString:
        return PrefsValue{PrefsType::String, 0, write.text};
    case PrefsWriteKind::AddInt:
        return Added(value, write.number);
    case PrefsWriteKind::Delete:
    case PrefsWriteKind::DeleteAll:
        return std::nullopt;
    }
    return value;
}

bool SameSign(int a, int b) {
    return (a >= 0) == (b >= 0);
}

} // namespace

// Searches from the newest write back and skips additions, since their result depends on what came
// before. The pointer goes into writes_, so use it before the vector changes.
PrefsWrite* PendingWrites::LastDeciding(std::string_view key) {
    for (auto it = writes_.rbegin(); it != writes_.rend(); ++it) {
        if (it->kind == PrefsWriteKind::DeleteAll) return &*it;
        if (it->key != key) continue;
        if (it->kind != PrefsWriteKind::AddInt) return &*it;
    }
    return nullptr;
}

void PendingWrites::Push(PrefsWrite write) {
    switch (write.kind) {
    case PrefsWriteKind::DeleteAll:
        writes_.clear();
        break;
    case PrefsWriteKind::SetInt:
    case PrefsWriteKind::SetString:
    case PrefsWriteKind::Delete:
        std::erase_if(writes_, [&](const PrefsWrite& w) {
            // A waiting reset stays, because it still has to remove the other keys.
            return w.kind != PrefsWriteKind::DeleteAll && w.key == write.key;
        });
        break;
    case PrefsWriteKind::AddInt: {
        // After a set, a delete or a reset the outcome is known, and one set says it.
        if (PrefsWrite* deciding = LastDeciding(write.key)) {
            if (deciding->kind == PrefsWriteKind::DeleteAll) {
                write.kind = PrefsWriteKind::SetInt; // from nothing, the change is the value
                break;
            }
            // A deciding write ignores the stored value, so nullopt can stand in for it: a waiting
            // set of 10 plus 5 becomes a set of 15, and a delete or a string plus 5 becomes a set
            // of 5.
            deciding->number = Added(Applied(*deciding, std::nullopt), write.number).number;
            deciding->kind = PrefsWriteKind::SetInt;
            deciding->text.clear();
            return;
        }
        // Saturating changes of one sign add up to the same as one change of their sum.
        auto earlier = std::find_if(writes_.rbegin(), writes_.rend(), [&](const PrefsWrite& w) {
            return w.kind == PrefsWriteKind::AddInt && w.key == write.key;
        });
        // Opposite signs stay apart because clamping can happen between them: from 2147483647, +5
        // then -5 gives 2147483642, while their sum of 0 would leave 2147483647.
        if (earlier != writes_.rend() && SameSign(earlier->number, write.number)) {
            earlier->number = SaturatingAdd(earlier->number, write.number);
            return;
        }
        break;
    }
    }
    writes_.push_back(std::move(write));
}

bool PendingWrites::Touches(std::string_view key) const {
    return std::any_of(writes_.begin(), writes_.end(), [&](const PrefsWrite& w) {
        return w.kind == PrefsWriteKind::DeleteAll || w.key == key;
    });
}

std::optional<PrefsValue> PendingWrites::Apply(std::string_view key, std::optional<PrefsValue> stored) const {
    for (const PrefsWrite& w : writes_)
        if (w.kind == PrefsWriteKind::DeleteAll || w.key == key) stored = Applied(w, std::move(stored));
    return stored;
}

void PendingWrites::ApplyAll(std::map<std::string, PrefsValue, std::less<>>& entries) const {
    for (const PrefsWrite& w : writes_) {
        if (w.kind == PrefsWriteKind::DeleteAll) {
            entries.clear();
            continue;
        }
        auto it = entries.find(w.key);
        std::optional<PrefsValue> value =
            Applied(w, it == entries.end() ? std::nullopt : std::optional<PrefsValue>(it->second));
        // No value means the write was a delete, which does nothing when the key is absent.
        if (value)
            entries[w.key] = std::move(*value);
        else if (it != entries.end())
            entries.erase(it);
    }
}

} // namespace Engine::internal
