/*
 * Builds a window with one list of two single-cell rows, then checks the text after the rows for
 * three icon lists: none, two empty icons, and one named icon.
 */
#include "ui/view_json.h"

#include <gtest/gtest.h>

namespace fb::ui {
namespace {

TEST(ViewJson, AListShowsItsRowsAndTheirIconsWhenItHasAny) {
    struct Case {
        std::vector<std::string> icons;
        const char* expected;  // what follows the rows
    };
    const Case cases[] = {
        {{}, R"("rows":[["1"],["2"]]})"},
        {{"", ""}, R"("rows":[["1"],["2"]]})"},
        {{"~CHECK1.ICO", ""}, R"("rows":[["1"],["2"]],"icons":["~CHECK1.ICO",""]})"},
    };
    for (const Case& c : cases) {
        WindowView v;
        ControlView list;
        list.id = 1;
        list.kind = ControlKind::List;
        list.rows = {{"1"}, {"2"}};
        list.row_icons = c.icons;
        v.controls.push_back(list);
        const std::string json = view_json(v, {});
        // Each expected text ends with the list's closing brace, so nothing may follow the rows
        // unless some icon is named.
        EXPECT_NE(json.find(c.expected), std::string::npos) << json;
    }
}

}  // namespace
}  // namespace fb::ui
