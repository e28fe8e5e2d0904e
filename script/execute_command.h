#pragma once

#include <string>

#include "script/script_context.h"

namespace ombrix {

class FieldPanel;

// Runs one script command (OPEN, SAVE, IS, CLEAN, SET, EXPECT, HEADER,
// ADDHEADER, REMOVEHEADER), recognised in any letter case; REM (a remark), an
// unknown word or SET key does nothing.
// Returns whether the command ran to its end. Shows no message of its own.
bool ExecuteCommand(ScriptContext& context, const std::string& command,
                    const std::string& argument);

// What SET does with its argument ("MAP 4"), in any letter case; returns
// what it did, as a dry run says it.
std::string SetField(FieldPanel& panel, const std::string& argument);

}  // namespace ombrix
