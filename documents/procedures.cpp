/*
 * Registers the documents list and the document form under their procedure names; each handler
 * ignores its string argument and runs its window.
 */
#include "documents/procedures.h"

#include "documents/tdk_tab.h"
#include "documents/update_fbd.h"
#include "ui/procedure.h"

namespace fb::documents {

void register_document_procedures() {
    ui::register_procedure(kTdkTabProcedure, [](const std::string&) { run_tdk_tab(); });
    ui::register_procedure(kUpdateFbdProcedure, [](const std::string&) { run_update_fbd(); });
}

}  // namespace fb::documents
