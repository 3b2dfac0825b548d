/*
 * Stores a JSON value as tagged binary behind a header that stamps its source file, and reads it
 * back only while that stamp still matches. Write encodes through PutValue. Open tests the header,
 * stamp, length and checksum, then lets Checker walk every value once, because CookedValue reads
 * afterwards without checks. Read goes one step further and has Build turn the values into a Json
 * tree. PutValue, Checker and CookedValue share one layout, so a change to it must reach all three
 * and raise kVersion.
 */
#include "platform/core/CookedJson.h"

#include "platform/core/Content.h"
#include "platform/core/Files.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace Engine {

namespace {

constexpr char kMagic[4] = {'R', 'W', 'C', 'J'};
// 2: arrays and objects carry their length in bytes, so a reader can pass one over.
constexpr std::uint32_t kVersion = 2;
// Magic, version, source size, source time, length of the values, checksum: 40 bytes, after which
// the root value starts.
constexpr size_t kHeaderBytes = 4 + 4 + 8 + 8 + 8 + 8;
// Limits the recursion of both PutValue and Checker, so a form that was written does not fail the
// reader's depth test. The root is at depth 0.
constexpr int kMaxDepth = 256;
// As for the text: a form bigger than this is not one the build made.
constexpr size_t kMaxCookedBytes = 64 * 1024 * 1024;

using Tag = CookedValue::Tag;

// Stands for the source's content without reading it. Touching the file makes the form stale even
// when its bytes are the same.
struct SourceStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since the epoch
};

bool StampOf(const std::string& path, SourceStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

// A quick 64-bit checksum, eight bytes a step.
std::uint64_t Checksum(const unsigned char* data, size_t size) {
    // The size goes into the seed, so inputs of different lengths start from different states.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // memcpy is used because the data need not be aligned for a 64-bit load.
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

// Writes the low byte first whatever the machine's own order: 2 in four bytes is 02 00 00 00.
void PutFixed(std::string& out, std::uint64_t v, int bytes = 8) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes AC 02: its
// low seven bits, 2C, with the mark added, then 300 >> 7 = 2. Values below 128 take one byte.
void PutLength(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

void PutString(std::string& out, const std::string& s) {
    PutLength(out, s.size());
    out += s;
}

// Appends one value, tag first. After false, the output may hold a partial value and must be
// dropped, as Write does.
bool PutValue(std::string& out, const Json& v, int depth) {
    if (depth > kMaxDepth) return false;
    switch (v.type()) {
    case Json::value_t::null:
        out += static_cast<char>(Tag::kNull);
        return true;
    case Json::value_t::boolean:
        out += static_cast<char>(v.get<bool>() ? Tag::kTrue : Tag::kFalse);
        return true;
    case Json::value_t::number_unsigned:
        out += static_cast<char>(Tag::kUnsigned);
        PutFixed(out, v.get<std::uint64_t>());
        return true;
    case Json::value_t::number_integer:
        out += static_cast<char>(Tag::kInteger);
        PutFixed(out, static_cast<std::uint64_t>(v.get<std::int64_t>()));
        return true;
    case Json::value_t::number_float: {
        out += static_cast<char>(Tag::kFloat);
        double d = v.get<double>();
        std::uint64_t bits;
        // Copying the bits keeps the double exact, with no trip through decimal text.
        std::memcpy(&bits, &d, 8);
        PutFixed(out, bits);
        return true;
    }
    case Json::value_t::string:
        out += static_cast<char>(Tag::kString);
        PutString(out, v.get_ref<const std::string&>());
        return true;
    case Json::value_t::array:
    case Json::value_t::object: {
        // The contents are built apart because their length in bytes goes before them. For [true,
        // null] the output is the array tag, count 2, length 2, then two tag bytes.
        std::string body;
        if (v.is_array()) {
            for (const Json& e : v)
                if (!PutValue(body, e, depth + 1)) return false;
        } else {
            // The object must iterate in strictly rising byte order of its keys, or Checker will
            // reject the form.
            for (auto it = v.begin(); it != v.end(); ++it) {
                PutString(body, it.key());
                if (!PutValue(body, it.value(), depth + 1)) return false;
            }
        }
        out += static_cast<char>(v.is_array() ? Tag::kArray : Tag::kObject);
        PutLength(out, v.size());
        PutLength(out, body.size());
        out += body;
        return true;
    }
    default:
        return false; // binary values and the parser's discarded mark never come from a file
    }
}

// Keys nearly always differ in their first byte: that settles most without a call.
bool SortsBefore(std::string_view a, std::string_view b) {
    // Compared as unsigned, the way string_view compares, so bytes from 0x80 up sort after ASCII
    // on both paths.
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
}

// Every read is checked against the end; any misstep marks the whole form damaged. Once a form
// has passed, its values are read as CookedValues with no checks.
class Checker {
public:
    // Only borrows the range; the bytes must outlive the checker.
    Checker(const unsigned char* p, const unsigned char* end) : p_(p), end_(end) {}

    [[nodiscard]] bool AtEnd() const { return p_ == end_; }
    [[nodiscard]] size_t Left() const { return static_cast<size_t>(end_ - p_); }

    bool Fixed(std::uint64_t& v, int bytes = 8) {
        // Compares sizes before moving, so the pointer never passes the end. The same holds for
        // String, where a huge damaged length is refused before it is added.
        if (Left() < static_cast<size_t>(bytes)) return false;
        // Clearing first matters for a four-byte read, which fills only half of the result.
        v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p_, static_cast<size_t>(bytes));
        } else {
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
        }
        p_ += bytes;
        return true;
    }

    bool Length(std::uint64_t& v) {
        v = 0;
        // Shifts 0 to 63 allow ten bytes, enough for 64 bits; a tenth byte that still announces
        // another fails.
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_) return false;
            unsigned char byte = *p_++;
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }

    bool String(std::string_view& s) {
        std::uint64_t n;
        if (!Length(n) || n > Left()) return false;
        s = std::string_view(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return true;
    }

    // Steps over one value without decoding it. On true the position is just past the value; on
    // false it means nothing and the form must be given up.
    bool Value(int depth) {
        if (depth > kMaxDepth || p_ == end_) return false;
        std::uint64_t n;
        switch (*p_++) {
        case Tag::kNull:
        case Tag::kFalse:
        case Tag::kTrue:
            return true;
        case Tag::kUnsigned:
        case Tag::kInteger:
        case Tag::kFloat:
            if (Left() < 8) return false;
            p_ += 8;
            return true;
        case Tag::kString: {
            std::string_view s;
            return String(s);
        }
        case Tag::kArray:
        case Tag::kObject: {
            // The tag lies just behind the position, so it must be looked at before Length moves
            // on.
            bool object = p_[-1] == Tag::kObject;
            std::uint64_t bytes;
            if (!Length(n) || !Length(bytes) || bytes > Left()) return false;
            // Nested reads are checked only against the end of the whole form, so the loop
            // compares the position with this container's end after each step.
            const unsigned char* end = p_ + bytes;
            // A value takes at least a byte, a member two: a count beyond them is damage.
            if (n > (object ? bytes / 2 : bytes)) return false;
            std::string_view key, last;
            for (std::uint64_t i = 0; i < n; ++i) {
                // Keys are written in the object's own order; a repeated or misplaced key
                // cannot have been written.
                if (object && (!String(key) || (i > 0 && !SortsBefore(last, key)))) return false;
                last = key;
                if (p_ > end) return false;
                // Numbers, most of what a level holds, without a call each.
                if (p_ < end && *p_ >= Tag::kUnsigned && *p_ <= Tag::kFloat && end - p_ >= 9) {
                    // One tag byte and eight of payload. The range test above needs the three
                    // number tags to stand next to each other with no other tag between.
                    p_ += 9;
                    continue;
                }
                if (!Value(depth + 1) || p_ > end) return false;
            }
            // The entries must fill the stated length exactly, because a reader may use that
            // length to skip the container.
            return p_ == end;
        }
        default:
            return false;
        }
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// Where a value goes once read: in place, as the next element of an array or the member of an
// object whose key was just read, or over the whole value.
struct PutElement {
    Json::array_t& array;
    template <class... Args> Json& operator()(Args&&... args) const {
        return array.emplace_back(std::forward<Args>(args)...);
    }
};
struct PutMember {
    Json::object_t& object;
    std::string_view key;
    template <class... Args> Json& operator()(Args&&... args) const {
        // Members come in the stored order, which Checker found strictly rising, so appending
        // keeps the object sorted and free of repeats.
        return object.AppendInOrder(std::string(key), std::forward<Args>(args)...);
    }
};
struct PutWhole {
    Json& value;
    template <class... Args> Json& operator()(Args&&... args) const {
        return value = Json(std::forward<Args>(args)...);
    }
};

// A checked value into nlohmann's values, each made straight in its place.
template <class Put> void Build(CookedValue v, const Put& put) {
    switch (v.tag()) {
    case Tag::kNull:
        put(nullptr);
        return;
    case Tag::kFalse:
        put(false);
        return;
    case Tag::kTrue:
        put(true);
        return;
    case Tag::kUnsigned:
        put(v.Bits());
        return;
    case Tag::kInteger:
        put(static_cast<std::int64_t>(v.Bits()));
        return;
    case Tag::kFloat:
        put(v.AsDouble());
        return;
    case Tag::kString: {
        std::string_view s = v.AsString();
        // Makes an empty string in its final place and fills it there, so no temporary string is
        // built.
        put(Json::value_t::string).template get_ptr<Json::string_t*>()->assign(s.data(), s.size());
        return;
    }
    case Tag::kArray: {
        // The reference points into the value just placed. It stays valid because the children
        // grow only this array, and the parent gets no new entry until this call returns.
        Json::array_t& array = *put(Json::value_t::array).template get_ptr<Json::array_t*>();
        array.reserve(v.Count());
        v.ForEachElement([&](CookedValue e) {
            Build(e, PutElement{array});
            return true;
        });
        return;
    }
    case Tag::kObject: {
        Json::object_t& object = *put(Json::value_t::object).template get_ptr<Json::object_t*>();
        object.reserve(v.Count());
        v.ForEachMember([&](std::string_view key, CookedValue m) {
            Build(m, PutMember{object, key});
            return true;
        });
        return;
    }
    }
}

// Settled once, at first use. A variable that is set but empty still wins over the compiled-in
// folder, and PathFor then finds no cooked form.
const std::string& CookedDirectory() {
    static const std::string directory = [] {
        if (const char* env = std::getenv("RIMEWAY_COOKED_DIR")) return std::string(env);
#ifdef RIMEWAY_COOKED_DIR
        return std::string(RIMEWAY_COOKED_DIR);
#else
        return std::string();
#endif
    }();
    return directory;
}

} // namespace

bool CookedJson::Write(const std::string& source, const Json& value, const std::string& cooked,
                       std::string& error) {
    // The stamp is taken now, not when the value was parsed, so the value must match the file as
    // it stands at this call.
    SourceStamp stamp;
    if (!StampOf(source, stamp)) {
        error = source + ": cannot read the file";
        return false;
    }
    std::string values;
    if (!PutValue(values, value, 0)) {
        error = source + ": nests deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    // Open reads these fields back in the same order and widths.
    std::string out(kMagic, sizeof kMagic);
    PutFixed(out, kVersion, 4);
    PutFixed(out, stamp.size);
    PutFixed(out, static_cast<std::uint64_t>(stamp.modified));
    PutFixed(out, values.size());
    PutFixed(out, Checksum(reinterpret_cast<const unsigned char*>(values.data()), values.size()));
    out += values;
    return WriteFileChecked(cooked, out.data(), out.size(), error);
}

// Missing and Stale leave the error text alone, as they only mean that the source must be used.
// The document is filled only on Read.
CookedJson::Outcome CookedJson::Open(const std::string& source, const std::string& cooked,
                                     CookedDocument& out, std::string& error) {
    SourceStamp now;
    struct stat info {};
    if (::stat(cooked.c_str(), &info) != 0) return Outcome::Missing;
    if (!StampOf(source, now)) return Outcome::Stale;
    std::string bytes;
    if (!ReadWholeFile(cooked, kMaxCookedBytes, bytes, error, "the cooked form")) return Outcome::Damaged;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The size is tested first, so the comparison and the header reads below stay within the
    // bytes.
    if (bytes.size() < kHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error = cooked + ": damaged cooked form (no header)";
        return Outcome::Damaged;
    }
    // Spans the 36 bytes after the magic, exactly what the five reads take, so their results need
    // no test.
    Checker header(data + sizeof kMagic, data + kHeaderBytes);
    std::uint64_t version = 0, size = 0, modified = 0, length = 0, checksum = 0;
    header.Fixed(version, 4);
    header.Fixed(size);
    header.Fixed(modified);
    header.Fixed(length);
    header.Fixed(checksum);
    // A form of another version is as good as missing: the next build remakes it.
    if (version != kVersion || size != now.size || static_cast<std::int64_t>(modified) != now.modified)
        return Outcome::Stale;
    const unsigned char* values = data + kHeaderBytes;
    // The length must equal the bytes present before Checksum runs over that many; swapping the
    // two tests could read past the end.
    if (length != bytes.size() - kHeaderBytes || Checksum(values, length) != checksum) {
        error = cooked + ": damaged cooked form (cut short or changed)";
        return Outcome::Damaged;
    }
    Checker checker(values, values + length);
    // AtEnd refuses bytes left over after the root value.
    if (!checker.Value(0) || !checker.AtEnd()) {
        error = cooked + ": damaged cooked form (values do not read)";
        return Outcome::Damaged;
    }
    // The pointers taken above may not survive this move; Root() works out its address anew from
    // the document's own string.
    out.bytes_ = std::move(bytes);
    return Outcome::Read;
}

CookedJson::Outcome CookedJson::Read(const std::string& source, const std::string& cooked, Json& out,
                                     std::string& error) {
    // The document ends with this call, so the values are copied out into the Json before it goes.
    CookedDocument document;
    Outcome outcome = Open(source, cooked, document, error);
    if (outcome == Outcome::Read) out = ToJson(document.Root());
    return outcome;
}

Json CookedJson::ToJson(CookedValue value) {
    Json out;
    Build(value, PutWhole{out});
    return out;
}

// The result points into this document's bytes, so it must not be used once the document is
// destroyed, moved or refilled.
CookedValue CookedDocument::Root() const {
    return CookedValue(reinterpret_cast<const unsigned char*>(bytes_.data()) + kHeaderBytes);
}

// An empty result means there is no cooked form to look for.
std::string CookedJson::PathFor(const std::string& source) {
    const std::string& directory = CookedDirectory();
    if (directory.empty()) return {};
    // Only the build's own content was cooked.
    const std::string& content = Content::Directory();
    // Compares text, so another spelling of the same folder also turns cooked forms off.
    if (content != RIMEWAY_CONTENT_DIR) return {};
    // The source must lie below the folder: with content at "/c", "/cx/a" shares the prefix but
    // fails the slash test.
    if (source.size() <= content.size() + 1 || source.compare(0, content.size(), content) != 0 ||
        source[content.size()] != '/')
        return {};
    return directory + "/" + FileName(source.substr(content.size() + 1));
}

} // namespace Engine
