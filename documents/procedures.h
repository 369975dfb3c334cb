// The business correspondence windows by name: the documents list and the
// document form.
#pragma once

namespace fb::documents {

void register_document_procedures();

}  // namespace fb::documents
