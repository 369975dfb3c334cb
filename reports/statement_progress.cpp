/*
 * Keeps a redraw per thread in a thread-local pointer. Each scope installs its own redraw and
 * restores the previous one when destroyed, so scopes nest, and show_statement_progress calls
 * whichever is current, if it is set and not empty.
 */
#include "reports/statement_progress.h"

namespace fb::reports {
namespace {

thread_local std::function<void(bool)>* t_redraw = nullptr;

}  // namespace

StatementProgressScope::StatementProgressScope(std::function<void(bool final)> redraw)
    : redraw_(std::move(redraw)), previous_(t_redraw) {
    t_redraw = &redraw_;
}

StatementProgressScope::~StatementProgressScope() {
    t_redraw = previous_;
}

void show_statement_progress(bool final) {
    if (t_redraw && *t_redraw) (*t_redraw)(final);
}

}  // namespace fb::reports
