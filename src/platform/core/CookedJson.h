#pragma once

#include "platform/core/CookedValue.h"
#include "platform/core/FieldCodec.h"

#include <string>

namespace Engine {

// A content JSON file's values in a compact binary form made at build time, read in place of the
// text when it was made from the file as the file is now: the same size and modification time.
// The JSON stays the source of truth: a missing, stale or damaged form is passed over and the
// text is read. A form holds a checksum of its values, so damage is found, never read as values.
//
// Layout (little-endian): "RWCJ", format version, the source's size and modification time in
// nanoseconds, the values' length and checksum, then the values: a tag byte each, numbers in 8
// bytes, lengths and counts as LEB128, an array's or object's length in bytes after its count,
// object keys in the ascending order they are kept in.
class CookedDocument;

class CookedJson {
public:
    enum class Outcome { Read, Missing, Stale, Damaged };

    // The form of `value`, read from the JSON file at `source` as it is now, into `cooked`.
    static bool Write(const std::string& source, const Json& value, const std::string& cooked,
                      std::string& error);
    // Read: `out` holds the values. Otherwise `out` is unchanged; Damaged sets `error` to one line.
    static Outcome Read(const std::string& source, const std::string& cooked, Json& out, std::string& error);
    // As Read, but the values are left in the form, checked whole, to be read where they lie.
    static Outcome Open(const std::string& source, const std::string& cooked, CookedDocument& out,
                        std::string& error);
    // One checked value as nlohmann's values.
    [[nodiscard]] static Json ToJson(CookedValue value);

    // Where the build keeps the form of a file of the build's own content folder; empty for any
    // other file, or when no folder of forms is set. $RIMEWAY_COOKED_DIR overrides the build's
    // folder; set empty, it turns the forms off.
    [[nodiscard]] static std::string PathFor(const std::string& source);
    // The form's file name for a path relative to the content folder.
    [[nodiscard]] static std::string FileName(const std::string& relative) { return relative + ".cooked"; }
};

// The bytes of a form that CookedJson::Open checked.
class CookedDocument {
public:
    [[nodiscard]] bool empty() const { return bytes_.empty(); }
    [[nodiscard]] CookedValue Root() const;

private:
    friend class CookedJson;
    std::string bytes_;
};

} // namespace Engine
