// The counterparties list, the counterparty form and the participant form
// with a real photo through the Qt renderer (offscreen), over real data
// files: what a person sees (rows, captions, the picture fitted and centred
// in its box, buttons that do not overlap), with screenshots in screenshots/
// under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_records.h"
#include "lists/accounts_plan.h"
#include "lists/parties.h"
#include "lists/photo_fit.h"
#include "lists/prd_tab.h"
#include "lists/str_tab.h"
#include "lists/update_prd.h"
#include "lists/update_str.h"
#include "ui/data_folder.h"
#include "ui/desktop.h"
#include "ui/layout.h"
#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/request.h"
#include "ui/text.h"

namespace fb::lists {
namespace {

using uiqt::test_support::click;
using uiqt::test_support::expect_apart;
using uiqt::test_support::expect_buttons_apart;
using uiqt::test_support::label;
using uiqt::test_support::settle;
using uiqt::test_support::wait_for;

class ListsRender : public uiqt::test_support::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        register_parties_procedures();
        register_accounts_plan_procedures();
    }
    void TearDown() override {
        RenderTest::TearDown();
        for (const char* p :
             {kPrdTabProcedure, kUpdatePrdProcedure, kStrTabProcedure, kUpdateStrProcedure,
              kSbyTabProcedure, kSbyTabkProcedure, kUpdateSbyProcedure})
            ui::unregister_procedure(p);
    }

    // The waiting open-file chooser, shown.
    QFileDialog* chooser() {
        QFileDialog* f = nullptr;
        wait_for([&] {
            for (const ui::Dialog& d : ui::desktop().dialogs())
                if (d.kind == ui::DialogKind::OpenFile)
                    f = qobject_cast<QFileDialog*>(renderer_->dialog(d.id));
            return f != nullptr && f->isVisible();
        });
        return f;
    }

    ui::DataFolder folder_;
};

// A photo of four coloured quarters, 600 x 400, as a PNG file.
const QColor kQuarters[4] = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(40, 60, 210),
                             QColor(230, 200, 20)};

QImage quarters_photo() {
    QImage img(600, 400, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 300, 200, kQuarters[0]);
    p.fillRect(300, 0, 300, 200, kQuarters[1]);
    p.fillRect(0, 200, 300, 200, kQuarters[2]);
    p.fillRect(300, 200, 300, 200, kQuarters[3]);
    return img;
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

TEST_F(ListsRender, CounterpartiesListShowsItsRowsAndTheBoxesUnderIt) {
    const char* names[] = {"ООО Ромашка", "Рынок на Садовой", "ИП Сидоров"};
    const char* addresses[] = {"Москва, ул. Лесная, 1", "Санкт-Петербург", "Тверь"};
    for (int i = 0; i < 3; ++i)
        folder_.add(dict::FileId::PRD, [&](dict::ThreadRecords& r) {
            r.PRD.set_NAME1(ui::ansi(names[i]));
            r.PRD.set_NAME2(ui::ansi(addresses[i]));
            r.PRD.set_NAME3(ui::ansi("Дополнительно о " + std::string(names[i])));
        });
    dict::globals().LIST_MODE_PRD = 1;
    uiqt::WindowWidget* w = show(kPrdTabProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(),
              QString::fromUtf8("Список контрагентов(поставщиков,покупателей товаров и услуг)"));
    auto* table = w->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(wait_for([&] { return table->rowCount() == 3; }));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(table->item(i, 1), nullptr);
        EXPECT_EQ(table->item(i, 0)->text(), QString::number(i + 1));
        EXPECT_EQ(table->item(i, 1)->text(), QString::fromUtf8(names[i]));
    }
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QString::fromUtf8("Основное наименование"));
    // The rows the list holds are all in sight.
    EXPECT_GE(table->viewport()->height(), table->rowViewportPosition(2) + table->rowHeight(2));
    auto* address = w->findChild<QTextBrowser*>("?PRD:NAME2");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->toPlainText(), QString::fromUtf8(addresses[0]));
    EXPECT_EQ(address->contextMenuPolicy(), Qt::NoContextMenu);
    table->selectRow(1);
    settle();
    EXPECT_EQ(address->toPlainText(), QString::fromUtf8(addresses[1]));
    bool heading = false;
    for (QLabel* l : w->findChildren<QLabel*>())
        heading = heading || l->text() == QString::fromUtf8("Дополнительная информация");
    EXPECT_TRUE(heading);
    for (const char* b : {"?Insert", "?Change", "?Delete", "?Close", "?Help"})
        EXPECT_TRUE(w->findChild<QPushButton*>(b)->isVisible()) << b;
    EXPECT_FALSE(w->findChild<QPushButton*>("?View")->isVisible());
    expect_buttons_apart(w);
    screenshot(w, "prd_tab.png");
}

TEST_F(ListsRender, CounterpartyFormShowsItsFieldsAndButtons) {
    ui::set_request(ui::Request::Insert);  // taken over by the form's thread
    uiqt::WindowWidget* w = show(kUpdatePrdProcedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Запись будет добавлена"));
    auto* sheet = w->findChild<QTabWidget*>("?Sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->tabText(0), QString::fromUtf8("Поставшик"));
    EXPECT_EQ(label(w, "?PRD:KOD:Prompt"), QString::fromUtf8("Вн.№:"));
    EXPECT_EQ(label(w, "?PRD:NAME3:Prompt"), QString::fromUtf8("Доп.информация:"));
    for (const char* text : {"?PRD:NAME1", "?PRD:NAME2", "?PRD:NAME3"}) {
        auto* t = w->findChild<QPlainTextEdit*>(text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_TRUE(t->isVisible());
        // Every field lies inside the sheet that frames it.
        EXPECT_TRUE(QRect(sheet->mapTo(w, QPoint(0, 0)), sheet->size())
                        .contains(QRect(t->mapTo(w, QPoint(0, 0)), t->size())))
            << text;
    }
    EXPECT_EQ(w->findChild<QPushButton*>("?OK")->toolTip(),
              QString::fromUtf8("Сохранить запись в базе"));
    expect_buttons_apart(w);
    screenshot(w, "updateprd.png");
}

TEST_F(ListsRender, ParticipantFormShowsAChosenPhotoFittedAndCentred) {
    const QImage photo = quarters_photo();
    const QString path = QString::fromStdString(folder_.path()) + "/photo.png";
    ASSERT_TRUE(photo.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    dict::globals().LIST_MODE_STR = 1;
    uiqt::WindowWidget* list = show(kStrTabProcedure);
    ASSERT_NE(list, nullptr);
    click(list, "?Insert");
    uiqt::WindowWidget* w = widget_of(kUpdateStrProcedure);
    ASSERT_NE(w, nullptr);
    auto* box = w->findChild<QLabel*>("?STR:FOT");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(label(w, "?MESSAGE1"), QString::fromUtf8("Нет изображения"));
    auto* heading = w->findChild<QLabel*>("?STR:FOT:Prompt");
    ASSERT_NE(heading, nullptr);
    // The heading over the picture box is not cut off.
    EXPECT_GE(heading->width(), heading->sizeHint().width());
    screenshot(w, "updatestr_empty.png");
    auto* name = w->findChild<QPlainTextEdit*>("?STR:NAME1");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->setPlainText(QString::fromUtf8("Петрова Анна"));
    name->document()->setModified(true);

    click(w, "?LoadPicture");
    QFileDialog* f = chooser();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Выбор графического изображения"));
    const QStringList filters = f->nameFilters();
    ASSERT_EQ(filters.size(), 8);
    EXPECT_EQ(filters[0], "All Files (*.*)");
    // The chooser shows each description with its blanks run together.
    EXPECT_EQ(filters[1], QString::fromUtf8("Изображения ..BMP (*.bmp)"));
    EXPECT_EQ(filters[7], QString::fromUtf8("Изображения..-*.ICO (*.ico)"));
    EXPECT_EQ(f->selectedNameFilter(), "All Files (*.*)");
    // The person types the file's name and presses the chooser's open button.
    auto* name_edit = f->findChild<QLineEdit*>("fileNameEdit");
    auto* open = f->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(name_edit && open);
    name_edit->setText(path);
    open->button(QDialogButtonBox::Open)->click();
    ASSERT_TRUE(wait_for([&] { return box->isVisible() && !box->pixmap().isNull(); }));
    QCoreApplication::processEvents();

    // 600 x 400 is wider than the box: 600 * 0.9^7 = 287 by 191, centred in 309 x 279.
    const ui::ControlView* model = nullptr;
    ui::ViewPtr view;
    for (const ui::ViewPtr& v : ui::desktop().views())
        if (v->procedure == kUpdateStrProcedure) view = v;
    ASSERT_TRUE(view);
    for (const ui::ControlView& c : view->controls)
        if (c.use == "?STR:FOT") model = &c;
    ASSERT_NE(model, nullptr);
    const ui::Rect fitted = model->at;
    EXPECT_EQ(fitted.w, 287);
    EXPECT_EQ(fitted.h, 191);
    // The box starts a gap to the left of the message line beside it, at its top.
    ui::Rect message;
    for (const ui::ControlView& c : view->controls)
        if (c.use == "?MESSAGE1") message = c.at;
    const ui::Rect place{message.x - ui::layout::kGap - kPhotoBoxWidth, message.y, kPhotoBoxWidth,
                         kPhotoBoxHeight};
    EXPECT_EQ(fitted, fit_photo(600, 400, place));
    // On screen: the label takes the fitted place (the window is at its designed size).
    const QRect on_screen(box->mapTo(w->centralWidget(), QPoint(0, 0)), box->size());
    EXPECT_NEAR(on_screen.x(), fitted.x, 1);
    EXPECT_NEAR(on_screen.y(), fitted.y, 1);
    EXPECT_NEAR(on_screen.width(), fitted.w, 1);
    EXPECT_NEAR(on_screen.height(), fitted.h, 1);
    EXPECT_EQ(box->pixmap().size(), photo.size());
    EXPECT_EQ(label(w, "?MESSAGE1"), "");
    expect_buttons_apart(w);

    // What a person sees: each quarter's colour in its quarter of the fitted place.
    const QImage shot = screenshot(w, "updatestr_photo.png");
    const QPoint origin = box->mapTo(w, QPoint(0, 0));
    const int qw = box->width() / 4, qh = box->height() / 4;
    EXPECT_TRUE(near(shot.pixelColor(origin + QPoint(qw, qh)), kQuarters[0]));
    EXPECT_TRUE(near(shot.pixelColor(origin + QPoint(3 * qw, qh)), kQuarters[1]));
    EXPECT_TRUE(near(shot.pixelColor(origin + QPoint(qw, 3 * qh)), kQuarters[2]));
    EXPECT_TRUE(near(shot.pixelColor(origin + QPoint(3 * qw, 3 * qh)), kQuarters[3]));

    click(w, "?OK");
    uiqt::WindowWidget* back = widget_of(kStrTabProcedure);
    ASSERT_NE(back, nullptr);
    // The record keeps the file's bytes as they are.
    {
        dict::FileUse use(dict::FileId::STR);
        ASSERT_TRUE(use.file().first(0));
        EXPECT_EQ(dict::thread_records().STR.R_LONG1(), 1);
        EXPECT_EQ(use.file().memo(0), bytes.toStdString());
    }

    // Opened again, the form shows the picture from its first view on.
    auto* table = back->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(wait_for([&] { return table->rowCount() == 1; }));
    click(back, "?Change");
    uiqt::WindowWidget* again = widget_of(kUpdateStrProcedure);
    ASSERT_NE(again, nullptr);
    auto* box2 = again->findChild<QLabel*>("?STR:FOT");
    ASSERT_NE(box2, nullptr);
    EXPECT_TRUE(box2->isVisible());
    EXPECT_EQ(box2->pixmap().size(), photo.size());
    const QRect shown(box2->mapTo(again->centralWidget(), QPoint(0, 0)), box2->size());
    EXPECT_NEAR(shown.x(), fitted.x, 1);
    EXPECT_NEAR(shown.width(), fitted.w, 1);
    EXPECT_FALSE(again->findChild<QWidget*>("?STR:KOD")->isEnabled());
    screenshot(again, "updatestr_reopened.png");
    click(again, "?Cancel");
}

// The largest form: radios with notes beside them and displays beside the
// options. Every control the form places stands apart from the others.
TEST_F(ListsRender, AccountFormLaysItsOptionsNotesAndDisplaysApart) {
    ui::set_request(ui::Request::Insert);
    uiqt::WindowWidget* w = show(kUpdateSbyProcedure);
    ASSERT_NE(w, nullptr);
    QWidget* canvas = w->centralWidget();
    std::vector<std::pair<QString, QRect>> places;
    for (QWidget* c : canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The sheet frames everything, an option's radios sit inside it.
        if (!c->isVisible() || qobject_cast<QTabWidget*>(c) || qobject_cast<QRadioButton*>(c))
            continue;
        places.emplace_back(c->objectName(), c->geometry());
    }
    ASSERT_GT(places.size(), 20u);
    expect_apart(places);
    screenshot(w, "updatesby.png");
    click(w, "?Cancel");
}

}  // namespace
}  // namespace fb::lists
