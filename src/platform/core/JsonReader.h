#pragma once

#include "platform/core/FieldCodec.h"

#include <string_view>

namespace Engine {

// A quicker reader of well-formed JSON text into the same value nlohmann's parser builds: the
// same types for every number, the last of repeated keys. It reads the plain JSON content files
// are made of and declines anything it does not take on (a fault of the text, \u escapes, a
// byte-order mark, numbers out of range, nesting past 256); the caller then parses with nlohmann,
// which gives the one error line. `out` is unspecified after a refusal.
bool ReadPlainJson(std::string_view text, Json& out);

} // namespace Engine

namespace Engine {

// Empties `value` to null, freeing its tree from the leaves up. nlohmann frees a tree by moving
// it onto a stack it allocates for every array and object; emptied first, they leave it nothing
// to move. Nesting deeper than the readers take is left to nlohmann.
void ReleaseJson(Json& value);

} // namespace Engine
