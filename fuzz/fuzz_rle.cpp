// Fuzz target of the run-length codec. The first two bytes of the input are
// the expected output length (little-endian), the rest a compressed stream:
// expanding it must fill the output or fail with check 522/530. The whole
// input is also compressed and, when compression applies, expanded again,
// which must give the input back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tps/rle.h"

using namespace fb::tps;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 2) {
        const std::size_t expected = data[0] | data[1] << 8;
        std::vector<std::uint8_t> out(expected);
        const Status s = rle::decompress(std::span(data + 2, size - 2), out);
        if (!s.ok() && !(s.code == Error::FileSystemError &&
                         (s.extended_code == 522 || s.extended_code == 530))) {
            std::abort();
        }
    }

    std::vector<std::uint8_t> packed;
    if (rle::compress(std::span(data, size), packed)) {
        std::vector<std::uint8_t> back(size);
        if (!rle::decompress(packed, back).ok()) std::abort();
        if (size > 0 && std::memcmp(back.data(), data, size) != 0) std::abort();
    } else if (!packed.empty()) {
        std::abort();
    }
    return 0;
}
