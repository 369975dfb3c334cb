// familybooks: the program's entry point.
//
//   familybooks                 the program with its windows
//   familybooks --script FILE   plays FILE's actions without a display and
//                               prints what the windows show (ui/script_runner.h),
//                               inside the same start-up and shutdown
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/main_frame.h"
#include "app/procedures.h"
#include "app/startup.h"
#include "documents/procedures.h"
#include "journal/procedures.h"
#include "lists/procedures.h"
#include "reports/procedures.h"
#include "tools/procedures.h"
#include "ui/qt/qt_renderer.h"
#include "ui/script_runner.h"

int main(int argc, char** argv) {
    fb::app::register_procedures();
    fb::tools::register_tool_procedures();
    fb::lists::register_list_procedures();
    fb::journal::register_journal_procedures();
    fb::reports::register_report_procedures();
    fb::documents::register_document_procedures();
    fb::app::StartupOptions options;
    if (argc >= 2 && std::strcmp(argv[1], "--script") == 0) {
        if (argc != 3) {
            std::fputs("usage: familybooks --script FILE\n", stderr);
            return 2;
        }
        options.run_frame = [&] { return fb::ui::run_script_file(argv[2], std::cout, std::cerr); };
    } else {
        options.run_frame = [&] {
            return fb::uiqt::run_application(argc, argv, fb::app::kMainFrameProcedure);
        };
    }
    return fb::app::run_program(options);
}
