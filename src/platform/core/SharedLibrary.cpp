/*
 * Opens a library with dlopen at the first request and remembers the outcome, so a failed load is
 * not tried again and its error text stays.
 */
#include "platform/core/SharedLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace Engine {

bool SharedLibrary::Open() {
    if (tried_) return handle_ != nullptr;
    tried_ = true;
#ifdef __EMSCRIPTEN__
    error_ = std::string(soname_) + ": no shared libraries in the browser";
#else
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_GLOBAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : std::string(soname_) + ": cannot be loaded";
    }
#endif
    return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name, const void* self) {
#ifdef __EMSCRIPTEN__
    (void)name;
    (void)self;
    return nullptr;
#else
    if (!Open()) return nullptr;
    void* found = dlsym(RTLD_DEFAULT, name);
    // The global scope may yield the caller's own stub; returning that would make it call itself
    // without end.
    return found && found != self ? found : dlsym(handle_, name);
#endif
}

} // namespace Engine
