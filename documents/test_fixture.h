// What the business correspondence tests share (included by tests only): a
// fresh folder of real data files, the documents' procedures and the real
// calendar, a fixed today, documents added and read back through the test
// thread's managers, and the form opened on one stored document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/day_number.h"
#include "documents/procedures.h"
#include "documents/update_fbd.h"
#include "platform/clock.h"
#include "tools/procedures.h"
#include "ui/data_folder_test.h"
#include "ui/dialog.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::documents {

struct StoredDocument {
    std::uint32_t kod = 0;
    std::int32_t date = 0;   // day number
    std::string name, body;  // UTF-8, trailing blanks removed
};

class DocumentsTest : public ui::DataFolderTest {
  protected:
    // Today is Sunday 13 December 2026.
    DocumentsTest() : clock_({2026, 12, 13, 9, 0, 0, 0}), scoped_clock_(clock_) {
        register_document_procedures();
        tools::register_tool_procedures();
        // The form on the document whose number is in kod_ (none: 0), as a list hands it over.
        ui::register_procedure("Updatefbd_on", [this](const std::string&) {
            dict::FileUse use(dict::FileId::FBD);
            dict::thread_records().FBD.set_KOD(kod_);
            if (kod_ == 0 || use.file().fetch(0)) run_update_fbd();
        });
    }
    ~DocumentsTest() override {
        for (const char* name :
             {"tdk_tab", "Updatefbd", "Updatefbd_on", "Calculator", ui::kCalendarWindowProcedure})
            ui::unregister_procedure(name);
    }

    static std::int32_t day(int d, int m, int y) { return dict::day_number(y, m, d).value_or(0); }

    // Adds a document (UTF-8 texts); returns its number.
    std::uint32_t add_document(std::int32_t date, const std::string& name,
                               const std::string& body = {}) {
        return static_cast<std::uint32_t>(add(dict::FileId::FBD, [&](dict::ThreadRecords& r) {
            r.FBD.set_DATE1(date);
            r.FBD.set_NAME(ui::ansi(name));
            dict::file_manager(dict::FileId::FBD).memo() = ui::ansi(body);
        }));
    }

    // Every stored document, in the order of FBD:key1, bodies read whole.
    std::vector<StoredDocument> stored() {
        std::vector<StoredDocument> out;
        each(dict::FileId::FBD, 0, [&](dict::ThreadRecords& r) {
            out.push_back({r.FBD.KOD(), r.FBD.DATE1(), ui::utf8(ui::trim_right(r.FBD.NAME())),
                           ui::utf8(ui::trim_right(dict::file_manager(dict::FileId::FBD).memo()))});
        });
        return out;
    }

    // Opens the form with a request on document `kod` (0: none, for an insert).
    std::string open_form(ui::Request request, std::uint32_t kod = 0) {
        kod_ = kod;
        ui::set_request(request);
        return driver_.call("Updatefbd_on");
    }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_clock_;
    std::uint32_t kod_ = 0;
};

}  // namespace fb::documents
