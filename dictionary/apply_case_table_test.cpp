// The program's case table put in force over the engine's defaults.
#include "dictionary/apply_case_table.h"

#include <gtest/gtest.h>

#include "tps/collation.h"

namespace fb::dict {
namespace {

TEST(ApplyCaseTable, CyrillicLettersBecomeCasePartnersOfTheCurrentSettings) {
    const tps::CollationTables saved = tps::current_collation();
    tps::set_current_collation(tps::CollationTables::defaults());
    apply_case_table();
    const tps::CollationTables now = tps::current_collation();
    tps::set_current_collation(saved);
    struct Case {
        unsigned char upper, lower;
    } cases[] = {{0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8}, {'A', 'a'}};  // А а, Я я, Ё ё
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.upper));
        EXPECT_EQ(now.case_partners[c.upper], c.lower);
        EXPECT_EQ(now.case_partners[c.lower], c.upper);
        EXPECT_EQ(now.classes[c.upper], tps::char_class::kUpper);
        EXPECT_EQ(now.classes[c.lower], tps::char_class::kLower);
    }
    // The rest of the settings stay the engine's.
    EXPECT_EQ(now.ansi_weights, tps::CollationTables::defaults().ansi_weights);
}

}  // namespace
}  // namespace fb::dict
