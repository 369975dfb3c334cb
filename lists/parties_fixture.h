// What the counterparties' and participants' window tests share (included by
// tests only): the real data folder of ui::DataFolderTest with the four
// procedures registered, rows added with their blob, and a file written into
// the folder.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "dictionary/record_buffer.h"
#include "dictionary/thread_managers.h"
#include "lists/parties.h"
#include "lists/prd_tab.h"
#include "lists/str_tab.h"
#include "lists/update_prd.h"
#include "lists/update_str.h"
#include "ui/data_folder_test.h"
#include "ui/procedure.h"
#include "ui/request.h"

namespace fb::lists {

using ui::ansi;
using ui::utf8;

class PartiesTest : public ui::DataFolderTest {
  protected:
    PartiesTest() { register_parties_procedures(); }
    ~PartiesTest() override {
        for (const char* p : {kPrdTabProcedure, kUpdatePrdProcedure, kStrTabProcedure,
                              kUpdateStrProcedure, "form_on_record"})
            ui::unregister_procedure(p);
    }

    // Calls `form` with `request` on a thread of its own, on the record `code`
    // of `file` read first, as a list hands its row over.
    std::string call_form_on(dict::FileId file, int code, ui::Request request, const char* form) {
        ui::register_procedure("form_on_record", [=](const std::string&) {
            dict::FileUse use(file);
            const dict::KeyDef& key = dict::keys_of(file).front();
            dict::write_number(dict::fields_of(file)[key.components[0]],
                               dict::thread_records().bytes(file).data(), code);
            if (!use.file().fetch(0)) return;
            ui::set_request(request);
            ui::call(form);
        });
        return driver_.call("form_on_record");
    }

    // A counterparty; returns its code.
    int add_prd(const char* name, const char* address = "", const char* info = "") {
        return static_cast<int>(add(dict::FileId::PRD, [&](dict::ThreadRecords& r) {
            r.PRD.set_NAME1(ui::ansi(name));
            r.PRD.set_NAME2(ui::ansi(address));
            r.PRD.set_NAME3(ui::ansi(info));
        }));
    }
    // A participant with its picture flag and blob as given; returns its code.
    int add_str(const char* name, const char* position, int flag = 0,
                const std::string& photo = {}) {
        return static_cast<int>(add(dict::FileId::STR, [&](dict::ThreadRecords& r) {
            r.STR.set_NAME1(ui::ansi(name));
            r.STR.set_NAME2(ui::ansi(position));
            r.STR.set_R_LONG1(flag);
            dict::file_manager(dict::FileId::STR).memo(0) = photo;
        }));
    }

    struct Stored {
        int flag = -1;
        std::string photo;
        std::string name;  // UTF-8, trailing blanks removed
    };
    // The participant `code` as the file holds it (flag -1: no such record).
    Stored stored_str(int code) {
        Stored out;
        each(dict::FileId::STR, 0, [&](dict::ThreadRecords& r) {
            if (r.STR.KOD() != code) return;
            out.flag = r.STR.R_LONG1();
            out.photo = dict::file_manager(dict::FileId::STR).memo(0);
            out.name = ui::utf8(ui::trim_right(r.STR.NAME1()));
        });
        return out;
    }

    // Writes `bytes` to a file of the data folder; returns its path.
    std::string write_file(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

}  // namespace fb::lists
