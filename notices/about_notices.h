#pragma once

#include <string>

namespace ombrix {

class Prompts;

// The About message and the Registration notice; lines break with a carriage return alone.
std::string AboutText();
std::string RegistrationText();

// About, About and About, Registration.
void AboutCommand(Prompts& prompts);
void RegistrationCommand(Prompts& prompts);

}  // namespace ombrix
