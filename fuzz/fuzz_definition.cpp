// Fuzz target of stored table definitions. The input, cut into 512-byte
// blocks, is a table's definition stream (a missing block reads as zeros).
// Loading must succeed or give error 47; a loaded layout must pass or fail
// validation cleanly, and one that passes must write a definition stream
// that checks equal against it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tps/definition.h"

using namespace fb::tps;

namespace {

DefinitionBlockReader reader_of(const std::vector<std::string>& blocks) {
    return [&blocks](std::uint16_t n, std::optional<std::string>& out) {
        if (n < blocks.size()) {
            out = blocks[n];
        } else {
            out.reset();
        }
        return Status::success();
    };
}

[[noreturn]] void fail(const char* what, const Status& s) {
    std::fprintf(stderr, "%s: error %d/%d %s\n", what, static_cast<int>(s.code), s.extended_code,
                 s.extended_text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < input.size(); at += kDefinitionBlockSize) {
        blocks.push_back(input.substr(at, kDefinitionBlockSize));
    }

    TableLayout layout;
    const Status loaded = load_definition(reader_of(blocks), layout);
    if (!loaded.ok()) {
        if (loaded.code != Error::InvalidRecordDeclaration &&
            loaded.code != Error::InvalidFieldType)
            std::abort();
        return 0;
    }
    // Checking the stored blocks against what was loaded from them may report
    // a difference (a flag stored as 2 loads as set), never crash.
    (void)check_definition(reader_of(blocks), layout);

    const Status valid = validate_layout(layout, false);
    if (!valid.ok()) {
        if (valid.code != Error::InvalidRecordDeclaration && valid.code != Error::InvalidFieldType)
            std::abort();
        return 0;
    }
    std::string stream;
    const Status made = definition_stream(layout, stream);
    if (!made.ok()) fail("a valid layout has no definition stream", made);
    const std::vector<std::string> written = definition_blocks(stream);
    const Status again = check_definition(reader_of(written), layout);
    if (!again.ok()) fail("a written definition differs from its layout", again);
    return 0;
}
