// Turns every file of the page folder into the embedded asset table: each file compressed with
// Brotli and stored with its uncompressed length, placed by a perfect hash, and the script hashes
// of the ".js" files.
//
//   caseloom-gen-assets <page folder> <output .cpp> <qualified accessor name> <listing>
//
// <listing> is the build's hash of the folder's file list, recorded in the output so that a
// changed listing changes the command and the table is made anew.
#include "tools/asset_gen/perfect_hash.hpp"
#include "tools/codegen/cpp_literal.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using caseloom::codegen::string_view_literal;

namespace {

struct Asset {
    std::string key;
    std::vector<std::uint8_t> compressed;
    std::size_t size;         // uncompressed
    std::string script_hash;  // empty unless the key ends in ".js"
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               bytes.size(), bytes.data(), &size, out.data())) {
        return {};
    }
    out.resize(size);
    return out;
}

// "'sha256-<standard Base64 of the digest>'".
std::string script_hash(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int written = EVP_EncodeBlock(base64, digest, static_cast<int>(length));
    return "'sha256-" + std::string(reinterpret_cast<char*>(base64), written) + "'";
}

// Every regular file below `root`, keyed "/" + its path with "/" between folders, in byte order.
std::vector<Asset> read_assets(const fs::path& root, std::string& error) {
    std::vector<Asset> assets;
    if (!fs::is_directory(root)) return assets;  // no page yet: an empty table
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const auto bytes = read_file(entry.path());
        Asset asset{"/" + fs::relative(entry.path(), root).generic_string(),
                    compress(bytes),
                    bytes.size(),
                    {}};
        if (asset.compressed.empty()) {
            error = "cannot compress " + entry.path().string();
            return {};
        }
        if (asset.key.ends_with(".js")) asset.script_hash = script_hash(bytes);
        assets.push_back(std::move(asset));
    }
    std::ranges::sort(assets, {}, &Asset::key);
    return assets;
}

std::string generate(const std::vector<Asset>& assets, const fs::path& root,
                     const std::string& accessor, const std::string& listing, std::string& error) {
    const std::size_t split = accessor.rfind("::");
    const std::string space = split == std::string::npos ? "" : accessor.substr(0, split);
    const std::string name = split == std::string::npos ? accessor : accessor.substr(split + 2);

    std::string out = "// Generated from " + root.generic_string() +
                      " by caseloom-gen-assets when the program is built. Do not edit.\n"
                      "// Listing " +
                      listing +
                      ".\n"
                      "#include \"shell/core/assets.hpp\"\n\n"
                      "namespace {\n\n"
                      "using caseloom::shell::AssetEntry;\n"
                      "using caseloom::shell::AssetTable;\n"
                      "using caseloom::shell::DisplacementPair;\n\n";
    if (assets.empty()) {
        out += "constexpr AssetTable table{0, {}, {}, {}};\n\n";
    } else {
        // One blob; identical files share their bytes.
        std::vector<std::uint8_t> blob;
        std::map<std::vector<std::uint8_t>, std::size_t> offsets;
        std::vector<std::size_t> offset_of;
        for (const auto& asset : assets) {
            const auto [at, inserted] = offsets.try_emplace(asset.compressed, blob.size());
            if (inserted) blob.insert(blob.end(), asset.compressed.begin(), asset.compressed.end());
            offset_of.push_back(at->second);
        }
        std::vector<std::string> keys;
        for (const auto& asset : assets) keys.push_back(asset.key);
        const auto index = caseloom::asset_gen::build_perfect_hash(keys);
        if (!index) {
            error = index.error();
            return {};
        }

        out += "alignas(16) constexpr unsigned char blob[] = {\n" +
               caseloom::codegen::byte_list(blob) + "};\n\n";
        out += "constexpr AssetEntry entries[] = {\n";
        for (const std::size_t k : index->slot_to_key) {
            out += "    {" + string_view_literal(assets[k].key) + ", {blob + " +
                   std::to_string(offset_of[k]) + ", " +
                   std::to_string(assets[k].compressed.size()) + "}, " +
                   std::to_string(assets[k].size) + "},\n";
        }
        out += "};\n\nconstexpr DisplacementPair displacements[] = {\n";
        for (const auto& pair : index->displacements) {
            out += "    {" + std::to_string(pair.d1) + "u, " + std::to_string(pair.d2) + "u},\n";
        }
        out += "};\n\n";
        std::string hashes;
        for (const auto& asset : assets) {
            if (!asset.script_hash.empty())
                hashes += "    " + string_view_literal(asset.script_hash) + ",\n";
        }
        if (hashes.empty()) {
            out += "constexpr AssetTable table{" + std::to_string(index->hash_key) +
                   "ull, displacements, entries, {}};\n\n";
        } else {
            out += "constexpr std::string_view script_hashes[] = {\n" + hashes + "};\n\n";
            out += "constexpr AssetTable table{" + std::to_string(index->hash_key) +
                   "ull, displacements, entries, script_hashes};\n\n";
        }
    }
    out += "}  // namespace\n\n";
    if (!space.empty()) out += "namespace " + space + " {\n\n";
    out += "const caseloom::shell::AssetTable& " + name + "() { return table; }\n";
    if (!space.empty()) out += "\n}  // namespace " + space + "\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(
            stderr,
            "usage: caseloom-gen-assets <page folder> <output .cpp> <accessor> <listing>\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::string error;
    const auto assets = read_assets(root, error);
    std::string source;
    if (error.empty()) source = generate(assets, root, argv[3], argv[4], error);
    if (error.empty()) caseloom::codegen::write_if_changed(argv[2], source, error);
    if (!error.empty()) {
        std::fprintf(stderr, "caseloom-gen-assets: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
