#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/files.h"
#include "core/ui_queue.h"
#include "ui/app_rig.h"
#include "ui/modal.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;

ModalAnswer choose_file(const std::string& path) {
    return [path](QWidget* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->nameFilters(), QStringList{"Varnok Macro (*.varnokmacro)"});
        fd->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(fd)->accept();
    };
}

ModalAnswer read_box(std::string* seen) {
    return [seen](QWidget* d) {
        auto* mb = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(mb, nullptr);
        *seen = mb->windowTitle().toStdString() + "|" + mb->text().toStdString();
        mb->accept();
    };
}

std::vector<std::string> lines(QListWidget* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->count(); ++i)
        out.push_back(l->item(i)->text().toStdString());
    return out;
}

void press(AppRig& r, const char* caption) {
    r.app->window.tab2->findChild<QPushButton*>(caption)->click();
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(macro_ui, record_buttons_fill_the_list) {
    AppRig r;
    press(r, "Record");
    EXPECT_TRUE(r.app->modes.recording);
    r.mice.press(640, 360);
    r.mice.event({640, 360, 1, false});
    r.mice.press(700, 410, 3);
    r.mice.on_stop = [&r] { r.mice.press(50, 60); }; // the press on "Stop Rec"
    press(r, "Stop Rec");
    r.settle();
    auto got = lines(r.app->pages.macro_list);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "1: left at (640,360) +0ms");
    EXPECT_EQ(got[2].substr(0, 20), "3: left at (50,60) +");
    press(r, "Clear");
    EXPECT_TRUE(lines(r.app->pages.macro_list).empty());
}

TEST(macro_ui, export_of_an_empty_macro_says_so) {
    AppRig r;
    std::string box;
    ModalAnswers dialogs = answer_modals({read_box(&box)});
    press(r, "Export");
    EXPECT_EQ(box, "Error|No macro recorded.");
}

TEST(macro_ui, export_then_import_through_the_dialogs) {
    AppRig r;
    const std::string file = (r.dir / "m.varnokmacro").string();
    const std::string text = "[{\"button\": \"left\", \"x\": 512.0, \"y\": 384.5, \"delay\": 0, "
                             "\"note\": \"kept\"}]";
    write(r.dir / "m.varnokmacro", text);
    std::string box;
    {
        ModalAnswers dialogs = answer_modals({choose_file(file), read_box(&box)});
        press(r, "Import");
    }
    EXPECT_EQ(box, "Import|Macro imported.");
    EXPECT_EQ(lines(r.app->pages.macro_list),
              (std::vector<std::string>{"1: left at (512.0,384.5) +0ms"}));
    // A name without the extension gets it; the bytes are those that were read.
    {
        ModalAnswers dialogs =
            answer_modals({choose_file((r.dir / "out").string()), read_box(&box)});
        press(r, "Export");
    }
    EXPECT_EQ(box, "Export|Macro exported.");
    std::string error;
    EXPECT_EQ(read_file((r.dir / "out.varnokmacro").string(), error).value_or(""), text);
}

TEST(macro_ui, bad_files_change_nothing_and_show_no_box) {
    AppRig r;
    write(r.dir / "good.varnokmacro", "[{\"x\": 1, \"y\": 2, \"delay\": 3, \"button\": \"left\"}]");
    {
        std::string box;
        ModalAnswers dialogs =
            answer_modals({choose_file((r.dir / "good.varnokmacro").string()), read_box(&box)});
        press(r, "Import");
    }
    const auto before = lines(r.app->pages.macro_list);
    ASSERT_EQ(before.size(), 1u);
    const std::pair<const char*, std::string> bad[] = {
        {"text.varnokmacro", "hello"},
        {"object.varnokmacro", "{\"x\": 1}"},
        {"numbers.varnokmacro", "[1, 2]"},
        {"nodelay.varnokmacro", "[{\"x\": 1, \"y\": 2, \"button\": \"left\"}]"},
        {"huge.varnokmacro", "[{\"x\": 1e400, \"y\": 2, \"delay\": 3, \"button\": \"left\"}]"},
        {"latin1.varnokmacro", "[{\"x\": 1, \"y\": 2, \"delay\": 3, \"button\": \"\xe9\"}]"},
        {"oversized.varnokmacro",
         "[{\"x\": 1, \"y\": 2, \"delay\": 3, \"button\": \"" + std::string(100000, 'b') + "\"}]"},
        // Not regular files: refused at once (a FIFO would wait for a writer, a device
        // fill the memory).
        {"fifo.varnokmacro", ""},
        {"zero.varnokmacro", ""},
    };
    ASSERT_EQ(mkfifo((r.dir / "fifo.varnokmacro").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", r.dir / "zero.varnokmacro");
    for (const auto& [name, text] : bad) {
        if (!text.empty())
            write(r.dir / name, text);
        testing::internal::CaptureStderr();
        {
            ModalAnswers dialogs = answer_modals({choose_file((r.dir / name).string())});
            press(r, "Import"); // a box would fail the test: none is expected
        }
        std::string err = testing::internal::GetCapturedStderr();
        // One line of ours (the offscreen platform may add warnings of its own).
        std::size_t ours = 0;
        for (std::size_t at = err.find("varnok: "); at != std::string::npos;
             at = err.find("varnok: ", at + 1))
            ++ours;
        EXPECT_EQ(ours, 1u) << name << ": " << err;
        EXPECT_EQ(lines(r.app->pages.macro_list), before) << name;
        EXPECT_EQ(r.app->macros.copy().size(), 1u) << name;
    }
    // An export path that is a folder: one line, no box.
    fs::create_directory(r.dir / "folder.varnokmacro");
    testing::internal::CaptureStderr();
    {
        ModalAnswers dialogs = answer_modals({[&r](QWidget* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            fd->selectFile(QString::fromStdString((r.dir / "folder.varnokmacro").string()));
            // Qt's own dialog would open the folder; answer as a typed path would.
            static_cast<QDialog*>(fd)->done(QDialog::Accepted);
        }});
        press(r, "Export");
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not exported"), std::string::npos) << err;
}

TEST(macro_ui, a_large_file_is_accepted_and_listed) {
    AppRig r;
    std::string text = "[";
    const int n = 500000;
    for (int i = 0; i < n; ++i) {
        if (i)
            text += ", ";
        text += "{\"type\": \"click\", \"x\": " + std::to_string(i % 1280) +
                ", \"y\": 360, \"button\": \"left\", \"delay\": 10, \"time\": 1702000000.125}";
    }
    text += "]";
    write(r.dir / "big.varnokmacro", text);
    std::string box;
    // While it is read, a window shows how far the reading has come.
    std::vector<int> shown;
    std::string progress_title, progress_label;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (auto* p : r.app->window.app->findChildren<QProgressDialog*>("progress"))
            if (p->isVisible()) {
                progress_title = p->windowTitle().toStdString();
                progress_label = p->labelText().toStdString();
                shown.push_back(p->value());
            }
    });
    watch.start(5);
    auto start = std::chrono::steady_clock::now();
    {
        ModalAnswers dialogs =
            answer_modals({choose_file((r.dir / "big.varnokmacro").string()), read_box(&box)});
        import_macro(r.app->window.app, r.app->macros, r.app->pages.macro_list, 0);
    }
    watch.stop();
    auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("imported %zu MB, %d actions in %.2f s\n", text.size() >> 20, n, took);
    EXPECT_EQ(box, "Import|Macro imported.");
    ASSERT_FALSE(shown.empty()) << "no progress was shown";
    EXPECT_EQ(progress_title, "Reading macro");
    EXPECT_EQ(progress_label, "Reading big.varnokmacro...");
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_LE(shown.back(), 1000);
    EXPECT_GT(shown.back(), shown.front()); // it moved
    for (auto* p : r.app->window.app->findChildren<QProgressDialog*>("progress"))
        EXPECT_FALSE(p->isVisible()); // gone with the reading
    EXPECT_EQ(r.app->pages.macro_list->count(), n);
    EXPECT_EQ(r.app->pages.macro_list->item(n - 1)->text(), "500000: left at (799,360) +10ms");
}

} // namespace
} // namespace varnok
