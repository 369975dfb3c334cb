// The documents list and form through the Qt renderer (offscreen), over real
// data files: the form's widgets (the arrow beside the body's label, the body
// as stored, the calendar button's tip) and screenshots in screenshots/
// under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <string>

#include "dictionary/file_use.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "documents/procedures.h"
#include "documents/update_fbd.h"
#include "ui/data_folder.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/request.h"
#include "ui/text.h"

namespace fb::documents {
namespace {

constexpr const char* kBody = "  Уважаемые соседи!\n\n  Просим не ставить машины у ворот.";

class DocumentsRender : public uiqt::test_support::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_EQ(folder_.add(dict::FileId::FBD,
                              [](dict::ThreadRecords& r) {
                                  r.FBD.set_DATE1(82500);
                                  r.FBD.set_NAME(ui::ansi("Объявление для соседей"));
                                  dict::file_manager(dict::FileId::FBD).memo() = ui::ansi(kBody);
                              }),
                  1);
        register_document_procedures();
        // The form on document 1, as the list hands it over.
        ui::register_procedure("Updatefbd_on_1", [](const std::string&) {
            dict::FileUse use(dict::FileId::FBD);
            dict::thread_records().FBD.set_KOD(1);
            if (use.file().fetch(0)) run_update_fbd();
        });
    }
    void TearDown() override {
        RenderTest::TearDown();
        for (const char* name : {"tdk_tab", "Updatefbd", "Updatefbd_on_1"})
            ui::unregister_procedure(name);
    }
    ui::DataFolder folder_;
};

TEST_F(DocumentsRender, FormShowsTheBodyAsStoredBesideItsArrow) {
    ui::set_request(ui::Request::Change);
    ui::start("Updatefbd_on_1");
    uiqt::WindowWidget* w = widget_of("Updatefbd");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Запись будет изменена"));
    auto* body = w->findChild<QPlainTextEdit*>("?FBD:TDK");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->toPlainText(), QString::fromUtf8(kBody));
    auto* arrow = w->findChild<QLabel*>("?Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->pixmap().isNull());
    EXPECT_TRUE(arrow->isVisible());
    auto* label = w->findChild<QLabel*>("?FBD:TDK:Prompt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8("Текст документа"));
    // The arrow sits on the label's line, to its right, clear of the text box.
    EXPECT_GT(arrow->geometry().left(), label->geometry().left());
    EXPECT_LT(arrow->geometry().right(), body->geometry().left());
    auto* calendar = w->findChild<QPushButton*>("?Calendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->toolTip().count('\n'), 2);
    screenshot(w, "document_form.png");
}

TEST_F(DocumentsRender, ListShowsTheDocumentAndItsSearchRowWhole) {
    uiqt::WindowWidget* w = show("tdk_tab");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Деловая переписка"));
    auto* list = w->findChild<QTableWidget*>("?Browse:1");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->text(), QString::fromUtf8("Объявление для соседей"));
    // The prompt's lines and the search buttons are not cut off.
    int prompts = 0;
    for (QLabel* l : w->findChildren<QLabel*>()) {
        const QString text = l->text();
        if (text.startsWith(QString::fromUtf8("Быстрый")) ||
            text.startsWith(QString::fromUtf8("краткого"))) {
            EXPECT_GE(l->width(), l->sizeHint().width()) << text.toStdString();
            ++prompts;
        }
    }
    EXPECT_EQ(prompts, 2);
    auto* reset = w->findChild<QPushButton*>("?ResetSearch");
    ASSERT_NE(reset, nullptr);
    EXPECT_LE(reset->mapTo(w, QPoint(reset->width(), 0)).x(), w->width());
    screenshot(w, "documents_list.png");
}

}  // namespace
}  // namespace fb::documents
