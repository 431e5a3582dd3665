/*
 * Turns byte offsets in a JSON text into positions a person can find. For an out-of-range number
 * the text is parsed a second time with a handler that ignores the values and keeps only the place
 * of the error; the start is then worked out backwards from the token's length.
 */
#include "engine/base/json_text.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tw::json_text {

std::string LineColumn(std::string_view text, size_t offset) {
    // An offset past the end reports the end of the text.
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace {
// Reads nothing; notes where the parser stopped and the token it stopped at.
class ErrorPlace final : public nlohmann::json_sax<nlohmann::json> {
public:
    size_t byte = 0;    // just past the last token read
    std::string token;  // that token
    // Returning true tells the parser to go on, here and in the handlers below.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::json::exception&) override {
        byte = position;
        token = lastToken;
        return false;
    }
};
}  // namespace

size_t OutOfRangeNumberStart(std::string_view text, bool allowComments, std::string& token) {
    ErrorPlace place;
    nlohmann::json::sax_parse(text.begin(), text.end(), &place, nlohmann::json::input_format_t::json, true,
                              allowComments);
    token = place.token;
    // The clamp keeps substr below from throwing on a position past the end.
    const size_t at = std::min(place.byte, text.size());
    // For "[1e999]" the parser stops at byte 6 with the 5-character token "1e999", so the number
    // starts at 1. If the token does not match the text there, the last byte read is the best
    // guess.
    if (at >= token.size() && text.substr(at - token.size(), token.size()) == token) return at - token.size();
    return at > 0 ? at - 1 : 0;
}

}  // namespace tw::json_text
