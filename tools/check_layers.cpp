// tailwag_check_layers [ROOT]
//
// Reads the `#include "..."` lines of ROOT/engine, ROOT/game, ROOT/app and ROOT/tools
// (ROOT defaults to the current folder) and checks the layering that docs/layers.md
// describes: engine/ includes neither game/ nor app/, game/ does not include app/, a
// game folder includes no folder of a higher layer (the order is the ```layers block of
// ROOT/docs/layers.md), and no folders include each other in a cycle (engine modules
// engine/<module>/, game subsystems game/<folder>/). Prints one line per fault on stdout,
// `FILE:LINE: includes HEADER: reason`, and exits 1 when there is any; exits 2 when the
// layer order cannot be read. Plain C++17, no project libraries.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The top-level folders read, lowest first: a folder may include its own rank or below.
const std::vector<std::pair<std::string, int>> kAreas = {{"engine", 0}, {"game", 1}, {"app", 2}, {"tools", 2}};
const std::set<std::string> kSourceExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
const char* const kOrderFile = "docs/layers.md";

struct Include {
    std::string file;    // root-relative path of the including file
    int line = 0;        // 1-based
    std::string header;  // as written between the quotes
    std::string target;  // root-relative path of the included file
};

int AreaRank(const std::string& area) {
    for (const auto& [name, rank] : kAreas)
        if (name == area) return rank;
    return -1;
}

std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& p : fs::path(path)) out.push_back(p.generic_string());
    return out;
}

// "engine", "game", ... for a root-relative path; "" outside the checked folders.
std::string AreaOf(const std::string& path) {
    auto parts = Parts(path);
    return parts.empty() || AreaRank(parts[0]) < 0 ? "" : parts[0];
}

// Engine folders below a module folder that the build makes libraries of their own (the
// backends: engine/render/gl, engine/platform/sdl), from the ```modules block of the
// order file; each counts as a module apart from the folder above it.
std::vector<std::string> gOwnModules;

// "game/level" for game/level/x.h: the module or subsystem folder; "" for a file directly
// in the area folder (engine/pch.cpp) or outside engine/ and game/.
std::string FolderOf(const std::string& path) {
    for (const std::string& m : gOwnModules)
        if (path.rfind(m + "/", 0) == 0) return m;
    auto parts = Parts(path);
    if (parts.size() < 3 || (parts[0] != "engine" && parts[0] != "game")) return "";
    return parts[0] + "/" + parts[1];
}

// The ```modules block of the order file: one engine folder a line (may be absent).
std::vector<std::string> ReadOwnModules(const fs::path& root) {
    std::ifstream in(root / kOrderFile);
    std::vector<std::string> out;
    std::string line;
    bool inBlock = false;
    while (std::getline(in, line)) {
        std::string trimmed = line.substr(0, line.find_last_not_of(" \t\r") + 1);
        trimmed.erase(0, std::min(trimmed.size(), trimmed.find_first_not_of(" \t")));
        if (!inBlock) {
            inBlock = trimmed == "```modules";
            continue;
        }
        if (trimmed.rfind("```", 0) == 0) break;
        while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
        if (!trimmed.empty()) out.push_back(trimmed);
    }
    return out;
}

// The quoted header of an `#include "..."` line, if the line is one.
std::optional<std::string> QuotedInclude(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return std::nullopt;
    size_t end = line.find('"', i + 1);
    if (end == std::string::npos) return std::nullopt;
    return line.substr(i + 1, end - i - 1);
}

// The root-relative file an include names: project paths are written from the root
// (engine/core/log.h); anything else is tried next to the including file. Nothing when
// it names no file of the checked folders (a library header).
std::optional<std::string> Resolve(const fs::path& root, const std::string& from, const std::string& header) {
    std::string first = Parts(header).empty() ? "" : Parts(header)[0];
    std::string path;
    if (AreaRank(first) >= 0) {
        path = fs::path(header).lexically_normal().generic_string();
    } else {
        path = (fs::path(from).parent_path() / header).lexically_normal().generic_string();
        std::error_code ec;
        if (!fs::is_regular_file(root / path, ec)) return std::nullopt;
    }
    if (AreaOf(path).empty()) return std::nullopt;
    return path;
}

std::vector<Include> ReadIncludes(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& area : kAreas) {
        std::error_code ec;
        if (!fs::is_directory(root / area.first, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root / area.first, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && kSourceExtensions.count(it->path().extension().string()))
                files.push_back(fs::relative(it->path(), root, ec).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Include> out;
    for (const auto& file : files) {
        std::ifstream in(root / file);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            auto header = QuotedInclude(text);
            if (!header) continue;
            if (auto target = Resolve(root, file, *header)) out.push_back({file, line, *header, *target});
        }
    }
    return out;
}

// Layer of each game folder ("game/state" -> 1, bottom first) from the ```layers block.
std::optional<std::map<std::string, int>> ReadOrder(const fs::path& root, std::string& error) {
    std::ifstream in(root / kOrderFile);
    if (!in) {
        error = std::string(kOrderFile) + ": cannot be read";
        return std::nullopt;
    }
    std::map<std::string, int> layers;
    std::string line;
    bool inBlock = false, found = false;
    int layer = 0;
    for (int n = 1; std::getline(in, line); ++n) {
        std::string trimmed = line.substr(0, line.find_last_not_of(" \t\r") + 1);
        trimmed.erase(0, std::min(trimmed.size(), trimmed.find_first_not_of(" \t")));
        if (!inBlock) {
            if (trimmed == "```layers") inBlock = found = true;
            continue;
        }
        if (trimmed.rfind("```", 0) == 0) break;
        if (trimmed.empty()) continue;
        ++layer;
        size_t i = 0;
        while ((i = trimmed.find_first_not_of(" \t", i)) != std::string::npos) {
            size_t end = std::min(trimmed.size(), trimmed.find_first_of(" \t", i));
            std::string name = trimmed.substr(i, end - i);
            i = end;
            if (name.rfind("game/", 0) == 0) name.erase(0, 5);
            while (!name.empty() && name.back() == '/') name.pop_back();
            if (!layers.emplace("game/" + name, layer).second) {
                error = std::string(kOrderFile) + ":" + std::to_string(n) + ": game/" + name + " is listed twice";
                return std::nullopt;
            }
        }
    }
    if (!found || layers.empty()) {
        error = std::string(kOrderFile) + ": no ```layers block listing the game's folders, bottom layer first";
        return std::nullopt;
    }
    return layers;
}

// Folder graph: for each pair of folders, the includes from the first into the second.
using Edges = std::map<std::string, std::map<std::string, std::vector<const Include*>>>;

// Strongly connected components with more than one folder (Tarjan), each sorted.
std::vector<std::vector<std::string>> Cycles(const Edges& edges) {
    std::set<std::string> nodes;
    for (const auto& [from, tos] : edges) {
        nodes.insert(from);
        for (const auto& [to, incs] : tos) nodes.insert(to);
    }
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> out;
    int next = 0;
    auto visit = [&](auto&& self, const std::string& v) -> void {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        auto it = edges.find(v);
        if (it != edges.end()) {
            for (const auto& [w, incs] : it->second) {
                if (!index.count(w)) {
                    self(self, w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        if (low[v] != index[v]) return;
        std::vector<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            out.push_back(component);
        }
    };
    for (const auto& v : nodes)
        if (!index.count(v)) visit(visit, v);
    std::sort(out.begin(), out.end());
    return out;
}

// Shortest folder path from `from` to `to` inside one component (breadth first).
std::vector<std::string> Path(const Edges& edges, const std::set<std::string>& component, const std::string& from,
                              const std::string& to) {
    std::map<std::string, std::string> parent{{from, ""}};
    std::vector<std::string> queue{from};
    for (size_t q = 0; q < queue.size() && !parent.count(to); ++q) {
        auto it = edges.find(queue[q]);
        if (it == edges.end()) continue;
        for (const auto& [next, incs] : it->second) {
            if (!component.count(next) || parent.count(next)) continue;
            parent[next] = queue[q];
            queue.push_back(next);
        }
    }
    std::vector<std::string> path;
    for (std::string v = to; !v.empty(); v = parent[v]) path.insert(path.begin(), v);
    return path;
}

struct Report {
    int faults = 0;
    void Fault(const Include& inc, const std::string& reason) {
        ++faults;
        std::printf("%s:%d: includes %s: %s\n", inc.file.c_str(), inc.line, inc.header.c_str(), reason.c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::fprintf(stderr, "usage: %s [ROOT]  (checks the includes below ROOT against ROOT/%s)\n", argv[0],
                     kOrderFile);
        return 2;
    }
    const fs::path root = argc == 2 ? fs::path(argv[1]) : fs::current_path();
    std::string error;
    auto order = ReadOrder(root, error);
    if (!order) {
        std::fprintf(stderr, "check_layers: %s\n", error.c_str());
        return 2;
    }

    gOwnModules = ReadOwnModules(root);
    Report report;
    Edges edges;
    const auto includes = ReadIncludes(root);
    for (const auto& inc : includes) {
        const std::string fromArea = AreaOf(inc.file), toArea = AreaOf(inc.target);
        if (AreaRank(toArea) > AreaRank(fromArea)) {
            report.Fault(inc, fromArea + "/ must not include " + toArea + "/ (it is above it)");
            continue;
        }
        const std::string from = FolderOf(inc.file), to = FolderOf(inc.target);
        if (fromArea != toArea || from.empty() || to.empty() || from == to) continue;
        edges[from][to].push_back(&inc);
        if (fromArea != "game") continue;
        auto fromLayer = order->find(from), toLayer = order->find(to);
        for (const auto& missing : {fromLayer == order->end() ? from : "", toLayer == order->end() ? to : ""})
            if (!missing.empty()) report.Fault(inc, missing + " is not in the layer order of " + kOrderFile);
        if (fromLayer != order->end() && toLayer != order->end() && toLayer->second > fromLayer->second)
            report.Fault(inc, to + " is in a higher layer than " + from + " (" + kOrderFile + ")");
    }

    // Each include edge inside a cycle is a fault, shown with the shortest cycle through it.
    for (const auto& component : Cycles(edges)) {
        const std::set<std::string> members(component.begin(), component.end());
        for (const auto& from : component) {
            for (const auto& [to, incs] : edges[from]) {
                if (!members.count(to)) continue;
                std::string cycle = from;
                for (const auto& folder : Path(edges, members, to, from)) cycle += " -> " + folder;
                std::string reason = "cycle between folders " + cycle;
                if (incs.size() > 1)
                    reason += " (" + std::to_string(incs.size()) + " includes from " + from + " into " + to + ")";
                report.Fault(*incs.front(), reason);
            }
        }
    }
    if (report.faults) std::fprintf(stderr, "check_layers: %d faults (rules: %s)\n", report.faults, kOrderFile);
    return report.faults ? 1 : 0;
}
