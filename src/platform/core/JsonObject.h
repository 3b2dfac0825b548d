#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

// The members of a JSON object, kept in one vector sorted by key: the same order as a std::map of
// them, so values walk, write and compare as they did, with one allocation an object instead of
// one a member. Content objects are small and read once, which is what this is for.
namespace internal {
// The members' allocator: the one the values are given, for a (key, value) pair.
template <class Allocator, class Member> struct MembersAllocator {
    using type = typename std::allocator_traits<Allocator>::template rebind_alloc<Member>;
};
template <class Member> struct MembersAllocator<void, Member> { using type = std::allocator<Member>; };
} // namespace internal

template <class Key, class T, class IgnoredLess = std::less<>, class Allocator = void>
struct JsonObject : std::vector<std::pair<Key, T>,
                                typename internal::MembersAllocator<Allocator, std::pair<Key, T>>::type> {
    static_assert(std::is_same_v<Key, std::string>, "keys are strings");
    using key_type = Key;
    using mapped_type = T;
    using key_compare = std::less<>;
    using Container = std::vector<std::pair<Key, T>,
                                  typename internal::MembersAllocator<Allocator, std::pair<Key, T>>::type>;
    using value_type = typename Container::value_type;
    using size_type = typename Container::size_type;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;

    JsonObject() = default;
    template <class It> JsonObject(It first, It last) { insert(first, last); }
    JsonObject(std::initializer_list<value_type> init) { insert(init.begin(), init.end()); }

    template <class K> iterator find(const K& key) {
        auto it = LowerBound(key);
        return it != this->end() && it->first == std::string_view(key) ? it : this->end();
    }
    template <class K> const_iterator find(const K& key) const {
        return const_cast<JsonObject*>(this)->find(key);
    }
    template <class K> size_type count(const K& key) const { return find(key) == this->end() ? 0 : 1; }

    template <class K, class... Args> std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
        auto it = LowerBound(key);
        if (it != this->end() && it->first == std::string_view(key)) return {it, false};
        it = Container::emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                std::forward_as_tuple(std::forward<Args>(args)...));
        return {it, true};
    }
    template <class K, class V> std::pair<iterator, bool> emplace(K&& key, V&& value) {
        return try_emplace(std::forward<K>(key), std::forward<V>(value));
    }
    std::pair<iterator, bool> insert(const value_type& value) {
        return try_emplace(value.first, value.second);
    }
    template <class It> void insert(It first, It last) {
        for (; first != last; ++first)
            try_emplace(first->first, first->second);
    }
    // Members known to come in order, as the cooked form writes them: whether `key` sorts after
    // every member held, and then the member itself, made from `args`, at the end.
    [[nodiscard]] bool SortsLast(const Key& key) const { return this->empty() || this->back().first < key; }
    template <class... Args> T& AppendInOrder(Key&& key, Args&&... args) {
        return Container::emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                                       std::forward_as_tuple(std::forward<Args>(args)...))
            .second;
    }

    template <class K> T& operator[](K&& key) { return try_emplace(std::forward<K>(key)).first->second; }
    template <class K> T& at(const K& key) {
        auto it = find(key);
        if (it == this->end()) throw std::out_of_range("no such key");
        return it->second;
    }
    template <class K> const T& at(const K& key) const { return const_cast<JsonObject*>(this)->at(key); }

    using Container::erase;
    template <class K>
    requires(!std::is_convertible_v<K, const_iterator>) size_type erase(const K& key) {
        auto it = find(key);
        if (it == this->end()) return 0;
        Container::erase(it);
        return 1;
    }

private:
    template <class K> iterator LowerBound(const K& key) {
        std::string_view k(key);
        return std::lower_bound(
            this->begin(), this->end(), k,
            [](const value_type& member, std::string_view want) { return member.first < want; });
    }
};

} // namespace Engine
