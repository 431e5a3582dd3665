// Fuzz target: the saved string-array reader on arbitrary text. Whatever it accepts
// must write back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "game/state/saved_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (tw::Log::SetConsole(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> values;
    if (!tw::game::SavedState::DecodeStringArray(text, "fuzz", values)) {
        if (!values.empty()) std::abort();  // a damaged text reads as empty
        return 0;
    }
    // Accepted: the elements re-encode to a text that reads back to the same elements.
    std::vector<std::string> again;
    if (!tw::game::SavedState::DecodeStringArray(tw::game::SavedState::EncodeStringArray(values), "fuzz", again) ||
        again != values)
        std::abort();
    return 0;
}
