#include "gamedb/game_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix {
namespace {

TEST(Category, IsTheLabelsFirstPartWithItsAmpersandsRead) {
    struct Case {
        const char* label;
        std::string category;
    };
    const Case cases[] = {
        {"Licensed Japan\\Super Mario Bros. (World).nes", "Licensed Japan"},
        {"Unlicensed Taiwan&amp;Hong Kong\\Sachen\\Jovial Race.nes", "Unlicensed Taiwan&Hong Kong"},
        {"Vs. System\\Vs. Super Mario Bros..nes", "Vs. System"},
        {"Homebrew\\", "Homebrew"},
        // One part is the game's file name alone; the database author filed it nowhere.
        {"Super Mario Bros. (World).nes", ""},
        {"\\Game.nes", ""},
        {"", ""},
        // Only the whole entity is an ampersand.
        {"A&amp B\\Game.nes", "A&amp B"},
    };
    GameEntry game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        game.label = c.label;
        EXPECT_EQ(Category(game), c.category);
    }
}

TEST(Category, IsCutAsANameIs) {
    GameEntry game;
    game.label = std::string(300, 'c') + "\\Game.nes";
    std::string category = Category(game);
    EXPECT_LT(category.size(), 210u);
    EXPECT_TRUE(category.starts_with(std::string(150, 'c')));
}

}  // namespace
}  // namespace ombrix
