#pragma once

// The GL entry points: libepoxy loads them on the desktop; in the browser, WebGL2 is GLES 3.0
// and its functions link directly.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
