#include "app/PrefsCommand.h"

#include "platform/storage/DataDirectory.h"
#include "platform/storage/PreferenceStore.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace {

using Engine::PreferenceStore;

constexpr const char* kUsage = "usage: rimeway prefs list | get KEY | set KEY VALUE | delete KEY | reset";

enum class Action { List, Get, Set, Delete, Reset };

struct Verb {
    const char* name;
    Action action;
    std::size_t operands;
    const char* usage;
};

constexpr Verb kVerbs[] = {
    {"list", Action::List, 0, "usage: rimeway prefs list"},
    {"get", Action::Get, 1, "usage: rimeway prefs get KEY"},
    {"set", Action::Set, 2, "usage: rimeway prefs set KEY VALUE"},
    {"delete", Action::Delete, 1, "usage: rimeway prefs delete KEY"},
    {"reset", Action::Reset, 0, "usage: rimeway prefs reset"},
};

// Only plain 32-bit decimals become ints: "+5", " 5" and "5.0" stay the strings they were typed as.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "-" and digits and nothing else: a number the user meant as an int, whether or not it fits.
bool LooksWhole(const std::string& text) {
    std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

constexpr const char* kIntRange = "a whole number from -2147483648 to 2147483647";

void PrintValue(std::ostream& out, const PreferenceStore::Entry& entry) {
    if (entry.type == PreferenceStore::Type::Int)
        out << entry.intValue;
    else
        out << entry.stringValue;
}

int Run(PreferenceStore& store, Action action, const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
    switch (action) {
    case Action::List:
        for (const PreferenceStore::Entry& entry : store.List()) {
            out << entry.key << '\t' << Engine::ToString(entry.type) << '\t';
            PrintValue(out, entry);
            out << '\n';
        }
        return 0;
    case Action::Get:
        if (std::optional<PreferenceStore::Entry> entry = store.Find(args[1])) {
            PrintValue(out, *entry);
            out << '\n';
            return 0;
        }
        err << "no such key: " << args[1] << '\n';
        return 1;
    case Action::Set: {
        // A key keeps the type it holds: a string stays a string whatever it reads like, and an
        // int takes only another int.
        std::optional<int> number = ParseInt(args[2]);
        std::optional<PreferenceStore::Entry> held = store.Find(args[1]);
        if (held && held->type == PreferenceStore::Type::Int && !number) {
            err << "rimeway prefs set: " << args[1] << " holds an int, and '" << args[2] << "' is not "
                << kIntRange << '\n';
            return 2;
        }
        bool asInt = number && !(held && held->type == PreferenceStore::Type::String);
        if (asInt ? store.SetInt(args[1], *number) : store.SetString(args[1], args[2])) return 0;
        err << "cannot store " << args[1] << " in " << store.path() << '\n';
        return 1;
    }
    case Action::Delete:
        if (!store.HasKey(args[1])) {
            err << "no such key: " << args[1] << '\n';
            return 1;
        }
        if (store.DeleteKey(args[1])) return 0;
        err << "cannot delete " << args[1] << " from " << store.path() << '\n';
        return 1;
    case Action::Reset:
        if (store.DeleteAll()) return 0;
        err << "cannot reset the preferences in " << store.path() << '\n';
        return 1;
    }
    return 1;
}

} // namespace

int RunPrefsCommand(const std::string& dataDir, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
    if (args.empty()) {
        err << kUsage << '\n';
        return 2;
    }
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs)
        if (args[0] == v.name) verb = &v;
    if (!verb) {
        err << "unknown prefs command '" << args[0] << "'; " << kUsage << '\n';
        return 2;
    }
    if (args.size() != verb->operands + 1) {
        err << verb->usage << '\n';
        return 2;
    }
    if (verb->operands > 0 && args[1].empty()) {
        err << "a preference key cannot be empty\n";
        return 2;
    }
    // Stored as a string it would read as no number at all; the int it was meant as does not fit.
    if (verb->action == Action::Set && LooksWhole(args[2]) && !ParseInt(args[2])) {
        err << "rimeway prefs set: " << args[1] << ": " << args[2] << " is not " << kIntRange << '\n';
        return 2;
    }

    std::string directory = Engine::DataDirectory::Resolve(dataDir);
    PreferenceStore store(directory);
    if (!store.persistent()) {
        err << "cannot open the preferences in " << directory << '\n';
        return 1;
    }
    // A tool may wait for a running game's write, and says so when it cannot store its own.
    store.SetLockWait(PreferenceStore::kClosingLockWait);
    store.KeepFailedWrites(false);
    return Run(store, verb->action, args, out, err);
}
