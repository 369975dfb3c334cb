/*
 * Checks the engine layouts built for every file, which must pass validate_layout and yield a
 * definition stream, with OEM set and the file's record length. It then checks one by one the
 * types, offsets, pictures, key attributes, key components and memos of the JOP, SEC, SBY, BAL,
 * GTV, TVR, PRD, STR and FBD declarations.
 */
#include "dictionary/tps_layout.h"

#include "tps/definition.h"

#include <gtest/gtest.h>

namespace fb::dict {
namespace {

using tps::key_attr::kDuplicates;
using tps::key_attr::kExcludeNulls;
using tps::key_attr::kIgnoreCase;
using tps::key_attr::kPrimary;

TEST(TpsLayout, EveryFileIsAValidDeclaration) {
    for (FileId f : kAllFiles) {
        const auto layout = to_tps_layout(f);
        const auto status = tps::validate_layout(layout, true);
        EXPECT_TRUE(status.ok()) << prefix(f) << " " << status.extended_text;
        std::string stream;
        // Only the stream's success is checked, not its text.
        EXPECT_TRUE(tps::definition_stream(layout, stream).ok()) << prefix(f);
        EXPECT_TRUE(layout.oem) << prefix(f);
        EXPECT_EQ(layout.record_length, record_size(f));
    }
}

TEST(TpsLayout, JopAsDeclared) {
    const auto l = to_tps_layout(FileId::JOP);
    // JOP has 20 fields in an 854-byte record.
    ASSERT_EQ(l.fields.size(), 20u);
    EXPECT_EQ(l.record_length, 854);
    EXPECT_EQ(l.fields[0].label, "JOP:KOD");
    EXPECT_EQ(l.fields[0].type, tps::FieldType::ULong);
    EXPECT_EQ(l.fields[1].type, tps::FieldType::Date);
    EXPECT_EQ(l.fields[2].type, tps::FieldType::Short);
    EXPECT_EQ(l.fields[3].type, tps::FieldType::String);
    // Field 3 has a form picture; fields 5 and 13 have none and get "s" plus their widths of 3 and
    // 255.
    EXPECT_EQ(l.fields[3].picture, "s9");     // form picture
    EXPECT_EQ(l.fields[5].picture, "s3");     // JOP:VAL has none
    EXPECT_EQ(l.fields[13].picture, "s255");  // JOP:NAME has none
    EXPECT_EQ(l.fields[7].label, "JOP:SUMMA_V");
    EXPECT_EQ(l.fields[7].type, tps::FieldType::Real);
    // SUMMA_V is an 8-byte REAL at offset 39.
    EXPECT_EQ(l.fields[7].offset, 39);
    EXPECT_EQ(l.fields[7].size, 8);
    EXPECT_EQ(l.fields[7].picture, "");  // only strings carry a picture
    EXPECT_EQ(l.fields[12].type, tps::FieldType::Long);
    for (const auto& f : l.fields) {
        EXPECT_FALSE(f.external_name);
        EXPECT_EQ(f.elements, 1);
        EXPECT_FALSE(f.over);
    }
    ASSERT_EQ(l.keys.size(), 5u);
    EXPECT_EQ(l.keys[0].label, "JOP:KEY1");
    // Key 1 is the unique primary key, so it lacks kDuplicates.
    EXPECT_EQ(l.keys[0].attributes, kIgnoreCase | kExcludeNulls | kPrimary);
    // Keys 2 to 5 are named JOP:KEY2 to JOP:KEY5 and all allow duplicates.
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(l.keys[i].label, "JOP:KEY" + std::to_string(i + 1));
        EXPECT_EQ(l.keys[i].attributes, kIgnoreCase | kExcludeNulls | kDuplicates);
        EXPECT_FALSE(l.keys[i].unique());
    }
    // Component fields are zero-based positions in the field list, so 1 is the second field.
    EXPECT_EQ(l.keys[1].components[0].field, 1);   // DATE1
    EXPECT_EQ(l.keys[2].components[0].field, 8);   // SUMMA
    EXPECT_EQ(l.keys[3].components[0].field, 9);   // K_GTV
    EXPECT_EQ(l.keys[4].components[0].field, 12);  // K_STR
    EXPECT_TRUE(l.memos.empty());
}

TEST(TpsLayout, KeysOfTheOtherFiles) {
    const auto sec = to_tps_layout(FileId::SEC);
    ASSERT_EQ(sec.keys.size(), 2u);
    EXPECT_EQ(sec.keys[0].label, "SEC:KEY_1");
    EXPECT_EQ(sec.keys[1].label, "SEC:KEY_2");
    // SEC:KEY_2 is unique but not primary, so it carries neither kDuplicates nor kPrimary.
    EXPECT_EQ(sec.keys[1].attributes, kIgnoreCase | kExcludeNulls);
    EXPECT_EQ(sec.keys[1].components[0].field, 3);
    EXPECT_EQ(sec.fields[0].type, tps::FieldType::Byte);
    EXPECT_EQ(sec.fields[3].picture, "s10");

    const auto sby = to_tps_layout(FileId::SBY);
    EXPECT_EQ(sby.keys[0].attributes, kIgnoreCase | kExcludeNulls | kPrimary);
    EXPECT_EQ(sby.keys[1].label, "SBY:KEY2");
    EXPECT_EQ(sby.keys[1].attributes, kIgnoreCase | kExcludeNulls);
    // Field 2 keeps its own picture; field 1, one wide with none, gets "s1".
    EXPECT_EQ(sby.fields[2].picture, "n09b");
    EXPECT_EQ(sby.fields[1].picture, "s1");

    const auto bal = to_tps_layout(FileId::BAL);
    ASSERT_EQ(bal.keys.size(), 1u);
    // BAL's single key has two ascending components, fields 0 and 1, and is unique without being
    // primary.
    ASSERT_EQ(bal.keys[0].components.size(), 2u);
    EXPECT_EQ(bal.keys[0].components[0].field, 0);
    EXPECT_EQ(bal.keys[0].components[1].field, 1);
    EXPECT_FALSE(bal.keys[0].components[1].descending);
    EXPECT_EQ(bal.keys[0].attributes, kIgnoreCase | kExcludeNulls);

    // Each of these five files has one primary key named after its prefix.
    for (FileId f : {FileId::GTV, FileId::TVR, FileId::PRD, FileId::STR, FileId::FBD}) {
        const auto l = to_tps_layout(f);
        ASSERT_EQ(l.keys.size(), 1u);
        EXPECT_EQ(l.keys[0].label, std::string(prefix(f)) + ":KEY1");
        EXPECT_EQ(l.keys[0].attributes, kIgnoreCase | kExcludeNulls | kPrimary);
        EXPECT_FALSE(l.keys[0].external_name);
    }
}

TEST(TpsLayout, MemoAndBlob) {
    const auto fbd = to_tps_layout(FileId::FBD);
    ASSERT_EQ(fbd.memos.size(), 1u);
    EXPECT_EQ(fbd.memos[0].label, "FBD:TDK");
    // The memo keeps its declared size of 64000 with no flags, while STR:FOT below has size 0 and
    // is both blob and binary.
    EXPECT_EQ(fbd.memos[0].size, 64000);
    EXPECT_EQ(fbd.memos[0].flags, 0);
    EXPECT_FALSE(fbd.memos[0].external_name);

    const auto str = to_tps_layout(FileId::STR);
    ASSERT_EQ(str.memos.size(), 1u);
    EXPECT_EQ(str.memos[0].label, "STR:FOT");
    EXPECT_EQ(str.memos[0].size, 0);
    EXPECT_TRUE(str.memos[0].is_blob());
    EXPECT_TRUE(str.memos[0].is_binary());
}

}  // namespace
}  // namespace fb::dict
