// One installation scan against large folders, next to plain listings of the same folders.
//
// The program-files folder holds 2,000 entries: 200 installation folders with all three
// executables, and 1,800 other folders and files. The preferences root holds 2,000 folders, 600
// of them preferences folders of those installations. The scan searches the preferences root
// once per executable (600 times) and writes every trace line; standard output goes to
// /dev/null while it runs.
#include "shell/core/runtime.hpp"
#include "shell/core/shell_handle.hpp"
#include "src/commands/discovery.hpp"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int installations = 200;
constexpr int entries_per_folder = 2000;
constexpr const char* executables[] = {"Zantrel.exe", "Zantrel Crewfarm Server.exe",
                                       "Zantrel Crewfarm Client.exe"};
constexpr const char* prefs_suffixes[] = {"", "_s", "_c"};

struct Tree {
    fs::path root;
    fs::path program_files;
    fs::path prefs_root;
};

Tree& tree() {
    static Tree instance;
    return instance;
}

void build_tree() {
    std::string pattern = (fs::temp_directory_path() / "caseloom-scan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    Tree& t = tree();
    t.root = pattern;
    t.program_files = t.root / "Program Files";
    t.prefs_root = t.root / "AppData" / "Velmora";
    fs::create_directories(t.program_files);
    fs::create_directories(t.prefs_root);

    for (int i = 0; i < installations; ++i) {
        const std::string version = std::to_string(2000 + i) + ".1";
        const fs::path folder = t.program_files / ("Velmora Zantrel " + version);
        fs::create_directory(folder);
        for (const char* name : executables) std::ofstream(folder / name) << "binary";
        for (const char* suffix : prefs_suffixes)
            fs::create_directory(t.prefs_root /
                                 ("Velmora Zantrel " + version + "_a1b2c3" + suffix));
    }
    for (int i = installations; i < entries_per_folder; ++i) {
        const std::string name = "Other Application " + std::to_string(i);
        if (i % 2 == 0)
            fs::create_directory(t.program_files / name);
        else
            std::ofstream(t.program_files / (name + ".txt")) << "x";
    }
    for (int i = installations * 3; i < entries_per_folder; ++i)
        fs::create_directory(t.prefs_root / ("Velmora Zantrel 1999." + std::to_string(i) + "_x"));

    ::setenv("ProgramFiles", t.program_files.c_str(), 1);
    ::setenv("APPDATA", (t.root / "AppData").c_str(), 1);
}

class NullSink final : public caseloom::shell::EventSink {
  public:
    void deliver(std::string_view, std::string_view) noexcept override {}
};

// Standard output to /dev/null for the life of the object.
class SilencedStdout {
  public:
    SilencedStdout() : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~SilencedStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

  private:
    int saved_;
};

void BM_Scan(benchmark::State& state) {
    caseloom::shell::Runtime runtime(1);
    const caseloom::shell::ShellHandle handle(std::make_shared<NullSink>(), runtime);
    std::size_t found = 0;
    {
        const SilencedStdout silenced;
        for (auto _ : state) {
            auto result = caseloom::scan_ztl_installations(handle);
            found = result ? result->size() : 0;
            benchmark::DoNotOptimize(result);
        }
    }
    if (found != installations * 3) state.SkipWithError("the scan did not find every executable");
    state.counters["records"] = static_cast<double>(found);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

// A plain listing of one folder, as `ls -U` does it: each entry's name and own type, nothing
// else.
std::size_t plain_listing(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) std::abort();
    std::size_t folders = 0;
    while (const dirent* entry = ::readdir(dir)) {
        benchmark::DoNotOptimize(std::strlen(entry->d_name));
        folders += entry->d_type == DT_DIR;
    }
    ::closedir(dir);
    return folders;
}

// The natural floor: listing each of the two folders once.
void BM_PlainListing(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain_listing(tree().program_files));
        benchmark::DoNotOptimize(plain_listing(tree().prefs_root));
    }
}
BENCHMARK(BM_PlainListing)->Unit(benchmark::kMillisecond);

// What the scan must do without a cache: the program-files folder once and the preferences
// root once for each of the 600 executables.
void BM_PlainListingPerSearch(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain_listing(tree().program_files));
        for (int i = 0; i < installations * 3; ++i)
            benchmark::DoNotOptimize(plain_listing(tree().prefs_root));
    }
}
BENCHMARK(BM_PlainListingPerSearch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    build_tree();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(tree().root, ignored);
    return 0;
}
