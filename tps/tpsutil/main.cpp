// tpsutil: the TPS engine's command-line tool (see commands.h).
#include <iostream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tps/tpsutil/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return fb::tps::tpsutil::run(args, fb::platform::os_file_system(), std::cout, std::cerr);
}
