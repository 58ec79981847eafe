#include "input/hotkey_sources.h"

#include <memory>
#include <optional>

namespace varnok {

platform::HotkeySource listener_hotkey_source(platform::StartKeyboardListener start,
                                              std::function<void(platform::KeyId)> on_key) {
    // The running listener; bound and unbound on the UI thread only.
    auto running = std::make_shared<std::optional<platform::KeyboardListener>>();
    auto stop = [running] {
        if (*running)
            (*running)->stop();
        running->reset();
    };
    platform::HotkeySource source;
    source.bind = [start = std::move(start), on_key = std::move(on_key), running,
                   stop](const platform::HotkeyKeys&, std::string& error) {
        stop();
        std::string why;
        *running = start([on_key](const platform::PressedKey& press) { on_key(press.key); }, why);
        if (*running)
            return true;
        error = "global hotkeys are off: " + why;
        return false;
    };
    source.unbind = [stop](std::string&) { stop(); };
    return source;
}

platform::HotkeySource unbound_hotkey_source(std::string why) {
    platform::HotkeySource source;
    source.bind = [why = std::move(why)](const platform::HotkeyKeys&, std::string& error) {
        error = "global hotkeys are off: " + why;
        return false;
    };
    source.unbind = [](std::string&) {};
    return source;
}

} // namespace varnok
