// Play scripts: one command a line, `#` comments, arguments split as a shell does
// (double quotes group, \" and \\ escape inside quotes). The reader checks every line
// against the command table (app/script_table.h): the command name, its argument forms
// and the bounds of its numbers and paths, so a script with a typo fails before a
// single frame runs.
#pragma once
#include <cstddef>
#include <span>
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

// Limits of what the reader takes in: a longer line or a bigger script is refused.
constexpr size_t kMaxScriptLineBytes = 64 * 1024;
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;

// One row of the command or the check table, as script_table.h writes it.
struct ScriptRow {
    std::string_view name;
    std::string_view forms;  // argument forms with their kinds, ';' between forms
    std::string_view help;
};
// The rows in table order; a row's index is also its index in the runner's dispatch.
std::span<const ScriptRow> ScriptCommands();
std::span<const ScriptRow> ScriptChecks();
// Index of the row named `name`, -1 when there is none.
int FindScriptCommand(std::string_view name);
int FindScriptCheck(std::string_view name);

// The README's command table and checks paragraph (markdown), as `--help-script` prints them.
std::string ScriptHelpMarkdown();

// Splits one line into words; false with err on an unterminated quote.
bool SplitWords(std::string_view line, std::vector<std::string>& out, std::string& err);

// Reads a whole script; false with err as "FILE:LINE: message" on the first bad line
// (unknown command, wrong arguments, bad quoting, a NUL byte, a line or script too long).
bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string& err);

// Reads a script file, stopping at the first line longer than kMaxScriptLineBytes or
// once it holds more than kMaxScriptBytes (so endless files such as /dev/zero stop);
// false with err ("FILE:LINE: message", or "cannot read script FILE").
bool ReadScriptFile(const std::string& path, std::string& text, std::string& err);

// Checks one split command (name and arguments); "" when fine.
std::string CheckCommand(const std::vector<std::string>& args);

// True when an `until` line ends in its time-out (the last word is a number the check
// itself cannot take).
bool UntilHasTimeout(const std::vector<std::string>& args);

// A value as error messages echo it: cut to a few hundred bytes (on a character
// boundary, with the full size said) and NUL bytes shown as \0.
std::string ShownValue(std::string_view value);

}  // namespace tw::app
