#include "ui/about_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings.h"
#include "tests/support/scripted_prompts.h"

namespace ombrix {
namespace {

using testing::MessageCall;
using testing::ScriptedPrompts;

TEST(Registration, FourLinesBrokenByCarriageReturnsAlone) {
    std::string text = RegistrationText();
    EXPECT_EQ(text, std::string("Cost:             Free\r"
                                "Advantages: Immediately informed about all updates\r"
                                "\r"
                                "Just e-mail ") +
                        settings::contactAddress +
                        " with the subject \"Register\" and you will recieve notice of all future "
                        "updates");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    ScriptedPrompts prompts;
    RegistrationCommand(prompts);
    EXPECT_EQ(prompts.calls,
              (std::vector{MessageCall(text, "Registration", MessageIcon::information,
                                       MessageButtons::ok)}));
}

TEST(About, NamesProductVersionMakerAndDate) {
    std::string text = AboutText();
    EXPECT_EQ(text.rfind(std::string("Corvalen Ombrix ") + settings::productVersion + "\r", 0), 0u);
    EXPECT_NE(text.find(settings::releaseDate), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.back(), '\r');
    ScriptedPrompts prompts;
    AboutCommand(prompts);
    EXPECT_EQ(
        prompts.calls,
        (std::vector{MessageCall(text, "About", MessageIcon::information, MessageButtons::ok)}));
}

}  // namespace
}  // namespace ombrix
