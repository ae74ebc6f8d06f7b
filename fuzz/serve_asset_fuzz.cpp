// Serving the embedded page for any request address, and the asset key of any path: every
// answer is the index page, an asset or a 500, and a key is found only as itself.
#include "fuzz_input.hpp"
#include "shell/core/asset_serving.hpp"
#include "shell/core/assets.hpp"
#include "src/context/app_context.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace caseloom;
    static const shell::AppContext context = context::build_app_context();
    const std::string_view text = fuzz::as_text(data, size);
    const shell::AssetResponse response = shell::serve_asset(*context.page_assets, text);
    fuzz::require(response.status == 200 || response.status == 500);
    const std::string key = shell::asset_key(text);
    fuzz::require(key.starts_with("/"));
    const shell::AssetTable& table = context.page_assets->table();
    const shell::AssetEntry* entry = shell::find_asset(table, text);
    fuzz::require(!entry || entry->key == text);
    return 0;
}
