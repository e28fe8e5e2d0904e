/*
 * Builds the commands that a user can copy from the output into a shell. Each path passes through
 * ScriptWord, which guards a leading dash, and then ShellWord, which picks the lightest quoting
 * that keeps it one word; the program's name needs only the latter.
 */
#include "cli/run_command_line.h"

#include <cstdint>

#include "core/character_class.h"
#include "core/hex_bytes.h"

namespace ombrix {
namespace {

// A list of what may stay bare, so a character not thought of, such as a byte of a UTF-8 name,
// gets quotes.
bool Plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./-+:@,").find(c) != std::string_view::npos;
}

bool Control(char c) {
    return IsControlByte(static_cast<std::uint8_t>(c));
}

// Inside $'...' the quote and the backslash are special, so both get a backslash.
std::string EscapedWord(std::string_view text) {
    std::string word = "$'";
    for (char c : text) {
        if (c == '\'' || c == '\\') {
            word += '\\';
            word += c;
        } else if (Control(c)) {
            word += "\\x";
            AppendHexByte(word, static_cast<std::uint8_t>(c));
        } else {
            word += c;
        }
    }
    return word + "'";
}

// A script path as an operand: one that starts with a dash would read as an
// option ("-" as standard input), so it is spelled from the current folder.
std::string ScriptWord(const std::string& path) {
    return ShellWord(path.starts_with("-") ? "./" + path : path);
}

}  // namespace

std::string ShellWord(std::string_view text) {
    // An empty text is not plain: it becomes '', as a bare one would vanish from the command.
    bool plain = !text.empty();
    for (char c : text) {
        if (Control(c)) {
            return EscapedWord(text);
        }
        plain = plain && Plain(c);
    }
    if (plain) {
        return std::string(text);
    }
    std::string word = "'";
    for (char c : text) {
        // Single quotes know no escape, so a quote closes them, adds \' and reopens: it's becomes
        // 'it'\''s'.
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

std::string RunCommandLines(const std::string& runner, const std::vector<std::string>& scripts) {
    std::string parts;
    for (const std::string& script : scripts) {
        parts += " " + ScriptWord(script);
    }
    std::string program = ShellWord(runner);
    return "Try it: " + program + " --dry-run" + parts + "\n" + "Run it: " + program + parts + "\n";
}

std::string UndoCommandLine(const std::string& runner, const std::vector<std::string>& parts) {
    std::string line = "Undo it: " + ShellWord(runner);
    for (const std::string& part : parts) {
        line += " " + ScriptWord(part);
    }
    return line + "\n";
}

}  // namespace ombrix
