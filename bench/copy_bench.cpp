// The folder copy of the collection against a plain `cp -r` of the same tree, in the same run.
//
// The tree holds 2,000 files in 3 levels of nested folders: 1,988 log files of 1 to 64 KiB and
// 12 large dumps of 24 MiB, about 350 MiB in all. Each iteration copies into a fresh destination;
// removing it, and writing back the previous copy's dirty pages, happen outside the timing.
#include "src/folder_copy.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int file_count = 2000;
constexpr int large_count = 12;
constexpr std::size_t large_size = 24u << 20;

fs::path& root() {
    static fs::path instance;
    return instance;
}
fs::path source() {
    return root() / "source";
}
fs::path destination() {
    return root() / "copy";
}

void write_file(const fs::path& path, std::size_t size, std::mt19937_64& random) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = random();
        std::memcpy(content.data() + i, &word, 8);
    }
    std::ofstream(path, std::ios::binary) << content;
}

std::uintmax_t build_tree() {
    std::string pattern = (fs::temp_directory_path() / "caseloom-copy-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root() = pattern;
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::size_t> small_size(1024, 64 * 1024);
    std::uintmax_t total = 0;
    for (int i = 0; i < file_count; ++i) {
        // 10 top folders, 5 below each, 4 below those: 200 leaf folders of 10 files.
        const fs::path folder = source() / ("day-" + std::to_string(i % 10)) /
                                ("session-" + std::to_string(i / 10 % 5)) /
                                ("part-" + std::to_string(i / 50 % 4));
        fs::create_directories(folder);
        const bool large =
            i % (file_count / large_count) == 0 && i / (file_count / large_count) < large_count;
        const std::size_t size = large ? large_size : small_size(random);
        write_file(folder / ((large ? "dump-" : "render-") + std::to_string(i) + ".log"), size,
                   random);
        total += size;
    }
    return total;
}

// Outside the timing: no copy left over, and no dirty pages of the last one still being written.
void fresh_destination() {
    fs::remove_all(destination());
    ::sync();
}

void BM_copy_dir_recursive(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fresh_destination();
        state.ResumeTiming();
        const auto copied = caseloom::copy_dir_recursive(source(), destination());
        if (!copied) state.SkipWithError(copied.error().c_str());
    }
}

void BM_cp_r(benchmark::State& state) {
    const std::string command =
        "cp -r '" + source().string() + "' '" + destination().string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fresh_destination();
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp -r failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::uintmax_t bytes = build_tree();
    for (auto* bench : {benchmark::RegisterBenchmark("copy_dir_recursive", BM_copy_dir_recursive),
                        benchmark::RegisterBenchmark("cp -r", BM_cp_r)}) {
        bench->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(3)->UseRealTime();
        bench->ReportAggregatesOnly(true);
    }
    benchmark::AddCustomContext(
        "tree", std::to_string(file_count) + " files, " + std::to_string(bytes >> 20) + " MiB");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(root());
    return 0;
}
