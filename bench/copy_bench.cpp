// The folder copy of the collection against a plain `cp -r` of the same tree, one regime at a
// time, the two sides taking turns (in an order reversed every other round):
//
//   copy_bench [ROUNDS]      (default 9)
//
// The regimes: 2,000 small files of 1 to 64 KiB; 6 large files of 64 MiB; 20,000 tiny files of
// 16 to 256 bytes; each in nested folders of 10 files. Each copy goes into a fresh destination;
// removing the last one, and writing back its dirty pages, happen outside the timing. Prints per
// regime and side the median and the spread (lowest–highest) of the copy's time, the ratio of
// the medians (`cp -r` / ours: above 1 when ours is faster) and the machine's load.
#include "src/commands/folder_copy.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Regime {
    const char* name;
    int file_count;
    std::size_t smallest;
    std::size_t largest;
};

constexpr Regime regimes[] = {
    {"2,000 small files", 2000, 1024, 64 * 1024},
    {"6 large files", 6, 64u << 20, 64u << 20},
    {"20,000 tiny files", 20000, 16, 256},
};

void write_file(const fs::path& path, std::size_t size, std::mt19937_64& random) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = random();
        std::memcpy(content.data() + i, &word, 8);
    }
    std::ofstream(path, std::ios::binary) << content;
}

// 10 files a folder, the folders nested three deep (10 at the top, 10 below each, and so on).
std::uintmax_t build_tree(const fs::path& source, const Regime& regime) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::size_t> size(regime.smallest, regime.largest);
    std::uintmax_t total = 0;
    for (int i = 0; i < regime.file_count; ++i) {
        const int folder = i / 10;
        const fs::path place = source / ("day-" + std::to_string(folder % 10)) /
                               ("session-" + std::to_string(folder / 10 % 10)) /
                               ("part-" + std::to_string(folder / 100));
        fs::create_directories(place);
        const std::size_t bytes = size(random);
        write_file(place / ("render-" + std::to_string(i) + ".log"), bytes, random);
        total += bytes;
    }
    return total;
}

double seconds_of(const std::function<bool()>& copy, const fs::path& destination) {
    fs::remove_all(destination);
    ::sync();  // no dirty pages of the last copy still being written
    const auto start = std::chrono::steady_clock::now();
    if (!copy()) {
        std::fprintf(stderr, "copy_bench: a copy failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    std::string pattern = (fs::temp_directory_path() / "caseloom-copy-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path root = pattern;
    const fs::path source = root / "source";
    const fs::path destination = root / "copy";
    const std::string cp_command = "cp -r '" + source.string() + "' '" + destination.string() + "'";
    const std::function<bool()> ours = [&] {
        return caseloom::copy_dir_recursive(source, destination).has_value();
    };
    const std::function<bool()> cp = [&] { return std::system(cp_command.c_str()) == 0; };

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("%d interleaved rounds a regime; load average %.2f at the start\n", rounds,
                load[0]);
    std::printf("%-18s %-6s %12s %17s %7s\n", "regime", "side", "median (ms)", "spread (ms)",
                "cp/ours");
    for (const Regime& regime : regimes) {
        fs::remove_all(source);
        const std::uintmax_t bytes = build_tree(source, regime);
        seconds_of(ours, destination);  // warm both sides once
        seconds_of(cp, destination);
        std::vector<double> times[2];
        for (int round = 0; round < rounds; ++round) {
            const bool cp_first = round % 2;
            times[cp_first ? 1 : 0].push_back(seconds_of(cp_first ? cp : ours, destination));
            times[cp_first ? 0 : 1].push_back(seconds_of(cp_first ? ours : cp, destination));
        }
        const char* sides[] = {"ours", "cp -r"};
        for (int side = 0; side < 2; ++side) {
            const auto [lowest, highest] = std::ranges::minmax(times[side]);
            std::printf("%-18s %-6s %12.1f %8.1f–%-8.1f", regime.name, sides[side],
                        median(times[side]) * 1000, lowest * 1000, highest * 1000);
            if (side == 1) std::printf(" %7.2f", median(times[1]) / median(times[0]));
            std::printf("\n");
        }
        std::printf("%-18s %llu MiB\n", "", static_cast<unsigned long long>(bytes >> 20));
    }
    getloadavg(load, 3);
    std::printf("load average %.2f at the end\n", load[0]);
    fs::remove_all(root);
    return 0;
}
