#pragma once

namespace Engine {

class SharedLibrary;

// libepoxy, opened at the first GL call. A window checks it opens before drawing, so a machine
// without it gets one clear error rather than GL calls that do nothing.
SharedLibrary& GlLibrary();

} // namespace Engine
