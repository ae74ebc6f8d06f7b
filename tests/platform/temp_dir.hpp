#pragma once
// A fixture for the platform tests that work on real files: a fresh temporary tree per test.
#include "tests/support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace caseloom::testing {

class TempDir : public ::testing::Test {
  protected:
    TempTree tree_;
    const std::filesystem::path root_ = tree_.root();
};

}  // namespace caseloom::testing
