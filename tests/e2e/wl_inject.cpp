// Input for end-to-end tests on a wlroots compositor, as a user's devices would give it,
// through a virtual keyboard and a virtual pointer of its own:
//   wl_inject STEP...   with steps
//     key NAME          a tap of the key with that keysym name (F6, Escape, Return, a)
//     move X Y          the pointer to (X, Y) of the output layout (its size: W H given
//                       first with "layout W H"; 1280 720 when not)
//     click [BUTTON]    a press and release (1 left, 2 middle, 3 right; 1 when not given)
//     sleep MS
// With --stdin it keeps its devices and takes one line of steps at a time from standard
// input, answering "done" (or "failed") to each: a device made anew for each step can
// act where the pointer was before.
#include <virtual-keyboard.h>
#include <virtual-pointer.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Inject {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    xkb_keymap* keymap = nullptr;
};

void on_global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t) {
    auto* in = static_cast<Inject*>(data);
    if (std::strcmp(iface, wl_seat_interface.name) == 0 && !in->seat)
        in->seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
    else if (std::strcmp(iface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        in->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(iface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        in->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {.global = on_global, .global_remove = on_global_remove};

uint32_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// The evdev code of the key giving `sym` at the first level.
bool code_of(xkb_keymap* map, xkb_keysym_t sym, uint32_t& code) {
    for (xkb_keycode_t k = xkb_keymap_min_keycode(map); k <= xkb_keymap_max_keycode(map); ++k) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(map, k, 0, 0, &syms);
        for (int i = 0; i < n; ++i)
            if (syms[i] == sym) {
                code = k - 8;
                return true;
            }
    }
    return false;
}

void make_keyboard(Inject& in, wl_display* d) {
    xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{};
    in.keymap = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = xkb_keymap_get_as_string(in.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("wl-inject-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size))
        std::exit(1);
    in.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(in.keyboards, in.seat);
    zwp_virtual_keyboard_v1_keymap(in.keyboard, 1, fd, static_cast<uint32_t>(size));
    close(fd);
    std::free(text);
    wl_display_roundtrip(d);
    usleep(250 * 1000);
}

// Runs the steps args[1..argc); 0 when all were done.
int run_steps(Inject& in, wl_display* d, int argc, const std::vector<std::string>& args,
              uint32_t& width, uint32_t& height) {
    for (int i = 1; i < argc; ++i) {
        const std::string step = args[i];
        // A missing argument reads as empty: 0 for a number, no key for a name.
        auto arg = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "wl_inject: %s needs an argument\n", step.c_str());
                return "";
            }
            return args[++i].c_str();
        };
        if (step == "layout") {
            width = static_cast<uint32_t>(std::atoi(arg()));
            height = static_cast<uint32_t>(std::atoi(arg()));
        } else if (step == "key") {
            if (!in.keyboard)
                make_keyboard(in, d);
            const char* name = arg();
            uint32_t code = 0;
            if (!code_of(in.keymap, xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS), code)) {
                std::fprintf(stderr, "wl_inject: no key %s\n", name);
                return 2;
            }
            zwp_virtual_keyboard_v1_key(in.keyboard, now_ms(), code, 1);
            wl_display_roundtrip(d);
            zwp_virtual_keyboard_v1_key(in.keyboard, now_ms(), code, 0);
        } else if (step == "move" || step == "click") {
            if (!in.pointer) {
                in.pointer =
                    zwlr_virtual_pointer_manager_v1_create_virtual_pointer(in.pointers, in.seat);
                wl_display_roundtrip(d);
            }
            if (step == "move") {
                const auto x = static_cast<uint32_t>(std::atoi(arg()));
                const auto y = static_cast<uint32_t>(std::atoi(arg()));
                zwlr_virtual_pointer_v1_motion_absolute(in.pointer, now_ms(), x, y, width, height);
            } else {
                uint32_t button = 0x110;
                if (i + 1 < argc && args[i + 1].size() == 1 && args[i + 1][0] >= '1' &&
                    args[i + 1][0] <= '3') {
                    const int b = args[++i][0] - '0';
                    button = b == 1 ? 0x110 : b == 2 ? 0x112 : 0x111;
                }
                zwlr_virtual_pointer_v1_button(in.pointer, now_ms(), button, 1);
                zwlr_virtual_pointer_v1_frame(in.pointer);
                wl_display_roundtrip(d);
                zwlr_virtual_pointer_v1_button(in.pointer, now_ms(), button, 0);
            }
            zwlr_virtual_pointer_v1_frame(in.pointer);
        } else if (step == "sleep") {
            usleep(static_cast<useconds_t>(std::atoi(arg())) * 1000);
        } else {
            std::fprintf(stderr, "wl_inject: unknown step %s\n", step.c_str());
            return 2;
        }
        wl_display_roundtrip(d);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    wl_display* d = wl_display_connect(nullptr);
    if (!d) {
        std::fprintf(stderr, "wl_inject: cannot connect to the compositor\n");
        return 1;
    }
    Inject in;
    wl_registry* reg = wl_display_get_registry(d);
    wl_registry_add_listener(reg, &kRegistry, &in);
    wl_display_roundtrip(d);
    if (!in.seat || !in.pointers || !in.keyboards) {
        std::fprintf(stderr, "wl_inject: no virtual pointer or keyboard here\n");
        return 1;
    }
    uint32_t width = 1280, height = 720;
    if (argc > 1 && std::string(argv[1]) == "--stdin") {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::vector<std::string> args{"wl_inject"};
            std::istringstream words(line);
            for (std::string w; words >> w;)
                args.push_back(w);
            const int rc = run_steps(in, d, static_cast<int>(args.size()), args, width, height);
            std::cout << (rc == 0 ? "done" : "failed") << std::endl;
        }
        return 0;
    }
    return run_steps(in, d, argc, std::vector<std::string>(argv, argv + argc), width, height);
}
