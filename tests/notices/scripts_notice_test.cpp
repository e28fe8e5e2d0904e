/*
 * Runs the command that tells about scripts against scripted prompts and expects exactly one
 * information message, whose text points to "scripts.txt", under its own title with an OK button.
 */
#include "notices/scripts_notice.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_prompts.h"

namespace ombrix {
namespace {

TEST(ScriptsNotice, NamesTheHelpFile) {
    testing::ScriptedPrompts prompts;
    ScriptsNoticeCommand(prompts);
    EXPECT_EQ(prompts.calls,
              (std::vector{testing::MessageCall(
                  "Scripts have been implemented and are useful for automating many tasks.  See "
                  "\"scripts.txt\" for more information.",
                  "About Scripts", MessageIcon::information, MessageButtons::ok)}));
}

}  // namespace
}  // namespace ombrix
