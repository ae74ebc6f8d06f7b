// The program's embedded page checked against the page folder's files.
#include "src/context/context_data.hpp"
#include "tests/support/asset_table_checks.hpp"

#include <gtest/gtest.h>

namespace caseloom {
namespace {

const std::filesystem::path page_folder = CASELOOM_PAGE_FOLDER;

TEST(ProgramPageAssets, HoldEveryFileOfThePageFolderUnchangedWithItsLength) {
    testing::expect_table_holds_folder(context::generated::page_asset_table(), page_folder);
}

TEST(ProgramPageAssets, ScriptHashesAreTheSha256OfEachScriptInKeyOrder) {
    testing::expect_script_hashes(context::generated::page_asset_table(), page_folder);
}

}  // namespace
}  // namespace caseloom
