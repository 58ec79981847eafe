#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include <gtest/gtest.h>

#include "app/app.h"
#include "core/ui_queue.h"
#include "ui/app_rig.h"
#include "ui/modal.h"
#include "ui/theme.h"

namespace varnok {
namespace {

TEST(pages, controls_at_their_places_with_captions) {
    AppRig r;
    struct Case {
        const char* name;
        int x, y;
    };
    const Case placed[] = {
        {"hrs_var", 20, 35},
        {"min_var", 120, 35},
        {"sec_var", 220, 35},
        {"ms_var", 320, 35},
        {"mouse_button_var", 120, 113},
        {"click_type_var", 120, 143},
        {"Repeat", 270, 115},
        {"rep_count_var", 350, 115},
        {"Repeat until stopped", 270, 145},
        {"burst_var", 70, 188},
        {"Current location", 20, 245},
        {"Pick location", 160, 245},
        {"Pick (F2)", 270, 240},
        {"pos_x_var", 390, 243},
        {"pos_y_var", 460, 243},
        {"Save Profile", 20, 335},
        {"Load Profile", 130, 335},
        {"profile_listbox", 250, 335},
        {"Record", 20, 35},
        {"Stop Rec", 110, 35},
        {"Play", 200, 35},
        {"Clear", 290, 35},
        {"macro_list", 20, 75},
        {"Export", 20, 240},
        {"Import", 110, 240},
        {"color_cond_var", 20, 35},
        {"color_x_var", 80, 68},
        {"color_y_var", 170, 68},
        {"Pick (F3)", 230, 63},
        {"color_hex_var", 130, 103},
        {"color_preview", 210, 103},
        {"wait_indefinitely_var", 20, 140},
        {"jitter_var", 20, 170},
        {"image_cond_var", 20, 200},
        {"template_path_var", 230, 200},
        {"Browse...", 430, 198},
        {"anti_afk_var", 20, 230},
        {"Set Times", 20, 310},
        {"Stop Scheduler", 130, 310},
    };
    for (const Case& c : placed) {
        QWidget* w = r.find<QWidget>(c.name);
        if (w) {
            EXPECT_EQ(w->pos(), QPoint(c.x, c.y)) << c.name;
        }
    }
    for (const char* name : {"Pick (F2)", "Record", "Export", "Pick (F3)"})
        EXPECT_EQ(r.find<QPushButton>(name)->width(), 80) << name;
    for (const char* name : {"Save Profile", "Load Profile", "Set Times", "Stop Scheduler"})
        EXPECT_EQ(r.find<QPushButton>(name)->width(), 100) << name;

    QStringList frames;
    for (QGroupBox* g : r.app->window.notebook->findChildren<QGroupBox*>())
        frames
            << g->title() +
                   QString(" %1,%2 %3x%4").arg(g->x()).arg(g->y()).arg(g->width()).arg(g->height());
    QStringList want = {"Click Interval 10,10 480x70",
                        "Click Options 10,90 230x90",
                        "Click Repeat 260,90 230x90",
                        "Cursor Position 10,220 480x80",
                        "Profiles 10,310 480x100",
                        "Macro Recorder 10,10 480x270",
                        "Advanced && Stealth Features 10,10 480x270",
                        "Scheduler 10,290 480x60"};
    for (const QString& f : want)
        EXPECT_TRUE(frames.contains(f)) << f.toStdString();

    EXPECT_EQ(r.find<QCheckBox>("jitter_var")->text(),
              QString::fromUtf8("Humanization: Random cursor movement (Jitter \u00b13 px)"));
    EXPECT_EQ(r.find<QCheckBox>("anti_afk_var")->text(), "Anti-AFK (move mouse + random keys)");
    // Frames lie under the controls shown inside them.
    QWidget* tab1 = r.app->window.tab1;
    QObjectList kids = tab1->children();
    auto index = [&](QObject* o) { return kids.indexOf(o); };
    QGroupBox* interval = nullptr;
    for (QGroupBox* g : tab1->findChildren<QGroupBox*>())
        if (g->title() == "Click Interval")
            interval = g;
    ASSERT_NE(interval, nullptr);
    EXPECT_LT(index(interval), index(r.find<QLineEdit>("hrs_var")));
    EXPECT_EQ(r.find<QLineEdit>("hrs_var")->parent(), tab1);
}

TEST(pages, first_start_defaults) {
    AppRig r;
    auto text = [&](const char* n) { return r.find<QLineEdit>(n)->text().toStdString(); };
    EXPECT_EQ(text("hrs_var"), "0");
    EXPECT_EQ(text("min_var"), "0");
    EXPECT_EQ(text("sec_var"), "0");
    EXPECT_EQ(text("ms_var"), "100");
    EXPECT_EQ(text("rep_count_var"), "1");
    EXPECT_EQ(text("pos_x_var"), "0");
    EXPECT_EQ(text("color_x_var"), "0");
    EXPECT_EQ(text("color_hex_var"), "#000000");
    EXPECT_EQ(text("template_path_var"), "");
    EXPECT_EQ(r.find<QComboBox>("mouse_button_var")->currentText(), "Left");
    EXPECT_EQ(r.find<QComboBox>("click_type_var")->currentText(), "Single");
    EXPECT_TRUE(r.find<QRadioButton>("Repeat until stopped")->isChecked());
    EXPECT_TRUE(r.find<QRadioButton>("Current location")->isChecked());
    for (QCheckBox* c : r.app->window.notebook->findChildren<QCheckBox*>())
        EXPECT_EQ(c->isChecked(), c->objectName() == "jitter_var") << c->objectName().toStdString();
    EXPECT_EQ(r.find<QAbstractSpinBox>("burst_var")->text(), "1");
    EXPECT_EQ(r.app->pages.color_preview->palette().color(QPalette::Window), QColor("#000000"));
    ASSERT_GE(r.app->pages.profile_listbox->count(), 1);
    EXPECT_EQ(r.app->pages.profile_listbox->item(0)->text(), "Default");
}

TEST(pages, bindings_work_both_ways) {
    AppRig r;
    Form& f = r.app->form;
    QLineEdit* hrs = r.find<QLineEdit>("hrs_var");
    QTest::keyClicks(hrs, "5x");
    EXPECT_EQ(f.hrs_var.get(), "05x");
    f.ms_var.set("250");
    EXPECT_EQ(r.find<QLineEdit>("ms_var")->text(), "250");

    QRadioButton* repeat = r.find<QRadioButton>("Repeat");
    repeat->click();
    EXPECT_FALSE(f.rep_infinite_var.get());
    EXPECT_FALSE(r.find<QRadioButton>("Repeat until stopped")->isChecked());
    f.pos_pick_var.set(true);
    EXPECT_TRUE(r.find<QRadioButton>("Pick location")->isChecked());
    EXPECT_FALSE(r.find<QRadioButton>("Current location")->isChecked());
    EXPECT_TRUE(repeat->isChecked()); // the other pair is untouched

    QCheckBox* anti = r.find<QCheckBox>("anti_afk_var");
    anti->click();
    EXPECT_TRUE(f.anti_afk_var.get());
    f.jitter_var.set(false);
    EXPECT_FALSE(r.find<QCheckBox>("jitter_var")->isChecked());

    QComboBox* button = r.find<QComboBox>("mouse_button_var");
    EXPECT_FALSE(button->isEditable());
    QStringList items;
    for (int i = 0; i < button->count(); ++i)
        items << button->itemText(i);
    EXPECT_EQ(items, (QStringList{"Left", "Right", "Middle"}));
    button->setCurrentIndex(2);
    emit button->activated(2);
    EXPECT_EQ(f.mouse_button_var.get(), "Middle");
    f.mouse_button_var.set("Sideways"); // a profile can bring an unlisted value
    EXPECT_EQ(button->currentText().toStdString() + button->placeholderText().toStdString(),
              "Sideways");
}

TEST(pages, spin_box_steps_between_1_and_10_and_keeps_typed_text) {
    AppRig r;
    auto* spin = r.find<QAbstractSpinBox>("burst_var");
    for (int i = 0; i < 15; ++i)
        spin->stepUp();
    EXPECT_EQ(r.app->form.burst_var.get(), "10");
    for (int i = 0; i < 15; ++i)
        spin->stepDown();
    EXPECT_EQ(r.app->form.burst_var.get(), "1");
    spin->selectAll();
    QTest::keyClicks(spin, "25 or so");
    EXPECT_EQ(r.app->form.burst_var.get(), "25 or so");
    r.app->form.burst_var.set("3");
    EXPECT_EQ(spin->text(), "3");
}

TEST(pages, every_input_has_an_accessible_name) {
    AppRig r;
    int seen = 0;
    for (QWidget* w : r.app->window.notebook->findChildren<QWidget*>()) {
        bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                     qobject_cast<QListWidget*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parent()))
            continue; // the spin box's own line edit
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parent()))
            continue;
        if (!input)
            continue;
        ++seen;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    EXPECT_EQ(seen, 16);
}

TEST(theme, dark_mode_one_and_two_presses) {
    AppRig r;
    Window& w = r.app->window;
    QColor page_before = w.tab1->palette().color(QPalette::Window);
    w.btn_dark->click();
    EXPECT_TRUE(r.app->modes.dark_mode);
    EXPECT_EQ(w.app->palette().color(QPalette::Window), QColor("#2b2b2b"));
    EXPECT_EQ(w.bottom_frame->palette().color(QPalette::Window), QColor("#2b2b2b"));
    EXPECT_EQ(w.status_bar->palette().color(QPalette::Window), QColor("#3c3c3c"));
    EXPECT_EQ(w.lbl_clicks->palette().color(QPalette::Window), QColor("#3c3c3c"));
    EXPECT_EQ(w.lbl_clicks->palette().color(QPalette::WindowText), QColor("white"));
    EXPECT_EQ(w.btn_tutorial->palette().color(QPalette::Button), QColor("#555555"));
    EXPECT_EQ(w.btn_tutorial->palette().color(QPalette::ButtonText), QColor("white"));
    EXPECT_EQ(w.tab1->palette().color(QPalette::Window), page_before);
    EXPECT_EQ(w.cps_canvas->palette().color(QPalette::Window), QColor("white"));
    w.btn_dark->click();
    EXPECT_EQ(w.app->palette().color(QPalette::Window), QColor("#F8F9FA"));
    EXPECT_EQ(w.status_bar->palette().color(QPalette::Window), QColor("#E0E0E0"));
    EXPECT_EQ(w.lbl_status->palette().color(QPalette::WindowText), QColor("black"));
    EXPECT_EQ(w.btn_start->palette().color(QPalette::Button), QColor("#F8F9FA"));
    EXPECT_EQ(w.btn_start->palette().color(QPalette::ButtonText), QColor("black"));
}

TEST(tutorial, eight_boxes_in_order_even_when_closed) {
    AppRig r;
    std::vector<std::pair<std::string, std::string>> shown;
    std::vector<std::function<void(QWidget*)>> answers;
    for (int i = 0; i < 8; ++i)
        answers.push_back([&shown, i](QWidget* box) {
            auto* mb = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(mb, nullptr);
            shown.emplace_back(mb->windowTitle().toStdString(), mb->text().toStdString());
            if (i % 2)
                mb->close(); // the window's own close control
            else
                mb->accept();
        });
    ModalAnswers dialogs = answer_modals(std::move(answers));
    r.app->window.btn_tutorial->click();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown, tutorial_steps());
    EXPECT_EQ(shown.front().first, "Welcome to Varnok!");
    EXPECT_EQ(shown.back().first, "Step 7: Advanced features");
    EXPECT_NE(shown[2].second.find("single click \u2013 perfect"), std::string::npos);
    EXPECT_NE(shown[7].second.find("anti\u2011AFK"), std::string::npos);
    EXPECT_EQ(shown[0].second, "Let's quickly set up your first clicker.\n\nIn the next steps "
                               "we'll configure a simple click that repeats every second.");
}

TEST(profiles_ui, save_lists_and_load_restores_the_form) {
    AppRig r;
    Form& f = r.app->form;
    f.ms_var.set("250");
    f.color_hex_var.set("#ff8800");
    std::string saved_box;
    ModalAnswers dialogs =
        answer_modals({[](QWidget* d) {
                           auto* in = qobject_cast<QInputDialog*>(d);
                           ASSERT_NE(in, nullptr);
                           EXPECT_EQ(in->windowTitle(), "Save Profile");
                           EXPECT_EQ(in->labelText(), "Profile name:");
                           in->setTextValue("fast");
                           in->accept();
                       },
                       [&saved_box](QWidget* d) {
                           saved_box = qobject_cast<QMessageBox*>(d)->text().toStdString();
                           qobject_cast<QMessageBox*>(d)->accept();
                       }});
    save_profile(r.app->window.app, r.app->form, r.app->pages.profile_listbox,
                 r.app->SETTINGS_DIRS);
    EXPECT_EQ(saved_box, "Profile 'fast' saved.");
    QListWidget* list = r.app->pages.profile_listbox;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "fast");

    f.ms_var.set("999");
    f.color_hex_var.set("#000000");
    list->setCurrentRow(0); // "Default" loads nothing
    load_profile(r.app->window.app, r.app->form, r.app->pages.profile_listbox,
                 r.app->SETTINGS_DIRS);
    EXPECT_EQ(f.ms_var.get(), "999");
    list->setCurrentRow(1);
    std::string loaded_box;
    dialogs = answer_modals({[&loaded_box](QWidget* d) {
        loaded_box = qobject_cast<QMessageBox*>(d)->text().toStdString();
        qobject_cast<QMessageBox*>(d)->accept();
    }});
    load_profile(r.app->window.app, r.app->form, r.app->pages.profile_listbox,
                 r.app->SETTINGS_DIRS);
    EXPECT_EQ(loaded_box, "Profile 'fast' loaded.");
    EXPECT_EQ(f.ms_var.get(), "250");
    EXPECT_EQ(r.find<QLineEdit>("ms_var")->text(), "250");
    // The swatch keeps its colour; only the picker recolours it.
    EXPECT_EQ(r.app->pages.color_preview->palette().color(QPalette::Window), QColor("#000000"));
}

TEST(profiles_ui, refused_name_writes_nothing) {
    // Each name would make a writable path if it were not refused: "sub/x" lands in the
    // folder "profile_sub", "." and ".." give the file names "profile_..ini" and
    // "profile_...ini".
    AppRig r;
    std::filesystem::create_directory(r.dir / "profile_sub");
    auto entries = [&r] {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(r.dir))
            n += e.is_regular_file();
        return n;
    };
    const std::size_t before = entries();
    for (const char* name : {"sub/x", ".", ".."}) {
        testing::internal::CaptureStderr();
        ModalAnswers dialogs = answer_modals({[name](QWidget* d) {
            auto* in = qobject_cast<QInputDialog*>(d);
            in->setTextValue(name);
            in->accept();
        }});
        save_profile(r.app->window.app, r.app->form, r.app->pages.profile_listbox,
                     r.app->SETTINGS_DIRS);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("refused"), std::string::npos) << name;
        EXPECT_EQ(entries(), before) << name;
        EXPECT_EQ(r.app->pages.profile_listbox->count(), 1) << name; // not refreshed
    }
}

} // namespace
} // namespace varnok
