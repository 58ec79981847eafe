#include "core/app.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/canvas.h"
#include "core/paths.h"
#include "core/ui_queue.h"
#include "platform/x11/x11_input.h"

namespace varnok {
namespace {

void wire_engine_view(App& a) {
    Window* w = &a.window;
    Views* v = &a.views;
    RunView& rv = a.engine->view;
    rv.set_start_caption = [w](const std::string& t) {
        w->btn_start->setText(QString::fromStdString(t));
    };
    rv.set_status = [w](const std::string& t) { w->lbl_status->setText(QString::fromStdString(t)); };
    rv.update_status = [v] { update_status(*v); };
    rv.update_timer = [v] { update_timer(*v); };
    rv.update_cps_graph = [v] { update_cps_graph(*v); };
}

void wire_buttons(App& a) {
    App* app = &a;
    QObject::connect(a.window.btn_start, &QPushButton::clicked, a.window.app,
                     [app] { start_clicking(*app->engine, app->form); });
    QObject::connect(a.window.btn_pause, &QPushButton::clicked, a.window.app,
                     [app] { toggle_pause(*app->engine); });
    a.window.app->on_close = [app] { app->window.app->showMinimized(); };
}

} // namespace

App& build_app(const std::string& base_dir, bool tray_available, Platform p) {
    auto* a = new App; // lives until the process ends
    a->TRAY_AVAILABLE = tray_available;
    a->BASE_DIR = base_dir;
    a->CONFIG_FILE = join_path(base_dir, "Varnok.ini");
    a->ICON_FILE = join_path(base_dir, "tamsel.ico");

    a->engine.reset(new Engine{a->run, a->settings, std::move(p.mouse), std::move(p.keyboard),
                               std::move(p.clock), std::move(p.rng), post_to_ui, {}, {}, {}, 0});
    a->engine->gate = [] { return true; };
    a->engine->start_key_name = [] { return std::string("f6"); };

    a->window = create_main_window(a->ICON_FILE);
    add_pages(a->window, nullptr, nullptr, nullptr);
    add_cps_frame(a->window);
    a->views.window = &a->window;
    a->views.run = &a->run;
    a->views.mono_ns = a->engine->clock.mono_ns;
    init_views(a->views);
    Views* views = &a->views;
    a->window.cps_canvas->on_resize = [views] { update_cps_graph(*views); };
    add_button_row(a->window);
    add_status_bar(a->window);

    wire_engine_view(*a);
    wire_buttons(*a);
    return *a;
}

void start_click_worker(App& app) {
    Engine* e = app.engine.get();
    std::thread([e] { clicker_loop(*e); }).detach();
}

int run_program(int argc, char** argv) {
    std::string error;
    if (!platform::x11_init(error)) {
        std::fprintf(stderr, "varnok: cannot start: %s (is a graphical session running?)\n",
                     error.c_str());
        return 1;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!install_qt_ui_queue()) {
        std::fprintf(stderr, "varnok: cannot start: no event channel for the UI thread\n");
        return 1;
    }
    bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    std::string base = base_dir_of_process(argc > 0 ? argv[0] : nullptr);
    Platform p{platform::x11_mouse(), platform::x11_keyboard(), system_clock(), system_random()};
    App& app = build_app(base, tray, std::move(p));
    start_click_worker(app);
    app.window.app->show();
    return QApplication::exec();
}

} // namespace varnok
