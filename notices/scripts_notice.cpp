/*
 * Shows one fixed message through the caller's Prompts, with OK as the only button, and keeps no
 * state.
 */
#include "notices/scripts_notice.h"

#include "core/prompts.h"

namespace ombrix {

void ScriptsNoticeCommand(Prompts& prompts) {
    prompts.ShowMessage(
        "Scripts have been implemented and are useful for automating many tasks.  See "
        "\"scripts.txt\" for more information.",
        "About Scripts", MessageIcon::information, MessageButtons::ok);
}

}  // namespace ombrix
