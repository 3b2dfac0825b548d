#pragma once

#include <string_view>

namespace Engine {

// A real fault for the maintainer: one line on stderr, and in the trace when one is written.
void Log(std::string_view text);
// Something worth knowing that is not a fault (a service left off by its settings): in the trace
// only, so a player's terminal stays quiet.
void Note(std::string_view text);
// A fault of the build's own files that the run works around without a change (a damaged cooked
// form): one line on stderr only, so the trace is the run's alone.
void Warn(std::string_view text);

} // namespace Engine
