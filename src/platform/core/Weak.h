#pragma once

#include <memory>

namespace Engine {

// Shared between an object or component and its weak references; it expires with its owner.
struct Life {};

// A reference that reads as missing once its target has been destroyed.
template <class T> class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* target, const std::shared_ptr<Life>& life) : target_(target), life_(life) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Weak(const Weak<U>& other)
        : target_(other.GetUnchecked()), life_(other.LifeRef()) {}

    [[nodiscard]] T* Get() const { return life_.expired() ? nullptr : target_; }
    [[nodiscard]] T* operator->() const { return Get(); }
    [[nodiscard]] T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Weak& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        target_ = nullptr;
        life_.reset();
    }

    [[nodiscard]] T* GetUnchecked() const { return target_; }
    [[nodiscard]] const std::weak_ptr<Life>& LifeRef() const { return life_; }

private:
    T* target_ = nullptr;
    std::weak_ptr<Life> life_;
};

} // namespace Engine
