/*
 * Loads animator controllers from JSON, checks that their transitions refer to declared states and
 * parameters, and writes them back. A setting given as a path goes through a cache, so animators
 * naming the same file share one constant controller; an inline object gets its own. The stored
 * path tells the two apart when writing.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/core/Content.h"
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <unordered_map>

namespace Engine {

namespace {

// Both ways of loading pass through here, so a controller with unknown names is refused whether it
// is a file or inline.
bool ReadChecked(const Json& j, AnimatorController& out, LoadContext& ctx) {
    if (!FieldCodec<AnimatorController>::Read(j, out, ctx)) return false;
    std::string error;
    if (!out.Check(error)) return ctx.Fail(error);
    return true;
}

} // namespace

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// `error` must be empty on entry, since its being filled is what marks a failure. If one
// transition has several faults, the last one found is reported.
bool AnimatorController::Check(std::string& error) const {
    auto known = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (const AnimatorTransition& t : transitions) {
        if (t.from != "Any" && FindState(t.from) < 0)
            error = "transition from unknown state '" + t.from + "'";
        if (FindState(t.to) < 0) error = "transition to unknown state '" + t.to + "'";
        for (const AnimatorCondition& c : t.conditions)
            if (!known(bools, c.parameter) && !known(triggers, c.parameter))
                error = "condition on undeclared parameter '" + c.parameter + "'";
        if (!error.empty()) return false;
    }
    return true;
}

bool AnimatorController::Load(const std::string& path, std::shared_ptr<const AnimatorController>& out,
                              std::string& error) {
    // Holds its controllers until the program ends, so a file changed after its first load is not
    // read again. Failures are not stored, and a later call tries again.
    static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
    if (auto it = cache.find(path); it != cache.end()) {
        out = it->second;
        return true;
    }
    Json j;
    std::string file;
    if (!Content::Resolve(path, file, error) || !SceneLoader::ReadJsonFile(file, j, error)) return false;
    auto controller = std::make_shared<AnimatorController>();
    LoadContext ctx;
    ctx.file = path;
    if (!ReadChecked(j, *controller, ctx)) {
        error = ctx.error;
        return false;
    }
    controller->path = path;
    cache[path] = controller;
    out = controller;
    return true;
}

bool FieldCodec<std::shared_ptr<const AnimatorController>>::Read(const Json& j,
                                                                 std::shared_ptr<const AnimatorController>& v,
                                                                 LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return true;
    }
    if (j.is_string()) {
        std::string error;
        if (!AnimatorController::Load(j.get<std::string>(), v, error)) return ctx.Fail(error);
        return true;
    }
    auto controller = std::make_shared<AnimatorController>();
    if (!ReadChecked(j, *controller, ctx)) return false;
    v = std::move(controller);
    return true;
}

Json FieldCodec<std::shared_ptr<const AnimatorController>>::Write(
    const std::shared_ptr<const AnimatorController>& v, const SaveContext& save) {
    if (!v) return nullptr;
    // A controller read from a file goes back as its path, an inline one as the full object.
    if (!v->path.empty()) return v->path;
    return FieldCodec<AnimatorController>::Write(*v, save);
}

} // namespace Engine
