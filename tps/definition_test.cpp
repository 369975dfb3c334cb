/*
 * Tests the definition stream, its cutting into 512-byte blocks, and the check, load and validate
 * functions that work on it. The helpers build declarations: field() makes one field,
 * sample_layout() a layout with every part. StoredBlocks keeps the blocks in a map under
 * definition_key and hands check_definition and load_definition a reader over that map, so a test
 * can rewrite, drop or corrupt blocks between calls. Expected failures are compared as the exact
 * "KIND : number : ATTRIBUTE : Dnnnnn" text or as the error code alone.
 */
#include "tps/definition.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tps/record_kinds.h"

namespace fb::tps {
namespace {

// Sets only type, offset, label, size and elements; every other member keeps the value FieldDecl
// gives it.
FieldDecl field(FieldType type, std::uint16_t offset, std::string label, std::uint16_t size,
                std::uint16_t elements = 1) {
    FieldDecl f;
    f.type = type;
    f.offset = offset;
    f.label = std::move(label);
    f.size = size;
    f.elements = elements;
    return f;
}

// A layout with every part the definition describes.
TableLayout sample_layout() {
    // The record is 20 bytes filled without gaps: LONG 0..4, STRING 4..14, DECIMAL 14..20. T:FIRST
    // lies over the first 4 bytes of T:NAME and is left out of that total.
    TableLayout l;
    l.fields.push_back(field(FieldType::Long, 0, "T:NUM", 4));
    FieldDecl name = field(FieldType::String, 4, "T:NAME", 10);
    name.picture = "s10";
    l.fields.push_back(name);
    FieldDecl amount = field(FieldType::Decimal, 14, "T:AMOUNT", 6);
    amount.decimal_places = 2;
    amount.decimal_element_size = 6;
    l.fields.push_back(amount);
    // Starts where T:NAME starts; the validation cases show that moving it to offset 5, into that
    // field's middle, is error 75.
    FieldDecl over = field(FieldType::String, 4, "T:FIRST", 4);
    over.over = true;
    l.fields.push_back(over);
    l.record_length = 20;
    MemoDecl memo;
    memo.label = "T:TEXT";
    memo.size = 1000;
    l.memos.push_back(memo);
    MemoDecl blob;
    blob.label = "T:PIC";
    blob.external_name = "PICTURE";
    // The blob flag makes the stream version 2, and the binary flag is compared by
    // check_definition, while a blob's size is not.
    blob.flags = memo_flags::kBlob | memo_flags::kBinary;
    l.memos.push_back(blob);
    KeyDecl k1;
    k1.label = "T:BYNUM";
    k1.attributes = key_attr::kDuplicates | key_attr::kIgnoreCase;
    // Each component is {field position, descending}: T:NAME ascending, then T:NUM descending.
    k1.components = {{1, false}, {0, true}};
    l.keys.push_back(k1);
    KeyDecl k2;
    k2.label = "T:KEY2";
    k2.attributes = key_attr::kPrimary;
    k2.components = {{0, false}};
    l.keys.push_back(k2);
    return l;
}

// Definition blocks kept as the pager would keep them, by exact key.
struct StoredBlocks {
    // Keys are the exact bytes from definition_key, so a block is found only when the reader asks
    // with the same table and block number.
    std::map<std::string, std::string> records;
    std::uint32_t table = 7;
    int reads = 0;

    // The ASSERT_TRUE inside leaves only this helper on failure, not the calling test.
    void store(const TableLayout& l) {
        std::string stream;
        ASSERT_TRUE(definition_stream(l, stream).ok());
        store_stream(stream);
    }
    void store_stream(std::string_view stream) {
        // Clearing drops the blocks of an earlier, longer stream, which would otherwise still be
        // read after a shorter stream is stored.
        records.clear();
        const auto blocks = definition_blocks(stream);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            records[definition_key(table, static_cast<std::uint16_t>(i))] = blocks[i];
        }
    }
    // The lambda captures this and looks records up on every call, so erasing or clearing records
    // afterwards changes what the same reader returns.
    DefinitionBlockReader reader() {
        return [this](std::uint16_t block, std::optional<std::string>& out) {
            ++reads;
            auto it = records.find(definition_key(table, block));
            // A missing key gives nullopt, which check_definition and load_definition read as a
            // block of 512 zero bytes.
            out = it == records.end() ? std::nullopt : std::optional<std::string>(it->second);
            return Status::success();
        };
    }
};

// Each int is cast to char, so values up to 0xFF become the raw bytes used in the expected
// streams.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

TEST(Definition, StreamBytes) {
    TableLayout l;
    FieldDecl code = field(FieldType::Short, 0, "A:CODE", 2);
    code.external_name = "KOD";  // stored under its external name
    l.fields.push_back(code);
    FieldDecl text = field(FieldType::CString, 2, "A:T", 3);
    l.fields.push_back(text);  // no picture: an empty string
    l.record_length = 5;
    MemoDecl memo;
    memo.label = "A:M";
    memo.size = 300;
    l.memos.push_back(memo);  // no external name: an absent string
    KeyDecl key;
    key.label = "A:K";
    key.attributes = key_attr::kExcludeNulls;
    key.components = {{0, true}};
    l.keys.push_back(key);

    std::string stream;
    ASSERT_TRUE(definition_stream(l, stream).ok());
    // Header: version 1, record length 5, 2 fields, 1 memo, 1 key, each u16 little-endian. Memo
    // size 300 is 0x012C, stored as 2C 01; the key's component is count 1, field 0, direction 1.
    const std::string expected =
        bytes({1, 0, 5, 0, 2, 0, 1, 0, 1, 0}) +
        // SHORT at 0, "KOD", 1 element, 2 bytes, not over, position 0
        bytes({2, 0, 0}) + "KOD" + bytes({0, 1, 0, 2, 0, 0, 0, 0, 0}) +
        // CSTRING at 2, "A:T", 1 element, 3 bytes, not over, position 1, length 3, picture ""
        bytes({19, 2, 0}) + "A:T" + bytes({0, 1, 0, 3, 0, 0, 0, 1, 0, 3, 0, 0, 0}) +
        // memo: absent external name, "A:M", size 300, flags 0
        bytes({0, 1}) + "A:M" + bytes({0, 0x2C, 0x01, 0, 0}) +
        // key: absent external name, "A:K", attributes, 1 component: field 0 descending
        bytes({0, 1}) + "A:K" + bytes({0, 0x02, 1, 0, 0, 0, 1, 0});
    EXPECT_EQ(stream, expected);

    // A blob makes it version 2.
    memo.flags = memo_flags::kBlob;
    l.memos = {memo};
    ASSERT_TRUE(definition_stream(l, stream).ok());
    EXPECT_EQ(stream.substr(0, 2), bytes({2, 0}));
}

// A one-field layout whose stream is exactly `length` bytes (at least 26).
TableLayout layout_of_stream_length(std::size_t length) {
    TableLayout l;
    FieldDecl s = field(FieldType::String, 0, "F:S", 1);
    // 10 header bytes, 15 fixed bytes of a string field, name and picture.
    s.picture = std::string(length - 10 - 15 - s.label.size(), 'x');
    l.fields.push_back(s);
    l.record_length = 1;
    return l;
}

// The boundary cases show that a full 512-byte block is not followed by an empty one. Each length
// is also checked and loaded again, so a picture that runs across a block edge must reassemble.
TEST(Definition, BlocksAreWrittenWhenAByteWouldOverflowThem) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> block_sizes;
    } cases[] = {
        {511, {511}}, {512, {512}}, {513, {512, 1}}, {1024, {512, 512}}, {1025, {512, 512, 1}}};
    for (const auto& c : cases) {
        const TableLayout l = layout_of_stream_length(c.length);
        std::string stream;
        ASSERT_TRUE(definition_stream(l, stream).ok());
        ASSERT_EQ(stream.size(), c.length);
        std::vector<std::size_t> sizes;
        for (const auto& b : definition_blocks(stream))
            sizes.push_back(b.size());
        EXPECT_EQ(sizes, c.block_sizes) << c.length;

        StoredBlocks stored;
        stored.store(l);
        EXPECT_TRUE(check_definition(stored.reader(), l).ok()) << c.length;
        TableLayout loaded;
        ASSERT_TRUE(load_definition(stored.reader(), loaded).ok());
        EXPECT_EQ(loaded.fields.at(0).picture, l.fields[0].picture);
    }
}

TEST(Definition, BlockNumbersAbove255AreReadByTheirLittleEndianKey) {
    TableLayout l;
    // Each field takes about 520 bytes (15 fixed, label, 500-byte picture), so 300 fields need
    // well over 256 blocks; the 1-byte fields at offsets 0..299 fill the 300-byte record.
    for (std::uint16_t i = 0; i < 300; ++i) {
        FieldDecl f = field(FieldType::String, i, "F:" + std::to_string(i), 1);
        f.picture = std::string(500, 'p');
        l.fields.push_back(f);
    }
    l.record_length = 300;
    StoredBlocks stored;
    stored.store(l);
    ASSERT_GT(stored.records.size(), 290u);
    // Block 256 is T, FA, 00, 01.
    EXPECT_TRUE(stored.records.count(table_prefix(7) + bytes({0xFA, 0x00, 0x01})));
    EXPECT_TRUE(check_definition(stored.reader(), l).ok());

    // The last field lies in a block above 255: a difference there is found.
    TableLayout changed = l;
    // The last field is number 300, counted from 1, and kOver 13 plus one gives D00014.
    changed.fields.back().over = true;
    EXPECT_EQ(check_definition(stored.reader(), changed).extended_text,
              "FIELD : 300 : OVER : D00014");

    TableLayout loaded;
    ASSERT_TRUE(load_definition(stored.reader(), loaded).ok());
    EXPECT_EQ(loaded.fields.size(), 300u);
    EXPECT_EQ(loaded.fields.back().label, "F:299");
}

TEST(Definition, NamesAreStoredButNotCompared) {
    TableLayout l = sample_layout();
    // The external name is written in place of the label, and loading puts it into the label.
    l.fields[0].external_name = "NUMBER";
    StoredBlocks stored;
    stored.store(l);
    TableLayout loaded;
    ASSERT_TRUE(load_definition(stored.reader(), loaded).ok());
    EXPECT_EQ(loaded.fields[0].label, "NUMBER");
    EXPECT_EQ(loaded.fields[1].label, "T:NAME");
    EXPECT_EQ(loaded.memos[1].external_name, "PICTURE");
    EXPECT_FALSE(loaded.memos[0].external_name.has_value());

    // Another program declaring the same layout under other names opens it.
    TableLayout other = sample_layout();
    for (auto& f : other.fields)
        f.label = "X:" + f.label;
    for (auto& m : other.memos)
        m.label = "X:" + m.label, m.external_name.reset();
    for (auto& k : other.keys)
        k.label = "X:" + k.label, k.external_name = "EXT";
    other.fields[1].picture = "s20";
    EXPECT_TRUE(check_definition(stored.reader(), other).ok());
}

TEST(Definition, EveryDifferenceIsError47WithItsExtendedText) {
    using Change = std::function<void(TableLayout&)>;
    struct Case {
        const char* what;
        Change change;
        const char* text;  // nullptr: opens
        // Defaults to true, as check_definition does.
        bool decimal_check = true;
    } cases[] = {
        {"same layout", [](TableLayout&) {}, nullptr},
        {"one field more",
         [](TableLayout& l) { l.fields.push_back(field(FieldType::Byte, 20, "T:X", 1)); },
         "FILE : 0 : FIELDS : D00012"},
        {"one memo less", [](TableLayout& l) { l.memos.pop_back(); }, "FILE : 0 : MEMOS : D00013"},
        {"one key less", [](TableLayout& l) { l.keys.pop_back(); }, "FILE : 0 : KEYS : D00014"},
        {"type", [](TableLayout& l) { l.fields[0].type = FieldType::ULong; },
         "FIELD : 1 : TYPE : D00011"},
        {"dimensions", [](TableLayout& l) { l.fields[1].elements = 2; },
         "FIELD : 2 : DIM : D00012"},
        {"size", [](TableLayout& l) { l.fields[1].size = 12; }, "FIELD : 2 : SIZE : D00013"},
        {"over", [](TableLayout& l) { l.fields[3].over = false; }, "FIELD : 4 : OVER : D00014"},
        {"decimal places", [](TableLayout& l) { l.fields[2].decimal_places = 3; },
         "FIELD : 3 : SIZE : D00015"},
        {"decimal element size", [](TableLayout& l) { l.fields[2].decimal_element_size = 5; },
         "FIELD : 3 : PLACES : D00016"},
        {"decimal places without the decimal check",
         [](TableLayout& l) { l.fields[2].decimal_places = 3; }, nullptr, false},
        {"offset and record length are not compared",
         [](TableLayout& l) {
             // Neither offsets nor record length are in the comparison, so this layout opens even
             // though it no longer fills 20 bytes.
             l.fields[0].offset = 2;
             l.record_length = 30;
         },
         nullptr},
        {"memo size", [](TableLayout& l) { l.memos[0].size = 2000; },
         "MEMO/BLOB : 1 : SIZE : D00011"},
        {"blob size is not compared", [](TableLayout& l) { l.memos[1].size = 10; }, nullptr},
        {"binary", [](TableLayout& l) { l.memos[1].flags = memo_flags::kBlob; },
         "MEMO/BLOB : 2 : BINARY : D00012"},
        {"memo made binary", [](TableLayout& l) { l.memos[0].flags = memo_flags::kBinary; },
         "MEMO/BLOB : 1 : BINARY : D00012"},
        {"duplicates to unique",
         [](TableLayout& l) { l.keys[0].attributes &= ~key_attr::kDuplicates; },
         "KEY : 1 : ATTRIBUTE : D00011"},
        {"declared primary", [](TableLayout& l) { l.keys[0].attributes |= key_attr::kPrimary; },
         nullptr},
        {"primary undeclared", [](TableLayout& l) { l.keys[1].attributes = 0; }, nullptr},
        {"further attribute", [](TableLayout& l) { l.keys[1].attributes |= key_attr::kOther; },
         "KEY : 2 : ATTRIBUTE : D00011"},
        {"component count",
         [](TableLayout& l) {
             // Adding a component to key 2 changes its count and is reported on the key, not on a
             // component.
             l.keys[1].components.push_back({1, false});
         },
         "KEY : 2 : FIELDS : D00012"},
        {"component field", [](TableLayout& l) { l.keys[0].components[1].field = 2; },
         "COMPONENT : 2 : FIELD : D00011"},
        {"component direction", [](TableLayout& l) { l.keys[0].components[0].descending = true; },
         "COMPONENT : 1 : ASCENDING : D00012"},
    };
    // The stored blocks are written once; every case starts again from a fresh sample_layout, so
    // the changes do not add up.
    StoredBlocks stored;
    stored.store(sample_layout());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableLayout declared = sample_layout();
        c.change(declared);
        const Status s = check_definition(stored.reader(), declared, c.decimal_check);
        if (c.text == nullptr) {
            EXPECT_TRUE(s.ok()) << s.extended_text;
        } else {
            // Every case with a text expects error 47, whatever attribute differs.
            EXPECT_EQ(s.code, Error::InvalidRecordDeclaration);
            EXPECT_EQ(s.extended_text, c.text);
        }
    }
}

TEST(Definition, NewerVersionAndMissingBlocks) {
    // 600 bytes give two blocks, 512 and 88.
    const TableLayout l = layout_of_stream_length(600);
    std::string stream;
    ASSERT_TRUE(definition_stream(l, stream).ok());

    StoredBlocks stored;
    std::string newer = stream;
    // Version 3 is above the 2 that a blob produces, so both the check and the load refuse it as
    // VERSION, kVersion 10 plus one.
    newer[0] = 3;
    stored.store_stream(newer);
    EXPECT_EQ(check_definition(stored.reader(), l).extended_text, "FILE : 0 : VERSION : D00011");
    TableLayout loaded;
    EXPECT_EQ(load_definition(stored.reader(), loaded).extended_text,
              "FILE : 0 : VERSION : D00011");
    // Building the error directly gives the same text, showing how the number is formed from kind,
    // number, attribute and error + 1.
    DefinitionError version{"FILE", 0, "VERSION", definition_error::kVersion,
                            std::string(kNewerFormatMessage)};
    EXPECT_EQ(version.text(), "FILE : 0 : VERSION : D00011");

    // Block 1 lost: it reads as zeros, so the second field, stored there,
    // reads as type 0.
    TableLayout two = l;
    // With the first field's entry already about 590 bytes, the new field's entry lands in block
    // 1, which the size assertion confirms as two blocks.
    two.fields.push_back(field(FieldType::Byte, 1, "F:B", 1));
    two.record_length = 2;
    stored.store(two);
    ASSERT_EQ(stored.records.size(), 2u);
    EXPECT_TRUE(check_definition(stored.reader(), two).ok());
    // The missing block reads as zeros, so the second field's type byte is 0 and differs from
    // BYTE.
    stored.records.erase(definition_key(stored.table, 1));
    EXPECT_EQ(check_definition(stored.reader(), two).extended_text, "FIELD : 2 : TYPE : D00011");
    // No block at all: every count reads as 0.
    stored.records.clear();
    // All-zero block 0 gives field, memo and key counts of 0: this differs from one field, yet it
    // matches an empty layout.
    EXPECT_EQ(check_definition(stored.reader(), l).extended_text, "FILE : 0 : FIELDS : D00012");
    EXPECT_TRUE(check_definition(stored.reader(), TableLayout{}).ok());
}

TEST(Definition, AFailingBlockReadIsReportedNotTakenForADifference) {
    StoredBlocks stored;
    stored.store(sample_layout());
    auto inner = stored.reader();
    // The wrapper fails only on block 0 and passes other blocks to the stored reader, so the first
    // read of each call fails.
    DefinitionBlockReader failing = [&](std::uint16_t block, std::optional<std::string>& out) {
        if (block == 0) return Status::check(1602);
        return inner(block, out);
    };
    const Status s = check_definition(failing, sample_layout());
    // The read failure comes back as the reader's own status, code and extended code 1602, instead
    // of being turned into error 47.
    EXPECT_EQ(s.code, Error::FileSystemError);
    EXPECT_EQ(s.extended_code, 1602);
    TableLayout loaded;
    EXPECT_EQ(load_definition(failing, loaded).extended_code, 1602);
}

// The round trip through stream and load keeps types, decimal bytes, picture, over flag, offsets,
// memo flags and sizes, key attributes and components.
TEST(Definition, LoadedLayoutMatchesTheDeclaration) {
    const TableLayout l = sample_layout();
    StoredBlocks stored;
    stored.store(l);
    TableLayout loaded;
    ASSERT_TRUE(load_definition(stored.reader(), loaded).ok());
    EXPECT_EQ(loaded.record_length, 20);
    ASSERT_EQ(loaded.fields.size(), 4u);
    EXPECT_EQ(loaded.fields[2].type, FieldType::Decimal);
    EXPECT_EQ(loaded.fields[2].decimal_places, 2);
    EXPECT_EQ(loaded.fields[2].decimal_element_size, 6);
    EXPECT_EQ(loaded.fields[1].picture, "s10");
    EXPECT_TRUE(loaded.fields[3].over);
    EXPECT_EQ(loaded.fields[3].offset, 4);
    ASSERT_EQ(loaded.memos.size(), 2u);
    EXPECT_TRUE(loaded.memos[1].is_blob());
    EXPECT_EQ(loaded.memos[0].size, 1000);
    ASSERT_EQ(loaded.keys.size(), 2u);
    EXPECT_EQ(loaded.keys[0].attributes, l.keys[0].attributes);
    ASSERT_EQ(loaded.keys[0].components.size(), 2u);
    EXPECT_EQ(loaded.keys[0].components[1].field, 0);
    EXPECT_TRUE(loaded.keys[0].components[1].descending);
    // And the loaded layout passes its own check.
    EXPECT_TRUE(check_definition(stored.reader(), loaded).ok());
}

TEST(Definition, LoadRefusesADefinitionThatCannotDescribeRows) {
    TableLayout l = sample_layout();
    // T:NUM (0..4) still fits in 10 bytes, but T:NAME (4..14) does not, so field 2 is refused as
    // SIZE, kSize 12 plus one.
    l.record_length = 10;  // fields run past the record
    StoredBlocks stored;
    stored.store(l);
    TableLayout loaded;
    EXPECT_EQ(load_definition(stored.reader(), loaded).extended_text, "FIELD : 2 : SIZE : D00013");

    l = sample_layout();
    // Key 2 has one component, and field 9 does not exist among 4 fields, so component 1 is
    // refused as FIELD.
    l.keys[1].components[0].field = 9;
    stored.store(l);
    EXPECT_EQ(load_definition(stored.reader(), loaded).extended_text,
              "COMPONENT : 1 : FIELD : D00011");
}

TEST(Definition, DamagedStreamsLoadOnlyAsUsableLayouts) {
    // Streams of random bytes, with the counts kept small so that entries get
    // parsed: loading and checking never read out of bounds, and a layout that
    // loads has its fields inside the record and its components on fields.
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so every run damages the streams in the same
    // way.
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const std::string base = [] {
        std::string s;
        EXPECT_TRUE(definition_stream(sample_layout(), s).ok());
        return s;
    }();
    int loaded_count = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string stream = base;
        // One stream in three is cut to a random length from 0 to the full size, so counts can
        // point past the end.
        if (i % 3 == 0) stream.resize(rnd() % (base.size() + 1));
        const int flips = 1 + rnd() % 6;
        for (int f = 0; f < flips && !stream.empty(); ++f) {
            stream[rnd() % stream.size()] = static_cast<char>(rnd() & 0xFF);
        }
        StoredBlocks stored;
        stored.store_stream(stream);
        TableLayout loaded;
        (void)check_definition(stored.reader(), sample_layout());
        if (!load_definition(stored.reader(), loaded).ok()) continue;
        ++loaded_count;
        for (const FieldDecl& f : loaded.fields) {
            // Widening offset to size_t keeps offset + size from wrapping before it is compared
            // with the record length.
            ASSERT_LE(std::size_t{f.offset} + f.size, loaded.record_length);
            ASSERT_GE(f.elements, 1);
        }
        for (const KeyDecl& k : loaded.keys) {
            for (const KeyComponent& c : k.components)
                ASSERT_LT(c.field, loaded.fields.size());
        }
    }
    // Damage that spares the parsed values must still load, so many of the 3000 streams are
    // expected to pass.
    EXPECT_GT(loaded_count, 100);
}

// Each case changes sample_layout once. Errors of a declaration carry their text, while gaps,
// misplaced over fields, bad sizes for a type and array key components are InvalidFieldType with
// empty text.
TEST(Definition, ValidatingADeclaredLayout) {
    using Change = std::function<void(TableLayout&)>;
    struct Case {
        const char* what;
        Change change;
        Error code;
        const char* text;
    } cases[] = {
        {"valid", [](TableLayout&) {}, Error::None, ""},
        {"field without a name", [](TableLayout& l) { l.fields[1].label.clear(); },
         Error::InvalidRecordDeclaration, "FIELD : 2 : NAME : D00002"},
        {"external name is enough",
         [](TableLayout& l) {
             l.fields[1].label.clear();
             l.fields[1].external_name = "NAME";
         },
         Error::None, ""},
        {"memo without a name", [](TableLayout& l) { l.memos[1] = MemoDecl{}; },
         Error::InvalidRecordDeclaration, "MEMO/BLOB : 2 : NAME : D00002"},
        {"key without a name", [](TableLayout& l) { l.keys[0].label.clear(); },
         Error::InvalidRecordDeclaration, "KEY : 1 : NAME : D00002"},
        {"unsupported type", [](TableLayout& l) { l.fields[0].type = FieldType{11}; },
         Error::InvalidRecordDeclaration, "FIELD : 1 : TYPE : D00003"},
        {"unsupported type lying over another",
         [](TableLayout& l) { l.fields[3].type = FieldType{13}; }, Error::None, ""},
        {"CSTRING of 0 bytes",
         [](TableLayout& l) {
             l.fields[3].type = FieldType::CString;
             l.fields[3].size = 0;
         },
         Error::InvalidRecordDeclaration, "FIELD : 4 : SIZE : D00005"},
        {"STRING longer than 15000",
         [](TableLayout& l) {
             // The later offsets and record length move with the new size so that only the STRING
             // limit fails: kStringSize 4 plus one is D00005.
             l.fields[1].size = 15001;
             l.fields[2].offset = 15005;
             l.record_length = 15011;
         },
         Error::InvalidRecordDeclaration, "FIELD : 2 : SIZE : D00005"},
        {"field longer than 15000",
         [](TableLayout& l) {
             // Two elements in 15004 bytes: the single field passes 15000, so the error names DIM.
             l.fields[1].size = 15004;
             l.fields[1].elements = 2;
             l.fields[2].offset = 15008;
             l.record_length = 15014;
         },
         Error::InvalidRecordDeclaration, "FIELD : 2 : DIM : D00006"},
        {"fields longer than 15000 together",
         [](TableLayout& l) {
             // 4 + 14995 = 14999, and adding the 6-byte DECIMAL reaches 15005, so the total passes
             // 15000 at field 3, which is reported as SIZE.
             l.fields[1].size = 14995;
             l.fields[2].offset = 14999;
             l.record_length = 15005;
         },
         Error::InvalidRecordDeclaration, "FIELD : 3 : SIZE : D00006"},
        {"a gap", [](TableLayout& l) { l.fields[2].offset = 15; }, Error::InvalidFieldType, ""},
        {"over a field's middle", [](TableLayout& l) { l.fields[3].offset = 5; },
         Error::InvalidFieldType, ""},
        {"LONG of 3 bytes", [](TableLayout& l) { l.fields[0].size = 3; }, Error::InvalidFieldType,
         ""},
        {"past the record length", [](TableLayout& l) { l.record_length = 19; },
         Error::InvalidFieldType, ""},
        {"array key component",
         [](TableLayout& l) {
             // Two 5-byte elements keep T:NAME's 10 bytes, but it is key 1's first component, and
             // an array component is error 75.
             l.fields[1].elements = 2;
             l.fields[1].size = 10;
         },
         Error::InvalidFieldType, ""},
        {"too many memos", [](TableLayout& l) { l.memos.resize(256, l.memos[0]); },
         Error::InvalidRecordDeclaration, "MEMO/BLOB : 256 : MEMOS : D00003"},
        {"memo over 64000", [](TableLayout& l) { l.memos[0].size = 64001; },
         Error::InvalidRecordDeclaration, "MEMO/BLOB : 1 : SIZE : D00004"},
        {"memo of 64000", [](TableLayout& l) { l.memos[0].size = 64000; }, Error::None, ""},
        {"too many keys", [](TableLayout& l) { l.keys.resize(241, l.keys[1]); },
         Error::InvalidRecordDeclaration, "KEY : 241 : KEYS : D00003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableLayout l = sample_layout();
        c.change(l);
        const Status s = validate_layout(l, true);
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.extended_text, c.text);
    }
    // Names are needed only where the file may be created.
    TableLayout unnamed = sample_layout();
    unnamed.fields[0].label.clear();
    EXPECT_TRUE(validate_layout(unnamed, false).ok());
}

TEST(Definition, KeyComponentsUpTo7526Bytes) {
    TableLayout l;
    // Three STRINGs of 2509 bytes, all in one key, total 7527, one byte over kMaxKeyBytes; the
    // error number is kKeySize 100 plus one.
    for (std::uint16_t i = 0; i < 3; ++i) {
        l.fields.push_back(field(FieldType::String, static_cast<std::uint16_t>(i * 2509),
                                 "K:" + std::to_string(i), 2509));
    }
    l.record_length = 3 * 2509;  // 7527
    KeyDecl k;
    k.label = "K:KEY";
    k.components = {{0, false}, {1, false}, {2, false}};
    l.keys.push_back(k);
    const Status s = validate_layout(l, true);
    EXPECT_EQ(s.code, Error::InvalidRecordDeclaration);
    EXPECT_EQ(s.extended_text, "KEY : 1 : SIZE : D00101");

    // 2509 + 2509 + 2508 = 7526 is exactly the limit and is accepted.
    l.fields[2].size = 2508;
    l.record_length = 7526;
    EXPECT_TRUE(validate_layout(l, true).ok());
}

TEST(Definition, GroupsAndTheirMembers) {
    TableLayout l;
    // G:G spans bytes 0..6, which G:A (0..4) and G:B (4..6) fill; G:C then starts right after the
    // group.
    FieldDecl group = field(FieldType::Group, 0, "G:G", 6);
    l.fields.push_back(group);
    l.fields.push_back(field(FieldType::Long, 0, "G:A", 4));
    l.fields.push_back(field(FieldType::Short, 4, "G:B", 2));
    l.fields.push_back(field(FieldType::Byte, 6, "G:C", 1));
    // An over group with an over member at offset 0 lies over the first group and takes no bytes
    // of the record.
    FieldDecl over_group = field(FieldType::Group, 0, "G:O", 6);
    over_group.over = true;
    l.fields.push_back(over_group);
    FieldDecl member = field(FieldType::String, 0, "G:OS", 6);
    member.over = true;
    l.fields.push_back(member);
    l.record_length = 7;
    EXPECT_TRUE(validate_layout(l, true).ok());

    TableLayout short_group = l;
    // With B only 1 byte, bytes 0..5 are covered and byte 5 stays empty before C at 6, which is
    // error 75.
    short_group.fields[2].size = 1;  // the group is not filled when C begins
    short_group.fields[2].type = FieldType::Byte;
    EXPECT_EQ(validate_layout(short_group, true).code, Error::InvalidFieldType);
}

}  // namespace
}  // namespace fb::tps
