// Fuzz target: the play-script reader on arbitrary bytes. Whatever it accepts must
// split into commands whose shapes it checked, so every accepted line is re-checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/play_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    tw::app::Script script;
    std::string err;
    if (!tw::app::ParseScript(text, "fuzz.play", script, err)) {
        if (err.rfind("fuzz.play:", 0) != 0) std::abort();  // messages always name the file
        return 0;
    }
    for (const auto& line : script.lines) {
        if (line.args.empty() || !tw::app::CheckCommand(line.args).empty()) std::abort();
        if (line.args[0] == "until") (void)tw::app::UntilHasTimeout(line.args);
    }
    return 0;
}
