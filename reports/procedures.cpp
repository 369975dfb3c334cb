#include "reports/procedures.h"

#include "reports/wip_form.h"

namespace fb::reports {

void register_report_procedures() {
    register_statement_windows();
}

}  // namespace fb::reports
