// familybooks: the program's entry point.
//
//   familybooks                 the program with its windows
//   familybooks --script FILE   plays FILE's actions without a display and
//                               prints what the windows show (ui/script_runner.h)
#include <cstdio>
#include <cstring>
#include <iostream>

#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/script_runner.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--script") == 0) {
        if (argc != 3) {
            std::fputs("usage: familybooks --script FILE\n", stderr);
            return 2;
        }
        return fb::ui::run_script_file(argv[2], std::cout, std::cerr);
    }
    // The main frame's procedure, once the application layer registers it.
    if (fb::ui::has_procedure("Main")) return fb::uiqt::run_application(argc, argv, "Main");
    std::puts(
        "familybooks: the engine and libraries are built; the program window is not built yet.");
    return 0;
}
