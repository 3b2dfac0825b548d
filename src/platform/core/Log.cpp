#include "platform/core/Log.h"

#include "platform/core/World.h"

#include <cstdio>

namespace Engine {

void Log(std::string_view text) {
    std::fprintf(stderr, "rimeway: %.*s\n", static_cast<int>(text.size()), text.data());
    if (World* world = World::TryCurrent(); world && world->trace().Enabled())
        world->trace().Begin("log").Str("text", text);
}

void Note(std::string_view text) {
    if (World* world = World::TryCurrent(); world && world->trace().Enabled())
        world->trace().Begin("note").Str("text", text);
}

} // namespace Engine
