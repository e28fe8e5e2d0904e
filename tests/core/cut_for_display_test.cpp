/*
 * Checks that CutForDisplay returns a text within its byte limit unchanged, and otherwise cuts it
 * at the end of a whole UTF-8 character, early enough for the ellipsis to fit.
 */
#include "core/cut_for_display.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix {
namespace {

TEST(CutForDisplay, CutsALongTextWithAnEllipsisNeverInsideACharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        std::string shown;
    };
    // Three bytes in UTF-8, so a limit of 10 leaves 7 for text: "0123456" fits, but "ab" and two
    // CJK characters need 8, so only the first character stays.
    const std::string ellipsis = "\u2026";
    // Each of the CJK characters is three bytes long.
    for (const Case& c : {
             Case{"short", "Castle Quest", 20, "Castle Quest"},
             Case{"exactly the limit", "0123456789", 10, "0123456789"},
             Case{"one byte over", "0123456789A", 10, "0123456" + ellipsis},
             Case{"empty", "", 0, ""},
             Case{"inside the first character", "ab\u9b54\u754c\u6751", 7, "ab" + ellipsis},
             Case{"inside the second", "ab\u9b54\u754c\u6751", 10, "ab\u9b54" + ellipsis},
             Case{"between two", "ab\u9b54\u754c\u6751\u6751", 11, "ab\u9b54\u754c" + ellipsis},
             Case{"a limit below the ellipsis", "abcdef", 2, ellipsis},
         }) {
        SCOPED_TRACE(c.name);
        std::string shown = CutForDisplay(c.text, c.maxBytes);
        EXPECT_EQ(shown, c.shown);
        // A limit of 2 cannot hold the ellipsis, which then stands alone and exceeds it.
        if (c.text.size() > c.maxBytes && c.maxBytes >= ellipsis.size()) {
            EXPECT_LE(shown.size(), c.maxBytes);
        }
    }
    std::string huge(1 << 20, 'N');
    EXPECT_EQ(CutForDisplay(huge, shownNameBytes).size(), shownNameBytes);
}

}  // namespace
}  // namespace ombrix
