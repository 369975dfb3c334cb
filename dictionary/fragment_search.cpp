/*
 * Trims trailing spaces from both texts, lower-cases them with the case table, then does a plain
 * substring search.
 */
#include "dictionary/fragment_search.h"

#include "dictionary/case_table.h"
#include "dictionary/fixed_text.h"

namespace fb::dict {

bool fragment_matches(std::string_view name, std::string_view fragment) {
    return to_lower(trim_right(name)).find(to_lower(trim_right(fragment))) != std::string::npos;
}

}  // namespace fb::dict
