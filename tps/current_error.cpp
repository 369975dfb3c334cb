// The per-thread current error; see current_error.h.
#include "tps/current_error.h"

namespace fb::tps {

namespace {
thread_local CurrentError t_current;
}

void set_current_error(const Status& status) {
    t_current.code = static_cast<int>(status.code);
    t_current.extended_code = status.extended_code;
    t_current.extended_text = status.extended_text;
}

const CurrentError& current_error() {
    return t_current;
}

}  // namespace fb::tps
