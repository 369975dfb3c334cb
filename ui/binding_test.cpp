/*
 * Sets atomic and plain arithmetic variables through bind from numeric and text values, and checks
 * that they store and read back the same results.
 */
#include "ui/binding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace fb::ui {
namespace {

TEST(Binding, ProgramWideVariablesReadAndWriteAsPlainOnesDo) {
    struct Case {
        Value typed;
        std::int32_t whole;
        double real;
    };
    // Whole types round half away from zero: 12.5 gives 13 and -2.5 gives -3. Text "81234"
    // converts to a number, and empty text gives 0.
    const Case cases[] = {
        {Value{12.5}, 13, 12.5},
        {Value{-2.5}, -3, -2.5},
        {Value{std::string("81234")}, 81234, 81234},
        {Value{std::string()}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text_of(c.typed));
        // Every variable starts at 7, so a set that did nothing would fail the checks.
        std::atomic<std::int32_t> shared_whole{7};
        std::atomic<double> shared_real{7};
        std::int32_t plain_whole = 7;
        bind(shared_whole).set(c.typed);
        bind(shared_real).set(c.typed);
        bind(plain_whole).set(c.typed);
        EXPECT_EQ(shared_whole.load(), c.whole);
        EXPECT_EQ(plain_whole, c.whole);
        EXPECT_EQ(shared_real.load(), c.real);
        EXPECT_EQ(number_of(bind(shared_whole).get()), c.whole);
        EXPECT_EQ(number_of(bind(shared_real).get()), c.real);
    }
}

}  // namespace
}  // namespace fb::ui
