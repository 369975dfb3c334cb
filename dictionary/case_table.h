// Upper- and lower-casing of Windows-1251 text by the program's case table
// (Latin and Cyrillic letters, Ё/ё included); every other byte is left as
// it is.
#pragma once

#include <string>
#include <string_view>

namespace fb::dict {

unsigned char to_upper(unsigned char c);
unsigned char to_lower(unsigned char c);
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Equal when the texts differ only in letter case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace fb::dict
