// Fuzz target of the page codec. The input, padded with 0xB0 to whole units,
// is a page image of 1 to 59 units; decoding it must succeed or fail with a
// check. A page that decodes must encode again (with its estimate
// recomputed) and decode to the same records, key lengths, level and
// children. Looking a key up in the image must stay inside it on any input,
// and on a page that decodes must find every record (but the empty one) as
// decoding does.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tps/page_codec.h"

using namespace fb::tps;

namespace {

bool same(const Page& a, const Page& b) {
    if (a.count() != b.count() || a.level != b.level) return false;
    for (std::size_t i = 0; i < a.count(); ++i) {
        if (compare_keys(a.record(i), b.record(i)) != 0) return false;
        if (a.key_length(i) != b.key_length(i)) return false;
        if (!a.is_leaf() && a.child(i) != b.child(i)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxPageBytes) return -1;
    std::vector<std::uint8_t> image(data, data + size);
    image.resize((size + kUnit - 1) / kUnit * kUnit, 0xB0);

    ImageRecord found;
    const Bytes probe(data, size < 8 ? size : 8);
    const Status look = find_in_image(image, probe, found);
    if (!look.ok() && (look.code != Error::FileSystemError || look.extended_code == 0))
        std::abort();

    Page page;
    const Status s = decode_page(image, 7, page);
    if (!s.ok()) {
        if (s.code != Error::FileSystemError || s.extended_code == 0) std::abort();
        return 0;
    }
    if (page.number != 7) std::abort();

    for (std::size_t i = 0; i < page.count(); ++i) {
        if (page.key_length(i) == 0) continue;
        if (!find_in_image(image, page.key(i), found).ok() || !found.found || found.index != i ||
            found.key_length != page.key_length(i) ||
            compare_keys(Bytes(found.record.data(), found.record.size()), page.record(i)) != 0)
            std::abort();
    }

    page.recompute_estimate();
    std::vector<std::uint8_t> again;
    const Status e = encode_page(page, again);
    if (!e.ok()) {
        // A page read from at most 59 units may still need more when the
        // stream it came in was packed differently.
        if (e.extended_code == 1678) return 0;
        std::abort();
    }
    if (again.empty() || again.size() % kUnit != 0 || again.size() > kMaxPageBytes) std::abort();
    finish_image(page, again);
    Page back;
    if (!decode_page(again, 7, back).ok()) std::abort();
    if (!same(page, back)) std::abort();
    return 0;
}
