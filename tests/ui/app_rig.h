// Test helper: the whole window built on fakes, in a fresh base folder of its own.
#pragma once

#include <QApplication>
#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/hotkey_commands.h"
#include "app/macro_commands.h"
#include "app/profile_commands.h"
#include "app/scheduler_commands.h"
#include "app/tray_commands.h"
#include "core/ui_queue.h"
#include "fakes/fake_platform.h"
#include "input/hotkey_sources.h"

namespace varnok {

struct AppRigOptions {
    bool tray = false;           // TRAY_AVAILABLE
    bool icon = false;           // put our tamsel.ico into the base folder
    bool listener_fails = false; // the keyboard listener cannot start
    // The hotkeys' source; the fake keyboard listener when empty.
    platform::MakeHotkeySource hotkeys = {};
};

struct AppRig {
    fake::CallLog rec;
    fake::FakeTime time;
    fake::ScriptedRandom rnd;
    fake::FakeListeners listeners;
    fake::FakeMouseListeners mice;
    // The screen as the pickers and the gate see it: no capture; `screen.pixel` is every
    // pixel.
    fake::FakeScreen screen{.capture_ok = false};
    std::vector<std::string> waits; // the colour picker's waits
    std::filesystem::path dir;
    App* app = nullptr;

    explicit AppRig(AppRigOptions o = {}) {
        char tmpl[] = "/tmp/varnok-test-app-XXXXXX";
        dir = mkdtemp(tmpl);
        if (o.icon)
            std::filesystem::copy_file(
                std::filesystem::path(VARNOK_SOURCE_DIR) / "assets/tamsel.ico", dir / "tamsel.ico");
        listeners.fail = o.listener_fails;
        if (!o.hotkeys)
            o.hotkeys = [this](std::function<void(platform::KeyId)> on_key) {
                return listener_hotkey_source(listeners.starter(), std::move(on_key));
            };
        Platform p{.mouse = fake::mouse(rec),
                   .keyboard = fake::keyboard(rec),
                   .hotkeys = std::move(o.hotkeys),
                   .start_mouse_listener = mice.starter(),
                   .screen = screen.capture(),
                   .gate_seams = {.exists = [](const std::string&) { return false; },
                                  .screen = {},
                                  .load_template = {},
                                  .score = {},
                                  .found_area = {},
                                  .area_score = {}}};
        ProcessSeams process{.clock = time.clock(), .rng = rnd.random(), .ui_wait = [this](int ms) {
                                 waits.push_back(std::to_string(ms));
                             }};
        app = &build_app(dir.string(), o.tray, std::move(p), std::move(process));
    }
    ~AppRig() {
        run_posted_ui_work();
        delete app->window.app;
        std::filesystem::remove_all(dir);
    }
    AppRig(const AppRig&) = delete;
    AppRig& operator=(const AppRig&) = delete;

    void settle() {
        run_posted_ui_work();
        QApplication::processEvents();
    }
    std::string text(QLabel* l) { return l->text().toStdString(); }
    template <class T> T* find(const char* name) {
        T* w = app->window.app->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

} // namespace varnok
