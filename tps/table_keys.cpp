// Key upkeep through a table's row hooks; see table_keys.h.
#include "tps/table_keys.h"

#include <memory>

#include "tps/key_encoder.h"
#include "tps/key_upkeep.h"

namespace fb::tps {

// Every row store of the table calls this hook. The encoder is built once, when the hook is
// installed, and every later call of the hook shares it through the captured pointer.
void install_key_upkeep(Table& table) {
    auto encoder = std::make_shared<KeyEncoder>(table.layout(), table.collation());
    Table* t = &table;
    table.hooks().keep_keys = [t, encoder](std::uint32_t record, const std::string* old_image,
                                           const std::string* new_image) {
        // Each call makes a fresh KeyUpkeep over the table's pager and number and returns its
        // status, so a refused store reaches the row operation that started it.
        return KeyUpkeep(t->pager(), t->number(), *encoder)
            .keep_current(record, old_image, new_image);
    };
}

}  // namespace fb::tps
