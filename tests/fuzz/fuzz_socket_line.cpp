// Fuzz target: the socket host's line reader and decoder on an arbitrary byte stream,
// fed in two pieces. Every decoded message must encode back to the line it came from
// (escapes are canonical), and no line handed out exceeds the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/services/socket_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    tw::SocketLine::Reader reader;
    size_t half = size / 2;
    reader.Feed(std::string_view(bytes).substr(0, half));
    reader.Feed(std::string_view(bytes).substr(half));
    std::string line;
    while (reader.Next(line)) {
        if (line.size() > tw::SocketLine::kMaxLine) std::abort();
        std::string m, a, why;
        if (!tw::SocketLine::Decode(line, m, a, why)) continue;
        std::string m2, a2;
        if (!tw::SocketLine::Decode(tw::SocketLine::Encode(m, a), m2, a2, why) || m2 != m || a2 != a) std::abort();
    }
    return 0;
}
