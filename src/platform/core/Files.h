#pragma once

#include <cstddef>
#include <string>

namespace Engine {

// Reads a whole file of at most `maxBytes` that must be a regular file: a device, a pipe or a
// folder would be read for ever or not at all. On failure `error` is "PATH: what" and never
// quotes the file's contents.
// `what` names the file in the error ("the input script").
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error,
                   const char* what = "the file");

// True when `path` names a regular file of at most `maxBytes`; `error` says why not.
bool CheckRegularFile(const std::string& path, size_t maxBytes, std::string& error,
                      const char* what = "the file");

// Writes `size` bytes as the whole of `path`; false with `error` as "PATH: cannot write (why)"
// when opening, writing or closing fails, a full disk included.
bool WriteFileChecked(const std::string& path, const void* data, size_t size, std::string& error);

} // namespace Engine
