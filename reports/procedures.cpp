#include "reports/procedures.h"

namespace fb::reports {

void register_report_procedures() {
}

}  // namespace fb::reports
