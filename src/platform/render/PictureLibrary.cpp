/*
 * Keeps painters by name and runs each one lazily: Register only stores it, and Find paints and
 * keeps the bitmap. Lookups are linear scans.
 */
#include "platform/render/PictureLibrary.h"

#include <memory>
#include <optional>

namespace Engine {

namespace {

struct Entry {
    std::string name;
    PictureLibrary::Painter painter;
    std::optional<Bitmap> picture; // painted on first use
};

// Entries are held by pointer so that bitmaps handed out by Find stay in place when the vector
// grows.
std::vector<std::unique_ptr<Entry>>& Entries() {
    static std::vector<std::unique_ptr<Entry>> entries;
    return entries;
}

Entry* Lookup(std::string_view name) {
    for (auto& entry : Entries())
        if (entry->name == name) return entry.get();
    return nullptr;
}

} // namespace

void PictureLibrary::Register(std::string name, Painter painter) {
    if (Entry* existing = Lookup(name)) {
        existing->painter = std::move(painter);
        // This destroys the old bitmap, so a pointer from an earlier Find must be fetched again.
        existing->picture.reset();
        return;
    }
    Entries().push_back(std::make_unique<Entry>(Entry{std::move(name), std::move(painter), std::nullopt}));
}

bool PictureLibrary::Has(std::string_view name) {
    return Lookup(name) != nullptr;
}

const Bitmap* PictureLibrary::Find(std::string_view name) {
    Entry* entry = Lookup(name);
    if (!entry) return nullptr;
    if (!entry->picture) {
        // Painting into a local means a painter that throws leaves the entry unpainted.
        Bitmap picture;
        entry->painter(picture);
        entry->picture = std::move(picture);
    }
    return &*entry->picture;
}

std::vector<std::string> PictureLibrary::Names() {
    std::vector<std::string> names;
    for (const auto& entry : Entries())
        names.push_back(entry->name);
    return names;
}

} // namespace Engine
