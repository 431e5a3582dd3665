// Fuzz target: the channel reply parser on arbitrary text. A rejected reply leaves the
// record untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "game/services/channel_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (tw::Log::SetConsole(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    tw::game::ChannelObj before;
    before.mail = "keep@example.org";
    before.safeSize = 7;
    tw::game::ChannelObj record = before;
    std::string why;
    if (!tw::game::ClientIdeMessage::ParseChannelReply(text, record, why)) {
        if (record.mail != before.mail || record.safeSize != before.safeSize || why.empty()) std::abort();
    }
    return 0;
}
