#pragma once
// Checks of an embedded asset table against the folder it was made from: every file whole, with
// its recorded length, and the script hashes as the openssl tool computes them.
#include "platform/handle.hpp"
#include "shell/core/assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace caseloom::testing {

namespace asset_checks {
namespace fs = std::filesystem;

inline std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every file of `folder`, by key in byte order.
inline std::vector<std::pair<std::string, fs::path>> files_by_key(const fs::path& folder) {
    std::vector<std::pair<std::string, fs::path>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.emplace_back("/" + fs::relative(entry.path(), folder).generic_string(),
                               entry.path());
        }
    }
    std::ranges::sort(files);
    return files;
}

inline void expect_table_holds_folder(const shell::AssetTable& table, const fs::path& folder) {
    const auto files = files_by_key(folder);
    ASSERT_EQ(table.entries.size(), files.size()) << folder;
    for (const auto& [key, path] : files) {
        const auto bytes = shell::lookup_asset(table, key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(*bytes, asset_checks::file_bytes(path)) << key;
        // The recorded length is what the buffer is reserved at.
        EXPECT_EQ(shell::find_asset(table, key)->size, fs::file_size(path)) << key;
        EXPECT_EQ(bytes->capacity(), bytes->size()) << key;
    }
}

// "'sha256-" + Base64(SHA-256(file)) + "'", computed by the openssl command line tool.
inline std::string independent_script_hash(const fs::path& file) {
    const std::string command =
        "openssl dgst -sha256 -binary '" + file.string() + "' | openssl base64 -A";
    const platform::Handle<FILE*, pclose> pipe(popen(command.c_str(), "r"));
    std::string out;
    std::array<char, 256> chunk;
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        out.append(chunk.data(), n);
    return "'sha256-" + out + "'";
}

inline void expect_script_hashes(const shell::AssetTable& table, const fs::path& folder) {
    std::vector<std::string> expected;
    for (const auto& [key, path] : files_by_key(folder)) {
        if (key.ends_with(".js")) expected.push_back(independent_script_hash(path));
    }
    const std::vector<std::string> hashes(table.script_hashes.begin(), table.script_hashes.end());
    EXPECT_EQ(hashes, expected) << folder;
    for (const auto& hash : hashes) EXPECT_EQ(hash.size(), 53u) << hash;
}

}  // namespace asset_checks

using asset_checks::expect_script_hashes;
using asset_checks::expect_table_holds_folder;

}  // namespace caseloom::testing
