#pragma once
// The fixture pages as the build embeds them (with and without a page shell), and the folder
// their files come from, to compare the tables with.
#include "shell/core/assets.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace caseloom::testing {

const shell::AssetTable& fixture_page_table();
const shell::AssetTable& fixture_table_without_index();

inline const std::filesystem::path fixtures = CASELOOM_CONTEXT_FIXTURES;

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace caseloom::testing
