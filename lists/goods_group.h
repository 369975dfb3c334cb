// The goods group a goods record names (TVR:R_LONG1, GTV:KOD), looked up by
// GTV:key1 through the calling thread's GTV manager; the window calling it
// has GTV open. Code 0, or a code no group has, finds nothing (quietly).
#pragma once

#include <cstdint>
#include <string>

namespace fb::lists {

// The group's name (GTV:NAME1 as stored, Windows-1251), or "" when no group
// has that code; a found group stays in the thread's GTV record buffer.
std::string goods_group_name(std::int64_t code);

// Whether a group has that code (it is then in the thread's GTV buffer).
bool goods_group_exists(std::int64_t code);

}  // namespace fb::lists
