// The preference store's reader on any file as prefs.db: it opens it or moves it aside, and then
// reads and writes like the game does.
#include "Scratch.h"
#include "platform/storage/PreferenceStore.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch& folder = Scratch::Shared();
    folder.Empty();
    folder.Write("prefs.db", AsText(data, size));
    Engine::PreferenceStore store(folder.str());
    // Whatever the file held, the store works: from the file, from a fresh one or in memory.
    std::vector<Engine::PreferenceStore::Entry> entries = store.List();
    for (const Engine::PreferenceStore::Entry& entry : entries)
        if (!store.HasKey(entry.key)) std::abort();
    (void)store.GetInt("Coin");
    (void)store.GetIntIn("RewardIndex", 0, 3);
    (void)store.GetString("CharacterCustomization");
    std::optional<int> coins = store.AddInt("Coin", 5);
    if (!coins || !store.SetInt("Skate", 1) || store.GetInt("Skate") != 1) std::abort();
    return 0;
}
