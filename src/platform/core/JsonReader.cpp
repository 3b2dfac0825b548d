/*
 * Parses JSON text by recursive descent, in one pass forward, straight into a Json value, and
 * takes such values apart again. A Reader moves one cursor over the text: Document asks for a
 * single value, Value chooses by the first character, and Object and Array call Value again for
 * what they hold. A method that meets text it does not take returns false, and that false goes up
 * unchanged to ReadPlainJson. The cursor is not put back and the output is left half built, so a
 * Reader serves one text, once.
 */
#include "platform/core/JsonReader.h"

#include "platform/core/FloatChars.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Engine {

namespace {

// Bounds the recursion, and so the call stack, both in reading and in releasing. Value adds one
// for each container, so the outermost is at depth 1 and the 257th nested one is refused.
constexpr int kMaxDepth = 256;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The default bounds are the general continuation range; Utf8Length narrows them for a second byte
// where the first one demands it.
bool IsContinuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return c >= low && c <= high;
}

double ReadDouble(const char* first, const char* last, bool& ok) {
    double value = 0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto [end, ec] = std::from_chars(first, last, value);
#else
    auto [end, ec] = FloatFromChars(first, last, value);
#endif
    // The number must take up the whole range and fit a double: 1e999 comes back as out of range
    // and is refused.
    ok = ec == std::errc() && end == last && std::isfinite(value);
    return value;
}

// Borrows the text, which must outlive it. The text need not end in a zero, so p_ is compared with
// end_ before it is read.
class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Space may follow the value but nothing else: for "1 2" the cursor stops at the 2, short of
    // end_, and the text is refused.
    bool Document(Json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return p_ == end_;
    }

private:
    const char* p_;
    const char* end_;
    // Each open Array call owns the tail from its own `first`. In [1,[2,3]] the inner array starts
    // with 1 already here, so its `first` is 1; it takes 2 and 3 off the end and leaves the 1 to
    // the outer array.
    std::vector<Json> pending_;

    void SkipSpace() {
        // The same byte eight times, so the comparison holds in either byte order. The word is
        // read with memcpy because p_ may not be aligned.
        constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;
        while (p_ != end_) {
            // Indentation comes in long runs of spaces.
            if (std::uint64_t word; end_ - p_ >= 8 && (std::memcpy(&word, p_, 8), word == kEightSpaces)) {
                p_ += 8;
                continue;
            }
            if (*p_ != ' ' && *p_ != '\n' && *p_ != '\r' && *p_ != '\t') return;
            ++p_;
        }
    }

    // Looks no further than the word itself: "truex" passes here, and the x is refused by the
    // caller, which wants a comma, a closing bracket or the end.
    bool Literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // Expects leading space to be skipped already. `depth` counts the containers open around this
    // value.
    bool Value(Json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return Object(out, depth + 1);
        case '[':
            return Array(out, depth + 1);
        case '"': {
            // Makes an empty string inside `out` first, so that String fills it in place and
            // nothing is copied afterwards.
            out = Json::value_t::string;
            return String(*out.get_ptr<Json::string_t*>());
        }
        case 't':
            out = true;
            return Literal("true");
        case 'f':
            out = false;
            return Literal("false");
        case 'n':
            out = nullptr;
            return Literal("null");
        // Any other character goes to Number, which refuses what does not start with a minus or a
        // digit, a stray bracket included.
        default:
            return Number(out);
        }
    }

    bool Object(Json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        out = Json::value_t::object;
        // Nothing is added to this object while a member's value is read, so the reference
        // try_emplace returns stays good through the nested Value call.
        Json::object_t& object = *out.get_ptr<Json::object_t*>();
        SkipSpace();
        // The empty object is settled before the loop, which demands a key on every round; that is
        // also why {"a":1,} is refused.
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        // One buffer for all the keys. String clears it before filling it, so it does not matter
        // what the move below left in it.
        std::string key;
        for (;;) {
            if (p_ == end_ || *p_ != '"' || !String(key)) return false;
            SkipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            SkipSpace();
            // A repeated key keeps its place and takes the later value.
            if (!Value(object.try_emplace(std::move(key)).first->second, depth)) return false;
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    bool Array(Json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        out = Json::value_t::array;
        Json::array_t& array = *out.get_ptr<Json::array_t*>();
        SkipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        // The elements gather on a stack shared by every array, so each array is allocated once
        // at its final size instead of growing.
        size_t first = pending_.size();
        for (;;) {
            // Read into a local, not into a slot of pending_: a nested array pushes onto pending_
            // too, and could move its storage while the slot was being written.
            Json element;
            if (!Value(element, depth)) return false;
            pending_.push_back(std::move(element));
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                array.reserve(pending_.size() - first);
                for (size_t i = first; i < pending_.size(); ++i)
                    array.push_back(std::move(pending_[i]));
                // Drops the moved-from elements of this array and keeps those of the arrays around
                // it.
                pending_.resize(first);
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            SkipSpace();
        }
    }

    // Plain characters are copied in runs; escapes other than \u and any malformed UTF-8 are
    // refused, as are control characters, as nlohmann refuses them.
    bool String(std::string& out) {
        ++p_;
        out.clear();
        // The first byte not yet copied. For ab\ncd, ab is appended at the backslash, then the
        // line feed, and the run starts again at c.
        const char* run = p_;
        while (p_ != end_) {
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                out.append(run, p_);
                if (++p_ == end_) return false;
                switch (*p_) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    return false;
                }
                run = ++p_;
                continue;
            }
            if (c < 0x80) {
                ++p_;
                continue;
            }
            // The sequence is stepped over in one go and stays part of the current run.
            int length = Utf8Length();
            if (length == 0) return false;
            p_ += length;
        }
        return false;
    }

    // The length of the well-formed UTF-8 sequence at p_ (no overlong forms, no surrogates,
    // nothing past U+10FFFF), or 0.
    [[nodiscard]] int Utf8Length() const {
        // Past the end it gives 0, which is no continuation byte, so a sequence cut off by the end
        // of the text fails without a length check of its own.
        auto at = [&](int i) { return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0; };
        unsigned char c = at(0);
        // C0 and C1 are left out, as they could only start two-byte forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) return IsContinuation(at(1)) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            // After E0, a second byte under A0 would spell a code below U+0800; after ED, one
            // above 9F would fall among the surrogates.
            unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
            return IsContinuation(at(1), low, high) && IsContinuation(at(2)) ? 3 : 0;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            // After F0, a second byte under 90 would spell a code below U+10000; after F4, one
            // above 8F would pass U+10FFFF.
            unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
            return IsContinuation(at(1), low, high) && IsContinuation(at(2)) && IsContinuation(at(3)) ? 4 : 0;
        }
        return 0;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; a whole number is unsigned unless negative.
    bool Number(Json& out) {
        const char* start = p_;
        bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !IsDigit(*p_)) return false;
        // A leading zero stands alone: 012 is read as 0, and the caller then refuses the 1.
        if (*p_ == '0')
            ++p_;
        else
            while (p_ != end_ && IsDigit(*p_))
                ++p_;
        // Tells how the number is written, not its value: 1.0 and 1e2 become doubles.
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            if (++p_ == end_ || !IsDigit(*p_)) return false;
            while (p_ != end_ && IsDigit(*p_))
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            if (++p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !IsDigit(*p_)) return false;
            while (p_ != end_ && IsDigit(*p_))
                ++p_;
        }
        if (whole) return WholeNumber(start, negative, out);
        bool ok = false;
        out = ReadDouble(start, p_, ok);
        return ok;
    }

    bool WholeNumber(const char* start, bool negative, Json& out) {
        // Beyond 64 bits nlohmann reads a double: left to it.
        if (negative) {
            std::int64_t value = 0;
            auto [end, ec] = std::from_chars(start, p_, value);
            out = value;
            return ec == std::errc() && end == p_;
        }
        // Holds up to 18446744073709551615; one more makes from_chars report out of range, and the
        // text is refused.
        std::uint64_t value = 0;
        auto [end, ec] = std::from_chars(start, p_, value);
        out = value;
        return ec == std::errc() && end == p_;
    }
};

} // namespace

bool ReadPlainJson(std::string_view text, Json& out) {
    return Reader(text).Document(out);
}

} // namespace Engine

namespace Engine {

namespace {
void EmptyContainers(Json& value, int depth) {
    // The root counts as 0 here and as 1 in Reader, so the deepest tree Reader builds is still
    // emptied in full.
    if (depth > kMaxDepth) return;
    if (Json::array_t* array = value.get_ptr<Json::array_t*>()) {
        for (Json& element : *array)
            if (element.is_structured()) EmptyContainers(element, depth + 1);
        // By now each element within the limit is a scalar or an empty container, so clearing has
        // no subtree left to free.
        array->clear();
    } else if (Json::object_t* object = value.get_ptr<Json::object_t*>()) {
        for (auto& member : *object)
            if (member.second.is_structured()) EmptyContainers(member.second, depth + 1);
        object->clear();
    }
}
} // namespace

void ReleaseJson(Json& value) {
    EmptyContainers(value, 0);
    value = nullptr;
}

} // namespace Engine
