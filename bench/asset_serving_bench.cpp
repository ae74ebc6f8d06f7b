// Serving the largest embedded asset, next to decompressing the same stored stream with the
// brotli command line tool and with one call of the Brotli library, in the same run.
#include "shell/asset_serving.hpp"
#include "src/context/context_data.hpp"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using caseloom::shell::AssetEntry;

const AssetEntry& largest_asset() {
    static const AssetEntry& largest =
        *std::ranges::max_element(caseloom::context::generated::page_asset_table().entries, {},
                                  [](const AssetEntry& entry) { return entry.value.size(); });
    return largest;
}

std::string request_address(std::string_view key) {
    std::string address(caseloom::shell::embedded_origin);
    for (const char c : key) {
        if (c == ' ') {
            address += "%20";
        } else {
            address.push_back(c);
        }
    }
    return address;
}

std::size_t uncompressed_size() {
    return caseloom::shell::lookup_asset(caseloom::context::generated::page_asset_table(),
                                         largest_asset().key)
        ->size();
}

void serve_asset(benchmark::State& state) {
    const caseloom::shell::PageAssets assets(caseloom::context::generated::page_asset_table());
    const std::string address = request_address(largest_asset().key);
    for (auto _ : state) {
        auto response = caseloom::shell::serve_asset(assets, address);
        benchmark::DoNotOptimize(response.body.data());
        if (response.status != 200) state.SkipWithError("the asset was not served");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_size()));
    state.SetLabel(std::string(largest_asset().key) + ", " +
                   std::to_string(largest_asset().value.size()) + " bytes stored");
}

// The whole stream in one library call into a fresh buffer of the known size, as a response
// would own it: the decoder's own speed.
void brotli_library_one_shot(benchmark::State& state) {
    const auto stream = largest_asset().value;
    const std::size_t expected = uncompressed_size();
    for (auto _ : state) {
        std::vector<std::uint8_t> out(expected);
        std::size_t size = out.size();
        if (BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS) {
            state.SkipWithError("the stream did not decompress");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * expected));
}

// `brotli -d` of the stored stream, written to a file once, output to /dev/null.
void brotli_command_line(benchmark::State& state) {
    const fs::path file =
        fs::temp_directory_path() / ("caseloom-bench-" + std::to_string(getpid()) + ".br");
    {
        const auto stream = largest_asset().value;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()),
                   static_cast<std::streamsize>(stream.size()));
    }
    const std::string path = file.string();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("brotli"), const_cast<char*>("-d"),
                        const_cast<char*>("-c"), const_cast<char*>(path.c_str()), nullptr};
        pid_t child = 0;
        const int spawned = posix_spawnp(&child, "brotli", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("brotli -d failed");
            break;
        }
    }
    fs::remove(file);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_size()));
}

BENCHMARK(serve_asset)->Unit(benchmark::kMillisecond);
BENCHMARK(brotli_library_one_shot)->Unit(benchmark::kMillisecond);
BENCHMARK(brotli_command_line)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
