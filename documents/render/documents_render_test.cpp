// The documents list and form through the Qt renderer (offscreen), over real
// data files: the form's widgets (the arrow beside the body's label, the body
// as stored, the calendar button's tip) and screenshots in screenshots/
// under the build folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <chrono>
#include <filesystem>
#include <memory>

#include "dictionary/file_use.h"
#include "dictionary/globals.h"
#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"
#include "documents/procedures.h"
#include "documents/update_fbd.h"
#include "ui/desktop.h"
#include "ui/procedure.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_test_support.h"
#include "ui/qt/window_widget.h"
#include "ui/request.h"
#include "ui/text.h"

namespace fb::documents {
namespace {

using uiqt::test_support::application;
using uiqt::test_support::wait_for;

constexpr const char* kBody = "  Уважаемые соседи!\n\n  Просим не ставить машины у ворот.";

class DocumentsRender : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        std::string pattern = (std::filesystem::temp_directory_path() / "fb_docs_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        dict::globals().clear();
        dict::globals().set_database_path(folder_ + "/");
        {
            dict::FileUse use(dict::FileId::FBD);
            dict::thread_records().FBD.clear();
            dict::thread_records().FBD.set_DATE1(82500);
            dict::thread_records().FBD.set_NAME(ui::ansi("Объявление для соседей"));
            use.file().memo() = ui::ansi(kBody);
            ASSERT_TRUE(use.file().insert());
        }
        register_document_procedures();
        // The form on document 1, as the list hands it over.
        ui::register_procedure("Updatefbd_on_1", [](const std::string&) {
            dict::FileUse use(dict::FileId::FBD);
            dict::thread_records().FBD.set_KOD(1);
            if (use.file().fetch(0)) run_update_fbd();
        });
        renderer_ = std::make_unique<uiqt::QtRenderer>();
    }
    void TearDown() override {
        ui::desktop().shutdown();
        renderer_.reset();
        QCoreApplication::processEvents();
        for (const char* name : {"tdk_tab", "Updatefbd", "Updatefbd_on_1"})
            ui::unregister_procedure(name);
        dict::free_thread_managers();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Starts the procedure and waits until the window of `shown` appears.
    uiqt::WindowWidget* show(const char* procedure, const char* shown) {
        ui::start(procedure);
        uiqt::WindowWidget* w = nullptr;
        wait_for([&] {
            if (!ui::desktop().wait_idle(std::chrono::milliseconds(1))) return false;
            for (const ui::ViewPtr& v : ui::desktop().views())
                if (v->procedure == shown) w = renderer_->widget(v->id);
            return w != nullptr;
        });
        if (w) wait_for([&] { return w->isVisible(); });
        QCoreApplication::processEvents();
        return w;
    }
    void screenshot(QWidget* w, const QString& name) {
        const QDir dir(FB_SCREENSHOT_DIR);
        QDir().mkpath(dir.path());
        const QString path = dir.filePath(name);
        EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
    }

    std::string folder_;
    std::unique_ptr<uiqt::QtRenderer> renderer_;
};

TEST_F(DocumentsRender, FormShowsTheBodyAsStoredBesideItsArrow) {
    ui::set_request(ui::Request::Change);
    uiqt::WindowWidget* w = show("Updatefbd_on_1", "Updatefbd");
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
    uiqt::WindowWidget* w = show("tdk_tab", "tdk_tab");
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
