/*
 * Compiles and links GL programs from source text and owns the resulting program name. Build
 * compiles both stages behind a shared head, links them and takes over the program only on
 * success; Use and Location then work on that program. Moving hands the name over, so one object
 * deletes it.
 */
#include "platform/render/GlShader.h"

#include "platform/render/GlContext.h"

#include "platform/render/GlApi.h"

#include <algorithm>
#include <utility>

namespace Engine {

namespace {

// Returns 0 on failure, with the driver's message in `log` and the shader object already deleted;
// on success the caller must delete the shader.
GLuint Compile(GLenum stage, const std::string& source, std::string& log) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        log.assign(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlShader::GlShader(GlShader&& other) noexcept : program_(std::exchange(other.program_, 0)) {}

GlShader& GlShader::operator=(GlShader&& other) noexcept {
    if (this != &other) {
        // Once the context is gone its programs went with it, and GL must not be called, so the
        // name is simply dropped.
        if (program_ && GlContext::alive()) glDeleteProgram(program_);
        program_ = std::exchange(other.program_, 0);
    }
    return *this;
}

GlShader::~GlShader() {
    if (program_ && GlContext::alive()) glDeleteProgram(program_);
}

bool GlShader::Build(std::string_view name, std::string_view defines, std::string_view vertex,
                     std::string_view fragment, bool gles, std::string& error) {
    // Desktop GLSL accepts and ignores precision statements, so both get them.
    std::string head = gles ? "#version 300 es\n" : "#version 330 core\n";
    // GLSL ES has no default float precision in the fragment stage. The #version line has to come
    // first, so the defines follow the head.
    head += "precision highp float;\nprecision highp int;\n";
    head += defines;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, head + std::string(vertex), log);
    if (!vs) {
        error = "shader " + std::string(name) + ", vertex stage: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, head + std::string(fragment), log);
    if (!fs) {
        glDeleteShader(vs);
        error = "shader " + std::string(name) + ", fragment stage: " + log;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL keeps an attached shader until its program is deleted, so both can be released here
    // whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        log.assign(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        error = "shader " + std::string(name) + ", link: " + log;
        return false;
    }
    // The old program is replaced only now, so a failed Build leaves it usable. Uniform locations
    // taken from it must be looked up again.
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}

void GlShader::Use() const {
    glUseProgram(program_);
}

int GlShader::Location(const char* uniform) const {
    return program_ ? glGetUniformLocation(program_, uniform) : -1;
}

} // namespace Engine
