/*
 * Checks trimming, upper-casing, cutting and searching of text. Positions count from 1, which
 * leaves 0 free to mean "not found" in FindText. SubText and FindText throw InvalidArgument for a
 * start of 0.
 */
#include "core/text_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "core/failure.h"

namespace ombrix {
namespace {

TEST(TrimmedText, RemovesBlanksOnlyAtBothEnds) {
    EXPECT_EQ(TrimmedText("  OPEN a.nes  "), "OPEN a.nes");
    EXPECT_EQ(TrimmedText(" 8"), "8");
    // Tabs are not blanks here and stay.
    EXPECT_EQ(TrimmedText("\tX\t"), "\tX\t");
    EXPECT_EQ(TrimmedText("   "), "");
    EXPECT_EQ(TrimmedText(""), "");
}

TEST(UpperCaseText, ChangesOnlyTheLettersAToZ) {
    EXPECT_EQ(UpperCaseText("set hm true"), "SET HM TRUE");
    EXPECT_EQ(UpperCaseText("c:\\roms\\a.nes"), "C:\\ROMS\\A.NES");
    // Bytes above 0x7F pass through unchanged, whether a lone E9 or the UTF-8 pair C3 A9; a
    // toupper that follows the locale could alter them.
    EXPECT_EQ(UpperCaseText("\xe9t\xc3\xa9"), "\xe9T\xc3\xa9");
}

TEST(SubText, TakesAtMostLengthCharactersFromStart) {
    struct Case {
        std::string text;
        TextPosition start, length;
        std::string result;
    };
    // A start past the end gives an empty text and too great a length is cut, so neither is an
    // error; a negative length or a start of 0 is.
    for (const Case& c :
         {Case{"0A", 1, 1, "0"}, Case{"0A", 2, 1, "A"}, Case{"SET HM TRUE", 1, 3, "SET"},
          Case{"SET HM TRUE", 5, 7, "HM TRUE"}, Case{"abc", 5, 2, ""}, Case{"abc", 4, 1, ""},
          Case{"abc", 1, 0, ""}, Case{"abc", 2, 99, "bc"}}) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.start) + " " + std::to_string(c.length));
        EXPECT_EQ(SubText(c.text, c.start, c.length), c.result);
    }
    EXPECT_THROW(SubText("abc", 1, -1), InvalidArgument);
    EXPECT_THROW(SubText("abc", 0, 1), InvalidArgument);
}

TEST(FindText, GivesThePositionOfTheFirstOccurrence) {
    EXPECT_EQ(FindText(1, "HM TRUE", " "), 3);
    EXPECT_EQ(FindText(1, "OPEN", " "), 0);
    EXPECT_EQ(FindText(1, "C:\\ROMS\\A.NES", "\\"), 3);
    EXPECT_EQ(FindText(1, "UNKNOWN MAPPER", "UNKNOWN"), 1);
    // The result counts from the beginning of the text, not from the start given: 8, not 5.
    EXPECT_EQ(FindText(4, "C:\\ROMS\\A.NES", "\\"), 8);
    EXPECT_EQ(FindText(1, "abc", "B"), 0);
    // An empty text is found right at the start position.
    EXPECT_EQ(FindText(2, "abc", ""), 2);
    EXPECT_EQ(FindText(9, "abc", "a"), 0);
    EXPECT_THROW(FindText(0, "abc", "a"), InvalidArgument);
}

}  // namespace
}  // namespace ombrix
