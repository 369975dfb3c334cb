// The goods groups and goods windows by name: gtv_tab with Updategtv and
// tvr_tab with Updatetvr.
#pragma once

namespace fb::lists {

void register_goods_procedures();

}  // namespace fb::lists
