/*
 * Builds two fixed notices from literals and settings, and shows each in a message box with a
 * single OK button.
 */
#include "notices/about_notices.h"

#include "core/prompts.h"
#include "core/settings.h"

namespace ombrix {

// The texts users know, kept word for word, typos included.
std::string AboutText() {
    // Starting from a std::string makes each + join text, since two bare literals cannot be added.
    return std::string("Corvalen Ombrix ") + settings::productVersion +
           "\rAn editor for the iNES headers of NES ROM files" +
           "\rMade by the Corvalen Ombrix developers" + "\rReleased " + settings::releaseDate;
}

std::string RegistrationText() {
    // The lone "\r" and the one opening the next literal together leave an empty line before the
    // e-mail sentence.
    return std::string("Cost:             Free") +
           "\rAdvantages: Immediately informed about all updates" + "\r" + "\rJust e-mail " +
           settings::contactAddress +
           " with the subject \"Register\" and you will recieve notice of all future updates";
}

void AboutCommand(Prompts& prompts) {
    prompts.ShowMessage(AboutText(), "About", MessageIcon::information, MessageButtons::ok);
}

void RegistrationCommand(Prompts& prompts) {
    prompts.ShowMessage(RegistrationText(), "Registration", MessageIcon::information,
                        MessageButtons::ok);
}

}  // namespace ombrix
