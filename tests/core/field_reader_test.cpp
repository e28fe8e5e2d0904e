/*
 * Checks how FieldReader cuts text into fields and when it refuses to go on. One table of named
 * cases runs twice, from a string in memory and from a file on disk, and both runs drain the
 * reader through the same helper, so the two sources must give equal lists. The separate tests
 * cover what small texts can't show: chunk boundaries, the length limit, an endless stream, and
 * paths that can't be read as files.
 */
#include "core/field_reader.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/failure.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

// Asks AtEnd before each read, then reads once more to check that going past the end throws. For
// an empty text the loop body never runs, but that last read must still throw.
std::vector<std::string> AllFields(FieldReader reader) {
    std::vector<std::string> fields;
    while (!reader.AtEnd()) {
        fields.push_back(reader.ReadField());
    }
    EXPECT_THROW(reader.ReadField(), InputPastEnd);
    return fields;
}

struct ReaderCase {
    std::string name;
    std::string text;
    std::vector<std::string> fields;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReaderCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class FieldReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(FieldReaderTest, SplitsTextIntoFields) {
    EXPECT_EQ(AllFields(FieldReader(GetParam().text)), GetParam().fields);
}

TEST_P(FieldReaderTest, ReadsTheSameFromAFile) {
    testing::TempDir dir;
    std::string path = dir.File("fields.txt");
    testing::WriteFileBytes(path, GetParam().text);
    EXPECT_EQ(AllFields(FieldReader::OpenFile(path)), GetParam().fields);
}

using Fields = std::vector<std::string>;

// A separator ends a field rather than starting one: "A," gives one field, while "A,," gives "A"
// and an empty one. The texts are C literals, so a zero byte would cut them short. A hex escape
// also takes in any hex digits after it, so the text following "\xBF" has to begin with another
// character, as the S of "SET" does.
INSTANTIATE_TEST_SUITE_P(
    Rules, FieldReaderTest,
    ::testing::Values(
        ReaderCase{"OneLine", "MMC1\r\n", {"MMC1"}},
        ReaderCase{"LeadingBlanks", "  MMC3\r\n", {"MMC3"}},
        ReaderCase{"LeadingTabs", "\t \tMMC3\r\n", {"MMC3"}},
        ReaderCase{"TrailingBlanksDropped", "MMC3   \r\n", {"MMC3"}},
        ReaderCase{"Commas", "SET HM TRUE,SET T TRUE\r\n", {"SET HM TRUE", "SET T TRUE"}},
        ReaderCase{"QuotedComma", "\"OPEN C:\\A,B.NES\"\r\n", {"OPEN C:\\A,B.NES"}},
        ReaderCase{"UnquotedCommaSplits", "OPEN C:\\A,B.NES\r\n", {"OPEN C:\\A", "B.NES"}},
        ReaderCase{"EmptyLineBetween", "A\r\n\r\nB\r\n", {"A", "", "B"}},
        ReaderCase{"LastLineEnded", "A\r\n", {"A"}}, ReaderCase{"LastLineUnended", "A", {"A"}},
        ReaderCase{"BlankLineAtEnd", "A\r\n\r\n", {"A", ""}},
        ReaderCase{"LoneCarriageReturn", "A\rB\r", {"A", "B"}},
        ReaderCase{"LoneLineFeed", "A\nB\n", {"A", "B"}},
        ReaderCase{"EmptyBetweenCommas", "A,,B", {"A", "", "B"}},
        ReaderCase{"CommaBeforeLineEnd", "A,\r\nB", {"A", "", "B"}},
        ReaderCase{"CommaAtEnd", "A,", {"A"}}, ReaderCase{"TwoCommasAtEnd", "A,,", {"A", ""}},
        ReaderCase{"CommaAtEndOfLastLine", "A,B,", {"A", "B"}},
        ReaderCase{"ByteOrderMark", "\xEF\xBB\xBFSET PRG 1\r\n", {"SET PRG 1"}},
        ReaderCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {}},
        ReaderCase{"ByteOrderMarkLaterStays", "A\r\n\xEF\xBB\xBF", {"A", "\xEF\xBB\xBF"}},
        ReaderCase{"PartOfAByteOrderMarkStays", "\xEF\xBBX", {"\xEF\xBBX"}},
        ReaderCase{"AfterClosingQuoteDropped", "\"A\"xyz,B", {"A", "B"}},
        ReaderCase{"QuoteInsideUnquotedStays", "say \"hi\",B", {"say \"hi\"", "B"}},
        ReaderCase{"QuotedLineEnd", "\"A\r\nB\"\r\nC", {"A\r\nB", "C"}},
        ReaderCase{"UnclosedQuoteRunsToEnd", "\"A,B\r\nC", {"A,B\r\nC"}},
        ReaderCase{"QuotedBlanksKept", "\"  A  \"", {"  A  "}}, ReaderCase{"EmptyText", "", {}},
        ReaderCase{"OnlyBlanks", "   ", {""}},
        ReaderCase{"EightBitBytes", "\xff\xfe\x01\r\n", {"\xff\xfe\x01"}}),
    testing::CaseName());

TEST(FieldReader, ReadsFieldsAcrossChunkBoundaries) {
    // Fields that straddle the reader's 64 KiB chunks come out whole.
    std::string text;
    Fields expected;
    const int count = 30000;
    // Quoting has a period of three and the separator one of two, so the combinations mix: 0 is
    // quoted and ends a line, 1 is bare before a comma, 3 is quoted before a comma. The text comes
    // to about 374,000 bytes, more than five chunks.
    for (int i = 0; i < count; ++i) {
        std::string field = "field" + std::to_string(i);
        // The last index, 29999, is odd and would get a comma; the second test gives it a line end
        // instead.
        bool comma = i % 2 == 1 && i + 1 < count;
        text += (i % 3 == 0 ? "\"" + field + ",x\"" : field) + (comma ? "," : "\r\n");
        expected.push_back(i % 3 == 0 ? field + ",x" : field);
    }
    testing::TempDir dir;
    std::string path = dir.File("big.txt");
    testing::WriteFileBytes(path, text);
    EXPECT_EQ(AllFields(FieldReader::OpenFile(path)), expected);
}

TEST(FieldReader, AFieldLongerThanTheLimitFailsAndBoundsTheReading) {
    const std::size_t limit = FieldReader::maxFieldLength;
    struct Case {
        std::string name;
        std::string text;
        bool fails;
    };
    for (const Case& c : {
             // The limit is on what is read, not on what is returned: blanks that would be dropped
             // count, and so does quoting, since exactly the limit of letters fails once quoted.
             Case{"at the limit", std::string(limit, 'a') + "\r\nB", false},
             Case{"one past it", std::string(limit + 1, 'a') + "\r\nB", true},
             Case{"blanks in front count", std::string(limit, ' ') + "a,B", true},
             Case{"quoted", "\"" + std::string(limit, 'a') + "\"", true},
             Case{"no separator at all", std::string(3 * limit, '\0'), true},
         }) {
        SCOPED_TRACE(c.name);
        FieldReader reader(c.text);
        if (c.fails) {
            EXPECT_THROW(reader.ReadField(), FieldTooLong);
        } else {
            EXPECT_EQ(reader.ReadField().size(), limit);
            // Reading on shows that the line end behind a field of full length is still consumed
            // as its separator.
            EXPECT_EQ(reader.ReadField(), "B");
        }
    }
}

TEST(FieldReader, AnEndlessStreamEndsAtTheLimit) {
    if (!testing::FileExists("/dev/zero")) {
        GTEST_SKIP() << "no /dev/zero";
    }
    FieldReader reader = FieldReader::OpenStream("/dev/zero");
    EXPECT_FALSE(reader.FromRegularFile());
    // Zero bytes are no separators, so without the limit this read would never return.
    EXPECT_THROW(reader.ReadField(), FieldTooLong);
}

TEST(FieldReader, OpenFileRefusesWhatIsNoRegularFile) {
    testing::TempDir dir;
    // Nothing ever opens the pipe for writing, so an ordinary blocking open would hang here
    // instead of failing.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0666), 0);
    for (const std::string& path : {dir.File("fifo"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(FieldReader::OpenFile(path), FileError);
    }
}

TEST(FieldReader, AMissingFileFailsWithItsPath) {
    testing::TempDir dir;
    std::string path = dir.File("missing.dat");
    try {
        FieldReader::OpenFile(path);
        FAIL() << "opened a missing file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_NE(error.reason(), "");
    }
}

TEST(FieldReader, ADirectoryFailsWhenRead) {
    testing::TempDir dir;
    // The statement holds both the open and the first AtEnd, so the error may come from either.
    EXPECT_THROW(
        {
            FieldReader reader = FieldReader::OpenFile(dir.path());
            reader.AtEnd();
        },
        FileError);
}

}  // namespace
}  // namespace ombrix
