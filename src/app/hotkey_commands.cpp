#include "app/hotkey_commands.h"

#include "app/tray_commands.h"

#include <QInputDialog>
#include <QMessageBox>

#include <future>
#include <memory>
#include <sstream>

#include "core/report.h"
#include "core/ui_queue.h"

namespace varnok {

namespace {

void report_lines(const std::string& lines) {
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);)
        report_error(line);
}

platform::HotkeyKeys current_keys(const App& a) {
    return {.start = a.hotkeys.HOTKEY_START.load(),
            .stop = a.hotkeys.HOTKEY_STOP.load(),
            .stealth = Hotkeys::HOTKEY_TOGGLE_STEALTH};
}

} // namespace

void bind_hotkeys(App& a) {
    if (!a.hotkey_source.bind)
        return;
    std::string error;
    a.hotkey_source.bind(current_keys(a), error);
    report_lines(error);
}

void unbind_hotkeys(App& a) {
    if (!a.hotkey_source.unbind)
        return;
    std::string error;
    a.hotkey_source.unbind(error);
    report_lines(error);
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
    if (!a.hotkey_source.keys_set_elsewhere.empty()) {
        QMessageBox::information(a.window.app, "Hotkey",
                                 QString::fromStdString(a.hotkey_source.keys_set_elsewhere));
        return;
    }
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
    bind_hotkeys(a);
}

} // namespace varnok
