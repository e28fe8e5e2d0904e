/*
 * Turns one script entry or remark into one newline-ended line of script text.
 */
#include "script/script_lines.h"

namespace ombrix {

std::optional<std::string> EntryLine(const std::string& text) {
    if (text.empty() || text.back() == ' ') {
        return std::nullopt;
    }
    if (text.find_first_of(",\r\n") == std::string::npos && text.front() != '"') {
        return text + "\n";
    }
    // A comma or line end is kept by enclosing the whole entry: OPEN a,b.nes becomes "OPEN
    // a,b.nes".
    if (text.find('"') == std::string::npos) {
        return "\"" + text + "\"\n";
    }
    return std::nullopt;
}

std::string RemarkLine(std::string text) {
    for (char& c : text) {
        if (c == '"') {
            c = '\'';
        } else if (c == '\r' || c == '\n' || c == ',') {
            c = ' ';
        }
    }
    // Runs after the replacements, so blanks made from trailing commas go too.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // An entry without a blank would abort the run.
    return "REM " + (text.empty() ? std::string("-") : text) + "\n";
}

}  // namespace ombrix
