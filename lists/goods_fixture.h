// What the goods windows' tests share (included by tests only): a data folder
// with three groups and six goods, the goods procedures registered, and
// readers of what the goods file holds.
//
//   groups  1 Продукты, 2 Транспорт, 3 Связь
//   goods   1 Хлеб РЖАНОЙ (45.50, group 1)   2 Молоко (89.90, 1)
//           3 Билет на АВТОБУС (60, 2)       4 Интернет (700, 3)
//           5 Без группы (10, 0)              6 Мыло (50, group 9: none has it)
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lists/goods.h"
#include "ui/data_folder_records.h"
#include "ui/data_folder_test.h"
#include "ui/request.h"

namespace fb::lists {

using Codes = std::vector<std::string>;

class GoodsTest : public ui::DataFolderTest {
  protected:
    GoodsTest() {
        register_goods_procedures();
        for (const char* name : {"Продукты", "Транспорт", "Связь"})
            ui::test_data::add_group(data_, name);
        struct Goods {
            const char* name;
            double price;
            int group;
        };
        const Goods goods[] = {{"Хлеб РЖАНОЙ", 45.5, 1},    {"Молоко", 89.9, 1},
                               {"Билет на АВТОБУС", 60, 2}, {"Интернет", 700, 3},
                               {"Без группы", 10, 0},       {"Мыло", 50, 9}};
        for (const Goods& g : goods)
            add(dict::FileId::TVR, [&](dict::ThreadRecords& r) {
                r.TVR.set_NAME1(ui::ansi(g.name));
                r.TVR.set_ZENA(g.price);
                r.TVR.set_R_LONG1(g.group);
            });
    }

    // A goods record as stored: "price|group|name" (name UTF-8, trailing blanks
    // removed); "" when no record has the code.
    std::string stored_goods(int code) {
        std::string out;
        each(dict::FileId::TVR, 0, [&](dict::ThreadRecords& r) {
            if (r.TVR.KOD() != code) return;
            char price[32];
            std::snprintf(price, sizeof price, "%.2f", r.TVR.ZENA());
            out = std::string(price) + "|" + std::to_string(r.TVR.R_LONG1()) + "|" +
                  ui::utf8(ui::trim_right(r.TVR.NAME1()));
        });
        return out;
    }
    std::vector<std::string> stored_groups() {
        std::vector<std::string> out;
        each(dict::FileId::GTV, 0, [&](dict::ThreadRecords& r) {
            out.push_back(std::to_string(r.GTV.KOD()) + " " +
                          ui::utf8(ui::trim_right(r.GTV.NAME1())));
        });
        return out;
    }
    // The first column of the list's page (the codes).
    std::vector<std::string> codes() { return column(0); }
};

}  // namespace fb::lists
