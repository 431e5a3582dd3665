// Places in a JSON text for messages about it: the line and column of a byte, and where
// a number too large for a double starts (the parser's own error for it has no position).
// Shared by the scene reader and the services' JSON helpers; part of tw_base.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tw::json_text {

// "line L, column C" (1-based; columns count UTF-8 characters) of the byte at `offset`.
std::string LineColumn(std::string_view text, size_t offset);

// The byte where the out-of-range number starts; `token` receives its text. Comments are
// skipped when `allowComments` (scene files), as the failed parse did.
size_t OutOfRangeNumberStart(std::string_view text, bool allowComments, std::string& token);

}  // namespace tw::json_text
