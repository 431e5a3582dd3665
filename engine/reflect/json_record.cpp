/*
 * Turns parse exceptions into a false return with a message, and flattens the registry's nested
 * error text into one path.
 */
#include "engine/reflect/json_record.h"

namespace tw {

bool JsonParseText(std::string_view text, Json& out, std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const std::exception& e) {
        // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
        std::string what = e.what();
        const size_t tag = what.find("] ");
        // Without the npos test, npos + 2 would wrap to 1 and cut only the bracket.
        if (!what.empty() && what[0] == '[' && tag != std::string::npos) what.erase(0, tag + 2);
        error = what;
        return false;
    }
}

std::string JsonRecordErrorPath(const std::string& registryError) {
    // The registry nests its errors as "<step>: <inner>", each step ".name" or "[i]".
    std::string path, rest = registryError;
    for (;;) {
        const bool member = !rest.empty() && rest[0] == '.';
        const bool index = !rest.empty() && rest[0] == '[';
        const size_t sep = rest.find(": ");
        if ((!member && !index) || sep == std::string::npos) break;
        const std::string step = rest.substr(0, sep);
        if (step.find(' ') != std::string::npos) break;
        // Only the first step drops its dot: ".items: [1]: .price: expected a number" builds
        // items, items[1], items[1].price and leaves the rest as the message.
        path += member && path.empty() ? step.substr(1) : step;
        rest.erase(0, sep + 2);
    }
    if (path.empty()) path = "(root)";
    return path + ": " + rest;
}

}  // namespace tw
