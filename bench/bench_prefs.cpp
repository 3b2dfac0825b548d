// The preference store's cost per call: a committed SetInt to prefs.db (WAL, synchronous=NORMAL),
// a GetInt read back from the file, and a SetInt to the in-memory store for comparison.

#include "platform/storage/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Engine::PreferenceStore;

// A data directory of its own under the system's temporary folder, removed afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rimeway-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

void BM_SetIntCommitted(benchmark::State& state) {
    ScratchDirectory dir;
    PreferenceStore store(dir.path());
    if (!store.persistent()) {
        state.SkipWithError("no preference file");
        return;
    }
    int value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.SetInt("Coin", ++value));
}
BENCHMARK(BM_SetIntCommitted);

void BM_GetIntFromFile(benchmark::State& state) {
    ScratchDirectory dir;
    PreferenceStore store(dir.path());
    store.SetInt("Coin", 9);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt("Coin"));
}
BENCHMARK(BM_GetIntFromFile);

void BM_SetIntInMemory(benchmark::State& state) {
    PreferenceStore store;
    int value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.SetInt("Coin", ++value));
}
BENCHMARK(BM_SetIntInMemory);

} // namespace

BENCHMARK_MAIN();
