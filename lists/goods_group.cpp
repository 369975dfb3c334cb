#include "lists/goods_group.h"

#include <limits>

#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"

namespace fb::lists {

bool goods_group_exists(std::int64_t code) {
    // GTV:KOD is a LONG: a code outside its range names no group.
    if (code == 0 || code < std::numeric_limits<std::int32_t>::min() ||
        code > std::numeric_limits<std::int32_t>::max())
        return false;
    dict::thread_records().GTV.set_KOD(static_cast<std::int32_t>(code));
    return dict::file_manager(dict::FileId::GTV).fetch(dict::key_number(dict::keys::GTV::KEY1));
}

std::string goods_group_name(std::int64_t code) {
    if (!goods_group_exists(code)) return {};
    return std::string(dict::thread_records().GTV.NAME1());
}

}  // namespace fb::lists
