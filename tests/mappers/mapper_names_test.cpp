#include "mappers/mapper_names.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "panel/field_panel.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::MessageCall;
using testing::ScriptedPrompts;
using testing::TempDir;

// "name0" to "name<count-1>", one a line.
std::string NameLines(int count, const char* lineEnd = "\r\n") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "name" + std::to_string(i) + lineEnd;
    }
    return text;
}

// Comparing the whole record with this list also proves that the error is shown once and nothing
// else is asked.
const std::vector<testing::PromptCall> notFound{
    MessageCall("mappers.dat not found", "Error", MessageIcon::critical, MessageButtons::ok)};

TEST(LoadMapperNames, ReadsOneNameAFieldForMappers0To255) {
    struct Case {
        std::string name;
        std::string text;
    };
    // With 300 lines the names after name255 belong to no mapper and must raise no error. Cutting
    // two characters removes the final CR LF, so name255 ends at the end of the file and still has
    // to count.
    for (const Case& c :
         {Case{"256 lines", NameLines(256)}, Case{"300 lines", NameLines(300)},
          Case{"line feeds", NameLines(256, "\n")},
          Case{"last line unended", NameLines(256).substr(0, NameLines(256).size() - 2)}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("mappers.dat");
        testing::WriteFileBytes(path, c.text);
        ScriptedPrompts prompts;
        MapperNames names = LoadMapperNames(path, prompts);
        EXPECT_TRUE(prompts.calls.empty());
        EXPECT_EQ(names[0], "");
        for (std::size_t k = 1; k <= 256; ++k) {
            ASSERT_EQ(names[k], "name" + std::to_string(k - 1));
        }
    }
}

TEST(LoadMapperNames, AQuotedNameKeepsItsCommaAndLosesItsQuotes) {
    TempDir dir;
    std::string path = dir.File("mappers.dat");
    // These three lines give four names, so name0 lands in entry 5 and name251 in entry 256;
    // name252 is one more than the table needs.
    testing::WriteFileBytes(path, "NROM\r\n\"BNROM, NINA-001\"\r\nA,B\r\n" + NameLines(253));
    ScriptedPrompts prompts;
    MapperNames names = LoadMapperNames(path, prompts);
    EXPECT_TRUE(prompts.calls.empty());
    EXPECT_EQ(names[1], "NROM");
    EXPECT_EQ(names[2], "BNROM, NINA-001");
    EXPECT_EQ(names[3], "A");  // an unquoted comma splits the line into two names
    EXPECT_EQ(names[4], "B");
    EXPECT_EQ(names[256], "name251");
}

TEST(LoadMapperNames, AMissingOrShortFileGivesUnknownForEveryMapper) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string path;
    };
    testing::WriteFileBytes(dir.File("short.dat"), NameLines(255));
    // The comma ends the 255th name and nothing follows it, so it must not count as an empty
    // 256th.
    testing::WriteFileBytes(dir.File("comma.dat"), NameLines(254) + "name254,");
    testing::WriteFileBytes(dir.File("empty.dat"), "");
    testing::WriteFileBytes(dir.File("endless.dat"),
                            std::string(FieldReader::maxFieldLength + 1, 'M'));
    // No writer opens this pipe, so a plain blocking open for reading would wait without end.
    ASSERT_EQ(::mkfifo(dir.File("pipe.dat").c_str(), 0666), 0);
    // A named pipe or a device must not hold up the start: both programs read this first.
    for (const Case& c :
         {Case{"missing", dir.File("mappers.dat")}, Case{"directory", dir.path()},
          Case{"255 names", dir.File("short.dat")},
          Case{"255 names, the last ending with a comma", dir.File("comma.dat")},
          Case{"empty", dir.File("empty.dat")}, Case{"a named pipe", dir.File("pipe.dat")},
          Case{"/dev/zero", "/dev/zero"}, Case{"a name without end", dir.File("endless.dat")}}) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        MapperNames names = LoadMapperNames(c.path, prompts);
        EXPECT_EQ(prompts.calls, notFound);
        EXPECT_EQ(names[0], "");
        for (std::size_t k = 1; k <= 256; ++k) {
            // Names read before the shortage are dropped too: 255 good ones still leave "unknown"
            // at entry 1.
            ASSERT_EQ(names[k], "unknown") << k;
        }
    }
}

TEST(LoadMapperNames, ReadsTheFileBesideTheProgram) {
    // The build puts the shipped table beside every program, this test's included.
    ScriptedPrompts prompts;
    MapperNames names = LoadMapperNames(prompts);
    EXPECT_TRUE(prompts.calls.empty());
    EXPECT_EQ(names[1], "NROM");
    EXPECT_EQ(names[2], "MMC1");
    EXPECT_EQ(names[5], "MMC3");
}

// The shipped tables, as every program finds them beside itself, from the
// last name of mappers.dat to the end of what NES 2.0 can number.
TEST(LoadMapperNames, NamesTheMappersAbove255FromTheSecondFile) {
    ScriptedPrompts prompts;
    MapperNames names = LoadMapperNames(prompts);
    EXPECT_TRUE(prompts.calls.empty());
    struct Case {
        std::string mapper;
        std::string name;
    };
    for (const Case& c : {
             Case{"255", "110-in-1 multicart"},
             Case{"256", "OneBus (VT02/VT03)"},
             Case{"300", "190-in-1 multicart"},
             // A quoted name keeps its comma, as in mappers.dat.
             Case{"380", "970630C (42 to 80,000)"},
             Case{"558", "YC-03-09"},
             // Past the numbers of the older lists, up to the highest the list assigns.
             Case{"559", "Subor Sango II (VRC4)"},
             Case{"682", "Rainbow (Broke Studio)"},
             // Numbers the list leaves unassigned, and the last one NES 2.0 can hold.
             Case{"311", ""},
             Case{"683", ""},
             Case{"1000", ""},
             Case{"4095", ""},
         }) {
        SCOPED_TRACE("mapper " + c.mapper);
        FieldPanel panel;
        ConnectMapperNames(panel, names);
        panel.SetMapper(c.mapper);
        EXPECT_EQ(panel.mapname(), c.name);
    }
    // No name above 255 is longer than the longest of mappers.dat, which the
    // name box shows whole; a longer one would lose its end to an ellipsis.
    std::size_t longest = 0;
    for (std::size_t k = 1; k <= 256; ++k) {
        longest = std::max(longest, names[k].size());
    }
    for (std::size_t k = 257; k < names.size(); ++k) {
        EXPECT_LE(names[k].size(), longest) << "mapper " << k - 1 << ": " << names[k];
    }
}

// The second file is read whole or not at all, and never said to be missing:
// a copied program without it works as before, its names above 255 empty.
TEST(LoadMapperNames, TheSecondFileIsReadWholeOrNotAtAll) {
    struct Case {
        std::string name;
        std::optional<std::string> text;  // none: no such file
        std::string name256;
        std::string name300;
    };
    for (const Case& c : {
             Case{"well formed", "256,One\n300,\"Three, hundred\"\n", "One", "Three, hundred"},
             Case{"carriage returns, no last line end", "256,One\r\n300,Three", "One", "Three"},
             Case{"missing", std::nullopt, "", ""},
             Case{"empty", "", "", ""},
             Case{"an unquoted comma", "256,One, two\n300,Three\n", "", ""},
             Case{"numbers not rising", "300,Three\n256,One\n", "", ""},
             Case{"a number twice", "256,One\n256,Again\n300,Three\n", "", ""},
             Case{"a mapper of mappers.dat", "255,Low\n300,Three\n", "", ""},
             Case{"past 4095", "256,One\n4096,Far\n", "", ""},
             Case{"a sign", "+256,One\n300,Three\n", "", ""},
             Case{"hexadecimal", "256,One\n&h12C,Three\n", "", ""},
             Case{"a number without a name", "256,One\n300", "", ""},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::WriteFileBytes(dir.File("mappers.dat"), NameLines(256));
        if (c.text) {
            testing::WriteFileBytes(dir.File(highMapperNamesFile), *c.text);
        }
        ScriptedPrompts prompts;
        MapperNames names = LoadMapperNames(dir.File("mappers.dat"), prompts);
        EXPECT_TRUE(prompts.calls.empty());
        EXPECT_EQ(names[256], "name255");
        EXPECT_EQ(names[257], c.name256);
        EXPECT_EQ(names[301], c.name300);
        EXPECT_EQ(names[258], "");
    }
    // A folder in its place, and a missing mappers.dat beside a good one.
    TempDir dir;
    std::filesystem::create_directory(dir.File(highMapperNamesFile));
    testing::WriteFileBytes(dir.File("mappers.dat"), NameLines(256));
    ScriptedPrompts prompts;
    EXPECT_EQ(LoadMapperNames(dir.File("mappers.dat"), prompts)[257], "");
    EXPECT_TRUE(prompts.calls.empty());
    TempDir other;
    testing::WriteFileBytes(other.File(highMapperNamesFile), "256,One\n");
    MapperNames names = LoadMapperNames(other.File("mappers.dat"), prompts);
    EXPECT_EQ(prompts.calls, notFound);
    EXPECT_EQ(names[1], "unknown");
    EXPECT_EQ(names[256], "unknown");
    EXPECT_EQ(names[257], "One");
}

TEST(ShowMapperName, LooksUpTheMapperValuePlusOne) {
    MapperNames names;
    for (std::size_t k = 1; k < names.size(); ++k) {
        names[k] = "mapper " + std::to_string(k - 1);
    }
    struct Case {
        std::string mapper;
        std::string name;
    };
    for (const Case& c :
         {Case{"", "mapper 0"}, Case{"abc", "mapper 0"}, Case{"4", "mapper 4"},
          Case{"4x", "mapper 4"}, Case{"255", "mapper 255"}, Case{"256", "mapper 256"},
          Case{"4095", "mapper 4095"}, Case{"4095.6", ""}, Case{"4096", ""}, Case{"-1", ""},
          Case{"-2", ""}, Case{"1.5", "mapper 1"}, Case{"2.5", "mapper 3"},
          Case{"&hF1", "mapper 241"}, Case{"1E999", ""}, Case{"3e9", ""}}) {
        SCOPED_TRACE("mapper '" + c.mapper + "'");
        FieldPanel panel;
        ConnectMapperNames(panel, names);
        panel.SetMapper(c.mapper);
        EXPECT_EQ(panel.mapname(), c.name);
    }
}

TEST(ShowMapperName, FollowsTypingDigitByDigit) {
    MapperNames names;
    for (std::size_t k = 1; k < names.size(); ++k) {
        names[k] = "mapper " + std::to_string(k - 1);
    }
    FieldPanel panel;
    ConnectMapperNames(panel, names);
    // Connecting alone does not look a name up; the panel's first text stays until the mapper
    // changes.
    EXPECT_EQ(panel.mapname(), "No Mapper");
    std::vector<std::string> shown;
    for (const char* typed : {"1", "12", "125", ""}) {
        panel.SetMapper(typed);
        shown.push_back(panel.mapname());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"mapper 1", "mapper 12", "mapper 125", "mapper 0"}));
    // An emptied mapper field shows mapper 0, but a reset must leave the name itself empty.
    ResetPanel(panel);
    EXPECT_EQ(panel.mapname(), "");
}

}  // namespace
}  // namespace ombrix
