/*
 * Checks the generated dictionary tables against fixed expectations: the record size of each file,
 * the label, type, width and offset of every field in kFields order, per-file numbering and
 * natural widths, the keys with their component fields, the two memos, and the TPS file names
 * built from database paths. The static_asserts at the end prove at compile time that typed
 * positions from fld:: and keys:: reach the same definitions their labels name.
 */
#include "dictionary/file_layouts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace fb::dict {
namespace {

TEST(FileLayouts, RecordSizes) {
    // Each size is the last field's offset plus its width, for example JOP:R_STR2 at 599 plus 255
    // gives 854, and FNM:PATH_SEC at 60 plus 60 gives 120.
    const std::map<FileId, std::size_t> sizes = {
        {FileId::SEC, 111}, {FileId::SBY, 563},  {FileId::JOP, 854},  {FileId::GTV, 793},
        {FileId::TVR, 801}, {FileId::PRD, 1303}, {FileId::STR, 1303}, {FileId::FBD, 264},
        {FileId::BAL, 106}, {FileId::FNM, 120}};
    // sizes.at throws if a file is missing from the map, and the file's prefix is streamed so a
    // failure names the file.
    for (FileId f : kAllFiles)
        EXPECT_EQ(record_size(f), sizes.at(f)) << prefix(f);
    // Proves record_size is usable in a constant expression, which the header's constexpr lookups
    // over kFields allow.
    static_assert(record_size(FileId::JOP) == 854);
}

TEST(FileLayouts, EveryFieldAtItsOffset) {
    // label, type, width, offset
    struct Row {
        const char* label;
        FieldType type;
        int width, offset;
    };
    using enum FieldType;
    // The rows follow kFields order, file by file in FileId order; offsets restart at 0 with each
    // file, so SBY:PRI sits at 4, right after the 4-byte SBY:KOD.
    const Row rows[] = {
        {"SEC:KOD", BYTE, 1, 0},          {"SEC:NAME", STRING, 50, 1},
        {"SEC:DOLJ", STRING, 50, 51},     {"SEC:PAROL", STRING, 10, 101},
        {"SBY:KOD", ULONG, 4, 0},         {"SBY:PRI", STRING, 1, 4},
        {"SBY:NOM", STRING, 9, 5},        {"SBY:NAME", STRING, 255, 14},
        {"SBY:VAL", STRING, 3, 269},      {"SBY:DEB", REAL, 8, 272},
        {"SBY:KRE", REAL, 8, 280},        {"SBY:DEBR", REAL, 8, 288},
        {"SBY:KRER", REAL, 8, 296},       {"SBY:R_LONG1", LONG, 4, 304},
        {"SBY:R_STR1", STRING, 255, 308}, {"JOP:KOD", ULONG, 4, 0},
        {"JOP:DATE1", DATE, 4, 4},        {"JOP:K_OP", SHORT, 2, 8},
        {"JOP:DEB", STRING, 9, 10},       {"JOP:KRE", STRING, 9, 19},
        {"JOP:VAL", STRING, 3, 28},       {"JOP:KURS", REAL, 8, 31},
        {"JOP:SUMMA_V", REAL, 8, 39},     {"JOP:SUMMA", REAL, 8, 47},
        {"JOP:K_GTV", SHORT, 2, 55},      {"JOP:K_TOV", SHORT, 2, 57},
        {"JOP:K_PRO", SHORT, 2, 59},      {"JOP:K_STR", LONG, 4, 61},
        {"JOP:NAME", STRING, 255, 65},    {"JOP:R_LONG1", LONG, 4, 320},
        {"JOP:R_LONG2", LONG, 4, 324},    {"JOP:R_REAL1", REAL, 8, 328},
        {"JOP:R_REAL2", REAL, 8, 336},    {"JOP:R_STR1", STRING, 255, 344},
        {"JOP:R_STR2", STRING, 255, 599}, {"GTV:KOD", LONG, 4, 0},
        {"GTV:NAME1", STRING, 255, 4},    {"GTV:NAME2", STRING, 255, 259},
        {"GTV:NAME3", STRING, 255, 514},  {"GTV:R_LONG1", LONG, 4, 769},
        {"GTV:R_LONG2", LONG, 4, 773},    {"GTV:R_REAL1", REAL, 8, 777},
        {"GTV:R_REAL2", REAL, 8, 785},    {"TVR:KOD", LONG, 4, 0},
        {"TVR:ZENA", REAL, 8, 4},         {"TVR:NAME1", STRING, 255, 12},
        {"TVR:NAME2", STRING, 255, 267},  {"TVR:NAME3", STRING, 255, 522},
        {"TVR:R_LONG1", LONG, 4, 777},    {"TVR:R_LONG2", LONG, 4, 781},
        {"TVR:R_REAL1", REAL, 8, 785},    {"TVR:R_REAL2", REAL, 8, 793},
        {"PRD:KOD", LONG, 4, 0},          {"PRD:NAME1", STRING, 255, 4},
        {"PRD:NAME2", STRING, 255, 259},  {"PRD:NAME3", STRING, 255, 514},
        {"PRD:NAME4", STRING, 255, 769},  {"PRD:NAME5", STRING, 255, 1024},
        {"PRD:R_LONG1", LONG, 4, 1279},   {"PRD:R_LONG2", LONG, 4, 1283},
        {"PRD:R_REAL1", REAL, 8, 1287},   {"PRD:R_REAL2", REAL, 8, 1295},
        {"STR:KOD", LONG, 4, 0},          {"STR:NAME1", STRING, 255, 4},
        {"STR:NAME2", STRING, 255, 259},  {"STR:NAME3", STRING, 255, 514},
        {"STR:NAME4", STRING, 255, 769},  {"STR:NAME5", STRING, 255, 1024},
        {"STR:R_LONG1", LONG, 4, 1279},   {"STR:R_LONG2", LONG, 4, 1283},
        {"STR:R_REAL1", REAL, 8, 1287},   {"STR:R_REAL2", REAL, 8, 1295},
        {"FBD:KOD", ULONG, 4, 0},         {"FBD:DATE1", DATE, 4, 4},
        {"FBD:NAME", STRING, 255, 8},     {"FBD:PRZ", BYTE, 1, 263},
        {"BAL:PRI", STRING, 1, 0},        {"BAL:NOM", STRING, 9, 1},
        {"BAL:OST_V", REAL, 8, 10},       {"BAL:OST_VR", REAL, 8, 18},
        {"BAL:OST_VE", REAL, 8, 26},      {"BAL:OB_D", REAL, 8, 34},
        {"BAL:OB_DR", REAL, 8, 42},       {"BAL:OST_DE", REAL, 8, 50},
        {"BAL:OB_K", REAL, 8, 58},        {"BAL:OB_KR", REAL, 8, 66},
        {"BAL:OST_KE", REAL, 8, 74},      {"BAL:OST_I", REAL, 8, 82},
        {"BAL:OST_IR", REAL, 8, 90},      {"BAL:OST_IE", REAL, 8, 98},
        {"FNM:PATH_BIK", STRING, 60, 0},  {"FNM:PATH_SEC", STRING, 60, 60},
    };
    // ASSERT stops the test when the counts differ, so rows[i] below stays in bounds.
    ASSERT_EQ(std::size(rows), kFields.size());
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const FieldDef& f = kFields[i];
        EXPECT_EQ(f.label, rows[i].label);
        EXPECT_EQ(f.type, rows[i].type) << f.label;
        EXPECT_EQ(f.width, rows[i].width) << f.label;
        EXPECT_EQ(f.offset, rows[i].offset) << f.label;
        // find_field must return the address of this very entry in kFields, not merely an equal
        // definition.
        EXPECT_EQ(find_field(rows[i].label), &f);
    }
}

TEST(FileLayouts, FieldNumbersWidthsAndPictures) {
    for (FileId file : kAllFiles) {
        const auto fields = fields_of(file);
        ASSERT_FALSE(fields.empty());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Numbers count from 1 within the file, so the entry at position i carries number i +
            // 1.
            EXPECT_EQ(fields[i].number, i + 1) << fields[i].label;
            EXPECT_EQ(fields[i].file, file);
            // Holds because every prefix is three letters long, making the first four characters
            // the prefix and its colon.
            EXPECT_EQ(fields[i].label.substr(0, 4), std::string(prefix(file)) + ":");
            // Indexed by FieldType order: BYTE 1, SHORT 2, LONG 4, ULONG 4, REAL 8, DATE 4; the
            // STRING slot is never read because strings are skipped below.
            const int natural[] = {1, 2, 4, 4, 8, 4, 0};
            if (fields[i].type != FieldType::STRING) {
                EXPECT_EQ(fields[i].width, natural[static_cast<int>(fields[i].type)])
                    << fields[i].label;
            }
        }
    }
    EXPECT_EQ(field(FileId::JOP, fld::JOP::SUMMA_V).label, "JOP:SUMMA_V");
    // SUMMA_V is the eighth JOP field (KOD, DATE1, K_OP, DEB, KRE, VAL, KURS, SUMMA_V), so its
    // number is 8 while its fld position is 7.
    EXPECT_EQ(field(FileId::JOP, fld::JOP::SUMMA_V).number, 8);
    EXPECT_EQ(field(FileId::JOP, fld::JOP::SUMMA).picture, "n-_15.2b");
    EXPECT_EQ(field(FileId::SBY, fld::SBY::NOM).picture, "n09b");
    EXPECT_EQ(field(FileId::FBD, fld::FBD::DATE1).picture, "d6b");
    EXPECT_EQ(field(FileId::STR, fld::STR::KOD).picture, "n-14b");
    // A field with no picture has an empty picture, not a missing one.
    EXPECT_EQ(field(FileId::JOP, fld::JOP::NAME).picture, "");
    // Text clears to spaces and every other type to zero bytes, following FieldDef::padding.
    EXPECT_EQ(field(FileId::SEC, fld::SEC::PAROL).padding(), ' ');
    EXPECT_EQ(field(FileId::SEC, fld::SEC::KOD).padding(), '\0');
    EXPECT_EQ(find_field("jop:summa_v"), &field(FileId::JOP, fld::JOP::SUMMA_V));
    EXPECT_EQ(find_field("JOP:SUMMA_X"), nullptr);
    // A bare prefix with no field name finds nothing, just as an unknown name does.
    EXPECT_EQ(find_field("JOP"), nullptr);
}

TEST(FileLayouts, Keys) {
    struct Row {
        const char* label;
        const char* name;
        bool unique, primary, autonumber;
        // Components are held as field labels so that each key's positions can be checked by name.
        std::vector<std::string> components;
    };
    const Row rows[] = {
        {"SEC:KEY_1", "sec:KEY_1", true, false, false, {"SEC:KOD"}},
        {"SEC:KEY_2", "sec:KEY_2", true, false, false, {"SEC:PAROL"}},
        {"SBY:KEY1", "SBY:key1", true, true, true, {"SBY:KOD"}},
        {"SBY:KEY2", "SBY:key2", true, false, false, {"SBY:NOM"}},
        {"JOP:KEY1", "JOP:key1", true, true, true, {"JOP:KOD"}},
        {"JOP:KEY2", "JOP:key2", false, false, false, {"JOP:DATE1"}},
        {"JOP:KEY3", "JOP:key3", false, false, false, {"JOP:SUMMA"}},
        {"JOP:KEY4", "JOP:key4", false, false, false, {"JOP:K_GTV"}},
        {"JOP:KEY5", "JOP:key5", false, false, false, {"JOP:K_STR"}},
        {"GTV:KEY1", "GTV:key1", true, true, true, {"GTV:KOD"}},
        {"TVR:KEY1", "TVR:key1", true, true, true, {"TVR:KOD"}},
        {"PRD:KEY1", "PRD:key1", true, true, true, {"PRD:KOD"}},
        {"STR:KEY1", "STR:key1", true, true, true, {"STR:KOD"}},
        {"FBD:KEY1", "FBD:key1", true, true, true, {"FBD:KOD"}},
        {"BAL:KEY1", "BAL:key1", true, false, false, {"BAL:PRI", "BAL:NOM"}},
    };
    ASSERT_EQ(std::size(rows), kKeys.size());
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const KeyDef& k = kKeys[i];
        EXPECT_EQ(k.label, rows[i].label);
        EXPECT_EQ(k.name, rows[i].name);
        EXPECT_EQ(k.unique, rows[i].unique) << k.label;
        EXPECT_EQ(k.primary, rows[i].primary) << k.label;
        EXPECT_EQ(k.autonumber, rows[i].autonumber) << k.label;
        // Every key keeps the default settings for excluding empty values and ignoring case.
        EXPECT_TRUE(k.exclude_nulls);
        EXPECT_TRUE(k.ignore_case);
        std::vector<std::string> components;
        // fields() yields positions counted from 0 within the key's file, and fields_of maps each
        // one back to its field's label.
        for (auto pos : k.fields())
            components.emplace_back(fields_of(k.file)[pos].label);
        EXPECT_EQ(components, rows[i].components) << k.label;
    }
    // FNM declares no keys, so of_file returns an empty span for it.
    EXPECT_TRUE(keys_of(FileId::FNM).empty());
    EXPECT_EQ(keys_of(FileId::JOP).size(), 5u);
}

TEST(FileLayouts, MemosAndBlobs) {
    // Only two memo definitions exist in all, one each for STR and FBD.
    ASSERT_EQ(kMemos.size(), 2u);
    const auto fot = memos_of(FileId::STR);
    ASSERT_EQ(fot.size(), 1u);
    EXPECT_EQ(fot[0].label, "STR:FOT");
    EXPECT_EQ(fot[0].kind, MemoKind::BLOB);
    EXPECT_TRUE(fot[0].binary());
    const auto tdk = memos_of(FileId::FBD);
    ASSERT_EQ(tdk.size(), 1u);
    EXPECT_EQ(tdk[0].label, "FBD:TDK");
    EXPECT_EQ(tdk[0].kind, MemoKind::MEMO);
    // A memo's size is its greatest length in bytes; a blob carries 0 instead.
    EXPECT_EQ(tdk[0].size, 64000);
    EXPECT_FALSE(tdk[0].binary());
    for (FileId f : {FileId::SEC, FileId::SBY, FileId::JOP, FileId::BAL, FileId::FNM})
        EXPECT_TRUE(memos_of(f).empty());
}

TEST(FileLayouts, FileNamesFromTheDatabasePath) {
    // The cases cover a trimmed trailing space run, no separator inserted, an empty or all-space
    // path, and a kept leading space.
    struct Case {
        const char* path;
        FileId file;
        const char* name;
    } cases[] = {
        {"C:\\BOOKS\\", FileId::SEC, "C:\\BOOKS\\!sec.tps"},
        {"C:\\BOOKS\\   ", FileId::JOP, "C:\\BOOKS\\!jop.tps"},  // trailing spaces removed
        {"/home/u/books/", FileId::SBY, "/home/u/books/!sby.tps"},
        {"C:\\BOOKS", FileId::GTV, "C:\\BOOKS!gtv.tps"},  // nothing put in between
        {"", FileId::TVR, "!tvr.tps"},
        {"      ", FileId::PRD, "!prd.tps"},
        {" lead", FileId::STR, " lead!str.tps"},
        {"x", FileId::FBD, "x!fbd.tps"},
        {"x", FileId::BAL, "x!bal.tps"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tps_file_name(c.path, c.file), c.name) << c.path;
    // The set drops duplicates, so a count of nine shows that each TPS file has its own suffix.
    std::set<std::string_view> suffixes;
    for (FileId f : kAllFiles)
        if (is_tps_file(f)) suffixes.insert(suffix(f));
    EXPECT_EQ(suffixes.size(), 9u);
    // FNM has an empty suffix and is the only file is_tps_file rejects.
    EXPECT_EQ(suffix(FileId::FNM), "");
    EXPECT_FALSE(is_tps_file(FileId::FNM));
}

}  // namespace
}  // namespace fb::dict

namespace fb::dict {
namespace {

// Typed positions name the same definitions as their labels.
static_assert(field(fld::SBY::NOM).label == "SBY:NOM");
static_assert(field(fld::STR::KOD).picture == "n-14b");
static_assert(key(keys::SBY::KEY2).name == "SBY:key2");
static_assert(key(keys::SEC::KEY_2).label == "SEC:KEY_2");
// KEY5 is JOP's fifth key, so its key number counted from 0 is 4.
static_assert(key_number(keys::JOP::KEY5) == 4);

}  // namespace
}  // namespace fb::dict
