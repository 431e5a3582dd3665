#include "app/play_script.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/script_table.h"
#include "engine/services/datetime.h"

namespace tw::app {

// ---------------------------------------------------------------------------------------
// Words and values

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

std::string ShownValue(std::string_view value) {
    constexpr size_t kShownBytes = 300;
    size_t n = value.size();
    const bool cut = n > kShownBytes;
    if (cut) {
        n = kShownBytes;
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;  // not inside a character
    }
    std::string out;
    out.reserve(n + 32);
    for (size_t i = 0; i < n; ++i) {
        if (value[i] == '\0')
            out += "\\0";
        else
            out += value[i];
    }
    if (cut) out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
}

namespace {

using Words = std::span<const std::string>;  // [0] is the command or check name

bool ToNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

bool IsNumber(const std::string& s) {
    double v = 0;
    return ToNumber(s, v);
}

std::string Number(double v) { return std::to_string(static_cast<long long>(v)); }

// ---------------------------------------------------------------------------------------
// Argument kinds: what a PLACEHOLDER:kind of the table accepts

// How far a line got in matching a form; the failure that got furthest is reported.
enum Level { kShape, kNotNumber, kBounds, kMatched };

struct Verdict {
    Level level = kMatched;
    std::string says;  // for kBounds: what the word should have been
};

struct ArgKind {
    std::string_view name;
    enum How { Range, NotANumber, PrefValue, DataFile, Digest, Step, WallClock, ClockStep } how = Range;
    double lo = 0, hi = 0;
    bool whole = false;
    std::string_view note;  // said after the range in the help output
};

constexpr double kMaxFrames = 10'000'000;  // about two days of game time at 60 frames a second
constexpr double kMaxSeconds = 86'400;     // one day
constexpr double kMaxCoordinate = 1'000'000;
constexpr double kMaxFrameTime = 10;           // seconds one frame may stand for
constexpr double kMaxClockStep = 315'360'000;  // ten years of seconds, a `clock +N` step
constexpr double kInt32Min = -2147483648.0, kInt32Max = 2147483647.0;

// The kinds script_table.h may name; Range kinds take a number from lo to hi (a whole
// one when `whole`), and the help output states that range after the row's help line.
const ArgKind kKinds[] = {
    {"frames", ArgKind::Range, 0, kMaxFrames, true, ""},
    {"seconds", ArgKind::Range, 0, kMaxSeconds, false, "one day"},
    {"coord", ArgKind::Range, -kMaxCoordinate, kMaxCoordinate, false, ""},
    {"seed", ArgKind::Range, 0, 4294967295.0, true, ""},
    {"count", ArgKind::Range, 0, kInt32Max, true, ""},
    {"number", ArgKind::Range, -HUGE_VAL, HUGE_VAL, false, ""},  // finite
    {"member", ArgKind::NotANumber, 0, 0, false, ""},  // TYPE.FIELD: so `until field T.f 3.5 10` ends in a time-out
    // The value of a preference: fits the type named two words before it (the store's
    // 32-bit int, its finite float, any text).
    {"prefvalue", ArgKind::PrefValue, 0, 0, false, "a 32-bit int, a finite float, or any text"},
    {"datafile", ArgKind::DataFile, 0, 0, false, "relative, inside the data folder"},
    {"digest", ArgKind::Digest, 0, 0, false, "16 hex digits"},
    {"mousebutton", ArgKind::Range, 0, 2, true, ""},
    {"pixels", ArgKind::Range, 1, 16384, true, ""},
    {"httpstatus", ArgKind::Range, 100, 599, true, ""},
    {"frametime", ArgKind::Step, 0, kMaxFrameTime, false, "above 0, at most 10"},
    {"datetime", ArgKind::WallClock, 0, 0, false, "\"yyyy/MM/dd HH:mm:ss\""},
    {"clockstep", ArgKind::ClockStep, -kMaxClockStep, kMaxClockStep, true, "+N or -N seconds, at most ten years"},
};

const ArgKind* FindKind(std::string_view name) {
    for (const ArgKind& k : kKinds)
        if (k.name == name) return &k;
    return nullptr;
}

Verdict InRange(const std::string& word, double lo, double hi, bool whole) {
    double v = 0;
    if (!ToNumber(word, v)) return {kNotNumber, ""};
    if (std::isfinite(v) && v >= lo && v <= hi && (!whole || v == std::floor(v))) return {};
    if (!std::isfinite(lo)) return {kBounds, "a finite number"};
    return {kBounds, std::string(whole ? "a whole number" : "a number") + " from " + Number(lo) + " to " + Number(hi)};
}

// A path the runner writes below the data folder: relative, and still inside once normalised.
bool InsideDataFolder(const std::string& word) {
    std::filesystem::path p(word);
    if (word.empty() || p.has_root_name() || p.has_root_directory()) return false;
    std::filesystem::path n = p.lexically_normal();
    return !n.empty() && n != "." && *n.begin() != ".." && n.has_filename();
}

Verdict Test(const ArgKind& k, Words w, size_t i) {
    switch (k.how) {
        case ArgKind::Range: return InRange(w[i], k.lo, k.hi, k.whole);
        case ArgKind::NotANumber: return IsNumber(w[i]) ? Verdict{kShape, ""} : Verdict{};
        case ArgKind::PrefValue:  // its type is the word two before: int|float|string KEY VALUE
            if (i >= 2 && w[i - 2] == "int") {
                Verdict v = InRange(w[i], kInt32Min, kInt32Max, true);
                if (v.level == kBounds) v.says = "a 32-bit whole number from -2147483648 to 2147483647";
                return v;
            }
            if (i >= 2 && w[i - 2] == "float") {
                Verdict v = InRange(w[i], -FLT_MAX, FLT_MAX, false);
                if (v.level == kBounds) v.says = "a finite number in float range";
                return v;
            }
            return {};
        case ArgKind::DataFile:
            return InsideDataFolder(w[i]) ? Verdict{} : Verdict{kBounds, "a relative path inside the data folder"};
        case ArgKind::Step: {
            Verdict v = InRange(w[i], k.lo, k.hi, false);
            double d = 0;
            if (v.level == kMatched && ToNumber(w[i], d) && d <= 0) v = {kBounds, ""};
            if (v.level == kBounds) v.says = "a number of seconds above 0 and at most 10";
            return v;
        }
        case ArgKind::WallClock:  // a signed word is a clock step: its own message says what is wrong
            if (!w[i].empty() && (w[i][0] == '+' || w[i][0] == '-')) return {kNotNumber, ""};
            return DateTime::Parse(w[i]) ? Verdict{} : Verdict{kBounds, "a date and time as yyyy/MM/dd HH:mm:ss"};
        case ArgKind::ClockStep: {  // a sign first, then a whole number of seconds
            const std::string& s = w[i];
            const bool signed_ = s.size() >= 2 && (s[0] == '+' || s[0] == '-') && s[1] >= '0' && s[1] <= '9';
            if (s.empty() || (s[0] != '+' && s[0] != '-')) return {kNotNumber, ""};  // a date's message wins
            Verdict v = signed_ ? InRange(s.substr(s[0] == '+' ? 1 : 0), k.lo, k.hi, true) : Verdict{kBounds, ""};
            if (v.level != kMatched) v = {kBounds, "+N or -N whole seconds, at most ten years"};
            return v;
        }
        case ArgKind::Digest:
            return w[i].size() == 16 && w[i].find_first_not_of("0123456789abcdef") == std::string::npos
                       ? Verdict{}
                       : Verdict{kBounds, "a digest of 16 lower-case hex digits"};
    }
    return {};
}

// What the help output says of a kind's values ("" when nothing needs saying).
std::string Bounds(const ArgKind& k) {
    if (k.how != ArgKind::Range) return std::string(k.note);
    if (!std::isfinite(k.lo)) return "";
    std::string s = Number(k.lo) + " to " + Number(k.hi);
    return k.note.empty() ? s : s + ", " + std::string(k.note);
}

// ---------------------------------------------------------------------------------------
// Forms: the argument forms of a table row, parsed once

struct Token {
    enum Type { Literal, Placeholder, Check } type = Placeholder;
    std::string_view word;  // as shown; a literal's alternatives are split by '|'
    const ArgKind* kind = nullptr;
    int group = -1;  // optional group of the form, -1 when always there
};

struct Form {
    std::vector<Token> tokens;
    int groups = 0;
    std::string shown;  // as the help shows it: kinds left out
};

struct Row {
    const ScriptRow* row = nullptr;
    std::vector<Form> forms;
    bool plain = true;           // placeholders only: a wrong count is said as a count
    std::vector<size_t> counts;  // the argument counts some form takes, sorted
};

bool IsPlaceholder(std::string_view w) {
    if (!w.empty() && w[0] == '"') w.remove_prefix(1);
    return !w.empty() && w[0] >= 'A' && w[0] <= 'Z';
}

Form ParseForm(std::string_view text, std::string_view rowName) {
    Form f;
    int group = -1;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        size_t end = std::min(text.find(' ', pos), text.size());
        std::string_view w = text.substr(pos, end - pos);
        pos = end;
        const bool opens = w.front() == '[';
        if (opens) group = f.groups++, w.remove_prefix(1);
        const bool closes = !w.empty() && w.back() == ']';
        if (closes) w.remove_suffix(1);
        Token t;
        t.group = group;
        if (size_t colon = w.find(':'); colon != std::string_view::npos) {
            t.kind = FindKind(w.substr(colon + 1));
            if (!t.kind) {  // a typo in script_table.h: no script could ever be read
                std::fprintf(stderr, "script table: '%.*s' names an unknown argument kind\n", int(rowName.size()),
                             rowName.data());
                std::abort();
            }
            w = w.substr(0, colon);
        }
        t.word = w;
        t.type = w == "CHECK" ? Token::Check : IsPlaceholder(w) ? Token::Placeholder : Token::Literal;
        f.tokens.push_back(t);
        f.shown += (f.shown.empty() ? "" : " ") + std::string(opens ? "[" : "") + std::string(w) + (closes ? "]" : "");
        if (closes) group = -1;
    }
    return f;
}

// The token lists a form stands for, the fewest optional groups first (so `until`'s
// check is read whole before its last word is taken as the time-out).
std::vector<std::vector<const Token*>> Sequences(const Form& f) {
    std::vector<unsigned> masks;
    for (unsigned m = 0; m < (1u << f.groups); ++m) masks.push_back(m);
    std::stable_sort(masks.begin(), masks.end(),
                     [](unsigned a, unsigned b) { return std::popcount(a) < std::popcount(b); });
    std::vector<std::vector<const Token*>> out;
    for (unsigned m : masks) {
        std::vector<const Token*> seq;
        for (const Token& t : f.tokens)
            if (t.group < 0 || (m >> t.group) & 1u) seq.push_back(&t);
        out.push_back(std::move(seq));
    }
    return out;
}

std::vector<Row> BuildRows(std::span<const ScriptRow> rows) {
    std::vector<Row> out;
    for (const ScriptRow& r : rows) {
        Row row;
        row.row = &r;
        std::string_view forms = r.forms;
        while (true) {
            size_t semi = forms.find(';');
            row.forms.push_back(ParseForm(forms.substr(0, semi), r.name));
            if (semi == std::string_view::npos) break;
            forms.remove_prefix(semi + 1);
        }
        for (const Form& f : row.forms) {
            for (const Token& t : f.tokens)
                if (t.type != Token::Placeholder) row.plain = false;
            for (const auto& seq : Sequences(f)) row.counts.push_back(seq.size());
        }
        std::sort(row.counts.begin(), row.counts.end());
        row.counts.erase(std::unique(row.counts.begin(), row.counts.end()), row.counts.end());
        out.push_back(std::move(row));
    }
    return out;
}

#define TW_READER_ROW(name, forms, help, member) ScriptRow{name, forms, help},
constexpr ScriptRow kCommandRows[] = {TW_SCRIPT_COMMANDS(TW_READER_ROW)};
constexpr ScriptRow kCheckRows[] = {TW_SCRIPT_CHECKS(TW_READER_ROW)};
#undef TW_READER_ROW

const std::vector<Row>& CommandTable() {
    static const std::vector<Row> rows = BuildRows(kCommandRows);
    return rows;
}

const std::vector<Row>& CheckTable() {
    static const std::vector<Row> rows = BuildRows(kCheckRows);
    return rows;
}

// ---------------------------------------------------------------------------------------
// Matching a line against a row

struct Outcome {
    int level = -1;
    std::string message;
};

bool OneOf(std::string_view alternatives, const std::string& word) {
    while (true) {
        size_t bar = alternatives.find('|');
        if (alternatives.substr(0, bar) == word) return true;
        if (bar == std::string_view::npos) return false;
        alternatives.remove_prefix(bar + 1);
    }
}

std::string CheckCheck(Words w);

Outcome Match(const std::vector<const Token*>& seq, Words w) {
    const size_t n = w.size() - 1;  // arguments after the name
    size_t check = seq.size();
    for (size_t t = 0; t < seq.size(); ++t)
        if (seq[t]->type == Token::Check) check = t;
    const bool hasCheck = check < seq.size();
    if (hasCheck ? n + 1 < seq.size() : n != seq.size()) return {kShape, ""};
    // Tokens before the check take the first words, the ones after it the last words.
    auto at = [&](size_t t) { return !hasCheck || t < check ? 1 + t : 1 + n - (seq.size() - t); };
    for (size_t t = 0; t < seq.size(); ++t) {
        const Token& tok = *seq[t];
        if (tok.type == Token::Literal && !OneOf(tok.word, w[at(t)])) return {kShape, ""};
        if (tok.kind && tok.kind->how == ArgKind::NotANumber && IsNumber(w[at(t)])) return {kShape, ""};
    }
    if (hasCheck) {
        Words words = w.subspan(1 + check, n + 1 - seq.size());
        if (words.empty()) return {kNotNumber, "missing check"};
        if (std::string e = CheckCheck(words); !e.empty()) return {kNotNumber, e};
    }
    for (size_t t = 0; t < seq.size(); ++t) {
        const Token& tok = *seq[t];
        if (tok.type != Token::Placeholder || !tok.kind) continue;
        Verdict v = Test(*tok.kind, w, at(t));
        const std::string quoted = "'" + w[0] + "': '" + ShownValue(w[at(t)]) + "' is not ";
        if (v.level == kNotNumber) return {kNotNumber, quoted + "a number"};
        if (v.level == kBounds) return {kBounds, quoted + v.says};
    }
    return {kMatched, ""};
}

std::string JoinOr(const std::vector<std::string>& items) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) s += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return s;
}

std::string ShapeMessage(const Row& row, size_t n) {
    const std::string name = "'" + std::string(row.row->name) + "' takes ";
    const auto& c = row.counts;
    const bool contiguous = c.back() - c.front() + 1 == c.size();
    if (row.plain && contiguous && !std::binary_search(c.begin(), c.end(), n))
        return name +
               (c.size() == 1 ? std::to_string(c.front())
                              : std::to_string(c.front()) + " to " + std::to_string(c.back())) +
               " arguments, got " + std::to_string(n);
    std::vector<std::string> shown;
    for (const Form& f : row.forms) shown.push_back(f.shown);
    return name + JoinOr(shown);
}

std::string Validate(const Row& row, Words w) {
    Outcome best;
    for (const Form& f : row.forms)
        for (const auto& seq : Sequences(f)) {
            Outcome o = Match(seq, w);
            if (o.level == kMatched) return "";
            if (o.level > best.level) best = std::move(o);
        }
    return best.level == kShape ? ShapeMessage(row, w.size() - 1) : best.message;
}

std::string CheckCheck(Words w) {
    int i = FindScriptCheck(w[0]);
    if (i < 0) return "unknown check '" + ShownValue(w[0]) + "'";
    return Validate(CheckTable()[size_t(i)], w);
}

// ---------------------------------------------------------------------------------------
// Help output

std::string TableCell(std::string s) {
    for (size_t i = 0; (i = s.find('|', i)) != std::string::npos; i += 2) s.insert(i, "\\");
    return s;
}

std::string ShownForms(const Row& row) {
    std::string s;
    for (const Form& f : row.forms)
        s += (s.empty() ? "`" : " · `") + std::string(row.row->name) + (f.shown.empty() ? "" : " " + f.shown) + "`";
    return s;
}

// The help line and the bounds of the row's checked placeholders: "run N frames" and
// "N: 0 to 10000000".
std::pair<std::string, std::string> HelpAndBounds(const Row& row) {
    std::vector<std::pair<const ArgKind*, std::vector<std::string_view>>> kinds;
    for (const Form& f : row.forms)
        for (const Token& t : f.tokens) {
            if (!t.kind || Bounds(*t.kind).empty()) continue;
            auto k = std::find_if(kinds.begin(), kinds.end(), [&](auto& e) { return e.first == t.kind; });
            if (k == kinds.end()) k = kinds.insert(kinds.end(), {t.kind, {}});
            if (std::find(k->second.begin(), k->second.end(), t.word) == k->second.end()) k->second.push_back(t.word);
        }
    std::string note;
    for (auto& [kind, words] : kinds) {
        note += note.empty() ? "" : "; ";
        for (size_t i = 0; i < words.size(); ++i) note += (i ? ", " : "") + std::string(words[i]);
        note += ": " + Bounds(*kind);
    }
    return {std::string(row.row->help), note};
}

size_t Characters(const std::string& s) {
    return size_t(std::count_if(s.begin(), s.end(),
                                [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Fills a paragraph to `width` characters a line, breaking only at spaces outside `code`.
std::string Wrap(const std::string& text, size_t width) {
    std::vector<std::string> units(1);
    bool code = false;
    for (char c : text) {
        if (c == '`') code = !code;
        if (c == ' ' && !code)
            units.emplace_back();
        else
            units.back() += c;
    }
    std::string out, line;
    for (const std::string& u : units) {
        if (!line.empty() && Characters(line) + 1 + Characters(u) > width) out += line + "\n", line.clear();
        line += (line.empty() ? "" : " ") + u;
    }
    return out + line;
}

}  // namespace

std::span<const ScriptRow> ScriptCommands() { return kCommandRows; }
std::span<const ScriptRow> ScriptChecks() { return kCheckRows; }

int FindScriptCommand(std::string_view name) {
    for (size_t i = 0; i < std::size(kCommandRows); ++i)
        if (kCommandRows[i].name == name) return int(i);
    return -1;
}

int FindScriptCheck(std::string_view name) {
    for (size_t i = 0; i < std::size(kCheckRows); ++i)
        if (kCheckRows[i].name == name) return int(i);
    return -1;
}

std::string ScriptHelpMarkdown() {
    std::string out = "| command | what it does |\n|---|---|\n";
    for (const Row& row : CommandTable()) {
        auto [help, bounds] = HelpAndBounds(row);
        if (!bounds.empty()) help += " (" + bounds + ")";
        out += "| " + TableCell(ShownForms(row)) + " | " + TableCell(help) + " |\n";
    }
    std::string checks = "Checks (after `expect` and `until`):";
    for (const Row& row : CheckTable()) {
        auto [help, bounds] = HelpAndBounds(row);
        if (!help.empty() && !bounds.empty()) help += "; ";
        help += bounds;
        checks += (&row == &CheckTable().front() ? " " : " · ") + ShownForms(row) +
                  (help.empty() ? "" : " (" + help + ")");
    }
    return out + "\n" + Wrap(checks + ".", 90) + "\n";
}

std::string CheckCommand(const std::vector<std::string>& a) {
    if (a.empty()) return "";
    int i = FindScriptCommand(a[0]);
    if (i < 0) return "unknown command '" + ShownValue(a[0]) + "'";
    return Validate(CommandTable()[size_t(i)], a);
}

bool UntilHasTimeout(const std::vector<std::string>& a) {
    if (a.size() < 4 || !IsNumber(a.back())) return false;
    Words words = Words(a).subspan(1);
    return !CheckCheck(words).empty() && CheckCheck(words.first(words.size() - 1)).empty();
}

namespace {

std::string TooBig() { return "script larger than " + std::to_string(kMaxScriptBytes) + " bytes"; }
std::string TooLong() { return "line longer than " + std::to_string(kMaxScriptLineBytes) + " bytes"; }

}  // namespace

bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string& err) {
    out.file = file;
    out.lines.clear();
    const std::string where = ShownValue(file) + ":";
    if (text.size() > kMaxScriptBytes) {
        const auto line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(kMaxScriptBytes), '\n');
        err = where + std::to_string(line) + ": " + TooBig();
        return false;
    }
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++lineNo;
        const std::string at = where + std::to_string(lineNo) + ": ";
        if (line.size() > kMaxScriptLineBytes) return err = at + TooLong(), false;
        if (line.find('\0') != std::string_view::npos) return err = at + "NUL byte in line", false;
        if (lineNo == 1 && line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        ScriptLine sl;
        sl.line = lineNo;
        sl.text = std::string(line);
        if (!sl.text.empty() && sl.text.back() == '\r') sl.text.pop_back();
        std::string e;
        if (!SplitWords(line, sl.args, e)) return err = at + e, false;
        if (!sl.args.empty()) {
            std::string bad = CheckCommand(sl.args);
            if (!bad.empty()) return err = at + ShownValue(sl.text) + ": " + bad, false;
            out.lines.push_back(std::move(sl));
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return true;
}

bool ReadScriptFile(const std::string& path, std::string& text, std::string& err) {
    text.clear();
    const std::string cannot = "tailwag: cannot read script " + ShownValue(path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return err = cannot + ": it is a folder", false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return err = cannot, false;
    std::vector<char> buf(64 * 1024);
    long long line = 1;
    size_t lineBytes = 0, total = 0;
    const std::string where = ShownValue(path) + ":";
    while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount() > 0) {
        const size_t got = size_t(in.gcount());
        for (size_t i = 0; i < got; ++i, ++total) {
            if (total == kMaxScriptBytes) return err = where + std::to_string(line) + ": " + TooBig(), false;
            if (buf[i] == '\n') {
                ++line;
                lineBytes = 0;
            } else if (++lineBytes > kMaxScriptLineBytes) {
                return err = where + std::to_string(line) + ": " + TooLong(), false;
            }
        }
        text.append(buf.data(), got);
    }
    if (in.bad()) return err = cannot, false;
    return true;
}

}  // namespace tw::app
