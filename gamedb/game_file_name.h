#pragma once

#include <string>
#include <vector>

#include "gamedb/game_entry.h"

namespace ombrix {

// The file name and folders the database's name comment gives a game
// ("Licensed North America\Super Mario Bros. 3 (rev1).nes"). The comment is
// outside input: "&amp;" is read as "&", and a name that could lead anywhere
// but to a plain file in the game's folders is refused, never cleaned up.
struct GameFileName {
    std::vector<std::string> folders;  // the category first, then any folders below it
    std::string name;                  // "Super Mario Bros. 3 (rev1).nes"
    // Why the comment gives no name to use, naming it as the comment has it,
    // control characters and all; "" when it does.
    std::string refused;
};

// Refused: a name without ".nes" at its end, and any part that is empty,
// "." or "..", holds "/" (the parts are separated by "\" alone), a control
// character, or is longer than a folder entry takes (255 bytes); a label that
// starts with "\" or a drive ("C:") is absolute and refused too.
GameFileName FileNameOf(const GameEntry& entry);

}  // namespace ombrix
