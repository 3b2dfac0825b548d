// The GL entry points, bound from libepoxy the first time each is called: a headless run never
// loads it, nor binds its thousands of pointers at every start. The browser links GLES directly.
#ifndef __EMSCRIPTEN__

#include "platform/render/GlLibrary.h"

#include "platform/core/SharedLibrary.h"
#include "platform/render/GlApi.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace Engine {

SharedLibrary& GlLibrary() {
    static SharedLibrary library("libepoxy.so.0");
    return library;
}

} // namespace Engine

namespace {

template <std::size_t N> struct EntryName {
    char text[N];
    constexpr EntryName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

template <class Pointer> struct LazyEntry;

template <class R, class... A> struct LazyEntry<R (*)(A...)> {
    using Pointer = R (*)(A...);

    // Calls libepoxy's own pointer, then keeps what it points to afterwards: epoxy resolves the
    // driver's function at that first call, so later calls go straight to the driver.
    template <Pointer* Slot, EntryName Name> static R Call(A... args) {
        auto* library = static_cast<Pointer*>(Engine::GlLibrary().Symbol(Name.text, Slot));
        if (!library || !*library) return R();
        if constexpr (std::is_void_v<R>) {
            (*library)(args...);
            *Slot = *library;
        } else {
            R result = (*library)(args...);
            *Slot = *library;
            return result;
        }
    }
};

} // namespace

// A GL function the renderer starts to call is added here (the link names the missing one).
#define RIMEWAY_GL_ENTRY(name)                                                                               \
    decltype(epoxy_##name) epoxy_##name =                                                                    \
        &LazyEntry<decltype(epoxy_##name)>::Call<&epoxy_##name, "epoxy_" #name>;

RIMEWAY_GL_ENTRY(glActiveTexture)
RIMEWAY_GL_ENTRY(glAttachShader)
RIMEWAY_GL_ENTRY(glBindBuffer)
RIMEWAY_GL_ENTRY(glBindFramebuffer)
RIMEWAY_GL_ENTRY(glBindRenderbuffer)
RIMEWAY_GL_ENTRY(glBindTexture)
RIMEWAY_GL_ENTRY(glBindVertexArray)
RIMEWAY_GL_ENTRY(glBlendFuncSeparate)
RIMEWAY_GL_ENTRY(glBlitFramebuffer)
RIMEWAY_GL_ENTRY(glBufferData)
RIMEWAY_GL_ENTRY(glBufferSubData)
RIMEWAY_GL_ENTRY(glCheckFramebufferStatus)
RIMEWAY_GL_ENTRY(glClear)
RIMEWAY_GL_ENTRY(glClearColor)
RIMEWAY_GL_ENTRY(glColorMask)
RIMEWAY_GL_ENTRY(glCompileShader)
RIMEWAY_GL_ENTRY(glCreateProgram)
RIMEWAY_GL_ENTRY(glCreateShader)
RIMEWAY_GL_ENTRY(glCullFace)
RIMEWAY_GL_ENTRY(glDeleteBuffers)
RIMEWAY_GL_ENTRY(glDeleteFramebuffers)
RIMEWAY_GL_ENTRY(glDeleteProgram)
RIMEWAY_GL_ENTRY(glDeleteRenderbuffers)
RIMEWAY_GL_ENTRY(glDeleteShader)
RIMEWAY_GL_ENTRY(glDeleteTextures)
RIMEWAY_GL_ENTRY(glDeleteVertexArrays)
RIMEWAY_GL_ENTRY(glDepthFunc)
RIMEWAY_GL_ENTRY(glDepthMask)
RIMEWAY_GL_ENTRY(glDisable)
RIMEWAY_GL_ENTRY(glDrawArrays)
RIMEWAY_GL_ENTRY(glDrawElements)
RIMEWAY_GL_ENTRY(glEnable)
RIMEWAY_GL_ENTRY(glEnableVertexAttribArray)
RIMEWAY_GL_ENTRY(glFinish)
RIMEWAY_GL_ENTRY(glFlush)
RIMEWAY_GL_ENTRY(glFramebufferRenderbuffer)
RIMEWAY_GL_ENTRY(glFrontFace)
RIMEWAY_GL_ENTRY(glGenBuffers)
RIMEWAY_GL_ENTRY(glGenFramebuffers)
RIMEWAY_GL_ENTRY(glGenRenderbuffers)
RIMEWAY_GL_ENTRY(glGenTextures)
RIMEWAY_GL_ENTRY(glGenVertexArrays)
RIMEWAY_GL_ENTRY(glGenerateMipmap)
RIMEWAY_GL_ENTRY(glGetIntegerv)
RIMEWAY_GL_ENTRY(glGetProgramInfoLog)
RIMEWAY_GL_ENTRY(glGetProgramiv)
RIMEWAY_GL_ENTRY(glGetShaderInfoLog)
RIMEWAY_GL_ENTRY(glGetShaderiv)
RIMEWAY_GL_ENTRY(glGetString)
RIMEWAY_GL_ENTRY(glGetUniformLocation)
RIMEWAY_GL_ENTRY(glLinkProgram)
RIMEWAY_GL_ENTRY(glPixelStorei)
RIMEWAY_GL_ENTRY(glReadPixels)
RIMEWAY_GL_ENTRY(glRenderbufferStorageMultisample)
RIMEWAY_GL_ENTRY(glShaderSource)
RIMEWAY_GL_ENTRY(glTexImage2D)
RIMEWAY_GL_ENTRY(glTexParameteri)
RIMEWAY_GL_ENTRY(glUniform1f)
RIMEWAY_GL_ENTRY(glUniform1i)
RIMEWAY_GL_ENTRY(glUniform3f)
RIMEWAY_GL_ENTRY(glUniform3fv)
RIMEWAY_GL_ENTRY(glUniform4f)
RIMEWAY_GL_ENTRY(glUniform4fv)
RIMEWAY_GL_ENTRY(glUniformMatrix3fv)
RIMEWAY_GL_ENTRY(glUniformMatrix4fv)
RIMEWAY_GL_ENTRY(glUseProgram)
RIMEWAY_GL_ENTRY(glVertexAttribPointer)
RIMEWAY_GL_ENTRY(glViewport)

#undef RIMEWAY_GL_ENTRY

#endif
