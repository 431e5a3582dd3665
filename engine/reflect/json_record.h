// JSON into registered records: fills a plain record (TW_RECORD_TYPE and
// TW_REGISTER_RECORD) from JSON text or a parsed value, nested records, arrays and
// maps included, through the fields its registration names.
//
// Members the JSON leaves out keep the record's current values; a member the record
// does not register, or a value of the wrong type, fails the whole read. On failure
// the record is left untouched and error names the JSON path and the problem, e.g.
// "items[1].price: expected a number" or "(root): parse error at line 1, column 3: ...".
#pragma once
#include <string>
#include <string_view>

#include "engine/reflect/registry.h"

namespace tw {

// Parses text as one JSON value; false with error (never throws).
bool JsonParseText(std::string_view text, Json& out, std::string& error);
// Turns the registry's error form (".items: [1]: .price: expected ...") into a path
// ("items[1].price: expected ...").
std::string JsonRecordErrorPath(const std::string& registryError);

// Reads a registered record from a JSON object.
template <class T>
bool JsonToRecord(const Json& json, T& out, std::string& error) {
    std::string err;
    if (FieldTraits<T>::FromJson(json, out, nullptr, err)) return true;
    error = JsonRecordErrorPath(err);
    return false;
}

// Parses text and reads a registered record from it.
template <class T>
bool JsonTextToRecord(std::string_view text, T& out, std::string& error) {
    Json json;
    if (!JsonParseText(text, json, error)) {
        error = "(root): " + error;
        return false;
    }
    return JsonToRecord(json, out, error);
}

// The record as JSON, every registered field written.
template <class T>
Json RecordToJsonValue(const T& record) {
    return FieldTraits<T>::ToJson(record);
}

}  // namespace tw
