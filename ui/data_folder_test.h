// What the window tests of every subsystem share (included by tests only): a
// fresh folder of real data files (ui::DataFolder) and the headless driver,
// with the folder's records added or read back through the test thread's own
// managers, and what the driver shows read back: the current procedure, a
// list's column, the waiting message box, whether the window's buttons stand
// apart.
//
//   class SbyTab : public ui::DataFolderTest {};
//   TEST_F(SbyTab, ...) {
//       add(FileId::SBY, [](dict::ThreadRecords& r) { r.SBY.set_NOM("10"); ... });
//       ASSERT_EQ(driver_.call("sby_tab"), "");
//       ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/thread_records.h"
#include "ui/data_folder.h"
#include "ui/headless_driver.h"
#include "ui/text.h"
#include "ui/window_view.h"

namespace fb::ui {

class DataFolderTest : public ::testing::Test {
  protected:
    // See DataFolder::add.
    double add(dict::FileId file, const std::function<void(dict::ThreadRecords&)>& fill) {
        return data_.add(file, fill);
    }
    // See DataFolder::each.
    void each(dict::FileId file, std::uint8_t key,
              const std::function<void(dict::ThreadRecords&)>& read) {
        data_.each(file, key, read);
    }

    // The procedure whose window takes input now ("" none).
    std::string procedure() {
        ViewPtr v = driver_.current();
        return v ? v->procedure : std::string();
    }
    // A list's loaded page, one column.
    std::vector<std::string> column(std::size_t index) {
        std::vector<std::string> out;
        for (const auto& row : driver_.rows())
            out.push_back(index < row.size() ? row[index] : std::string());
        return out;
    }

    // The waiting message box as "title|text" (UTF-8), answered with `button`.
    std::string message(const char* button = "ok") {
        auto d = driver_.dialog();
        if (!d) return "<no message>";
        std::string out = utf8(d->box.title) + "|" + utf8(d->box.text);
        EXPECT_EQ(driver_.answer(button), "");
        return out;
    }

    // No two visible buttons of the window that takes input now overlap.
    void expect_no_buttons_overlap() {
        std::vector<Rect> places;
        ViewPtr v = driver_.current();
        ASSERT_NE(v, nullptr);
        for (const ControlView& c : v->controls)
            if (c.kind == ControlKind::Button && is_visible(*v, c.id)) places.push_back(c.at);
        const auto overlap = [](const Rect& a, const Rect& b) {
            return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        };
        for (std::size_t i = 0; i < places.size(); ++i)
            for (std::size_t k = i + 1; k < places.size(); ++k)
                EXPECT_FALSE(overlap(places[i], places[k])) << i << " " << k;
    }

    // The driver is made first and goes last: the folder's end stops the
    // windows' threads while the driver is still the renderer.
    HeadlessDriver driver_;
    DataFolder data_;
    const std::string folder_ = data_.path();
};

}  // namespace fb::ui
