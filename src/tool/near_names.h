// Names a letter or two apart: what a misspelling of a file's or a mod's name is most likely.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tool {

// True when a few edits (a letter added, dropped or changed, letter case aside) make one name the
// other.
bool NearName(std::string_view a, std::string_view b);

// The nearest of the names to name that NearName takes, the first of equals; "" when none is.
std::string NearestName(std::string_view name, std::span<const std::string> names);

}  // namespace tool
