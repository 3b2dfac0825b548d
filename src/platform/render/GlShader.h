#pragma once

#include <string>
#include <string_view>

namespace Engine {

// One linked GL program. Sources are written once in the common subset of GLSL 3.30 and GLSL ES
// 3.00 (attributes at fixed locations, one `fragColor` output); Build puts the version and
// precision lines of the running context in front. Lives only while its context does.
class GlShader {
public:
    GlShader() = default;
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;
    GlShader(GlShader&& other) noexcept;
    GlShader& operator=(GlShader&& other) noexcept;
    ~GlShader();

    // `defines` is pasted after the version line ("#define LIT\n"). False with `error` holding
    // the driver's log, naming `name`.
    bool Build(std::string_view name, std::string_view defines, std::string_view vertex,
               std::string_view fragment, bool gles, std::string& error);
    void Use() const;
    // -1 when the program has no such uniform (or the compiler dropped it as unused).
    [[nodiscard]] int Location(const char* uniform) const;
    [[nodiscard]] unsigned program() const { return program_; }
    [[nodiscard]] bool valid() const { return program_ != 0; }

private:
    unsigned program_ = 0;
};

} // namespace Engine
