#pragma once

#include <string_view>

namespace Engine {

// One line for the maintainer: on stderr, and in the trace when one is written.
void Log(std::string_view text);

} // namespace Engine
