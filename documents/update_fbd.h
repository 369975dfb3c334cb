// The document form "Updatefbd" ("Ввод-редактирование документа"), called by
// tdk_tab with a request: the document's number, its date (typed, or picked
// from the calendar with the button beside it), its short name and its body
// text of at most 64000 characters.
//
// The caption follows the request; "&OK" saves the record with its body
// (a body too long to store is refused on its field and the form stays open
// with the text as typed), "&Закрыть" cancels and, when anything, the body
// included, was changed, asks message 10 first; not confirming keeps the
// form open with the focus on its first field. In view mode nothing can be
// typed, the calendar button is disabled and "&OK" only closes. The history
// key covers the number, the date, the short name and the body.
#pragma once

namespace fb::documents {

inline constexpr const char* kUpdateFbdProcedure = "Updatefbd";

void run_update_fbd();

}  // namespace fb::documents
