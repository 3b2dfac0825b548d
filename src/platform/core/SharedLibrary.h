#pragma once

#include <string>
#include <type_traits>
#include <utility>

namespace Engine {

// A system library opened the first time one of its functions is called, so a run that never
// opens a window or a sound device never loads the window system, the sound servers or the font
// stack behind them. The library is kept open until the process ends.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname) : soname_(soname) {}

    // True once the library is loaded; false with `Error()` naming it otherwise. Tried once. It
    // joins the global scope, as a linked library would, so a preloaded wrapper finds it.
    bool Open();
    [[nodiscard]] const std::string& Error() const { return error_; }
    // The function as the program would have bound it had it linked the library: a preloaded
    // library's definition first, then the library's own; never `self`. Null when missing.
    [[nodiscard]] void* Symbol(const char* name, const void* self);

private:
    const char* soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

// Calls the library's own `name`, of the same type as `Stub` (the function defined in our
// program under that name). A missing library or function returns a zero value: entry points
// that report failure check Open() themselves before any handle exists.
template <auto Stub, class... Args>
decltype(auto) CallShared(SharedLibrary& library, const char* name, Args&&... args) {
    using Function = decltype(Stub);
    using Result = std::invoke_result_t<Function, Args...>;
    static const Function real =
        reinterpret_cast<Function>(library.Symbol(name, reinterpret_cast<const void*>(Stub)));
    if (!real) {
        if constexpr (std::is_void_v<Result>)
            return;
        else
            return Result{};
    }
    return real(std::forward<Args>(args)...);
}

} // namespace Engine
