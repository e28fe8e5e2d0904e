#pragma once

namespace ombrix {

class Prompts;

// About, Scripts: tells the user that scripts exist and where they are described.
void ScriptsNoticeCommand(Prompts& prompts);

}  // namespace ombrix
