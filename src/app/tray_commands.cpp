#include <QImageReader>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include <future>
#include <thread>

#include "core/app.h"
#include "core/report.h"
#include "core/ui_queue.h"
#include "storage/persist.h"

namespace varnok {

void refresh_profile_list(App& a) {
    QListWidget* list = a.pages.profile_listbox;
    list->clear();
    for (const std::string& name : profile_list(a.BASE_DIR))
        list->addItem(QString::fromStdString(name));
}

void save_profile(App& a) {
    bool ok = false;
    QString answer = QInputDialog::getText(a.window.app, "Save Profile",
                                           "Profile name:", QLineEdit::Normal, QString(), &ok);
    std::string name = answer.toStdString();
    if (!ok || name.empty())
        return;
    if (!profile_name_allowed(name)) {
        report_error("profile name \"" + name +
                     "\" refused: it must not contain \"/\" or be \".\" or \"..\"");
        return;
    }
    if (!write_profile(a.form, a.BASE_DIR, name))
        return;
    refresh_profile_list(a);
    QMessageBox::information(a.window.app, "Profile",
                             QString::fromStdString("Profile '" + name + "' saved."));
}

void load_profile(App& a) {
    QList<QListWidgetItem*> selected = a.pages.profile_listbox->selectedItems();
    if (selected.isEmpty())
        return;
    std::string name = selected.first()->text().toStdString();
    if (name == "Default")
        return;
    if (!read_profile(a.form, a.BASE_DIR, name))
        return;
    QMessageBox::information(a.window.app, "Profile",
                             QString::fromStdString("Profile '" + name + "' loaded."));
}

void start_keyboard_listener(App& a) {
    a.keyboard_listener.reset();
    if (!a.start_listener)
        return;
    App* app = &a;
    auto actions = std::make_shared<HotkeyActions>(hotkey_actions(a));
    std::string error;
    a.keyboard_listener = a.start_listener(
        [app, actions](const platform::PressedKey& press) {
            on_press(app->hotkeys, *actions, press.key, press.time_ms);
        },
        error);
    if (!a.keyboard_listener)
        report_error("global hotkeys are off: " + error);
}

HotkeyActions hotkey_actions(App& a) {
    App* app = &a;
    HotkeyActions act;
    act.clicking = [app] { return app->run.clicking.load(); };
    act.stop_clicking = [app] { stop_clicking(*app->engine); };
    act.post_start_and_wait = [app] {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        post_to_ui([app, done] {
            start_clicking(*app->engine, app->form);
            done->set_value();
        });
        ran.wait();
    };
    act.post_toggle_stealth = [app] { post_to_ui([app] { toggle_stealth(*app); }); };
    return act;
}

void change_hotkeys(App& a) {
    bool ok = false;
    QString answer = QInputDialog::getText(
        a.window.app, "Hotkey", "Start hotkey (F6, etc.):", QLineEdit::Normal, "F6", &ok);
    if (auto key = hotkey_from_answer(ok, answer.toStdString(), platform::kKeyF6))
        a.hotkeys.HOTKEY_START.store(*key);
    ok = false;
    answer =
        QInputDialog::getText(a.window.app, "Hotkey", "Stop hotkey:", QLineEdit::Normal, "F7", &ok);
    if (auto key = hotkey_from_answer(ok, answer.toStdString(), platform::kKeyF7))
        a.hotkeys.HOTKEY_STOP.store(*key);
    if (a.keyboard_listener)
        a.keyboard_listener->stop();
    start_keyboard_listener(a);
}

void wire_scheduler(App& a, std::function<double()> local_seconds,
                    std::function<void()> sleep_one_second) {
    App* app = &a;
    Scheduler& s = a.scheduler;
    s.local_seconds = std::move(local_seconds);
    s.sleep_one_second = std::move(sleep_one_second);
    s.spawn = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
    s.clicking = [app] { return app->run.clicking.load(); };
    s.post_start_clicking = [app] {
        post_to_ui([app] { start_clicking(*app->engine, app->form); });
    };
    s.stop_clicking = [app] { stop_clicking(*app->engine); };
}

void start_scheduler(App& a) {
    bool ok_start = false, ok_stop = false;
    QString start = QInputDialog::getText(
        a.window.app, "Scheduler", "Start time (HH:MM):", QLineEdit::Normal, QString(), &ok_start);
    QString stop = QInputDialog::getText(
        a.window.app, "Scheduler", "Stop time (HH:MM):", QLineEdit::Normal, QString(), &ok_stop);
    if (!ok_start || start.isEmpty() || !ok_stop || stop.isEmpty())
        return;
    auto from = parse_time(start.toStdString());
    auto to = from ? parse_time(stop.toStdString()) : std::nullopt;
    if (!from || !to) {
        QMessageBox::critical(a.window.app, "Error", "Invalid time format.");
        return;
    }
    activate_scheduler(a.scheduler, *from, *to);
    QMessageBox::information(a.window.app, "Scheduler", "Scheduler activated.");
}

bool tray_facility_available() {
    return QSystemTrayIcon::isSystemTrayAvailable() &&
           !QImageReader::supportedImageFormats().isEmpty();
}

namespace {

void restore_window(App& a) {
    QWidget* w = a.window.app;
    w->showNormal();
    w->raise();
    w->activateWindow();
}

void hide_to_tray(App& a) {
    a.window.app->hide();
    if (!a.tray_shown) {
        a.tray_shown = true;
        create_tray_icon(a);
    }
}

} // namespace

void create_tray_icon(App& a) {
    QImageReader reader(QString::fromStdString(a.ICON_FILE));
    QImage image = reader.read();
    if (image.isNull()) {
        // A missing or unreadable icon ends the attempt quietly: no icon, window hidden.
        a.tray_shown = false;
        return;
    }
    App* app = &a;
    auto* menu = new QMenu(a.window.app);
    QObject::connect(menu->addAction("Show"), &QAction::triggered, menu,
                     [app] { post_to_ui([app] { show_app(*app); }); });
    QObject::connect(menu->addAction("Exit"), &QAction::triggered, menu,
                     [app] { post_to_ui([app] { quit_app(*app); }); });
    auto* icon = new QSystemTrayIcon(QIcon(QPixmap::fromImage(image)), a.window.app);
    icon->setObjectName("varnok");
    icon->setToolTip("Varnok");
    icon->setContextMenu(menu);
    icon->show();
    a.tray_icon = icon;
}

void stop_tray_icon(App& a) {
    if (!a.tray_shown)
        return;
    a.tray_shown = false;
    if (a.tray_icon) {
        a.tray_icon->hide();
        QMenu* menu = a.tray_icon->contextMenu();
        a.tray_icon->deleteLater();
        if (menu)
            menu->deleteLater();
        a.tray_icon = nullptr;
    }
}

void toggle_stealth(App& a) {
    bool& stealth = a.modes.stealth_mode;
    stealth = !stealth;
    if (stealth && a.TRAY_AVAILABLE) {
        hide_to_tray(a);
    } else if (stealth) {
        QMessageBox::information(a.window.app, "Stealth",
                                 "No system tray is installed on this desktop. Window minimized.");
        a.window.app->showMinimized();
    } else {
        restore_window(a);
        stop_tray_icon(a);
    }
}

void minimize_to_tray(App& a) {
    if (a.TRAY_AVAILABLE)
        hide_to_tray(a);
    else
        a.window.app->showMinimized();
}

void show_app(App& a) {
    restore_window(a);
    stop_tray_icon(a);
}

void quit_app(App& a) {
    stop_tray_icon(a);
    save_settings(a.form, a.CONFIG_FILE); // a failure is reported; the exit goes on
    delete a.window.app;
    a.window.app = nullptr;
    a.end_process(0);
}

} // namespace varnok
