#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace Engine {

// One value of a cooked form, read where it lies in the form's bytes, which were checked whole
// when the form was opened (CookedJson::Open): nothing here checks bounds again. Numbers are 8
// bytes after the tag; a string is its length and bytes; an array or object its count and its
// length in bytes, so a whole subtree is passed over in one step.
class CookedValue {
public:
    enum Tag : unsigned char { kNull, kFalse, kTrue, kUnsigned, kInteger, kFloat, kString, kArray, kObject };

    explicit CookedValue(const unsigned char* at) : p_(at) {}

    [[nodiscard]] Tag tag() const { return static_cast<Tag>(*p_); }
    [[nodiscard]] bool IsObject() const { return tag() == kObject; }
    [[nodiscard]] bool IsArray() const { return tag() == kArray; }
    [[nodiscard]] bool IsString() const { return tag() == kString; }
    [[nodiscard]] bool IsNumber() const { return tag() == kUnsigned || tag() == kInteger || tag() == kFloat; }
    [[nodiscard]] const unsigned char* data() const { return p_; }

    [[nodiscard]] std::uint64_t Bits() const {
        std::uint64_t v;
        std::memcpy(&v, p_ + 1, 8);
        return v;
    }
    // A number as nlohmann's get<double>() gives it.
    [[nodiscard]] double AsDouble() const {
        std::uint64_t bits = Bits();
        if (tag() == kUnsigned) return static_cast<double>(bits);
        if (tag() == kInteger) return static_cast<double>(static_cast<std::int64_t>(bits));
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    [[nodiscard]] std::string_view AsString() const {
        const unsigned char* q = p_ + 1;
        std::uint64_t n = Length(q);
        return {reinterpret_cast<const char*>(q), static_cast<size_t>(n)};
    }
    // Elements of an array, members of an object.
    [[nodiscard]] std::uint64_t Count() const {
        const unsigned char* q = p_ + 1;
        return Length(q);
    }

    // The value after this one.
    [[nodiscard]] const unsigned char* End() const {
        const unsigned char* q = p_ + 1;
        switch (tag()) {
        case kUnsigned:
        case kInteger:
        case kFloat:
            return q + 8;
        case kString:
        case kArray:
        case kObject: {
            // A string's length is its bytes; a container's count comes before them.
            std::uint64_t n = Length(q);
            if (tag() != kString) n = Length(q);
            return q + n;
        }
        default:
            return q;
        }
    }

    // Calls f(element) for each element of an array until f returns false; false if it did.
    template <class F> bool ForEachElement(F&& f) const {
        const unsigned char* q = p_ + 1;
        std::uint64_t n = Length(q);
        Length(q);
        for (std::uint64_t i = 0; i < n; ++i) {
            CookedValue e(q);
            if (!f(e)) return false;
            q = e.End();
        }
        return true;
    }
    // Calls f(key, value) for each member of an object, in key order, until f returns false.
    template <class F> bool ForEachMember(F&& f) const {
        const unsigned char* q = p_ + 1;
        std::uint64_t n = Length(q);
        Length(q);
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint64_t keyLength = Length(q);
            std::string_view key(reinterpret_cast<const char*>(q), static_cast<size_t>(keyLength));
            CookedValue value(q + keyLength);
            if (!f(key, value)) return false;
            q = value.End();
        }
        return true;
    }
    // The member `key` of an object; none when this is not an object or has no such member.
    [[nodiscard]] std::optional<CookedValue> Member(std::string_view key) const {
        std::optional<CookedValue> found;
        if (!IsObject()) return found;
        ForEachMember([&](std::string_view k, CookedValue v) {
            if (k < key) return true;
            if (k == key) found = v;
            return false;
        });
        return found;
    }

    static std::uint64_t Length(const unsigned char*& q) {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            unsigned char byte = *q++;
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return v;
        }
    }

private:
    const unsigned char* p_;
};

} // namespace Engine
