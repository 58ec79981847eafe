#include "app/app.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <thread>
#include <unistd.h>

#include "app/backends.h"
#include "app/command_channel.h"
#include "app/hotkey_commands.h"
#include "app/macro_commands.h"
#include "app/profile_commands.h"
#include "app/scheduler_commands.h"
#include "app/tray_commands.h"
#include "core/files.h"
#include "core/immortal.h"
#include "core/instance.h"
#include "core/leak_check.h"
#include "core/memory.h"
#include "core/paths.h"
#include "core/report.h"
#include "core/session.h"
#include "core/ui_queue.h"
#include "engine/image_header.h"
#include "platform/server_lost.h"
#include "storage/persist.h"
#include "ui/canvas.h"
#include "ui/theme.h"
#include "ui/ui_queue_qt.h"
#include "ui/wait.h"

namespace varnok {
namespace {

bool is_file(const std::string& path) {
    std::string ignored;
    return is_regular_file(path, ignored);
}

void wire_engine_view(App& a) {
    Window* w = &a.window;
    Views* v = &a.views;
    RunView& rv = a.engine->view;
    rv.set_start_caption = [w](const std::string& t) {
        w->btn_start->setText(QString::fromStdString(t));
    };
    rv.set_status = [w](const std::string& t) {
        w->lbl_status->setText(QString::fromStdString(t));
    };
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
    QObject::connect(a.window.btn_tutorial, &QPushButton::clicked, a.window.app,
                     [app] { tutorial_wizard(app->window.app); });
    QObject::connect(a.window.btn_dark, &QPushButton::clicked, a.window.app,
                     [app] { toggle_dark_mode(app->window, app->modes.dark_mode); });
    QObject::connect(a.window.btn_hotkeys, &QPushButton::clicked, a.window.app,
                     [app] { change_hotkeys(*app); });
    QObject::connect(a.window.btn_stealth, &QPushButton::clicked, a.window.app,
                     [app] { toggle_stealth(*app); });
    a.window.app->on_close = [app] { minimize_to_tray(*app); };
}

PageCommands page_commands(App& a) {
    App* app = &a;
    return PageCommands{
        .pick_location =
            [app] {
                holding_starts(*app, [app] {
                    if (app->start_mouse_listener)
                        pick_location(app->window.app, app->form, app->start_mouse_listener);
                    else
                        pick_location_on_overlay(app->window.app, app->form, app->screen);
                });
            },
        .save_profile =
            [app] {
                save_profile(app->window.app, app->form, app->pages.profile_listbox,
                             app->SETTINGS_DIRS);
            },
        .load_profile =
            [app] {
                load_profile(app->window.app, app->form, app->pages.profile_listbox,
                             app->SETTINGS_DIRS);
            },
        .rec_start =
            [app] {
                if (!app->start_mouse_listener)
                    refuse_recording(app->window.app);
                else
                    rec_start(*app->recorder);
            },
        .rec_stop = [app] { rec_stop(*app->recorder); },
        .rec_play = [app] { rec_play(*app->player); },
        .rec_clear = [app] { rec_clear(*app->recorder); },
        .export_macro = [app] { export_macro(app->window.app, app->macros); },
        .import_macro =
            [app] {
                holding_starts(*app, [app] {
                    import_macro(app->window.app, app->macros, app->pages.macro_list);
                });
            },
        .pick_color =
            [app] {
                holding_starts(*app, [app] {
                    if (app->start_mouse_listener)
                        pick_color(app->window.app, app->form, app->pages.color_preview,
                                   app->engine->mouse, app->screen, app->ui_wait);
                    else
                        pick_color_on_overlay(app->window.app, app->form, app->pages.color_preview,
                                              app->screen, overlay_wait_ms(3000));
                });
            },
        .pick_image_template =
            [app] { pick_image_template(app->window.app, app->form, app->settings); },
        .start_scheduler = [app] { start_scheduler(app->window.app, app->scheduler); },
        .stop_scheduler = [app] { stop_scheduler(app->scheduler); },
    };
}

} // namespace

App& build_app(const std::string& base_dir, bool tray_available, Platform p, ProcessSeams process) {
    App* a = &keep_until_exit(new App);
    a->TRAY_AVAILABLE = tray_available;
    a->end_process = [](int status) {
        std::fflush(stdout);
        std::fflush(stderr);
        check_leaks_now();
        // Other threads end with the process, mid-sleep: no joins, no static destructors.
        _exit(status);
    };
    a->BASE_DIR = base_dir;
    std::string shared_why;
    const bool base_shared = folder_shared(base_dir, shared_why);
    const bool base_writable = folder_writable(base_dir);
    a->SETTINGS_DIR = settings_dir(base_dir, base_writable && !base_shared,
                                   std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (base_shared && base_writable && a->SETTINGS_DIR != base_dir)
        report_error("settings are saved in " + a->SETTINGS_DIR +
                     ", not beside the program: " + shared_why);
    a->SETTINGS_DIRS = {a->SETTINGS_DIR};
    if (a->SETTINGS_DIR != base_dir)
        a->SETTINGS_DIRS.push_back(base_dir);
    a->CONFIG_FILE = join_path(a->SETTINGS_DIR, "Varnok.ini");
    // The program's own files are beside the program itself (a link to it, as a package
    // puts on PATH, is followed), or beside the path it was started by.
    a->ICON_FILE = join_path(base_dir, "tamsel.ico");
    if (const std::string own = executable_dir();
        !own.empty() && !is_file(a->ICON_FILE) && is_file(join_path(own, "tamsel.ico")))
        a->ICON_FILE = join_path(own, "tamsel.ico");

    Hotkeys* hotkeys = &a->hotkeys;
    p.gate_seams.screen = p.screen;
    a->gate.reset(new Gate{.run = a->run,
                           .settings = a->settings,
                           .clock = process.clock,
                           .seams = std::move(p.gate_seams)});
    Gate* gate = a->gate.get();
    a->screen = std::move(p.screen);
    a->ui_wait = process.ui_wait ? std::move(process.ui_wait) : UiWait(wait_without_input);
    a->start_mouse_listener = p.start_mouse_listener;
    a->engine.reset(new Engine{
        .run = a->run,
        .settings = a->settings,
        .mouse = std::move(p.mouse),
        .keyboard = std::move(p.keyboard),
        .clock = std::move(process.clock),
        .rng = std::move(process.rng),
        .post = post_to_ui,
        .view = {},
        .gate = [gate] { return condition_gate(*gate); },
        .start_key_name = [hotkeys] { return hotkey_name(hotkeys->HOTKEY_START.load()); },
    });
    if (p.hotkeys) {
        auto actions = std::make_shared<HotkeyActions>(hotkey_actions(*a));
        a->hotkey_source =
            p.hotkeys([a, actions](platform::KeyId key) { on_press(a->hotkeys, *actions, key); });
    }
    a->recorder.reset(new Recorder{
        .macros = a->macros,
        .recording = a->modes.recording,
        .start_mouse_listener = std::move(p.start_mouse_listener),
        .wall = a->engine->clock.wall,
        .post = post_to_ui,
        .update_macro_list = [a] { update_macro_list(a->pages.macro_list, a->macros); },
    });
    a->player.reset(new Player{
        .run = a->run,
        .macros = a->macros,
        .mouse = a->engine->mouse,
        .clock = a->engine->clock,
        .post = post_to_ui,
        .view = a->engine->view,
        .start_key_name = a->engine->start_key_name,
        .spawn = [](std::function<void()> body) { std::thread(std::move(body)).detach(); },
    });
    wire_scheduler(*a, local_seconds_of_day,
                   [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });

    a->window = create_main_window(a->ICON_FILE);
    PageCommands commands = page_commands(*a);
    add_pages(
        a->window,
        [a, &commands](QWidget* page) {
            build_tab1(page, a->form, commands, a->pages,
                       [a] { refresh_profile_list(a->pages.profile_listbox, a->SETTINGS_DIRS); });
        },
        [a, &commands](QWidget* page) { build_tab2(page, commands, a->pages); },
        [a, &commands](QWidget* page) { build_tab3(page, a->form, commands, a->pages); });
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
    bind_hotkeys(*a);
    remove_leftover_temporaries(a->SETTINGS_DIR); // from a save that was killed midway
    // The user's own settings file when there is one, else the defaults beside the program.
    const std::string read_from =
        join_path(first_holding(a->SETTINGS_DIRS, "Varnok.ini"), "Varnok.ini");
    a->CONFIG_UNREADABLE = load_settings(a->form, read_from) == SettingsRead::unreadable &&
                           read_from == a->CONFIG_FILE;
    return *a;
}

bool save_app_settings(App& app) {
    if (app.CONFIG_UNREADABLE) {
        keep_unreadable_settings(app.CONFIG_FILE);
        app.CONFIG_UNREADABLE = false;
    }
    return save_settings(app.form, app.CONFIG_FILE);
}

void start_when_free(App& app, std::function<void()> after) {
    App* a = &app;
    if (app.waits_holding_starts > 0 && !app.held_starts.empty() &&
        app.held_starts.back().first == RunControl::start) {
        // The held start starts the run; what was to follow this one follows it too.
        if (after) {
            auto& held = app.held_starts.back().second;
            held = [first = std::move(held), then = std::move(after)] {
                first();
                then();
            };
        }
        return;
    }
    std::function<void()> start = [a, after = std::move(after)] {
        start_clicking(*a->engine, a->form);
        if (after)
            after();
    };
    if (app.waits_holding_starts == 0)
        start();
    else
        app.held_starts.emplace_back(RunControl::start, std::move(start));
}

void stop_when_free(App& app) {
    App* a = &app;
    if (app.waits_holding_starts == 0 || app.held_starts.empty())
        stop_clicking(*app.engine); // nothing held that it should come after
    else
        app.held_starts.emplace_back(RunControl::stop, [a] { stop_clicking(*a->engine); });
}

void toggle_when_free(App& app) {
    App* a = &app;
    if (app.waits_holding_starts == 0 || app.held_starts.empty()) {
        if (app.run.clicking.load())
            stop_clicking(*app.engine);
        else
            start_when_free(app);
        return;
    }
    // Decided when its turn comes, after what is held before it.
    app.held_starts.emplace_back(RunControl::toggle, [a] {
        if (a->run.clicking.load())
            stop_clicking(*a->engine);
        else
            start_clicking(*a->engine, a->form);
    });
}

void holding_starts(App& app, const std::function<void()>& body) {
    ++app.waits_holding_starts;
    body();
    if (--app.waits_holding_starts > 0)
        return;
    std::vector<std::pair<RunControl, std::function<void()>>> held;
    held.swap(app.held_starts);
    for (auto& [kind, act] : held)
        act();
}

void start_click_worker(App& app) {
    Engine* e = app.engine.get();
    std::thread([e] { clicker_loop(*e); }).detach();
}

namespace {

QtMessageHandler qt_default_messages = nullptr;

// Qt's own reader of the X connection notices a dead server with this warning and then
// calls exit() from its thread, which destroys objects under threads still at work. End
// the process at once instead, with our one line.
// (Qt itself may run on another display server than the backend's: Xwayland's, say.)
void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    for (const Backend& b : backends())
        if (b.lost && b.qt_lost_warning && text.startsWith(b.qt_lost_warning))
            b.lost();
    if (qt_default_messages)
        qt_default_messages(type, context, text);
}

} // namespace

namespace {

// For long runs (the soak test): with VARNOK_UI_STATS set to a file name, a line a minute
// is appended to it: seconds since start, tasks run, posted-work delay p50/p99/max in
// microseconds, resident memory in kB.
void start_ui_stats_log(const char* path) {
    keep_posted_work_delays();
    auto* timer = new QTimer(QCoreApplication::instance());
    auto started = std::chrono::steady_clock::now();
    QObject::connect(timer, &QTimer::timeout, [path = std::string(path), started] {
        PostedWorkDelays d = take_posted_work_delays();
        long rss_kb = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                rss_kb = std::atol(line.c_str() + 6);
        auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
        std::ofstream(path, std::ios::app)
            << secs << " tasks " << d.tasks << " p50_us " << d.p50_ns / 1000 << " p99_us "
            << d.p99_ns / 1000 << " max_us " << d.max_ns / 1000 << " rss_kb " << rss_kb << "\n";
    });
    timer->start(60'000);
}

} // namespace

namespace {

// The display server gone: the settings are saved as "Exit" saves them (it needs no
// display), once, on the UI thread, which owns the form: by the UI thread itself when it
// notices the loss (first or not: then it never returns to run posted work), else posted
// to it. The thread that ends the process waits at most two seconds for that save.
void save_before_ending_for_lost_server(App& a) {
    App* app = &a;
    const std::thread::id ui = std::this_thread::get_id();
    static std::atomic<bool> taken{false}, saved{false};
    auto save_once = [app] {
        if (!taken.exchange(true)) {
            save_app_settings(*app);
            saved.store(true);
        }
    };
    platform::before_ending_for_lost_server([ui, save_once](bool first) {
        if (std::this_thread::get_id() == ui) {
            save_once();
            return;
        }
        if (!first)
            return;
        post_to_ui(save_once);
        for (int i = 0; i < 200 && !saved.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
}

} // namespace

int run_program(int argc, char** argv) {
    std::string socket_path;
    if (const std::optional<int> status = before_start(argc, argv, socket_path))
        return *status;
    keep_large_allocations();
    limit_decoded_pixels();
    qt_default_messages = qInstallMessageHandler(on_qt_message);
    std::string error;
    std::vector<BackendProbe> probes;
    for (const Backend& b : backends())
        probes.push_back({b.name, b.serves});
    const std::optional<std::size_t> chosen =
        choose_backend(std::getenv("VARNOK_BACKEND"), probes, error);
    if (!chosen || !backends()[*chosen].start(error)) {
        report_error("cannot start: " + error);
        return 1;
    }
    const Backend& backend = backends()[*chosen];
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!install_qt_ui_queue()) {
        report_error("cannot start: no event channel for the UI thread");
        return 1;
    }
    bool tray = tray_facility_available();
    std::string base = base_dir_of_process(argc > 0 ? argv[0] : nullptr);
    App& app = build_app(base, tray, backend.make(),
                         {.clock = system_clock(), .rng = system_random(), .ui_wait = {}});
    if (backend.connect)
        backend.connect([&app](const std::string& why) {
            if (why.empty())
                return;
            report_error("cannot click: " + why);
            stop_when_free(app);
            auto* box =
                new QMessageBox(QMessageBox::Warning, "Clicking", QString::fromStdString(why),
                                QMessageBox::Ok, app.window.app);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    if (const char* stats = std::getenv("VARNOK_UI_STATS"))
        start_ui_stats_log(stats);
    start_click_worker(app);
    std::string channel_error;
    if (const int fd = listen_channel(socket_path, channel_error); fd >= 0)
        serve_commands(app, fd);
    else
        report_error("commands from the command line are off: " + channel_error);
    end_on_signals(app);
    save_before_ending_for_lost_server(app);
    app.window.app->show();
    return QApplication::exec();
}

} // namespace varnok
