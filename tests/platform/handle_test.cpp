/*
 * Checks Handle's ownership rules by recording every release in order. A moved-from handle is
 * empty, assignment releases the old value first, and self-move keeps the value. release() hands a
 * value back without releasing it, while reset and put() release what they replace. -1 marks no
 * descriptor, and pointer handles release through a function taking void*.
 */
#include "platform/handle.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace caseloom::platform {
namespace {

// Every release, in order: what a handle gave back and when.
std::vector<int> released;

void release_number(int value) {
    released.push_back(value);
}
void release_untyped(void* value) {
    released.push_back(*static_cast<int*>(value));
}

using Descriptor = Handle<int, release_number, -1>;

class Handles : public ::testing::Test {
  protected:
    // The record is global and shared by every test here, so it is cleared before each one.
    void SetUp() override { released.clear(); }
};

TEST_F(Handles, EachValueIsReleasedOnceWhereverOwnershipGoes) {
    {
        Descriptor first(3);
        Descriptor moved(std::move(first));
        EXPECT_FALSE(first);
        Descriptor assigned(4);
        assigned = std::move(moved);  // 4 goes now, 3 when the scope ends
        EXPECT_EQ(released, std::vector<int>{4});
        // A self-move must neither release the value nor lose it.
        assigned = std::move(assigned);
        EXPECT_EQ(assigned.get(), 3);
    }
    EXPECT_EQ(released, (std::vector<int>{4, 3}));

    Descriptor given(5);
    EXPECT_EQ(given.release(), 5);
    Descriptor replaced(6);
    replaced.reset(7);
    *replaced.put() = 8;  // the slot a C call fills in: 7 is released first
    EXPECT_EQ(released, (std::vector<int>{4, 3, 6, 7}));
}

TEST_F(Handles, ZeroIsADescriptorAndMinusOneIsNone) {
    {
        const Descriptor zero(0);
        EXPECT_TRUE(zero);
        const Descriptor none(-1);
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(released, std::vector<int>{0});
}

TEST_F(Handles, PointersGoToAReleaseTakingVoidPointer) {
    int value = 9;
    {
        const Handle<int*, release_untyped> owned(&value);
        EXPECT_EQ(owned.operator->(), &value);
        const Handle<int*, release_untyped> empty;
        EXPECT_FALSE(empty);
    }
    EXPECT_EQ(released, std::vector<int>{9});
}

}  // namespace
}  // namespace caseloom::platform
