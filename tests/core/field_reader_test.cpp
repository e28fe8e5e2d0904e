#include "core/field_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/failure.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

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
        ReaderCase{"CommaAtEnd", "A,", {"A", ""}},
        ReaderCase{"AfterClosingQuoteDropped", "\"A\"xyz,B", {"A", "B"}},
        ReaderCase{"QuoteInsideUnquotedStays", "say \"hi\",B", {"say \"hi\"", "B"}},
        ReaderCase{"QuotedLineEnd", "\"A\r\nB\"\r\nC", {"A\r\nB", "C"}},
        ReaderCase{"UnclosedQuoteRunsToEnd", "\"A,B\r\nC", {"A,B\r\nC"}},
        ReaderCase{"QuotedBlanksKept", "\"  A  \"", {"  A  "}}, ReaderCase{"EmptyText", "", {}},
        ReaderCase{"OnlyBlanks", "   ", {""}},
        ReaderCase{"EightBitBytes", "\xff\xfe\x01\r\n", {"\xff\xfe\x01"}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(FieldReader, ReadsFieldsAcrossChunkBoundaries) {
    // Fields that straddle the reader's 64 KiB chunks come out whole.
    std::string text;
    Fields expected;
    const int count = 30000;
    for (int i = 0; i < count; ++i) {
        std::string field = "field" + std::to_string(i);
        bool comma = i % 2 == 1 && i + 1 < count;
        text += (i % 3 == 0 ? "\"" + field + ",x\"" : field) + (comma ? "," : "\r\n");
        expected.push_back(i % 3 == 0 ? field + ",x" : field);
    }
    testing::TempDir dir;
    std::string path = dir.File("big.txt");
    testing::WriteFileBytes(path, text);
    EXPECT_EQ(AllFields(FieldReader::OpenFile(path)), expected);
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
    EXPECT_THROW(
        {
            FieldReader reader = FieldReader::OpenFile(dir.path());
            reader.AtEnd();
        },
        FileError);
}

}  // namespace
}  // namespace ombrix
