#include "track/ContentValidator.h"

#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

#include <utility>

namespace {

struct Entry {
    std::type_index type;
    void (*check)(const Engine::Object&, ContentReport&);
};

std::vector<Entry>& Checks() {
    static std::vector<Entry> checks;
    return checks;
}

void Walk(const Engine::Object& object, ContentReport& report) {
    for (const Entry& entry : Checks())
        entry.check(object, report);
    for (const Engine::Transform* child : object.transform().children())
        if (!child->object().destroyPending()) Walk(child->object(), report);
}

} // namespace

void ContentReport::Breach(const Engine::Object& object, std::string what) {
    breaches_.push_back(ContentBreach{object.Path(), std::move(what)});
}

std::string ContentReport::Summary() const {
    std::string text;
    for (const ContentBreach& b : breaches_) {
        if (!text.empty()) text += "; ";
        text += "object '" + b.objectPath + "': " + b.what;
    }
    return text;
}

void ContentValidator::AddCheck(std::type_index type, Check check) {
    // Registration runs once per session, and tests start many sessions in one process.
    for (const Entry& entry : Checks())
        if (entry.type == type) return;
    Checks().push_back(Entry{type, check});
}

void ContentValidator::ValidateWorld(const Engine::World& world, ContentReport& report) {
    for (const Engine::Object* root : world.Roots())
        if (!root->destroyPending()) Walk(*root, report);
}

bool ContentValidator::InspectTemplate(const Engine::Prefab& prefab,
                                       const std::function<void(const Engine::Object& root)>& inspect,
                                       std::string& error) {
    if (!prefab.valid()) {
        error = "no template set";
        return false;
    }
    // The scratch world is current while it lives, so whatever the template's code draws or
    // creates on waking stays in it; the world it interrupts is current again afterwards.
    Engine::World scratch;
    Engine::Object* root = Engine::SceneLoader::Instantiate(scratch, prefab, nullptr, error);
    if (!root) return false;
    if (!scratch.failure().empty()) {
        error = scratch.failure();
        return false;
    }
    inspect(*root);
    return true;
}
