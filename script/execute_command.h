#pragma once

#include <string>

#include "script/script_context.h"

namespace ombrix {

// Runs one script command (OPEN, SAVE, IS, CLEAN, SET, EXPECT, HEADER,
// ADDHEADER, REMOVEHEADER), recognised in any letter case; REM (a remark), an
// unknown word or SET key does nothing.
// Returns whether the command ran to its end. Shows no message of its own.
bool ExecuteCommand(ScriptContext& context, const std::string& command,
                    const std::string& argument);

}  // namespace ombrix
