// Writes the seed corpora of the fuzz targets, made by the engine itself:
//   DIR/rle             expected length + compressed stream
//   DIR/page_codec      page images (leaves, an index page, packed and not)
//   DIR/definition      definition streams of a few layouts
//   DIR/file            small data files with tables and rows
// Usage: fuzz_seeds DIR (the four folders must exist).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory_file.h"
#include "tps/definition.h"
#include "tps/page_codec.h"
#include "tps/pager.h"
#include "tps/rle.h"
#include "tps/table.h"
#include "tps/table_catalog.h"
#include "tps/test_layouts.h"

using namespace fb;
using namespace fb::tps;

namespace {

// Output folder taken from the command line; every seed is written under it.
std::string dir;

void write(const std::string& name, const void* data, std::size_t size) {
    // Binary mode writes the bytes exactly as given, with no newline translation.
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
void write(const std::string& name, const std::vector<std::uint8_t>& v) {
    write(name, v.data(), v.size());
}
void write(const std::string& name, const std::string& s) {
    write(name, s.data(), s.size());
}

// Prints the failing step and its codes, then returns false so callers can write return fail(...).
bool fail(const char* what, const Status& s) {
    std::fprintf(stderr, "fuzz_seeds: %s: error %d/%d\n", what, static_cast<int>(s.code),
                 s.extended_code);
    return false;
}

using testing::field;
// PEOPLE layout filling 32 bytes: a 4-byte number at 0, a 20-byte name at 4 and an 8-byte decimal
// at 24. It has a unique key on the number, a duplicates key on name then number, and a 200-byte
// memo.
TableLayout people() {
    TableLayout l;
    l.fields.push_back(field(FieldType::Long, 0, "P:NUM", 4));
    l.fields.push_back(field(FieldType::String, 4, "P:NAME", 20));
    l.fields.push_back(field(FieldType::Decimal, 24, "P:SUM", 8));
    l.fields.back().decimal_places = 2;
    l.fields.back().decimal_element_size = 15;
    l.record_length = 32;
    KeyDecl k;
    k.label = "P:KEY";
    k.components = {{0, false}};
    l.keys.push_back(k);
    KeyDecl k2;
    k2.label = "P:BYNAME";
    k2.attributes = key_attr::kDuplicates;
    k2.components = {{1, false}, {0, true}};
    l.keys.push_back(k2);
    MemoDecl m;
    m.label = "P:NOTE";
    m.size = 200;
    l.memos.push_back(m);
    return l;
}

// A 3-byte layout, a short then a byte, with no keys and no memos.
TableLayout small() {
    TableLayout l;
    l.fields.push_back(field(FieldType::Short, 0, "S:A", 2));
    l.fields.push_back(field(FieldType::Byte, 2, "S:B", 1));
    l.record_length = 3;
    return l;
}

bool rle_seeds() {
    // Covers a short string, one long run, a long zero run between text, and a long run followed
    // by shorter ones.
    const std::vector<std::string> inputs = {"abc", std::string(40, 'x'),
                                             "head" + std::string(300, '\0') + "tail",
                                             std::string(200, 'a') + "b" + std::string(9, 'c')};
    int n = 0;
    for (const std::string& s : inputs) {
        std::vector<std::uint8_t> packed;
        const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
        // When compress declines, the raw bytes are used as the stream, so that seed still carries
        // its input.
        if (!rle::compress(std::span(p, s.size()), packed)) packed.assign(p, p + s.size());
        // Two-byte little-endian length prefix, as the rle target reads it; these inputs are at
        // most 308 bytes.
        std::vector<std::uint8_t> seed = {static_cast<std::uint8_t>(s.size()),
                                          static_cast<std::uint8_t>(s.size() >> 8)};
        seed.insert(seed.end(), packed.begin(), packed.end());
        write("rle/seed" + std::to_string(n++), seed);
    }
    return true;
}

bool page_seeds() {
    // Appends at the end with the given key length and child page.
    auto add = [](Page& p, const std::string& rec, std::size_t key_len, PageNo child = 0) {
        p.insert(p.count(), as_bytes(rec), static_cast<std::uint16_t>(key_len), child);
    };
    Page leaf;
    // Each page starts with an empty record of key length 0.
    add(leaf, "", 0);
    for (int i = 0; i < 12; ++i)
        add(leaf, "key" + std::to_string(100 + i) + "data", 6);
    Page packed;
    add(packed, "", 0);
    // Long runs of one letter give repetitive records for the packed image.
    add(packed, "k1" + std::string(600, 'r'), 2);
    add(packed, "k2" + std::string(600, 's'), 2);
    Page index;
    // Level 1 makes this an index page, with children 3, 9 and 12 on its three records.
    index.level = 1;
    add(index, "", 0, 3);
    add(index, "m", 1, 9);
    add(index, "t", 1, 12);
    const Page* pages[] = {&leaf, &packed, &index};
    int n = 0;
    for (const Page* c : pages) {
        Page p = *c;
        // The estimate is recomputed, then the image is encoded and finished, in the same order as
        // in the page target.
        p.recompute_estimate();
        std::vector<std::uint8_t> image;
        const Status s = encode_page(p, image);
        if (!s.ok()) return fail("encode_page", s);
        finish_image(p, image);
        write("page_codec/seed" + std::to_string(n++), image);
    }
    return true;
}

bool definition_seeds() {
    const TableLayout layouts[] = {people(), small()};
    int n = 0;
    for (const TableLayout& l : layouts) {
        std::string stream;
        // Each layout's definition stream becomes one seed for the definition target.
        const Status s = definition_stream(l, stream);
        if (!s.ok()) return fail("definition_stream", s);
        write("definition/seed" + std::to_string(n++), stream);
    }
    return true;
}

// A file with the given tables, rows 0..rows-1 in each.
bool file_seed(const std::string& name, int rows, bool two_tables) {
    platform::MemoryFileSystem fs;
    std::unique_ptr<Pager> pager;
    // The file is opened read-write in an in-memory file system; only its final bytes are written
    // out.
    Status s = Pager::open(fs, "/seed.tps", platform::Access::ReadWrite, platform::Share::DenyNone,
                           true, pager);
    if (!s.ok()) return fail("open", s);
    if (!(s = pager->begin_access()).ok()) return fail("begin_access", s);
    std::unique_ptr<Table> t;
    if (!(s = create_table(*pager, "PEOPLE", people(), t)).ok()) return fail("create_table", s);
    for (int i = 0; i < rows; ++i) {
        // Rows start as 32 blanks. The number goes at 0, and a 12-character name at 4, such as
        // name10000000 for i=0 or name10007919 for i=1. The decimal at 24 stays blank.
        std::string image(32, ' ');
        const std::int32_t num = i;
        std::memcpy(image.data(), &num, 4);
        image.replace(4, 12, "name" + std::to_string(10000000 + i * 7919));
        std::uint32_t record = 0;
        if (!(s = t->add(image, record)).ok()) return fail("add", s);
    }
    if (two_tables) {
        std::unique_ptr<Table> u;
        if (!(s = create_table(*pager, "SMALL", small(), u)).ok()) return fail("create_table", s);
        // Five SMALL rows, each three copies of one letter from a to e.
        for (int i = 0; i < 5; ++i) {
            std::uint32_t record = 0;
            if (!(s = u->add(std::string(3, static_cast<char>('a' + i)), record)).ok())
                return fail("add", s);
        }
    }
    // Access is ended and the pager closed before the contents are read, so the saved bytes are
    // those of the finished file.
    if (!(s = pager->end_access()).ok()) return fail("end_access", s);
    if (!(s = pager->close()).ok()) return fail("close", s);
    write("file/" + name, fs.contents("/seed.tps"));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    dir = argv[1];
    // && stops at the first failing step and the exit code is 1. The three files hold no rows, 6
    // rows plus a SMALL table, and 400 rows.
    const bool ok = rle_seeds() && page_seeds() && definition_seeds() &&
                    file_seed("empty_table", 0, false) && file_seed("few_rows", 6, true) &&
                    file_seed("two_levels", 400, false);
    return ok ? 0 : 1;
}
