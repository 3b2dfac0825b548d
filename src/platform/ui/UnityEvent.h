#pragma once

#include <algorithm>
#include <vector>

namespace Engine {

// Listeners of a button click or a slider change: a member function bound to an object, added and
// removed at run time, equal when both are. Invoking walks a copy, so a listener that removes
// itself or others changes only later invocations.
template <class... Args> class Listeners {
public:
    template <class T> void AddListener(T* object, void (T::*method)(Args...)) {
        list_.push_back(Entry{object, Thunk<T>, Pack(method)});
    }
    template <class T> void RemoveListener(T* object, void (T::*method)(Args...)) {
        Entry probe{object, Thunk<T>, Pack(method)};
        auto it = std::find(list_.rbegin(), list_.rend(), probe);
        if (it != list_.rend()) list_.erase(std::prev(it.base()));
    }
    void RemoveAllListeners() { list_.clear(); }
    [[nodiscard]] size_t listenerCount() const { return list_.size(); }

    void Invoke(Args... args) {
        if (list_.empty()) return;
        snapshot_ = list_;
        for (const Entry& e : snapshot_)
            e.call(e.object, e.method, args...);
    }

private:
    // Member-function pointers of any class fit in two words; copied bytewise to stay type-free.
    struct Method {
        alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
        bool operator==(const Method& o) const { return std::equal(bytes, bytes + sizeof bytes, o.bytes); }
    };
    struct Entry {
        void* object;
        void (*call)(void*, const Method&, Args...);
        Method method;
        bool operator==(const Entry& o) const {
            return object == o.object && call == o.call && method == o.method;
        }
    };
    template <class T> static Method Pack(void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(Method::bytes));
        Method m;
        std::copy_n(reinterpret_cast<const unsigned char*>(&method), sizeof(method), m.bytes);
        return m;
    }
    template <class T> static void Thunk(void* object, const Method& m, Args... args) {
        void (T::*method)(Args...);
        std::copy_n(m.bytes, sizeof(method), reinterpret_cast<unsigned char*>(&method));
        (static_cast<T*>(object)->*method)(args...);
    }

    std::vector<Entry> list_;
    std::vector<Entry> snapshot_;
};

} // namespace Engine
