/*
 * Checks the wording of the Registration and About messages, and that each command shows its text
 * in one information message with an OK button. A test takes the text from its function first,
 * then compares it with the call the scripted prompts recorded. The About text is also tied to the
 * changelog, so a release must change the settings and the newest entry together.
 */
#include "notices/about_notices.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/settings.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::MessageCall;
using testing::ScriptedPrompts;

// The whole text, so the carriage returns (the empty third line gives two in a row,
// none follows "updates") and the absence of line feeds are checked with it.
TEST(Registration, FourLinesBrokenByCarriageReturnsAlone) {
    std::string text = RegistrationText();
    EXPECT_EQ(text, std::string("Cost:             Free\r"
                                "Advantages: Immediately informed about all updates\r"
                                "\r"
                                "Just e-mail ") +
                        settings::contactAddress +
                        " with the subject \"Register\" and you will recieve notice of all future "
                        "updates");
    ScriptedPrompts prompts;
    RegistrationCommand(prompts);
    EXPECT_EQ(prompts.calls,
              (std::vector{MessageCall(text, "Registration", MessageIcon::information,
                                       MessageButtons::ok)}));
}

// Starts with one empty line and opens another at each carriage return, so empty lines are kept
// and the result has at least one element: "a\r\rb" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

TEST(About, NamesProductVersionMakerAndDateOnALineEach) {
    std::string text = AboutText();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], std::string("Corvalen Ombrix ") + settings::productVersion);
    EXPECT_EQ(lines[1], "An editor for the iNES headers of NES ROM files");
    EXPECT_EQ(lines[2], "Made by the Corvalen Ombrix developers");
    EXPECT_EQ(lines[3], std::string("Released ") + settings::releaseDate);
    ScriptedPrompts prompts;
    AboutCommand(prompts);
    EXPECT_EQ(
        prompts.calls,
        (std::vector{MessageCall(text, "About", MessageIcon::information, MessageButtons::ok)}));
}

// The version and the date the About message names are the changelog's
// newest entry's, the one record of a release.
TEST(About, NamesTheReleaseOfTheChangelogsNewestEntry) {
    std::string changelog = testing::ReadFileBytes(OMBRIX_CHANGELOG);
    std::string heading = changelog.substr(0, changelog.find('\n'));
    EXPECT_TRUE(
        heading.starts_with(std::string("corvalen-ombrix (") + settings::productVersion + ") "))
        << heading;
    // The search runs from the top, so the first trailer found closes the newest entry.
    std::size_t trailer = changelog.find("\n -- ");
    ASSERT_NE(trailer, std::string::npos);
    std::size_t date = changelog.find(">  ", trailer);
    ASSERT_NE(date, std::string::npos);
    std::tm day{};
    // The + 3 skips the ">" and its two blanks. Parsing stops after the year, so the time of day
    // is left unread and those fields keep their zeros.
    ASSERT_NE(::strptime(changelog.c_str() + date + 3, "%a, %d %b %Y", &day), nullptr);
    // Ten characters of year, month and day plus the closing null, which strftime leaves out of
    // its count.
    char iso[11];
    ASSERT_EQ(std::strftime(iso, sizeof iso, "%Y-%m-%d", &day), 10u);
    EXPECT_EQ(std::string(settings::releaseDate), iso);
}

}  // namespace
}  // namespace ombrix
