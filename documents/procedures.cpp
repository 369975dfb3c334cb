#include "documents/procedures.h"

namespace fb::documents {

void register_document_procedures() {
}

}  // namespace fb::documents
