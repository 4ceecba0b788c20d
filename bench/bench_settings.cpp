// The settings start runs before every command-line command and every diagnostic line reads the
// registry store anew; these measure what that costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/debug_print.h"
#include "settings/language.h"
#include "settings/settings_start.h"
#include "settings/settings_store.h"
#include "ui/string_ids.h"

namespace {

// A program folder, registry store and data folder of their own, with the shipped languages.
struct BenchFolders {
    // Makes a fresh temporary root and points the program folder, registry store and XDG data and
    // config folders at it, overwriting any inherited values, so each benchmark starts from its
    // own store rather than the user's.
    BenchFolders() {
        // A writable array, because mkdtemp rewrites the six X's in place.
        char pattern[] = "/tmp/kestrun-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        std::filesystem::create_directories(root + "/prog");
        ::setenv("KESTRUN_PROGRAM_DIR", (root + "/prog").c_str(), 1);
        ::setenv("KESTRUN_REGISTRY", (root + "/registry.ini").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        // The shipped language files of the source tree, wherever the benchmark runs from.
        std::filesystem::copy(KESTRUN_LANG_DIR, root + "/prog/Lang", copy_error);
    }
    // Catches a failed copy of the language files instead of throwing; the language benchmarks
    // check it and skip.
    std::error_code copy_error;
    ~BenchFolders() {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root, error);
    }
    std::string root;
};

// One untimed start, a current user and a save come first, so every timed start reads a store that
// already holds saved settings.
void BM_SettingsStart(benchmark::State& state) {
    BenchFolders folders;
    kestrun::AppSettings settings;
    kestrun::run_settings_start(settings, {});
    settings.current_user = "user";
    kestrun::SaveSettings(settings);
    for (auto _ : state) {
        kestrun::AppSettings loaded;
        kestrun::run_settings_start(loaded, {});
        benchmark::DoNotOptimize(loaded.data_path);
    }
}
BENCHMARK(BM_SettingsStart)->Unit(benchmark::kMillisecond);

// A single start fills the settings once; the loop then times only repeated saves of the same
// values.
void BM_SaveSettings(benchmark::State& state) {
    BenchFolders folders;
    kestrun::AppSettings settings;
    kestrun::run_settings_start(settings, {});
    for (auto _ : state)
        kestrun::SaveSettings(settings);
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

void BM_GetTextTranslated(benchmark::State& state) {
    BenchFolders folders;
    for (const kestrun::LanguageRecord& record : kestrun::ListLanguages()) {
        if (record.code == "de")
            kestrun::SelectLanguage(record);
    }
    // Without the German file this would time English lookups and look fast.
    const kestrun::CurrentLanguage language = kestrun::current_language();
    // All three checks are needed: a failed copy, an untranslated language or a code other than
    // "de" would each time English lookups instead.
    if (folders.copy_error || !language.translated || language.code != "de") {
        state.SkipWithError("German is not the current language");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrun::GetText(kestrun::kStrLapTime));
    // Restores English so German does not stay selected for the benchmarks that run after this one
    // in the same process.
    kestrun::UseBuiltInEnglish();
}
BENCHMARK(BM_GetTextTranslated);

void BM_LoadTranslation(benchmark::State& state) {
    BenchFolders folders;
    const std::string file = folders.root + "/prog/Lang/de.ini";
    std::vector<kestrun::TranslationEntry> table;
    // A nonzero result or an empty table means the copied German file could not be read.
    if (folders.copy_error || kestrun::read_translation(file, table) != 0 || table.empty()) {
        state.SkipWithError("the German language file cannot be read");
        return;
    }
    for (auto _ : state)
        kestrun::read_translation(file, table);
    // The table size after the last read.
    state.counters["texts"] = static_cast<double>(table.size());
}
BENCHMARK(BM_LoadTranslation)->Unit(benchmark::kMicrosecond);

// BenchFolders redirects the registry store, so each call reads the store under the temporary
// root.
void BM_DebugPrintSwitchedOff(benchmark::State& state) {
    BenchFolders folders;
    for (auto _ : state)
        kestrun::DebugPrint("Segment %d , Lap = %d", 1, 20);
}
BENCHMARK(BM_DebugPrintSwitchedOff)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
