// The input-script parser on any text: it accepts a script or names the line that is wrong.
#include "Scratch.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::ScriptedInput script;
    std::string error;
    bool ok = script.Parse(AsText(data, size), "fuzz.input", error);
    // A rejected script keeps nothing and says why.
    if (!ok && (error.empty() || !script.events().empty())) std::abort();
    if (ok) {
        Engine::World world;
        Engine::Input& input = world.System<Engine::Input>();
        input.SetScreenSize(1080, 1920);
        script.QueueAll(input);
    }
    return 0;
}
