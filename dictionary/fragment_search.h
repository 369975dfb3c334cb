// The lists' fragment search: a name passes when, with trailing blanks
// removed and lower-cased by the program's case table (Ё/ё included), it
// contains the search text, also with trailing blanks removed and
// lower-cased. An empty search text is contained in every name.
#pragma once

#include <string_view>

namespace fb::dict {

bool fragment_matches(std::string_view name, std::string_view fragment);

}  // namespace fb::dict
