/*
 * Turns text into RGBA pictures with SDL2_ttf. Rasterize gets a face from Face, draws the fill
 * through Render and, when an outline is asked for, draws a second wider picture and blends the
 * fill over it. The library state and the open faces sit in one FontState, made on first use and
 * shared by every call. Since faces are shared, the outline set on one has to be put back after
 * use.
 */
#include "platform/render/Font.h"

#include "platform/render/Bitmap.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace Engine {

namespace {

struct FontState {
    std::string directory;
    std::map<std::pair<std::string, int>, TTF_Font*> faces;
    bool initialised = false;

    ~FontState() {
        // Faces have to close before TTF_Quit, which shuts down the library they belong to.
        for (auto& [key, face] : faces)
            if (face) TTF_CloseFont(face);
        if (initialised) TTF_Quit();
    }
};

FontState& State() {
    static FontState state;
    return state;
}

// Starts the library on first use, then looks the face up by file name and size. Failures are not
// remembered, so the next call tries again. The folder is not part of the key: a face already open
// stays in use after SetDirectory.
TTF_Font* Face(const std::string& file, int size, std::string& error) {
    FontState& s = State();
    if (!s.initialised) {
        if (TTF_Init() != 0) {
            error = std::string("the font library does not start: ") + TTF_GetError();
            return nullptr;
        }
        s.initialised = true;
    }
    auto key = std::make_pair(file, size);
    if (auto it = s.faces.find(key); it != s.faces.end()) return it->second;
    std::string path = Font::Directory() + "/" + file;
    TTF_Font* face = TTF_OpenFont(path.c_str(), size);
    if (!face) {
        error = path + ": " + TTF_GetError() + " (set RIMEWAY_FONT_DIR to a folder holding " + file + ")";
        return nullptr;
    }
    s.faces[key] = face;
    return face;
}

} // namespace

void Font::SetDirectory(std::string directory) {
    State().directory = std::move(directory);
}

std::string Font::Directory() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("RIMEWAY_FONT_DIR"); env && *env) return env;
    if (!State().directory.empty()) return State().directory;
    return "/usr/share/fonts/truetype/dejavu";
}

namespace {

// The text as RGBA, rows top first, drawn with the face's current outline setting.
bool Render(TTF_Font* face, const std::string& text, Bitmap& out, std::string& error) {
    // A wrap length of 0 breaks lines only at newlines.
    SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(face, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!drawn) {
        error = std::string("text does not render: ") + TTF_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) {
        error = std::string("text does not convert: ") + SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    // Surface rows may be padded, so each is copied by its pitch into tightly packed rows: a width
    // of 5 gives 20 bytes a row.
    size_t row = static_cast<size_t>(rgba->w) * 4;
    out.rgba.resize(row * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * row],
                    static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace

bool Font::Rasterize(std::string_view text, int pixelSize, bool bold, int outline, Bitmap& out,
                     std::string& error) {
    TTF_Font* face = Face(bold ? kBold : kRegular, pixelSize, error);
    if (!face) return false;
    // This comes after Face, so a missing font fails even for empty text.
    if (text.empty()) {
        out.width = out.height = 1;
        out.rgba.assign(4, 0);
        return true;
    }
    std::string copy(text);
    TTF_SetFontWrappedAlign(face, TTF_WRAPPED_ALIGN_CENTER);
    TTF_SetFontOutline(face, 0);
    if (!Render(face, copy, out, error)) return false;
    if (outline <= 0) return true;
    Bitmap ring;
    TTF_SetFontOutline(face, outline);
    bool ok = Render(face, copy, ring, error);
    // Reset before the result is checked, so a failed ring does not leave the shared face
    // outlined.
    TTF_SetFontOutline(face, 0);
    if (!ok) return false;
    // The fill over its black ring; the ring's picture is `outline` pixels larger on every side.
    for (size_t i = 0; i < ring.rgba.size(); i += 4)
        ring.rgba[i] = ring.rgba[i + 1] = ring.rgba[i + 2] = 0;
    for (int y = 0; y < out.height && y + outline < ring.height; ++y)
        for (int x = 0; x < out.width && x + outline < ring.width; ++x) {
            const uint8_t* f =
                &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) *
                          4];
            uint8_t* r = &ring.rgba[(static_cast<size_t>(y + outline) * static_cast<size_t>(ring.width) +
                                     static_cast<size_t>(x + outline)) *
                                    4];
            // Straight-alpha "over". The ring is black, so only the fill adds colour: fill alpha
            // 128 over a solid ring gives colour 128 and alpha 255. Where both are clear, the a >
            // 0 test avoids dividing by zero.
            float fa = f[3] / 255.0f, ra = r[3] / 255.0f;
            float a = fa + ra * (1 - fa);
            uint8_t white = static_cast<uint8_t>(a > 0 ? 255.0f * fa / a + 0.5f : 0.0f);
            r[0] = r[1] = r[2] = white;
            r[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    out = std::move(ring);
    return true;
}

} // namespace Engine
