#include "app/hotkey_commands.h"

#include "app/compositor_hotkeys.h"
#include "app/tray_commands.h"

#include <QInputDialog>

#include <future>
#include <memory>

#include "core/report.h"
#include "core/ui_queue.h"

namespace varnok {

void start_keyboard_listener(App& a) {
    a.keyboard_listener.reset();
    if (!a.start_listener)
        return;
    App* app = &a;
    auto actions = std::make_shared<HotkeyActions>(hotkey_actions(a));
    std::string error;
    a.keyboard_listener = a.start_listener(
        [app, actions](const platform::PressedKey& press) {
            on_press(app->hotkeys, *actions, press.key);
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
        post_to_ui([app, done] { start_when_free(*app, [done] { done->set_value(); }); });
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
    bind_compositor_hotkeys(a);
}

} // namespace varnok
