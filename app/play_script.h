// Play scripts: one command a line, `#` comments, arguments split as a shell does
// (double quotes group, \" and \\ escape inside quotes). The reader checks every
// command name and its argument count up front, so a script with a typo fails
// before a single frame runs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tw::app {

struct ScriptLine {
    int line = 0;                   // 1-based line number in the file
    std::string text;               // the line as written (for messages)
    std::vector<std::string> args;  // args[0] is the command
};

struct Script {
    std::string file;  // name used in messages
    std::vector<ScriptLine> lines;
};

// Splits one line into words; false with err on an unterminated quote.
bool SplitWords(std::string_view line, std::vector<std::string>& out, std::string& err);

// Reads a whole script; false with err as "FILE:LINE: message" on the first bad line
// (unknown command, wrong argument count, bad quoting).
bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string& err);

// Checks one split command (name and argument shape); "" when fine.
std::string CheckCommand(const std::vector<std::string>& args);

// True when an `until` line ends in its time-out (the last word is a number the check
// itself cannot take).
bool UntilHasTimeout(const std::vector<std::string>& args);

}  // namespace tw::app
