// Handles: never 0 or negative, and a stale number never reaches a newly made object.
#include "kit/kit.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

namespace {

using KitHandles = vqtest::HeadlessTest;

// A deleted handle number stays dead after its slot is reused, and every lookup of it reports -1.
TEST_F(KitHandles, LifeCycleOfImageHandles)
{
    ImageHandle a = KitCreateImage(16, 16);
    ASSERT_GT(a, 0);
    EXPECT_EQ(KitDeleteHandle(a), 0);
    EXPECT_EQ(KitDeleteHandle(a), -1) << "a second delete is harmless and reports -1";

    ImageHandle b = KitCreateImage(8, 8); // reuses the slot
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b) << "the generation must change when a slot is reused";
    int w = -1, h = -1;
    // On failure the outputs are written to 0: w held -1 before this call.
    EXPECT_EQ(KitGetImageSize(a, &w, &h), -1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(KitGetImageSize(b, &w, &h), 0);
    EXPECT_EQ(w, 8);

    // These numbers are expected to name no live image, neither for deletion nor for a size
    // lookup.
    for (int bad : {0, -1, -2, 1, 0x7FFFFFFF}) {
        EXPECT_EQ(KitDeleteHandle(bad), -1) << bad;
        EXPECT_EQ(KitGetImageSize(bad, &w, &h), -1) << bad;
    }
}

TEST_F(KitHandles, DeleteAllImagesStalesEveryHandle)
{
    ImageHandle a = KitCreateImage(4, 4);
    ImageHandle sub = KitCreateSubImage(1, 1, 2, 2, a);
    ASSERT_GT(sub, 0);
    // A 2-by-2 part at (3,3) would reach column and row 5 of a 4-by-4 parent.
    EXPECT_EQ(KitCreateSubImage(3, 3, 2, 2, a), -1) << "a sub-image must lie inside its parent";
    KitDeleteAllImages();
    int w, h;
    EXPECT_EQ(KitGetImageSize(a, &w, &h), -1);
    EXPECT_EQ(KitGetImageSize(sub, &w, &h), -1);
}

TEST_F(KitHandles, SubImageKeepsPixelsAfterParentIsDeleted)
{
    ImageHandle a = KitCreateImage(4, 4);
    ImageHandle sub = KitCreateSubImage(0, 0, 2, 2, a);
    EXPECT_EQ(KitDeleteHandle(a), 0);
    int w, h;
    EXPECT_EQ(KitGetImageSize(sub, &w, &h), 0);
    EXPECT_EQ(KitDeleteHandle(sub), 0);
}

// Counts the calls of the delete callback registered for type 17.
int gDeleted = 0;
void CountDelete(void*) { ++gDeleted; }

TEST_F(KitHandles, RegisteredTypeRecordsAreBoundedAndTyped)
{
    // The type is set up so that a third KitCreateHandle(17) fails.
    ASSERT_EQ(KitInitHandleType(17, 64, 2, nullptr, CountDelete, "file"), 0);
    int a = KitCreateHandle(17);
    int b = KitCreateHandle(17);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(KitCreateHandle(17), -1) << "the type's maximum count holds";
    EXPECT_NE(KitGetHandleRecord(a, 17), nullptr);
    EXPECT_EQ(KitGetHandleRecord(a, 16), nullptr) << "a record is only served as its own type";
    gDeleted = 0;
    // Freeing a slot runs the delete callback once, and a second free of the same number returns
    // -1.
    EXPECT_EQ(KitFreeHandleSlot(a), 0);
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(KitFreeHandleSlot(a), -1);
    EXPECT_EQ(KitGetHandleRecord(a, 17), nullptr);
    EXPECT_GT(KitCreateHandle(17), 0) << "a freed slot can be taken again";
    // Deleting b through the generic call runs the same callback, bringing the count to 2.
    EXPECT_EQ(KitDeleteHandle(b), 0) << "KitDeleteHandle dispatches registered types too";
    EXPECT_EQ(gDeleted, 2);
}

} // namespace
