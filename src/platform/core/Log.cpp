/*
 * Writes messages to stderr, to the current world's trace, or to both: Log goes through Warn for
 * stderr and then adds its own trace entry.
 */
#include "platform/core/Log.h"

#include "platform/core/Printable.h"
#include "platform/core/World.h"

#include <cstdio>
#include <string>

namespace Engine {

void Log(std::string_view text) {
    Warn(text);
    if (World* world = World::TryCurrent(); world && world->trace().Enabled())
        world->trace().Begin("log").Str("text", text);
}

void Warn(std::string_view text) {
    std::string line = "rimeway: " + Printable(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Note(std::string_view text) {
    // With no current world, or with its trace off, the note is dropped.
    if (World* world = World::TryCurrent(); world && world->trace().Enabled())
        world->trace().Begin("note").Str("text", text);
}

} // namespace Engine
