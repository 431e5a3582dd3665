#include "app/play_script.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace tw::app {

bool SplitWords(std::string_view line, std::vector<std::string>& out, std::string& err) {
    out.clear();
    std::string cur;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) out.push_back(cur), cur.clear(), inWord = false;
        } else if (c == '#' && !inWord) {
            break;  // comment to the end of the line
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (quoted) {
        err = "unterminated quote";
        return false;
    }
    if (inWord) out.push_back(cur);
    return true;
}

namespace {

bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

bool IsPrefType(const std::string& s) { return s == "int" || s == "float" || s == "string"; }

// Argument shape of a check (after `expect` or `until`): "" when fine.
std::string CheckCheck(const std::vector<std::string>& a, size_t from) {
    if (a.size() <= from) return "missing check";
    const std::string& k = a[from];
    size_t n = a.size() - from - 1;  // arguments after the check name
    auto want = [&](size_t lo, size_t hi) -> std::string {
        if (n < lo || n > hi) return "'" + k + "' takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) + " arguments";
        return "";
    };
    if (k == "scene") return want(1, 1);
    if (k == "active" || k == "exists") {
        if (n != 2 || (a[from + 2] != "true" && a[from + 2] != "false")) return "'" + k + "' takes PATH true|false";
        return "";
    }
    if (k == "text") {
        if (n == 2) return "";
        if (n == 3 && a[from + 2] == "~") return "";
        return "'text' takes PATH \"TEXT\" or PATH ~ \"PART\"";
    }
    if (k == "pref") {
        if (n >= 1 && a[from + 1] == "absent") return n == 2 ? "" : "'pref absent' takes KEY";
        if (n == 3 && IsPrefType(a[from + 1])) return "";
        if (n == 4 && a[from + 1] == "string" && a[from + 3] == "~") return "";
        return "'pref' takes int|float|string KEY VALUE, string KEY ~ PART, or absent KEY";
    }
    if (k == "log" || k == "nolog") return want(1, 1);
    if (k == "field") {
        // With three arguments the middle one is TYPE.FIELD, never a number.
        if (n == 3 && IsNumber(a[from + 2])) return "'field' takes [PATH] TYPE.FIELD VALUE";
        return want(2, 3);
    }
    if (k == "fill") return want(2, 2);
    if (k == "timescale") return want(1, 1);
    if (k == "host-sent") return want(1, 2);
    if (k == "file") return want(1, 1);
    if (k == "count") return want(2, 2);
    if (k == "opened") return want(1, 1);
    return "unknown check '" + k + "'";
}

}  // namespace

std::string CheckCommand(const std::vector<std::string>& a) {
    if (a.empty()) return "";
    const std::string& c = a[0];
    size_t n = a.size() - 1;
    auto want = [&](size_t lo, size_t hi) -> std::string {
        if (n < lo || n > hi)
            return "'" + c + "' takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                   " arguments, got " + std::to_string(n);
        return "";
    };
    auto number = [&](size_t i) -> std::string {
        return i < a.size() && !IsNumber(a[i]) ? "'" + c + "': '" + a[i] + "' is not a number" : "";
    };
    auto firstOf = [](std::initializer_list<std::string> errs) {
        for (auto& e : errs)
            if (!e.empty()) return e;
        return std::string();
    };
    if (c == "scene") return want(1, 1);
    if (c == "frames") return firstOf({want(1, 1), number(1)});
    if (c == "wait") return firstOf({want(1, 1), number(1)});
    if (c == "until") {
        std::string e = CheckCheck(a, 1);
        if (e.empty() || a.size() < 4 || !IsNumber(a.back())) return e;
        std::vector<std::string> check(a.begin(), a.end() - 1);  // the last word as the time-out
        return CheckCheck(check, 1).empty() ? "" : e;
    }
    if (c == "expect") return CheckCheck(a, 1);
    if (c == "click") return want(1, 1);
    if (c == "tap") return firstOf({want(2, 2), number(1), number(2)});
    if (c == "drag") return firstOf({want(5, 5), number(1), number(2), number(3), number(4), number(5)});
    if (c == "call") return want(1, 3);
    if (c == "joystick") return firstOf({want(2, 3), number(1), number(2), number(3)});
    if (c == "release") return want(0, 0);
    if (c == "button" || c == "key") {
        if (n != 2 || (a[2] != "down" && a[2] != "up" && a[2] != "press")) return "'" + c + "' takes NAME down|up|press";
        return "";
    }
    if (c == "type") return want(2, 2);
    if (c == "teleport") {
        if (n != 1 && n != 4) return "'teleport' takes PATH [DX DY DZ]";
        return firstOf({number(2), number(3), number(4)});
    }
    if (c == "host") return want(1, 2);
    if (c == "host-answer") {
        if (n == 2 && a[1] == "video" && (a[2] == "yes" || a[2] == "no")) return "";
        if (n == 2 && a[1] == "channel") return "";
        return "'host-answer' takes video yes|no or channel \"JSON\"";
    }
    if (c == "set") {
        if (n == 4 && a[1] == "pref" && IsPrefType(a[2])) return "";
        if (n == 2 && a[1] == "network" && (a[2] == "on" || a[2] == "off")) return "";
        return "'set' takes pref int|float|string KEY VALUE or network on|off";
    }
    if (c == "delete") {
        if (n == 2 && a[1] == "pref") return "";
        return "'delete' takes pref KEY";
    }
    if (c == "restart" || c == "mark") return want(0, 0);
    if (c == "seed") return firstOf({want(1, 1), number(1)});
    if (c == "lang") {
        if (n != 1 || (a[1] != "en" && a[1] != "zh")) return "'lang' takes en|zh";
        return "";
    }
    if (c == "screenshot") return want(1, 1);
    if (c == "dump") return want(0, 1);
    return "unknown command '" + c + "'";
}

bool UntilHasTimeout(const std::vector<std::string>& a) {
    if (a.size() < 4 || !IsNumber(a.back()) || CheckCheck(a, 1).empty()) return false;
    std::vector<std::string> check(a.begin(), a.end() - 1);
    return CheckCheck(check, 1).empty();
}

bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string& err) {
    out.file = file;
    out.lines.clear();
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++lineNo;
        if (lineNo == 1 && line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        ScriptLine sl;
        sl.line = lineNo;
        sl.text = std::string(line);
        if (!sl.text.empty() && sl.text.back() == '\r') sl.text.pop_back();
        std::string e;
        if (!SplitWords(line, sl.args, e)) {
            err = file + ":" + std::to_string(lineNo) + ": " + e;
            return false;
        }
        if (!sl.args.empty()) {
            std::string bad = CheckCommand(sl.args);
            if (!bad.empty()) {
                err = file + ":" + std::to_string(lineNo) + ": " + sl.text + ": " + bad;
                return false;
            }
            out.lines.push_back(std::move(sl));
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return true;
}

}  // namespace tw::app
