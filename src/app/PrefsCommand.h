#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// `rimeway prefs list | get KEY | set KEY VALUE | delete KEY | reset` on the preference store of
// `dataDir` (the default data directory when empty). `args` are the words after "prefs". `list`
// prints one "key<TAB>type<TAB>value" line per entry; `set` stores a decimal value that fits 32
// bits as an int and anything else as a string. Returns the exit code: 0 done, 1 a runtime failure,
// 2 bad usage, a failure with one line on `err`.
int RunPrefsCommand(const std::string& dataDir, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);
