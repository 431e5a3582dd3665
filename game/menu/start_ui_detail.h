// Helpers shared by the menu's source files (not part of the menu's interface).
#pragma once
#include <string>

namespace tw::game::menu_detail {

// The Chinese text when the language is Chinese, else the English one.
std::string Lang(const char* chinese, const char* english);
// "true" / "false", as the menu's log lines print flags.
std::string Bool(bool b);

}  // namespace tw::game::menu_detail
