// The window system and the font library, loaded when the first window or text is made: a
// headless run loads neither (nor the X11, Wayland, sound-server and font libraries they pull
// in). The browser links them in.
#ifndef __EMSCRIPTEN__

#include "platform/core/SharedLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace {
// Made on the first call and shared by all the SDL wrappers below, so they agree on one load state
// and one error text.
Engine::SharedLibrary& Sdl() {
    static Engine::SharedLibrary library("libSDL2-2.0.so.0");
    return library;
}
// Kept apart from SDL's own library, so a program that opens a window but draws no text need not
// load the fonts.
Engine::SharedLibrary& Ttf() {
    static Engine::SharedLibrary library("libSDL2_ttf-2.0.so.0");
    return library;
}
// Why the last library that failed could not be loaded: SDL's own error text is then unreachable.
const char* LoadError() {
    // SDL's failure is reported ahead of the font library's. The text belongs to the library
    // object, so callers must not free it.
    if (!Sdl().Error().empty()) return Sdl().Error().c_str();
    if (!Ttf().Error().empty()) return Ttf().Error().c_str();
    return nullptr;
}
} // namespace

using Engine::CallShared;

extern "C" {

// The wrappers carry the real functions' names and C linkage, so code written against the SDL
// headers links to them unchanged. A signature that differs from the header's does not compile. An
// SDL function newly used elsewhere needs a wrapper here too. This one checks the load itself and
// answers -1, SDL's usual sign of failure, so callers handle a missing library like any failed
// start.
int SDL_InitSubSystem(Uint32 flags) {
    if (!Sdl().Open()) return -1;
    return CallShared<&SDL_InitSubSystem>(Sdl(), "SDL_InitSubSystem", flags);
}
// From here on the SDL wrappers do not check Open() themselves; they count on SDL_InitSubSystem
// having succeeded where the library is needed.
void SDL_QuitSubSystem(Uint32 flags) {
    CallShared<&SDL_QuitSubSystem>(Sdl(), "SDL_QuitSubSystem", flags);
}
// A load failure comes first, because without the library there is no SDL function to ask. This
// lets a caller that got -1 from either init function print the reason in the ordinary way.
const char* SDL_GetError(void) {
    if (const char* error = LoadError()) return error;
    return CallShared<&SDL_GetError>(Sdl(), "SDL_GetError");
}
SDL_bool SDL_SetHint(const char* name, const char* value) {
    return CallShared<&SDL_SetHint>(Sdl(), "SDL_SetHint", name, value);
}
const char* SDL_GetCurrentVideoDriver(void) {
    return CallShared<&SDL_GetCurrentVideoDriver>(Sdl(), "SDL_GetCurrentVideoDriver");
}
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return CallShared<&SDL_CreateWindow>(Sdl(), "SDL_CreateWindow", title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) {
    CallShared<&SDL_DestroyWindow>(Sdl(), "SDL_DestroyWindow", window);
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    CallShared<&SDL_GetWindowSize>(Sdl(), "SDL_GetWindowSize", window, w, h);
}
int SDL_PollEvent(SDL_Event* event) {
    return CallShared<&SDL_PollEvent>(Sdl(), "SDL_PollEvent", event);
}
void SDL_GL_ResetAttributes(void) {
    CallShared<&SDL_GL_ResetAttributes>(Sdl(), "SDL_GL_ResetAttributes");
}
// Attributes take effect when a window and its context are created, so they have to be set before
// SDL_CreateWindow.
int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    return CallShared<&SDL_GL_SetAttribute>(Sdl(), "SDL_GL_SetAttribute", attr, value);
}
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    return CallShared<&SDL_GL_CreateContext>(Sdl(), "SDL_GL_CreateContext", window);
}
void SDL_GL_DeleteContext(SDL_GLContext context) {
    CallShared<&SDL_GL_DeleteContext>(Sdl(), "SDL_GL_DeleteContext", context);
}
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    return CallShared<&SDL_GL_MakeCurrent>(Sdl(), "SDL_GL_MakeCurrent", window, context);
}
// Counts pixels, which can exceed SDL_GetWindowSize's figures on a high-density display; viewports
// and frame read-backs need this one.
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    CallShared<&SDL_GL_GetDrawableSize>(Sdl(), "SDL_GL_GetDrawableSize", window, w, h);
}
int SDL_GL_SetSwapInterval(int interval) {
    return CallShared<&SDL_GL_SetSwapInterval>(Sdl(), "SDL_GL_SetSwapInterval", interval);
}
void SDL_GL_SwapWindow(SDL_Window* window) {
    CallShared<&SDL_GL_SwapWindow>(Sdl(), "SDL_GL_SwapWindow", window);
}
// Returns a new surface and leaves `src` alone, so the caller has both to free.
SDL_Surface* SDL_ConvertSurfaceFormat(SDL_Surface* src, Uint32 format, Uint32 flags) {
    return CallShared<&SDL_ConvertSurfaceFormat>(Sdl(), "SDL_ConvertSurfaceFormat", src, format, flags);
}
void SDL_FreeSurface(SDL_Surface* surface) {
    CallShared<&SDL_FreeSurface>(Sdl(), "SDL_FreeSurface", surface);
}
// Pair each successful lock with SDL_UnlockSurface, and touch the pixels in between.
int SDL_LockSurface(SDL_Surface* surface) {
    return CallShared<&SDL_LockSurface>(Sdl(), "SDL_LockSurface", surface);
}
void SDL_UnlockSurface(SDL_Surface* surface) {
    CallShared<&SDL_UnlockSurface>(Sdl(), "SDL_UnlockSurface", surface);
}

// Opens the font library separately from SDL's. When that fails, SDL_GetError gives its load
// error, provided SDL's own library has none to report first.
int TTF_Init(void) {
    if (!Ttf().Open()) return -1;
    return CallShared<&TTF_Init>(Ttf(), "TTF_Init");
}
void TTF_Quit(void) {
    CallShared<&TTF_Quit>(Ttf(), "TTF_Quit");
}
TTF_Font* TTF_OpenFont(const char* file, int size) {
    return CallShared<&TTF_OpenFont>(Ttf(), "TTF_OpenFont", file, size);
}
// Fonts have to be closed before TTF_Quit, which takes down the state they depend on.
void TTF_CloseFont(TTF_Font* font) {
    CallShared<&TTF_CloseFont>(Ttf(), "TTF_CloseFont", font);
}
// The outline stays set on the font, so later text is drawn with it until it is set back to 0.
void TTF_SetFontOutline(TTF_Font* font, int outline) {
    CallShared<&TTF_SetFontOutline>(Ttf(), "TTF_SetFontOutline", font, outline);
}
void TTF_SetFontWrappedAlign(TTF_Font* font, int align) {
    CallShared<&TTF_SetFontWrappedAlign>(Ttf(), "TTF_SetFontWrappedAlign", font, align);
}
// The surface belongs to the caller, who releases it with SDL_FreeSurface; null means the text
// could not be drawn.
SDL_Surface* TTF_RenderUTF8_Blended_Wrapped(TTF_Font* font, const char* text, SDL_Color fg, Uint32 wrap) {
    return CallShared<&TTF_RenderUTF8_Blended_Wrapped>(Ttf(), "TTF_RenderUTF8_Blended_Wrapped", font, text,
                                                       fg, wrap);
}

} // extern "C"

#endif
