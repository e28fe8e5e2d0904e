/*
 * Checks that the panel's mapper name follows SetMapper, once with the default table and once with
 * a table path inside an empty temporary directory. ScriptedPrompts takes the user's place and
 * records what the construction of the workspace shows.
 */
#include "script/workspace.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

TEST(Workspace, LooksUpTheNameOnEveryMapperChange) {
    testing::ScriptedPrompts prompts;
    Workspace workspace(prompts);
    EXPECT_TRUE(prompts.calls.empty());
    EXPECT_EQ(workspace.panel.mapname(), "No Mapper");
    workspace.panel.SetMapper("4");
    EXPECT_EQ(workspace.panel.mapname(), "MMC3");
    workspace.panel.SetMapper("1");
    EXPECT_EQ(workspace.panel.mapname(), "MMC1");
}

TEST(Workspace, AMissingTableShowsItsMessageOnceAndNamesEveryMapperUnknown) {
    testing::TempDir dir;
    testing::ScriptedPrompts prompts;
    Workspace workspace(prompts, dir.File("mappers.dat"));
    // The whole list is compared, right after construction, so a second message by then would fail
    // the test too.
    EXPECT_EQ(prompts.calls,
              (std::vector{testing::MessageCall("mappers.dat not found", "Error",
                                                MessageIcon::critical, MessageButtons::ok)}));
    EXPECT_EQ(workspace.panel.mapname(), "No Mapper");
    workspace.panel.SetMapper("4");
    EXPECT_EQ(workspace.panel.mapname(), "unknown");
}

}  // namespace
}  // namespace ombrix
