/*
 * Checks a table of texts against MessageLines, which turns carriage returns and CR LF pairs into
 * single line feeds and leaves other text as it is.
 */
#include "core/message_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix {
namespace {

TEST(MessageLines, EveryBreakBecomesOneLineFeed) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // Only CR directly followed by LF counts as one break, so the reverse order gives two. Breaks
    // are not merged or trimmed: an empty line and a break at the end both survive.
    for (const Case& c : {
             Case{"no break", "Saved!", "Saved!"},
             Case{"carriage return", "Script error, execution halted.\rLine  3",
                  "Script error, execution halted.\nLine  3"},
             Case{"two in a row keep the empty line", "updates\r\rJust", "updates\n\nJust"},
             Case{"CR LF is one break", "a\r\nb", "a\nb"},
             Case{"CR LF twice is two", "a\r\n\r\nb", "a\n\nb"},
             Case{"LF CR is two", "a\n\rb", "a\n\nb"},
             Case{"line feed alone stays", "a\nb", "a\nb"},
             Case{"at the end", "a\r", "a\n"},
             Case{"CR LF at the end", "a\r\n", "a\n"},
             Case{"empty", "", ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageLines(c.text), c.shown);
    }
}

}  // namespace
}  // namespace ombrix
