/*
 * Checks that text is cut at its first space, which goes to neither part, and that text without a
 * space throws.
 */
#include "script/split_at_first_blank.h"

#include <gtest/gtest.h>

#include "core/failure.h"

namespace ombrix {
namespace {

TEST(SplitAtFirstBlank, KeepsEverythingAfterTheFirstBlank) {
    struct Case {
        const char* text;
        const char* head;
        const char* tail;
    };
    // Further spaces stay in the tail, and a tab does not split: "A\tB C" gives "A\tB" and "C".
    for (const Case& c : {Case{"HM TRUE", "HM", "TRUE"}, Case{"HM  TRUE", "HM", " TRUE"},
                          Case{"OPEN C:\\MY ROMS\\A.NES", "OPEN", "C:\\MY ROMS\\A.NES"},
                          Case{"A ", "A", ""}, Case{" A", "", "A"}, Case{"A\tB C", "A\tB", "C"}}) {
        SCOPED_TRACE(c.text);
        SplitText split = SplitAtFirstBlank(c.text);
        EXPECT_EQ(split.head, c.head);
        EXPECT_EQ(split.tail, c.tail);
    }
    for (const char* text : {"", "SAVE", "A\tB"}) {
        EXPECT_THROW(SplitAtFirstBlank(text), InvalidArgument) << text;
    }
}

}  // namespace
}  // namespace ombrix
